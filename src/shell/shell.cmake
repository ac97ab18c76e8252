# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/shell/globals.cpp
  src/shell/startup.cpp
  src/shell/main_loop.cpp
  src/shell/windows.cpp
  src/shell/config.cpp
  src/shell/data_files.cpp
  src/shell/seams.cpp
)
