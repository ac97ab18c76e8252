# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/printing_units_test.cpp
)
list(APPEND SKR_TEST_SOURCES
  tests/printing_test_util.cpp
  tests/printing_driver_test.cpp
  tests/printing_page_test.cpp
  tests/printing_e2e_test.cpp
)
