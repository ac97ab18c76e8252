# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/filer/chooser.cpp
  src/filer/expand_file.cpp
)
