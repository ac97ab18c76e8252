// Graphics printer fonts (dot patterns from printer font files), the raster
// buffer of a graphics pass, sending files to the printer and pictures.
#pragma once
#include <cstdint>

struct PrinterFont;

enum { PRINTER_FONT_MAGIC = 2101, RASTER_SIZE = 3584 };

// The raster of a graphics pass: the bytes waiting to go out and their count.
struct RasterState {
    uint8_t buffer[RASTER_SIZE] = {};
    int32_t fill = 0;
};
extern RasterState raster_state;

// Makes sure a graphics font's bitmaps are loaded; 1 also for a resident font.
int font_load(PrinterFont* f);
void font_unload(PrinterFont* f);
// One graphics pass (pass number from 1) over the composed line; 0 stops.
int graphics_pass(int pass, int32_t left, int bitmap, int second_bitmap);
void raster_blank(int32_t columns);
int raster_char(int position, int bitmap, int second_bitmap);
void raster_flush();
// Copies a data file to the print output; nothing when it is not found.
void print_file_send(const char* name);
// Prints a picture file (32-byte header, 200 rows of 80 bytes).
void picture_print(int32_t left, int32_t resolution, const char* name);
