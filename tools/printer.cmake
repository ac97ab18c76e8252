# Printer drivers: PRINTER.SKR (a 24-pin ESC/P dot-matrix printer), PRINTER9.SKR
# (a 9-pin one) and
# PLAIN.SKR (plain text) beside the program, built from data/printer/.
add_executable(skr_mkdriver ${CMAKE_SOURCE_DIR}/tools/mkdriver.cpp)
target_compile_options(skr_mkdriver PRIVATE ${SKR_WARNINGS})

set(SKR_PRINTER_DRIVERS)
foreach(pair "escp24:PRINTER" "escp9:PRINTER9" "plain:PLAIN")
  string(REPLACE ":" ";" pair_list ${pair})
  list(GET pair_list 0 src)
  list(GET pair_list 1 out)
  set(out_file ${SKR_DATA_BUILD_DIR}/${out}.SKR)
  add_custom_command(
    OUTPUT ${out_file}
    COMMAND skr_mkdriver ${CMAKE_SOURCE_DIR}/data/printer/${src}.drv ${out_file}
    DEPENDS skr_mkdriver ${CMAKE_SOURCE_DIR}/data/printer/${src}.drv
    COMMENT "Building the printer driver ${out}.SKR"
    VERBATIM)
  list(APPEND SKR_PRINTER_DRIVERS ${out_file})
endforeach()
add_custom_target(skriban_printer_drivers ALL DEPENDS ${SKR_PRINTER_DRIVERS})
add_dependencies(skriban skriban_printer_drivers)
install(FILES ${SKR_PRINTER_DRIVERS} DESTINATION share/skriban)
