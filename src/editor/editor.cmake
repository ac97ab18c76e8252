# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/editor/edit_loop.cpp
  src/editor/edit_history.cpp
  src/editor/keys_typing.cpp
  src/editor/keys_move.cpp
  src/editor/keys_edit.cpp
  src/editor/keys_block.cpp
  src/editor/keys_paste.cpp
  src/editor/keys_format.cpp
  src/editor/fonts.cpp
  src/editor/status_texts.cpp
  src/editor/prompt.cpp
  src/editor/prompt_names.cpp
  src/editor/window_frames.cpp
)
