#!/bin/sh
# The installed program, as a user gets it.
#
#   install_test.sh install BUILD SOURCE   cmake --install with DESTDIR into a
#       scratch prefix; the installed program, started from a directory
#       outside the tree, finds its help, fonts and dictionaries; --help,
#       --version; the manual pages pass man --warnings.
#   install_test.sh package BUILD SOURCE   cpack -G DEB (only when dpkg-deb is
#       there): the package's files, its Depends, no build path inside, and
#       lintian (when installed) finds no error.
#
# Each mode works in its own scratch directory under BUILD, so both may run
# at once (ctest -j).
set -u
mode=$1
build=$(cd "$2" && pwd)
source=$(cd "$3" && pwd)
scratch=$build/install-test/$mode
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A directory outside both trees to run the program in.
outside=$(mktemp -d "${TMPDIR:-/tmp}/skriban-install.XXXXXX") || exit 1
trap 'rm -rf "$outside"' EXIT INT TERM

# A program with nothing of the build around it: no SKRIBAN_DATA, a PATH of
# the system, a home of its own, no locale.  Arguments: the data directory
# ("-": none set), then VARIABLE=value ..., the program and its arguments.
run_in_outside() {
    data=$1
    shift
    [ "$data" = - ] || set -- SKRIBAN_DATA="$data" "$@"
    (cd "$outside/work" && env -u SKRIBAN_DATA -u SKRIBAN_ADAPTER -u SKRIBAN_PRINTER \
        -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE \
        PATH=/usr/bin:/bin HOME="$outside/home" XDG_CONFIG_HOME="$outside/home/.config" \
        SKRIBAN_CLOCK="2026-03-14 09:26:53" "$@")
}

expect_file() {
    [ -f "$1" ] || fail "missing $1"
}

check_manual_pages() {
    # man renders the pages as they are installed and as they are written.
    for page in "$@"; do
        [ -f "$page" ] || { fail "no manual page $page"; continue; }
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/page.txt")
        [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
        grep -q 'SKRIBAN_PRINTER' "$scratch/page.txt" || fail "$page: no environment section"
    done
}

if [ "$mode" = install ]; then
    if ! command -v man >/dev/null 2>&1; then
        fail "man is not installed (scripts/install-deps.sh installs man-db)"
    fi
    # A prefix anywhere: with a blank in it, below DESTDIR.
    root=$scratch/root
    prefix="/opt/skriban test"
    DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; fail "cmake --install"; exit 1; }
    top=$root$prefix
    exe=$top/bin/skriban
    [ -x "$exe" ] || fail "no $exe"
    for f in SKRRHELP.DOC SKRLHELP.DOC PRINTER.SKR PLAIN.SKR EGA0.SFN EGA2.SFN CGA1.SFN; do
        expect_file "$top/share/skriban/$f"
    done
    if [ -f "$build/data/SKR-RUS.VOC" ]; then
        for f in SKR-GRAM.DAT SKR-RES.VOC SKR-RES.VMP SKR-RUS.VOC SKR-RUS.VMP; do
            expect_file "$top/share/skriban/$f"
        done
    fi
    for f in share/man/man1/skriban.1.gz share/man/ru/man1/skriban.1.gz \
             share/applications/skriban.desktop share/icons/hicolor/scalable/apps/skriban.svg \
             share/doc/skriban/README.md share/doc/skriban/headless.md \
             share/doc/skriban/copyright share/doc/skriban/changelog.gz; do
        expect_file "$top/$f"
    done
    grep -q '^Exec=skriban --window %F$' "$top/share/applications/skriban.desktop" ||
        fail "the desktop entry does not start the pixel window"
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$top/share/applications/skriban.desktop" || fail "desktop-file-validate"
    fi

    # The program keeps no path of the build's data directory: it finds its
    # own files from where it lies.
    if command -v objcopy >/dev/null 2>&1; then
        objcopy -O binary --only-section=.rodata "$exe" "$scratch/rodata.bin"
        grep -qF "$build/data" "$scratch/rodata.bin" && fail "the program keeps the build path $build/data"
    fi

    mkdir -p "$outside/work" "$outside/home/.config" "$outside/nofonts"
    # The help screen: the same as the build's program shows with the
    # build's data, and not what it shows without data.
    printf '{F1}' >"$outside/help.keys"
    run_in_outside - "$exe" --keys="$outside/help.keys" --screen="$scratch/help.txt" --png="$scratch/help.png"
    run_in_outside "$build/data" "$build/skriban" --keys="$outside/help.keys" \
        --screen="$scratch/help-build.txt" --png="$scratch/help-build.png"
    grep -q 'СКРИБАН - текстовый процессор для русских и английских текстов' "$scratch/help.txt" ||
        fail "the installed program shows no help"
    cmp -s "$scratch/help.txt" "$scratch/help-build.txt" || fail "the help screen differs from the build's"
    cmp -s "$scratch/help.png" "$scratch/help-build.png" || fail "the help picture differs from the build's"

    # The screen fonts: bold text is drawn with EGA2.SFN, which a data
    # directory without the fonts lacks.
    printf '{ALT-F4}дом' >"$outside/bold.keys"
    run_in_outside - "$exe" --keys="$outside/bold.keys" --png="$scratch/bold.png"
    run_in_outside "$build/data" "$build/skriban" --keys="$outside/bold.keys" --png="$scratch/bold-build.png"
    run_in_outside "$outside/nofonts" "$exe" --keys="$outside/bold.keys" --png="$scratch/bold-nofonts.png"
    cmp -s "$scratch/bold.png" "$scratch/bold-build.png" || fail "bold text differs from the build's"
    cmp -s "$scratch/bold.png" "$scratch/bold-nofonts.png" && fail "bold text looks the same without the screen fonts"

    # The dictionaries: an unknown word beeps, a known one does not.
    if [ -f "$build/data/SKR-RUS.VOC" ]; then
        printf 'дом кщвфж ' >"$outside/spell.keys"
        run_in_outside - "$exe" --keys="$outside/spell.keys" --screen="$scratch/spell.txt"
        grep -qx 'bells 1' "$scratch/spell.txt" || fail "spelling: $(grep bells "$scratch/spell.txt")"
    fi

    # --help in both languages, --version.
    run_in_outside - "$exe" --help >"$scratch/help-en.txt" || fail "--help"
    run_in_outside - LANG=ru_RU.UTF-8 "$exe" -h >"$scratch/help-ru.txt" || fail "-h"
    grep -q -- '--adapter=' "$scratch/help-en.txt" || fail "--help lists no long forms"
    grep -q 'Параметры программы' "$scratch/help-ru.txt" || fail "-h in a Russian locale is not Russian"
    run_in_outside - "$exe" --version >"$scratch/version.txt"
    grep -Eqx 'SKRIBAN [0-9.]+ \(built [0-9]{4}-[0-9]{2}-[0-9]{2}\)' "$scratch/version.txt" ||
        fail "--version: $(cat "$scratch/version.txt")"

    # Every long option of the help is in both manual pages.
    check_manual_pages "$source/data/man/skriban.1" "$source/data/man/skriban.ru.1" \
        "$top/share/man/man1/skriban.1.gz" "$top/share/man/ru/man1/skriban.1.gz"
    for option in $(grep -o -- '--[a-z-]*' "$scratch/help-en.txt" | sort -u); do
        for page in "$source/data/man/skriban.1" "$source/data/man/skriban.ru.1"; do
            sed 's/\\-/-/g' "$page" | grep -q -- "$option" || fail "$page does not name $option"
        done
    done

elif [ "$mode" = package ]; then
    if ! command -v dpkg-deb >/dev/null 2>&1; then
        echo "no dpkg-deb: the package is not built"
        exit 0
    fi
    (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out") \
        >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack"; exit 1; }
    deb=$(ls "$scratch"/out/skriban_*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || { fail "no skriban_*.deb"; exit 1; }
    dpkg-deb -c "$deb" >"$scratch/contents.txt"
    for f in ./usr/bin/skriban ./usr/share/skriban/SKRRHELP.DOC ./usr/share/skriban/EGA0.SFN \
             ./usr/share/skriban/PRINTER.SKR ./usr/share/man/man1/skriban.1.gz \
             ./usr/share/man/ru/man1/skriban.1.gz ./usr/share/applications/skriban.desktop \
             ./usr/share/doc/skriban/copyright ./usr/share/doc/skriban/changelog.gz; do
        grep -q " $f\$" "$scratch/contents.txt" || fail "the package has no $f"
    done
    if [ -f "$build/data/SKR-RUS.VOC" ]; then
        grep -q ' ./usr/share/skriban/SKR-RUS.VOC$' "$scratch/contents.txt" || fail "the package has no dictionary"
    fi
    depends=$(dpkg-deb -f "$deb" Depends)
    case "$depends" in
        *libc6*) ;;
        *) fail "Depends without libc6: $depends" ;;
    esac
    case "$depends" in
        *libpng*) ;;
        *) fail "Depends without libpng: $depends" ;;
    esac
    dpkg-deb -f "$deb" Description | grep -q 'Russian' || fail "no description"
    # Nothing of the machine that built it is kept inside.
    dpkg-deb -x "$deb" "$scratch/unpacked"
    for path in "$build" "$source"; do
        if grep -rlF "$path" "$scratch/unpacked" >"$scratch/paths.txt"; then
            fail "build path $path inside: $(cat "$scratch/paths.txt")"
        fi
    done
    # The unpacked program runs and finds its data under usr/share/skriban.
    mkdir -p "$outside/work" "$outside/home/.config"
    printf '{F1}' >"$outside/help.keys"
    run_in_outside - "$scratch/unpacked/usr/bin/skriban" --keys="$outside/help.keys" --screen="$scratch/help.txt"
    grep -q 'СКРИБАН - текстовый процессор' "$scratch/help.txt" || fail "the packaged program shows no help"
    if command -v lintian >/dev/null 2>&1; then
        lintian --no-tag-display-limit "$deb" >"$scratch/lintian.txt" 2>&1
        if grep '^E: ' "$scratch/lintian.txt" >/dev/null; then
            fail "lintian: $(grep '^E: ' "$scratch/lintian.txt")"
        fi
    fi
else
    echo "install_test.sh: mode install or package" >&2
    exit 2
fi

if [ "$failures" -ne 0 ]; then
    echo "install_test.sh $mode: $failures failure(s)" >&2
    exit 1
fi
echo "install_test.sh $mode: passed"
