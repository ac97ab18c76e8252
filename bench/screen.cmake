# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/screen_bench.cpp
  bench/paint_bench.cpp
)
set_source_files_properties(bench/paint_bench.cpp PROPERTIES
  COMPILE_DEFINITIONS "SKRIBAN_BIN=\"${CMAKE_BINARY_DIR}/skriban\"")
