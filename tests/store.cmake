# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/store_heap_test.cpp
  tests/store_text_test.cpp
  tests/store_e2e_test.cpp
)
