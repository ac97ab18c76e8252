# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/store_bench.cpp
)
