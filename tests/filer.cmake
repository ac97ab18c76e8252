# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/filer_chooser_test.cpp
  tests/filer_help_test.cpp
)
