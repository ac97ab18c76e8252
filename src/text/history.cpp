// The histories of the window texts: steps of records, undo and redo.
#include "text/history.h"

#include <cstring>

#include "platform/pc.h"
#include "text/encoding.h"
#include "text/heap.h"
#include "text/lines_ops.h"
#include "text/text_store.h"

namespace {

enum RecordType : uint8_t {
    REC_INSERTED = 1,   // `count` lines were inserted at line_no
    REC_DELETED = 2,    // the lines first..last (`count`) stood at line_no
    REC_REPLACED = 3,   // the line at line_no was the node `first`
};

struct Record {
    LineNode* first;
    LineNode* last;
    int32_t line_no;
    int32_t count;
    uint8_t type;
};

struct RecordChunk {
    RecordChunk* older;
    uint32_t used;
    uint16_t capacity;
    uint8_t in_step;     // the first chunk lies in the step's own block
    Record rec[];
};

// Records a step holds in its own block (most typing steps need no more).
constexpr uint32_t STEP_RECORDS = 2;

// Where the cursor and the block were.
struct Spot {
    int32_t line_no;
    int32_t block_offset;
    int16_t column, row;
    uint8_t scroll_column, block_mode, block_column;
};

// The settings of a text that commands change.
struct TextSettings {
    int16_t print_width_mm;
    int16_t first_page;
    uint8_t flags, page_height, left_margin, right_margin, line_spacing;
    int8_t first_indent;
    bool operator==(const TextSettings&) const = default;
};

struct HistoryStep {
    HistoryStep* older;
    HistoryStep* newer;
    RecordChunk* chunks;     // newest chunk first
    uint64_t bytes;          // heap bytes held by the step
    uint32_t id;             // the state the step leads to
    Spot before, after;
    TextSettings settings_before;
    uint8_t settings_changed;
    uint8_t kind;
    char* name;              // the window's file name before the step, or null
    FileForm form_before;    // the text's encoding and line ends before the step
    uint8_t form_noted;
};

}  // namespace

struct TextHistory {
    bool in_use = false;
    HistoryStep* oldest = nullptr;   // undo steps, oldest .. newest
    HistoryStep* newest = nullptr;
    HistoryStep* redo = nullptr;     // redo steps, the next one first (linked by `older`)
    HistoryStep* open = nullptr;     // the step being recorded (null: lost)
    bool is_open = false;
    bool broken = false;             // the open step lost its records
    bool shortened = false;
    int depth = 0;
    uint32_t base_id = 0;            // the state below the oldest step
    uint32_t saved_id = 0;           // the state of the last save
    uint64_t bytes = 0;
    const TextBuffer* owner = nullptr;   // the window text (its form is kept by it)
};

namespace {

enum { HISTORY_COUNT = 10 };

struct HistoryTable {
    TextHistory slots[HISTORY_COUNT];
    uint32_t next_id = 1;
    uint64_t bytes = 0;
    uint64_t budget = 0;
};
HistoryTable history_table;

uint32_t fresh_id() { return history_table.next_id++; }

uint64_t block_bytes(void* p) { return p ? uint64_t(mem_block_size(p)) + 2 : 0; }

void account(TextHistory* h, HistoryStep* s, int64_t delta) {
    s->bytes += delta;
    h->bytes += delta;
    history_table.bytes += delta;
}

uint64_t budget() {
    if (history_table.budget) return history_table.budget;
    uint64_t b = dos_mem_limit() / 4;
    return b < (1u << 20) ? (1u << 20) : b;
}

void chain_free(LineNode* n, int32_t count) {
    while (n && count-- > 0) {
        LineNode* next = n->next;
        mem_free(n);
        n = next;
    }
}

// Frees records and every node they keep.
void records_free(RecordChunk* c) {
    while (c) {
        for (uint32_t i = 0; i < c->used; ++i) {
            Record& r = c->rec[i];
            if (r.type == REC_DELETED) chain_free(r.first, r.count);
            else if (r.type == REC_REPLACED) mem_free(r.first);
        }
        RecordChunk* older = c->older;
        if (!c->in_step) mem_free(c);
        c = older;
    }
}

// Frees a step and everything it keeps.
void step_free(TextHistory* h, HistoryStep* s) {
    if (!s) return;
    records_free(s->chunks);
    mem_free(s->name);
    h->bytes -= s->bytes;
    history_table.bytes -= s->bytes;
    mem_free(s);
}

void redo_drop(TextHistory* h) {
    while (HistoryStep* s = h->redo) {
        h->redo = s->older;
        step_free(h, s);
        h->shortened = true;
    }
}

void oldest_drop(TextHistory* h) {
    HistoryStep* s = h->oldest;
    if (!s) return;
    h->oldest = s->newer;
    if (h->oldest) h->oldest->older = nullptr;
    else h->newest = nullptr;
    h->base_id = s->id;
    step_free(h, s);
    h->shortened = true;
}

// The open step loses what it recorded; nothing more is recorded until it
// closes.  The step record itself stays (an undo may be filling it).
void open_break(TextHistory* h) {
    if (HistoryStep* s = h->open) {
        uint64_t own = block_bytes(s);
        records_free(s->chunks);
        mem_free(s->name);
        s->chunks = reinterpret_cast<RecordChunk*>(s + 1);
        s->chunks->older = nullptr;
        s->chunks->used = 0;
        s->name = nullptr;
        s->form_noted = 0;
        int64_t freed = int64_t(s->bytes) - int64_t(own);
        h->bytes -= freed;
        history_table.bytes -= freed;
        s->bytes = own;
    }
    h->broken = true;
    h->shortened = true;
}

void all_drop(TextHistory* h) {
    redo_drop(h);
    while (h->oldest) oldest_drop(h);
    h->base_id = fresh_id();
}

// Gives one piece of history memory back: redo steps first, then the oldest
// step of all histories.  False when only open steps are left.
bool release_closed() {
    for (TextHistory& h : history_table.slots)
        if (h.in_use && h.redo) {
            redo_drop(&h);
            return true;
        }
    TextHistory* pick = nullptr;
    for (TextHistory& h : history_table.slots)
        if (h.in_use && h.oldest && (!pick || h.oldest->id < pick->oldest->id)) pick = &h;
    if (!pick) return false;
    oldest_drop(pick);
    return true;
}

Record* last_record(HistoryStep* s);

// Called by mem_alloc when the heap is exhausted: history goes before the
// allocation fails.
bool release_for_heap() {
    if (release_closed()) return true;
    bool freed = false;
    for (TextHistory& h : history_table.slots)
        if (h.in_use && h.is_open && !h.broken && h.open) {
            freed = freed || last_record(h.open) != nullptr || h.open->chunks->older != nullptr;
            open_break(&h);
        }
    return freed;
}

// The history's own blocks: room is made by dropping other steps; null
// when there is none left.
void* history_alloc(uint32_t n) {
    for (;;) {
        if (void* p = mem_alloc_raw(n)) return p;
        if (!release_closed()) return nullptr;
    }
}

void budget_keep() {
    while (history_table.bytes > budget() && release_closed()) {
    }
}

TextSettings settings_of(const TextBuffer* t) {
    TextSettings s;
    s.print_width_mm = t->print_width_mm;
    s.first_page = t->first_page;
    s.flags = t->flags;
    s.page_height = t->page_height;
    s.left_margin = t->left_margin;
    s.right_margin = t->right_margin;
    s.line_spacing = t->line_spacing;
    s.first_indent = t->first_indent;
    return s;
}

void settings_put(TextBuffer* t, const TextSettings& s) {
    t->print_width_mm = s.print_width_mm;
    t->first_page = s.first_page;
    t->flags = s.flags;
    t->page_height = s.page_height;
    t->left_margin = s.left_margin;
    t->right_margin = s.right_margin;
    t->line_spacing = s.line_spacing;
    t->first_indent = s.first_indent;
}

Spot spot_of(const TextBuffer* t) {
    Spot s;
    s.line_no = t->line_no;
    s.block_offset = t->block_offset;
    s.column = t->column;
    s.row = t->row;
    s.scroll_column = t->scroll_column;
    s.block_mode = t->block_mode;
    s.block_column = t->block_column;
    return s;
}

void spot_put(TextBuffer* t, const Spot& s) {
    text_goto(t, s.line_no);
    // The window shows the line on the row it had, as far as the text
    // above it reaches; the edit loop keeps the row inside the window.
    t->row = s.row;
    if (t->row > t->line_no) t->row = (int16_t)t->line_no;
    t->column = s.column;
    t->scroll_column = s.scroll_column;
    t->block_mode = s.block_mode;
    t->block_column = s.block_column;
    t->block_offset = s.block_offset;
    int64_t anchor = int64_t(t->line_no) - t->block_offset;
    if (t->block_mode != 0 && (anchor < 0 || anchor >= t->line_count)) {
        t->block_mode = 0;
        t->block_offset = 0;
    }
}

HistoryStep* step_new(const TextBuffer* t, uint8_t kind) {
    const uint32_t size = uint32_t(sizeof(HistoryStep) + sizeof(RecordChunk) + STEP_RECORDS * sizeof(Record));
    HistoryStep* s = static_cast<HistoryStep*>(history_alloc(size));
    if (!s) return nullptr;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    auto* first = reinterpret_cast<RecordChunk*>(s + 1);
    first->older = nullptr;
    first->used = 0;
    first->capacity = STEP_RECORDS;
    first->in_step = 1;
    s->chunks = first;
    s->before = s->after = spot_of(t);
    s->settings_before = settings_of(t);
    s->kind = kind;
    return s;
}

Record* last_record(HistoryStep* s) {
    RecordChunk* c = s->chunks;
    return c && c->used ? &c->rec[c->used - 1] : nullptr;
}

// A new record at the end of the open step; null when the history lost it.
Record* record_add(TextHistory* h) {
    HistoryStep* s = h->open;
    RecordChunk* c = s->chunks;
    if (!c || c->used == c->capacity) {
        uint32_t cap = c ? (c->capacity < 512 ? c->capacity * 2u : 512u) : 4u;
        auto* fresh = static_cast<RecordChunk*>(history_alloc(uint32_t(sizeof(RecordChunk) + cap * sizeof(Record))));
        if (!fresh || h->broken) {
            if (fresh) mem_free(fresh);
            if (!h->broken) open_break(h);
            return nullptr;
        }
        fresh->older = c;
        fresh->used = 0;
        fresh->capacity = uint16_t(cap);
        fresh->in_step = 0;
        s->chunks = fresh;
        account(h, s, int64_t(block_bytes(fresh)));
        c = fresh;
    }
    Record* r = &c->rec[c->used++];
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    return r;
}

// The history that records a change of t now, or null.  A change while no
// step is open leaves the steps without their ground: they are dropped.
TextHistory* recorder(TextBuffer* t) {
    TextHistory* h = t->history;
    if (!h) return nullptr;
    if (!h->is_open) {
        if (h->oldest || h->redo) h->shortened = true;
        all_drop(h);
        return nullptr;
    }
    if (h->broken || !h->open) return nullptr;
    return h;
}

// The last record of the open step already brings back line `line`.
bool line_covered(HistoryStep* s, int32_t line) {
    Record* r = last_record(s);
    if (!r) return false;
    if (r->type == REC_REPLACED) return r->line_no == line;
    if (r->type == REC_INSERTED) return line >= r->line_no && line < r->line_no + r->count;
    return false;
}

LineNode* node_copy(LineNode* n) {
    size_t len = std::strlen(n->text);
    auto* c = static_cast<LineNode*>(history_alloc(uint32_t(LINE_NODE_HEADER + len + 1)));
    if (!c) return nullptr;
    c->prev = c->next = nullptr;
    c->indent = n->indent;
    std::memcpy(c->text, n->text, len + 1);
    return c;
}

bool keep_replaced(TextHistory* h, TextBuffer* t, LineNode* old) {
    if (line_covered(h->open, t->line_no)) return false;
    Record* r = record_add(h);
    if (!r) return false;
    r->type = REC_REPLACED;
    r->line_no = t->line_no;
    r->count = 1;
    old->prev = old->next = nullptr;
    r->first = r->last = old;
    account(h, h->open, int64_t(block_bytes(old)));
    return true;
}

void note_inserted(TextHistory* h, int32_t line, int32_t count) {
    Record* r = last_record(h->open);
    if (r && r->type == REC_INSERTED && (line == r->line_no || line == r->line_no + r->count)) {
        r->count += count;
        return;
    }
    r = record_add(h);
    if (!r) return;
    r->type = REC_INSERTED;
    r->line_no = line;
    r->count = count;
}

bool keep_cut(TextHistory* h, TextBuffer* t, LineNode* first, LineNode* last, int32_t count) {
    uint64_t bytes = 0;
    int32_t k = 0;
    for (LineNode* n = first; n && k < count; n = n->next, ++k) bytes += block_bytes(n);
    first->prev = nullptr;
    last->next = nullptr;
    Record* r = last_record(h->open);
    if (r && r->type == REC_DELETED && r->line_no == t->line_no) {
        // Deleting forward: the new lines stood after those cut before.
        r->last->next = first;
        first->prev = r->last;
        r->last = last;
        r->count += count;
    } else if (r && r->type == REC_DELETED && r->line_no == t->line_no + count) {
        // Deleting backward: they stood before.
        last->next = r->first;
        r->first->prev = last;
        r->first = first;
        r->count += count;
        r->line_no = t->line_no;
    } else {
        r = record_add(h);
        if (!r) return false;
        r->type = REC_DELETED;
        r->line_no = t->line_no;
        r->count = count;
        r->first = first;
        r->last = last;
    }
    account(h, h->open, int64_t(bytes));
    return true;
}

// Links the chain first..last (count lines) in above the current line; the
// first of them becomes current.
void chain_link(TextBuffer* t, LineNode* first, LineNode* last, int32_t count) {
    first->prev = t->prev_line;
    last->next = t->cur_line;
    if (t->prev_line) t->prev_line->next = first;
    if (t->cur_line) t->cur_line->prev = last;
    t->cur_line = first;
    t->line_count += count;
}

// The current line becomes node n; returns the node it was.
LineNode* node_swap(TextBuffer* t, LineNode* n) {
    LineNode* c = t->cur_line;
    n->prev = c->prev;
    n->next = c->next;
    if (n->prev) n->prev->next = n;
    if (n->next) n->next->prev = n;
    t->cur_line = n;
    return c;
}

// Takes step s back on t; the step that brings it again is returned (null
// when memory did not allow it).  s is freed.
HistoryStep* step_apply(TextHistory* h, TextBuffer* t, HistoryStep* s, char* name, size_t name_size) {
    HistoryStep* back = step_new(t, s->kind);
    h->open = back;
    h->is_open = true;
    h->broken = back == nullptr;
    h->depth = 1;
    if (back) {
        account(h, back, int64_t(block_bytes(back)));
        back->before = s->after;
        back->after = s->before;
        back->id = s->id;
    }
    for (RecordChunk* c = s->chunks; c; c = c->older) {
        for (uint32_t i = c->used; i-- > 0;) {
            Record& r = c->rec[i];
            text_goto(t, r.line_no);
            switch (r.type) {
            case REC_INSERTED:
                lines_cut(t, r.count, nullptr);
                break;
            case REC_DELETED:
                chain_link(t, r.first, r.last, r.count);
                if (!h->broken && h->open) note_inserted(h, r.line_no, r.count);
                r.first = r.last = nullptr;
                r.count = 0;
                break;
            case REC_REPLACED:
                if (t->cur_line) {
                    LineNode* old = node_swap(t, r.first);
                    if (h->broken || !h->open || !keep_replaced(h, t, old)) mem_free(old);
                    r.first = nullptr;
                }
                break;
            default:
                break;
            }
        }
    }
    if (s->settings_changed) {
        if (back) {
            back->settings_before = settings_of(t);
            back->settings_changed = 1;
        }
        settings_put(t, s->settings_before);
    }
    if (s->form_noted && h->owner) {
        if (back) {
            back->form_before = text_form(h->owner);
            back->form_noted = 1;
        }
        text_form_set(h->owner, s->form_before);
    }
    if (s->name && name) {
        if (back && !h->broken) {
            size_t len = std::strlen(name);
            back->name = static_cast<char*>(history_alloc(uint32_t(len + 1)));
            if (back->name) {
                std::memcpy(back->name, name, len + 1);
                account(h, back, int64_t(block_bytes(back->name)));
            }
        }
        std::strncpy(name, s->name, name_size - 1);
        name[name_size - 1] = 0;
    }
    spot_put(t, s->before);
    // The nodes put back belong to the text again (their records were
    // emptied); what could not be put back goes with the step.
    step_free(h, s);
    h->open = nullptr;
    h->is_open = false;
    h->depth = 0;
    if (h->broken) {
        h->broken = false;
        step_free(h, back);
        back = nullptr;
    }
    return back;
}

}  // namespace

// ------------------------------------------------------------ life

void history_attach(TextBuffer* t, int index) {
    static bool hooked = false;
    if (!hooked) {
        mem_set_shortage_hook(release_for_heap);
        hooked = true;
    }
    if (index < 0 || index >= HISTORY_COUNT) return;
    TextHistory* h = &history_table.slots[index];
    if (h->in_use) {
        all_drop(h);
        step_free(h, h->open);
    }
    *h = TextHistory{};
    h->in_use = true;
    h->base_id = h->saved_id = fresh_id();
    h->owner = t;
    t->history = h;
}

void history_forget(TextBuffer* t) {
    TextHistory* h = t->history;
    if (!h) return;
    bool open = h->is_open;
    int depth = h->depth;
    all_drop(h);
    step_free(h, h->open);
    h->open = nullptr;
    h->broken = false;
    h->shortened = false;
    h->is_open = open;
    h->depth = depth;
    if (open) h->open = step_new(t, HISTORY_COMMAND);
    h->saved_id = h->base_id;
}

void history_reset_all() {
    for (TextHistory& h : history_table.slots) {
        if (!h.in_use) continue;
        all_drop(&h);
        step_free(&h, h.open);
        h = TextHistory{};
    }
    history_table.bytes = 0;
}

// ------------------------------------------------------------ steps

bool history_step_continues(const TextBuffer* t, HistoryKind kind, bool word_start) {
    const TextHistory* h = t->history;
    if (!h || !h->is_open || h->depth != 0 || h->broken || !h->open) return false;
    if (kind == HISTORY_COMMAND || h->open->kind != kind) return false;
    if (kind == HISTORY_TYPING && word_start) return false;
    const Spot& a = h->open->after;
    return a.line_no == t->line_no && a.column == t->column;
}

void history_step_begin(TextBuffer* t, HistoryKind kind, bool word_start) {
    TextHistory* h = t->history;
    if (!h) return;
    if (h->is_open && h->depth == 0) {
        if (kind == HISTORY_CHAINED || history_step_continues(t, kind, word_start)) {
            h->depth = 1;
            return;
        }
        history_step_close(t);
    }
    if (h->is_open) {
        ++h->depth;
        return;
    }
    h->open = step_new(t, kind == HISTORY_CHAINED ? HISTORY_COMMAND : kind);
    if (h->open) account(h, h->open, int64_t(block_bytes(h->open)));
    h->is_open = true;
    h->broken = h->open == nullptr;
    h->depth = 1;
}

void history_step_end(TextBuffer* t) {
    TextHistory* h = t->history;
    if (!h || !h->is_open) return;
    if (h->depth > 0) --h->depth;
    if (h->depth == 0 && h->open) h->open->after = spot_of(t);
}

void history_step_close(TextBuffer* t) {
    TextHistory* h = t->history;
    if (!h || !h->is_open) return;
    HistoryStep* s = h->open;
    h->open = nullptr;
    h->is_open = false;
    h->depth = 0;
    if (h->broken) {
        h->broken = false;
        step_free(h, s);
        all_drop(h);
        h->shortened = true;
        return;
    }
    if (!s) return;
    s->settings_changed = !(settings_of(t) == s->settings_before);
    if (!last_record(s) && !s->chunks->older && !s->settings_changed) {
        step_free(h, s);
        return;
    }
    bool shortened = h->shortened;
    redo_drop(h);
    h->shortened = shortened;   // the redo steps a new change drops are no loss
    s->id = fresh_id();
    s->older = h->newest;
    s->newer = nullptr;
    if (h->newest) h->newest->newer = s;
    else h->oldest = s;
    h->newest = s;
    budget_keep();
}

void history_note_name(TextBuffer* t, const char* name) {
    TextHistory* h = t->history;
    if (!h || !h->is_open || h->broken || !h->open || h->open->name) return;
    size_t len = std::strlen(name);
    char* copy = static_cast<char*>(history_alloc(uint32_t(len + 1)));
    if (!copy) return;
    std::memcpy(copy, name, len + 1);
    h->open->name = copy;
    account(h, h->open, int64_t(block_bytes(copy)));
}

void history_note_form(TextBuffer* t) {
    TextHistory* h = t->history;
    if (!h || !h->is_open || h->broken || !h->open || h->open->form_noted) return;
    h->open->form_before = text_form(t);
    h->open->form_noted = 1;
}

// ------------------------------------------------------------ undo, redo

int history_undo(TextBuffer* t, char* name, size_t name_size) {
    TextHistory* h = t->history;
    if (!h) return 0;
    history_step_close(t);
    HistoryStep* s = h->newest;
    if (!s) return 0;
    h->newest = s->older;
    if (h->newest) h->newest->newer = nullptr;
    else h->oldest = nullptr;
    HistoryStep* back = step_apply(h, t, s, name, name_size);
    if (back) {
        back->older = h->redo;
        h->redo = back;
    } else {
        redo_drop(h);
    }
    return 1;
}

int history_redo(TextBuffer* t, char* name, size_t name_size) {
    TextHistory* h = t->history;
    if (!h) return 0;
    history_step_close(t);
    HistoryStep* s = h->redo;
    if (!s) return 0;
    h->redo = s->older;
    HistoryStep* back = step_apply(h, t, s, name, name_size);
    if (back) {
        back->older = h->newest;
        back->newer = nullptr;
        if (h->newest) h->newest->newer = back;
        else h->oldest = back;
        h->newest = back;
    } else {
        // What the redone step changed cannot be taken back: the state is new.
        h->base_id = fresh_id();
        while (h->oldest) oldest_drop(h);
    }
    return 1;
}

int history_take_shortened(TextBuffer* t) {
    TextHistory* h = t->history;
    if (!h || !h->shortened) return 0;
    h->shortened = false;
    return 1;
}

static uint32_t state_id(const TextHistory* h) { return h->newest ? h->newest->id : h->base_id; }

void history_mark_saved(TextBuffer* t) {
    TextHistory* h = t->history;
    if (!h) return;
    history_step_close(t);
    h->saved_id = state_id(h);
}

int history_at_saved(const TextBuffer* t) {
    const TextHistory* h = t->history;
    if (!h || h->is_open) return 0;
    return state_id(h) == h->saved_id;
}

int history_can_undo(const TextBuffer* t) { return t->history && t->history->newest; }
int history_can_redo(const TextBuffer* t) { return t->history && t->history->redo; }

uint64_t history_bytes() { return history_table.bytes; }
void history_set_budget(uint64_t bytes) {
    history_table.budget = bytes;
    budget_keep();
}

// ------------------------------------------------------------ store hooks

void history_note_insert(TextBuffer* t) {
    TextHistory* h = recorder(t);
    if (!h) return;
    note_inserted(h, t->line_no, 1);
}

bool history_keep_replaced(TextBuffer* t, LineNode* old) {
    TextHistory* h = recorder(t);
    if (!h) return false;
    return keep_replaced(h, t, old);
}

void history_note_indent(TextBuffer* t) {
    TextHistory* h = recorder(t);
    if (!h || !t->cur_line || line_covered(h->open, t->line_no)) return;
    LineNode* copy = node_copy(t->cur_line);
    if (!copy) {
        open_break(h);
        return;
    }
    if (!keep_replaced(h, t, copy)) mem_free(copy);
}

bool history_keep_cut(TextBuffer* t, LineNode* first, LineNode* last, int32_t count) {
    TextHistory* h = recorder(t);
    if (!h || count <= 0) return false;
    return keep_cut(h, t, first, last, count);
}

void history_note_moved_out(TextBuffer* t, LineNode* first, int32_t count) {
    TextHistory* h = recorder(t);
    if (!h || count <= 0) return;
    LineNode* head = nullptr;
    LineNode* tail = nullptr;
    int32_t k = 0;
    for (LineNode* n = first; n && k < count; n = n->next, ++k) {
        LineNode* c = node_copy(n);
        if (!c || h->broken) {
            if (c) mem_free(c);
            chain_free(head, k);
            if (!h->broken) open_break(h);
            return;
        }
        c->prev = tail;
        if (tail) tail->next = c;
        else head = c;
        tail = c;
    }
    if (!keep_cut(h, t, head, tail, count)) chain_free(head, count);
}

void history_note_moved_in(TextBuffer* t, int32_t count) {
    TextHistory* h = recorder(t);
    if (!h || count <= 0) return;
    note_inserted(h, t->line_no - count, count);
}
