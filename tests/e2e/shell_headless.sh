#!/usr/bin/env bash
# The shell's sample run headless: autokill, the colour-depth refusal, Esc and the
# statistics key. The process exit status keeps only the low 8 bits of the exit code,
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

echo "shell sample headless: ok"
