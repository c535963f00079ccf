#!/usr/bin/env bash
# Lumavane run headless on the default 1024x768x32 desktop. It starts in full screen in
# the adapter's safe mode, 640x480 at 16 bits, with a depth buffer and triple buffering.
# Page 2 asks for 32 bits and the others for 16; the switch keeps the size and buffering
# and drops the depth buffer. Tab writes the statistics line: size, depth, "Z" with a
# depth buffer, "TB" for triple buffering in full screen, and the frame rate.
# The 3D menus: the bar reads File, Devices, Buffering, Modes, Options; File starts with
# Hide/Show menu and Screen capture, Options with Toggle Help Window and Next Page. The
# menu runs have an autokill, so a script whose ending did not work ends with 555 & 255.
set -euo pipefail
exe=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- program output:" >&2; cat "$work/err" >&2; exit 1; }

# Runs the demonstration with the given arguments; sets $status.
run() {
    status=0
    (cd "$work" && timeout 120 "$exe" --headless --frame-time=16 "$@" 2>"$work/err" >/dev/null) ||
        status=$?
}
# The statistics lines written so far, without their frame rate.
stats() { grep -E '^[0-9]+x[0-9]+x[0-9]+  ' "$work/err" | sed -E 's/ +[0-9]+ fps$//'; }
last_line_is() { [ "$(tail -n 1 "$work/err")" = "$1" ]; }
ended_normally() {
    [ "$status" -eq 0 ] && ! grep -q "AUTOKILL" "$work/err" && last_line_is "Tervane : End of program"
}

# F2 four times, from page 0 round to page 0.
run --input=2:TAB,4:F2,6:TAB,8:F2,10:TAB,12:F2,14:TAB,16:F2,18:TAB,20:ESCAPE
[ "$status" -eq 0 ] || fail "F2: exit status $status"
want=$'640x480x16  Z  TB\n640x480x16  Z  TB\n640x480x32     TB\n'
want+=$'640x480x16     TB\n640x480x16     TB'
[ "$(stats)" = "$want" ] || fail "F2: statistics lines on pages 0, 1, 2, 3, 0 are"$'\n'"$(stats)"
[ "$(grep -c 'Reinitialising Direct3D' "$work/err")" -eq 2 ] || fail "F2: not two switches of depth"

# F1 steps back: page 0 -> 3 stays at 16 bits, 3 -> 2 goes to 32.
run --input=2:F1,4:TAB,6:F1,8:TAB,10:ESCAPE
[ "$status" -eq 0 ] || fail "F1: exit status $status"
want=$'640x480x16  Z  TB\n640x480x32     TB'
[ "$(stats)" = "$want" ] || fail "F1: statistics lines on pages 3, 2 are"$'\n'"$(stats)"

# Esc ends the program normally.
run --input=5:ESCAPE
ended_normally || fail "Esc: exit status $status"

# A capture of the full-screen mode: a 640x480 24-bit BMP.
mkdir "$work/shots"
run -CAPTURE=10 -CAPTURE_DIR=shots -AUTOKILL_TIME=12
[ "$status" -eq $((555 & 255)) ] || fail "capture: exit status $status, want 555 & 255"
shot="$work/shots/Screen0000.bmp"
[ -f "$shot" ] || fail "capture: no Screen0000.bmp"
[ "$(stat -c %s "$shot")" -eq $((54 + 640 * 480 * 3)) ] || fail "capture: not a 640x480 24-bit BMP"

# Keys in the title row of every menu up to Options, then Down to Next Page and Enter.
to_next_page() {
    local f=$1
    echo "$f:ALT,$((f + 1)):RIGHT,$((f + 2)):RIGHT,$((f + 3)):RIGHT,$((f + 4)):RIGHT,\
$((f + 5)):DOWN,$((f + 6)):RETURN"
}

# Alt opens File at its first item: Down reaches Screen capture, and Enter carries it out
# (not the demonstration's Continue, which the accelerators give Enter).
run -AUTOKILL_TIME=150 --input=2:ALT,3:DOWN,4:RETURN,6:ESCAPE
ended_normally || fail "Alt, Down, Enter: status $status"
[ "$(grep -c '^Tervane : Screen capture occuring$' "$work/err")" -eq 1 ] ||
    fail "Alt, Down, Enter did not capture the screen once"
[ -f "$work/Screen0000.bmp" ] || fail "Alt, Down, Enter: no Screen0000.bmp"

# Right walks the titles to Options; Next Page twice reaches page 2 at 32 bits.
run -AUTOKILL_TIME=150 --input="$(to_next_page 2),$(to_next_page 12),24:TAB,26:ESCAPE"
ended_normally || fail "menus to page 2: status $status"
[ "$(stats)" = "640x480x32     TB" ] || fail "menus to page 2: statistics are"$'\n'"$(stats)"

# The ESC symbol at the right end of the bar ends the program.
run -AUTOKILL_TIME=150 --input=3:move:620:10,3:down:620:10,3:up:620:10
ended_normally || fail "click on ESC: status $status"

# A click on the Options title opens it; its release at once is ignored. Pressing on the
# title, dragging to Next Page and releasing once the column has faded in carries it out.
options="285:10" next_page="285:61"
run -AUTOKILL_TIME=150 --input="2:move:$options,2:down:$options,2:up:$options,\
3:move:$next_page,30:up:$next_page,32:move:$options,32:down:$options,33:move:$next_page,60:up:$next_page,62:TAB,64:ESCAPE"
ended_normally || fail "clicks to page 2: status $status"
[ "$(stats)" = "640x480x32     TB" ] || fail "clicks to page 2: statistics are"$'\n'"$(stats)"

echo "lumavane headless: ok"
