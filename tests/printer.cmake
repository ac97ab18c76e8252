# Tests of the stand-in printer and the printing destinations.
list(APPEND SKR_TEST_SOURCES
  tests/printer_render_test.cpp
  tests/printer_e2e_test.cpp
)
