// The Print command: the print menu, the page loop over the current
// window's text, page prompts and the job's start and end.
#pragma once
#include <cstdint>

// The command: menu, then the job.  1 when the job ran or the menu was left
// with Esc, 0 when it was stopped or the print file could not be made.
int print_current_text();
// The print menu: 1 Start, 0 Esc, 2 Preview.
int print_menu();
// The preview: the current text drawn by the stand-in printer into PNG
// pages in a new private directory; says where the first page is.
int print_preview();

// Job values (printer dots unless said otherwise).
struct PrintJob {
    int32_t left_offset = 0;
    int32_t print_width = 0;
    int32_t line_spacing = 1;  // at least 1
    double remembered_spacing = 0;  // hundredths of an inch
    int16_t paper_kind = 1;  // 1 sheets, 0 continuous
};
extern PrintJob print_job_state;

// Begins a job; 0 when the user stops at the first page prompt.
int print_job_start(int16_t left_mm, double spacing_hundredths, int16_t print_width_mm,
                    int16_t right_margin, int16_t paper_kind);
void print_job_end();
// The page prompt: 0 = stop.
int next_page();
// Back to the state at program start (tests).
void print_state_reset();
