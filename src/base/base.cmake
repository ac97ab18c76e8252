# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/base/errors.cpp
  src/base/messages.cpp
  src/base/settings.cpp
  src/base/windows.cpp
  src/base/notices.cpp
  src/base/binary_file.cpp
  src/base/data_files.cpp
  src/base/trust.cpp
  src/base/printer_driver.cpp
  src/base/print_units.cpp
)
