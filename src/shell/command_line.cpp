/*
 * Rewrites the long options in argv as single-letter ones and supplies the help and version texts.
 * command_line_expand walks the arguments up to "--" and gives each to long_form_expand, which
 * looks the name up in kLongForms, has long_value_convert check the value, and puts the result in
 * place of the '%'. The first bad argument ends the walk with a message, and argv is then not
 * changed. The new words live in static storage that each call fills afresh, so the argv from one
 * call does not outlast the next.
 */
#include "shell/command_line.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "platform/pc.h"

namespace {

// What a long form's value must be, and what of it goes into the short form.
enum class LongValue { none, adapter, font, file, number };

// A row whose value is LongValue::none has no '%'; the others have one, and only the first '%' is
// replaced.
struct LongForm {
    const char* name;        // without the "--"
    LongValue value;
    const char* short_form;  // '%' stands for the converted value
};

// Names are matched whole and in lower case, so the order of rows does not matter. "--font=3"
// finds "-F%+" and becomes "-F3+", "--no-font=3" becomes "-F3-".
const LongForm kLongForms[] = {
    {"latin", LongValue::none, "-L"},
    {"cyrillic", LongValue::none, "-R"},
    {"spelling", LongValue::none, "-S+"},
    {"no-spelling", LongValue::none, "-S-"},
    {"own-keyboard", LongValue::none, "-F9+"},
    {"no-own-keyboard", LongValue::none, "-F9-"},
    {"adapter", LongValue::adapter, "-A%"},
    {"font", LongValue::font, "-F%+"},
    {"no-font", LongValue::font, "-F%-"},
    {"printer-driver", LongValue::file, "-P%"},
    {"printer-retries", LongValue::number, "-*%"},
    {"window", LongValue::number, "-W%"},
};

bool all_digits(const char* s) {
    // Signs, blanks and an empty value are refused. Five digits at most pass, so 99999 is the
    // largest number; only the form is checked here, not the range of the option.
    if (!*s || std::strlen(s) > 5) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// The value as the short form writes it; false (and the message) when the
// value is not one this option takes.
bool long_value_convert(const LongForm& form, const char* value, std::string& out, std::string& error) {
    // The start of the message is built before the check and shared by the cases below: "--font=8"
    // ends as "skriban: --font=8: not a screen font 1..7".
    std::string shown = std::string("skriban: --") + form.name + "=" + value + ": ";
    switch (form.value) {
    // long_form_expand does not call this for an option without a value; the false here comes
    // without a message.
    case LongValue::none:
        return false;
    case LongValue::adapter: {
        // The letters must be the ones option_apply knows after -A.
        static const struct { const char* name; const char* letter; } adapters[] = {
            {"cga", "C"}, {"ega", "E"}, {"hercules", "H"}, {"mda", "M"}};
        for (const auto& a : adapters) {
            if (strcasecmp(value, a.name) == 0) {
                out = a.letter;
                return true;
            }
        }
        error = shown + "not cga, ega, hercules or mda";
        return false;
    }
    case LongValue::font:
        // Exactly one digit; value[1] is read only once value[0] is known not to be the end. The
        // limit also keeps "--font=9" from turning into "-F9+", which is the keyboard option.
        if (value[0] >= '1' && value[0] <= '7' && value[1] == 0) {
            out = value;
            return true;
        }
        error = shown + "not a screen font 1..7";
        return false;
    case LongValue::file:
        // A bare "-P" would make option_apply store an empty driver name, so an empty value is
        // refused here.
        if (*value) {
            out = value;
            return true;
        }
        error = shown + "needs a file name";
        return false;
    case LongValue::number:
        if (all_digits(value)) {
            out = value;
            return true;
        }
        error = shown + "not a number";
        return false;
    }
    return false;
}

// The short form of one argument; the argument itself when it is no long
// form of ours.
bool long_form_expand(const std::string& arg, std::string& out, std::string& error) {
    // Set first, so that each early return of true hands the argument back unchanged.
    out = arg;
    // main looks only at arguments that begin with "--" and option_apply ignores 'h', so without
    // this "-h" would do nothing.
    if (arg == "-h") {
        out = "--help";
        return true;
    }
    // Single-letter options, file names and arguments shorter than two characters leave here.
    if (arg.compare(0, 2, "--") != 0) return true;
    std::string body = arg.substr(2);
    size_t eq = body.find('=');
    // Without '=' eq is npos and the whole body is the name. The first '=' divides, so
    // "--printer-driver=a=b" has the value "a=b".
    std::string name = body.substr(0, eq);
    for (const LongForm& form : kLongForms) {
        if (name != form.name) continue;
        bool wants_value = form.value != LongValue::none;
        if (eq == std::string::npos && wants_value) {
            // A bare --window is another option of the run (the pixel
            // window), not the window number of the next file.
            if (name == "window") return true;
            error = "skriban: --" + name + " needs a value (see --help)";
            return false;
        }
        // An empty value counts as a value: "--latin=" is refused like "--latin=x".
        if (eq != std::string::npos && !wants_value) {
            error = "skriban: --" + name + " takes no value";
            return false;
        }
        std::string value;
        // eq is a real position here, because a missing '=' was dealt with above. For "--font="
        // the pointer stands on the closing zero and the value is empty.
        if (wants_value && !long_value_convert(form, body.c_str() + eq + 1, value, error)) return false;
        out = form.short_form;
        size_t mark = out.find('%');
        // One replacement only, so a '%' inside the value stays: "--printer-driver=50%.skr" gives
        // "-P50%.skr".
        if (mark != std::string::npos) out.replace(mark, 1, value);
        return true;
    }
    // Unknown names are no error here. The options of the run, such as "--keys=FILE", pass this
    // way, and main refuses what it does not know either.
    return true;
}

// An option added to kLongForms or to the loop in main needs its line here and in kUsageRussian.
const char kUsageEnglish[] =
    "Usage: skriban [options] [files]\n"
    "A full-screen text processor for Russian and English texts: ten windows,\n"
    "function keys, the F10 menu.\n"
    "\n"
    "Options of the program:\n"
    "  -A<x>, --adapter=NAME       the CGA, EGA, Hercules or MDA adapter (x: C E H M)\n"
    "  -F<d>+, --font=D            load screen font D (1..7; 1..4 are loaded anyway)\n"
    "  -F<d>-, --no-font=D         do not load screen font D\n"
    "  -F9+, --own-keyboard        the program's own Cyrillic layout, F9 switches it\n"
    "  -F9-, --no-own-keyboard     letters come translated by an outside driver\n"
    "  -L, --latin                 Latin letters at start\n"
    "  -R, --cyrillic              Cyrillic letters at start (the default)\n"
    "  -P<file>, --printer-driver=FILE  the printer driver file (PRINTER.SKR)\n"
    "  -S+, --spelling             load the spelling dictionaries (the default)\n"
    "  -S-, --no-spelling          work without spelling\n"
    "  -*<n>, --printer-retries=N  printer status polls per character (50)\n"
    "  -W<n>, --window=N           the next file goes into window N (1..10)\n"
    "  -1, -M, -k                  the ES 1840 mode: refused, the program ends\n"
    "\n"
    "Options of the run:\n"
    "  --keys=FILE                 run without a terminal, keystrokes from FILE\n"
    "  --window                    show the screen in a window of its own\n"
    "  --screen=FILE               at the end write the screen to FILE\n"
    "  --png=FILE                  at the end write the screen as a PNG picture\n"
    "  --memory=SIZE               memory for the program (default half the\n"
    "                              machine's, 256M to 4G)\n"
    "  --encoding=NAME             files in utf-8, cp866, cp1251, koi8-r or auto\n"
    "  --trust                     trust KEYMACRO.SKR and SETUP.SKR of the current\n"
    "                              directory for this run (no questions)\n"
    "  -h, --help                  this text\n"
    "  --version                   the version and the build date\n"
    "\n"
    "Environment: SKRIBAN_PRINTER (the printer: a file or a device),\n"
    "SKRIBAN_DATA (the data directory), SKRIBAN_CLOCK (a fixed clock,\n"
    "\"YYYY-MM-DD HH:MM:SS\"), SKRIBAN_ADAPTER (MDA, HERCULES, CGA, EGA, VGA).\n"
    "See skriban(1).\n";

// The columns are lined up by characters, not bytes, since a Cyrillic letter takes two bytes in
// UTF-8.
const char kUsageRussian[] =
    "Вызов: skriban [параметры] [файлы]\n"
    "Полноэкранный текстовый процессор для русских и английских текстов: десять\n"
    "окон, функциональные клавиши, меню по F10.\n"
    "\n"
    "Параметры программы:\n"
    "  -A<x>, --adapter=ИМЯ        адаптер CGA, EGA, Hercules или MDA (x: C E H M)\n"
    "  -F<d>+, --font=D            загрузить экранный шрифт D (1..7; 1..4 и так)\n"
    "  -F<d>-, --no-font=D         не загружать экранный шрифт D\n"
    "  -F9+, --own-keyboard        своя русская раскладка программы, F9 её меняет\n"
    "  -F9-, --no-own-keyboard     буквы переводит внешний драйвер клавиатуры\n"
    "  -L, --latin                 при запуске латинские буквы\n"
    "  -R, --cyrillic              при запуске русские буквы (по умолчанию)\n"
    "  -P<файл>, --printer-driver=ФАЙЛ  файл драйвера принтера (PRINTER.SKR)\n"
    "  -S+, --spelling             загрузить словари орфографии (по умолчанию)\n"
    "  -S-, --no-spelling          работать без проверки орфографии\n"
    "  -*<n>, --printer-retries=N  опросов принтера на один символ (50)\n"
    "  -W<n>, --window=N           следующий файл открыть в окне N (1..10)\n"
    "  -1, -M, -k                  режим ЕС 1840: не поддерживается, выход\n"
    "\n"
    "Параметры запуска:\n"
    "  --keys=ФАЙЛ                 работать без терминала, клавиши из ФАЙЛА\n"
    "  --window                    показывать экран в отдельном окне\n"
    "  --screen=ФАЙЛ               в конце записать экран в ФАЙЛ\n"
    "  --png=ФАЙЛ                  в конце записать экран картинкой PNG\n"
    "  --memory=РАЗМЕР             память программы (по умолчанию половина\n"
    "                              памяти машины, от 256M до 4G)\n"
    "  --encoding=ИМЯ              кодировка: utf-8, cp866, cp1251, koi8-r, auto\n"
    "  --trust                     доверять KEYMACRO.SKR и SETUP.SKR текущего\n"
    "                              каталога в этом запуске (без вопросов)\n"
    "  -h, --help                  этот текст\n"
    "  --version                   версия и дата сборки\n"
    "\n"
    "Окружение: SKRIBAN_PRINTER (принтер: файл или устройство),\n"
    "SKRIBAN_DATA (каталог данных), SKRIBAN_CLOCK (постоянное время,\n"
    "\"ГГГГ-ММ-ДД ЧЧ:ММ:СС\"), SKRIBAN_ADAPTER (MDA, HERCULES, CGA, EGA, VGA).\n"
    "Подробно: man skriban.\n";

}  // namespace

bool command_line_expand(int& argc, char**& argv, std::string& error) {
    // Static, because argv points into both vectors after the return.
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    words.clear();
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        // A null entry becomes an empty string, so later readers of argv can compare every word up
        // to argc.
        std::string arg = argv[i] ? argv[i] : "";
        std::string out = arg;
        if (i > 0 && options) {
            // The "--" itself is kept as a word: main and options_end look for it again.
            if (arg == "--") options = false;
            else if (!long_form_expand(arg, out, error)) return false;
        }
        words.push_back(out);
    }
    pointers.clear();
    // Pointers are taken only when all words are in. A push_back may move the strings, and a short
    // string keeps its characters inside itself, so earlier pointers would go stale.
    for (std::string& w : words) pointers.push_back(w.data());
    // argv[argc] stays null, as C programs expect.
    pointers.push_back(nullptr);
    argv = pointers.data();
    return true;
}

bool command_line_russian() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = dos_getenv(name);
        // The first variable with a value decides alone: LC_ALL=C with LANG=ru_RU.UTF-8 gives
        // English.
        if (v && *v) return std::strncmp(v, "ru", 2) == 0;
    }
    return false;
}

const char* command_line_usage(bool russian) { return russian ? kUsageRussian : kUsageEnglish; }

std::string command_line_version() {
#ifdef SKR_BUILD_DATE
    const char* built = SKR_BUILD_DATE;   // the day the build was configured
#else
    // Chosen to read on after "built": the line then ends "(built on an unknown day)".
    const char* built = "on an unknown day";
#endif
    return std::string("SKRIBAN ") + SKR_VERSION + " (built " + built + ")\n";
}
