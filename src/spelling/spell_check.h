// The spelling check as the editor calls it while typing.
#pragma once
#include <cstdint>

struct TextBuffer;

// Checks the word of the work line (text/text_store.h) around index
// `position` (a run
// of Cyrillic letters and hyphens).  Returns 1 when the word is accepted or
// not checked (spelling not available, not a Cyrillic letter, fonts 4..7,
// one letter, a hyphenated part), 0 when it is unknown; with `beep` an
// unknown word rings the bell.  `text` is the text the line belongs to (the
// line above may end the word's first half with a hyphen).
int spell_check_word_at(const TextBuffer& text, int16_t position, int beep);

// The word lookup the check uses: 1 when the spelling dictionaries or the
// working dictionary accept the CP866 word.
bool spell_word_accepted(const char* word);
