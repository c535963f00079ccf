#!/usr/bin/env bash
# The shell's sample in a real window under a virtual X server: its triangles are on
# the screen and turn, F4 rebuilds the device, Alt+Enter goes full screen and Esc ends
# the program with code 0. Skipped (77) when the X tools are missing.
set -euo pipefail
exe=$1

. "$(dirname "$0")/x_session.sh" "$0" "$exe" "${2:-}" xdotool xwd convert

# The display libraries (D-Bus, the GL driver loaded and unloaded by SDL) keep memory
# to the end of the process; leaks of our own code are checked by the headless runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

inits() { grep -c "Tervane Initialising D3D" "$work/err" || true; }
# Waits up to 10 s until the device has been created $1 times.
wait_inits() {
    for _ in $(seq 100); do
        [ "$(inits)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "the device was created $(inits) times, want $1"
}
# Share of the client area (640 x 480, centred: no window manager, no frame) that is
# neither the clear colour nor black, in percent.
drawn_percent() {
    xwd -root -silent | convert xwd:- -crop 640x480+192+144 +repage \
        -fill black -opaque "#101828" -threshold 1% -format "%[fx:int(100*mean)]" info:
}

"$exe" 2>"$work/err" &
pid=$!
wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tervane sample$' | head -n 1) ||
    fail "the window did not appear"
[ -n "$wid" ] || fail "the window did not appear"
wait_inits 1

drawn=0
for _ in $(seq 50); do
    drawn=$(drawn_percent)
    [ "$drawn" -ge 5 ] && break
    sleep 0.1
done
[ "$drawn" -ge 5 ] || fail "only $drawn% of the client area is drawn"
xwd -root -silent | convert xwd:- -crop 640x480+192+144 +repage "$work/a.png"
sleep 0.5
xwd -root -silent | convert xwd:- -crop 640x480+192+144 +repage "$work/b.png"
changed=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "the picture does not move ($changed pixels changed)"

xdotool key --window "$wid" F4 || fail "xdotool F4"
wait_inits 2

xdotool key --window "$wid" alt+Return || fail "xdotool Alt+Enter"
wait_inits 3
wait_full_screen "after Alt+Enter"

escape_ends_program
echo "shell sample on sdl: ok"
