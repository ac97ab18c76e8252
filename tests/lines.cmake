# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/lines_ops_test.cpp
)
