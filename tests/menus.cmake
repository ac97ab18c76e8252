# Tests of this area.
list(APPEND SKR_TEST_SOURCES
  tests/menus_e2e_test.cpp
  tests/menus_engine_test.cpp
  tests/menus_reload_e2e_test.cpp
)
