# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/shell_config_test.cpp
  tests/shell_command_line_test.cpp
  tests/shell_data_files_test.cpp
  tests/shell_e2e_test.cpp
  tests/shell_trust_test.cpp
  tests/shell_windows_test.cpp
)
