# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/keyboard/keyboard.cpp
  src/keyboard/keyboard_notes.cpp
  src/keyboard/layouts.cpp
  src/keyboard/key_names.cpp
  src/keyboard/key_text.cpp
  src/keyboard/macros.cpp
)
