# Shared start of the end-to-end scripts that need a real X display. Sourced with the
# script's own path, the program under test and the X tools it uses:
#   . x_session.sh "$0" "$exe" "${2:-}" xdotool xwd convert
# The first call re-runs the script inside a virtual X server (skipped with 77 when a
# tool is missing); inside it, it sets up $work, $pid, cleanup on exit, fail(),
# wait_full_screen() and escape_ends_program().

x_script=$1 x_exe=$2 x_stage=$3
shift 3
if [ "$x_stage" != inner ]; then
    for tool in xvfb-run "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
    done
    # A random first server number keeps parallel runs from racing for the same one.
    exec timeout 100 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" \
        bash "$x_script" "$x_exe" inner
fi

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*" >&2; echo "--- program output:" >&2; cat "$work/err" >&2; exit 1; }

# Presses Esc in window $wid and checks that the program ends at once with code 0 and
# its end-of-program line last. The window may be gone before xdotool sends the key
# release: that error is expected.
escape_ends_program() {
    xdotool key --window "$wid" Escape 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running after Esc"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "exit code $status"
    [ "$(tail -n 1 "$work/err")" = "Tervane : End of program" ] ||
        fail "not ended by the end-of-program line"
}

# Waits up to 5 s until window $wid covers the whole 1024x768 screen; $1 names the moment
# in the failure message.
wait_full_screen() {
    local geometry=
    for _ in $(seq 50); do
        geometry=$(xdotool getwindowgeometry "$wid" | grep Geometry || true)
        [ "$geometry" = "  Geometry: 1024x768" ] && return 0
        sleep 0.1
    done
    fail "not full screen $1 ($geometry)"
}
