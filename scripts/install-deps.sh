#!/bin/sh
# Installs the Debian packages that building and testing need, only those
# that are missing.  Works as root (CI) and as a normal user (through sudo,
# only when something is missing); never asks questions.
set -eu

# Build and tests; tmux drives the terminal tests, console-data gives the
# screen fonts; the rest serves the benchmarks (hyphenation patterns, Russian
# prose, a paragraph filler to compare with); hunspell-ru is the source of the
# spelling dictionaries; man-db checks the manual pages, dpkg-dev, file and
# lintian build and check the Debian package.  The stand-in printer draws with
# cairo and the Liberation and DejaVu faces; its tests use the CUPS server and
# client, the cups-pdf queue (and the ghostscript it calls) and poppler's
# pdftotext.  SDL2 and X11 build the pixel window, Xvfb and xdotool drive
# it in its tests.  libuchardet guesses the encoding of a text file;
# manpages-ru gives real Russian files for the encoding round trips.
PACKAGES="build-essential cmake ninja-build pkg-config
libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
clang tmux console-data
libhyphen-dev hyphen-ru hunspell-ru debian-faq-ru par
man-db dpkg-dev file lintian
libcairo2-dev fonts-liberation2 fonts-dejavu-core
cups cups-client printer-driver-cups-pdf ghostscript poppler-utils enscript
libsdl2-dev libx11-dev xvfb xdotool
libuchardet-dev manpages-ru"

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *" installed") ;;
        *) missing="$missing $p" ;;
    esac
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "install-deps: missing packages:$missing; run as root or install sudo" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
