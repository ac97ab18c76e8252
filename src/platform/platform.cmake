# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/platform/cp866.cpp
  src/platform/dos.cpp
  src/platform/dos_safe.cpp
  src/platform/memory.cpp
  src/platform/keyboard.cpp
  src/platform/video.cpp
  src/platform/key_script.cpp
  src/platform/screen_dump.cpp
  src/platform/headless.cpp
)
