# The Debian package, built from the install rules by `cpack -G DEB` (see
# scripts/build-deb.sh): installed under /usr, the program stripped, its
# Depends found by dpkg-shlibdeps from the libraries it links.
include_guard(GLOBAL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skriban)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "SKRIBAN developers <skriban@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text processor for Russian and English texts")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"SKRIBAN holds up to ten texts at once, one per window, and is worked with
the function keys and a bar menu. Every message and menu exists in Russian
and English. It refills paragraphs with Russian hyphenation and
justification, marks line and rectangle blocks, searches and replaces,
numbers pages and builds a contents list, prints through a loadable printer
driver, checks Russian spelling while typing and plays key macros. Texts
are kept in the CP866 code page; the screen is an emulated PC adapter shown
in the terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Only the files of the package; the directories above them belong to the
# system.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
