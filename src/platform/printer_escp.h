// The stand-in printer: an interpreter of the ESC/P command set of 9-pin and
// 24-pin dot-matrix printers that lays characters, underlines and bit-image
// dots on pages of the configured paper.  It draws nothing itself: each
// finished page goes to a sink (the renderer of printer_render.h, or a test).
//
// Positions are whole units of 1/2160 inch, a measure every step of the
// command set (1/60, 1/72, 1/120, 1/180, 1/216, 1/240, 1/360 inch and the
// graphics densities) divides exactly.  Characters are CP866, the printer's
// resident character table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

constexpr int32_t ESCP_UNITS_PER_INCH = 2160;

// The resident typefaces as the stream selects them (ESC k, draft, pitch).
enum EscpFace : uint8_t { ESCP_FACE_ROMAN = 0, ESCP_FACE_SANS = 1 };

// One printed character: the cell's left edge and the top of the head.
struct EscpGlyph {
    int32_t x, y;           // units
    int32_t advance;        // width of its cell, units
    uint8_t code;           // CP866
    uint8_t face;           // EscpFace
    bool bold, italic, proportional, draft;
    uint8_t pitch;          // 10, 12 or 15 (the character size)
    uint8_t width_factor, height_factor;   // 1 or 2
    bool condensed;
};
// A stretch of underline under the head's text row.
struct EscpRule {
    int32_t x0, x1, y;      // y: the top of the head the text row used
};
// One bit-image dot: its centre and its diameter.
struct EscpDot {
    int32_t x, y;
    uint16_t diameter;
};

struct EscpPage {
    int32_t width = 0, height = 0;     // units
    std::vector<EscpGlyph> glyphs;
    std::vector<EscpRule> rules;
    std::vector<EscpDot> dots;
    bool empty() const { return glyphs.empty() && rules.empty() && dots.empty(); }
};

struct EscpSetup {
    int pins = 24;                       // 9 or 24
    int32_t paper_width = 17858;         // A4: 210 mm
    int32_t paper_height = 25257;        // 297 mm
    // The width of a proportional character, units (null: 10 per inch).
    std::function<int32_t(uint8_t code, const EscpGlyph& style)> proportional_width;
};

// The page sink: false stops the printer (the output failed); the page is
// then dropped and every later byte is swallowed.
using EscpPageSink = std::function<bool(const EscpPage&)>;

struct EscpPrinter {
    EscpPrinter(const EscpSetup& setup, EscpPageSink sink);
    // Takes bytes of the stream; a command cut between two calls waits for
    // the rest.  false once the sink refused a page.
    bool write(const uint8_t* bytes, size_t n);
    // The end of the stream: a command left unfinished counts as unknown; a
    // page holding anything goes to the sink.  false when the sink refused.
    bool finish();

    long unknown_commands = 0;   // commands the printer did not know, or cut short
    int pages = 0;               // pages handed to the sink
    bool failed = false;

    // The state of the head (read by tests).
    int32_t x = 0, y = 0;
    EscpPage page;

  private:
    struct Style {
        uint8_t pitch = 10;
        bool proportional = false, condensed = false, bold = false, italic = false;
        bool double_strike = false, double_width = false, double_width_line = false;
        bool double_height = false, underline = false, draft = false;
        uint8_t face = ESCP_FACE_ROMAN;
        int32_t extra_space = 0;   // units after every character (ESC SP)
    };
    EscpSetup setup_;
    EscpPageSink sink_;
    std::vector<uint8_t> pending_;
    Style style_;
    int32_t line_spacing_ = 0, page_length_ = 0, left_margin_ = 0, right_margin_ = 0;
    int32_t underline_from_ = -1;
    bool moved_ = false;   // the head moved down since the page began

    void reset();
    size_t step(const uint8_t* p, size_t n);   // bytes taken; 0: incomplete
    size_t escape(const uint8_t* p, size_t n);
    void print_char(uint8_t c);
    void carriage_return();
    void line_feed(int32_t units);
    void form_feed();
    bool emit_page();
    void bit_image(int density, int rows_per_column, const uint8_t* data, int32_t columns, int bytes_per_column,
                   bool nine_dots);
    void move_to(int32_t new_x, bool underline_gap);
    void underline_start();
    void underline_end();
    int32_t char_advance(uint8_t c) const;
    EscpGlyph glyph_style() const;
};

// Convenience: the whole stream at once.  Returns the pages.
std::vector<EscpPage> escp_print(const EscpSetup& setup, const uint8_t* bytes, size_t n, long* unknown = nullptr);
