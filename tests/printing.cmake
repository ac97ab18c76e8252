# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/printing_units_test.cpp
)
