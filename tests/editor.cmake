# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/editor_typing_test.cpp
  tests/editor_lines_test.cpp
  tests/editor_move_test.cpp
  tests/editor_commands_test.cpp
  tests/editor_status_fonts_test.cpp
  tests/editor_prompt_test.cpp
  tests/editor_blocks_test.cpp
  tests/editor_robust_test.cpp
  tests/editor_e2e_test.cpp
  tests/editor_paste_e2e_test.cpp
  tests/editor_undo_test.cpp
  tests/editor_undo_e2e_test.cpp
)
