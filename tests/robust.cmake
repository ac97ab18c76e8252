# Tests of this area: short rounds of the fuzz targets, the key-stream
# soak, faults injected into saving and heap exhaustion.
list(APPEND SKR_TEST_SOURCES
  fuzz/targets.cpp
  fuzz/printer_target.cpp
  fuzz/robust_check.cpp
  tests/robust_soak_test.cpp
  tests/robust_save_test.cpp
  tests/robust_kill_test.cpp
  tests/robust_memory_test.cpp
  tests/robust_fuzz_test.cpp
)
