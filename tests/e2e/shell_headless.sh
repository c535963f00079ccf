#!/usr/bin/env bash
# The shell's sample run headless: autokill, the colour-depth refusal, Esc, the
# statistics key, and the window menus driven by scripted keys and clicks. The process exit status keeps only the low 8 bits of the exit code,
# so the autokill code 555 arrives as 555 & 255 = 43.
set -euo pipefail
exe=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- program output:" >&2; cat "$work/err" >&2; exit 1; }

# Runs the sample with the given arguments; sets $status.
run() {
    status=0
    timeout 60 "$exe" --headless "$@" 2>"$work/err" >/dev/null || status=$?
}
has_line() { grep -qxF -- "$1" "$work/err"; }
last_line_is() { [ "$(tail -n 1 "$work/err")" = "$1" ]; }

run --frame-time=16 -AUTOKILL_TIME=20
[ "$status" -eq $((555 & 255)) ] || fail "autokill: exit status $status, want 555 & 255"
has_line "Tervane AUTOKILL : 21 frames elapsed, quitting application" || fail "autokill: no autokill line"
last_line_is "Tervane : End of program" || fail "autokill: not ended by the end-of-program line"

run --frame-time=16 --desktop=1024x768x8
[ "$status" -eq 0 ] || fail "8-bit desktop: exit status $status"
has_line 'Tervane *ERROR* : Color depth is lower than 16 bpp.' || fail "8-bit desktop: no error line"
has_line '[MessageBox] Tervane: Can not run program with a color depth of 8\nColor depth must be at least 16 bpp -> IDOK' ||
    fail "8-bit desktop: no colour-depth box"
last_line_is "Tervane : End of program" || fail "8-bit desktop: not ended by the end-of-program line"

run --frame-time=16 --input=3:ESCAPE
[ "$status" -eq 0 ] || fail "Esc: exit status $status"
grep -q "AUTOKILL" "$work/err" && fail "Esc: ended by autokill"
last_line_is "Tervane : End of program" || fail "Esc: not ended by the end-of-program line"

run --frame-time=16 --input=2:TAB,4:ESCAPE
[ "$status" -eq 0 ] || fail "Tab: exit status $status"
has_line "640x480x32        0 fps" || fail "Tab: no statistics line"

# The application's own menu commands, through its accelerators.
run --frame-time=16 --input=2:F7,3:F7,4:F8,5:ESCAPE
[ "$status" -eq 0 ] || fail "F7/F8: exit status $status"
has_line "Sample : speed x2" && has_line "Sample : speed x4" || fail "F7: speed not raised"
has_line "Sample : turning backwards" || fail "F8: direction not reversed"

# The window menus. The bar lies above the client area (negative y): the Devices title
# is at (60, -10); in its pop-up (two adapters, a separator, HAL TnL, HAL TnL (PURE),
# HAL, REF) the REF item is at (80, 110).
inits() { grep -c "Tervane Initialising D3D" "$work/err" || true; }
device_menu_chooses_ref() {
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
    [ "$(inits)" -eq 2 ] || fail "$1: the device was created $(inits) times, want 2"
    [ "$(grep "^Sample : view" "$work/err" | tr '\n' '/')" = \
      "Sample : view 640x480 on a HAL device/Sample : view 640x480 on a REF device/" ] ||
        fail "$1: the device was not re-created as REF"
    has_line "640x480x32        0 fps" || fail "$1: the statistics line does not agree"
}
run --frame-time=16 --input=3:ALT,4:D,5:UP,6:RETURN,10:TAB,11:ESCAPE
device_menu_chooses_ref "Alt, D, Up, Enter"
run --frame-time=16 --input=3:down:60:-10,3:up:60:-10,4:move:80:110,5:down:80:110,5:up:80:110,10:TAB,11:ESCAPE
device_menu_chooses_ref "clicks on Devices and REF"

# A menu opened during a frame and closed with Esc loses nothing: the program runs on
# to its autokill on the same device.
for input in 3:ALT,4:D,5:ESCAPE,6:ESCAPE,8:TAB 3:down:60:-10,4:ESCAPE,8:TAB; do
    run --frame-time=16 -AUTOKILL_TIME=20 --input=$input
    [ "$status" -eq $((555 & 255)) ] || fail "Esc in a menu ($input): exit status $status"
    [ "$(inits)" -eq 1 ] || fail "Esc in a menu ($input): the device was re-created"
    has_line "640x480x32        0 fps" || fail "Esc in a menu ($input): no statistics line"
done

echo "shell sample headless: ok"
