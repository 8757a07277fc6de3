#!/usr/bin/env bash
# How long kalvinora-cli takes to read a settings file of many sections
# (100,000 by default, about 1.3 MB): each section is found by name in
# constant time, so reading grows with the file's size, not its square.
#
#   bench/ini-sections.sh [SECTIONS]     (after tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
sections=${1:-100000}
cli=build/bin/kalvinora-cli
[[ -x $cli ]] || { echo "build first: tools/build.sh" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/share/Kalvinora"
awk -v n="$sections" 'BEGIN { printf "[Allgemein]\r\nLgFile=english.lng\r\n"; for (i = 0; i < n; i++) printf "[Section%d]\r\nKey=%d\r\n", i, i }' \
  > "$home/share/Kalvinora/settings.ini"
size=$(stat -c %s "$home/share/Kalvinora/settings.ini")
run() { HOME=$home XDG_DATA_HOME=$home/share XDG_CONFIG_HOME=$home/config "$cli" --version >/dev/null; }
run
start=$(date +%s.%N)
run
end=$(date +%s.%N)
awk -v n="$sections" -v b="$size" -v s="$start" -v e="$end" 'BEGIN { printf "settings file of %d sections (%d bytes): kalvinora-cli --version in %.2f s\n", n, b, e - s }'
