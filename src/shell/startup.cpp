#include "shell/startup.h"
#include "platform/pc.h"

// Placeholder until start-up and the main loop are built: read one key and end.
void skriban_main(int, char**) {
    bios_key_read();
    dos_exit(0);
}
