// The BIOS keyboard, the timer tick and the bell, fed by the front-end.
#include <time.h>

#include <deque>
#include <stdexcept>

#include "platform/pc.h"
#include "platform/pc_internal.h"

namespace {

std::deque<Keystroke> queue;
uint8_t last_shift = 0;
FrontEnd* front_end = nullptr;
uint32_t bells = 0;
uint64_t idle_ms = 0;          // time waited in pc_idle
uint32_t ticks_base = 0;       // ticks at midnight offset of the fixed clock
bool ticks_base_set = false;
uint64_t idle_since_read = 0;  // ms waited without a front-end since the last read

uint64_t monotonic_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec / 1000000);
}

void sleep_ms(int ms) {
    struct timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Pulls what the front-end has ready into the queue.
bool pull_ready() {
    if (!queue.empty()) return true;
    if (front_end && front_end->key_ready()) {
        queue.push_back(front_end->next_key());
        return true;
    }
    return false;
}

}  // namespace

void FrontEnd::idle(int ms) {
    uint64_t end = monotonic_ms() + uint64_t(ms > 0 ? ms : 0);
    while (!key_ready()) {
        uint64_t now = monotonic_ms();
        if (now >= end) break;
        sleep_ms(int(end - now < 10 ? end - now : 10));
    }
}

void pc_set_front_end(FrontEnd* fe) { front_end = fe; }
FrontEnd* pc_front_end() { return front_end; }

Keystroke bios_key_read() {
    if (queue.empty()) {
        // Without a front-end (unit tests) nothing can ever come.
        if (!front_end) throw std::runtime_error("a key was read, but none was given (no front-end, empty queue)");
        front_end->present();
        queue.push_back(front_end->next_key());
    }
    Keystroke k = queue.front();
    queue.pop_front();
    last_shift = k.shift;
    idle_since_read = 0;
    return k;
}

bool bios_key_available() { return pull_ready(); }

uint8_t bios_shift_flags() { return last_shift; }

void bios_key_push(const Keystroke& k) { queue.push_back(k); }

void bios_key_reset() {
    queue.clear();
    last_shift = 0;
    idle_since_read = 0;
}

void pc_idle(int ms) {
    if (!queue.empty()) return;
    if (!front_end) {
        idle_ms += uint64_t(ms > 0 ? ms : 0);
        idle_since_read += uint64_t(ms > 0 ? ms : 0);
        // A wait for a key that no one will ever type (unit tests).
        if (idle_since_read > 3600 * 1000)
            throw std::runtime_error("waited an hour for a key, but none was given (no front-end)");
        return;
    }
    front_end->present();
    idle_ms += uint64_t(ms > 0 ? ms : 0);
    front_end->idle(ms);
}

uint32_t bios_ticks() {
    constexpr uint32_t kTicksPerDay = 0x1800B0;
    bool real = !front_end || front_end->real_time();
    if (real && !dos_getenv("SKRIBAN_CLOCK")) {
        DosDateTime t = dos_get_datetime();
        uint64_t cs = ((uint64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
        return uint32_t(cs * kTicksPerDay / 8640000);
    }
    if (!ticks_base_set) {
        DosDateTime t = dos_get_datetime();
        uint64_t s = (uint64_t(t.hour) * 60 + t.minute) * 60 + t.second;
        ticks_base = uint32_t(s * kTicksPerDay / 86400);
        ticks_base_set = true;
    }
    // A fixed clock, or no real time: the time waited is all that passes.
    return uint32_t((ticks_base + idle_ms * kTicksPerDay / 86400000) % kTicksPerDay);
}

void pc_bell_note() { ++bells; }

void pc_bell() {
    pc_bell_note();
    if (front_end) front_end->bell();
}

uint32_t pc_bell_count() { return bells; }
