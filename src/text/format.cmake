# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/text/para_margins.cpp
  src/text/para_hyphen.cpp
  src/text/para_select.cpp
  src/text/para_format.cpp
  src/text/pages.cpp
  src/text/pages_moves.cpp
)
