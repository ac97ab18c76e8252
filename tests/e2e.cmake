# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/e2e_util.cpp
  tests/platform_e2e_test.cpp
)
