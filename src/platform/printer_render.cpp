// The stand-in printer's paper, drawn with cairo.
#include "platform/printer_render.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/cp866.h"

namespace {

// ------------------------------------------------------------------ fonts
// The resident faces: a Courier-like serif monospace for Roman, a sans
// monospace for Sans Serif and draft, and proportional faces for both.
enum FontFamily { FAMILY_MONO, FAMILY_SANS_MONO, FAMILY_SERIF, FAMILY_SANS, FAMILY_COUNT };

const char* const LIBERATION = "/usr/share/fonts/truetype/liberation2/";
const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/";

// The order of names is the index the rest of the code computes: bold adds 1 and italic adds 2, so
// bold italic is 3.
struct FaceFile {
    const char* dir;
    const char* names[4];   // regular, bold, italic, bold italic ("" : slanted regular or bold)
};
const FaceFile FACE_FILES[FAMILY_COUNT] = {
    {LIBERATION, {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
                  "LiberationMono-BoldItalic.ttf"}},
    {DEJAVU, {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "", ""}},
    {LIBERATION, {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
                  "LiberationSerif-BoldItalic.ttf"}},
    {LIBERATION, {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                  "LiberationSans-BoldItalic.ttf"}},
};

// A face that failed to load keeps a null cairo pointer and zeros in both tables, and the drawing
// code falls back on those zeros instead of checking for a file.
struct Face {
    cairo_font_face_t* cairo = nullptr;
    FT_Face ft = nullptr;
    bool slanted = false;          // italic made by slanting an upright face
    uint32_t glyph[256] = {};      // glyph index of every CP866 code, 0 none
    double advance[256] = {};      // advance in ems
};

// Decodes the first UTF-8 character of the table entry without checking its form. Code 0x80, the
// Cyrillic capital A, is the bytes D0 90: 0x10 << 6 | 0x10 gives U+0410.
uint32_t codepoint_of(uint8_t code) {
    const unsigned char* s = (const unsigned char*)cp866_to_utf8(code);
    if (s[0] < 0x80) return s[0];
    if ((s[0] & 0xE0) == 0xC0) return uint32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    if ((s[0] & 0xF0) == 0xE0) return uint32_t(s[0] & 0x0F) << 12 | uint32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
    return uint32_t(s[0] & 0x07) << 18 | uint32_t(s[1] & 0x3F) << 12 | uint32_t(s[2] & 0x3F) << 6 | (s[3] & 0x3F);
}

struct Fonts {
    FT_Library library = nullptr;
    Face faces[FAMILY_COUNT][4];

    Fonts() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        for (int f = 0; f < FAMILY_COUNT; f++)
            for (int v = 0; v < 4; v++) load(f, v);
    }
    // Variants must be loaded in ascending order, because a slanted italic copies the upright
    // variant that was loaded before it.
    void load(int f, int v) {
        Face& face = faces[f][v];
        const char* name = FACE_FILES[f].names[v];
        if (!*name) {   // no italic file: the upright face slanted
            // v & 1 drops the italic bit: 2 copies regular (0) and 3 copies bold (1). The copy
            // shares both font handles and the filled tables, hence the extra cairo reference
            // below.
            face = faces[f][v & 1];
            face.slanted = true;
            if (face.cairo) cairo_font_face_reference(face.cairo);
            return;
        }
        if (!library) return;
        std::string path = std::string(FACE_FILES[f].dir) + name;
        if (FT_New_Face(library, path.c_str(), 0, &face.ft) != 0) {
            face.ft = nullptr;
            return;
        }
        // The cairo face goes on using the FT_Face, which therefore must stay open as long as the
        // cairo face lives; nothing here calls FT_Done_Face on it.
        face.cairo = cairo_ft_font_face_create_for_ft_face(face.ft, 0);
        double em = face.ft->units_per_EM ? face.ft->units_per_EM : 2048;
        for (int c = 0; c < 256; c++) {
            face.glyph[c] = FT_Get_Char_Index(face.ft, codepoint_of(uint8_t(c)));
            // FT_LOAD_NO_SCALE leaves the advance in font design units, so dividing by the em size
            // gives ems at any print size: 1229 of 2048 is 0.6.
            if (face.glyph[c] && FT_Load_Glyph(face.ft, face.glyph[c], FT_LOAD_NO_SCALE) == 0)
                face.advance[c] = face.ft->glyph->advance.x / em;
        }
    }
};

// Loaded once and kept for the run (cairo keeps the faces it was given).
Fonts& fonts() {
    static Fonts* f = new Fonts;
    return *f;
}

// The face that draws a glyph: its family by typeface, pitch and quality.
const Face& face_of(const EscpGlyph& g) {
    // Draft quality changes only fixed-pitch text; a proportional glyph picks its family by
    // typeface alone.
    int family = g.proportional ? (g.face == ESCP_FACE_SANS ? FAMILY_SANS : FAMILY_SERIF)
                                : (g.face == ESCP_FACE_SANS || g.draft ? FAMILY_SANS_MONO : FAMILY_MONO);
    return fonts().faces[family][(g.bold ? 1 : 0) + (g.italic ? 2 : 0)];
}

// Height of a character's em, printer units: 10 and 12 per inch are the
// full size, 15 per inch is smaller.
double em_of(const EscpGlyph& g) { return (g.pitch == 15 ? 240.0 : 360.0) * g.height_factor; }

// ----------------------------------------------------------------- output
struct Sink {
    // Open from temp_beside until its owner closes it; -1 means there is nothing to close.
    int fd = -1;
    bool failed = false;
    int error = 0;
};

// Cairo's stream callback. write() may take only part of the data, so it loops until all is out. A
// failure is sticky: later calls write nothing and report the error again, and the errno is kept
// for the message.
cairo_status_t sink_write(void* closure, const unsigned char* data, unsigned int length) {
    Sink* s = static_cast<Sink*>(closure);
    while (length > 0 && !s->failed) {
        ssize_t k = ::write(s->fd, data, length);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            s->failed = true;
            // A write that takes nothing sets no errno, so it is reported as a full disk.
            s->error = k < 0 ? errno : ENOSPC;
            break;
        }
        data += k;
        length -= unsigned(k);
    }
    return s->failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// A temporary file beside `path`, made afresh (never an existing one).
int temp_beside(const std::string& path, std::string* temp) {
    // The temporary file shares the target's directory, so the later rename stays in one file
    // system and replaces the target in a single step. On failure the result is -1, *temp is
    // untouched and errno tells why.
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    // sizeof counts the terminating zero, which mkstemp needs because it edits the buffer as a C
    // string.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int fd = ::mkstemp(name.data());
    // mkstemp creates the file with mode 0600; this gives it the mode an ordinary new file would
    // have. With a umask of 027, 0644 becomes 0640. The umask can be read only by setting it, so
    // it is put back at once.
    if (fd >= 0) {
        ::fchmod(fd, 0644 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
        *temp = name.data();
    }
    return fd;
}

}  // namespace

// One print job. It must stay at one address, since cairo holds a pointer to sink and the
// printer's page callback holds a pointer to the whole object. A non-empty error marks the job as
// failed, and no further page is drawn after that.
struct PrinterRender {
    PrinterRenderOptions options;
    std::unique_ptr<EscpPrinter> printer;
    cairo_surface_t* surface = nullptr;   // PDF or PostScript
    Sink sink;
    std::string temp;                     // the file being written (PDF, PostScript)
    std::vector<std::string> written;     // PNG pages made so far
    std::string error;

    bool draw_page(const EscpPage& page);
};

namespace {
void page_draw(cairo_t* cr, const EscpPage& page, double scale, int pins);
cairo_surface_t* page_image(const EscpPage& page, int pins, int dpi);
}

namespace {

// Draws the collected characters with one font matrix, then empties both buffers for the next run.
// The glyph positions are already final, so the matrix shapes the letters but does not move them.
void show_run(cairo_t* cr, const Face& face, const EscpGlyph& style, double scale, std::vector<cairo_glyph_t>& glyphs,
              std::string& text) {
    if (glyphs.empty()) return;
    double em = em_of(style) * scale;
    double ems_wide = style.proportional ? em * style.width_factor : 0;
    if (!style.proportional) {
        // Fixed pitch: the face's own advance stretched to the cell.
        double own = face.advance['0'] > 0 ? face.advance['0'] : 0.6;
        // A cell of 216 units (10 per inch) and an advance of 0.6 em give 360 units, the full em,
        // so nothing is stretched; a cell of 432 doubles the width. Wide and narrow fixed text
        // thus comes from advance, not width_factor.
        ems_wide = style.advance * scale / own;
    }
    cairo_matrix_t m;
    // Cairo's y axis points down, so the tops of letters have negative y and the -0.2 term shifts
    // them right, which makes the slant.
    cairo_matrix_init(&m, ems_wide, 0, face.slanted ? -0.2 * em : 0, em, 0, 0);
    if (!face.cairo) {   // the font package is missing: no characters
        glyphs.clear();
        text.clear();
        return;
    }
    cairo_set_font_face(cr, face.cairo);
    cairo_set_font_matrix(cr, &m);
    std::vector<cairo_text_cluster_t> clusters;
    clusters.reserve(glyphs.size());
    // One cluster per character: its UTF-8 bytes and its one glyph.
    size_t at = 0;
    for (size_t i = 0; i < glyphs.size(); i++) {
        size_t len = 1;
        // The lead byte gives the length of each character. The lengths must add up to the size of
        // text, or cairo rejects the clusters. "A" followed by code 0x80 is 41 D0 90, giving
        // clusters of 1 and 2 bytes.
        unsigned char b = (unsigned char)text[at];
        if (b >= 0xF0) len = 4; else if (b >= 0xE0) len = 3; else if (b >= 0xC0) len = 2;
        clusters.push_back({int(len), 1});
        at += len;
    }
    cairo_show_text_glyphs(cr, text.data(), int(text.size()), glyphs.data(), int(glyphs.size()), clusters.data(),
                           int(clusters.size()), cairo_text_cluster_flags_t(0));
    glyphs.clear();
    text.clear();
}

// Compares what selects the face and the matrix. Advance counts only for fixed pitch, where it
// sets the stretch; proportional letters differ in advance and may still share a run.
bool same_run(const EscpGlyph& a, const EscpGlyph& b) {
    return a.face == b.face && a.bold == b.bold && a.italic == b.italic && a.proportional == b.proportional &&
           a.draft == b.draft && a.pitch == b.pitch && a.width_factor == b.width_factor &&
           a.height_factor == b.height_factor && (a.proportional || a.advance == b.advance);
}

}  // namespace

namespace {

void page_draw(cairo_t* cr, const EscpPage& page, double scale, int pins) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Characters, in runs of one style.
    std::vector<cairo_glyph_t> glyphs;
    std::string text;
    const EscpGlyph* run = nullptr;
    const Face* run_face = nullptr;
    for (const EscpGlyph& g : page.glyphs) {
        const Face* face = &face_of(g);
        uint32_t index = face->glyph[g.code];
        if (!index) {   // a character the face lacks: the Roman monospace's
            face = &fonts().faces[FAMILY_MONO][(g.bold ? 1 : 0) + (g.italic ? 2 : 0)];
            index = face->glyph[g.code];
        }
        // A character that neither face has is left out; the current run goes on and the gap
        // stays, because positions are absolute.
        if (!index) continue;
        // The old run must be drawn before run and run_face change, as its matrix comes from them.
        // A fallback face also ends the run, even when the style is the same.
        if (run && (!same_run(*run, g) || face != run_face)) show_run(cr, *run_face, *run, scale, glyphs, text);
        run = &g;
        run_face = face;
        double em = em_of(g);
        double gx = g.x;
        if (!g.proportional) {
            // A face narrower than the cell: centred in it.
            double own = face->advance['0'] > 0 ? face->advance['0'] : 0.6;
            // Widths are taken relative to the face's '0'. A glyph half as wide in a cell of 216
            // units gives w = 108 and moves right by 54; one as wide as '0' does not move.
            double w = face->advance[g.code] / own * g.advance;
            gx += (g.advance - w) / 2;
        }
        // g.y is the top of the head, while cairo wants the baseline, two thirds of an em lower:
        // 240 units for an em of 360.
        glyphs.push_back({index, gx * scale, (g.y + em * 2.0 / 3.0) * scale});
        text += cp866_to_utf8(g.code);
    }
    // The loop draws a run only when the next one starts, so the last is still waiting here.
    if (run) show_run(cr, *run_face, *run, scale, glyphs, text);
    // Underlines: one pin row under the characters' baseline.
    double thick = (pins == 9 ? 30.0 : 12.0) * scale;
    for (const EscpRule& r : page.rules) {
        // 240 is the baseline of full-size text and 36 more sets the line below it. The offset is
        // the same for every rule, whatever the size of the characters above.
        double y = (r.y + 240 + 36) * scale;
        cairo_rectangle(cr, r.x0 * scale, y - thick / 2, (r.x1 - r.x0) * scale, thick);
    }
    cairo_fill(cr);
    // Dots of bit images.
    for (const EscpDot& d : page.dots) {
        double rad = d.diameter * scale / 2;
        // Without a new sub-path, cairo would join each arc to the previous dot with a straight
        // line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, d.x * scale, d.y * scale, rad, 0, 2 * M_PI);
    }
    cairo_fill(cr);
}

// The caller owns the returned surface. A4 at 360 dpi is 17858 * 360 / 2160, rounded to 2976
// pixels wide; a page of no size still gets one pixel each way.
cairo_surface_t* page_image(const EscpPage& page, int pins, int dpi) {
    double scale = double(dpi) / ESCP_UNITS_PER_INCH;
    int w = std::max(1, int(std::lround(page.width * scale)));
    int h = std::max(1, int(std::lround(page.height * scale)));
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(image);
    // A new image surface is all zeros, which is black in RGB24, so the white sheet has to be
    // painted first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    page_draw(cr, page, scale, pins);
    cairo_destroy(cr);
    return image;
}

cairo_status_t append_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append((const char*)data, length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool printer_render_page_png(const EscpPage& page, int pins, int dpi, std::string* png) {
    png->clear();
    cairo_surface_t* image = page_image(page, pins, dpi);
    bool ok = cairo_surface_write_to_png_stream(image, append_string, png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return ok;
}

// The printer's page sink: returning false stops the printer. PDF and PostScript pages go onto the
// one open surface, while each PNG page becomes a file of its own, finished before the next
// begins.
bool PrinterRender::draw_page(const EscpPage& page) {
    if (!error.empty()) return false;
    if (surface) {
        cairo_t* cr = cairo_create(surface);
        page_draw(cr, page, 72.0 / ESCP_UNITS_PER_INCH, options.pins);
        cairo_show_page(cr);
        cairo_destroy(cr);
        // Cairo may hold output back, so a page can pass here and its write still fail when
        // render_free finishes the surface.
        if (sink.failed || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            error = std::strerror(sink.error ? sink.error : EIO);
            return false;
        }
        return true;
    }
    cairo_surface_t* image = page_image(page, options.pins, options.png_dpi);
    // Numbers start at 1 and follow the pages saved so far.
    std::string name = printer_render_png_page(options.path, int(written.size()) + 1);
    std::string tmp;
    Sink png;
    png.fd = temp_beside(name, &tmp);
    bool ok = png.fd >= 0;
    if (!ok) png.error = errno;
    if (ok) ok = cairo_surface_write_to_png_stream(image, sink_write, &png) == CAIRO_STATUS_SUCCESS && !png.failed;
    // The file is closed even after a failed write, and a failing close counts too, since some
    // write errors appear only then. The rename comes last so that the final name never shows a
    // half-written page.
    if (png.fd >= 0 && ::close(png.fd) != 0) ok = false;
    if (ok) ok = ::rename(tmp.c_str(), name.c_str()) == 0;
    if (!ok) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        error = std::string(name) + ": " + std::strerror(png.error ? png.error : errno ? errno : EIO);
    } else {
        // Only pages under their final name are listed; render_free deletes these if the job fails
        // later.
        written.push_back(name);
    }
    cairo_surface_destroy(image);
    return ok;
}

int printer_render_kind_of(const char* name) {
    size_t n = name ? std::strlen(name) : 0;
    auto ends = [&](const char* e) {
        size_t k = std::strlen(e);
        // The strict comparison asks for something before the extension: "a.PDF" matches, ".pdf"
        // alone does not.
        return n > k && strncasecmp(name + n - k, e, k) == 0;
    };
    if (ends(".pdf")) return PRINTER_RENDER_PDF;
    if (ends(".ps")) return PRINTER_RENDER_PS;
    if (ends(".png")) return PRINTER_RENDER_PNG;
    return -1;
}

// "out.png" and "out" both give "out-2.png" for page 2.
std::string printer_render_png_page(const std::string& path, int page) {
    std::string base = path;
    if (printer_render_kind_of(base.c_str()) == PRINTER_RENDER_PNG) base.resize(base.size() - 4);
    return base + "-" + std::to_string(page) + ".png";
}

// On success the caller owns the result and must end it with printer_render_close or
// printer_render_abandon, which free it. On failure it returns null and fills *error if given.
PrinterRender* printer_render_open(const PrinterRenderOptions& options, std::string* error) {
    auto r = std::make_unique<PrinterRender>();
    r->options = options;
    double w_pt = options.paper_width * 72.0 / ESCP_UNITS_PER_INCH;
    double h_pt = options.paper_height * 72.0 / ESCP_UNITS_PER_INCH;
    // PNG output opens no file here, so a path that cannot be written shows up only with the first
    // page.
    if (options.kind != PRINTER_RENDER_PNG) {
        r->sink.fd = temp_beside(options.path, &r->temp);
        if (r->sink.fd < 0) {
            if (error) *error = options.path + ": " + std::strerror(errno);
            return nullptr;
        }
        if (options.kind == PRINTER_RENDER_PDF) {
            r->surface = cairo_pdf_surface_create_for_stream(sink_write, &r->sink, w_pt, h_pt);
            if (!options.title.empty())
                cairo_pdf_surface_set_metadata(r->surface, CAIRO_PDF_METADATA_TITLE, options.title.c_str());
            cairo_pdf_surface_set_metadata(r->surface, CAIRO_PDF_METADATA_CREATOR, "SKRIBAN");
        } else {
            r->surface = cairo_ps_surface_create_for_stream(sink_write, &r->sink, w_pt, h_pt);
            if (!options.title.empty()) {
                std::string t = "%%Title: ";
                // A line break would end the PostScript comment and leave the rest of the title as
                // program text.
                for (char c : options.title) t += (c == '\n' || c == '\r') ? ' ' : c;
                cairo_ps_surface_dsc_comment(r->surface, t.c_str());
            }
        }
    }
    EscpSetup setup;
    setup.pins = options.pins;
    setup.paper_width = options.paper_width;
    setup.paper_height = options.paper_height;
    // Measures with the same face and em that show_run draws with, so the printer's positions fit
    // the letters. An advance of 0.5 em at 360 units gives 180; a missing advance counts as 0.5.
    setup.proportional_width = [](uint8_t code, const EscpGlyph& style) {
        const Face& f = face_of(style);
        double adv = f.advance[code] > 0 ? f.advance[code] : 0.5;
        return int32_t(std::lround(adv * em_of(style) * style.width_factor));
    };
    PrinterRender* raw = r.get();
    r->printer = std::make_unique<EscpPrinter>(setup, [raw](const EscpPage& p) { return raw->draw_page(p); });
    return r.release();
}

bool printer_render_write(PrinterRender* r, const uint8_t* bytes, size_t n) {
    return r->printer->write(bytes, n) && r->error.empty();
}

namespace {

// The order matters: finishing the surface still writes through the descriptor, so the close comes
// after it and the rename after the close. The first error is kept. The object itself is left for
// the caller to delete.
void render_free(PrinterRender* r, bool keep) {
    if (r->surface) {
        cairo_surface_finish(r->surface);
        if (r->sink.failed && r->error.empty()) r->error = std::strerror(r->sink.error ? r->sink.error : EIO);
        cairo_surface_destroy(r->surface);
        r->surface = nullptr;
    }
    if (r->sink.fd >= 0) {
        if (::close(r->sink.fd) != 0 && r->error.empty()) r->error = std::strerror(errno);
        r->sink.fd = -1;
    }
    if (!r->temp.empty()) {
        if (keep && r->error.empty() && ::rename(r->temp.c_str(), r->options.path.c_str()) != 0)
            r->error = r->options.path + ": " + std::strerror(errno);
        // A failed rename has just set error, so the temporary file is removed in that case as
        // well.
        if (!keep || !r->error.empty()) ::unlink(r->temp.c_str());
    }
    // A failed or abandoned job leaves none of its PNG pages behind, not even those that were
    // complete.
    if (!keep || !r->error.empty())
        for (const std::string& f : r->written) ::unlink(f.c_str());
}

}  // namespace

bool printer_render_close(PrinterRender* r, PrinterRenderResult* result) {
    // This may hand over a last page, so the page count is read only afterwards.
    r->printer->finish();
    // A document without a page still gets one (an empty sheet), so that
    // the file is a valid document.
    if (r->printer->pages == 0 && r->error.empty()) {
        // The blank sheet goes straight to draw_page and bypasses the printer, which is why its
        // page count is set by hand.
        EscpPage blank;
        blank.width = r->options.paper_width;
        blank.height = r->options.paper_height;
        r->draw_page(blank);
        r->printer->pages = 1;
    }
    // The final flush, close and rename can still fail, so success is judged only after this.
    render_free(r, true);
    bool ok = r->error.empty();
    if (result) {
        result->pages = r->printer->pages;
        result->unknown_commands = r->printer->unknown_commands;
        result->error = r->error;
        result->first_file = r->options.kind == PRINTER_RENDER_PNG
                                 ? (r->written.empty() ? std::string() : r->written.front())
                                 : r->options.path;
    }
    delete r;
    return ok;
}

// Accepts null. The printer is not finished, so a page still being composed is dropped.
void printer_render_abandon(PrinterRender* r) {
    if (!r) return;
    render_free(r, false);
    delete r;
}

// Both outputs are set to A4 before the name is looked at, so they hold A4 even when the result is
// false. A null or empty name means A4 and succeeds.
bool printer_paper_parse(const char* name, int32_t* width, int32_t* height) {
    auto mm = [](double v) { return int32_t(std::lround(v * ESCP_UNITS_PER_INCH / 25.4)); };
    *width = mm(210);
    *height = mm(297);
    if (!name || !*name || strcasecmp(name, "a4") == 0) return true;
    if (strcasecmp(name, "letter") == 0) {
        *width = ESCP_UNITS_PER_INCH * 17 / 2;
        *height = 11 * ESCP_UNITS_PER_INCH;
        return true;
    }
    if (strcasecmp(name, "legal") == 0) {
        *width = ESCP_UNITS_PER_INCH * 17 / 2;
        *height = 14 * ESCP_UNITS_PER_INCH;
        return true;
    }
    double w = 0, h = 0;
    char tail = 0;
    // The extra %c catches trailing text: "100x150" reads two fields and gives 8504 by 12756
    // units, while "100x150mm" reads three and is refused. Sizes are in millimetres.
    if (std::sscanf(name, "%lfx%lf%c", &w, &h, &tail) == 2 && w >= 25 && w <= 1000 && h >= 25 && h <= 2000) {
        *width = mm(w);
        *height = mm(h);
        return true;
    }
    return false;
}
