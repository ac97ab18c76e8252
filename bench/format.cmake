# Benchmarks of this area.
list(APPEND SKR_BENCH_SOURCES
  bench/format_bench.cpp
)

# The hyphenation quality figure against the Russian patterns of libhyphen
# (packages libhyphen-dev and hyphen-ru), built only where they are installed.
find_path(SKR_HYPHEN_INCLUDE hyphen.h)
find_library(SKR_HYPHEN_LIBRARY hyphen)
if(SKR_HYPHEN_INCLUDE AND SKR_HYPHEN_LIBRARY)
  add_executable(hyphen_quality bench/hyphen_quality.cpp)
  target_include_directories(hyphen_quality PRIVATE ${SKR_HYPHEN_INCLUDE} bench)
  target_link_libraries(hyphen_quality PRIVATE skriban_core ${SKR_HYPHEN_LIBRARY})
  target_compile_options(hyphen_quality PRIVATE ${SKR_WARNINGS})
endif()
