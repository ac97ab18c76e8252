// Windows and output: the current window, the pen, the clip, and every cell
// written to the screen.  Text mode stores (character, attribute) words in
// the text segment; graphics mode hands the cell to the glyph renderer.
// Both keep the platform's record of what each cell shows.
#include "screen/window.h"
#include "text/wide_chars.h"

#include <cstring>

#include "platform/pc.h"
#include "screen/adapter.h"
#include "screen/graphics.h"
#include "screen/screen_fonts.h"
#include "base/settings.h"

// Draws text, blanks, inversions, frames and scrolls for one current window, and every routine
// here works through the two shared objects screen_window and pen. define_window sets the geometry
// and the pen's clip, screen_goto then places the pen, and the put, clear and invert calls draw
// from there and move the column on. The window_ functions add the window's origin to their
// coordinates before taking that same path. Underline and font stay in the pen between calls, so
// output depends on what was written before. Text mode stores cells one by one, while graphics
// mode can gather neighbouring cells into runs.
WindowGeometry screen_window;
DrawState pen;

namespace {

// left, right, top, bottom, top-right, bottom-right, bottom-left, top-left
struct FrameSet { uint8_t left, right, top, bottom, top_right, bottom_right, bottom_left, top_left; };
const FrameSet frame_double_set = {0xBA, 0xBA, 0xCD, 0xCD, 0xBB, 0xBC, 0xC8, 0xC9};
const FrameSet frame_single_set = {0xB3, 0xB3, 0xC4, 0xC4, 0xBF, 0xD9, 0xC0, 0xDA};
const FrameSet frame_half_set = {0xDD, 0xDE, 0xDC, 0xDF, 0xDC, 0xDF, 0xDF, 0xDC};

// The frame set of the window's flags (none when both frame bits are clear).
const FrameSet* frame_of(WindowFlags flags) {
    // Masking drops show_title, so a window with a title but no frame bits gets null and
    // draw_window takes its frameless branch.
    switch (flags & (frame_single | frame_double)) {
        case frame_double: return &frame_double_set;
        case frame_single: return &frame_single_set;
        case frame_single | frame_double: return &frame_half_set;
        default: return nullptr;
    }
}

// The column moves on after every cell; it stops short of wrapping round so
// that a very long text on a hidden row never comes back into the clip.
inline void column_advance(int32_t n) {
    // The sum is formed in 32 bits because column plus n may exceed int16_t before the limits are
    // applied.
    int32_t c = int32_t(pen.column) + n;
    if (c > 32000) c = 32000;
    if (c < -32000) c = -32000;
    pen.column = int16_t(c);
}

inline bool on_screen(int row, int col) {
    return row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLS;
}

// In text mode underline and font can be shown only as colour. Attribute 0x07 with underline 8
// gives 0x0F, and with font 1 and no underline gives 0x06.
inline ScreenAttr effective_attribute() {
    return ScreenAttr((pen.attribute | pen.underline) ^ pen.font);
}

// A row is 80 cells of two bytes, character first: row 2, column 5 lies at 2 * 160 + 5 * 2 = 330,
// its attribute at 331.
inline uint32_t text_offset(int row, int col) { return uint32_t(row) * 160u + uint32_t(col) * 2u; }

void text_cell_write(int row, int col, uint8_t ch, ScreenAttr attr) {
    uint32_t off = text_offset(row, col);
    uint16_t seg = screen_adapter.params.text_segment;
    snow_wait();
    video_write(seg, off, ch);
    video_write(seg, off + 1, attr);
    CellRecord rec;
    rec.ch = ch;
    rec.attr = attr;
    rec.font = pen.font;
    rec.underline = pen.underline != 0;
    // A fresh write replaces the whole cell, so a mark left by an earlier inversion must go too.
    rec.flags = 0;
    video_cell_set(row, col, rec);
}

void text_cell_invert(int row, int col) {
    uint32_t off = text_offset(row, col);
    uint16_t seg = screen_adapter.params.text_segment;
    snow_wait();
    // The attribute is read back from the screen, not taken from the pen, so each cell keeps its
    // own colours. XOR 0x77 swaps 0x07 and 0x70, leaves intensity and blink alone, and a second
    // call restores the cell.
    uint8_t attr = video_read(seg, off + 1);
    attr ^= SCREEN_ATTR_INVERT;
    // The read has used up the first wait, so the write needs one of its own.
    snow_wait();
    video_write(seg, off + 1, attr);
    CellRecord rec = video_cell_get(row, col);
    rec.attr = attr;
    rec.flags ^= CELL_INVERTED;
    video_cell_set(row, col, rec);
}

// The visible columns of [column, column + n - 1] on the pen's row.
bool visible_span(int16_t n, int& first, int& last) {
    if (n <= 0) return false;
    // Works in int so that column + n - 1 cannot overflow. With column 75, n 10 and the whole
    // screen as clip, the result is 75 to 79. The clip's rows are not tested here: screen_goto has
    // already put the column right of the clip for a hidden row, which makes first greater than
    // last. Changing the clip therefore calls for a new screen_goto before output.
    first = pen.column;
    last = int(pen.column) + n - 1;
    if (first < pen.clip.left) first = pen.clip.left;
    if (last > pen.clip.right) last = pen.clip.right;
    if (first < 0) first = 0;
    if (last > SCREEN_COLS - 1) last = SCREEN_COLS - 1;
    if (pen.row < 0 || pen.row >= SCREEN_ROWS) return false;
    return first <= last;
}

void pen_reset() {
    pen.column = 0;
    pen.row = 0;
    pen.row_offset = 0;
    pen.clip = CLIP_WHOLE_SCREEN;
    pen.attribute = 0x07;
    pen.underline = 0;
    pen.font = 0;
    // font and font_bitmap must agree, so both are set for font 0.
    pen.font_bitmap = screen_font_bitmap(0);
    pen.outer_clip_active = false;
    pen.saved_clip = CLIP_WHOLE_SCREEN;
}

// Runs window_reset during static initialisation, so the window and pen are usable before main.
// Whatever window_reset calls must therefore work that early, without relying on objects that
// other source files construct.
struct WindowInit {
    WindowInit() { window_reset(); }
} window_init;

}  // namespace

void window_reset() {
    // Value initialisation zeroes the origin, the top and left edges and the first visible row and
    // column; the lines below set what is not zero.
    screen_window = WindowGeometry{};
    screen_window.title = nullptr;
    screen_window.flags = 0;
    screen_window.height = SCREEN_ROWS;
    screen_window.width = SCREEN_COLS;
    screen_window.attribute = 0x07;
    screen_window.inner_bottom = screen_window.outer_bottom = SCREEN_ROWS - 1;
    screen_window.inner_right = screen_window.outer_right = SCREEN_COLS - 1;
    screen_window.visible_width = SCREEN_COLS;
    screen_window.visible_height = SCREEN_ROWS;
    pen_reset();
}

void snow_wait() {
    if (!screen_adapter.params.snow_wait || run_state.graphics_mode) return;
    // The waits are bounded: a machine whose status port never changes must
    // not hang the screen.
    int guard = 4096;
    // Bit 0 is set while the display is not fetching cells. Waiting first for it to clear and then
    // for it to set catches the start of a blank interval; testing for a set bit alone could
    // return near the end of one.
    while ((port_in(0x3DA) & 1) && --guard > 0) {}
    guard = 4096;
    while (!(port_in(0x3DA) & 1) && --guard > 0) {}
}

// ------------------------------------------------------------ absolute output

void screen_goto(int16_t row, int16_t col) {
    // On a hidden row the column is parked just right of the clip, at 80 for the whole screen, and
    // row and row_offset keep their old values. Writes then fail the column test and move further
    // right.
    if (row < pen.clip.top || row > pen.clip.bottom) {
        pen.column = int16_t(pen.clip.right + 1);
        return;
    }
    // A column outside the clip is accepted here, since each output routine cuts columns itself.
    pen.column = col;
    pen.row = row;
    uint16_t offset = uint16_t(uint16_t(row) * screen_adapter.row_stride);
    if (run_state.graphics_mode && screen_adapter.type == ADAPTER_TYPE_HERCULES && (row & 1))
        offset = uint16_t(offset + 16339);   // odd rows start in bank 2
    pen.row_offset = offset;
}

void screen_put_char(uint8_t ch) {
    int col = pen.column;
    if (col >= pen.clip.left && col <= pen.clip.right && on_screen(pen.row, col)) {
        if (run_state.graphics_mode)
            graphics_put_char(pen.row, int16_t(col), ch);
        else
            text_cell_write(pen.row, col, ch, effective_attribute());
    }
    // Hidden cells count too. A text begun at column -3 loses three characters and its fourth
    // lands in column 0, as if the whole text had been drawn.
    column_advance(1);
}

// The look-alike of a character CP866 lacks: in text mode in the colours
// of the window with the intensity bit turned over, in graphics mode
// underlined (the upper fonts' faint form is taken by fonts 4-7).
void screen_put_wide(uint8_t glyph) {
    int col = pen.column;
    if (col >= pen.clip.left && col <= pen.clip.right && on_screen(pen.row, col)) {
        if (run_state.graphics_mode) {
            uint8_t underline = pen.underline;
            // Underline is forced on for this one glyph and then put back, so the text's own
            // underline state survives.
            pen.underline = 8;
            graphics_put_char(pen.row, int16_t(col), glyph);
            pen.underline = underline;
        } else {
            // Turning the bit over, not setting it, keeps the mark visible in either state: 0x07
            // becomes 0x0F, and underlined 0x0F becomes 0x07.
            text_cell_write(pen.row, col, glyph, ScreenAttr(effective_attribute() ^ 0x08));
        }
    }
    column_advance(1);
}

namespace {

// Graphics mode: the visible cells a text writes between two changes of
// font or underline are collected and handed to the renderer as one run.
struct CellRun {
    // Holds one full row at most; only the first n entries are valid, and first has a meaning only
    // while n is above 0.
    uint8_t chars[SCREEN_COLS];
    int16_t first = 0;
    int16_t n = 0;
};

bool runs_wanted() { return run_state.graphics_mode && !graphics_options.byte_by_byte; }

// A run carries neither row nor look, and the row is taken from the pen at this moment. It must be
// flushed before the pen changes row, font or underline.
void run_flush(CellRun& run) {
    if (run.n > 0) graphics_put_run(pen.row, run.first, run.chars, run.n);
    run.n = 0;
}

// One character of the text: kept in the run when its cell is visible
// (the cells of a run are next to each other); the column moves on.
void run_put(CellRun& run, uint8_t ch) {
    int col = pen.column;
    if (col >= pen.clip.left && col <= pen.clip.right && on_screen(pen.row, col)) {
        // A gap in the columns or a full buffer ends the run, so chars[i] stands for column first
        // + i and the store below stays inside the array.
        if (run.n > 0 && (col != run.first + run.n || run.n == SCREEN_COLS)) run_flush(run);
        if (run.n == 0) run.first = int16_t(col);
        run.chars[run.n++] = ch;
    }
    column_advance(1);
}

// n copies of ch from the column on (the lines of a frame).
void screen_put_repeated(uint8_t ch, int n) {
    // Unlike screen_clear_cells, a count of zero or less leaves the column where it is.
    if (n <= 0) return;
    if (!runs_wanted()) {
        for (int i = 0; i < n; ++i) screen_put_char(ch);
        return;
    }
    CellRun run;
    int first, last;
    // The limit keeps n from turning negative in the cast. visible_span then cuts the range to
    // 0-79, so the fill fits the 80-byte buffer.
    if (visible_span(int16_t(n > 32000 ? 32000 : n), first, last)) {
        std::memset(run.chars, ch, size_t(last - first + 1));
        run.first = int16_t(first);
        run.n = int16_t(last - first + 1);
        run_flush(run);
    }
    // Moves by the full n, hidden cells included, so a frame's right corner lands in its proper
    // column even when the line was cut.
    column_advance(n);
}

}  // namespace

// Sets number and bitmap together; assigning pen.font alone would leave graphics mode with the old
// glyphs.
void select_font_number(uint8_t font) {
    pen.font = uint8_t(font & 7);
    pen.font_bitmap = screen_font_bitmap(pen.font);
}

void screen_put_text(const char* text) {
    if (!text) return;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    CellRun run;
    const bool runs = runs_wanted();
    auto put = [&](uint8_t ch) {
        if (runs)
            run_put(run, ch);
        else
            screen_put_char(ch);
    };
    while (*s) {
        uint8_t b = *s++;
        if (b != 0xFF) {
            put(b);
            continue;
        }
        // The byte after 0xFF is looked at but not yet consumed; each branch that uses it steps
        // over it. For A, 0xFF, '_', B the A is flushed as a run of its own, underline goes on,
        // and B starts a new run.
        uint8_t e = *s;
        if (e == '_' || e == '.' || (e >= '0' && e <= '7')) run_flush(run);   // the run's look ends here
        if (e == '_') {
            pen.underline = 8;
            ++s;
        } else if (e == '.') {
            pen.underline = 0;
            ++s;
        } else if (e >= '0' && e <= '7') {
            select_font_number(uint8_t(e - '0'));
            ++s;
        } else if (e == 0xFF) {
            put(0xFF);
            ++s;
        } else if (stored_wide_slot(e) && s[1]) {
            // A character CP866 lacks: its look-alike, marked.
            run_flush(run);
            // This escape takes three bytes for one cell: 0xFF, the slot byte, then the character
            // byte. The run is flushed first because the look-alike is drawn directly and in a
            // different look.
            screen_put_wide(wide_glyph(s[1], e));
            s += 2;
        } else {
            // one 0xFF, and the byte after it is read again as usual
            put(0xFF);
        }
    }
    // Hands over the last run, which nothing else would draw. In text mode the run is empty and
    // this does nothing.
    run_flush(run);
}

void screen_clear_cells(int16_t n) {
    int first, last;
    if (visible_span(n, first, last)) {
        if (run_state.graphics_mode) {
            graphics_clear_cells(pen.row, int16_t(first), int16_t(last - first + 1));
        } else {
            // Blanks take the pen's underline and font into their colour as well, so select the
            // plain look first when a plain background is wanted.
            ScreenAttr a = effective_attribute();
            for (int c = first; c <= last; ++c) text_cell_write(pen.row, c, ' ', a);
        }
    }
    column_advance(n);
}

void screen_invert_cells(int16_t n) {
    int first, last;
    if (visible_span(n, first, last)) {
        if (run_state.graphics_mode) {
            graphics_invert_cells(pen.row, int16_t(first), int16_t(last - first + 1));
        } else {
            for (int c = first; c <= last; ++c) text_cell_invert(pen.row, c);
        }
    }
    column_advance(n);
}

void scroll_region(int16_t top, int16_t bottom, int16_t left, int16_t right, int16_t n) {
    // The rectangle is cut to the clip before anything moves, so rows and columns of the window
    // that are hidden stay out of the scroll.
    if (top < pen.clip.top) top = pen.clip.top;
    if (bottom > pen.clip.bottom) bottom = pen.clip.bottom;
    if (left < pen.clip.left) left = pen.clip.left;
    if (right > pen.clip.right) right = pen.clip.right;
    // never outside the screen, whatever clip a caller set
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > SCREEN_ROWS - 1) bottom = SCREEN_ROWS - 1;
    if (right > SCREEN_COLS - 1) right = SCREEN_COLS - 1;
    if (run_state.graphics_mode && right >= left && bottom >= top) graphics_mark_vacated(top, bottom, left, right, n);
    // Hercules uses graphics_scroll for every count, CGA graphics only for one row down; other
    // cases go on to the BIOS call below.
    if (run_state.graphics_mode && (screen_adapter.type == ADAPTER_TYPE_HERCULES || (screen_adapter.type == ADAPTER_TYPE_CGA && n == -1))) {
        if (right >= left && bottom >= top) graphics_scroll(top, bottom, left, right, n);
        return;
    }
    // A single row is left as it is here, so a caller that wants it blank has to clear it, as the
    // line insert and delete routines do.
    if (right >= left && bottom > top) {
        // In text mode the fill is the attribute of the vacated rows; in CGA graphics it is pixel
        // data, where 0 gives background.
        uint8_t fill = (run_state.graphics_mode && screen_adapter.type == ADAPTER_TYPE_CGA) ? 0 : pen.attribute;
        bios_scroll(n, top, left, bottom, right, fill);   // the cell records move along
    }
}

// ------------------------------------------------------------- window output

void define_window(const char* title, WindowFlags flags, int16_t origin_row, int16_t origin_col,
                   int16_t height, int16_t width, ScreenAttr attribute,
                   int16_t inner_top, int16_t inner_left, int16_t inner_bottom, int16_t inner_right,
                   int16_t outer_top, int16_t outer_left, int16_t outer_bottom, int16_t outer_right) {
    // Monochrome text adapters cannot show colours. The replaced value is what gets stored, so a
    // later snapshot holds 0x07 too.
    if (!run_state.graphics_mode && (screen_adapter.type == ADAPTER_TYPE_MDA || screen_adapter.type == ADAPTER_TYPE_HERCULES))
        attribute = 0x07;
    WindowGeometry& w = screen_window;
    w.title = title;
    w.flags = flags;
    w.origin_row = origin_row;
    w.origin_col = origin_col;
    w.height = height;
    w.width = width;
    w.attribute = attribute;
    w.inner_top = inner_top;
    w.inner_left = inner_left;
    w.inner_bottom = inner_bottom;
    w.inner_right = inner_right;
    w.outer_top = outer_top;
    w.outer_left = outer_left;
    w.outer_bottom = outer_bottom;
    w.outer_right = outer_right;
    // With origin_row 3 and inner_top 5 this is 2: window rows 0 and 1 are hidden and row 2 is the
    // first one seen.
    w.first_visible_row = int16_t(inner_top - origin_row);
    w.first_visible_col = int16_t(inner_left - origin_col);
    w.visible_width = int16_t(inner_right - inner_left + 1);
    w.visible_height = int16_t(inner_bottom - inner_top + 1);
    pen.attribute = attribute;
    pen.clip = {inner_top, inner_left, inner_bottom, inner_right};
    // Ends any outer clip still in force; otherwise leave_outer_clip would bring back the previous
    // window's clip. Position, font and underline of the pen are not touched.
    pen.outer_clip_active = false;
}

// Copies the geometry but not the pen. The title is copied as a pointer, so its text must live as
// long as the snapshot is used.
void save_window_state(WindowState* s) {
    const WindowGeometry& w = screen_window;
    s->title = w.title;
    s->flags = int16_t(w.flags);
    s->origin_row = w.origin_row;
    s->origin_col = w.origin_col;
    s->height = w.height;
    s->width = w.width;
    s->attribute = w.attribute;
    s->inner_top = w.inner_top;
    s->inner_left = w.inner_left;
    s->inner_bottom = w.inner_bottom;
    s->inner_right = w.inner_right;
    s->outer_top = w.outer_top;
    s->outer_left = w.outer_left;
    s->outer_bottom = w.outer_bottom;
    s->outer_right = w.outer_right;
    s->first_visible_row = w.first_visible_row;
    s->first_visible_col = w.first_visible_col;
    s->visible_width = w.visible_width;
    s->visible_height = w.visible_height;
}

// Goes through define_window, which works out the four visible fields again and puts the pen back
// on the inner clip. Nothing is redrawn, and a screen_goto is needed before further output.
void restore_window_state(const WindowState* s) {
    define_window(s->title, WindowFlags(s->flags), s->origin_row, s->origin_col, s->height, s->width,
                  ScreenAttr(s->attribute), s->inner_top, s->inner_left, s->inner_bottom, s->inner_right,
                  s->outer_top, s->outer_left, s->outer_bottom, s->outer_right);
}

void enter_outer_clip() {
    // Calls do not nest: a second one must not overwrite saved_clip with the outer rectangle, and
    // a single leave_outer_clip ends them all.
    if (pen.outer_clip_active) return;
    pen.saved_clip = pen.clip;
    pen.clip = {screen_window.outer_top, screen_window.outer_left, screen_window.outer_bottom,
                screen_window.outer_right};
    pen.outer_clip_active = true;
}

void leave_outer_clip() {
    // Without an active outer clip saved_clip may belong to an earlier window, so it must not be
    // used.
    if (!pen.outer_clip_active) return;
    pen.clip = pen.saved_clip;
    pen.outer_clip_active = false;
}

void draw_window() {
    const WindowGeometry& w = screen_window;
    // Frame and title lie outside the interior, where the inner clip would cut them off.
    enter_outer_clip();
    // Earlier text may have left an underline or font selected, which would colour the frame and
    // the cleared interior.
    pen.underline = 0;
    select_font_number(0);
    const FrameSet* f = frame_of(w.flags);
    if (f) {
        // The frame is the ring one cell outside the interior. For origin (5, 10), height 3 and
        // width 20 it covers rows 4 and 8 and columns 9 and 30.
        screen_goto(int16_t(w.origin_row - 1), int16_t(w.origin_col - 1));
        screen_put_char(f->top_left);
        screen_put_repeated(f->top, w.width);
        screen_put_char(f->top_right);
        screen_goto(int16_t(w.origin_row + w.height), int16_t(w.origin_col - 1));
        screen_put_char(f->bottom_left);
        screen_put_repeated(f->bottom, w.width);
        screen_put_char(f->bottom_right);
        for (int r = w.height - 1; r >= 0; --r) {
            screen_goto(int16_t(w.origin_row + r), int16_t(w.origin_col - 1));
            screen_put_char(f->left);
            // Clearing moves the column on by the full width, which is what brings the right edge
            // to its place.
            screen_clear_cells(w.width);
            screen_put_char(f->right);
        }
    } else {
        for (int r = w.height - 1; r >= 0; --r) {
            screen_goto(int16_t(w.origin_row + r), w.origin_col);
            screen_clear_cells(w.width);
        }
    }
    if ((w.flags & show_title) && w.title) {
        int len = int(std::strlen(w.title));
        // A title of 7 in a width of 20 starts 6 columns in; one longer than the window gets a
        // negative offset and starts left of it. It is drawn after the frame because it shares the
        // top row.
        int col = w.origin_col + (w.width - len) / 2;
        screen_goto(int16_t(w.origin_row - 1), int16_t(col));
        screen_put_text(w.title);
    }
    leave_outer_clip();
}

// Row and column count from the origin, not from the first visible cell, so text on a covered row
// is dropped, not shifted.
void window_write_text(int16_t row, int16_t col, const char* text) {
    screen_goto(int16_t(screen_window.origin_row + row), int16_t(screen_window.origin_col + col));
    screen_put_text(text);
}

void window_clear_cells(int16_t row, int16_t col, int16_t n) {
    screen_goto(int16_t(screen_window.origin_row + row), int16_t(screen_window.origin_col + col));
    screen_clear_cells(n);
}

void window_invert_cells(int16_t row, int16_t col, int16_t n) {
    screen_goto(int16_t(screen_window.origin_row + row), int16_t(screen_window.origin_col + col));
    screen_invert_cells(n);
}

// Style 0x0A gives underline 8 and font 2. Bit 2 is ignored, so style 4 selects font 0.
void select_screen_font(uint8_t style) {
    pen.underline = uint8_t(style & 8);
    select_font_number(uint8_t(style & 3));
}

void window_put_char(int16_t row, int16_t col, uint8_t ch, uint8_t style) {
    screen_goto(int16_t(screen_window.origin_row + row), int16_t(screen_window.origin_col + col));
    select_screen_font(style);
    screen_put_char(ch);
}

void window_insert_line(int16_t row, int16_t col, const char* text) {
    const WindowGeometry& w = screen_window;
    // On the last row there is nothing below to move; the row is just cleared and rewritten.
    if (w.height - row > 1)
        scroll_region(int16_t(w.origin_row + row), int16_t(w.origin_row + w.height - 1), w.origin_col,
                      int16_t(w.origin_col + w.width - 1), -1);
    screen_goto(int16_t(w.origin_row + row), w.origin_col);
    // The whole row is cleared before the text is placed, because the text may start at any col
    // and the last row was not scrolled. A null text leaves the row blank.
    screen_clear_cells(w.width);
    screen_goto(int16_t(w.origin_row + row), int16_t(w.origin_col + col));
    screen_put_text(text);
}

void window_delete_line(int16_t row, int16_t col, const char* text) {
    const WindowGeometry& w = screen_window;
    if (w.height - row > 1)
        scroll_region(int16_t(w.origin_row + row), int16_t(w.origin_row + w.height - 1), w.origin_col,
                      int16_t(w.origin_col + w.width - 1), 1);
    // inner_bottom is already an absolute row, so no origin is added. It can lie above the
    // window's last row when the lower part is covered.
    screen_goto(w.inner_bottom, w.origin_col);
    screen_clear_cells(w.width);
    screen_goto(w.inner_bottom, int16_t(w.origin_col + col));
    screen_put_text(text);
}

void window_set_cursor(int16_t row, int16_t col) {
    int r = screen_window.origin_row + row;
    int c = screen_window.origin_col + col;
    // The BIOS position also serves as the record of where the graphics mark stands; hide_cursor
    // reads it back to remove the mark.
    bios_set_cursor(r, c);
    if (run_state.graphics_mode && on_screen(r, c)) graphics_invert_cells(int16_t(r), int16_t(c), 1);
}

void hide_cursor() {
    int r = 0, c = 0;
    bios_get_cursor(r, c);
    // Row 25 means already hidden. Returning here keeps a second call from inverting a cell that
    // carries no mark.
    if (r >= SCREEN_ROWS) return;
    // The old position must be read before this line, since the mark is removed from the cell it
    // names.
    bios_set_cursor(SCREEN_ROWS, 0);
    if (run_state.graphics_mode && on_screen(r, c)) graphics_invert_cells(int16_t(r), int16_t(c), 1);
}

void window_invert_outline(int16_t row, int16_t col, int16_t height, int16_t width) {
    const WindowGeometry& w = screen_window;
    int top = w.origin_row + row, left = w.origin_col + col;
    screen_goto(int16_t(top - 1), int16_t(left - 1));
    // The top and bottom rows take the corners with them, and the sides below cover just the rows
    // between, so each cell is inverted once. A height of 2 and width of 3 gives 5 + 5 + 4 = 14
    // cells. A corner inverted twice would look unchanged.
    screen_invert_cells(int16_t(width + 2));
    screen_goto(int16_t(top + height), int16_t(left - 1));
    screen_invert_cells(int16_t(width + 2));
    for (int k = height - 1; k >= 0; --k) {
        screen_goto(int16_t(top + k), int16_t(left - 1));
        screen_invert_cells(1);
        screen_goto(int16_t(top + k), int16_t(left + width));
        screen_invert_cells(1);
    }
}
