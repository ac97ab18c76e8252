# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/spelling/spell_check.cpp
  src/spelling/dictionary.cpp
  src/spelling/word_check.cpp
  src/spelling/work_dict.cpp
  src/spelling/spell_menu.cpp
  src/spelling/dict_build.cpp
)
