// The program's own data files (SETUP.SKR, KEYMACRO.SKR, help texts, screen
// fonts, printer driver and fonts, dictionaries) are looked for in the
// current directory, then in the user's own directory (data_user_dir()),
// then in each directory of PATH, then in the program's data directory
// (pc_data_dir()).  Texts the user edits are never searched.
//
// A run remembers what it learnt: where each data file was found, and which
// were found nowhere.  The current directory is always asked afresh.  A
// file that turns up later in another searched directory is seen in the
// next run, or after data_files_forget(); one that went away is searched
// for again.
#pragma once
#include <string>
#include <vector>

// Opens the first place that holds `name` with dos_open(.., mode): the name
// as given, then the user's directory, then each PATH element ("dir/" + name; an empty element tries
// the name as given again), then pc_data_dir() + "/" + name.  Returns a
// pc.h file handle, -1 when the file is found nowhere.
int open_data_file(const char* name, int mode);

// A buffered reader over a pc.h file handle, in text mode: CR LF and a lone
// CR read as '\n'; a 0x1A ends the stream.
struct DataStream {
    int handle = -1;
    unsigned char buf[1024];
    long count = 0, pos = 0;
    int pushed = -1;       // one character given back by data_ungetc
    bool eof = false;
    bool last_cr = false;  // the previous byte was a CR (its LF is dropped)
};

// open_data_file(name, DOS_READ) wrapped in a DataStream (allocated with
// new; data_close frees it).  Null when the file is found nowhere.
DataStream* fopen_data_file(const char* name);
// The same for an exact path, without the search.
DataStream* data_open_path(const char* path);
void data_close(DataStream* s);
// The next character (0..255), -1 at the end.
int data_getc(DataStream* s);
void data_ungetc(DataStream* s, int c);
// Reads up to a '\n' (kept, as with fgets) or n-1 characters; null at the
// end when nothing was read.
char* data_gets(char* buffer, int n, DataStream* s);
// Skips white space and reads a signed decimal number; 0 when none
// converts (the stream then stands at the first character that did not).
int data_read_int(DataStream* s, long* value);

// The paths open_data_file tries, in order (for tests and diagnostics).
std::vector<std::string> data_file_candidates(const char* name);

// The user's own directory of settings: $XDG_CONFIG_HOME/skriban (when that
// is an absolute path), else $HOME/.config/skriban; "" when neither is set.
std::string data_user_dir();
// The path open_data_file would open for `name` now, "" when none.
std::string data_file_find(const char* name);
// The directory of that path ("." for a name found as given without one),
// "" when the file is found nowhere.
std::string data_file_found_in(const char* name);
// Settings that follow the user.  A settings file the user names (the
// working dictionary): the name as given when that file exists, else the
// user's copy for a name without a directory; "" when neither exists.
std::string data_user_file_find(const char* name);
// Where a settings file is written back, `found` being where it was read
// from ("" when it was not): there when that was the name as given or the
// user's directory; else the user's directory (made when missing) with the
// name's last part; the name as given when there is no user directory or
// it cannot be made.
std::string data_user_save_path(const char* name, const std::string& found);

// Drops what the run remembered (after the program wrote a data file, and
// when a test starts a new run).
void data_files_forget();
