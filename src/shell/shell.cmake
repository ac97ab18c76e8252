# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/shell/startup.cpp
  src/shell/main_loop.cpp
  src/shell/config.cpp
  src/shell/options.cpp
  src/shell/emergency_save.cpp
  src/shell/program_reset.cpp
  src/shell/command_line.cpp
)
