# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/text/chars.cpp
  src/text/heap.cpp
  src/text/history.cpp
  src/text/text_store.cpp
)
