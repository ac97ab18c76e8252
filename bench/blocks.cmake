# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/blocks_bench.cpp
)
