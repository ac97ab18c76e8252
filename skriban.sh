#!/bin/sh
# Installs what is missing, builds when needed, and runs the program:
#   ./skriban.sh [options] [files]
set -eu
here=$(cd "$(dirname "$0")" && pwd)

"$here/scripts/install-deps.sh"

build="$here/build"
if [ ! -f "$build/build.ninja" ]; then
    mkdir -p "$build"
    cmake -S "$here" -B "$build" -G Ninja >"$build/configure.log" 2>&1 || {
        cat "$build/configure.log" >&2
        exit 1
    }
fi
log="$build/skriban-build.log"
if ! cmake --build "$build" --target skriban >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi

exec "$build/skriban" "$@"
