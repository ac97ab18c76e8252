# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/printing/driver.cpp
  src/printing/units.cpp
)
