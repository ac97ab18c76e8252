# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/keyboard_bench.cpp
)
