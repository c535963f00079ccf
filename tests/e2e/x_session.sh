# Shared start of the end-to-end scripts that need a real X display. Sourced with the
# script's own path, the program under test and the X tools it uses:
#   . x_session.sh "$0" "$exe" "${2:-}" xdotool xwd convert
# The first call re-runs the script inside a virtual X server (skipped with 77 when a
# tool is missing); inside it, it sets up $work, $pid, cleanup on exit, and fail().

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
