# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/text/lines_ops.cpp
  src/text/scanner.cpp
)
