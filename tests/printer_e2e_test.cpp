// Printing through the stand-in printer as a user does it: the real program
// prints texts through each shipped driver into PNG pages (compared pixel
// for pixel with the pages in tests/golden/printer/) and PDF (its text and
// page count), shows a preview, and submits to a CUPS queue of a private
// cupsd.
//
// SKR_UPDATE_GOLDEN=1 writes the pages of this build as the new goldens.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_util.h"
#include "printing_test_util.h"

namespace {

const std::string OPEN_PRINT = "{F10}т{END}{ENTER}";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every font of the screen, underline, Cyrillic letters, pseudo-graphics and
// a justified line (its double blanks become even gaps).
const std::string FONTS_TEXT =
    "\xff" "0Roman \xff" "1italic \xff" "2bold \xff" "3bold italic\r\n"
    "\xff" "4second \xff" "5italic \xff" "6bold \xff" "7bold italic\xff" "0\r\n"
    "\xff_underlined words\xff. and \x8f\xe0\xa8\xa2\xa5\xe2 \xac\xa8\xe0 \xff_\xe1 \xaf\xae\xa4\xe7\xa5\xe0\xaa\xae\xac\xff.\r\n"
    "\xc9\xcd\xcd\xcb\xcd\xcd\xbb \xda\xc4\xc2\xc4\xbf \xb0\xb1\xb2\xdb\r\n"
    "\xc8\xcd\xcd\xca\xcd\xcd\xbc \xc0\xc4\xc1\xc4\xd9\r\n"
    "one  two  three  four  five  six  seven  eight  nine  ten  eleven\r\n";
// Two pages, each with its header and page number, as pagination makes them.
const std::string PAGES_TEXT =
    "Header of the text  - 1 -\r\nfirst page\r\n.\x0c\r\nHeader of the text  - 2 -\r\nsecond page\r\n";

struct Driver {
    const char* name;      // in the golden file names
    const char* file;      // in the build's data directory
};
const Driver DRIVERS[] = {{"escp24", "PRINTER.SKR"}, {"escp9", "PRINTER9.SKR"}};

E2eRun print_to(const Driver& d, const std::string& text, const std::string& printer, int dpi = 40) {
    E2eOptions o;
    o.files = {{"T.TXT", text}, {"PRINTER.SKR", read_file(std::string(SKR_DATA_BUILD_DIR) + "/" + d.file)}};
    o.args = {"T.TXT"};
    o.env = {{"SKRIBAN_PRINTER", printer}, {"SKRIBAN_PRINTER_DPI", std::to_string(dpi)}};
    o.keys = OPEN_PRINT + "{ENTER}";   // Start: no page to insert
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
}

cairo_status_t read_string(void* closure, unsigned char* data, unsigned int length) {
    auto* s = static_cast<std::pair<const std::string*, size_t>*>(closure);
    if (s->second + length > s->first->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, s->first->data() + s->second, length);
    s->second += length;
    return CAIRO_STATUS_SUCCESS;
}

// The number of pixels that differ, -1 when a picture cannot be read or
// the sizes differ.
long pixels_differing(const std::string& a, const std::string& b) {
    std::pair<const std::string*, size_t> ra{&a, 0}, rb{&b, 0};
    cairo_surface_t* sa = cairo_image_surface_create_from_png_stream(read_string, &ra);
    cairo_surface_t* sb = cairo_image_surface_create_from_png_stream(read_string, &rb);
    long diff = -1;
    if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(sa) == cairo_image_surface_get_width(sb) &&
        cairo_image_surface_get_height(sa) == cairo_image_surface_get_height(sb)) {
        diff = 0;
        int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
        for (int y = 0; y < h; y++) {
            const uint32_t* pa = (const uint32_t*)(cairo_image_surface_get_data(sa) + y * cairo_image_surface_get_stride(sa));
            const uint32_t* pb = (const uint32_t*)(cairo_image_surface_get_data(sb) + y * cairo_image_surface_get_stride(sb));
            for (int x = 0; x < w; x++) diff += (pa[x] & 0xFFFFFF) != (pb[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return diff;
}

void expect_golden(const std::string& name, const std::string& png) {
    std::string path = std::string(SKR_SOURCE_DIR) + "/tests/golden/printer/" + name;
    const char* update = std::getenv("SKR_UPDATE_GOLDEN");
    if (update && *update == '1') {
        std::ofstream(path, std::ios::binary) << png;
        return;
    }
    std::string want = read_file(path);
    ASSERT_FALSE(want.empty()) << "no golden page " << path;
    long diff = pixels_differing(want, png);
    if (diff != 0) {
        std::string got = ::testing::TempDir() + name;
        std::ofstream(got, std::ios::binary) << png;
        ADD_FAILURE() << name << ": " << diff << " pixels differ (this run's page: " << got << ")";
    }
}

TEST(PrinterE2e, GoldenPagesThroughEachDriver) {
    for (const Driver& d : DRIVERS) {
        SCOPED_TRACE(d.name);
        E2eRun fonts = print_to(d, FONTS_TEXT, "out.png");
        ASSERT_TRUE(fonts.has_file("out-1.png")) << fonts.screen.text();
        EXPECT_FALSE(fonts.has_file("out-2.png"));
        expect_golden(std::string("fonts-") + d.name + "-1.png", fonts.file("out-1.png"));
        E2eRun pages = print_to(d, PAGES_TEXT, "out.png");
        ASSERT_TRUE(pages.has_file("out-2.png"));
        EXPECT_FALSE(pages.has_file("out-3.png"));
        expect_golden(std::string("pages-") + d.name + "-1.png", pages.file("out-1.png"));
        expect_golden(std::string("pages-") + d.name + "-2.png", pages.file("out-2.png"));
        // No notice of unknown commands: the drivers speak the printer's
        // command set.
        EXPECT_FALSE(pages.screen.contains("неизвестные")) << pages.screen.text();
    }
}

TEST(PrinterE2e, PdfGivesBackTheWordsAndThePages) {
    if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "no pdftotext (poppler-utils)";
    for (const Driver& d : DRIVERS) {
        SCOPED_TRACE(d.name);
        E2eDir dir;
        E2eOptions o;
        o.dir = &dir;
        o.files = {{"T.TXT", FONTS_TEXT}, {"P.TXT", PAGES_TEXT},
                   {"PRINTER.SKR", read_file(std::string(SKR_DATA_BUILD_DIR) + "/" + d.file)}};
        o.args = {"T.TXT"};
        o.env = {{"SKRIBAN_PRINTER", "out.pdf"}};
        o.keys = OPEN_PRINT + "{ENTER}";
        EXPECT_EQ(e2e_run(o).status, 0);
        std::string text = command_output("pdftotext -layout " + dir.at("out.pdf") + " -");
        for (const char* words : {"Roman italic bold bold italic", "second italic bold bold italic",
                                  "underlined words and Привет мир с подчерком", "╔══╦══╗ ┌─┬─┐ ░▒▓█",
                                  "one", "eleven"})
            EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;
        EXPECT_EQ(command_output("pdfinfo " + dir.at("out.pdf") + " | sed -n 's/^Pages: *//p'"), "1\n");
        o.args = {"P.TXT"};
        o.env = {{"SKRIBAN_PRINTER", "pages.pdf"}};
        EXPECT_EQ(e2e_run(o).status, 0);
        text = command_output("pdftotext -layout " + dir.at("pages.pdf") + " -");
        size_t one = text.find("- 1 -"), first = text.find("first page"), two = text.find("- 2 -"),
               second = text.find("second page");
        EXPECT_TRUE(one < first && first < two && two < second && second != std::string::npos) << text;
        std::string info = command_output("pdfinfo " + dir.at("pages.pdf"));
        EXPECT_EQ(command_output("pdfinfo " + dir.at("pages.pdf") + " | sed -n 's/^Pages: *//p'"), "2\n") << info;
        EXPECT_NE(info.find("P.TXT"), std::string::npos) << info;   // the title
    }
}

TEST(PrinterE2e, PreviewSaysWhereThePagesAre) {
    E2eDir dir;
    E2eOptions o;
    o.dir = &dir;
    o.files = {{"T.TXT", PAGES_TEXT}};
    o.args = {"T.TXT"};
    o.env = {{"TMPDIR", dir.path}, {"SKRIBAN_PRINTER_DPI", "20"}};
    o.keys = OPEN_PRINT + "{END}{ENTER}";
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string row = r.screen.row(0);
    std::string lead = "Страниц: 2. Первая: " + dir.path + "/skriban-preview-";
    ASSERT_EQ(row.substr(0, lead.size()), lead) << r.screen.text();
    std::string first = row.substr(std::string("Страниц: 2. Первая: ").size());
    first = first.substr(0, first.find(' '));
    EXPECT_EQ(first.substr(first.size() - 11), "/page-1.png");
    struct stat st;
    EXPECT_EQ(stat(first.c_str(), &st), 0) << first;
    std::string second = first.substr(0, first.size() - 5) + "2.png";
    EXPECT_EQ(stat(second.c_str(), &st), 0) << second;
    // No printout anywhere else.
    EXPECT_FALSE(r.has_file("TEXT.PRN"));
}

// A stream with commands the printer does not know prints what it can and
// says so on the message line.
TEST(PrinterE2e, UnknownCommandsAreReported) {
    E2eOptions o;
    o.files = {{"T.TXT", "a\x1bz\x01" "b\r\n"}};   // stray escapes in the text
    o.args = {"T.TXT"};
    o.env = {{"SKRIBAN_PRINTER", "out.pdf"}};
    o.keys = OPEN_PRINT + "{ENTER}";
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.has_file("out.pdf"));
    EXPECT_EQ(r.screen.row(0).substr(0, std::string("В выдаче для принтера были неизвестные команды (2)").size()),
              "В выдаче для принтера были неизвестные команды (2)")
        << r.screen.text();
}

TEST(PrinterE2e, AMissingQueueIsAPrinterNotReady) {
    if (access("/usr/bin/lpstat", X_OK) != 0) GTEST_SKIP() << "no lpstat (cups-client)";
    E2eOptions o;
    o.files = {{"T.TXT", "Hello\r\n"}};
    o.args = {"T.TXT"};
    o.env = {{"SKRIBAN_PRINTER", "lp:nosuchqueue"}, {"CUPS_SERVER", "/nonexistent/cups.sock"}};
    o.keys = OPEN_PRINT + "{ENTER}";
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.screen.contains("Принтер не готов к печати. ESC - прекратить печать, ENTER - продолжить"))
        << r.screen.text();
    o.keys = OPEN_PRINT;
    E2eRun menu = e2e_run(o);
    EXPECT_TRUE(menu.screen.contains("ПРИНТЕР:lp:nosuchqueue ")) << menu.screen.text();
}

// A private cupsd with its own configuration and a socket of its own, and a
// cups-pdf queue; stopped when the test ends, whatever happens.
struct PrivateCups {
    std::string dir, socket;
    pid_t pid = -1;
    std::string why_not;

    PrivateCups() {
        char tmpl[] = "/tmp/skr-cups-XXXXXX";
        if (!mkdtemp(tmpl)) {
            why_not = "no scratch directory";
            return;
        }
        dir = tmpl;
        chmod(dir.c_str(), 0755);   // the filters run as lp
        for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "log", "run"}) {
            std::string p = dir + "/" + sub;
            mkdir(p.c_str(), 0755);
        }
        socket = dir + "/run/cups.sock";
        std::ofstream(dir + "/etc/cupsd.conf")
            << "Listen " << socket << "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
            << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
        std::ofstream(dir + "/etc/cups-files.conf")
            << "ServerRoot " << dir << "/etc\nRequestRoot " << dir << "/spool\nTempDir " << dir << "/spool/tmp\n"
            << "CacheDir " << dir << "/cache\nStateDir " << dir << "/run\nErrorLog " << dir << "/log/error_log\n"
            << "AccessLog " << dir << "/log/access_log\nPageLog " << dir << "/log/page_log\n"
            << "DataDir /usr/share/cups\nServerBin /usr/lib/cups\nGroup lp\nSystemGroup root\n";
        pid = fork();
        if (pid == 0) {
            std::string conf = dir + "/etc/cupsd.conf", files = dir + "/etc/cups-files.conf";
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 100; i++) {   // at most ten seconds for the socket
            struct stat st;
            if (stat(socket.c_str(), &st) == 0) return;
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        why_not = "cupsd did not start: " + read_file(dir + "/log/error_log");
    }
    ~PrivateCups() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) != pid; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, WNOHANG);
        }
        if (!dir.empty()) command_output("rm -rf '" + dir + "'");
    }
    std::string client(const std::string& args) { return command_output("CUPS_SERVER='" + socket + "' " + args + " 2>&1"); }
};

// Where the system's cups-pdf puts the PDFs of a user (its Out setting).
std::string cups_pdf_out_dir(const char* user, const char* home) {
    std::string out = "/var/spool/cups-pdf/${USER}";
    std::ifstream conf("/etc/cups/cups-pdf.conf");
    std::string line;
    while (std::getline(conf, line))
        if (line.rfind("Out ", 0) == 0) out = line.substr(4);
    for (auto [key, value] : {std::pair<std::string, std::string>{"${USER}", user}, {"${HOME}", home}}) {
        size_t at;
        while ((at = out.find(key)) != std::string::npos) out.replace(at, key.size(), value);
    }
    return out;
}

TEST(PrinterE2e, PrintsThroughAPrivateCupsQueue) {
    if (access("/usr/sbin/cupsd", X_OK) != 0 || access("/usr/bin/lp", X_OK) != 0)
        GTEST_SKIP() << "no cupsd or lp (cups, cups-client)";
    if (access("/usr/lib/cups/backend/cups-pdf", F_OK) != 0 || access("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd", R_OK) != 0)
        GTEST_SKIP() << "no cups-pdf (printer-driver-cups-pdf)";
    if (geteuid() != 0) GTEST_SKIP() << "cups-pdf runs only under a cupsd of root";
    PrivateCups cups;
    if (!cups.why_not.empty()) GTEST_SKIP() << cups.why_not;
    cups.client("/usr/sbin/lpadmin -p skrpdf -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");
    ASSERT_NE(cups.client("lpstat -p skrpdf").find("enabled"), std::string::npos) << cups.client("lpstat -t");
    // The job's title is the text's name; cups-pdf names its PDF after it.
    std::string token = "SKRQ" + std::to_string(getpid() % 100000);
    E2eOptions o;
    o.files = {{token + ".TXT", "Queued through \xaa\xe3\xa7\xad\xa8\xe6\xa0\r\n"}};
    o.args = {token + ".TXT"};
    o.env = {{"SKRIBAN_PRINTER", "lp:skrpdf"}, {"CUPS_SERVER", cups.socket}};
    o.keys = OPEN_PRINT + "{ENTER}";
    E2eRun r = e2e_run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.screen.contains("Принтер")) << r.screen.text();
    // The job was taken; cups-pdf writes into its Out directory.
    passwd* pw = getpwuid(geteuid());
    std::string out = cups_pdf_out_dir(pw ? pw->pw_name : "root", pw ? pw->pw_dir : "/root");
    std::string found;
    for (int i = 0; i < 300 && found.empty(); i++) {   // at most 30 seconds
        if (DIR* d = opendir(out.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strstr(e->d_name, token.c_str()) && std::strstr(e->d_name, ".pdf")) found = out + "/" + e->d_name;
            closedir(d);
        }
        if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(found.empty()) << "no PDF in " << out << "; jobs: " << cups.client("lpstat -W all -o")
                                << read_file(cups.dir + "/log/error_log");
    // (The queue's filters draw the text as outlines: its page is counted,
    // not read.)  The file is there before it is written whole: its pages
    // are read once the queue has finished the job, on a busy machine too.
    if (access("/usr/bin/pdfinfo", X_OK) == 0) {
        std::string pages;
        for (int i = 0; i < 300 && pages != "1\n"; i++) {   // at most 30 seconds
            if (cups.client("lpstat -W not-completed -o skrpdf").empty())
                pages = command_output("pdfinfo '" + found + "' 2>/dev/null | sed -n 's/^Pages: *//p'");
            if (pages != "1\n") std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(pages, "1\n") << "jobs: " << cups.client("lpstat -W all -o");
    }
    unlink(found.c_str());
    // A stopped queue is a printer that is not ready.
    cups.client("/usr/sbin/cupsdisable skrpdf");
    E2eRun stopped = e2e_run(o);
    EXPECT_TRUE(stopped.screen.contains("Принтер не готов к печати")) << stopped.screen.text();
}

}  // namespace
