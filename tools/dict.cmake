# The spelling dictionaries SKR-GRAM.DAT, SKR-RES.VOC/.VMP, SKR-RUS.VOC/.VMP,
# built by skr_mkdict from the Russian hunspell dictionary of Debian's
# hunspell-ru package.  Without the package no dictionary is built and the
# program runs with spelling off, as it does whenever the files are missing.
include_guard(GLOBAL)
set(SKR_HUNSPELL_RU_DIR /usr/share/hunspell CACHE PATH "Where ru_RU.aff and ru_RU.dic are (hunspell-ru)")
# The built dictionaries go into the build's data directory, beside the
# screen fonts and the help files, where the program run from the build
# finds them.
set(SKR_DICT_OUTPUT_DIR ${SKR_DATA_BUILD_DIR})

add_executable(skr_mkdict ${CMAKE_SOURCE_DIR}/tools/mkdict.cpp
               ${CMAKE_SOURCE_DIR}/src/spelling/dict_build.cpp ${CMAKE_SOURCE_DIR}/src/platform/cp866.cpp)
target_include_directories(skr_mkdict PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(skr_mkdict PRIVATE ${SKR_WARNINGS})

set(SKR_RU_AFF ${SKR_HUNSPELL_RU_DIR}/ru_RU.aff)
set(SKR_RU_DIC ${SKR_HUNSPELL_RU_DIR}/ru_RU.dic)
if(EXISTS ${SKR_RU_AFF} AND EXISTS ${SKR_RU_DIC})
  file(MAKE_DIRECTORY ${SKR_DICT_OUTPUT_DIR})
  set(SKR_DICT_FILES)
  foreach(f SKR-GRAM.DAT SKR-RES.VOC SKR-RES.VMP SKR-RUS.VOC SKR-RUS.VMP)
    list(APPEND SKR_DICT_FILES ${SKR_DICT_OUTPUT_DIR}/${f})
  endforeach()
  add_custom_command(
    OUTPUT ${SKR_DICT_FILES}
    COMMAND skr_mkdict hunspell ${SKR_RU_AFF} ${SKR_RU_DIC} ${SKR_DICT_OUTPUT_DIR}
    DEPENDS skr_mkdict ${SKR_RU_AFF} ${SKR_RU_DIC}
    COMMENT "Building the spelling dictionaries"
    VERBATIM)
  add_custom_target(skriban_dictionaries ALL DEPENDS ${SKR_DICT_FILES})
  # Building the program alone (./skriban.sh) brings its dictionaries too.
  add_dependencies(skriban skriban_dictionaries)
  install(FILES ${SKR_DICT_FILES} DESTINATION share/skriban)
else()
  message(STATUS "hunspell-ru not found in ${SKR_HUNSPELL_RU_DIR}: no spelling dictionaries are built")
endif()
