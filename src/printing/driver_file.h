// The printer driver file (PRINTER.SKR unless the configuration names
// another): read once at start-up into printer_driver, and the sending of
// its escape sequences.
#pragma once
#include <cstdint>
#include "base/printer_driver.h"

// Loads the driver file `name` (looked for as a data file).  0 when it
// cannot be opened: the built-in driver stays in force.  1 when loaded.  A
// damaged file prints its message on the console and ends the program with
// exit code 1.
int printer_driver_load(const char* name);

// Sends a sequence through print_output with `parameter` filled into its
// parameter escapes 0xFF w letter: "B" binary (w = 2: low, high byte; else
// the low byte), "D" decimal (w = 0xFF all digits, else exactly w digits),
// "M" w nibbles each as 0x40 + nibble, "Z" parameter x w zero bytes.  A null
// sequence sends nothing.
void sequence_send(EscSequence s, int32_t parameter);

