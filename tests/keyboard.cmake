# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/keyboard_keystroke_test.cpp
  tests/keyboard_macros_test.cpp
  tests/keyboard_e2e_test.cpp
  tests/keyboard_host_layout_test.cpp
)
