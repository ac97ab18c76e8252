// The file-name prompt: the host's name offered in the program's letters,
// the answer handed back in the host's bytes.
#include <cstring>
#include <string>

#include "base/messages.h"
#include "editor/prompt.h"
#include "text/host_names.h"
#include "text/text_store.h"

namespace {

// The first `max_chars` characters of a stored form (a doubled 0xFF and a
// wide character's three bytes are one character each).
std::string stored_head(const std::string& s, int max_chars) {
    size_t i = 0;
    for (int n = 0; i < s.size() && n < max_chars; ++n) {
        if (uint8_t(s[i]) == 0xFF && i + 1 < s.size() && uint8_t(s[i + 1]) == 0xFF) i += 2;
        else if (uint8_t(s[i]) == 0xFF && i + 2 < s.size() && s[i + 1] >= 1 && s[i + 1] <= 15) i += 3;
        else i += 1;
    }
    return s.substr(0, i);
}

}  // namespace

int prompt_host_name(const char* ru, const char* en, std::string& name) {
    static TextBuffer scratch;
    static LineBuffer offered, answer;
    const std::string shown = stored_head(host_name_offered(name), LINE_MAX_CHARS);
    text_init(&scratch);
    line_insert_stored(&scratch, 0, shown.c_str());
    text_move_top(&scratch);
    std::memset(&offered, 0, sizeof offered);
    if (text_has_line(&scratch)) line_get(&scratch, offered.chars, offered.attrs);
    int accepted = 0;
    try {
        accepted = edit_in_prompt_window(pick_message(ru, en), &scratch, 0, 1, 0, 1, 80);
    } catch (...) {
        text_clear(&scratch);   // the name stays as it was
        throw;
    }
    if (accepted) {
        text_move_top(&scratch);
        std::memset(&answer, 0, sizeof answer);
        if (text_has_line(&scratch)) line_get(&scratch, answer.chars, answer.attrs);
        size_t n = std::strlen(answer.chars);
        bool same = std::strcmp(answer.chars, offered.chars) == 0 &&
                    std::memcmp(answer.attrs, offered.attrs, n) == 0;
        // The name accepted as it was offered stays the host's bytes, whole
        // (a name longer than the line, a name that is no UTF-8).
        if (!same) {
            const char* p = answer.chars;
            const uint8_t* a = answer.attrs;
            while (*p == ' ') ++p, ++a;
            name = host_name_typed(p, a);
        } else {
            size_t lead = name.find_first_not_of(' ');
            name.erase(0, lead == std::string::npos ? name.size() : lead);
        }
    }
    text_clear(&scratch);
    return accepted;
}
