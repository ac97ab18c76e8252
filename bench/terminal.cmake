# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/terminal_bench.cpp
)
