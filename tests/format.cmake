# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/format_para_test.cpp
  tests/format_pages_test.cpp
  tests/format_e2e_test.cpp
)
