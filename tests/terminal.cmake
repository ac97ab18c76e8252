# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/terminal_decode_test.cpp
  tests/terminal_render_test.cpp
  tests/terminal_emergency_test.cpp
  tests/terminal_tmux_test.cpp
)
