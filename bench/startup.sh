#!/usr/bin/env bash
# Start-up time on the heavy practice, from process start to a painted frame: the first frame of
# Kalinor (its loading page) and the frame of the filled dashboard, beside the smallest Qt Widgets
# window started the same way. Kalinor ends right after the named page's first frame
# (KALINOR_QUIT_AFTER_FIRST_FRAME); the small window quits the usual way after its first paint.
# Offscreen platform, no display needed.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen
export TZ=${TZ:-Europe/Moscow}
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/home/.local/share"
export XDG_DOCUMENTS_DIR="$work/home/Documents" DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$XDG_DOCUMENTS_DIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$build/bench/kalinor_bench_write_practice" "$XDG_DOCUMENTS_DIR/kalinor.sqlite"

# Wall time in milliseconds of one run of a command.
run_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() {
    sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# The three programs take turns, so that a busy moment of the machine falls on all of them.
minimal_times=() loading_times=() dashboard_times=()
for _ in $(seq "$runs"); do
    minimal_times+=("$(run_ms "$build/bench/kalinor_bench_minimal_window")")
    loading_times+=("$(run_ms env KALINOR_QUIT_AFTER_FIRST_FRAME=loading-page "$build/kalinor")")
    dashboard_times+=("$(run_ms env KALINOR_QUIT_AFTER_FIRST_FRAME=dashboard-page "$build/kalinor")")
done
minimal=$(printf '%s\n' "${minimal_times[@]}" | median)
loading=$(printf '%s\n' "${loading_times[@]}" | median)
dashboard=$(printf '%s\n' "${dashboard_times[@]}" | median)

echo "runs: $runs, TZ=$TZ, offscreen, medians"
echo "minimal Qt Widgets window, to its first frame:              ${minimal} ms"
echo "Kalinor, heavy practice, to its first frame (loading page): ${loading} ms"
echo "Kalinor, heavy practice, to the filled dashboard's frame:   ${dashboard} ms"
awk -v a="$loading" -v b="$minimal" 'BEGIN { printf "ratio, first frame / minimal window: %.2f\n", a / b }'
awk -v a="$dashboard" -v b="$minimal" \
    'BEGIN { printf "ratio, filled dashboard / minimal window: %.2f\n", a / b }'
