/*
 * The language setting is read on each call, never cached here.
 */
#include "base/messages.h"

#include "base/settings.h"

const char* pick_message(const char* ru, const char* en) {
    return settings.message_language ? ru : en;
}
