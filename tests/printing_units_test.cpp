// Print units and widths over the built-in driver and over a small driver
// with a width table and redirect tables.
#include <gtest/gtest.h>

#include "base/printer_driver.h"
#include "base/print_units.h"

namespace {

struct PrintUnits : ::testing::Test {
    void SetUp() override { printer_driver_use_builtin(); print_select(0, 0); }
    void TearDown() override { printer_driver_use_builtin(); print_select(0, 0); }
};

TEST_F(PrintUnits, BuiltinConversions) {
    EXPECT_EQ(printer_driver.horizontal_dpi, 240);
    EXPECT_EQ(font_default_width(0), 24);
    EXPECT_EQ(mm_to_dots(25), 236);
    EXPECT_EQ(mm_to_symbols(100), 39);
    EXPECT_EQ(symbols_to_mm(62), 157);
    EXPECT_EQ(mm_to_dots(0), 0);
    // Every font number prints with the one default font.
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(font_default_width(f), 24) << f;
        EXPECT_EQ(char_print_width('W', uint8_t(f | 8)), 24) << f;
    }
    EXPECT_EQ(char_print_width(0xA0, 0), 24);
}

TEST_F(PrintUnits, VerticalSpacingMayBeZero) {
    EXPECT_EQ(line_spacing_dots(16.8), 0);    // 4 dots per inch
    EXPECT_EQ(line_spacing_dots(50), 2);
    EXPECT_EQ(line_spacing_dots(100), 4);
}

TEST_F(PrintUnits, WideFontsDoNotWrapTheWidth) {
    // 250 characters of a 200-dot font overflow 16 bits as dots.
    printer_driver.fonts[0].default_width = 200;
    EXPECT_EQ(symbols_to_mm(250), int16_t(250 * 200 / (240 * 0.03937)));
    EXPECT_GT(symbols_to_mm(250), 0);
}

TEST_F(PrintUnits, NoUsableFontMeasuresZero) {
    print_select(0, 5);                       // no such font set
    EXPECT_EQ(font_default_width(0), 0);
    EXPECT_EQ(char_print_width('a', 0), 0);
    EXPECT_EQ(mm_to_symbols(100), 0);         // no division by zero
    print_select(0, 0);
    EXPECT_EQ(font_default_width(9), 0);      // not a font number
}

// Two fonts: font 0 has widths for 'a'..'e' only and redirects 'c' to font 1
// as 'x'; font 1 is a plain 30-dot font.  A second set gives font number 1
// to printer font 1.
struct PrintUnitsTables : PrintUnits {
    uint8_t widths[5] = {10, 11, 12, 13, 14};
    uint8_t font_redirect[3] = {0, 0, 1};
    uint8_t code_redirect[3] = {'a', 'b', 'x'};
    PrinterFont fonts[2];
    FontSet sets[2];
    void SetUp() override {
        PrintUnits::SetUp();
        fonts[0].first_code = 'a';
        fonts[0].last_code = 'e';
        fonts[0].default_width = 12;
        fonts[0].width_table = widths;
        fonts[1].default_width = 30;
        sets[1].font_of[1] = 1;
        printer_driver.fonts = fonts;
        printer_driver.font_count = 2;
        printer_driver.font_sets = sets;
        printer_driver.font_set_count = 2;
    }
};

TEST_F(PrintUnitsTables, WidthTableAndRange) {
    EXPECT_EQ(char_print_width('a', 0), 10);
    EXPECT_EQ(char_print_width('e', 0), 14);
    EXPECT_EQ(char_print_width('f', 0), 0);   // beyond the table
    EXPECT_EQ(char_print_width(' ', 0), 0);   // below the first code
    EXPECT_EQ(font_default_width(0), 12);
    print_select(1, 1);
    EXPECT_EQ(font_default_width(1), 30);
    EXPECT_EQ(char_print_width('z', 1), 30);  // no table: the default width
    EXPECT_EQ(char_print_width('a', 0), 10);
}

TEST_F(PrintUnitsTables, RedirectTables) {
    fonts[0].font_redirect = font_redirect;
    fonts[0].code_redirect = code_redirect;
    fonts[0].redirect_length = 3;
    EXPECT_EQ(char_print_width('b', 0), 11);
    EXPECT_EQ(char_print_width('c', 0), 30);  // printed by font 1
    EXPECT_EQ(char_print_width('d', 0), 13);  // past the tables: not redirected
    EXPECT_EQ(char_print_width('A', 0), 0);   // below them
    font_redirect[2] = 7;                     // a font the driver lacks
    EXPECT_EQ(char_print_width('c', 0), 0);
}

}  // namespace
