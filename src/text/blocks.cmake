# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/text/blocks.cpp
  src/text/search.cpp
)
