# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/shell/globals.cpp
  src/shell/startup.cpp
)
