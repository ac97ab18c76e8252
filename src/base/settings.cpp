/*
 * Holds the two global records and resets them by assigning default-initialised ones.
 */
#include "base/settings.h"

Settings settings;
RunState run_state;

void settings_reset() {
    settings = Settings{};
    run_state = RunState{};
}
