#!/bin/sh
# Installs what is missing, builds the normal build (warnings as errors) and
# the sanitizer build, and runs every test in both.  Exits nonzero when
# anything fails.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

scripts/install-deps.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 4)
failed=0

run_build() {
    dir=$1
    shift
    echo "==> $dir" >&2
    cmake -S . -B "$dir" -G Ninja "$@" || return 1
    cmake --build "$dir" -j "$jobs" || return 1
    (cd "$dir" && ctest -j "$jobs" --output-on-failure) || return 1
}

run_build build -DSKR_WERROR=ON || failed=1
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    run_build build-asan -DSKR_WERROR=ON -DSKR_SANITIZE=ON || failed=1

if [ "$failed" -ne 0 ]; then
    echo "test.sh: FAILED" >&2
    exit 1
fi
echo "test.sh: all tests passed" >&2
