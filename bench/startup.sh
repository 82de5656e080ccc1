#!/usr/bin/env bash
# Start-up time, from process start to the first painted frame: Kalinor on the heavy practice
# (it quits after the dashboard's first frame when KALINOR_QUIT_AFTER_FIRST_FRAME is set) beside
# the smallest Qt Widgets window started the same way. Offscreen platform, no display needed.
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

# Median wall time in milliseconds of a command run $runs times.
median_ms() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

kalinor=$(median_ms env KALINOR_QUIT_AFTER_FIRST_FRAME=1 "$build/kalinor")
minimal=$(median_ms "$build/bench/kalinor_bench_minimal_window")
echo "runs: $runs, TZ=$TZ, offscreen"
echo "Kalinor, heavy practice, to the dashboard's first frame: ${kalinor} ms (median)"
echo "minimal Qt Widgets window, to its first frame:         ${minimal} ms (median)"
awk -v a="$kalinor" -v b="$minimal" 'BEGIN { printf "ratio: %.2f\n", a / b }'
