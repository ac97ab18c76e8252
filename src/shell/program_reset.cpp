/*
 * Joins the lower modules to the painters and checks above them, and puts the program back to its
 * start state. The reset works directly on the shared window table, pocket, edit, encoding and
 * search state, and calls into the other modules for the rest. Hook registration closes the reset,
 * so the hooks stand whatever the earlier steps did to them.
 */
#include "shell/program_reset.h"

#include "base/data_files.h"
#include "base/notices.h"
#include "base/printer_driver.h"
#include "base/settings.h"
#include "base/trust.h"
#include "base/windows.h"
#include "editor/edit_loop.h"
#include "editor/edit_state.h"
#include "editor/window_frames.h"
#include "keyboard/keyboard.h"
#include "keyboard/macros.h"
#include "menus/menu_hint.h"
#include "platform/pc.h"
#include "printing/compose.h"
#include "printing/print_menu.h"
#include "screen/adapter.h"
#include "screen/screen_fonts.h"
#include "screen/status.h"
#include "screen/window.h"
#include "shell/config.h"
#include "shell/emergency_save.h"
#include "spelling/spell_check.h"
#include "spelling/work_dict.h"
#include "text/blocks.h"
#include "text/encoding.h"
#include "text/file_guard.h"
#include "text/search.h"
#include "text/text_store.h"

void program_hooks_register() {
    NoticePainters notices;
    notices.busy = status_show_busy;
    notices.message_line = show_message_line;
    notices.menu_line = show_menu_line;
    notices.wait_key = message_wait_key;
    notices.indicators = status_show_indicators;
    notices.mode_field_text = status_mode_field_text;
    notices.mode_field = status_show_mode_field;
    notices_set_painters(notices);
    status_set_menu_hint_painter(show_menu_hint);
    edit_set_word_checker(spell_check_word_at);
    emergency_save_register();
    dos_set_guard(trust_guard);
}

void program_reset() {
    settings_reset();
    edit_state = EditState{};
    // The texts are emptied while the slots still hold their pointers, before window_slots_init
    // sets the slots up anew. A slot that has no text yet is skipped.
    for (int w = 0; w < WINDOW_COUNT; ++w)
        if (window_table.slots[w].text) text_clear(window_table.slots[w].text);
    window_table.current = window_table.next = 0;
    window_slots_init();
    text_clear(&pocket);
    encoding_state = EncodingState{};
    // A zero in the first byte is enough to make each string empty; the bytes behind it stay.
    search_state.pattern[0] = 0;
    search_state.replacement[0] = 0;
    video_reset();
    screen_reset();
    screen_fonts_reset();
    status_reset();
    window_reset();
    keyboard_reset();
    macro_reset();
    bios_key_reset();
    keyboard_set_source(nullptr);
    printer_driver_use_builtin();
    print_state_reset();
    compose_reset();
    work_dictionary_reset();
    data_files_forget();
    config_reset();
    file_guard_reset();
    program_hooks_register();
}
