# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/platform/terminal.cpp
  src/platform/terminal_decode.cpp
  src/platform/terminal_render.cpp
)
