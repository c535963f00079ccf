#!/usr/bin/env bash
# Runs the Windows programs under Wine in virtual X servers and compares their debugger
# output and exit codes with the Linux build's, run by run, both driven the same way
# (real key presses through xdotool, message boxes answered with Return). Prints a table
# of the runs with their timing; keeps both outputs of every run, and a screenshot of the
# demonstration under Wine, in OUT.
#
# Usage: compare.sh LINUX_BUILD WINDOWS_BUILD OUT [RUNS]
# RUNS, a regular expression, keeps only the runs whose names match it.
set -euo pipefail

linux_build=$(realpath "$1")
windows_build=$(realpath "$2")
out=$(realpath -m "$3")
only=${4:-.}
for tool in Xvfb xdotool wine wineserver xwd convert perl; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out/linux" "$out/windows"

# Every run: name | X screen | program | arguments | driver.
# X screen: the depth of the virtual X server (the Linux build is told the same desktop
# with --desktop), or "desktop" for Wine's virtual desktop of 1024x768, whose mode list
# full-screen modes are chosen from.
# Driver: "-" (the program ends by itself), "box:TITLE" (a message box, answered with
# Return), or "keys:TITLE:STEP,STEP..." where a step is KEY=TEXT (press KEY, then wait for
# TEXT to come once more in the debugger output), KEY= (press, then pause), =TEXT (wait
# until TEXT has come, then pause), "pause" (a second) or "shot" (a screenshot).
runs=$(cat <<'EOF'
autokill-sample   | 24      | tervane-sample      | -AUTOKILL                                             | -
keys-sample       | 24      | tervane-sample      |                                                       | keys:Tervane sample:=Initialising,F7=speed x2,F7=speed x4,F8=turning backwards,Tab= fps,F4=Initialising,Escape=End of program
keys-window       | 24      | win32-window-sample | hello                                                 | keys:Win32 window sample:=WinMain,a=0x41,F5=0x74,Escape=WM_DESTROY
capture           | 24      | tervane-sample      | -CAPTURE=2 -AUTOKILL_TIME=4                           | -
capture-again     | 24      | tervane-sample      | -CAPTURE=2 -AUTOKILL_TIME=4                           | -
desktop-16        | 16      | tervane-sample      | -AUTOKILL_TIME=10                                     | -
desktop-8-refused | 8       | lumavane            |                                                       | box:Tervane
autokill-demo     | desktop | lumavane            | -AUTOKILL_TIME=10                                     | -
keys-demo         | desktop | lumavane            |                                                       | keys:Lumavane:=Initialising,F2=,F2=Initialising,pause,pause,shot,Tab= fps,Escape=End of program
refdevice         | desktop | lumavane            | -REFDEVICE -AUTOKILL_TIME=10                          | -
fullscreen-800x16 | desktop | lumavane            | -FULLSCREEN -WIDTH=800 -HEIGHT=600 -BPP=16 -AUTOKILL_TIME=10 | -
fullscreen-640x32 | desktop | tervane-sample      | -FULLSCREEN -WIDTH=640 -HEIGHT=480 -BPP=32 -AUTOKILL_TIME=10 | -
fullscreen-same   | desktop | lumavane            | -FULLSCREEN -WIDTH=1024 -HEIGHT=768 -BPP=32 -AUTOKILL_TIME=10 | -
EOF
)

xvfb_pid=
cleanup() {
    stop_wine
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# [Display] One virtual X server at a time, of the depth a group of runs needs.
# The server picks a free display number itself and writes it to the file.
start_x() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    : >"$out/display"
    # -noreset: the server would otherwise reset when its last client leaves, and a
    # connection made during the reset fails.
    Xvfb -displayfd 3 -screen 0 "1024x768x$1" -nolisten tcp -noreset 3>"$out/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [ -s "$out/display" ]; then
            export DISPLAY=":$(head -n 1 "$out/display")"
            xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        fi
        sleep 0.1
    done
    echo "compare.sh: Xvfb did not start" >&2
    exit 1
}

# [Wine] Two prefixes under the Windows build: a plain one, and one whose programs run
# in a virtual desktop. Its server is stopped whenever the X server changes.
export WINEDEBUG=-all,+debugstr WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
stop_wine() {
    for prefix in "$windows_build/wine-prefix" "$windows_build/wine-desktop-prefix"; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
}
use_prefix() {
    export WINEPREFIX="$windows_build/wine-$1"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        if [ "$1" = desktop-prefix ]; then
            wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
            wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
                >/dev/null 2>&1
        fi
        wineserver -w
    fi
}

# [Output] The debugger output of each side as plain text. Wine writes each
# OutputDebugStringA as one escaped, quoted trace line on stderr.
wine_debug_text() {
    perl -ne 'next unless /^[0-9a-f]+:warn:debugstr:OutputDebugStringA "(.*)"$/; $_ = $1;
        s/\\(x[0-9a-f]{2}|.)/length($1) == 3 ? chr(hex(substr($1, 1))) :
            $1 eq "n" ? "\n" : $1 eq "t" ? "\t" : $1 eq "r" ? "\r" : $1/ge; print' "$1"
}

# Where Wine itself differs from Windows, its output is brought to what Windows gives:
# - the depth buffer that the device holds (SetRenderTarget keeps a reference) still
#   counts that reference when the program releases its own, so Windows answers 1 where
#   Wine answers 0.
wine_as_windows() {
    sed -e 's/^D3DFE\.lpDDSZBuffer released\. Ref count=0$/D3DFE.lpDDSZBuffer released. Ref count=1/'
}

# What depends on the machine rather than on the program: frame rates; WinMain's show
# command, which the starting program chooses (a console asks for SW_SHOWDEFAULT, our
# process entry gives SW_SHOW); and the mouse moves of the window sample, which depend on
# where the system placed its window (CW_USEDEFAULT) under the pointer.
steady() {
    sed -E -e 's/[0-9]+ fps$/N fps/' -e 's/^(WinMain ".*") [0-9]+$/\1 SHOW/' \
        -e '/^WM_MOUSEMOVE [0-9-]+,[0-9-]+$/d'
}

# [Driving] The first visible window of that exact title, 15 s at most. A search can fail
# when a window goes away under it, so it is tried again.
find_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits until the text appears in a side's raw output (5 s at most).
wait_for_text() {
    for _ in $(seq 100); do
        grep -aqF -- "$2" "$1" && return 0
        sleep 0.05
    done
    return 1
}

# Drives one side's program, which runs as $pid writing to the file $raw.
drive() {
    local driver=$1 side=$2 name=$3
    case "$driver" in
    -) ;;
    box:*)
        # Found by its X name: some boxes do not show in xdotool's search.
        local box=
        for _ in $(seq 150); do
            box=$(xwininfo -root -tree | awk -v name="\"${driver#box:}\":" '$2 == name {print $1}' |
                tail -n 1)
            [ -n "$box" ] && break
            sleep 0.1
        done
        sleep 0.3
        [ -n "$box" ] && timeout 10 xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key Return
        ;;
    keys:*)
        local plan=${driver#keys:} title steps wid
        title=${plan%%:*}
        steps=${plan#*:}
        wid=$(find_window "$title") || return 0
        timeout 10 xdotool windowfocus --sync "$wid" 2>/dev/null || true
        IFS=',' read -r -a list <<<"$steps"
        for step in "${list[@]}"; do
            if [ "$step" = shot ]; then
                xwd -root -silent | convert xwd:- "$out/$name-$side.png"
                continue
            fi
            if [ "$step" = pause ]; then
                sleep 1
                continue
            fi
            local key=${step%%=*} text=${step#*=} before
            if [ -z "$key" ]; then
                wait_for_text "$raw" "$text" || true
                sleep 0.5
                continue
            fi
            before=$(grep -ac -- "${text:-.}" "$raw" || true)
            xdotool key "$key"
            if [ -z "$text" ]; then
                sleep 0.5
                continue
            fi
            for _ in $(seq 100); do
                [ "$(grep -ac -- "$text" "$raw" || true)" -gt "$before" ] && break
                sleep 0.05
            done
        done
        ;;
    esac
}

# Runs one side; sets $status and $seconds, writes $out/<side>/<name>.txt.
run_side() {
    local side=$1 name=$2 program=$3 args=$4 driver=$5 desktop=$6
    local started=$SECONDS
    raw="$out/$side/$name.raw"
    # The pointer waits in a corner no window covers, so no program sees it move. The
    # server may still be busy with the last run's windows: tried for up to two seconds.
    for _ in $(seq 20); do xdotool mousemove 1023 767 2>/dev/null && break; sleep 0.1; done
    local -a command
    if [ "$side" = linux ]; then
        command=("$linux_build/$program" "--log=$raw")
        [ -n "$desktop" ] && command+=("--desktop=$desktop")
    else
        command=(wine "$windows_build/$program.exe")
    fi
    # shellcheck disable=SC2206
    command+=($args)
    (cd "$out/$side" && exec timeout 60 "${command[@]}" 2>"$out/$side/$name.err") &
    pid=$!
    [ "$side" = windows ] && raw="$out/$side/$name.err"
    drive "$driver" "$side" "$name"
    status=0
    wait "$pid" || status=$?
    if [ "$side" = linux ]; then
        steady <"$raw" >"$out/$side/$name.txt"
    else
        wine_debug_text "$raw" | wine_as_windows | steady >"$out/$side/$name.txt"
    fi
    seconds=$((SECONDS - started))
}

printf '%-18s %-8s %-20s %6s %8s %6s  %-6s %s\n' run screen program linux windows lines result seconds
failed=0
screen=
total_started=$SECONDS
while IFS='|' read -r name display program args driver; do
    name=$(echo $name) display=$(echo $display) program=$(echo $program)
    args=$(echo $args) driver=$(echo "$driver" | sed 's/^ *//; s/ *$//')
    [ -n "$name" ] && [[ "$name" =~ $only ]] || continue
    if [ "$display" != "$screen" ]; then
        stop_wine
        start_x "$([ "$display" = desktop ] && echo 24 || echo "$display")"
        screen=$display
    fi
    use_prefix "$([ "$display" = desktop ] && echo desktop-prefix || echo prefix)"
    desktop=
    case "$display" in 16|8) desktop="1024x768x$display" ;; esac

    run_side linux "$name" "$program" "$args" "$driver" "$desktop"
    linux_status=$status linux_seconds=$seconds
    run_side windows "$name" "$program" "$args" "$driver" "$desktop"
    windows_status=$status windows_seconds=$seconds

    result=same
    if [ "$linux_status" != "$windows_status" ] ||
        ! diff -q "$out/linux/$name.txt" "$out/windows/$name.txt" >/dev/null; then
        result=DIFFER
        failed=1
    fi
    [ -s "$out/linux/$name.txt" ] || { result=EMPTY; failed=1; }
    printf '%-18s %-8s %-20s %6s %8s %6s  %-6s %s\n' "$name" "$display" "$program" \
        "$linux_status" "$windows_status" "$(wc -l <"$out/linux/$name.txt")" "$result" \
        "$linux_seconds/$windows_seconds"
    if [ "$result" != same ]; then
        diff -u --label "linux/$name" --label "windows/$name" "$out/linux/$name.txt" \
            "$out/windows/$name.txt" | sed 's/^/    /' || true
    fi
done <<<"$(echo "$runs" | grep -v '^#')"

# Both captures of each side exist, under successive names, with the same sizes (the
# pixels differ: Wine's GetFrontBuffer gives a black picture).
[ -f "$out/linux/capture-again.txt" ] && for n in 0000 0001; do
    for side in linux windows; do
        [ -f "$out/$side/Screen$n.bmp" ] || { echo "capture: $side has no Screen$n.bmp"; failed=1; }
    done
    if [ -f "$out/linux/Screen$n.bmp" ] && [ -f "$out/windows/Screen$n.bmp" ] &&
        [ "$(stat -c %s "$out/linux/Screen$n.bmp")" != "$(stat -c %s "$out/windows/Screen$n.bmp")" ]; then
        echo "capture: Screen$n.bmp sizes differ"
        failed=1
    fi
done

echo "total: $((SECONDS - total_started)) s"
[ "$failed" -eq 0 ] || { echo "compare.sh: the builds differ (outputs in $out)" >&2; exit 1; }
echo "compare.sh: every run gives the same debugger output and exit code on both builds"
