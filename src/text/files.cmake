# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/text/text_file.cpp
  src/text/load_memory.cpp
)
