#!/usr/bin/env bash
# Lumavane run headless on the default 1024x768x32 desktop. It starts in full screen in
# the adapter's safe mode, 640x480 at 16 bits, with a depth buffer and triple buffering.
# Page 2 asks for 32 bits and the others for 16; the switch keeps the size and buffering
# and drops the depth buffer. Tab writes the statistics line: size, depth, "Z" with a
# depth buffer, "TB" for triple buffering in full screen, and the frame rate.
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
[ "$status" -eq 0 ] || fail "Esc: exit status $status"
grep -q "AUTOKILL" "$work/err" && fail "Esc: ended by autokill"
last_line_is "Tervane : End of program" || fail "Esc: not ended by the end-of-program line"

# A capture of the full-screen mode: a 640x480 24-bit BMP.
mkdir "$work/shots"
run -CAPTURE=10 -CAPTURE_DIR=shots -AUTOKILL_TIME=12
[ "$status" -eq $((555 & 255)) ] || fail "capture: exit status $status, want 555 & 255"
shot="$work/shots/Screen0000.bmp"
[ -f "$shot" ] || fail "capture: no Screen0000.bmp"
[ "$(stat -c %s "$shot")" -eq $((54 + 640 * 480 * 3)) ] || fail "capture: not a 640x480 24-bit BMP"

echo "lumavane headless: ok"
