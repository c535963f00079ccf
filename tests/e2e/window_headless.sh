#!/usr/bin/env bash
# The window sample run headless: platform options are taken off the command line,
# scripted input reaches the window procedure as virtual-key codes and client
# pixels, message boxes are answered by --answer and logged, --log takes the debugger
# output, bad options end with exit code 2.
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Keys, mouse and Esc at frame 0; the program ends on its own.
status=0
timeout 30 "$exe" --headless -ONE --frame-time=16 two \
    --input=0:F2,0:a,0:7,0:SPACE,0:move:30:40,0:down:30:40,0:up:31:41,0:ESCAPE \
    2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "exit code $status"; }
grep -E '^(WinMain|WM_)' "$work/err" >"$work/seen" || true
cat >"$work/want" <<'LINES'
WinMain "-ONE two" 5
WM_KEYDOWN 0x71
WM_KEYDOWN 0x41
WM_KEYDOWN 0x37
WM_KEYDOWN 0x20
WM_MOUSEMOVE 30,40
WM_LBUTTONDOWN 30,40
WM_LBUTTONUP 31,41
WM_KEYDOWN 0x1B
WM_DESTROY
LINES
diff -u "$work/want" "$work/seen" || fail "messages of the scripted run"

# The sample never presents: its script still runs, a frame at each empty message queue.
status=0
timeout 30 "$exe" --headless --input=1:a,3:ESCAPE 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "script after frame 0: exit code $status"; }
grep -E '^WM_' "$work/err" >"$work/seen" || true
printf 'WM_KEYDOWN 0x41\nWM_KEYDOWN 0x1B\nWM_DESTROY\n' >"$work/want"
diff -u "$work/want" "$work/seen" || fail "messages of the script after frame 0"

# A desktop smaller than the window: the painting is clipped to the desktop.
status=0
timeout 30 "$exe" --headless --desktop=100x100x32 --input=0:ESCAPE 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "100x100 desktop: exit code $status"; }
grep -qx WM_DESTROY "$work/err" || fail "100x100 desktop: the window was not closed by Esc"

# A question box answered by --answer, written to stderr as one line.
status=0
timeout 30 "$exe" --headless --answer=cancel --input=0:M,0:ESCAPE 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "message box run: exit code $status"; }
grep -E '^(\[MessageBox\]|MessageBoxA)' "$work/err" >"$work/seen" || true
printf '%s\n' '[MessageBox] Question: Carry on?\nOK or Cancel -> IDCANCEL' 'MessageBoxA 2' \
    >"$work/want"
diff -u "$work/want" "$work/seen" || fail "message box line and answer"

# Alt+F4 closes through the system keys, and --log takes the debugger output.
status=0
timeout 30 "$exe" --headless --input=0:ALT+F4 --log="$work/log" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "Alt+F4 run: exit code $status"; }
grep -q WM_ "$work/err" && fail "debugger output reached stderr despite --log"
grep -E '^WM_' "$work/log" >"$work/seen" || true
printf 'WM_SYSKEYDOWN 0x12\nWM_SYSKEYDOWN 0x73\nWM_DESTROY\n' >"$work/want"
diff -u "$work/want" "$work/seen" || fail "messages of the Alt+F4 run"

# Options: --help exits 0 with the list; a malformed option is exit code 2 and a message.
timeout 10 "$exe" --help >"$work/out" || fail "--help exit code $?"
grep -q -- '--frame-time=MS' "$work/out" || fail "--help does not list the options"
for bad in --desktop=640x480 --answer=maybe --frame-time=0 --input=1:NOPE --log; do
    status=0
    timeout 10 "$exe" --headless "$bad" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "$bad: exit code $status, want 2"
    grep -q -- "${bad%%=*}" "$work/err" || fail "$bad: message does not name the option"
    grep -q '^WinMain' "$work/err" && fail "$bad: the program ran"
done
echo "window sample headless: ok"
