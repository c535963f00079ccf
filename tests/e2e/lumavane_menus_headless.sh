#!/usr/bin/env bash
# Lumavane's 3D menus driven by scripted keys and clicks, headless, in its 640x480
# full-screen mode. The bar reads File, Devices, Buffering, Modes, Options; File starts
# with Hide/Show menu and Screen capture, Options with Toggle Help Window and Next Page.
# Going to page 2 switches the display to 32 bits, which the statistics line (Tab) shows.
set -euo pipefail
exe=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- program output:" >&2; cat "$work/err" >&2; exit 1; }

# Runs the demonstration in $work with the given arguments; sets $status. Every run has
# an autokill, so a script whose ending did not work ends with status 555 & 255.
run() {
    status=0
    (cd "$work" && timeout 120 "$exe" --headless --frame-time=16 "$@" -AUTOKILL_TIME=150 \
        2>"$work/err" >/dev/null) || status=$?
}
stats() { grep -E '^[0-9]+x[0-9]+x[0-9]+  ' "$work/err" | sed -E 's/ +[0-9]+ fps$//'; }
ended_normally() {
    [ "$status" -eq 0 ] && ! grep -q "AUTOKILL" "$work/err" &&
        [ "$(tail -n 1 "$work/err")" = "Tervane : End of program" ]
}

# Keys in the title row of every menu up to Options, then Down to Next Page and Enter.
to_next_page() {
    local f=$1
    echo "$f:ALT,$((f + 1)):RIGHT,$((f + 2)):RIGHT,$((f + 3)):RIGHT,$((f + 4)):RIGHT,$((f + 5)):DOWN,$((f + 6)):RETURN"
}

# Alt opens File at its first item: Down reaches Screen capture, and Enter carries it out
# (not the demonstration's Continue, which the accelerators give Enter).
run --input=2:ALT,3:DOWN,4:RETURN,6:ESCAPE
ended_normally || fail "Alt, Down, Enter: status $status"
[ "$(grep -c '^Tervane : Screen capture occuring$' "$work/err")" -eq 1 ] ||
    fail "Alt, Down, Enter did not capture the screen once"
[ -f "$work/Screen0000.bmp" ] || fail "Alt, Down, Enter: no Screen0000.bmp"

# Right walks the titles to Options; Next Page twice reaches page 2 at 32 bits.
run --input="$(to_next_page 2),$(to_next_page 12),24:TAB,26:ESCAPE"
ended_normally || fail "menus to page 2: status $status"
[ "$(stats)" = "640x480x32     TB" ] || fail "menus to page 2: statistics are"$'\n'"$(stats)"

# The ESC symbol at the right end of the bar ends the program.
run --input=3:move:620:10,3:down:620:10,3:up:620:10
ended_normally || fail "click on ESC: status $status"

# A click on the Options title opens it; its release at once is ignored. Pressing on the
# title, dragging to Next Page and releasing once the column has faded in carries it out.
options="285:10" next_page="285:61"
run --input="2:move:$options,2:down:$options,2:up:$options,3:move:$next_page,30:up:$next_page,\
32:move:$options,32:down:$options,33:move:$next_page,60:up:$next_page,62:TAB,64:ESCAPE"
ended_normally || fail "clicks to page 2: status $status"
[ "$(stats)" = "640x480x32     TB" ] || fail "clicks to page 2: statistics are"$'\n'"$(stats)"

echo "lumavane menus headless: ok"
