// The spelling check of the word at a position of the editor's work line.
#include "spelling/spell_check.h"

#include "platform/pc.h"
#include "base/settings.h"
#include "spelling/word_check.h"
#include "spelling/work_dict.h"
#include "text/chars.h"
#include "text/text_store.h"

bool spell_word_accepted(const char* word) {
    // Until a dictionary is loaded settings.spelling_available stays 0 and no word
    // reaches this point.
    return spell_check_word(word) || work_dictionary_contains(word);
}

static bool word_char(unsigned char c) { return char_is_cyrillic(c) || c == '-'; }

int spell_check_word_at(const TextBuffer& text, int16_t position, int beep) {
    if (!settings.spelling_available || position < 0 || position >= 250) return 1;
    const char* chars = work_line.chars;
    const uint8_t* attrs = work_line.attrs;
    int len = 0;
    while (len < 250 && chars[len]) ++len;
    if (position >= len) return 1;
    if (attrs[position] & ATTR_UPPER_FONTS) return 1;
    if (!char_is_cyrillic((unsigned char)chars[position])) return 1;
    int start = position, end = position + 1;
    while (start > 0 && word_char((unsigned char)chars[start - 1])) --start;
    while (end < len && word_char((unsigned char)chars[end])) ++end;
    if (end - start < 2) return 1;
    if (chars[end - 1] == '-') return 1;
    // A word that begins the line may be the second half of one hyphenated
    // at the end of the line above.
    bool first_on_line = true;
    for (int i = 0; i < start; ++i)
        if (chars[i] != ' ') first_on_line = false;
    if (first_on_line) {
        if (text.prev_line) {
            const char* s = text.prev_line->text;
            int n = 0;
            while (s[n]) ++n;
            if (n > 0 && s[n - 1] == '-') return 1;
        }
    }
    char word[256];
    int n = 0;
    for (int i = start; i < end; ++i) word[n++] = chars[i];
    word[n] = 0;
    if (spell_word_accepted(word)) return 1;
    if (beep) dos_console_write("\a");
    return 0;
}
