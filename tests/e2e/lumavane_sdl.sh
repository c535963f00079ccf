#!/usr/bin/env bash
# Lumavane in a real window under a virtual X server: it opens full screen (its 640x480
# mode scaled to the 1024x768 screen), real key presses walk its pages and its 3D menus,
# real clicks open a menu and choose an item, a screenshot shows the open menus, and Esc
# ends the program with code 0. Skipped (77) when the X tools are missing.
# With LUMAVANE_SCREENSHOT=file.png the screenshot of the open menus is kept there.
set -euo pipefail
exe=$1

. "$(dirname "$0")/x_session.sh" "$0" "$exe" "${2:-}" xdotool xwd convert

# The display libraries keep memory to the end of the process; leaks of our own code are
# checked by the headless runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

count() { grep -c -- "$1" "$work/err" || true; }
# Waits up to 10 s until the text has been written $2 times.
wait_count() {
    for _ in $(seq 100); do
        [ "$(count "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    fail "\"$1\" written $(count "$1") times, want $2"
}
stats() { grep -E '^[0-9]+x[0-9]+x[0-9]+  ' "$work/err" | sed -E 's/ +[0-9]+ fps$//'; }
# Presses a key, then Tab, and waits for the statistics line that follows.
key_then_stats() {
    local before
    before=$(count '^[0-9]*x[0-9]*x[0-9]*  ')
    xdotool key --window "$wid" "$@" Tab || fail "xdotool key $*"
    wait_count '^[0-9]*x[0-9]*x[0-9]*  ' $((before + 1))
}
last_stats_are() { [ "$(stats | tail -n 1)" = "$1" ] || fail "after $2: statistics are $(stats | tail -n 1)"; }
shot() { xwd -root -silent | convert xwd:- "$1"; }
# Mean brightness (0-100) of a rectangle WxH+X+Y of a screenshot.
brightness() { convert "$1" -crop "$2" +repage -colorspace gray -format "%[fx:int(100*mean)]" info:; }

"$exe" 2>"$work/err" &
pid=$!
wid=$(timeout 15 xdotool search --sync --onlyvisible --name '^Lumavane$' | head -n 1) ||
    fail "the window did not appear"
[ -n "$wid" ] || fail "the window did not appear"
wait_count "Tervane Initialising D3D" 1

# Full screen: the 640x480 mode fills the 1024x768 screen.
wait_full_screen "at the start"
key_then_stats Tab
last_stats_are "640x480x16  Z  TB" "start"

# F2 walks to page 1, then page 2 at 32 bits; F1 goes back to page 1 at 16 bits.
key_then_stats F2 F2
wait_count "Tervane Initialising D3D" 2
last_stats_are "640x480x32     TB" "F2 F2"
key_then_stats F1
wait_count "Tervane Initialising D3D" 3
last_stats_are "640x480x16     TB" "F1"

# F3 hides the help window, whose frame covers the top left below the bar; F9 hides the
# menu bar. Both come back with a second press.
shot "$work/before.png"
xdotool key --window "$wid" F3 F9 || fail "xdotool F3 F9"
sleep 1
shot "$work/hidden.png"
help_area=600x60+20+60 bar_area=500x30+0+0
[ "$(brightness "$work/hidden.png" "$bar_area")" -lt "$(brightness "$work/before.png" "$bar_area")" ] ||
    fail "F9 did not hide the menu bar"
[ "$(brightness "$work/hidden.png" "$help_area")" -ne "$(brightness "$work/before.png" "$help_area")" ] ||
    fail "F3 did not hide the help window"
xdotool key --window "$wid" F3 F9 || fail "xdotool F3 F9"

# Alt opens File; Right four times reaches Options; Down and Enter carry out Next Page:
# page 2 again, at 32 bits.
key_then_stats alt Right Right Right Right Down Return
wait_count "Tervane Initialising D3D" 4
last_stats_are "640x480x32     TB" "Alt, Right x4, Down, Enter"

# A click on the Options title opens its column; after the pointer moves onto Next Page
# a second click carries it out: page 3, at 16 bits. Screen pixels are 1.6 mode pixels.
xdotool mousemove --window "$wid" 456 16 click 1 || fail "xdotool click on Options"
sleep 0.5
xdotool mousemove --window "$wid" 456 98 || fail "xdotool move to Next Page"
sleep 1
shot "$work/menus.png"
[ -n "${LUMAVANE_SCREENSHOT:-}" ] && cp "$work/menus.png" "$LUMAVANE_SCREENSHOT"
# The open column: the highlighted Next Page row is light, the Toggle Help row above it
# dark (both rows are translucent, so the comparison is relative).
lit=$(brightness "$work/menus.png" 80x20+420+88)
dark=$(brightness "$work/menus.png" 80x20+420+50)
[ "$lit" -gt $((dark + 15)) ] || fail "no highlighted item in an open column ($lit, $dark)"
xdotool click --window "$wid" 1 || fail "xdotool click on Next Page"
wait_count "Tervane Initialising D3D" 5
key_then_stats Tab
last_stats_are "640x480x16     TB" "clicks on Options and Next Page"

escape_ends_program
echo "lumavane on sdl: ok"
