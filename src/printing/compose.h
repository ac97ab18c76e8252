// Line composition: one stored text line into printer output, with
// justification to the dot and the driver's print passes.
#pragma once
#include <cstdint>

enum { COMPOSE_LINE_SIZE = 256 };

// The composed line (static buffers, one entry per character).
struct ComposeLine {
    uint8_t chars[COMPOSE_LINE_SIZE] = {};
    uint8_t font[COMPOSE_LINE_SIZE] = {};  // printer font index
    uint8_t underline[COMPOSE_LINE_SIZE] = {};
    int16_t width[COMPOSE_LINE_SIZE] = {};  // dots
    uint8_t stroke[COMPOSE_LINE_SIZE] = {};  // ' ', 179 or 186
    int16_t length = 0;
};
extern ComposeLine compose_line;

// Pass state (kept from line to line and job to job).
struct ComposeState {
    int16_t printer_font = 0;
    int16_t space_width = 0;
    int16_t underline_sent = 0;  // the printer has underline on
    int16_t pending_feed = 0;  // vertical dots still to feed
    int16_t spacing_left = 0;  // line spacing the current line has not used
    int16_t box_repeat_mode = 0;  // repeat vertical box strokes
};
extern ComposeState compose_state;

// Prints one line (the page break and print-command lines are handled here
// too); 0 stops the job.
int print_line(int indent, const char* stored, int justify);
// Composes `stored` with `indent` into the buffers and returns the left
// position in dots; the printing part of print_line.
int compose_and_print(int indent, const char* stored, int justify);
int print_passes(int32_t left);
void text_pass(int32_t left);
void paper_feed();
void head_move(int32_t dots);
// Back to the state at program start (tests).
void compose_reset();
