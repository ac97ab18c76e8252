// The lost-terminal save of the ten window slots (changes still in the edit
// loop's working copy included), written with text_save.
#pragma once

// Registers it with the terminal front-end.
void emergency_save_register();
