# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/screen_window_test.cpp
  tests/screen_redraw_test.cpp
  tests/screen_graphics_test.cpp
  tests/screen_status_test.cpp
  tests/screen_png_test.cpp
  tests/screen_e2e_test.cpp
)
