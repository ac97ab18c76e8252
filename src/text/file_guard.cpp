/*
 * Keeps one record per text and uses it to decide whether a save may proceed and which file a load
 * reads. A load goes through file_guard_recovery first, which may pick a leftover temporary, then
 * through file_guard_loaded, which records the path and version and takes the lock. A save asks
 * file_guard_before_save, writes, then calls file_guard_saved so that the next comparison starts
 * from the version just written.
 */
#include "text/file_guard.h"

#include <unistd.h>

#include <map>

#include "base/messages.h"
#include "base/notices.h"
#include "platform/cp866.h"
#include "platform/pc.h"
#include "platform/safe_files.h"

namespace {

enum : int16_t { ANSWER_ENTER = -28 };

// What the guard remembers of one text: the file it came from or went to
// and that file's version then; a recovered temporary to remove once the
// text is saved.
struct TextFileRecord {
    // Empty until the first load or save is recorded; release_unless_shared relies on that to skip
    // a fresh record.
    std::string path;
    DosFileInfo version;
    std::string recovered;
};

struct FileGuardState {
    std::map<const TextBuffer*, TextFileRecord> texts;
};
FileGuardState file_guard;

// The lock of `path` when no other text still has it.
void release_unless_shared(const TextBuffer* text, const std::string& path) {
    // The text's own record may still name `path` here, so the loop leaves it out and looks only
    // for other holders.
    if (path.empty()) return;
    for (const auto& [t, r] : file_guard.texts)
        if (t != text && r.path == path) return;
    dos_lock_release(path.c_str());
}

void remember(TextBuffer* text, const std::string& path) {
    TextFileRecord& r = file_guard.texts[text];
    // Must run before r.path is overwritten, since it needs the old name. With an unchanged path
    // the lock stays held.
    if (r.path != path) release_unless_shared(text, r.path);
    r.path = path;
    r.version = dos_file_info(path.c_str());
}

// Takes the lock of `path`; a live holder is reported.
void lock_and_tell(const std::string& path) {
    long holder = 0;
    if (dos_lock_take(path.c_str(), holder)) return;
    std::string pid = std::to_string(holder);
    std::string ru = std::string(CP866("Файл открыт в другом СКРИБАНе (процесс ")) + pid +
                     CP866("): изменения одного запишутся поверх другого");
    std::string en = "The file is open in another SKRIBAN (process " + pid +
                     "): the changes of one will overwrite the other's";
    notice_wait_key(ru.c_str(), en.c_str());
}

}  // namespace

bool file_guard_ask(const char* russian, const char* english) {
    // Only ENTER says yes: any other key, or none, keeps things as they are.
    return notice_wait_key(russian, english) == ANSWER_ENTER;
}

bool file_guard_before_save(TextBuffer* text, const std::string& target) {
    DosFileInfo now = dos_file_info(target.c_str());
    if (!now.exists) return true;
    auto it = file_guard.texts.find(text);
    // Versions are compared only when the target is the file on record: a text loaded from a.txt
    // and saved over an existing b.txt skips this question.
    if (it != file_guard.texts.end() && it->second.path == target && !dos_same_version(it->second.version, now)) {
        if (!file_guard_ask(CP866("Файл изменен на диске после загрузки. ВВОД-записать поверх его, ESC-не делать запись"),
                            "The file changed on disk since it was loaded. ENTER-write over it, ESC-do not write"))
            return false;
    }
    // Mode 0444 & 0222 gives 0, so the question comes up even for root, whom access() would let
    // write.
    if ((now.mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
        if (!file_guard_ask(CP866("Файл только для чтения. ВВОД-записать поверх его, ESC-не делать запись"),
                            "The file is read-only. ENTER-write over it, ESC-do not write"))
            return false;
    }
    return true;
}

void file_guard_saved(TextBuffer* text, const std::string& target) {
    TextFileRecord& r = file_guard.texts[text];
    // Compared before remember() replaces r.path: saving under another name leaves the temporary
    // on disk.
    if (!r.recovered.empty() && r.path == target) {
        dos_delete(r.recovered.c_str());
        r.recovered.clear();
    }
    // Also read before remember(), which makes the two paths equal.
    bool had_lock = r.path == target;
    remember(text, target);
    if (!had_lock) {
        long holder = 0;
        dos_lock_take(target.c_str(), holder);
    }
}

std::string file_guard_recovery(TextBuffer* text, const char* path) {
    if (!path || !*path) return path ? path : "";
    file_guard.texts[text].recovered.clear();
    std::vector<std::string> left = dos_safe_leftovers(path);
    if (left.empty()) return path;
    // Another instance that has the file open may be saving it right now.
    long holder = 0;
    // When the lock is refused, the leftover may belong to a save in progress, so it is not
    // offered.
    if (!dos_lock_take(path, holder)) return path;
    const std::string& newest = left.front();
    std::string ru = std::string(CP866("Запись файла была прервана, новый текст остался в ")) + newest +
                     CP866(". ВВОД-загрузить его, ESC-загрузить файл");
    std::string en = "A save of this file was cut off; its new text is in " + newest +
                     ". ENTER-load it, ESC-load the file";
    if (!file_guard_ask(ru.c_str(), en.c_str())) return path;
    file_guard.texts[text].recovered = newest;
    return newest;
}

void file_guard_loaded(TextBuffer* text, const char* path) {
    if (!path || !*path) return;
    std::string recovered = file_guard.texts[text].recovered;
    remember(text, path);
    file_guard.texts[text].recovered = recovered;
    lock_and_tell(path);
}

void file_guard_reset() {
    // The records own no locks, so clearing them alone would leave the locks held.
    dos_locks_release_all();
    file_guard = FileGuardState{};
}
