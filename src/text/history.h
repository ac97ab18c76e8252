// The history of a window's text: the steps that undo and redo take back
// and bring again.  Every change of a text's lines goes through the text
// store (line_insert_stored, line_replace_stored, line_set_indent,
// lines_cut, text_clear), and the store hands each change to the history of
// the text (TextBuffer.history, set for the ten window texts only).  A
// command groups what it changed into one step: the edit loop opens a step
// around each key it dispatches (typed characters and erasures group into
// words), the main loop around each menu command.
//
// A step holds the lines as they were: a replaced line's old node, the
// nodes of deleted lines, the place and count of inserted lines, and the
// text's paragraph and page settings when the command changed them.
// Undoing a step puts the old nodes back and takes the newer ones into the
// step that redoes it, so undo and redo move pointers, never copy lines.
//
// Memory: records and kept nodes come from the program's heap.  The history
// is bounded (oldest steps go first); when the heap runs short the history
// is given up before any allocation fails (mem_alloc asks it to make room),
// so keeping history never makes an operation fail.
#pragma once
#include <cstddef>
#include <cstdint>

struct TextBuffer;
struct LineNode;
struct TextHistory;

// How a step was opened: steps of typed characters (or of erasures) that
// follow each other without a cursor move between them form one step.
// HISTORY_CHAINED: a key that a command left for itself to do next goes on
// with the step still open.
enum HistoryKind : uint8_t { HISTORY_COMMAND = 0, HISTORY_TYPING = 1, HISTORY_ERASING = 2,
                             HISTORY_CHAINED = 3 };

// The window text `t` gets history number `index` (0..9), which starts
// empty (what it held before is dropped).
void history_attach(TextBuffer* t, int index);
// The history of `t` ends: every step is dropped (a window erased).
void history_forget(TextBuffer* t);
// Every history dropped and detached (the program starts over).
void history_reset_all();

// Steps.  step_begin opens a step (or goes on with the one still open when
// `kind` is a typing kind that continues it: same kind, cursor where the
// last step left it, and for typing no new word begun by `word_start`);
// calls nest; step_end leaves the step open so that the next key may go on
// with it; step_close ends it for good.
void history_step_begin(TextBuffer* t, HistoryKind kind = HISTORY_COMMAND, bool word_start = false);
// True when step_begin(t, kind, word_start) would go on with the open step.
bool history_step_continues(const TextBuffer* t, HistoryKind kind, bool word_start);
void history_step_end(TextBuffer* t);
void history_step_close(TextBuffer* t);

// The window's file name before this step (the first call of a step
// counts): undo and redo give it back through their `name`.
void history_note_name(TextBuffer* t, const char* name);
// The text's encoding and line ends before this step (a load, a reload in
// another encoding): undo and redo give them back with the lines.
void history_note_form(TextBuffer* t);

// Undo and redo on the text (the cursor and the block come back as they
// were before / after the step).  1 when a step was taken back / brought
// again, 0 when there was none.  When the step noted a file name, `name`
// (name_size bytes, may be null) is exchanged with it.
int history_undo(TextBuffer* t, char* name = nullptr, size_t name_size = 0);
int history_redo(TextBuffer* t, char* name = nullptr, size_t name_size = 0);
// 1 once after steps of `t` were dropped for memory (or because the text
// changed outside any step), then 0 until it happens again.
int history_take_shortened(TextBuffer* t);
// The text as it is now is what its file holds (loaded or saved).
void history_mark_saved(TextBuffer* t);
// 1 when the text is known to be what its file holds (the state of the last
// save, reached again by undo or redo).
int history_at_saved(const TextBuffer* t);
int history_can_undo(const TextBuffer* t);
int history_can_redo(const TextBuffer* t);

// Heap bytes held by all histories (records and kept lines).
uint64_t history_bytes();
// The bound of the bytes all histories may hold (0: the default, a quarter
// of the memory limit).
void history_set_budget(uint64_t bytes);

// Hooks of the text store; they do nothing for a text without history.
// A line was linked in at t->line_no.
void history_note_insert(TextBuffer* t);
// The current line (node `old`, already unlinked) was replaced; true when
// the history keeps `old`, false when the caller frees it.
bool history_keep_replaced(TextBuffer* t, LineNode* old);
// The current line's indent is about to change.
void history_note_indent(TextBuffer* t);
// `count` lines first..last were cut out at t->line_no; true when the
// history keeps the nodes, false when the caller frees them.
bool history_keep_cut(TextBuffer* t, LineNode* first, LineNode* last, int32_t count);
// `count` lines first..last were cut out at t->line_no and move to another
// text (the history keeps copies).
void history_note_moved_out(TextBuffer* t, LineNode* first, int32_t count);
// `count` lines were linked in right above t's current line.
void history_note_moved_in(TextBuffer* t, int32_t count);
