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

namespace {

Keystroke raw_key_read() {
    if (queue.empty()) {
        // Without a front-end (unit tests) nothing can ever come.
        if (!front_end) throw std::runtime_error("a key was read, but none was given (no front-end, empty queue)");
        front_end->present();
        queue.push_back(front_end->next_key());
    }
    Keystroke k = queue.front();
    queue.pop_front();
    return k;
}

// The digit of a keypad key pressed with ALT held, -1 for any other key.
int alt_keypad_digit(const Keystroke& k) {
    if (!(k.shift & SHIFT_ALT) || k.ch != 0) return -1;
    static const int8_t digit[] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0};   // scan codes 71..82
    return k.scan >= 71 && k.scan <= 82 ? digit[k.scan - 71] : -1;
}

}  // namespace

// ALT with keypad digits builds a character code (modulo 256), delivered
// as scan code 0 with that character when ALT is released: the keystroke
// of the ALT key alone (scan 56, no character), or any other key, which
// then follows.  ALT pressed and released alone gives no keystroke.
Keystroke bios_key_read() {
    int code = -1;
    for (;;) {
        Keystroke k = raw_key_read();
        int d = alt_keypad_digit(k);
        if (d >= 0) {
            code = ((code < 0 ? 0 : code) * 10 + d) % 256;
            continue;
        }
        bool alt_alone = k.scan == SCAN_ALT_KEY && k.ch == 0;
        if (code >= 0) {
            if (!alt_alone) queue.push_front(k);
            k = Keystroke{0, uint8_t(code), 0};
        } else if (alt_alone) {
            continue;
        }
        last_shift = k.shift;
        idle_since_read = 0;
        return k;
    }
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
