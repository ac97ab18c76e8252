# The help texts SKRRHELP.DOC (Russian) and SKRLHELP.DOC (English): written
# as UTF-8 in data/help/, built into CP866 with CR LF beside the program.
include_guard(GLOBAL)
add_executable(skr_mkhelp ${CMAKE_SOURCE_DIR}/tools/mkhelp.cpp ${CMAKE_SOURCE_DIR}/src/platform/cp866.cpp)
target_include_directories(skr_mkhelp PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(skr_mkhelp PRIVATE ${SKR_WARNINGS})

set(SKR_HELP_FILES)
foreach(pair "SKRRHELP.DOC:skrrhelp.txt" "SKRLHELP.DOC:skrlhelp.txt")
  string(REPLACE ":" ";" pair_list ${pair})
  list(GET pair_list 0 out_name)
  list(GET pair_list 1 src_name)
  set(out ${SKR_DATA_BUILD_DIR}/${out_name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND skr_mkhelp ${CMAKE_SOURCE_DIR}/data/help/${src_name} ${out}
    DEPENDS skr_mkhelp ${CMAKE_SOURCE_DIR}/data/help/${src_name}
    COMMENT "Building the help text ${out_name}"
    VERBATIM)
  list(APPEND SKR_HELP_FILES ${out})
endforeach()
add_custom_target(skriban_help_texts ALL DEPENDS ${SKR_HELP_FILES})
add_dependencies(skriban skriban_help_texts)
install(FILES ${SKR_HELP_FILES} DESTINATION share/skriban)
