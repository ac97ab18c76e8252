# Tests of this area (the window is built only when SDL2 is found).
if(SKR_WINDOW_FOUND)
  list(APPEND SKR_TEST_SOURCES
    tests/window_keys_test.cpp
    tests/window_render_test.cpp
    tests/window_xvfb_test.cpp
  )
endif()
