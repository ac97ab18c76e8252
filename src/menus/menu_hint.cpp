// The look of rows 0 and 1 while no menu is open, and the main bar itself.
#include "menus/menu_hint.h"

#include "screen/menu_engine.h"
#include "platform/cp866.h"
#include "screen/status.h"

// Supplies the rows of the main bar and repaints the two top rows from them. Row order matters
// beyond looks: run_main_menu gives this table to run_menu and passes the index it gets back to
// main_menu_command, whose case numbers are positions here. Moving or inserting a row therefore
// means renumbering that switch as well.
const MenuItem* main_menu_table() {
    // Static, so the pointer handed out stays valid after the return. A row beyond MAIN_MENU_COUNT
    // does not compile, but a missing one does and leaves an empty last item.
    static const MenuItem table[MAIN_MENU_COUNT] = {
        {CP866("Текст "), "Text ", CP866("Операции над текстом в целом: считывание, запись, печать"),
         "Operations on texts as whole: input-output, print"},
        {CP866("Лексика "), "Word ", CP866("Операции над словами: проверка правильности"),
         "Operations on words: spelling check"},
        {CP866("Абзац "), "Paragraph ", CP866("Операции над абзацами"), "Operations on paragraphs"},
        {CP866("Фрагмент "), "Block ", CP866("Операции над фрагментами текста"), "Operations on blocks of text"},
        {CP866("Страницы "), "Pages ", CP866("Операции над страницами"), "Operations on pages"},
        {CP866("Найти "), "Find ", CP866("Определить подстроку для поиска и найти ее в тексте"),
         "Define Search context and find it in the text"},
        {CP866("Заменить "), "Replace ",
         CP866("Определить подстроки для поиска/замены, и найти первое вхождение"),
         "Define Search and Replace contexts, and find first occurance"},
        {CP866("Метка "), "Label ", CP866("Отметка текущей позиции для последующего возврата в нее"),
         "Mark current cursor position to return in future"},
        {CP866("Прыг "), "Jump ", CP866("Переход в отмеченную ранее позицию или на строку по номеру"),
         "Jump to marked position or to counted line"},
        {CP866("Шрифт "), "Font ", CP866("Переключение текущего шрифта"), "Select current font"},
        {CP866("ДОС "), "DOS ", CP866("Вызов командного интерпретатора ДОС (возврат через команду EXIT)"),
         "Call DOS shell (return with EXIT command)"},
        {CP866("Выход "), "Exit ", CP866("Окончание сеанса редактирования (возврат в ДОС)"),
         "Termination of editing session (returning to DOS)"},
    };
    return table;
}

void show_menu_hint() {
    // Must come before show_menu_line below, which prints the text held in the shared menu_bar.
    build_menu_bar(main_menu_table(), MAIN_MENU_COUNT);
    // The English text goes through CP866 too, because its shading characters are not ASCII. Both
    // wordings are 28 characters long, so they take the same shading on either side.
    show_top_message(
        CP866("░░░░░░░░░░░░░░░░░░░░░░░░░ Для входа в меню нажмите F10 ░░░░░░░░░░░░░░░░░░░░░░░░░"),
        CP866("░░░░░░░░░░░░░░░░░░░░░░░░░ To enter into menu press F10 ░░░░░░░░░░░░░░░░░░░░░░░░░"));
    show_menu_line(menu_bar.text);
}
