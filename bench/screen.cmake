# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/screen_bench.cpp
)
