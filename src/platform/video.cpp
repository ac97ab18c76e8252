// The emulated display adapter: the memory the program addresses (text
// cells, the CGA, EGA and Hercules framebuffers), the ports it programs, the
// video BIOS calls, the BIOS data area and the record of what each cell shows.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "platform/pc.h"
#include "platform/video.h"

namespace {

// Emulates a PC display adapter in one Video object, which V() creates, powers on at first use and
// hands to the functions below. Programs reach it through video_read and video_write, the ports,
// the BIOS calls, or the paint functions, which do many EGA byte steps in one call and leave
// latches and registers as those steps would. What each cell shows is recorded separately through
// video_cell_set, and bios_scroll moves memory and records together. video_snapshot then reads
// text memory in text modes and the cell records in graphics modes. A power-on or mode set clears
// the records.
constexpr uint32_t kPlaneSize = 0x10000;

// bmem and planes have no initializer, so power_on must fill them before anything reads them; V()
// and pc_set_machine_adapter see to that.
struct Video {
    AdapterKind machine = ADAPTER_VGA;
    bool machine_set = false;
    // `machine` is the card fitted, `in_use` the one the program drives: on a VGA machine this is
    // EGA after power-on and becomes CGA when mode 0x06 is set.
    AdapterKind in_use = ADAPTER_EGA;
    // Set by video_set_adapter_in_use; while it is true, mode sets and writes to port 0x3B8 leave
    // in_use alone. power_on clears it.
    bool in_use_explicit = false;
    bool in_use_known = false;        // learned from a mode set
    uint8_t bmem[0x10000];            // 0xB0000..0xBFFFF: mono text, Hercules, CGA and colour text
    uint8_t planes[4][kPlaneSize];    // 0xA0000: EGA planes
    uint8_t latch[4] = {0, 0, 0, 0};
    uint8_t seq_index = 0, seq[8] = {0, 0, 0x0F, 0, 0, 0, 0, 0};
    uint8_t gc_index = 0, gc[9] = {0, 0, 0, 0, 0, 0, 0, 0x0F, 0xFF};
    uint8_t crtc_index = 0, crtc[32] = {};
    uint8_t herc_mode = 0, herc_config = 0, cga_mode = 0, cga_colour = 0;
    uint32_t status_reads = 0;
    uint8_t bda[256] = {};
    CellRecord cells[25][80];
};

Video* video_state() {
    static Video* v = new Video;  // lives for the whole run
    return v;
}

bool machine_from_env_done = false;

void machine_from_env(Video& v) {
    // An adapter chosen through pc_set_machine_adapter wins over the environment variable. An
    // unset or unknown name leaves the machine as it is.
    if (machine_from_env_done || v.machine_set) return;
    machine_from_env_done = true;
    const char* e = std::getenv("SKRIBAN_ADAPTER");
    if (!e) return;
    static const struct { const char* name; AdapterKind kind; } names[] = {
        {"MDA", ADAPTER_MDA}, {"HERCULES", ADAPTER_HERCULES}, {"CGA", ADAPTER_CGA},
        {"EGA", ADAPTER_EGA}, {"VGA", ADAPTER_VGA}};
    for (const auto& n : names)
        if (strcasecmp(e, n.name) == 0) v.machine = n.kind;
}

Video& V();

bool mono_machine(const Video& v) { return v.machine == ADAPTER_MDA || v.machine == ADAPTER_HERCULES; }

// The current mode lives in the BIOS data area itself, so a write to this byte through
// bios_data_area() changes the mode the rest of the code sees.
uint8_t& bda_mode(Video& v) { return v.bda[0x49]; }

int current_mode(Video& v) { return bda_mode(v); }

// Needs both bit 1 of the mode port and bit 0 of the configuration port. The BIOS mode byte takes
// no part and may still say 0x07.
bool herc_graphics(const Video& v) {
    return v.machine == ADAPTER_HERCULES && (v.herc_mode & 0x02) && (v.herc_config & 0x01);
}

bool graphics_on(Video& v) {
    int m = current_mode(v);
    return m == 0x06 || m == 0x10 || herc_graphics(v);
}

// The segment offset of the text cells shown in the current mode.
uint8_t* text_cells(Video& v) { return current_mode(v) == 0x07 ? v.bmem : v.bmem + 0x8000; }

void cells_clear(Video& v) {
    for (auto& row : v.cells)
        for (auto& c : row) c = CellRecord{};
}

void text_clear(uint8_t* t) {
    for (int i = 0; i < 80 * 25; ++i) {
        t[2 * i] = ' ';
        t[2 * i + 1] = 0x07;
    }
}

// Low byte first, as the PC stores words: 0x3D4 at 0x63 becomes 0xD4, 0x03.
void put16(Video& v, int off, uint16_t value) {
    v.bda[off] = uint8_t(value);
    v.bda[off + 1] = uint8_t(value >> 8);
}

uint16_t equipment_of(AdapterKind k) {
    // One diskette drive, one printer port, the initial video bits 4-5.
    uint16_t video = (k == ADAPTER_MDA || k == ADAPTER_HERCULES) ? 0x30 : k == ADAPTER_CGA ? 0x20 : 0x00;
    return uint16_t(0x4001 | video);
}

void set_mode(Video& v, int mode) {
    // Stored first because text_cells below picks the buffer to clear from it.
    bda_mode(v) = uint8_t(mode);
    v.herc_mode = mode == 0x07 ? 0x29 : v.herc_mode & ~0x02;
    switch (mode) {
    case 0x03:
    case 0x07:
        text_clear(text_cells(v));
        break;
    case 0x06:
        std::memset(v.bmem + 0x8000, 0, 0x4000);
        break;
    case 0x10:
        for (auto& p : v.planes) std::memset(p, 0, kPlaneSize);
        break;
    default:
        // A mode not listed is recorded without clearing any display memory; the cell records and
        // the data area are still reset.
        break;
    }
    cells_clear(v);
    put16(v, 0x4A, 80);
    put16(v, 0x4C, mode == 0x10 ? 0x8000 : mode == 0x06 ? 0x4000 : 0x1000);
    put16(v, 0x4E, 0);
    std::memset(v.bda + 0x50, 0, 16);
    v.bda[0x60] = mode == 0x07 ? 0x0C : 0x07;
    v.bda[0x61] = mode == 0x07 ? 0x0B : 0x06;
    v.bda[0x62] = 0;
    put16(v, 0x63, mode == 0x07 ? 0x3B4 : 0x3D4);
    v.bda[0x65] = mode == 0x07 ? 0x29 : mode == 0x06 ? 0x1E : 0x29;
    v.bda[0x84] = 24;
    // The character height agrees with the scan lines per row elsewhere: 200 / 25 = 8 in mode 0x06
    // and 350 / 25 = 14 in mode 0x10.
    v.bda[0x85] = mode == 0x06 ? 8 : 14;
    if (!v.in_use_explicit) {
        if (mode == 0x06) {
            v.in_use = ADAPTER_CGA;
            v.in_use_known = true;
        } else if (mode == 0x10) {
            v.in_use = ADAPTER_EGA;
            v.in_use_known = true;
        } else if (mode == 0x07) {
            v.in_use = v.machine == ADAPTER_HERCULES ? ADAPTER_HERCULES : ADAPTER_MDA;
            v.in_use_known = true;
        } else if (mode == 0x03 && !v.in_use_known) {
            // Text mode 0x03 does not tell which card is meant, so it sets a default here and
            // leaves a known answer alone: after mode 0x06, going back to 0x03 keeps CGA.
            v.in_use = v.machine == ADAPTER_CGA ? ADAPTER_CGA : ADAPTER_EGA;
        }
    }
}

void power_on(Video& v) {
    std::memset(v.bmem, 0, sizeof v.bmem);
    for (auto& p : v.planes) std::memset(p, 0, kPlaneSize);
    std::memset(v.bda, 0, sizeof v.bda);
    std::memset(v.latch, 0, sizeof v.latch);
    std::memset(v.seq, 0, sizeof v.seq);
    v.seq[2] = 0x0F;
    std::memset(v.gc, 0, sizeof v.gc);
    v.gc[7] = 0x0F;
    v.gc[8] = 0xFF;
    v.seq_index = v.gc_index = v.crtc_index = 0;
    std::memset(v.crtc, 0, sizeof v.crtc);
    v.herc_mode = v.herc_config = v.cga_mode = v.cga_colour = 0;
    v.status_reads = 0;
    v.in_use_explicit = false;
    v.in_use_known = false;
    switch (v.machine) {
    case ADAPTER_MDA: v.in_use = ADAPTER_MDA; break;
    case ADAPTER_HERCULES: v.in_use = ADAPTER_HERCULES; break;
    case ADAPTER_CGA: v.in_use = ADAPTER_CGA; break;
    default: v.in_use = ADAPTER_EGA; break;
    }
    put16(v, 0x10, equipment_of(v.machine));
    set_mode(v, mono_machine(v) ? 0x07 : 0x03);
    // Setting mode 0x07 above marks the adapter as known. The start-up mode is not the program's
    // choice, so the mark is removed and a later mode 0x03 can still decide.
    v.in_use_known = false;
}

bool powered = false;
Video* the_video = nullptr;   // video_state(), once the machine is powered on

// Every adapter access goes through here, once per byte of video memory:
// after power-on it is one load.
inline Video& V() {
    if (__builtin_expect(the_video != nullptr, 1)) return *the_video;
    Video& v = *video_state();
    // pc_set_machine_adapter may have powered the machine on already; then neither the environment
    // is read nor the memory wiped again.
    if (!powered) {
        machine_from_env(v);
        powered = true;
        power_on(v);
    }
    the_video = &v;
    return v;
}

// ----------------------------------------------------------- EGA planes
uint8_t rotate_right(uint8_t b, int n) {
    // Callers pass the whole rotate register, so the function bits above bit 2 are masked off
    // here. 0x81 rotated by 1 gives 0xC0.
    n &= 7;
    return n ? uint8_t((b >> n) | (b << (8 - n))) : b;
}

uint8_t alu(Video& v, uint8_t value, uint8_t latch) {
    // Bits 3-4 of the register choose the function: 0x18 gives 3, exclusive or with the latch.
    switch ((v.gc[3] >> 3) & 3) {
    case 1: return value & latch;
    case 2: return value | latch;
    case 3: return value ^ latch;
    default: return value;
    }
}

void ega_write(Video& v, uint32_t off, uint8_t data) {
    if (off >= kPlaneSize) return;
    int mode = v.gc[5] & 3;
    uint8_t mask = v.gc[8];
    uint8_t map = v.seq[2] & 0x0F;
    for (int p = 0; p < 4; ++p) {
        if (!(map & (1 << p))) continue;
        uint8_t value;
        if (mode == 1) {
            // Write mode 1 copies the latches and ignores both the data byte and the bit mask, so
            // a read followed by a write moves eight pixels in all mapped planes.
            v.planes[p][off] = v.latch[p];
            continue;
        } else if (mode == 2) {
            value = (data & (1 << p)) ? 0xFF : 0x00;
            value = alu(v, value, v.latch[p]);
        } else if (mode == 3) {
            // In mode 3 the data byte is not a colour but narrows the bit mask; the colour comes
            // from the set/reset register.
            uint8_t m = rotate_right(data, v.gc[3]) & mask;
            value = (v.gc[0] & (1 << p)) ? 0xFF : 0x00;
            value = alu(v, value, v.latch[p]);
            v.planes[p][off] = uint8_t((value & m) | (v.latch[p] & ~m));
            continue;
        } else {
            value = rotate_right(data, v.gc[3]);
            if (v.gc[1] & (1 << p)) value = (v.gc[0] & (1 << p)) ? 0xFF : 0x00;
            value = alu(v, value, v.latch[p]);
        }
        // Bits outside the mask come from the latch, not from memory, so a read of the same byte
        // must come before the write to preserve them. With mask 0xF0, value 0xFF and latch 0x0A
        // the result is 0xFA.
        v.planes[p][off] = uint8_t((value & mask) | (v.latch[p] & ~mask));
    }
}

uint8_t ega_read(Video& v, uint32_t off) {
    if (off >= kPlaneSize) return 0xFF;
    // All four latches are loaded whichever read mode is active; later writes depend on this side
    // effect.
    for (int p = 0; p < 4; ++p) v.latch[p] = v.planes[p][off];
    if (v.gc[5] & 0x08) {
        // Colour compare: a bit is set where the pixel's colour matches.
        uint8_t result = 0xFF;
        for (int p = 0; p < 4; ++p) {
            // A plane left out of the compare cannot cause a mismatch; with none selected the
            // result is 0xFF.
            if (!(v.gc[7] & (1 << p))) continue;
            uint8_t want = (v.gc[2] & (1 << p)) ? 0xFF : 0x00;
            result &= uint8_t(~(v.latch[p] ^ want));
        }
        return result;
    }
    return v.latch[v.gc[4] & 3];
}

// ----------------------------------------------------------- scrolling
void clamp_rect(int& top, int& left, int& bottom, int& right) {
    // A rectangle wholly off the screen comes out with top > bottom or left > right, for example
    // top 30 with bottom cut to 24, and the callers test for that.
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > 24) bottom = 24;
    if (right > 79) right = 79;
}

// Moves rows of a rectangle: `move(dst_row, src_row)` copies a row's
// columns, `blank(row)` fills a vacated one.
template <class Move, class Blank>
void scroll_rows(int lines, int top, int bottom, Move move, Blank blank) {
    int height = bottom - top + 1;
    int n = lines < 0 ? -lines : lines;
    // Zero lines means blank the whole rectangle, as in the BIOS call, and so does a distance of
    // at least its height.
    if (lines == 0 || n >= height) {
        for (int r = top; r <= bottom; ++r) blank(r);
        return;
    }
    if (lines > 0) {
        for (int r = top; r + n <= bottom; ++r) move(r, r + n);
        for (int r = bottom - n + 1; r <= bottom; ++r) blank(r);
    } else {
        for (int r = bottom; r - n >= top; --r) move(r, r - n);
        for (int r = top; r < top + n; ++r) blank(r);
    }
}

void cells_scroll(Video& v, int lines, int top, int left, int bottom, int right, uint8_t attr) {
    scroll_rows(lines, top, bottom,
        [&](int d, int s) { for (int c = left; c <= right; ++c) v.cells[d][c] = v.cells[s][c]; },
        [&](int r) {
            for (int c = left; c <= right; ++c) {
                CellRecord blank;
                blank.attr = attr;
                v.cells[r][c] = blank;
            }
        });
}

}  // namespace

// ------------------------------------------------------------ the machine
AdapterKind pc_machine_adapter() { return V().machine; }

void pc_set_machine_adapter(AdapterKind k) {
    // Takes the state directly instead of through V(), which could read the environment and power
    // on with another adapter first. Memory, registers and cell records are all reset for the new
    // machine.
    Video& v = *video_state();
    v.machine = k;
    v.machine_set = true;
    powered = true;
    power_on(v);
}

void video_reset() { power_on(V()); }

void video_set_adapter_in_use(AdapterKind k) {
    Video& v = V();
    // There is no separate VGA value for the adapter in use; it is stored as EGA, as power_on
    // does.
    v.in_use = k == ADAPTER_VGA ? ADAPTER_EGA : k;
    v.in_use_explicit = true;
}

AdapterKind video_adapter_in_use() { return V().in_use; }

// ------------------------------------------------------------- video BIOS
void bios_set_video_mode(int mode) { set_mode(V(), mode); }

int bios_video_mode() { return current_mode(V()); }

void bios_set_cursor(int row, int col) {
    Video& v = V();
    if (row < 0) row = 0;
    if (col < 0) col = 0;
    // The limit is the byte, not the screen: row 25 is kept as given, and a cursor parked there is
    // hidden by the terminal renderer.
    v.bda[0x50] = uint8_t(col > 255 ? 255 : col);
    v.bda[0x51] = uint8_t(row > 255 ? 255 : row);
}

void bios_get_cursor(int& row, int& col) {
    Video& v = V();
    col = v.bda[0x50];
    row = v.bda[0x51];
}

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
    Video& v = V();
    v.bda[0x61] = start;
    v.bda[0x60] = end;
}

void bios_scroll(int lines, int top, int left, int bottom, int right, uint8_t attr) {
    Video& v = V();
    clamp_rect(top, left, bottom, right);
    if (top > bottom || left > right) return;
    int mode = current_mode(v);
    if (mode == 0x06) {
        uint8_t fill = (attr & 1) ? 0xFF : 0x00;
        uint8_t* g = v.bmem + 0x8000;
        auto line_at = [&](int y) { return g + (y & 1) * 0x2000 + (y >> 1) * 80; };
        scroll_rows(lines, top, bottom,
            [&](int d, int s) {
                for (int k = 0; k < 8; ++k)
                    std::memmove(line_at(d * 8 + k) + left, line_at(s * 8 + k) + left, size_t(right - left + 1));
            },
            [&](int r) {
                for (int k = 0; k < 8; ++k) std::memset(line_at(r * 8 + k) + left, fill, size_t(right - left + 1));
            });
    } else if (mode == 0x10) {
        uint8_t colour = attr & 0x0F;
        scroll_rows(lines, top, bottom,
            [&](int d, int s) {
                // The planes are moved directly, so the latches, map mask and bit mask neither
                // affect the scroll nor change through it.
                for (int p = 0; p < 4; ++p)
                    for (int k = 0; k < 14; ++k)
                        std::memmove(&v.planes[p][(d * 14 + k) * 80 + left], &v.planes[p][(s * 14 + k) * 80 + left],
                                     size_t(right - left + 1));
            },
            [&](int r) {
                for (int p = 0; p < 4; ++p)
                    for (int k = 0; k < 14; ++k)
                        std::memset(&v.planes[p][(r * 14 + k) * 80 + left], (colour & (1 << p)) ? 0xFF : 0x00,
                                    size_t(right - left + 1));
            });
    } else {
        uint8_t* t = text_cells(v);
        scroll_rows(lines, top, bottom,
            [&](int d, int s) { std::memmove(t + d * 160 + left * 2, t + s * 160 + left * 2, size_t(right - left + 1) * 2); },
            [&](int r) {
                for (int c = left; c <= right; ++c) {
                    t[r * 160 + c * 2] = ' ';
                    t[r * 160 + c * 2 + 1] = attr;
                }
            });
    }
    // The records must follow the pixels, because in graphics modes the snapshot is taken from
    // them.
    cells_scroll(v, lines, top, left, bottom, right, attr);
}

void video_cells_scroll(int lines, int top, int left, int bottom, int right, uint8_t attr) {
    // Moves the cell records alone; adapter memory stays untouched, so the pixels have to be moved
    // by other means.
    Video& v = V();
    clamp_rect(top, left, bottom, right);
    if (top > bottom || left > right) return;
    cells_scroll(v, lines, top, left, bottom, right, attr);
}

int bios_display_combination() { return V().machine == ADAPTER_VGA ? 0x1A : 0x00; }

int bios_ega_info_bl() {
    AdapterKind m = V().machine;
    return (m == ADAPTER_EGA || m == ADAPTER_VGA) ? 0x03 : 0x10;
}

uint16_t bios_equipment_list() {
    Video& v = V();
    return uint16_t(v.bda[0x10] | (v.bda[0x11] << 8));
}

uint8_t* bios_data_area() { return V().bda; }

// ----------------------------------------------------- adapter memory
uint8_t video_read(uint16_t segment, uint32_t offset) {
    Video& v = V();
    // Addresses are compared in physical form, so B000:8000 and B800:0000 reach the same byte.
    // Outside the two windows a read gives 0xFF and a write is dropped.
    uint32_t phys = uint32_t(segment) * 16 + offset;
    if (phys >= 0xA0000 && phys < 0xB0000) return ega_read(v, phys - 0xA0000);
    if (phys >= 0xB0000 && phys < 0xC0000) return v.bmem[phys - 0xB0000];
    return 0xFF;
}

void video_write(uint16_t segment, uint32_t offset, uint8_t value) {
    Video& v = V();
    uint32_t phys = uint32_t(segment) * 16 + offset;
    if (phys >= 0xA0000 && phys < 0xB0000) ega_write(v, phys - 0xA0000, value);
    else if (phys >= 0xB0000 && phys < 0xC0000) v.bmem[phys - 0xB0000] = value;
}

// The pointer depends on the mode at the time of the call: a switch to or from mode 0x07 moves the
// text cells, so it should be fetched again.
uint8_t* video_text_memory() { return text_cells(V()); }

// ------------------------------------------------- painting in one call
namespace {

// One paint step as the program does it through the ports, one byte at a
// time: the bit mask selected and set, the latches loaded, the colour written.
void paint_step_ports(Video& v, uint16_t segment, uint32_t off, uint8_t mask, uint8_t colour) {
    v.gc_index = 8;
    v.gc[8] = mask;
    (void)video_read(segment, off);
    video_write(segment, off, colour);
}

// The same step with the register state already known to be write mode 2,
// the data-rotate function Fn and map mask `map`, at a plane offset inside
// the planes.  The read loads all four latches; the write then stores into
// the mapped planes the function of the colour's plane bit and the latch,
// through the mask, and keeps the latch elsewhere.
template <int Fn>
inline void paint_step_mode2(Video& v, uint32_t off, uint8_t mask, uint8_t colour, uint8_t map) {
    uint8_t keep = uint8_t(~mask);
    for (int p = 0; p < 4; ++p) {
        uint8_t old = v.planes[p][off];
        // The latch is loaded even for a plane the map mask leaves out, since a real read does not
        // look at that mask.
        v.latch[p] = old;
        if (!(map & (1 << p))) continue;
        uint8_t value = (colour & (1 << p)) ? 0xFF : 0x00;
        if constexpr (Fn == 1) value &= old;
        if constexpr (Fn == 2) value |= old;
        if constexpr (Fn == 3) value ^= old;
        v.planes[p][off] = uint8_t((value & mask) | (old & keep));
    }
}

// Where the steps from segment:first to first + span - 1 all fall inside
// the EGA window in write mode 2: the plane offset of the first; else -1.
int64_t mode2_plane_offset(const Video& v, uint16_t segment, uint32_t first, uint64_t span) {
    if ((v.gc[5] & 3) != 2) return -1;
    // Computed in 64 bits so that a large offset or span cannot wrap round and appear to lie
    // inside the window.
    uint64_t phys = uint64_t(segment) * 16 + first;
    if (phys < 0xA0000 || phys + span > 0xA0000 + kPlaneSize) return -1;
    return int64_t(phys - 0xA0000);
}

template <int Fn>
inline uint8_t alu_of(uint8_t value, uint8_t latch) {
    if constexpr (Fn == 1) return value & latch;
    if constexpr (Fn == 2) return value | latch;
    if constexpr (Fn == 3) return value ^ latch;
    return value;
}

// A glyph's lines at distinct bytes (stride > 0, or one line): plane by
// plane, each line's two steps at once.  The first step writes the
// foreground pixels; the second reads that back into the latches and writes
// the background pixels, so the latches end as the last line after its
// first step.
template <int Fn>
void glyph_mode2(Video& v, uint32_t off, uint32_t stride, int lines, const uint8_t* bits, uint8_t fg, uint8_t bg) {
    uint8_t map = v.seq[2] & 0x0F;
    // With stride 0 every line lands on the same byte and builds on the one before, so the steps
    // have to run in their original order.
    if (stride == 0 && lines > 1) {
        for (int i = 0; i < lines; ++i) {
            paint_step_mode2<Fn>(v, off, bits[i], fg, map);
            paint_step_mode2<Fn>(v, off, uint8_t(~bits[i]), bg, map);
        }
        return;
    }
    for (int p = 0; p < 4; ++p) {
        uint8_t* q = v.planes[p] + off;
        uint32_t last = uint32_t(lines - 1) * stride;
        if (!(map & (1 << p))) {
            v.latch[p] = q[last];
            continue;
        }
        uint8_t fore = (fg & (1 << p)) ? 0xFF : 0x00, back = (bg & (1 << p)) ? 0xFF : 0x00;
        if constexpr (Fn == 0) {
            // replaced outright: each line's byte is the glyph in the two
            // colours, that is the background's bits where the two agree and
            // the glyph (or its complement) where they differ
            uint8_t m = bits[lines - 1];
            // Worked out before the loop below overwrites the last line, whose old byte it needs.
            v.latch[p] = uint8_t((fore & m) | (q[last] & ~m));
            // With fore 0xFF and back 0x00 the byte becomes the glyph bits, the other way round
            // their complement; where both agree, differ is 0 and the byte is just the background.
            uint8_t differ = uint8_t(fore ^ back);
            if (lines == 14 && stride == 80) {
                // an EGA cell: a loop of known length
                for (int i = 0; i < 14; ++i) q[80 * i] = uint8_t(back ^ (differ & bits[i]));
                continue;
            }
            for (int i = 0; i < lines; ++i, q += stride) *q = uint8_t(back ^ (differ & bits[i]));
            continue;
        }
        uint8_t between = 0;
        for (int i = 0; i < lines; ++i) {
            uint8_t m = bits[i];
            uint8_t b = q[uint32_t(i) * stride];
            // `between` is the byte after the foreground step, which the background step must
            // read. For exclusive or with both colours set, b = 0x0F and m = 0xF0 give between =
            // 0xFF and a final byte of 0xF0.
            between = uint8_t((alu_of<Fn>(fore, b) & m) | (b & ~m));
            q[uint32_t(i) * stride] = uint8_t((alu_of<Fn>(back, between) & ~m) | (between & m));
        }
        v.latch[p] = between;
    }
}

// A box whose lines do not overlap (stride >= bytes, or one line): every
// byte is painted once, so the latches end as the last byte was before it
// was painted.
template <int Fn>
void box_mode2(Video& v, uint32_t off, uint32_t stride, int lines, int bytes, uint8_t mask, uint8_t colour) {
    uint8_t map = v.seq[2] & 0x0F;
    // Overlapping lines paint some bytes more than once, and with a logical function each pass
    // changes the result, so they go step by step.
    if (lines > 1 && stride < uint32_t(bytes)) {
        for (int i = 0; i < lines; ++i, off += stride)
            for (int k = 0; k < bytes; ++k) paint_step_mode2<Fn>(v, off + uint32_t(k), mask, colour, map);
        return;
    }
    uint32_t last = off + uint32_t(lines - 1) * stride + uint32_t(bytes - 1);
    uint8_t keep = uint8_t(~mask);
    for (int p = 0; p < 4; ++p) {
        // Must come before the painting, which may change this byte.
        v.latch[p] = v.planes[p][last];
        if (map & (1 << p)) {
            uint8_t fill = (colour & (1 << p)) ? 0xFF : 0x00;
            uint8_t* q = v.planes[p] + off;
            if (bytes == 1) {
                // one cell: the cursor mark, a single blank
                for (int i = 0; i < lines; ++i, q += stride)
                    *q = uint8_t((alu_of<Fn>(fill, *q) & mask) | (*q & keep));
                continue;
            }
            for (int i = 0; i < lines; ++i, q += stride) {
                // Only a plain full-byte replacement is independent of the old contents and can be
                // a memset.
                if (Fn == 0 && mask == 0xFF) {
                    std::memset(q, fill, size_t(bytes));
                    continue;
                }
                for (int k = 0; k < bytes; ++k) q[k] = uint8_t((alu_of<Fn>(fill, q[k]) & mask) | (q[k] & keep));
            }
        }
    }
}

}  // namespace

void video_ega_paint_glyph(uint16_t segment, uint32_t first, uint32_t stride, int lines, const uint8_t* bits,
                           uint8_t fg, uint8_t bg) {
    if (lines <= 0) return;
    Video& v = V();
    // The span runs from the first byte to the last line's byte: 14 lines at stride 80 need 13 *
    // 80 + 1 = 1041 bytes. If any of it leaves the window, or the write mode is not 2, the whole
    // glyph goes through the port steps.
    int64_t off = mode2_plane_offset(v, segment, first, uint64_t(lines - 1) * stride + 1);
    if (off < 0) {
        for (int i = 0; i < lines; ++i) {
            uint32_t at = first + uint32_t(i) * stride;
            paint_step_ports(v, segment, at, bits[i], fg);
            paint_step_ports(v, segment, at, uint8_t(~bits[i]), bg);
        }
        return;
    }
    switch ((v.gc[3] >> 3) & 3) {
    case 1: glyph_mode2<1>(v, uint32_t(off), stride, lines, bits, fg, bg); break;
    case 2: glyph_mode2<2>(v, uint32_t(off), stride, lines, bits, fg, bg); break;
    case 3: glyph_mode2<3>(v, uint32_t(off), stride, lines, bits, fg, bg); break;
    default: glyph_mode2<0>(v, uint32_t(off), stride, lines, bits, fg, bg); break;
    }
    // Leaves the registers as the port route would: the last step there is the background step of
    // the last line, with the complement of its bits as mask.
    v.gc_index = 8;
    v.gc[8] = uint8_t(~bits[lines - 1]);
}

void video_ega_paint_glyph_run(uint16_t segment, uint32_t first, uint32_t stride, int lines, int cells,
                               const uint8_t* bits, uint8_t fg, uint8_t bg) {
    if (lines <= 0 || cells <= 0) return;
    Video& v = V();
    // Cells at distinct bytes of every line (stride >= cells): each glyph's
    // steps touch only its own bytes, so the boxes may be painted one after
    // the other, or all of a line at once, with the register state looked at
    // once.
    int64_t off = stride >= uint32_t(cells) || lines == 1
                      ? mode2_plane_offset(v, segment, first, uint64_t(lines - 1) * stride + uint64_t(cells))
                      : -1;
    int fn = (v.gc[3] >> 3) & 3;
    // The logical functions are left to the single-glyph path, which handles the foreground and
    // background steps in turn.
    if (off < 0 || fn != 0) {
        uint8_t glyph[256];
        int n = lines < 256 ? lines : 256;
        for (int k = 0; k < cells; ++k) {
            // `bits` holds line after line, one byte per cell: with 3 cells, cell 1 takes bytes 1,
            // 4 and 7.
            for (int i = 0; i < n; ++i) glyph[i] = bits[size_t(i) * size_t(cells) + size_t(k)];
            video_ega_paint_glyph(segment, first + uint32_t(k), stride, n, glyph, fg, bg);
        }
        return;
    }
    // Replaced outright, plane by plane and line by line along the run; the
    // latches end as the last cell's last line after its first step.
    uint8_t map = v.seq[2] & 0x0F;
    uint32_t last = uint32_t(off) + uint32_t(lines - 1) * stride + uint32_t(cells - 1);
    uint8_t m = bits[size_t(lines) * size_t(cells) - 1];
    for (int p = 0; p < 4; ++p) {
        uint8_t old = v.planes[p][last];
        if (!(map & (1 << p))) {
            v.latch[p] = old;
            continue;
        }
        uint8_t fore = (fg & (1 << p)) ? 0xFF : 0x00, back = (bg & (1 << p)) ? 0xFF : 0x00;
        // Taken from `old`, read before the loop changes the plane, because the latch reflects the
        // state after the foreground step alone.
        v.latch[p] = uint8_t((fore & m) | (old & ~m));
        uint8_t differ = uint8_t(fore ^ back);
        uint8_t* q = v.planes[p] + off;
        const uint8_t* b = bits;
        for (int i = 0; i < lines; ++i, q += stride, b += cells)
            for (int k = 0; k < cells; ++k) q[k] = uint8_t(back ^ (differ & b[k]));
    }
    v.gc_index = 8;
    v.gc[8] = uint8_t(~m);
}

void video_ega_paint_box(uint16_t segment, uint32_t first, uint32_t stride, int lines, int bytes, uint8_t mask,
                         uint8_t colour) {
    if (lines <= 0 || bytes <= 0) return;
    Video& v = V();
    int64_t off = mode2_plane_offset(v, segment, first, uint64_t(lines - 1) * stride + uint64_t(bytes));
    if (off < 0) {
        for (int i = 0; i < lines; ++i)
            for (int k = 0; k < bytes; ++k)
                paint_step_ports(v, segment, first + uint32_t(i) * stride + uint32_t(k), mask, colour);
        return;
    }
    switch ((v.gc[3] >> 3) & 3) {
    case 1: box_mode2<1>(v, uint32_t(off), stride, lines, bytes, mask, colour); break;
    case 2: box_mode2<2>(v, uint32_t(off), stride, lines, bytes, mask, colour); break;
    case 3: box_mode2<3>(v, uint32_t(off), stride, lines, bytes, mask, colour); break;
    default: box_mode2<0>(v, uint32_t(off), stride, lines, bytes, mask, colour); break;
    }
    // Keeps the index and mask a program would find after its own port writes, so later byte
    // writes behave the same on either path.
    v.gc_index = 8;
    v.gc[8] = mask;
}

void video_ega_registers_save(EgaState& s) {
    Video& v = V();
    // Copies latches and registers without the planes; the planes in `s` keep whatever they held.
    std::memcpy(s.latch, v.latch, sizeof s.latch);
    s.seq_index = v.seq_index;
    std::memcpy(s.seq, v.seq, sizeof s.seq);
    s.gc_index = v.gc_index;
    std::memcpy(s.gc, v.gc, sizeof s.gc);
}

void video_ega_state_save(EgaState& s) {
    Video& v = V();
    std::memcpy(s.planes, v.planes, sizeof s.planes);
    std::memcpy(s.latch, v.latch, sizeof s.latch);
    s.seq_index = v.seq_index;
    std::memcpy(s.seq, v.seq, sizeof s.seq);
    s.gc_index = v.gc_index;
    std::memcpy(s.gc, v.gc, sizeof s.gc);
}

void video_ega_state_load(const EgaState& s) {
    Video& v = V();
    std::memcpy(v.planes, s.planes, sizeof s.planes);
    std::memcpy(v.latch, s.latch, sizeof s.latch);
    // A saved index is cut to the range port_out would store, so it stays inside the register
    // array. The BIOS mode and cell records are not part of this state.
    v.seq_index = uint8_t(s.seq_index & 7);
    std::memcpy(v.seq, s.seq, sizeof s.seq);
    v.gc_index = uint8_t(s.gc_index & 0x0F);
    std::memcpy(v.gc, s.gc, sizeof s.gc);
}

// The 25 rows lie one after another, so cell (row, col) is at index row * 80 + col.
const CellRecord* video_cell_rows() { return &V().cells[0][0]; }

uint8_t* video_bytes(uint16_t segment, uint32_t offset, uint32_t length) {
    if (length == 0) return nullptr;
    Video& v = V();
    uint64_t phys = uint64_t(segment) * 16 + offset;
    // The whole range must lie in 0xB0000-0xBFFFF. The EGA window gets no pointer, because its
    // reads and writes work through the latches.
    if (phys < 0xB0000 || phys + length > 0xC0000) return nullptr;
    return v.bmem + (phys - 0xB0000);
}

void port_out(uint16_t port, uint8_t value) {
    Video& v = V();
    switch (port) {
    case 0x3C4: v.seq_index = value & 7; break;
    case 0x3C5: v.seq[v.seq_index & 7] = value; break;
    case 0x3CE: v.gc_index = value & 0x0F; break;
    // The index can be as high as 15 but there are nine registers; writes to the rest are dropped,
    // and reads of them give 0xFF.
    case 0x3CF: if (v.gc_index < 9) v.gc[v.gc_index] = value; break;
    case 0x3B4: case 0x3D4: v.crtc_index = value & 31; break;
    case 0x3B5: case 0x3D5: v.crtc[v.crtc_index & 31] = value; break;
    case 0x3B8:
        v.herc_mode = value;
        // The check runs on this port alone, after the value is stored. Port 0x3BF must therefore
        // have enabled graphics beforehand for the Hercules card to be noticed.
        if (herc_graphics(v) && !v.in_use_explicit) {
            v.in_use = ADAPTER_HERCULES;
            v.in_use_known = true;
        }
        break;
    case 0x3BF: v.herc_config = value; break;
    case 0x3D8: v.cga_mode = value; break;
    case 0x3D9: v.cga_colour = value; break;
    default: break;
    }
}

uint8_t port_in(uint16_t port) {
    Video& v = V();
    switch (port) {
    case 0x3BA: {
        // Monochrome status: bit 0 the retrace, bit 7 the vertical sync that
        // only a Hercules card drives.
        uint32_t n = ++v.status_reads;
        uint8_t s = uint8_t(n & 1);
        if (v.machine == ADAPTER_HERCULES && (n & 1)) s |= 0x80;
        return s;
    }
    case 0x3DA: {
        // Colour status: bit 0 display inactive, bit 3 vertical retrace.
        uint32_t n = ++v.status_reads;
        return (n & 1) ? 0x09 : 0x00;
    }
    case 0x3C5: return v.seq[v.seq_index & 7];
    case 0x3CF: return v.gc_index < 9 ? v.gc[v.gc_index] : 0xFF;
    case 0x3B5: case 0x3D5: return v.crtc[v.crtc_index & 31];
    case 0x3B8: return v.herc_mode;
    case 0x3D8: return v.cga_mode;
    case 0x3D9: return v.cga_colour;
    default: return 0xFF;
    }
}

// ------------------------------------------------------------ the cells
void video_cell_set(int row, int col, const CellRecord& c) {
    // A position off the screen is ignored, so callers may draw past the edges; video_cell_get
    // answers such a position with a default record.
    if (row < 0 || row >= 25 || col < 0 || col >= 80) return;
    V().cells[row][col] = c;
}

CellRecord video_cell_get(int row, int col) {
    if (row < 0 || row >= 25 || col < 0 || col >= 80) return CellRecord{};
    return V().cells[row][col];
}

void video_snapshot(ScreenSnapshot& s) {
    Video& v = V();
    s.graphics = graphics_on(v);
    const uint8_t* t = text_cells(v);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const CellRecord& cell = v.cells[r][c];
            // A framebuffer holds pixels, not character codes, so in graphics modes the character
            // and attribute come from the cell record. In text modes the memory itself is the
            // authority.
            if (s.graphics) {
                s.ch[r][c] = cell.ch;
                s.attr[r][c] = cell.attr;
            } else {
                s.ch[r][c] = t[r * 160 + c * 2];
                s.attr[r][c] = t[r * 160 + c * 2 + 1];
            }
            // Font 3 with underline gives 3 | 8 = 0x0B, the form term_cell_style takes apart.
            s.font[r][c] = uint8_t((cell.font & 7) | (cell.underline ? 8 : 0));
            s.flags[r][c] = cell.flags;
        }
    }
    bios_get_cursor(s.cursor_row, s.cursor_col);
    s.adapter = v.in_use;
    s.bells = pc_bell_count();
}

int video_pixel_width() {
    Video& v = V();
    // Tested before the mode byte, which may still hold a text mode while the Hercules ports have
    // switched to graphics. A result of 0 means there are no pixels.
    if (herc_graphics(v)) return 720;
    int m = current_mode(v);
    return (m == 0x06 || m == 0x10) ? 640 : 0;
}

int video_pixel_height() {
    Video& v = V();
    if (herc_graphics(v)) return 348;
    int m = current_mode(v);
    return m == 0x06 ? 200 : m == 0x10 ? 350 : 0;
}

uint8_t video_pixel(int x, int y) {
    Video& v = V();
    if (x < 0 || y < 0 || x >= video_pixel_width() || y >= video_pixel_height()) return 0;
    // The leftmost pixel is the top bit: x = 10 is bit 0x20 of byte 1 in its line.
    uint8_t bit = uint8_t(0x80 >> (x & 7));
    if (herc_graphics(v)) {
        uint32_t page = (v.herc_mode & 0x80) ? 0x8000 : 0;
        // Lines are spread over four banks of 0x2000 bytes, 90 bytes a line. On the first page x =
        // 10, y = 5 is at 0x2000 + 90 + 1 = 0x205B.
        uint32_t off = page + (y & 3) * 0x2000 + (y >> 2) * 90 + (x >> 3);
        return (v.bmem[off] & bit) ? 15 : 0;
    }
    if (current_mode(v) == 0x06) {
        // Offsets count from 0xB0000, hence the 0x8000. For x = 10, y = 3 this gives 0x8000 +
        // 0x2000 + 80 + 1 = 0xA051.
        uint32_t off = 0x8000 + (y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 3);
        return (v.bmem[off] & bit) ? 15 : 0;
    }
    uint32_t off = uint32_t(y) * 80 + (x >> 3);
    uint8_t colour = 0;
    // Each plane gives one bit of the colour: a pixel set in planes 0 and 2 has colour 5.
    for (int p = 0; p < 4; ++p)
        if (v.planes[p][off] & bit) colour |= uint8_t(1 << p);
    return colour;
}
