# Screen fonts: CGA0-7.SFN (8 x 8) and EGA0-7.SFN (8 x 14) beside the
# program, and the built-in font 0 compiled in, all made from the CP866
# console fonts of Debian's console-data package.
find_package(ZLIB REQUIRED)
set(SKR_CONSOLEFONTS_DIR /usr/share/consolefonts CACHE PATH "Where the console fonts (console-data) are")

add_executable(skr_mkfonts ${CMAKE_SOURCE_DIR}/tools/mkfonts.cpp)
target_link_libraries(skr_mkfonts PRIVATE ZLIB::ZLIB)
target_compile_options(skr_mkfonts PRIVATE ${SKR_WARNINGS})

set(SKR_FONT_UPRIGHT8 ${SKR_CONSOLEFONTS_DIR}/alt-8x8.psf.gz)
set(SKR_FONT_UPRIGHT14 ${SKR_CONSOLEFONTS_DIR}/alt-8x14.psf.gz)
set(SKR_FONT_SECOND16 ${SKR_CONSOLEFONTS_DIR}/altb-8x16.psf.gz)
if(NOT EXISTS ${SKR_FONT_UPRIGHT8} OR NOT EXISTS ${SKR_FONT_UPRIGHT14})
  message(WARNING "console fonts not found in ${SKR_CONSOLEFONTS_DIR} (apt-get install console-data): "
                  "the screen fonts get placeholder glyphs")
endif()
set(SKR_FONT_SOURCES)
foreach(f ${SKR_FONT_UPRIGHT8} ${SKR_FONT_UPRIGHT14} ${SKR_FONT_SECOND16})
  if(EXISTS ${f})
    list(APPEND SKR_FONT_SOURCES ${f})
  endif()
endforeach()

# The fonts are made again when the set of sources found changes (a package
# installed after the first build): this file changes with it.
set(SKR_FONT_SOURCE_LIST ${CMAKE_BINARY_DIR}/generated/font_sources.txt)
file(CONFIGURE OUTPUT ${SKR_FONT_SOURCE_LIST} CONTENT "${SKR_FONT_SOURCES}\n")

set(SKR_FONT0_CPP ${CMAKE_BINARY_DIR}/generated/screen_font0.cpp)
set(SKR_SCREEN_FONT_FILES)
foreach(prefix CGA EGA)
  foreach(n 0 1 2 3 4 5 6 7)
    list(APPEND SKR_SCREEN_FONT_FILES ${SKR_DATA_BUILD_DIR}/${prefix}${n}.SFN)
  endforeach()
endforeach()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${SKR_FONT0_CPP} ${SKR_SCREEN_FONT_FILES}
  COMMAND skr_mkfonts ${SKR_DATA_BUILD_DIR} ${SKR_FONT0_CPP}
          ${SKR_FONT_UPRIGHT8} ${SKR_FONT_UPRIGHT14} ${SKR_FONT_SECOND16}
  DEPENDS skr_mkfonts ${SKR_FONT_SOURCES} ${SKR_FONT_SOURCE_LIST}
  COMMENT "Building the screen fonts"
  VERBATIM)
add_custom_target(skriban_screen_fonts ALL DEPENDS ${SKR_FONT0_CPP} ${SKR_SCREEN_FONT_FILES})
target_sources(skriban_core PRIVATE ${SKR_FONT0_CPP})
install(FILES ${SKR_SCREEN_FONT_FILES} DESTINATION share/skriban)

# The --png picture of the headless run (screen/png.cpp) is written with libpng.
find_package(PNG REQUIRED)
target_link_libraries(skriban_core PUBLIC PNG::PNG)
