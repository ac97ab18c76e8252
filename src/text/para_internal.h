// Between the parts of the paragraph formatter.
#pragma once

struct TextBuffer;

// A run over many paragraphs of one text (formatting everything below the
// cursor): while it is held, the printed widths measured by para_format are
// kept from one paragraph to the next, and the source lines it has read are
// deleted in batches rather than at the end of each paragraph.  Releasing it
// deletes the lines still waiting.
void para_run_hold(TextBuffer* t, bool hold);

// Whether the formatting runs since para_changes_clear changed the text
// (a run that stored exactly the lines it read did not); para_changes_note
// counts a change made around the runs, such as a page break dropped.
void para_changes_clear();
bool para_changes_seen();
void para_changes_note();

struct ParaRunHeld {
    explicit ParaRunHeld(TextBuffer* t) : t_(t) { para_run_hold(t_, true); }
    ~ParaRunHeld() { para_run_hold(t_, false); }
    ParaRunHeld(const ParaRunHeld&) = delete;
    ParaRunHeld& operator=(const ParaRunHeld&) = delete;
private:
    TextBuffer* t_;
};
