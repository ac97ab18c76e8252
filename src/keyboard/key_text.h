// Key texts: the brace forms of macro texts and their KeyCodes.
//   {65} -> 65, {-59} -> F1, {{} -> '{', { } -> blank, {ENTER}/{ВВОД} -> -28,
//   anything else in braces -> 0.
#pragma once
#include <string>
#include "keyboard/keycodes.h"

// The KeyCode of a brace form; `form` starts with '{' and runs up to and
// including its '}' (len bytes).  A form without its closing brace, or one
// nothing is known for, gives 0.
KeyCode key_code_of_text(const char* form, int len);
KeyCode key_code_of_text(const char* form);          // NUL-terminated

// The text F2 inserts for a key: "{" English name "}" for a named command
// key, "{-53}" for an unnamed one (and for 0: "{0}"), "{ }" for a blank,
// "{{}" for '{', the character itself for any other positive code.  The same
// whatever the message language.  CP866 bytes.
std::string key_text_of(KeyCode code);
