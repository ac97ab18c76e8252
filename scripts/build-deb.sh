#!/bin/sh
# Builds the Debian package in one command:
#   scripts/build-deb.sh [OUTPUT-DIRECTORY]
# installs what is missing (scripts/install-deps.sh), builds the program in
# build-deb/ with Debian's hardening flags and without the tests, makes the
# package with cpack (Depends from dpkg-shlibdeps), checks it with lintian
# (no error may remain) and leaves skriban_<version>_<arch>.deb in
# OUTPUT-DIRECTORY (default: the current directory).  Install it with
#   sudo apt install ./skriban_*.deb
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "${1:-.}" && pwd)
build=${SKR_DEB_BUILD:-$here/build-deb}

"$here/scripts/install-deps.sh"

# The compiler flags of Debian packages; the paths of this machine are
# mapped away from what the program keeps.
cd "$here"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKR_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags -ffile-prefix-map=$build=." -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
jobs=${SKR_JOBS:-$(nproc 2>/dev/null || echo 4)}
cmake --build "$build" -j "$jobs"

rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package")
deb=$(ls "$build"/package/skriban_*.deb)
if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error --tag-display-limit 0 "$deb"
else
    echo "build-deb: lintian is not installed; the package is not checked" >&2
fi
cp "$deb" "$out/"
echo "build-deb: $out/$(basename "$deb")"
