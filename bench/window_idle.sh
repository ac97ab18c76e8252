#!/bin/sh
# Idle wake-ups of the pixel window: skriban --window on a virtual display,
# left alone, its context switches counted over a few seconds, in graphics
# mode (nothing blinks: the target is 0 a second) and in text mode (the
# cursor blinks: about 7.5 a second).  Usage: bench/window_idle.sh BUILD_DIR
set -eu
build=${1:-build}
seconds=5
tmp=$(mktemp -d)
trap 'kill $sk $xv 2>/dev/null; rm -rf "$tmp"' EXIT
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xv=$!
while [ ! -s "$tmp/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SKRIBAN_DATA="$PWD/$build/data"
(cd "$tmp" && exec "$OLDPWD/$build/skriban" --window </dev/null >/dev/null 2>&1) &
sk=$!
xdotool search --sync --onlyvisible --pid $sk --name SKRIBAN windowfocus --sync %1 >/dev/null
switches() { awk '/ctxt_switches/ {s += $2} END {print s}' /proc/$sk/status; }
measure() {
    sleep 1
    a=$(switches); sleep $seconds; b=$(switches)
    echo "$1: $(( (b - a) / seconds )) wake-ups a second"
}
echo "threads: $(ls /proc/$sk/task | wc -l) (wake-ups below: the main thread)"
measure "graphics mode (EGA), idle"
xdotool key shift+F9
measure "text mode (EGA), cursor blinking"
