# Sources of this area, listed one by one (no globs).
list(APPEND SKR_SOURCES
  src/menus/menu_hint.cpp
  src/menus/main_menu.cpp
  src/menus/text_commands.cpp
  src/menus/edit_menus.cpp
  src/menus/window_setup.cpp
  src/menus/config_menu.cpp
)
