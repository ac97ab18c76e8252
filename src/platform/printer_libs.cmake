# cairo (PDF, PostScript and PNG surfaces, FreeType faces) for the stand-in
# printer's pages (Debian libcairo2-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SKR_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft freetype2)
target_link_libraries(skriban_core PUBLIC PkgConfig::SKR_CAIRO)
