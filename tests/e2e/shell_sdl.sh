#!/usr/bin/env bash
# The shell's sample in a real window under a virtual X server: its triangles are on
# the screen and turn, F4 rebuilds the device, the window menus re-create it by clicks
# and by keys and show check marks and grayed items, Alt+Enter goes full screen where the
# menus open over the picture, and Esc ends the program with code 0. Skipped (77) when
# the X tools are missing. With SHELL_SCREENSHOT=file.png the screenshot of the open
# Buffering pop-up is kept there.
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
# The window (no window manager, no frame) is centred: 640 x 480 of client area below
# the 19-pixel menu bar.
client=640x480+192+153
# Share of the client area that is neither the clear colour nor black, in percent.
drawn_percent() {
    xwd -root -silent | convert xwd:- -crop $client +repage \
        -fill black -opaque "#101828" -threshold 1% -format "%[fx:int(100*mean)]" info:
}
shot() { xwd -root -silent | convert xwd:- "$1"; }
# Pixels of colour $3 in the rectangle $2 (WxH+X+Y) of screenshot $1.
pixels_of() {
    convert "$1" -crop "$2" +repage -fill white -opaque "$3" -fill black +opaque white \
        -format "%[fx:int(w*h*mean)]" info:
}
last_view_is() {
    [ "$(grep "^Sample : view" "$work/err" | tail -n 1)" = "Sample : view 640x480 on a $1 device" ] ||
        fail "$2: the view is not on a $1 device"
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
xwd -root -silent | convert xwd:- -crop $client +repage "$work/a.png"
sleep 0.5
xwd -root -silent | convert xwd:- -crop $client +repage "$work/b.png"
changed=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "the picture does not move ($changed pixels changed)"

xdotool key --window "$wid" F4 || fail "xdotool F4"
wait_inits 2

[ "$(xdotool getwindowgeometry "$wid" | grep Geometry)" = "  Geometry: 640x499" ] ||
    fail "the window is not its client area and the menu bar"

# Window coordinates: the bar is y 0-18. Devices is at x 60; in its pop-up (two
# adapters, a separator, HAL TnL, HAL TnL (PURE), HAL, REF) HAL is at y 111, REF at 129.
xdotool mousemove --window "$wid" 60 9 click 1 || fail "xdotool click on Devices"
sleep 0.3
xdotool mousemove --window "$wid" 80 129 click 1 || fail "xdotool click on REF"
wait_inits 3
last_view_is REF "clicks on Devices and REF"

# Alt selects File, Right moves to Devices, Enter opens it on its first item; Down three
# times and Enter choose HAL.
xdotool key --window "$wid" alt Right Return Down Down Down Down Return || fail "xdotool keys"
wait_inits 4
last_view_is HAL "Alt, Right, Enter, Down x4, Enter"

# The Buffering pop-up (at x 150) of a window: VSync, No MultiSample, Z Buffer and Clear
# checked, the depth formats and the buffer counts grayed.
xdotool mousemove --window "$wid" 150 9 click 1 || fail "xdotool click on Buffering"
sleep 0.5
shot "$work/buffering.png"
[ -n "${SHELL_SCREENSHOT:-}" ] && cp "$work/buffering.png" "$SHELL_SCREENSHOT"
popup=260x240+272+153
[ "$(pixels_of "$work/buffering.png" $popup "#C0C0C0")" -gt 20000 ] || fail "no pop-up face"
[ "$(pixels_of "$work/buffering.png" $popup "#808080")" -gt 300 ] || fail "no grayed items"
# The check-mark column, left of the item text.
[ "$(pixels_of "$work/buffering.png" 16x210+284+156 "#000000")" -gt 30 ] || fail "no check marks"
xdotool key --window "$wid" Escape || fail "xdotool Esc"
sleep 0.3
[ "$(pixels_of "$work/buffering.png" $popup "#C0C0C0")" -gt \
  "$(shot "$work/closed.png"; pixels_of "$work/closed.png" $popup "#C0C0C0")" ] ||
    fail "Esc did not close the pop-up"
kill -0 "$pid" 2>/dev/null || fail "Esc in the menu ended the program"

xdotool key --window "$wid" alt+Return || fail "xdotool Alt+Enter"
wait_inits 5
wait_full_screen "after Alt+Enter"

# On the full screen Alt and Down open File over the picture (scaled 1.6 times).
sleep 0.5
xdotool key --window "$wid" alt Down || fail "xdotool Alt Down"
sleep 0.5
shot "$work/full.png"
[ "$(pixels_of "$work/full.png" 200x150+0+0 "#C0C0C0")" -gt 10000 ] ||
    fail "no menu over the full-screen picture"
xdotool key --window "$wid" Escape Escape || fail "xdotool Esc Esc"
sleep 0.3
[ "$(inits)" -eq 5 ] || fail "closing the menu re-created the device"

escape_ends_program
echo "shell sample on sdl: ok"
