# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/text/text_file.cpp
  src/text/load_memory.cpp
  src/text/encoding.cpp
  src/text/wide_chars.cpp
  src/text/file_guard.cpp
  src/text/host_names.cpp
)

# The encoding guess of text files: the system's libuchardet.
find_package(PkgConfig REQUIRED)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
cmake_language(DEFER CALL target_link_libraries skriban_core PUBLIC PkgConfig::UCHARDET)
