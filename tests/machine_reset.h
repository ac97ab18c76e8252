// The emulated PC as in-process tests start it: an EGA machine in text
// mode, Russian messages, the Latin layout without the program's own
// keyboard driver, no macros, no keys waiting, and `fe` as the front-end.
#pragma once
#include "keyboard/keyboard.h"
#include "keyboard/macros.h"
#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/status.h"
#include "screen/window.h"
#include "base/settings.h"
#include "shell/program_reset.h"

inline void machine_reset_for_test(FrontEnd* fe) {
    program_reset();
    pc_set_machine_adapter(ADAPTER_EGA);
    settings.adapter_choice = -1;
    settings.message_language = 0;
    settings.own_keyboard_driver = 0;
    settings.latin_layout = 1;
    screen_reset();
    status_reset();
    screen_init(0);
    keyboard_reset();
    macro_reset();
    bios_key_reset();
    keyboard_set_source(nullptr);
    pc_set_front_end(fe);
}
