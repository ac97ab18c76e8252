// F10: the main bar and the dispatch of its twelve commands.
#include "menus/menus.h"

#include "screen/menu_engine.h"
#include "menus/menu_hint.h"
#include "keyboard/macros.h"
#include "platform/cp866.h"
#include "screen/status.h"
#include "base/errors.h"
#include "base/settings.h"
#include "spelling/spell_menu.h"

namespace {

int16_t main_remembered = 0;

void main_menu_command(int16_t i) {
    switch (i) {
    case 0: text_menu(); break;
    case 1: spelling_menu(); break;
    case 2: paragraph_menu(); break;
    case 3: block_menu(); break;
    case 4: pages_menu(); break;
    case 5: find_command(); break;
    case 6: replace_command(); break;
    case 7: label_command(); break;
    case 8: jump_command(); break;
    case 9: font_menu(); break;
    case 10:
        command_shell();
        main_remembered = 0;
        break;
    case 11:
        exit_command();
        main_remembered = 0;
        break;
    default:
        main_remembered = 0;
        break;
    }
}

}  // namespace

KeyCode run_main_menu() {
    menu_bar.exit_key = 0;
    // A menu reads its keys through the macro player and its commands
    // allocate: an exhausted heap or a macro nested too deep ends the menu
    // with the editor's message instead of ending the program.
    if (error_frames_in_use() >= ERROR_FRAMES_MAX) {
        main_menu_command((int16_t)-1);
        return 0;
    }
    try {
        ErrorFrame frame;
        int16_t i = run_menu(main_menu_table(), MAIN_MENU_COUNT, main_remembered);
        main_remembered = i < 0 ? 0 : i;
        main_menu_command(i);
    } catch (const ErrorRaised&) {
        macro_stop_all();
        menu_bar.exit_key = 0;
        message_wait_key(CP866("Исчерпана оперативная память или неправильная макрокоманда"),
                         "No memory or bad macro");
    }
    return menu_bar.exit_key;
}
