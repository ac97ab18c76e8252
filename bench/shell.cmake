# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/shell_bench.cpp
)
set_source_files_properties(bench/shell_bench.cpp PROPERTIES
  COMPILE_DEFINITIONS "SKRIBAN_BIN=\"${CMAKE_BINARY_DIR}/skriban\"")
