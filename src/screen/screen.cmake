# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/screen/adapter.cpp
  src/screen/window.cpp
  src/screen/graphics.cpp
  src/screen/screen_fonts.cpp
  src/screen/status.cpp
  src/screen/png.cpp
  src/screen/help.cpp
  src/screen/menu_engine.cpp
)
