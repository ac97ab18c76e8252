# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/shell/errors.cpp
  src/shell/messages.cpp
)
