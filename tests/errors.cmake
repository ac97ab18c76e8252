# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/errors_test.cpp
)
