// The stand-in printer's paper: the pages of the ESC/P interpreter drawn
// with cairo into a PDF (text as searchable text), PostScript, or one PNG
// picture per page (name-1.png, name-2.png, ...).  Resident characters are
// drawn with scalable fonts at the pitch and place the stream asks for; bit
// images as dots of the pins' size.
//
// Files are written beside their final name and renamed over it when the
// job is complete, so a failed job never leaves half a PDF under the name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/printer_escp.h"

enum PrinterRenderKind { PRINTER_RENDER_PDF, PRINTER_RENDER_PS, PRINTER_RENDER_PNG };

struct PrinterRenderOptions {
    PrinterRenderKind kind = PRINTER_RENDER_PDF;
    std::string path;           // the file; for PNG the name of page 1 without "-1"
    int pins = 24;              // 9 or 24
    int png_dpi = 150;
    int32_t paper_width = 17858, paper_height = 25257;   // printer units (1/2160 inch)
    std::string title;          // the document's title (PDF, PostScript)
};

struct PrinterRenderResult {
    int pages = 0;
    long unknown_commands = 0;
    std::string first_file;     // the file written (the first page's for PNG)
    std::string error;          // why the output failed, empty when it did not
};

struct PrinterRender;

// The kind of a printer name by its ending (.pdf .ps .png, any case); -1
// for any other name.
int printer_render_kind_of(const char* name);
// The file of page `page` (from 1) for a PNG output named `path`.
std::string printer_render_png_page(const std::string& path, int page);

// Starts a rendering; null (and the reason in *error) when its file cannot
// be made.
PrinterRender* printer_render_open(const PrinterRenderOptions& options, std::string* error);
// Feeds stream bytes; false once the output failed (a full disk).
bool printer_render_write(PrinterRender* r, const uint8_t* bytes, size_t n);
// Ends the stream, writes what is left and frees the rendering; true when
// everything was written.  A failed rendering leaves no file of its own.
bool printer_render_close(PrinterRender* r, PrinterRenderResult* result);
// Drops a rendering without writing anything more (its files are removed).
void printer_render_abandon(PrinterRender* r);

// One page drawn at `dpi` as PNG bytes (previews, tests); false when cairo
// failed.
bool printer_render_page_png(const EscpPage& page, int pins, int dpi, std::string* png);

// The paper named by SKRIBAN_PAPER: "a4" (the default), "letter", "legal"
// or "WIDTHxHEIGHT" in millimetres; false for anything else (A4 is kept).
bool printer_paper_parse(const char* name, int32_t* width, int32_t* height);
