# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/spelling_test.cpp
  tests/spelling_e2e_test.cpp
  tests/spelling_dict_test.cpp
)
