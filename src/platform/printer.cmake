# The stand-in printer: the ESC/P interpreter, its cairo paper and the
# host's print queues.
list(APPEND SKR_SOURCES
  src/platform/printer_escp.cpp
  src/platform/printer_render.cpp
  src/platform/printer_spool.cpp
)
