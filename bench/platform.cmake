# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/platform_bench.cpp
)
