# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/editor_bench.cpp
  bench/history_bench.cpp
)
set_source_files_properties(bench/editor_bench.cpp PROPERTIES
  COMPILE_DEFINITIONS "SKRIBAN_BIN=\"${CMAKE_BINARY_DIR}/skriban\"")
