# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/printing/driver_file.cpp
  src/printing/print_output.cpp
  src/printing/print_menu.cpp
  src/printing/print_loop.cpp
  src/printing/compose.cpp
  src/printing/printer_fonts.cpp
)
