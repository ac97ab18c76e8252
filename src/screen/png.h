// A picture of the screen as a PNG file: the pixels in graphics mode, the
// cells drawn with the 8 x 14 font in text mode.
#pragma once

// false when the file cannot be written.
bool screen_write_png(const char* path);
