# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/blocks_test.cpp
)
