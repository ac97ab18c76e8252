// Between the parts of the paragraph formatter.
#pragma once

// While held, the printed widths measured by para_format are kept from one
// paragraph to the next (a run over many paragraphs, during which the print
// selection cannot change).
void para_widths_hold(bool hold);

struct ParaWidthsHeld {
    ParaWidthsHeld() { para_widths_hold(true); }
    ~ParaWidthsHeld() { para_widths_hold(false); }
    ParaWidthsHeld(const ParaWidthsHeld&) = delete;
    ParaWidthsHeld& operator=(const ParaWidthsHeld&) = delete;
};
