// The terminal input decoder: byte sequences of real terminals and the PC
// keystrokes they must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal_decode.h"

namespace {

const uint8_t S = SHIFT_LEFT, C = SHIFT_CTRL, A = SHIFT_ALT;

// The part of a keystroke that most tables state. The code point is not among these fields, so it
// has a test of its own at the end.
struct K { int scan, ch, shift; };

// Both lists are turned into text in the same form, so a failed comparison prints the complete
// expected and actual keystrokes. The two overloads must format alike, or equal lists would
// differ.
std::string show(const std::vector<Keystroke>& ks) {
    std::string s;
    for (const auto& k : ks) s += "(" + std::to_string(k.scan) + "," + std::to_string(k.ch) + "," + std::to_string(k.shift) + ")";
    return s;
}

std::string show(const std::vector<K>& ks) {
    std::string s;
    for (const auto& k : ks) s += "(" + std::to_string(k.scan) + "," + std::to_string(k.ch) + "," + std::to_string(k.shift) + ")";
    return s;
}

// The timeout stands for silence on the line after the last byte. It settles input that could
// still go on, such as a lone ESC, which feeding alone leaves pending.
std::vector<Keystroke> decode(const std::string& bytes, TermFlavour flavour = TERM_FLAVOUR_XTERM, bool timeout = true) {
    TermDecoder d;
    d.flavour = flavour;
    std::vector<Keystroke> out;
    term_decoder_feed(d, bytes, out);
    if (timeout) term_decoder_timeout(d, out);
    return out;
}

struct Case { const char* what; std::string bytes; std::vector<K> keys; };

// Every case gets a fresh decoder, because the decoder remembers things between keys, such as an
// open paste or the last letter's alphabet. In the second pass one decoder takes single bytes and
// the timeout comes only at the end, so a sequence in pieces has to give the same keys as a whole
// one.
void run(const std::vector<Case>& cases, TermFlavour flavour = TERM_FLAVOUR_XTERM) {
    for (const auto& c : cases) {
        // Whole, and byte by byte as a slow line delivers it.
        EXPECT_EQ(show(decode(c.bytes, flavour)), show(c.keys)) << c.what;
        TermDecoder d;
        d.flavour = flavour;
        std::vector<Keystroke> out;
        for (char b : c.bytes) term_decoder_feed(d, std::string(1, b), out);
        term_decoder_timeout(d, out);
        EXPECT_EQ(show(out), show(c.keys)) << c.what << " (byte by byte)";
    }
}

// The scan code is the key's place on a US keyboard, and Shift is worked out from the character:
// '1' and '!' share scan code 2 and differ in the flag. CR is ENTER and LF is CTRL-ENTER. For
// BACKSPACE the two codes change places: byte 0x7F gives character 8, and byte 8 gives 0x7F with
// CTRL.
TEST(TerminalDecode, PlainAndControlCharacters) {
    // The zero byte is built with a length, since a string made from the literal "\0" would be
    // empty and the case would test nothing.
    run({
        {"letter", "q", {{16, 'q', 0}}},
        {"capital", "Q", {{16, 'Q', S}}},
        {"digit", "1", {{2, '1', 0}}},
        {"shifted digit", "!", {{2, '!', S}}},
        {"punctuation", ";'`\\,./", {{39, ';', 0}, {40, '\'', 0}, {41, '`', 0}, {43, '\\', 0}, {51, ',', 0}, {52, '.', 0}, {53, '/', 0}}},
        {"shifted punctuation", "{}:\"~|<>?_+", {{26, '{', S}, {27, '}', S}, {39, ':', S}, {40, '"', S}, {41, '~', S}, {43, '|', S}, {51, '<', S}, {52, '>', S}, {53, '?', S}, {12, '_', S}, {13, '+', S}}},
        {"space", " ", {{57, ' ', 0}}},
        {"ENTER", "\r", {{28, 13, 0}}},
        {"CTRL-ENTER (LF)", "\n", {{28, 10, C}}},
        {"TAB", "\t", {{15, 9, 0}}},
        {"BACKSPACE (DEL)", "\x7f", {{14, 8, 0}}},
        {"CTRL-BACKSPACE (BS)", "\x08", {{14, 0x7f, C}}},
        {"CTRL-A", "\x01", {{30, 1, C}}},
        {"CTRL-Q", "\x11", {{16, 17, C}}},
        {"CTRL-Z", "\x1a", {{44, 26, C}}},
        {"CTRL-@", std::string(1, '\0'), {{3, 0, C}}},
        {"CTRL-\\ ] ^ _", "\x1c\x1d\x1e\x1f", {{43, 0x1c, C}, {27, 0x1d, C}, {7, 0x1e, C}, {12, 0x1f, C}}},
    });
}

TEST(TerminalDecode, CyrillicArrivesAsCp866WithItsKey) {
    // The scan code is that of the key carrying the letter in the Russian layout, so й reports the
    // Q key, 16. Characters that CP866 has but no key carries come with scan code 0. In the
    // invalid input the lead byte \xc3 is not followed by a continuation byte: it is dropped
    // alone, and the '(' after it still counts as a key.
    run({
        {"й", "\xd0\xb9", {{16, 0xA9, 0}}},
        {"Й", "\xd0\x99", {{16, 0x89, S}}},
        {"ф", "\xd1\x84", {{30, 0xE4, 0}}},
        {"я", "\xd1\x8f", {{44, 0xEF, 0}}},
        {"ё", "\xd1\x91", {{41, 0xF1, 0}}},
        {"Ё", "\xd0\x81", {{41, 0xF0, S}}},
        {"ъ", "\xd1\x8a", {{27, 0xEA, 0}}},
        {"ю", "\xd1\x8e", {{52, 0xEE, 0}}},
        {"№ has no key", "\xe2\x84\x96", {{0, 0xFC, 0}}},
        {"box drawing", "\xe2\x95\x90", {{0, 0xCD, 0}}},
        {"no CP866 form: '?' with the character beside it", "\xe2\x82\xac", {{0, '?', 0}}},
        {"a PC glyph of a control code is not a command", "\xe2\x98\xba", {}},
        {"invalid UTF-8 dropped, the rest kept", "\xff" "a\xc3(b", {{30, 'a', 0}, {10, '(', S}, {48, 'b', 0}}},
        {"unfinished UTF-8 dropped at the timeout", "\xd0", {}},
    });
}

// Punctuation typed on a terminal whose own layout is Russian (its last
// letter was Cyrillic) is what the user wants: scan code 0, so that the
// program's Cyrillic layout leaves it alone.  After a Latin letter it is a
// key of the US layout again.
TEST(TerminalDecode, PunctuationAfterCyrillicLettersStaysItself) {
    // After я the comma has scan code 0 instead of 51, while space and digits keep their keys. The
    // alphabet remembered is that of the last letter, so 'a' brings 51 back. With ALT the comma is
    // 51 even after я, since a command depends on the key and not on the character.
    run({
        {"comma and full stop after a Cyrillic letter", "\xd1\x8f, .",
         {{44, 0xEF, 0}, {0, ',', 0}, {57, ' ', 0}, {0, '.', 0}}},
        {"the rest of the Russian layout's punctuation", "\xd1\x8f\";%:?/\\",
         {{44, 0xEF, 0}, {0, '"', 0}, {0, ';', 0}, {0, '%', 0}, {0, ':', 0}, {0, '?', 0}, {0, '/', 0}, {0, '\\', 0}}},
        {"digits keep their keys", "\xd1\x8f" "1", {{44, 0xEF, 0}, {2, '1', 0}}},
        {"a Latin letter brings the US keys back", "\xd1\x8f" "a,", {{44, 0xEF, 0}, {30, 'a', 0}, {51, ',', 0}}},
        {"without a Cyrillic letter: the US key", ",", {{51, ',', 0}}},
        {"CTRL and ALT keys are commands", "\xd1\x8f\x1b,", {{44, 0xEF, 0}, {51, 0, A}}},
    });
}

// ESC before a character means ALT, and the keystroke then has character 0. The ALT digits have
// scan codes of their own, 120 for '1' to 129 for '0', and not those of the plain keys. ESC with
// '[' or 'O' may also open a longer sequence, so only the timeout turns it into ALT with that key.
TEST(TerminalDecode, EscAndAltPrefix) {
    run({
        {"lone ESC after the timeout", "\x1b", {{1, 27, 0}}},
        {"ALT-q", "\x1bq", {{16, 0, A}}},
        {"ALT-Q", "\x1bQ", {{16, 0, A | S}}},
        {"ALT-1 .. ALT-0", "\x1b" "1\x1b" "0", {{120, 0, A}, {129, 0, A}}},
        {"ALT-minus ALT-equals", "\x1b-\x1b=", {{130, 0, A}, {131, 0, A}}},
        {"ALT-slash", "\x1b/", {{53, 0, A}}},
        {"ALT-BACKSPACE", "\x1b\x7f", {{14, 0, A}}},
        {"ALT-ENTER", "\x1b\r", {{28, 0, A}}},
        {"ALT-й is the Q key", "\x1b\xd0\xb9", {{16, 0, A}}},
        {"CTRL-ALT-A", "\x1b\x01", {{30, 0, C | A}}},
        {"ESC ESC that came together: two ESC keys", "\x1b\x1b", {{1, 27, 0}, {1, 27, 0}}},
        {"ESC then a letter typed later is ALT", "\x1b" "a", {{30, 0, A}}},
        {"ALT-[ when nothing follows", "\x1b[", {{26, 0, A}}},
        {"ALT-O when nothing follows", "\x1bO", {{24, 0, A | S}}},
        {"ALT with a cursor key (ESC ESC CSI)", "\x1b\x1b[D", {{155, 0, A}}},
        {"ESC ESC then a letter: ESC and ALT-letter", "\x1b\x1bx", {{1, 27, 0}, {45, 0, A}}},
    });
}

// The second parameter is 1 plus the modifier bits, Shift 1, ALT 2, CTRL 4 and meta 8, so 5 is
// CTRL and 9 is taken as ALT. Function keys change their scan code with the modifier: F1 is 59,
// with Shift 84, with CTRL 94 and with ALT 104, and the others count up from there, so SHIFT-F3 is
// 84 + 2 = 86.
TEST(TerminalDecode, XtermFunctionAndCursorKeys) {
    // A shifted cursor key keeps its scan code and gets the flag, whereas CTRL with Left changes
    // 75 to 115. Digits of the application keypad share scan codes with the cursor keys, and their
    // character and the NumLock flag tell them apart.
    run({
        {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {{59, 0, 0}, {60, 0, 0}, {61, 0, 0}, {62, 0, 0}}},
        {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {{63, 0, 0}, {64, 0, 0}, {65, 0, 0}, {66, 0, 0}, {67, 0, 0}, {68, 0, 0}}},
        {"SHIFT-F3", "\x1b[1;2R", {{86, 0, S}}},
        {"SHIFT-F10", "\x1b[21;2~", {{93, 0, S}}},
        {"CTRL-F1", "\x1b[1;5P", {{94, 0, C}}},
        {"CTRL-F9", "\x1b[20;5~", {{102, 0, C}}},
        {"ALT-F10", "\x1b[21;3~", {{113, 0, A}}},
        {"ALT-F1 (meta bit)", "\x1b[1;9P", {{104, 0, A}}},
        {"F11 F12", "\x1b[23~\x1b[24~", {{133, 0, 0}, {134, 0, 0}}},
        {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F", {{72, 0, 0}, {80, 0, 0}, {77, 0, 0}, {75, 0, 0}, {71, 0, 0}, {79, 0, 0}}},
        {"application cursor keys", "\x1bOA\x1bOD\x1bOH\x1bOF", {{72, 0, 0}, {75, 0, 0}, {71, 0, 0}, {79, 0, 0}}},
        {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~", {{82, 0, 0}, {83, 0, 0}, {73, 0, 0}, {81, 0, 0}, {71, 0, 0}, {79, 0, 0}}},
        {"CTRL-LEFT CTRL-RIGHT", "\x1b[1;5D\x1b[1;5C", {{115, 0, C}, {116, 0, C}}},
        {"CTRL-HOME CTRL-END", "\x1b[1;5H\x1b[1;5F", {{119, 0, C}, {117, 0, C}}},
        {"CTRL-PGUP CTRL-PGDN", "\x1b[5;5~\x1b[6;5~", {{132, 0, C}, {118, 0, C}}},
        {"shifted cursor keys are the keypad with Shift", "\x1b[1;2A\x1b[1;2D\x1b[2;2~\x1b[3;2~", {{72, 0, S}, {75, 0, S}, {82, 0, S}, {83, 0, S}}},
        {"SHIFT-TAB", "\x1b[Z", {{15, 0, S}}},
        {"keypad 5", "\x1b[E", {{76, 0, 0}}},
        {"keypad minus plus star (application keypad)", "\x1bOm\x1bOk\x1bOj", {{74, '-', 0}, {78, '+', 0}, {55, '*', 0}}},
        {"keypad digits (application keypad)", "\x1bOw\x1bOp\x1bOn", {{71, '7', SHIFT_NUMLOCK}, {82, '0', SHIFT_NUMLOCK}, {83, '.', SHIFT_NUMLOCK}}},
        {"keypad ENTER", "\x1bOM", {{28, 13, 0}}},
    });
}

TEST(TerminalDecode, RxvtAndLinuxConsoleForms) {
    // The flavour decides what the same bytes mean: "\x1b[23~" is F11, 133, for xterm but
    // SHIFT-F1, 84, here. The numbers have gaps at 27 and 30, so the function key cannot be had by
    // plain subtraction.
    std::vector<Case> shared = {
        {"SHIFT-F1 SHIFT-F2 as F11 F12", "\x1b[23~\x1b[24~", {{84, 0, S}, {85, 0, S}}},
        {"SHIFT-F3..SHIFT-F10", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
         {{86, 0, S}, {87, 0, S}, {88, 0, S}, {89, 0, S}, {90, 0, S}, {91, 0, S}, {92, 0, S}, {93, 0, S}}},
        {"F1-F4 VT220 tilde form", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {{59, 0, 0}, {60, 0, 0}, {61, 0, 0}, {62, 0, 0}}},
        {"rxvt Home End", "\x1b[7~\x1b[8~", {{71, 0, 0}, {79, 0, 0}}},
    };
    run(shared, TERM_FLAVOUR_RXVT);
    run(shared, TERM_FLAVOUR_LINUX);
    // rxvt puts the modifier into the final byte: a small letter after '[' is Shift, a small
    // letter after 'O' is CTRL, '$' is Shift and '^' is CTRL. There is no modifier parameter to
    // read.
    run({
        {"rxvt SHIFT-cursor", "\x1b[a\x1b[d", {{72, 0, S}, {75, 0, S}}},
        {"rxvt CTRL-cursor", "\x1bOd\x1bOc", {{115, 0, C}, {116, 0, C}}},
        {"rxvt SHIFT-INS with $", "\x1b[2$", {{82, 0, S}}},
        {"rxvt CTRL-PGDN with ^", "\x1b[6^", {{118, 0, C}}},
        {"rxvt CTRL-F1 with ^", "\x1b[11^", {{94, 0, C}}},
    }, TERM_FLAVOUR_RXVT);
    // The second '[' belongs to the sequence, although it would end an ordinary CSI sequence.
    // Taken as the end, it would leave the 'A' behind as a typed letter.
    run({
        {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[E", {{59, 0, 0}, {60, 0, 0}, {63, 0, 0}}},
        {"Linux console keypad 5", "\x1b[G", {{76, 0, 0}}},
    }, TERM_FLAVOUR_LINUX);
}

// In the "u" form the first number is the character's code point and the second is 1 plus the
// modifier bits, where CapsLock is 64 and NumLock 128. So 66 is Shift with CapsLock, and the two
// cancel out to a small 'q'. A ":3" after the modifiers marks a key release, which gives no
// keystroke. The modifyOtherKeys form begins with 27 and has the modifiers before the code point.
TEST(TerminalDecode, KittyProtocolAndModifyOtherKeys) {
    run({
        {"plain letter", "\x1b[113u", {{16, 'q', 0}}},
        {"SHIFT letter", "\x1b[113;2u", {{16, 'Q', S}}},
        {"CapsLock letter", "\x1b[113;65u", {{16, 'Q', SHIFT_CAPSLOCK}}},
        {"SHIFT with CapsLock", "\x1b[113;66u", {{16, 'q', S | SHIFT_CAPSLOCK}}},
        {"SHIFT digit", "\x1b[49;2u", {{2, '!', S}}},
        {"CTRL-Q", "\x1b[113;5u", {{16, 17, C}}},
        {"ALT-Q", "\x1b[113;3u", {{16, 0, A}}},
        {"CTRL-SHIFT-ALT digits: ALT wins", "\x1b[50;8u", {{121, 0, S | C | A}}},
        {"CTRL-digit has no PC keystroke", "\x1b[51;5u", {}},
        {"Cyrillic key with CapsLock", "\x1b[1081;65u", {{16, 0x89, SHIFT_CAPSLOCK}}},
        {"ENTER SHIFT-ENTER CTRL-ENTER", "\x1b[13u\x1b[13;2u\x1b[13;5u", {{28, 13, 0}, {28, 13, S}, {28, 10, C}}},
        {"SHIFT-BACKSPACE", "\x1b[127;2u", {{14, 8, S}}},
        {"ESC", "\x1b[27u", {{1, 27, 0}}},
        {"TAB SHIFT-TAB", "\x1b[9u\x1b[9;2u", {{15, 9, 0}, {15, 0, S}}},
        {"keypad minus and plus", "\x1b[57412u\x1b[57413;2u", {{74, '-', 0}, {78, '+', S}}},
        {"keypad 8 with NumLock", "\x1b[57407;129u", {{72, '8', SHIFT_NUMLOCK}}},
        {"keypad Up (NumLock off)", "\x1b[57419u", {{72, 0, 0}}},
        {"grey Up with NumLock on stays a cursor key", "\x1b[1;129A", {{72, 0, 0}}},
        {"key release dropped", "\x1b[113;1:3u", {}},
        {"lone Shift key dropped", "\x1b[57441;2u", {}},
        {"CapsLock key dropped", "\x1b[57358u", {}},
        {"F3 as kitty sends it", "\x1b[13~", {{61, 0, 0}}},
        {"modifyOtherKeys CTRL-q", "\x1b[27;5;113~", {{16, 17, C}}},
        {"modifyOtherKeys SHIFT-ENTER", "\x1b[27;2;13~", {{28, 13, S}}},
        {"modifyOtherKeys ALT-x", "\x1b[27;3;120~", {{45, 0, A}}},
    });
}

// Pasted characters have scan code 0, so they differ from typed ones; ENTER and TAB keep theirs.
// CR LF gives one ENTER and a lone LF one as well. A stray ESC is dropped by itself and the 'x'
// after it stays, but a complete sequence such as "\x1bOP" goes as a whole. The 'y' after the
// closing bracket is a typed key again, with scan code 21.
TEST(TerminalDecode, BracketedPaste) {
    run({
        {"text, CR LF once, Cyrillic", "\x1b[200~ab\r\nc\xd0\xb9\n\x1b[201~",
         {{240, 0, 0}, {0, 'a', 0}, {0, 'b', 0}, {28, 13, 0}, {0, 'c', 0}, {0, 0xA9, 0}, {28, 13, 0}, {241, 0, 0}}},
        {"tab kept, control bytes and ESC dropped", "\x1b[200~\t\x01\x1bx\x1b[201~y",
         {{240, 0, 0}, {15, 9, 0}, {0, 'x', 0}, {241, 0, 0}, {21, 'y', 0}}},
        {"a paste is not keys: F1 and colour codes inside are dropped whole",
         "\x1b[200~a\x1bOPb\x1b[1;31mc\x1b[0md\x1b[201~",
         {{240, 0, 0}, {0, 'a', 0}, {0, 'b', 0}, {0, 'c', 0}, {0, 'd', 0}, {241, 0, 0}}},
    });
    // A long paste split anywhere, even inside the closing bracket, is
    // delivered whole; a lone ESC inside waits for no timeout.
    std::string text(100000, 'x');
    std::string bytes = "\x1b[200~" + text + "\x1b[201~";
    TermDecoder d;
    std::vector<Keystroke> out;
    // The timeout is not called here, so all keystrokes have to come out of the feeds themselves,
    // with nothing left waiting at the end.
    for (size_t i = 0; i < bytes.size(); i += 4093) term_decoder_feed(d, bytes.substr(i, 4093), out);
    EXPECT_FALSE(term_decoder_waiting(d));
    ASSERT_EQ(out.size(), text.size() + 2);   // the text between the two bracketing keystrokes
    EXPECT_EQ(out.front().scan, SCAN_PASTE_BEGIN);
    EXPECT_EQ(out.back().scan, SCAN_PASTE_END);
    EXPECT_FALSE(d.in_paste);
}

TEST(TerminalDecode, BadInputIsDroppedWhole) {
    // An unknown sequence is read up to its final byte and gives nothing, so the 'a' after it is
    // an ordinary key. An ESC inside a sequence abandons it, and the "1;" before it has no effect
    // on the Up key that follows. A control byte also ends the sequence but is delivered itself,
    // here as CTRL-A. The huge parameter is more than 64 bits hold and must not wrap round to the
    // number of a real key.
    run({
        {"unknown CSI", "\x1b[99~a", {{30, 'a', 0}}},
        {"unknown final", "\x1b[5zb", {{48, 'b', 0}}},
        {"terminal answers (DA, kitty flags)", "\x1b[?62;22c\x1b[?9u\x1b[>1;10;0cq", {{16, 'q', 0}}},
        {"intermediate bytes", "\x1b[1 qa", {{30, 'a', 0}}},
        {"stray ESC inside a sequence starts a new one", "\x1b[1;\x1b[A", {{72, 0, 0}}},
        {"control byte inside a sequence", "\x1b[1\x01" "a", {{30, 1, C}, {30, 'a', 0}}},
        {"C1 controls", "\xc2\x9b" "a", {{30, 'a', 0}}},
        {"stray paste end", "\x1b[201~a", {{30, 'a', 0}}},
        {"unfinished sequence dropped at the timeout", "\x1b[1;5", {}},
        {"huge parameter", "\x1b[99999999999999999999~a", {{30, 'a', 0}}},
    });
    // A runaway sequence does not grow without end.
    TermDecoder d;
    std::vector<Keystroke> out;
    term_decoder_feed(d, "\x1b[" + std::string(10000, '1'), out);
    EXPECT_LE(d.pending.size(), 64u);
    // Most of the digits are gone by now, but the decoder still knows that it is inside a
    // sequence: the '~' ends it and only the 'a' comes out as a key.
    term_decoder_feed(d, "~a", out);
    term_decoder_timeout(d, out);
    EXPECT_EQ(show(out), show(std::vector<K>{{30, 'a', 0}}));
}

// A caller can use this answer to decide whether a timeout is needed at all. It is true after a
// bare ESC and within a sequence, and false as soon as the final byte completes it. The three
// parts together give a single CTRL-LEFT, with no ESC key of its own.
TEST(TerminalDecode, WaitingOnlyForUnfinishedInput) {
    TermDecoder d;
    std::vector<Keystroke> out;
    term_decoder_feed(d, "a", out);
    EXPECT_FALSE(term_decoder_waiting(d));
    term_decoder_feed(d, "\x1b", out);
    EXPECT_TRUE(term_decoder_waiting(d));
    term_decoder_feed(d, "[1;5", out);
    EXPECT_TRUE(term_decoder_waiting(d));
    term_decoder_feed(d, "D", out);
    EXPECT_FALSE(term_decoder_waiting(d));
    EXPECT_EQ(show(out), show(std::vector<K>{{30, 'a', 0}, {115, 0, C}}));
}

}  // namespace

namespace {

// Any bytes at all, cut anywhere: the decoder keeps at most one unfinished
// sequence and, after the timeout, nothing; every keystroke is a whole one.
TEST(TerminalDecode, RandomBytesNeverPileUp) {
    uint32_t seed = 12345;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The
    // multiplication wraps round, which is well defined for unsigned numbers, and the upper half
    // is used because the low bits of such a generator repeat after a short period.
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
    // Evenly random bytes would seldom form a sequence. Two out of three picks below therefore
    // come from these 16 pieces of real input and the rest are arbitrary bytes; the % 16 has to
    // match the length of this list.
    const std::string pieces[] = {"\x1b", "[", "O", "1", ";", "5", "~", "u", "A", "\xd0", "\xb9", "2", "0", "\x7f", "a", "\r"};
    for (int run = 0; run < 200; ++run) {
        TermDecoder d;
        std::vector<Keystroke> out;
        for (int i = 0; i < 200; ++i) {
            std::string chunk;
            int n = int(next() % 8);
            for (int k = 0; k < n; ++k)
                chunk += next() % 3 ? pieces[next() % 16] : std::string(1, char(next() & 0xFF));
            term_decoder_feed(d, chunk, out);
            EXPECT_LE(d.pending.size(), 70u);
        }
        term_decoder_timeout(d, out);
        // The pieces can happen to open a bracketed paste, and a paste does not end with a
        // timeout, so an empty buffer is demanded only outside one.
        if (!d.in_paste) {
            EXPECT_TRUE(d.pending.empty());
        }
        // A character below 0x20 is fine as long as it has a scan code, as with ENTER, CTRL
        // letters and ALT keys, whose character is 0.
        for (const auto& k : out) EXPECT_FALSE(k.scan == 0 && k.ch < 0x20) << "a control byte without a key";
    }
}

}  // namespace

// Characters CP866 lacks arrive as themselves: '?' with scan 0 and the code
// point beside it, typed or pasted.
TEST(TerminalDecode, CharactersCp866LacksCarryTheirCodePoint) {
    // code_points has one entry for each keystroke, with 0 where CP866 has the character or the
    // keystroke is a paste bracket. The pasted row has five: the opening bracket, one Cyrillic
    // letter, the two characters that CP866 lacks and the closing bracket.
    struct Row { const char* what; std::string bytes; std::vector<uint32_t> code_points; };
    const std::vector<Row> rows = {
        {"typed « — »", "\xc2\xab\xe2\x80\x94\xc2\xbb", {0xAB, 0x2014, 0xBB}},
        {"pasted, among CP866 letters", "\x1b[200~\xd0\xb0\xe2\x80\xa6\xe2\x82\xac\x1b[201~", {0, 0, 0x2026, 0x20AC, 0}},
        {"an emoji", "\xf0\x9f\x98\x80", {0x1F600}},
    };
    for (const Row& r : rows) {
        std::vector<Keystroke> out = decode(r.bytes);
        // The loop uses one index for both lists, so a difference in length has to stop the test
        // here.
        ASSERT_EQ(out.size(), r.code_points.size()) << r.what;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].code_point, r.code_points[i]) << r.what << " " << i;
            // Scan code and character are checked only for the replaced characters, as the paste
            // brackets have scan codes of their own and the Cyrillic letter its CP866 code.
            if (r.code_points[i]) {
                EXPECT_EQ(out[i].scan, 0) << r.what;
                EXPECT_EQ(out[i].ch, '?') << r.what;
            }
        }
    }
}
