# Benchmarks of this area (the window is built only when SDL2 is found).
if(SKR_WINDOW_FOUND)
  list(APPEND SKR_BENCH_SOURCES
    bench/window_bench.cpp
  )
endif()
