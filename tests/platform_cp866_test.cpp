#include <gtest/gtest.h>

#include <cstring>

#include "platform/cp866.h"

TEST(PlatformCp866, EveryByteAboveAsciiRoundTrips) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string one(1, char(b));
        std::string utf8 = utf8_from_cp866(one);
        EXPECT_EQ(cp866_from_utf8(utf8), one) << "byte " << b;
        EXPECT_EQ(std::string(cp866_to_utf8(uint8_t(b))), utf8);
    }
}

TEST(PlatformCp866, KnownLettersAndGlyphs) {
    struct Case { uint8_t byte; const char* utf8; } cases[] = {
        {0x80, "А"}, {0x9F, "Я"}, {0xA0, "а"}, {0xA9, "й"}, {0xAF, "п"}, {0xE0, "р"},
        {0xEF, "я"}, {0xF0, "Ё"}, {0xF1, "ё"}, {0xFC, "№"}, {0xFF, "\u00A0"},
        {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"}, {0xB0, "░"},
        {0x01, "☺"}, {0x07, "•"}, {0x1F, "▼"}, {0x7F, "⌂"}, {0x00, " "}, {'A', "A"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(cp866_to_utf8(c.byte), c.utf8) << int(c.byte);
    }
    EXPECT_EQ(utf8_to_cp866(0x263A), 0x01);   // the glyphs map back
    EXPECT_EQ(utf8_to_cp866(0x0419), 0x89);   // Й
    EXPECT_EQ(utf8_to_cp866('\n'), '\n');
    EXPECT_EQ(utf8_to_cp866(0x20AC), -1);     // the euro sign has no CP866 form
}

TEST(PlatformCp866, StringsKeepControlsAndMarkTheUnknown) {
    EXPECT_EQ(cp866_from_utf8("Да\r\n"), std::string("\x84\xA0\r\n"));
    EXPECT_EQ(cp866_from_utf8("€x"), "?x");
    EXPECT_EQ(cp866_from_utf8("a\xFF" "b\xD0"), "a?b?");      // broken UTF-8
    EXPECT_EQ(utf8_from_cp866(std::string("\x84\r\n", 3)), "Д\r\n");
    EXPECT_EQ(utf8_screen_from_cp866(std::string("\x01\x84", 2)), "☺Д");
}

TEST(PlatformCp866, InternedLiteralsStayAndFollowTheirContent) {
    const char* a = CP866("Выход");
    EXPECT_STREQ(a, "\x82\xEB\xE5\xAE\xA4");
    EXPECT_EQ(CP866("Выход"), a);  // the same literal gives the same pointer
    // A buffer whose content changes at the same address is converted again,
    // and the first result stays valid.
    char buf[16];
    std::strcpy(buf, "Да");
    const char* first = CP866(buf);
    std::strcpy(buf, "Нет");
    const char* second = CP866(buf);
    EXPECT_STREQ(first, "\x84\xA0");
    EXPECT_STREQ(second, "\x8D\xA5\xE2");
}
