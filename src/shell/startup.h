// The program proper: start-up and the main window loop.  Called by the
// entry point once the platform and its front-end are ready; never returns
// (the program ends through dos_exit).
#pragma once
[[noreturn]] void skriban_main(int argc, char** argv);
