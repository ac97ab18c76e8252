// Line composition: one stored text line into printer output, with
// justification to the dot and the driver's print passes.
#pragma once
#include <cstdint>

enum { COMPOSE_LINE_SIZE = 256 };

// The composed line (static buffers, one entry per character).
extern uint8_t compose_chars[COMPOSE_LINE_SIZE];
extern uint8_t compose_font[COMPOSE_LINE_SIZE];       // printer font index
extern uint8_t compose_underline[COMPOSE_LINE_SIZE];
extern int16_t compose_width[COMPOSE_LINE_SIZE];      // dots
extern uint8_t compose_stroke[COMPOSE_LINE_SIZE];     // ' ', 179 or 186
extern int16_t compose_length;

// Pass state (kept from line to line and job to job).
extern int16_t current_printer_font;
extern int16_t current_space_width;
extern int16_t underline_sent;       // the printer has underline on
extern int16_t pending_feed;         // vertical dots still to feed
extern int16_t spacing_left;         // line spacing the current line has not used
extern int16_t box_repeat_mode;      // repeat vertical box strokes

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
