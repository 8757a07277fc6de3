#!/bin/bash
# The fixed cost of a kalvinora-cli process before any work: --version and
# --list-ghostscript against starting a trivial program (/bin/true). The
# Ghostscript installations are asked for their versions on the first start
# only; later starts read them from the data folder's version cache.
# Usage: bench/startup_bench.sh [build folder]   (default: build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cli=$build/bin/kalvinora-cli
[ -x "$cli" ] || { echo "build first: $cli is missing" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvinora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/share
mkdir -p "$XDG_DATA_HOME"
export QT_QPA_PLATFORM=offscreen

runs=11
now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
# Median wall time of a command over $runs runs, its output thrown away.
timed() {
    local times=() start end
    for _ in $(seq 1 $runs); do
        start=$(now); "$@" >/dev/null 2>&1 || true; end=$(now)
        times+=("$(awk "BEGIN { printf \"%.6f\", $end - $start }")")
    done
    median "${times[@]}"
}

start=$(now); "$cli" --list-ghostscript >/dev/null 2>&1 || true; end=$(now)
first=$(awk "BEGIN { printf \"%.6f\", $end - $start }")
trivial=$(timed /bin/true)
version=$(timed "$cli" --version)
listing=$(timed "$cli" --list-ghostscript)
printf 'Start-up, medians of %d runs: /bin/true %.3f s, --version %.3f s, --list-ghostscript %.3f s (first start, versions asked: %.3f s)\n' \
    "$runs" "$trivial" "$version" "$listing" "$first"
