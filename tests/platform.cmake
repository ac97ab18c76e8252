# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/platform_cp866_test.cpp
  tests/platform_dos_test.cpp
  tests/platform_memory_test.cpp
  tests/platform_keyboard_test.cpp
  tests/platform_key_script_test.cpp
  tests/platform_video_test.cpp
  tests/platform_dump_test.cpp
  tests/platform_options_test.cpp
  tests/platform_sandbox_test.cpp
)
