// The host's print queues (CUPS, through its command-line client): whether
// a queue takes jobs, and the submission of a rendered document.  The client
// programs run directly (no shell), with a time limit.
#pragma once
#include <string>
#include <vector>

enum PrinterQueueState {
    PRINTER_QUEUE_READY = 1,     // exists, enabled and accepting jobs
    PRINTER_QUEUE_MISSING = 0,   // no such queue (or no default, or no client)
    PRINTER_QUEUE_STOPPED = -1,  // exists but is stopped or refuses jobs
};

// The state of `queue` ("" the host's default queue, whose name then goes
// to *name).  *why gets the client's words when it is not ready.
PrinterQueueState printer_queue_state(const std::string& queue, std::string* name, std::string* why);
// Submits `file` to `queue` ("" the default) as a job titled `title`; false
// with the client's words in *error when it was refused.
bool printer_queue_submit(const std::string& queue, const std::string& file, const std::string& title,
                          std::string* error);
// Runs a program (searched along PATH) with its arguments, stdin from
// /dev/null; its standard output and error come back in *output.  The exit
// status, or -1 when it could not start or ran past `timeout_seconds`.
int printer_spool_run(const std::vector<std::string>& argv, std::string* output, int timeout_seconds);

// A new private directory ($TMPDIR or /tmp, prefix-XXXXXX), "" on failure.
std::string printer_temp_directory(const char* prefix);
// Removes such a directory with the plain files in it.
void printer_temp_directory_remove(const std::string& dir);
// true when `path` is a plain file (not a device, a pipe or a link).
bool printer_device_is_file(const char* path);
