// The host's side of a text file: its encoding (CP866, UTF-8, CP1251,
// KOI8-R), its line ends (CR LF, LF, CR), a UTF-8 byte-order mark, and the
// exact bytes of the lines that the stored form cannot give back as they
// were (trailing blanks, tabs, a line longer than 250 characters, a last
// line without a line end ...), so that a save writes every line the user
// has not changed byte for byte as it was read.
//
// Font and underline marks in a UTF-8 file are code points of the private
// use area: U+E030..U+E037 font 0..7, U+E05F underline on, U+E02E
// underline off (the CP866 escape 0xFF c becomes U+E000 + c).  A text
// without marks is plain UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TextBuffer;
struct LineNode;

enum class TextEncoding : uint8_t { cp866, utf8, cp1251, koi8r };
enum class LineEnd : uint8_t { crlf, lf, cr };

// What a file was read as and will be written as.
struct FileForm {
    TextEncoding encoding = TextEncoding::cp866;
    LineEnd line_end = LineEnd::crlf;
    bool bom = false;
};

// The form of a window's text (the defaults for a text never loaded: see
// encoding_new_text_form).
FileForm text_form(const TextBuffer* text);
void text_form_set(const TextBuffer* text, const FileForm& form);
// The few characters the status line shows: "UTF-8 LF", "866 CRLF" ...
std::string text_form_label(const TextBuffer* text);

// The form of a new text: UTF-8 with LF when the locale (LC_ALL, LC_CTYPE,
// LANG, the first one set) named UTF-8 at encoding_use_locale (the
// program's start), else CP866 with CR LF.
FileForm encoding_new_text_form();
void encoding_use_locale();

// The encoding state of the run: the encoding the user asked for
// (--encoding=, the reload command; -1 for a guess), and how many bytes of
// the file encoding_load_lines has made into lines (what a load that ran
// out of memory had read).
struct EncodingState {
    int forced = -1;
    size_t load_done = 0;
};
extern EncodingState encoding_state;
// "utf-8", "cp866", "cp1251", "koi8-r" (also "utf8", "866", "1251",
// "koi8r", "windows-1251", "ibm866", any case) or "auto" (-1).  False for
// any other name.
bool encoding_parse(const char* name, int& out);
const char* encoding_name(TextEncoding e);

// The guess: pure ASCII and valid UTF-8 (a few stray bytes allowed) are
// UTF-8; otherwise the letter statistics choose CP866, CP1251 or KOI8-R;
// what they cannot settle is CP866.
TextEncoding encoding_detect(const unsigned char* p, size_t n);
bool encoding_is_ascii(const unsigned char* p, size_t n);

// What a load met that a save cannot give back unchanged once the lines
// are edited, or at all.
struct LoadReport {
    long tabs = 0, long_lines = 0, nuls = 0, invalid = 0, lost = 0, wide = 0;
    bool any() const { return tabs || long_lines || nuls || invalid || lost; }
};

// The lines of `bytes` (a whole file, read as form.encoding) into `text`
// (which is empty), cursor after the last line.  The lines that would not
// come back as they were are remembered with their bytes.
void encoding_load_lines(TextBuffer* text, const unsigned char* bytes, size_t n, FileForm& form,
                         LoadReport& report);

// Forgets the remembered bytes of a text's lines (a new load, another
// encoding).
void text_originals_clear(const TextBuffer* text);
// When the line at `node` and the `count - 1` after it are as they were
// read, the file's bytes for them (their line ends included); else null.
const std::string* text_original_bytes(const LineNode* node, const TextBuffer* text, int& count);

// One stored line (indent blanks first) in the form's encoding, its line end
// after it, appended to `out`.  `replaced` counts the characters the
// encoding cannot hold, written as their look-alikes; marks written to an
// 8-bit code page other than CP866 are dropped and counted as well.
void encoding_line_out(const FileForm& form, int indent, const char* stored, std::string& out,
                       long& replaced);
// How many characters of the text the form's encoding cannot hold.
long encoding_unwritable(TextBuffer* text, const FileForm& form);

// One code point in UTF-8 (WIDE_RAW_BYTE + b as the byte b) appended to
// `out`; one UTF-8 sequence at p (n bytes left): its code point and length,
// -1 (length 1) for a byte that starts no valid sequence.
void utf8_put(std::string& out, uint32_t code_point);
long utf8_next(const unsigned char* p, size_t n, int& len);
