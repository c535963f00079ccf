#!/usr/bin/env bash
# Runs every fuzz target for a fixed time, one after the other, and prints a summary.
#   fuzz/run.sh BUILD_DIR SECONDS
# Each target starts from its committed seeds in fuzz/corpus/<target>/ and grows its own
# corpus in BUILD_DIR/corpus/<target>/; a finding is saved as BUILD_DIR/findings/<target>-*
# and the run goes on with the next target. Logs: BUILD_DIR/logs/<target>.log.
# Exit status 1 when any target found something.
set -uo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)

# Longest input per target: command lines past the shell's 512-character buffers, scripts
# and texts of a few thousand bytes, scenes of up to 24 vertices.
declare -A max_len=([cmdline_fuzz]=2048 [platform_options_fuzz]=4096 [text_layout_fuzz]=4096
                    [raster_setup_fuzz]=1024)

mkdir -p "$build/logs" "$build/findings"
summary=()
failed=0
for target in cmdline_fuzz platform_options_fuzz text_layout_fuzz raster_setup_fuzz; do
    corpus="$build/corpus/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus"
    echo "fuzz: $target for $seconds s (load: $(cut -d' ' -f1-3 /proc/loadavg))"
    status=0
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -timeout=30 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$corpus" "$here/corpus/$target" >"$log" 2>&1 || status=$?
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    files=$(find "$corpus" -type f | wc -l)
    if [ "$status" -eq 0 ]; then
        result="no finding"
    else
        result="FINDING (exit $status), see $log and $build/findings/"
        failed=1
    fi
    summary+=("$(printf '%-22s %10s runs %7s exec/s  corpus %5s files  %s' "$target" \
        "${execs:-?}" "${rate:-?}" "$files" "$result")")
    [ -n "$done_line" ] && echo "  $done_line"
done

echo "fuzz summary ($seconds s per target; load at the end: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  %s\n' "${summary[@]}"
exit "$failed"
