// The spelling menu (the Word item of the main menu), its working-dictionary
// submenu and the dialog that checks a window's text word by word.
#pragma once
#include <cstdint>

struct TextBuffer;

void spelling_menu();
// 1 when the user stopped the check, 0 when it reached the end.
int spell_check_text(TextBuffer* text);
// A two-line question; 1 for ESC, 0 for ENTER.
int check_prompt(const char* ru, const char* en, const char* ru2, const char* en2);
// A word is acceptable: the dictionaries or the working dictionary take it.
int spell_word_ok(const char* word);
