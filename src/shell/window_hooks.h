// The calls the pixel window (platform/window.h) makes upward: the text-mode
// font, the title, whether the editor waits for its next key.
#pragma once

// Registers them with the window front-end.
void window_hooks_register();
