// The stand-in PC: what the program logic calls where the original machine
// offered DOS, the BIOS and the display adapter.  Every subsystem talks to
// the host only through this header; front-ends (headless, terminal, later a
// pixel window) sit behind it and feed keys in and take the screen out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------- DOS: files
// Handles are small non-negative integers; -1 means failure.  Paths are host
// (POSIX) paths.  All files are binary; text conversion is the caller's.
enum DosOpenMode { DOS_READ = 0, DOS_WRITE = 1, DOS_READWRITE = 2 };
int dos_open(const char* path, int mode);          // existing file
int dos_create(const char* path);                  // create or truncate, write
long dos_read(int h, void* buf, long n);           // bytes read, -1 error
long dos_write(int h, const void* buf, long n);    // bytes written, -1 error
long dos_seek(int h, long offset, int whence);     // whence 0 set,1 cur,2 end
long dos_file_length(int h);
int dos_flush(int h);                              // fsync; 0 ok, -1 error
int dos_close(int h);                              // 0 ok, -1 error
int dos_delete(const char* path);                  // 0 ok, -1 error
int dos_rename(const char* from, const char* to);  // 0 ok, -1 error (also when `to` exists)
bool dos_file_exists(const char* path);            // a regular file
bool dos_is_directory(const char* path);
int dos_sync_directory_of(const char* path);       // fsync the containing dir
// Makes a directory (mode 0700, its parents as needed); 0 ok or when it is
// there already, -1 error.
int dos_make_directory(const char* path);

// Fault injection for tests: the next create fails, the next rename fails,
// or writes fail once more than N bytes were written in total (disk full).
struct DosFaults {
    long write_fail_after = -1;  // -1: never
    int create_fail = 0;         // number of creates that fail
    int rename_fail = 0;         // number of renames that fail
    int rename_pass = 0;         // renames that succeed before rename_fail counts
    int open_fail = 0;
    int mem_alloc_fail = 0;      // number of memory block requests refused
    int mem_resize_fail = 0;     // number of block resizes refused
};
DosFaults& dos_faults();

// A sandbox for tests that let random keys loose on the whole program: once
// a root directory is set, creating, writing, deleting or renaming a file
// outside it, changing to a directory outside it, and starting a child
// program are refused (as a failure of that call).  An empty or null root
// lifts it.
void dos_set_root(const char* directory);

// -------------------------------------------------------- DOS: directories
enum { DOS_ATTR_READONLY = 0x01, DOS_ATTR_HIDDEN = 0x02, DOS_ATTR_SYSTEM = 0x04,
       DOS_ATTR_DIRECTORY = 0x10, DOS_ATTR_ARCHIVE = 0x20 };
struct DosFind {
    std::string name;      // found entry (file name only)
    uint8_t attr = 0;      // DOS_ATTR_*
    uint32_t size = 0;
    uint16_t date = 0, time = 0;  // DOS packed date and time
    // private search state
    std::string dir, pattern;
    uint8_t want = 0;
    void* handle = nullptr;
};
// Find first / next: pattern is "dir/NAME.EXT" with DOS wildcards in the
// last component; with DOS_ATTR_DIRECTORY in `attr` directories are
// reported too.  Return 0 when an entry was found, nonzero when none.
int dos_find_first(const char* pattern, uint8_t attr, DosFind& f);
int dos_find_next(DosFind& f);
void dos_find_close(DosFind& f);
// DOS wildcard match without case: '*' and '?'; a name without '.' matches
// a pattern "*.*".
bool dos_wildcard_match(const char* pattern, const char* name);
std::string dos_get_cwd();
int dos_chdir(const char* path);                   // 0 ok, -1 error

// ------------------------------------------------ DOS: environment, clock
const char* dos_getenv(const char* name);          // null when unset
struct DosDateTime { int year, month, day, weekday, hour, minute, second, hundredths; };
DosDateTime dos_get_datetime();                    // SKRIBAN_CLOCK fixes it
// Runs a child program and waits for it (the screen is handed to it by the
// front-end and taken back afterwards).  Returns its exit status, -1 when it
// could not be started.  argv is the program and its arguments, no shell.
int dos_exec(const char* program, const char* const* argv);

// ----------------------------------------------------- DOS: console, exit
void dos_console_write(const char* s);             // standard output
void dos_stderr_write(const char* s);              // standard error
int dos_console_read_noecho();                     // a key's character byte
[[noreturn]] void dos_exit(int code);              // runs the exit hooks
void dos_at_exit(void (*hook)());

// ----------------------------------------------------- DOS: memory blocks
// Blocks are counted in 16-byte paragraphs, at most 4096 (64 KB) each; the
// total is limited by --memory (default 256M).  Null when refused.
void* dos_mem_alloc(uint32_t paragraphs);
bool dos_mem_resize(void* block, uint32_t paragraphs);   // in place only
void dos_mem_free(void* block);
void dos_mem_set_limit(uint64_t bytes);
uint64_t dos_mem_in_use();
uint64_t dos_mem_limit();
uint32_t dos_mem_paragraphs(const void* block);          // 0 when not a block
// "256M", "64K", "1G", "1000000": the size in bytes; false when not a size.
bool dos_parse_size(const char* text, uint64_t& bytes);

// ------------------------------------------------------- BIOS: keyboard
enum { SHIFT_RIGHT = 0x01, SHIFT_LEFT = 0x02, SHIFT_CTRL = 0x04, SHIFT_ALT = 0x08,
       SHIFT_SCROLL = 0x10, SHIFT_NUMLOCK = 0x20, SHIFT_CAPSLOCK = 0x40, SHIFT_INSERT = 0x80 };
// code_point: a character the CP866 code page lacks (typed or pasted on a
// UTF-8 terminal), delivered with scan 0 and ch '?'; 0 for every other key.
// host_letter: a Cyrillic letter that the terminal's (the desktop's) own
// keyboard layout typed, not pasted.
struct Keystroke {
    uint8_t scan = 0; uint8_t ch = 0; uint8_t shift = 0; uint32_t code_point = 0;
    bool host_letter = false;
};
// The keystroke of the ALT key released alone: it ends a character code
// typed with ALT and the keypad digits.
constexpr uint8_t SCAN_ALT_KEY = 56;
// The keystrokes (character 0) that bracket pasted text: what comes between
// them goes into the text as it is.
constexpr uint8_t SCAN_PASTE_BEGIN = 240, SCAN_PASTE_END = 241;
// Waits for the next keystroke and removes it.  Headless: the next scripted
// key; when the script is used up the run ends (dumps written, exit 0).
Keystroke bios_key_read();
// Tests for a waiting keystroke without removing it.  Headless: a key is
// only "waiting" once the program has waited (pc_idle) since its last read,
// so typed-ahead tests find nothing.
bool bios_key_available();
uint8_t bios_shift_flags();                        // as of the last keystroke
// The program is idle waiting for a key for `ms` milliseconds (blinking
// messages, busy polls).  Headless runs take no real time here.
void pc_idle(int ms);
uint32_t bios_ticks();                             // 18.2 Hz tick counter
void pc_bell();                                    // ring the bell
uint32_t pc_bell_count();                          // bells rung so far (BEL written too)
// Puts a keystroke straight into the keyboard queue (tests).
void bios_key_push(const Keystroke& k);
// Empties the queue and clears the shift flags (tests).
void bios_key_reset();
// Tests: keystrokes from a key script in the syntax of the headless key file
// ("abc{F10}{ENTER}", docs/headless.md), typed as by a person who waits for
// the program (flush_input discards none of them).  When the script is used
// up, reading or waiting for a key throws std::runtime_error.  Null removes
// the script (and empties the queue).  False when the script is bad.
// Without any front-end, reading a key from an empty queue throws too.
bool pc_keys_script(const char* utf8);

// -------------------------------------------- BIOS video and the adapter
enum AdapterKind { ADAPTER_MDA = 0, ADAPTER_HERCULES = 1, ADAPTER_CGA = 3,
                   ADAPTER_EGA = 4, ADAPTER_VGA = 5 };
AdapterKind pc_machine_adapter();                  // what the machine has
void pc_set_machine_adapter(AdapterKind k);
// Video BIOS (int 10h) stand-ins.
void bios_set_video_mode(int mode);                // 03h, 06h, 07h, 10h
int bios_video_mode();
void bios_set_cursor(int row, int col);            // row 25: hidden
void bios_get_cursor(int& row, int& col);
void bios_set_cursor_shape(uint8_t start, uint8_t end);
// Scroll rows top..bottom, columns left..right up (lines > 0) or down
// (lines < 0); 0 clears; vacated rows get blanks with `attr`.  Acts in the
// current BIOS mode: text cells in 03h/07h, 8-line rows of bytes in 06h
// (vacated bytes all set when bit 0 of attr is set), 14-line rows in all four
// planes in 10h (vacated pixels take colour attr & 0x0F, as the video BIOS
// does).  The cell records move along (vacated: blank, attr, font 0).
void bios_scroll(int lines, int top, int left, int bottom, int right, uint8_t attr);
int bios_display_combination();                    // AL of 1A00h: 0x1A on VGA
int bios_ega_info_bl();                            // BL after 12h/10h
uint16_t bios_equipment_list();
// Memory of the adapter: segments 0xB800, 0xB000 and 0xA000 (EGA planes go
// through the sequencer and graphics controller registers set with port_out).
uint8_t video_read(uint16_t segment, uint32_t offset);
void video_write(uint16_t segment, uint32_t offset, uint8_t value);
uint8_t* video_text_memory();                      // 80x25 (char, attr) pairs of the text segment
void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);
uint8_t* bios_data_area();                         // 0040:0000, 256 bytes

// What each cell shows, kept by the screen operations in both modes so that
// a terminal can present graphics mode from whole cells.
enum { CELL_INVERTED = 0x01 };
struct CellRecord { uint8_t ch = ' '; uint8_t attr = 0x07; uint8_t font = 0; bool underline = false; uint8_t flags = 0; };
void video_cell_set(int row, int col, const CellRecord& c);
CellRecord video_cell_get(int row, int col);
// Moves the cell records of a rectangle as bios_scroll does, for screen code
// that moves the pixels itself (Hercules, CGA downwards).
void video_cells_scroll(int lines, int top, int left, int bottom, int right, uint8_t attr);
// The adapter the program drives (the dump's "adapter" line).  Until it is
// set, it follows from the video modes set so far and the machine's adapter
// (a VGA counts as an EGA).
void video_set_adapter_in_use(AdapterKind k);
AdapterKind video_adapter_in_use();
// Back to the state after power-on of the configured machine (tests).
void video_reset();

// A frame as the front-ends see it.
struct ScreenSnapshot {
    uint8_t ch[25][80];
    uint8_t attr[25][80];       // text mode: the attribute byte; graphics: shown colours bg*16+fg
    uint8_t font[25][80];       // font number, +8 when underlined
    uint8_t flags[25][80];      // CELL_*
    int cursor_row, cursor_col; // cursor_row 25 or more: hidden
    bool graphics;
    int adapter;                // AdapterKind in use
    uint32_t bells;
};
void video_snapshot(ScreenSnapshot& s);
// Pixels of the graphics framebuffer as palette indices (for PNG output).
int video_pixel_width();
int video_pixel_height();
uint8_t video_pixel(int x, int y);

// --------------------------------------------------------- front-ends
// The front-end presents frames and delivers keys.  present() is called
// whenever the program is about to wait for a key.
struct FrontEnd {
    virtual ~FrontEnd() = default;
    virtual void present() = 0;                    // show the current screen
    virtual bool key_ready() = 0;                  // a keystroke can be taken
    virtual Keystroke next_key() = 0;              // blocks until one comes
    virtual void suspend() {}                      // hand the terminal to a child
    virtual void resume() {}                       // take it back
    virtual void on_exit(int /*code*/) {}
    virtual void bell() {}                         // the bell rang
    // True while the screen is the front-end's own (a terminal in use): text
    // written to the console then must not land on it.
    virtual bool owns_console() const { return false; }
    // The wait for a child program was interrupted by a signal.
    virtual void child_wait_interrupted() {}
    // A terminal emulator to run child programs in ("x-terminal-emulator"),
    // for a front-end that has no terminal to hand over; null: the child
    // runs on the program's own standard input and output.
    virtual const char* child_terminal() const { return nullptr; }
    // The program waits `ms` milliseconds unless a key comes first.  The
    // default sleeps in small steps while key_ready() is false.
    virtual void idle(int ms);
    // False when waits take no real time (headless): bios_ticks then counts
    // the time waited in idle() only.
    virtual bool real_time() const { return true; }
};
void pc_set_front_end(FrontEnd* fe);
FrontEnd* pc_front_end();

// Where the build or the install put the data files (SKRIBAN_DATA overrides;
// set but empty: no data directory, "").
std::string pc_data_dir();
