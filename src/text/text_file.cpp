#include "text/text_file.h"

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/notices.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "base/settings.h"
#include "base/errors.h"
#include "base/messages.h"
#include "text/load_memory.h"
#include "text/encoding.h"
#include "text/wide_chars.h"
#include "text/file_guard.h"
#include "platform/safe_files.h"
#include "text/text_store.h"

// ------------------------------------------------------------ the file buffer
// Both directions go through one 1024-byte buffer; DOS is called once per
// kilobyte, not once per line.
enum { FILE_BUFFER_SIZE = 1024 };
static unsigned char file_buffer[FILE_BUFFER_SIZE];
static long file_count = FILE_BUFFER_SIZE;
static long file_pos = FILE_BUFFER_SIZE;
static int file_handle = -1;

// Shows "text + name" of the current language on the message line and waits
// for a key.
static void message_with_name(const char* ru, const char* en, const char* name) {
    std::string r = std::string(ru) + name;
    std::string e = std::string(en) + name;
    notice_wait_key(r.c_str(), e.c_str());
}

// The busy note in the status line, the notice on row 0, row 1 cleared.
static void show_busy(const char* busy_ru, const char* busy_en, const char* ru, const char* en,
                      const char* name) {
    notice_busy(busy_ru, busy_en);
    std::string notice = std::string(pick_message(ru, en)) + name;
    notice_message_line(notice.c_str());
    notice_menu_line(nullptr);
}

// ------------------------------------------------------------ reading
// The reader hands out one raw line at a time.  A line ends at CR, or at
// an LF that does not follow a CR (the line end of the host's own text
// files; the LF of a CR LF is skipped); NUL is skipped wherever it stands;
// a 0x1A that is the last byte of the
// final short read is taken as a CR.  Tabs are expanded by the tab ruler
// while reading.  A line longer than 250 columns goes on in the next line:
// the cut falls between characters (never inside an escape pair), the
// escapes after the last character that fitted travel with the rest, and
// the rest starts in the font and underline in force at the cut.  No byte
// is lost.
struct LineReader {
    bool eof = false;
    bool failed = false;          // a read error
    int back[4];                  // bytes given back, read again first (a stack)
    int back_count = 0;
    std::string carry;            // the start of the next line (a cut line goes on)
    std::vector<size_t> carry_lone;   // where the carry holds a lone 0xFF (see reader_line)
    bool after_cr = false;        // the last byte taken (NULs aside) was a CR
    size_t held_pos = 0;          // `held` bytes that reader_fast_line took and left to
    size_t held_len = 0;          // reader_line: read again after `back`, before the buffer
};
static LineReader reader;

// The start of a line that runs past the end of the file buffer, copied out
// before the next kilobyte is read (a line within the buffer is read in
// place).
static unsigned char held[2 * FILE_BUFFER_SIZE];

// Room for a raw line after its leading blanks (they become the indent):
// as much as a stored line may hold.  A line whose characters and escapes
// would pass it is cut like a line of over 250 columns, so that a line
// changing font at every character loses nothing.
enum { RAW_LINE_BYTES = ENCODE_BUFFER_SIZE - 1 };

static void reader_reset() {
    file_count = file_pos = FILE_BUFFER_SIZE;
    reader = LineReader{};
}

// The next kilobyte into the file buffer; false at the end of the file or
// after a read error.
static bool reader_fill() {
    if (reader.eof) return false;
    long n = dos_read(file_handle, file_buffer, FILE_BUFFER_SIZE);
    if (n < 0) { reader.failed = true; reader.eof = true; return false; }
    if (n == 0) { reader.eof = true; return false; }
    if (n < FILE_BUFFER_SIZE && file_buffer[n - 1] == 0x1A) file_buffer[n - 1] = '\r';
    file_count = n;
    file_pos = 0;
    return true;
}

static int reader_byte() {
    if (reader.back_count) return reader.back[--reader.back_count];
    if (reader.held_pos < reader.held_len) return held[reader.held_pos++];
    if (reader.eof) return -1;
    if (file_pos >= file_count && !reader_fill()) return -1;
    return file_buffer[file_pos++];
}

static void reader_give_back(int c) {
    if (c >= 0 && reader.back_count < 4) reader.back[reader.back_count++] = c;
}

static bool is_escape_code(int d) {
    return (d >= '0' && d <= '7') || d == '_' || d == '.';
}

// Bytes that stand for themselves: no line end, no escape, no tab, no NUL.
static inline bool plain_byte(unsigned char c) {
    return c > '\r' ? c != 0xFF : (c != 0 && c != '\n' && c != '\r' && c != '\t');
}

// How many bytes at p (at most n) are plain.  They are looked at sixteen or
// eight at a time: a byte below 0x0E or a 0xFF is marked, the first mark of
// a group is found at once, and only that byte is looked at alone (most
// control characters below 0x0E stand for themselves).
static inline size_t plain_run(const unsigned char* p, size_t n) {
    size_t j = 0;
#if defined(__SSE2__)
    // Sixteen at a time: a byte is marked when it is at most 0x0D or 0xFF.
    const __m128i below = _mm_set1_epi8(0x0D), escape = _mm_set1_epi8((char)0xFF);
    while (j + 16 <= n) {
        __m128i v = _mm_loadu_si128((const __m128i*)(p + j));
        __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, below), v);
        unsigned marks = (unsigned)_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(v, escape)));
        if (!marks) {
            j += 16;
            continue;
        }
        j += (size_t)std::countr_zero(marks);
        if (!plain_byte(p[j])) return j;
        j++;   // a control character that stands for itself
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        while (j + 8 <= n) {
            uint64_t x;
            std::memcpy(&x, p + j, 8);
            uint64_t marks = ((x - ones * 0x0E) & ~x & highs) | ((~x - ones) & x & highs);
            if (!marks) {
                j += 8;
                continue;
            }
            // The marks below the first byte found are exact (no borrow
            // reaches them).
            j += (size_t)std::countr_zero(marks) / 8;
            if (!plain_byte(p[j])) return j;
            j++;   // a control character that stands for itself
        }
    }
    while (j < n && plain_byte(p[j])) j++;
    return j;
}

static bool ruler_stop(int column) {
    size_t n = std::strlen(settings.tab_ruler);
    return column >= 0 && (size_t)column < n && settings.tab_ruler[column] == '!';
}

// Reads the next line into `out` (NUL-terminated).  Returns false at the end
// of the file when nothing was left to read.  A 0xFF character that stood
// alone in the file (not doubled, no escape code after it) is put in `out`
// doubled, and its place is listed in `lone`: the bytes stored after it may
// come from further on (NUL and LF skipped, a carried line) and must not
// pair with it.  line_tidy makes the stored form from the two.
static bool reader_line(std::string& out, std::vector<size_t>& lone) {
    out = reader.carry;
    lone = reader.carry_lone;
    reader.carry.clear();
    reader.carry_lone.clear();
    bool any = !out.empty();
    int columns = 0;
    uint8_t font = 0, underline = 0;         // state while reading
    // A carried start replays its escapes: columns stay 0, the state follows.
    for (size_t i = 0; i + 1 < out.size(); i++) {
        if ((unsigned char)out[i] == 0xFF) {
            char d = out[i + 1];
            if (d >= '0' && d <= '7') font = (uint8_t)(d - '0');
            else if (d == '_') underline = 1;
            else if (d == '.') underline = 0;
            i++;
        }
    }
    size_t tail = out.size();                // where the escapes after the last character start
    uint8_t tail_font = font, tail_underline = underline;
    bool took_char = false;
    bool took_nonblank = !out.empty();       // a carried start counts no indent
    size_t indent = 0;                       // leading blanks so far: not held by the stored text
    for (;;) {
        // A run of plain characters straight from the file buffer.
        if (reader.back_count == 0 && reader.held_pos == reader.held_len && file_pos < file_count &&
            columns < LINE_MAX_CHARS) {
            const unsigned char* p = file_buffer + file_pos;
            size_t limit = (size_t)(file_count - file_pos);
            size_t room = (size_t)(LINE_MAX_CHARS - columns);
            if (room < limit) limit = room;
            // A lone 0xFF is doubled in `out` until line_tidy: it holds one byte.
            size_t held = out.size() - indent - lone.size();
            if (!took_nonblank) {
                limit = std::min(limit, room);   // blanks first: they may all be indent
            } else if (held + limit > RAW_LINE_BYTES) {
                limit = RAW_LINE_BYTES - held;
            }
            size_t k = 0;
            while (k < limit && plain_byte(p[k])) k++;
            if (!took_nonblank && k) {
                size_t b = 0;
                while (b < k && p[b] == ' ') b++;
                indent += b;
                if (b < k) {
                    took_nonblank = true;
                    // What follows the blanks must fit as well.
                    if (k - b > RAW_LINE_BYTES - held) k = b + (RAW_LINE_BYTES - held);
                }
            }
            if (k) {
                reader.after_cr = false;
                out.append((const char*)p, k);
                file_pos += (long)k;
                columns += (int)k;
                any = took_char = true;
                tail = out.size();
                tail_font = font;
                tail_underline = underline;
                continue;
            }
        }
        int c = reader_byte();
        if (c < 0) return any;
        if (c == 0) continue;
        if (c == '\n') {
            if (reader.after_cr) {   // the LF of a CR LF
                reader.after_cr = false;
                continue;
            }
            return true;             // an LF alone ends the line
        }
        reader.after_cr = c == '\r';
        any = true;
        if (c == '\r') return true;
        // One unit: an escape pair (no column), a character, a tab.
        char unit[3];
        int unit_len = 1, width = 1;
        bool lone_ff = false;
        unit[0] = (char)c;
        if (c == 0xFF) {
            int d = reader_byte();
            if (d >= 0 && (is_escape_code(d) || d == 0xFF)) {
                unit[1] = (char)d;
                unit_len = 2;
                if (d != 0xFF) width = 0;
            } else {
                // A lone 0xFF: the character itself, doubled for now.
                unit[1] = (char)0xFF;
                unit_len = 2;
                lone_ff = true;
                reader_give_back(d);
            }
        } else if (c == '\t') {
            width = 1;
            while (width < 8 && columns + width < LINE_MAX_CHARS && !ruler_stop(columns + width))
                width++;
        }
        bool full = width > 0 && columns >= LINE_MAX_CHARS;
        bool blanks = !took_nonblank && (c == '\t' || c == ' ');   // leading blanks are indent
        size_t unit_bytes = c == '\t' ? (size_t)width : lone_ff ? 1 : (size_t)unit_len;
        bool no_room = !blanks && out.size() - indent - lone.size() + unit_bytes > RAW_LINE_BYTES;
        if (full || no_room) {
            // The rest goes on in the next line, in the state of the cut.
            if (!took_char) {
                // Escapes alone filled the line: they stay; the next line
                // starts in their state.
                tail = out.size();
                tail_font = font;
                tail_underline = underline;
            }
            std::string next;
            if (tail_font) { next += (char)0xFF; next += (char)('0' + tail_font); }
            if (tail_underline) { next += (char)0xFF; next += '_'; }
            size_t shift = next.size();
            next += out.substr(tail);
            out.resize(tail);
            reader.carry = next;
            std::vector<size_t> kept;
            for (size_t at : lone) {
                if (at < tail) kept.push_back(at);
                else reader.carry_lone.push_back(at - tail + shift);
            }
            lone.swap(kept);
            // A lone 0xFF goes back as the one byte it was.
            if (lone_ff) unit_len = 1;
            for (int i = unit_len - 1; i >= 0; i--) reader_give_back((unsigned char)unit[i]);
            return true;
        }
        if (width == 0) {
            took_nonblank = true;   // blanks after an escape may carry its underline
            char d = unit[1];
            if (d >= '0' && d <= '7') font = (uint8_t)(d - '0');
            else if (d == '_') underline = 1;
            else underline = 0;
            out.append(unit, 2);
            continue;
        }
        if (c == '\t') {
            out.append((size_t)width, ' ');
            if (blanks) indent += (size_t)width;
        } else if (blanks) {
            out += ' ';
            indent++;
        } else {
            took_nonblank = true;
            if (lone_ff) lone.push_back(out.size());
            out.append(unit, (size_t)unit_len);
        }
        columns += width;
        took_char = true;
        tail = out.size();
        tail_font = font;
        tail_underline = underline;
    }
}

// A raw line of the reader made into the stored form: the bytes after its
// last character that is not a blank go (trailing blanks, and escapes that
// change nothing shown), and a 0xFF character that stood alone in the file
// stays doubled only where the byte stored after it would pair with it.
// Everything else is kept byte for byte.
static void line_tidy(std::string& line, const std::vector<size_t>& lone) {
    // Most lines hold no 0xFF at all: only trailing blanks can go.
    if (lone.empty() && line.find('\xFF') == std::string::npos) {
        size_t end = line.find_last_not_of(' ');
        line.resize(end == std::string::npos ? 0 : end + 1);
        return;
    }
    struct Unit { size_t at, len; bool lone_ff; };
    static std::vector<Unit> units;   // kept from line to line: no allocation per line
    units.clear();
    size_t keep = 0;                         // units up to the last non-blank character
    size_t next_lone = 0;
    for (size_t i = 0; i < line.size();) {
        unsigned char c = (unsigned char)line[i];
        size_t len = 1;
        bool character = true;
        if (c == 0xFF && i + 1 < line.size()) {
            unsigned char d = (unsigned char)line[i + 1];
            if (d == 0xFF) {
                len = 2;
            } else if (d == '.' || d == '_' || (d >= '0' && d <= '9')) {
                len = 2;
                character = false;
            }
        }
        while (next_lone < lone.size() && lone[next_lone] < i) next_lone++;
        bool is_lone = len == 2 && character && next_lone < lone.size() && lone[next_lone] == i;
        units.push_back(Unit{i, len, is_lone});
        if (character && c != ' ') keep = units.size();
        i += len;
    }
    static std::string out;
    out.clear();
    for (size_t u = 0; u < keep; u++) {
        const Unit& un = units[u];
        if (!un.lone_ff) {
            out.append(line, un.at, un.len);
            continue;
        }
        out += (char)0xFF;
        unsigned char next = u + 1 < keep ? (unsigned char)line[units[u + 1].at] : 0;
        if (next == 0xFF || next == '.' || next == '_' || (next >= '0' && next <= '9') || stored_wide_slot(next))
            out += (char)0xFF;
    }
    line.swap(out);
}

// Most lines are read without reader_line: a line of plain characters,
// escape pairs and doubled 0xFF characters that ends in CR or LF within 250
// columns and the room of a raw line is its own raw form, and its stored
// form is that up to its last character that is not a blank.  Such a line
// is inserted straight from the file buffer (a line that runs on into the
// next kilobyte is gathered in `held`).  Anything else (a tab, a NUL, a lone
// 0xFF, a line to be cut, the end of the file) is left to reader_line: the
// bytes taken so far go back to it through `held`, so it reads exactly what
// it would have read.  Returns true when a line was inserted.
static bool reader_fast_line(TextBuffer* text) {
    if (reader.back_count || reader.held_pos < reader.held_len || !reader.carry.empty()) return false;
    if (file_pos >= file_count && !reader_fill()) return false;
    if (reader.after_cr && file_buffer[file_pos] == '\n') {   // the LF of a CR LF
        file_pos++;
        reader.after_cr = false;
        if (file_pos >= file_count && !reader_fill()) return false;
    }
    unsigned char* seg = file_buffer + file_pos;   // the line's bytes in this kilobyte
    size_t n = (size_t)(file_count - file_pos);
    size_t kept = 0;                               // bytes of the line already in `held`
    size_t i = 0;
    int columns = 0;
    bool body = false;                             // past the leading blanks
    size_t body_bytes = 0;                         // bytes after the leading blanks
    size_t keep = 0;                               // end of the last character that is not a blank
    auto give_up = [&]() {
        // What was taken out of earlier kilobytes is read again first; this
        // kilobyte is left where the line starts in it.
        reader.held_pos = 0;
        reader.held_len = kept;
        return false;
    };
    for (;;) {
        if (i == n) {
            // The line goes on in the next kilobyte.
            if (kept + n > sizeof held) return give_up();
            std::memcpy(held + kept, seg, n);
            kept += n;
            file_pos = file_count;
            if (!reader_fill()) return give_up();
            seg = file_buffer;
            n = (size_t)file_count;
            i = 0;
            continue;
        }
        unsigned char c = seg[i];
        if (c == ' ' && !body) {
            size_t j = i + 1;
            while (j < n && seg[j] == ' ') j++;
            columns += (int)(j - i);
            if (columns > LINE_MAX_CHARS) return give_up();
            i = j;
            continue;
        }
        if (plain_byte(c)) {
            size_t j = i + 1 + plain_run(seg + i + 1, n - i - 1);
            columns += (int)(j - i);
            body_bytes += j - i;
            body = true;
            if (columns > LINE_MAX_CHARS || body_bytes > RAW_LINE_BYTES) return give_up();
            size_t last = j;
            while (last > i && seg[last - 1] == ' ') last--;
            if (last > i) keep = kept + last;
            i = j;
            continue;
        }
        if (c == 0xFF) {
            if (i + 1 == n) return give_up();       // a pair across two kilobytes
            unsigned char d = seg[i + 1];
            body = true;
            body_bytes += 2;
            if (d == 0xFF) {
                columns++;
                keep = kept + i + 2;
            } else if (!is_escape_code(d)) {
                return give_up();                   // a lone 0xFF
            }
            if (columns > LINE_MAX_CHARS || body_bytes > RAW_LINE_BYTES) return give_up();
            i += 2;
            continue;
        }
        if (c != '\r' && c != '\n') return give_up();   // a tab or a NUL
        break;
    }
    // seg[i] ends the line.
    unsigned char* raw = seg;
    if (kept) {
        std::memcpy(held + kept, seg, i);
        raw = held;
    }
    reader.after_cr = seg[i] == '\r';
    file_pos = (long)(seg - file_buffer) + (long)i + 1;
    line_insert_stored_n(text, 0, (const char*)raw, keep);
    return true;
}

// A character or block device (a terminal, /dev/zero, a disk) is no text:
// reading it would wait for keys or never end.  Files and pipes are read.
static bool is_device(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

// The whole file into `bytes`; false after a read error.
static bool file_read_all(int h, std::vector<unsigned char>& bytes) {
    long length = dos_file_length(h);
    if (length > 0) bytes.reserve((size_t)length);
    for (;;) {
        long n = dos_read(h, file_buffer, FILE_BUFFER_SIZE);
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.insert(bytes.end(), file_buffer, file_buffer + n);
    }
}

static LineEnd first_line_end(const std::vector<unsigned char>& b) {
    for (size_t i = 0; i < b.size(); ++i) {
        if (b[i] == '\n') return LineEnd::lf;
        if (b[i] == '\r') return i + 1 < b.size() && b[i + 1] != '\n' ? LineEnd::cr : LineEnd::crlf;
    }
    return LineEnd::crlf;
}

// Once per load, on the message line: what the file holds that its lines,
// once edited, do not give back as they were (an unedited line is saved
// with its bytes), and the bytes that are shown as placeholders.
static void load_report_show(const LoadReport& r) {
    std::string ru = CP866("Внимание:"), en = "Note:";
    auto item = [&](long count, const char* r_text, const char* e_text) {
        if (!count) return;
        ru += " ";
        ru += CP866(r_text);
        ru += " " + std::to_string(count) + ";";
        en += std::string(" ") + e_text + " " + std::to_string(count) + ";";
    };
    item(r.invalid, "ошибочных байтов", "bad bytes");
    item(r.lost, "символов заменено на ?", "characters became ?");
    item(r.tabs, "табуляций", "tabs");
    item(r.long_lines, "длинных строк разрезано", "long lines cut");
    item(r.nuls, "байтов NUL", "NUL bytes");
    ru += CP866(" исправленные строки запишутся без них");
    en += " lines you edit are saved without them";
    // A note, not a question: the lines keep their bytes until edited.
    notice_message_line(pick_message(ru.c_str(), en.c_str()));
}

int text_load(TextBuffer* text, const char* path) {
    if (!path) path = "";
    if (run_state.startup_done)
        show_busy(CP866("ЧТЕНИЕ.ЖДИ"), "READING.WAIT", CP866("Подождите. Загружается файл "),
                  "Wait a minute. File is reading ", path);
    int h = -1;
    // The new text of a save that was cut off may be taken instead.
    std::string source = file_guard_recovery(text, path);
    bool recovered = source != path;
    if (*path && !dos_is_directory(path) && !is_device(path)) h = dos_open(source.c_str(), DOS_READ);
    if (h < 0) {
        message_with_name(CP866("Нет такого файла "), "No such file ", path);
        return 0;
    }
    file_handle = h;
    bool ok = true;
    const uint64_t in_use_start = dos_mem_in_use();
    LoadReport report;
    FileForm form;
    bool escapes = false;   // read by the reader of this program's own CP866 files
    try {
        ErrorFrame frame;
        text_clear(text);
        // A block marked in the old lines has nothing left to stand on.
        text->block_mode = 0;
        // The whole file first: its encoding is guessed from all of it.
        std::vector<unsigned char> bytes;
        if (!file_read_all(h, bytes)) ok = false;
        form.encoding = encoding_state.forced >= 0 ? (TextEncoding)encoding_state.forced
                                            : encoding_detect(bytes.data(), bytes.size());
        if (ok && !(form.encoding == TextEncoding::cp866 && !bytes.empty() && std::memchr(bytes.data(), 0xFF, bytes.size()))) {
            encoding_load_lines(text, bytes.data(), bytes.size(), form, report);
        } else if (ok) {
            escapes = true;
            // A CP866 file with attribute escapes: read as this program
            // always read its files.
            form.line_end = first_line_end(bytes);
            text_form_set(text, form);
            text_originals_clear(text);
            if (dos_seek(h, 0, 0) < 0) ok = false;
        }
        std::vector<unsigned char>().swap(bytes);
        reader_reset();
        std::string line;
        std::vector<size_t> lone;
        for (; ok && escapes;) {
            if (!reader_fast_line(text)) {
                if (!reader_line(line, lone)) break;
                line_tidy(line, lone);
                line_insert_stored(text, 0, line.c_str());
            }
            text_next(text);
        }
        if (reader.failed) ok = false;
    } catch (const ErrorRaised&) {
        long done = escapes ? dos_seek(h, 0, 1) : (long)encoding_state.load_done;
        uint64_t needed = load_memory_needed(in_use_start, dos_mem_in_use(), done, dos_file_length(h));
        dos_close(h);
        file_handle = -1;
        text_clear(text);
        reader_reset();
        load_memory_notice(needed);
        return 0;
    }
    dos_close(h);
    file_handle = -1;
    text_move_top(text);
    text->row = 0;
    text->column = 0;
    if (!ok) {
        // A read error part way: half a text must not pass for the file.
        text_clear(text);
        message_with_name(CP866("Нет такого файла "), "No such file ", path);
        return 0;
    }
    if (report.any()) load_report_show(report);
    file_guard_loaded(text, path);
    return recovered ? 2 : 1;
}

// ------------------------------------------------------------ writing
static const char* const month_names_ru_utf8[12] = {
    "янв", "фев", "мар", "апр", "май", "июн", "июл", "фвг", "сен", "окт", "ноя", "дек"};
static const char* const month_names_en[12] = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

static const char* month_name(int month) {
    if (month < 1 || month > 12) month = 1;
    return settings.message_language ? CP866(month_names_ru_utf8[month - 1]) : month_names_en[month - 1];
}

static bool writer_failed = false;

static void writer_flush() {
    if (file_pos > 0 && !writer_failed) {
        long n = dos_write(file_handle, file_buffer, file_pos);
        if (n != file_pos) writer_failed = true;
    }
    file_pos = 0;
}

// Copies n bytes into the buffer, handing it to DOS whenever it is full.
static void writer_put(const char* p, size_t n) {
    while (n) {
        size_t room = FILE_BUFFER_SIZE - (size_t)file_pos;
        size_t k = n < room ? n : room;
        std::memcpy(file_buffer + file_pos, p, k);
        file_pos += (long)k;
        p += k;
        n -= k;
        if (file_pos == FILE_BUFFER_SIZE) writer_flush();
    }
}

// n blanks into the buffer (a line's indent).
static void writer_blanks(size_t n) {
    while (n) {
        size_t room = FILE_BUFFER_SIZE - (size_t)file_pos;
        size_t k = n < room ? n : room;
        std::memset(file_buffer + file_pos, ' ', k);
        file_pos += (long)k;
        n -= k;
        if (file_pos == FILE_BUFFER_SIZE) writer_flush();
    }
}

// Fills the date and time stamps in `s` (n bytes, a copy of the stored text
// after the indent: the line in memory is not touched) and returns its new
// length.  The patterns are matched on the characters of the line: an
// escape pair takes no place in them and stays where it is, a doubled 0xFF
// is one character.  Only a line that holds a '<' can hold a stamp.
static size_t writer_stamps(char* s, size_t n, const DosDateTime& now) {
    if (!std::memchr(s, '<', n)) return n;
    // Where each character starts and how many bytes it takes.
    static std::vector<uint16_t> at;
    static std::vector<uint8_t> len;
    at.clear();
    len.clear();
    for (size_t i = 0; i < n;) {
        unsigned char c = (unsigned char)s[i];
        if (c == 0xFF && i + 1 < n) {
            unsigned char d = (unsigned char)s[i + 1];
            if (d != 0xFF) {   // an escape pair: no character
                i += 2;
                continue;
            }
            at.push_back((uint16_t)i);
            len.push_back(2);
            i += 2;
            continue;
        }
        at.push_back((uint16_t)i);
        len.push_back(1);
        i++;
    }
    size_t count = at.size();
    // The characters, stamped one pattern after the other as they are met
    // (a '<' that a stamp overwrote starts none).
    static std::vector<char> chars;
    static std::vector<bool> stamped;
    chars.resize(count);
    stamped.assign(count, false);
    for (size_t k = 0; k < count; k++) chars[k] = len[k] == 1 ? s[at[k]] : (char)0xFF;
    bool any = false;
    for (size_t k = 0; k < count; k++) {
        if (chars[k] != '<') continue;
        char stamp[40];
        size_t width = 0;
        if (k + 12 < count && chars[k + 3] == '-' && chars[k + 7] == '-' && chars[k + 12] == '>') {
            int year = now.year < 0 ? 0 : now.year % 10000;
            std::snprintf(stamp, sizeof stamp, "%2d-%3s-%4d", now.day % 100, month_name(now.month), year);
            width = 11;
        } else if (k + 9 < count && chars[k + 3] == ':' && chars[k + 6] == ':' && chars[k + 9] == '>') {
            std::snprintf(stamp, sizeof stamp, "%2d:%2d:%2d", now.hour % 100, now.minute % 100,
                          now.second % 100);
            width = 8;
        }
        for (size_t j = 0; j < width; j++) {
            chars[k + 1 + j] = stamp[j];
            stamped[k + 1 + j] = true;
            any = true;
        }
    }
    if (!any) return n;
    // A stamp character is never 0xFF, so the line only gets shorter: it is
    // rewritten in place from the front, the escapes as they are.
    size_t out = 0, in = 0;
    for (size_t k = 0; k <= count; k++) {
        size_t start = k < count ? at[k] : n;
        std::memmove(s + out, s + in, start - in);
        out += start - in;
        if (k == count) break;
        if (stamped[k]) {
            s[out++] = chars[k];
        } else {
            std::memmove(s + out, s + start, len[k]);
            out += len[k];
        }
        in = start + len[k];
    }
    return out;
}

// One line with CR LF into the buffer: the indent as blanks, then the
// stored text as it is, its stamps filled in.
static void writer_line(size_t indent, char* stored, size_t n, const DosDateTime& now) {
    writer_blanks(indent);
    n = writer_stamps(stored, n, now);
    stored[n] = '\r';
    stored[n + 1] = '\n';
    writer_put(stored, n + 2);
}

// The longest name part before the extension that the save accepts.
enum { SAVE_NAME_MAX = 4090 };

// The extension dot of the last path component: the first '.' followed by
// neither '.' nor '/', not the first character of the component (a hidden
// file's leading dot).  npos when none.
static size_t extension_dot(const std::string& p) {
    size_t start = p.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    for (size_t i = start; i < p.size(); i++) {
        if (p[i] != '.') continue;
        if (i == start) continue;
        char next = i + 1 < p.size() ? p[i + 1] : 0;
        if (next == '.' || next == '/') continue;
        return i;
    }
    return std::string::npos;
}

static bool names_from(const std::string& target, SaveNames& names) {
    size_t dot = extension_dot(target);
    std::string base = dot == std::string::npos ? target : target.substr(0, dot);
    // A file that itself has the backup's name (NOTES.bak) would be its own
    // backup: its backup is named after the whole name instead.
    if (target == base + ".bak" || target == base + ".$$$") base = target;
    if (base.size() > SAVE_NAME_MAX) return false;
    names.target = target;
    names.backup = base + ".bak";
    names.temporary = target + ".";
    return true;
}

bool text_save_names(const char* path, SaveNames& names) {
    // Host names keep their blanks: the file saved is the file named.
    return names_from(path ? path : "", names);
}

// A target that is a symbolic link is written through: the file it points
// to is replaced (its backup and temporary lie beside it), the link stays.
// Only a link of the user's own (or root's, or the owner's of its
// directory) is followed; one that someone else planted is refused.
static bool names_follow_link(SaveNames& names) {
    DosFileInfo info = dos_file_info(names.target.c_str());
    if (!info.link) return true;
    uint32_t dir_owner = 0, dir_mode = 0;
    dos_directory_info(dos_directory_of(names.target).c_str(), dir_owner, dir_mode);
    uint32_t me = dos_user_id();
    if (info.link_owner != me && info.link_owner != 0 && info.link_owner != dir_owner) return false;
    char* real = realpath(names.target.c_str(), nullptr);
    if (!real) return true;   // a dangling link: the link itself is replaced
    SaveNames resolved;
    if (names_from(real, resolved)) names = resolved;
    std::free(real);
    return true;
}

int text_save(TextBuffer* text, const char* path) {
    if (!path) path = "";
    show_busy(CP866("ЗАПИСЬ.ЖДИ"), "WRITING.WAIT", CP866("Подождите. Записывается файл "),
              "Wait a minute. File is being saved ", path);
    SaveNames names;
    if (!text_save_names(path, names)) {
        notice_wait_key(CP866("Слишком длинное имя файла"), "Too long file name");
        return 0;
    }
    if (*path == 0 || !names_follow_link(names) || dos_is_directory(names.target.c_str())) {
        message_with_name(CP866("Не могу создать файл "), "Cannot create such file ", path);
        return 0;
    }
    FileForm form = text_form(text);
    if (long n = encoding_unwritable(text, form)) {
        // Nothing is replaced without the user's word.
        std::string ru = std::to_string(n) + CP866(" символов нет в ") + encoding_name(form.encoding) +
                         CP866(". ВВОД-записать похожие, ESC-не записывать");
        std::string en = std::to_string(n) + " characters are not in " + encoding_name(form.encoding) +
                         ". ENTER-write look-alikes, ESC-do not write";
        if (notice_wait_key(ru.c_str(), en.c_str()) != -28) return 0;
    }
    if (!file_guard_before_save(text, names.target)) return 0;
    // The new text goes into a temporary file of its own beside the target
    // (a name no one can guess, made exclusively, no link followed).
    DosSafeSave safe;
    dos_safe_clean(names.backup.c_str());
    if (dos_safe_begin(safe, names.target.c_str(), names.backup.c_str()) != 0) {
        message_with_name(CP866("Не могу создать файл "), "Cannot create such file ", path);
        return 0;
    }
    int h = safe.handle;
    file_handle = h;
    file_pos = 0;
    writer_failed = false;
    int32_t saved_line = text_line_no(text);
    DosDateTime now = dos_get_datetime();
    text_move_top(text);
    static char stored[ENCODE_BUFFER_SIZE + 8];   // room for CR LF after the longest line
    // CP866 with CR LF is the stored form as it is; any other form is
    // converted line by line.  A line as it was read goes out as its bytes.
    bool native = form.encoding == TextEncoding::cp866 && form.line_end == LineEnd::crlf;
    if (form.bom && form.encoding == TextEncoding::utf8) writer_put("\xEF\xBB\xBF", 3);
    static std::string converted;
    long replaced = 0;
    while (text_has_line(text) && !writer_failed) {
        int count = 0;
        if (const std::string* original = text_original_bytes(text->cur_line, text, count)) {
            writer_put(original->data(), original->size());
            while (count-- > 0) text_next(text);
            continue;
        }
        stored[0] = 0;
        line_get_stored(text, stored);
        size_t n = std::strlen(stored);
        if (native && !std::memchr(stored, 0xFF, n)) {
            writer_line((size_t)line_indent(text), stored, n, now);
        } else {
            // the stamps may make the line shorter (a doubled 0xFF is one
            // character of a stamp)
            stored[writer_stamps(stored, n, now)] = 0;
            converted.clear();
            encoding_line_out(form, line_indent(text), stored, converted, replaced);
            writer_put(converted.data(), converted.size());
        }
        text_next(text);
    }
    writer_flush();
    text_goto(text, saved_line);
    file_handle = -1;
    // The new file must be whole on the disk before it takes the name; a
    // failure removes it, so a full disk is not left full.
    if (writer_failed || dos_flush(h) != 0) {
        dos_safe_abandon(safe);
        notice_wait_key(CP866("Исчерпано место на диске"), "No disk space");
        return 0;
    }
    // One rename puts it in place: the name always holds a whole old or a
    // whole new file; the backup is a second name (or a copy) of the old.
    if (dos_safe_commit(safe) < 0) {
        message_with_name(CP866("Не могу создать файл "), "Cannot create such file ", path);
        return 0;
    }
    text_form_set(text, form);
    file_guard_saved(text, names.target);
    return 1;
}
