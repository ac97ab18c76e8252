# What `cmake --install` puts beside bin/skriban (whose data files the
# tools/*.cmake fragments install into share/skriban): the manual pages, the
# desktop entry and its icon, the documentation with the copyright file and
# the changelog.  The program finds share/skriban from its own place, so the
# prefix may be anywhere, DESTDIR included.
include_guard(GLOBAL)

set(SKR_PACKAGE_BUILD_DIR ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${SKR_PACKAGE_BUILD_DIR}/man1 ${SKR_PACKAGE_BUILD_DIR}/ru/man1)

# Manual pages and the changelog go compressed, as the system keeps them.
set(SKR_COMPRESSED_FILES)
function(skr_gzip source target)
  get_filename_component(target_name ${target} NAME)
  string(REGEX REPLACE "\\.gz$" "" plain ${target})
  add_custom_command(
    OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND gzip -9nf ${plain}
    DEPENDS ${source}
    COMMENT "Compressing ${target_name}"
    VERBATIM)
  set(SKR_COMPRESSED_FILES ${SKR_COMPRESSED_FILES} ${target} PARENT_SCOPE)
endfunction()

skr_gzip(${CMAKE_SOURCE_DIR}/data/man/skriban.1 ${SKR_PACKAGE_BUILD_DIR}/man1/skriban.1.gz)
skr_gzip(${CMAKE_SOURCE_DIR}/data/man/skriban.ru.1 ${SKR_PACKAGE_BUILD_DIR}/ru/man1/skriban.1.gz)
configure_file(${CMAKE_SOURCE_DIR}/data/package/changelog.in ${SKR_PACKAGE_BUILD_DIR}/changelog.source @ONLY)
skr_gzip(${SKR_PACKAGE_BUILD_DIR}/changelog.source ${SKR_PACKAGE_BUILD_DIR}/changelog.gz)
add_custom_target(skriban_package_files ALL DEPENDS ${SKR_COMPRESSED_FILES})

install(FILES ${SKR_PACKAGE_BUILD_DIR}/man1/skriban.1.gz DESTINATION share/man/man1)
install(FILES ${SKR_PACKAGE_BUILD_DIR}/ru/man1/skriban.1.gz DESTINATION share/man/ru/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/skriban.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/skriban.svg DESTINATION share/icons/hicolor/scalable/apps)

# The copyright file: ours, then the terms of the packages the data files are
# made from, as this machine's copies of them state them.
file(READ ${CMAKE_SOURCE_DIR}/data/package/copyright.in skr_copyright)
set(skr_console_copyright /usr/share/doc/console-data/copyright)
if(EXISTS ${skr_console_copyright})
  file(READ ${skr_console_copyright} skr_terms)
  string(APPEND skr_copyright "\n\nThe terms of console-data (${skr_console_copyright}):\n\n${skr_terms}")
endif()
set(skr_hunspell_copyright /usr/share/doc/hunspell-ru/copyright)
if(EXISTS ${skr_hunspell_copyright})
  file(READ ${skr_hunspell_copyright} skr_terms)
  # Only the stanza of the Russian dictionary.
  string(FIND "${skr_terms}" "Files: dictionaries/ru_RU/*" skr_at)
  if(skr_at GREATER -1)
    string(SUBSTRING "${skr_terms}" ${skr_at} -1 skr_terms)
    string(FIND "${skr_terms}" "\n\n" skr_end)
    string(SUBSTRING "${skr_terms}" 0 ${skr_end} skr_terms)
    string(APPEND skr_copyright "\n\nThe terms of the Russian dictionary of hunspell-ru (${skr_hunspell_copyright}):\n\n${skr_terms}\n")
  endif()
endif()
file(CONFIGURE OUTPUT ${SKR_PACKAGE_BUILD_DIR}/copyright CONTENT "${skr_copyright}")

file(GLOB skr_user_docs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${skr_user_docs}
              ${SKR_PACKAGE_BUILD_DIR}/copyright ${SKR_PACKAGE_BUILD_DIR}/changelog.gz
        DESTINATION share/doc/skriban)
