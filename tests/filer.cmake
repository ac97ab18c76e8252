# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/filer_chooser_test.cpp
  tests/filer_help_test.cpp
  tests/filer_names_e2e_test.cpp
)
# The help texts the tests read are built with the program (the top level
# includes tools/help.cmake as well; it is included once).
include(${CMAKE_SOURCE_DIR}/tools/help.cmake)
