/*
 * Chooses the language at each call, so a changed setting applies at once.
 */
#include "shell/messages.h"

#include "shell/globals.h"

const char* pick_message(const char* ru, const char* en) {
    return message_language ? ru : en;
}
