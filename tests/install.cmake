# The program as installed: cmake --install into a scratch prefix, and the
# Debian package.  The package of a sanitizer build would only be a package
# of the sanitizer, so it is built in the normal build alone.
add_test(NAME Install.DestdirPrefixAnywhere
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install_test.sh install ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(Install.DestdirPrefixAnywhere PROPERTIES TIMEOUT 120)
if(NOT SKR_SANITIZE)
  add_test(NAME Install.DebianPackage
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install_test.sh package ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(Install.DebianPackage PROPERTIES TIMEOUT 300)
endif()
