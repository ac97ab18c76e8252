# The pixel window (SDL2); left out of the build when SDL2 is missing.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)
  pkg_check_modules(X11 QUIET IMPORTED_TARGET x11)
endif()
if(SDL2_FOUND AND X11_FOUND)
  set(SKR_WINDOW_FOUND ON)
  list(APPEND SKR_SOURCES
    src/platform/window_frontend.cpp
    src/platform/window_keys.cpp
    src/shell/window_hooks.cpp
    src/platform/window_render.cpp
  )
  list(APPEND SKR_AREA_LIBRARIES PkgConfig::SDL2 PkgConfig::X11)
  list(APPEND SKR_AREA_DEFINITIONS SKR_HAVE_WINDOW=1)
else()
  message(STATUS "SDL2 or X11 not found: skriban is built without --window")
endif()
