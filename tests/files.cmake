# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/files_text_file_test.cpp
  tests/files_encoding_test.cpp
)
