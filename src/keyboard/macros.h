// Key macros: 38 key slots (scan codes 16..53, the keys Q .. '/') holding a
// text each, played back through get_key as if typed.  ALT with a letter key
// (scan codes 16..51) plays the key's macro; the slot of scan code 26 (the
// key carrying Х) starts by itself at the first key request.
#pragma once
#include <cstdint>
#include "keyboard/key_text.h"
#include "keyboard/keycodes.h"

struct TextBuffer;

enum {
    MACRO_SLOT_FIRST = 16, MACRO_SLOT_LAST = 53,   // scan codes of the slots
    MACRO_PLAY_LAST = 51,                          // ALT plays slots up to here
    MACRO_STARTUP_SLOT = 26,
    MACRO_DEPTH_MAX = 19,                          // playback stack entries
    ERROR_BAD_MACRO = 808,                         // nesting too deep
};

// The scan code of the key slot that key character c names: a Latin letter
// names its key, anything else is looked up in the active layout pair
// (unshifted first); a character found nowhere names slot 16.
int key_slot_of_char(uint8_t c);

// The slot of key_slot_of_char(key_char) loses its text; a given, non-empty
// text is copied into it.
void macro_define(uint8_t key_char, const TextBuffer* text);
// A new text (the caller frees it with text_free): a copy of the slot's
// macro, or an empty text.
TextBuffer* macro_text_of(uint8_t key_char);
// The text bound to a slot (scan code 16..53), or null.  Owned by the slot.
const TextBuffer* macro_slot_text(int scan);

// Starts playing a copy of `text`.  A 20th nested playback raises error 808.
void macro_push(const TextBuffer* text);
// Reads KEYMACRO.SKR (the data file search) and binds its macros; without
// the file nothing happens.
void keymacro_load();
// Binds the macros of an open KEYMACRO.SKR stream (not closed here).
struct DataStream;
void keymacro_read(DataStream* s);

// Playback state.
bool macro_playing();                  // some entry still has a text
int macro_depth();                     // entries on the playback stack
// The next key of the playing macro into `key`; false when none plays (the
// keyboard is read then).  Runs the start-up check first.  WAIT and KEY read
// the keyboard here.
bool macro_next_key(KeyCode& key);
// Starts the macro of a slot (scan code) when one is bound; true if started.
bool macro_start_slot(int scan);
// Ends all playback (the copies are freed).
void macro_stop_all();
// Frees every slot and all playback and sets the start-up check again (a
// fresh run; for tests).
void macro_reset();
