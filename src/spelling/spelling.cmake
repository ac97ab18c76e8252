# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/spelling/spell_check.cpp
)
