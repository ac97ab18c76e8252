// Brace forms of macro texts and the key texts F2 inserts.
#include "keyboard/key_text.h"
#include <cstdio>
#include <cstring>
#include "keyboard/key_names.h"

// The value of a decimal number with an optional minus sign spanning exactly
// s[0..len); false when it is no such number or lies outside the KeyCodes a
// number may give (-255 .. 255).
static bool parse_code_number(const char* s, int len, int& value) {
    int i = 0;
    bool negative = false;
    if (i < len && s[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == len) return false;
    int v = 0;
    for (; i < len; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > 255) return false;
    }
    value = negative ? -v : v;
    return true;
}

KeyCode key_code_of_text(const char* form, int len) {
    if (form == nullptr || len < 2 || form[0] != '{' || form[len - 1] != '}') return 0;
    const char* inner = form + 1;
    int n = len - 2;
    if (n == 1 && inner[0] == '{') return '{';
    if (n == 1 && inner[0] == ' ') return ' ';
    int value = 0;
    if (parse_code_number(inner, n, value)) return (KeyCode)value;
    int i = key_name_find(inner, n);
    if (i >= 0) return key_name_table[i].code;
    return 0;
}

KeyCode key_code_of_text(const char* form) {
    if (form == nullptr) return 0;
    return key_code_of_text(form, (int)std::strlen(form));
}

std::string key_text_of(KeyCode code) {
    if (code == ' ') return "{ }";
    if (code == '{') return "{{}";
    if (code > 0 && code <= 255) return std::string(1, (char)(uint8_t)code);
    int i = code <= 0 ? key_name_of_code(code) : -1;
    if (i >= 0) return std::string("{") + key_name_table[i].english + "}";
    char buf[16];
    std::snprintf(buf, sizeof buf, "{%d}", (int)code);
    return buf;
}
