// The file chooser: when a name names no file (typically a pattern with
// wildcards) the matching files and the subdirectories of the directory are
// shown in a grid window; the user walks the directory tree with the cursor
// keys and picks a file with ENTER.
#pragma once
#include <cstdint>

// One entry of a listing: the directory entry as the file search gives it,
// then the links.  Lives in the program's heap (mem_alloc), one block each.
struct FileEntry {
    uint8_t attr;          // 0x10 directory, 0x20 archive
    uint16_t time, date;
    uint32_t size;
    FileEntry* next;
    FileEntry* prev;
    char name[1];          // NUL-terminated, the block holds all of it
};

// A listing: the sorted entries (first..last), the count.
struct FileList {
    FileEntry* first = nullptr;
    FileEntry* last = nullptr;
    int32_t count = 0;
};

// Cells of the grid are this many characters wide; the name part is shown
// from the cell's column 0, the extension from its column 9.
enum { FILE_CELL_WIDTH = 14, FILE_CELL_EXT_COL = 9, FILE_CELL_MARK = 12 };

// The Load command's window: row 8, column 4, 10 rows, 5 columns, colour 14.
enum { CHOOSER_LOAD_ROW = 8, CHOOSER_LOAD_COL = 4, CHOOSER_LOAD_ROWS = 10,
       CHOOSER_LOAD_COLS = 5, CHOOSER_LOAD_COLOUR = 14 };

// The expanded name when `p` names an existing file; otherwise the chooser
// window at (row, column), `rows` high and `columns` cells of 14 wide, and
// then the chosen file's full path, or "" (ESC, no such directory, a name
// without wildcards that names no file).  The start directory is current
// again afterwards unless PLUS fixed the one the chooser was in.  The result
// is a static buffer, valid until the next call.
const char* choose_file(const char* p, int16_t row, int16_t column, int16_t rows,
                        int16_t columns, uint8_t colour);

// The files of the current directory that match `pattern` and its
// subdirectories ("." dropped, ".." kept), sorted by extension, then name.
// File names keep their case.  Free with file_list_free.
FileList file_list_build(const char* pattern);
void file_list_free(FileList& list);

// Runs the grid in the current window (rows x columns from the chooser's
// geometry): 1 a file was chosen, -1 a directory was chosen, 0 ESC.  The
// cursor starts on `select` (a name, or a path ending in it) when listed.
// The chosen name is in file_chosen_name afterwards.
int file_grid_run(const char* pattern, const char* select);

// The name picked by the last file_grid_run ("" after ESC).
const char* file_chosen_name();
// The directory choose_file restores at its end (the start one, or the one
// PLUS fixed).
const char* file_start_directory();
