// A Russian text for the formatting measures: the Russian Debian FAQ when it
// is installed (package debian-faq-ru), repeated up to the size asked for,
// else generated sentences.  Lines are CP866, at most 250 characters.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace format_corpus {

inline std::string read_command(const char* cmd) {
    std::string out;
    if (FILE* p = popen(cmd, "r")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline std::vector<std::string> generated_lines() {
    static const char* const words[] = {
        "программа", "текст", "абзац", "перенос", "строка", "выравнивание", "поле",
        "страница", "шрифт", "принтер", "документ", "редактор", "окно", "клавиша",
        "и", "в", "на", "для", "который", "разбивается", "словами", "правой", "границы"};
    std::vector<std::string> v;
    unsigned seed = 1;
    for (int p = 0; p < 400; ++p) {
        std::string line = "     ";
        for (int w = 0; w < 120; ++w) {
            seed = seed * 1103515245u + 12345u;
            line += words[(seed >> 16) % (sizeof words / sizeof *words)];
            line += (w % 11 == 10) ? ". " : " ";
            if (line.size() > 70) {
                v.push_back(line);
                line.clear();
            }
        }
        v.push_back(line);
        v.push_back("");
    }
    return v;
}

// UTF-8 lines of the source text.
inline std::vector<std::string> source_lines() {
    std::string all = read_command(
        "zcat /usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz 2>/dev/null");
    std::vector<std::string> v;
    size_t at = 0;
    while (at < all.size()) {
        size_t nl = all.find('\n', at);
        if (nl == std::string::npos) nl = all.size();
        v.push_back(all.substr(at, nl - at));
        at = nl + 1;
    }
    if (v.size() < 100) return generated_lines();
    return v;
}

// Splits words longer than 25 characters (addresses, rules of dashes), so that
// every formatter can fill and justify the text at 62 columns.
inline std::string split_long_words(const std::string& l) {
    std::string out;
    size_t run = 0;
    for (char c : l) {
        run = c == ' ' ? 0 : run + 1;
        if (run > 25) {
            out += ' ';
            run = 1;
        }
        out += c;
    }
    return out;
}

// CP866 lines of at least `bytes` bytes in all.
inline std::vector<std::string> lines(size_t bytes) {
    std::vector<std::string> src = source_lines();
    std::vector<std::string> out;
    size_t total = 0;
    while (total < bytes) {
        for (const std::string& l : src) {
            std::string c = split_long_words(cp866_from_utf8(l));
            while (!c.empty() && (c.back() == '\r' || c.back() == ' ')) c.pop_back();
            if (c.size() > 250) c.resize(250);
            total += c.size() + 2;
            out.push_back(std::move(c));
        }
    }
    return out;
}

}  // namespace format_corpus
