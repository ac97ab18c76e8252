// The command line as the host expects it: long forms of the single-letter
// options, -h, and the --help and --version texts.
#pragma once
#include <string>

// Rewrites the arguments in place before any option is read: every long
// form of a single-letter option becomes that option ("--latin" -> "-L",
// "--adapter=ega" -> "-AE", "--window=3" -> "-W3" ...), "-h" becomes
// "--help"; everything else, and everything after "--", is left as it is.
// argv then points into storage that lives for the whole run.  A long form
// with a bad value gives false and a one-line message in `error`.
bool command_line_expand(int& argc, char**& argv, std::string& error);

// The locale asks for Russian: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty begins with "ru".
bool command_line_russian();

// The --help text (UTF-8), every option on one line.
const char* command_line_usage(bool russian);

// "SKRIBAN <version> (built YYYY-MM-DD)\n".
std::string command_line_version();
