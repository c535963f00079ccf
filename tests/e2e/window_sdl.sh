#!/usr/bin/env bash
# The window sample on the sdl backend under a virtual X server: a real window opens
# and shows the GDI picture, real key presses and clicks reach the window procedure,
# and Alt+F4 ends the program. Skipped (77) when the X tools are missing.
set -euo pipefail
exe=$1

. "$(dirname "$0")/x_session.sh" "$0" "$exe" "${2:-}" xdotool xwd xwininfo convert

# Waits up to 10 s for a line in the program's output.
wait_line() {
    for _ in $(seq 100); do
        grep -qx -- "$1" "$work/err" && return 0
        sleep 0.1
    done
    fail "no line \"$1\""
}

"$exe" 2>"$work/err" &
pid=$!
wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Win32 window sample$' | head -n 1) ||
    fail "the window did not appear"
[ -n "$wid" ] || fail "the window did not appear"

# The picture: centred on the 1024 x 768 screen (no window manager, so no frame),
# a white square in the middle of a dark client area.
pixel() { xwd -root -silent | convert xwd:- -format "%[hex:p{$1,$2}]" info:; }
for _ in $(seq 50); do
    [ "$(pixel 512 384)" = FFFFFF ] && break
    sleep 0.1
done
centre=$(pixel 512 384)
corner=$(pixel 200 150)
[ "$centre" = FFFFFF ] || fail "centre pixel is $centre, want white"
[ "$corner" != FFFFFF ] && [ "$corner" != 000000 ] ||
    fail "client corner pixel is $corner, want the dark grey background"

xdotool key --window "$wid" F2 || fail "xdotool F2"
wait_line "WM_KEYDOWN 0x71"
xdotool key --window "$wid" a || fail "xdotool a"
wait_line "WM_KEYDOWN 0x41"
xdotool mousemove --window "$wid" 100 50 click 1 || fail "xdotool click"
wait_line "WM_LBUTTONDOWN 100,50"

# M opens a real OK/Cancel box (a dialog of the window, found by its title): Esc in it
# answers Cancel, Enter answers OK, and neither answer is the headless fallback's.
box_key() {
    xdotool key --window "$wid" m || fail "xdotool m"
    local box=
    for _ in $(seq 100); do
        box=$(xwininfo -root -tree | awk '/ "Question": / {print $1; exit}')
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no message box appeared"
    xdotool key --window "$box" "$1" || fail "xdotool $1 in the box"
    wait_line "MessageBoxA $2"
}
box_key Escape 2
box_key Return 1
grep -q '^\[MessageBox\]' "$work/err" && fail "the box was answered without being shown"

# The window may be gone before xdotool sends the key releases: that error is expected.
xdotool key --window "$wid" alt+F4 2>/dev/null || true
wait_line "WM_SYSKEYDOWN 0x73"
wait_line "WM_DESTROY"
status=0
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after WM_DESTROY"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status"
echo "window sample on sdl: ok"
