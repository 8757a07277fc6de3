#!/usr/bin/env bash
# Whole kalvinora-cli runs on real material, medians of five runs each (the
# two measures of a comparison taken in turn, so that a slow moment of the
# machine hits both):
#   1. an 87-page groff PostScript file (bash's manual page) and the 397-page
#      valgrind manual that Debian ships, to PDF, against bare gs with the
#      same options: at most 1.05 and 1.02;
#   2. 10 .docx (LibreOffice's own templates saved as .docx) to PDF against
#      one "soffice --headless --convert-to pdf" call for the same 10: at
#      most 1.0 on 2 cores;
#   3. 40 PostScript files (groff manual pages, the dvips reference card of
#      gdb) and 40 photos (made from a JPEG Debian ships) to PDF, the default
#      number of workers against --jobs 1: at most 0.6 on 2 cores;
#   4. the peak memory (the program and every process it started, summed) of
#      the 40-photo run, default workers against --jobs 1: under 4 times.
# Prints every figure, and FAILED beside a target that was missed; the exit
# status is 1 then.
# Usage: bench/pipeline-bench.sh [BUILD_DIR]   (default: build)
#        ROUNDS=n bench/pipeline-bench.sh ...   (n runs of each measure, default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli="$build/bin/kalvinora-cli"
bench="$build/bin/kalvinora-bench"
for f in "$cli" "$bench"; do
  [ -x "$f" ] || { echo "build first: $f is missing" >&2; exit 2; }
done
for tool in gs groff soffice convert python3 pdfinfo; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
gs=$(command -v gs)

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvinora-pipeline-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program's data folder (settings, log, parameter files, the office's
# profile) is a scratch one.
export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$work/ps" "$work/photos" "$work/docs" "$work/big" "$work/hand"
cores=$(nproc)
rounds=${ROUNDS:-5}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "ROUNDS must be a whole number of at least 1" >&2; exit 2; }
status=0

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
# Wall time of a command, its output thrown away; a failing command ends the
# benchmark.
timed() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>"$work/last-error" || { echo "failed: $*" >&2; cat "$work/last-error" >&2; exit 1; }
  end=$(now)
  calc "$end - $start"
}
# OK or FAILED; a missed target is remembered for the exit status (the
# verdict is printed from a subshell).
verdict() { awk "BEGIN { exit !($1) }" && echo OK || { touch "$work/missed"; echo FAILED; }; }
fresh() { rm -rf "$1"; mkdir -p "$1"; }
# ROUNDS rounds of two measures taken in turn (functions that print one
# figure); sets first and second to their medians and ratio to first / second.
compare() {
  local a=() b=() i
  for i in $(seq "$rounds"); do
    a+=("$("$1")")
    b+=("$("$2")")
  done
  first=$(median "${a[@]}"); second=$(median "${b[@]}")
  ratio=$(calc "$first / $second")
}

echo "making the material ..."
# PostScript that groff and dvips made.
zcat /usr/share/man/man1/bash.1.gz | groff -man -Tps > "$work/big/bash.ps"
zcat /usr/share/doc/valgrind/valgrind_manual.ps.gz > "$work/big/valgrind.ps"
n=0
for page in /usr/share/man/man1/*.1.gz; do
  [ "$n" -lt 39 ] || break
  name=$(basename "$page" .1.gz)
  zcat "$page" | groff -man -Tps > "$work/ps/$name.ps" 2>/dev/null || continue
  [ -s "$work/ps/$name.ps" ] && n=$((n + 1))
done
zcat /usr/share/doc/gdb/refcard.ps.gz > "$work/ps/gdb-refcard.ps"
# Photos: a JPEG of a Debian package enlarged to 1600 x 1200, each with its
# own grain and quality.
base=/usr/share/qt6/doc/global/template/images/Qt-header-bg.jpg
[ -f "$base" ] || base=$(find /usr/share -iname '*.jpg' -size +4k | head -1)
for i in $(seq -w 1 40); do
  convert "$base" -resize '1600x1200!' -modulate 100,$((60 + 10#$i * 2)),$((10#$i * 5)) \
    -attenuate 0.$((10#$i % 6 + 2)) +noise Gaussian -quality $((70 + 10#$i % 25)) "$work/photos/photo$i.jpg"
done
# LibreOffice's writer templates, saved as .docx.
profile="file://$work/lo-profile"
mapfile -t templates < <(find /usr/lib/libreoffice/share/template/common -name '*.ott' | sort | head -10)
soffice -env:UserInstallation="$profile" --headless --convert-to docx --outdir "$work/docs" "${templates[@]}" >/dev/null 2>&1
docs=("$work"/docs/*.docx)
[ ${#docs[@]} -eq 10 ] || { echo "could not make 10 documents (${#docs[@]})" >&2; exit 1; }
ps=("$work"/ps/*.ps)
photos=("$work"/photos/*.jpg)
echo "machine: $cores cores; material: ${#ps[@]} PostScript files, ${#photos[@]} photos, ${#docs[@]} documents"

cli_run() {  # output folder, then options and files
  local out=$1; shift
  fresh "$out"
  "$cli" --output-dir "$out" "$@"
}

# ---- 1. one PostScript file against bare gs ---------------------------------
for file in bash valgrind; do
  input="$work/big/$file.ps"
  pages=$(grep -a -m1 '^%%Pages:' "$input" | awk '{print $2}')
  mapfile -t lines < <("$bench" lines "$input" "$work/hand/$file.doc")
  hand=()
  for l in "${lines[@]}"; do
    case "$l" in
      '"'*'"') hand+=("${l:1:${#l}-2}") ;;
      '-c save pop') hand+=(-c save pop) ;;
      *) hand+=("$l") ;;
    esac
  done
  cli_run "$work/out-$file" "$input" >/dev/null 2>&1   # warm the caches once
  "$gs" -dSAFER "${hand[@]}" >/dev/null 2>&1
  big_cli() { fresh "$work/out-$file"; timed "$cli" --output-dir "$work/out-$file" "$input"; }
  big_gs() { timed "$gs" -dSAFER "${hand[@]}"; }
  compare big_cli big_gs
  km=$first; gm=$second
  target=$([ "$file" = bash ] && echo 1.05 || echo 1.02)
  printf '%4s-page PostScript -> PDF: kalvinora-cli %.2f s, bare gs %.2f s, ratio %.3f (at most %s) %s\n' \
    "$pages" "$km" "$gm" "$ratio" "$target" "$(verdict "$ratio <= $target")"
done

# ---- 2. 10 documents against one soffice call -------------------------------
cli_run "$work/out-docs" "${docs[0]}" >/dev/null 2>&1 || true   # the office's profile exists, as in use
soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work/out-soffice" "${docs[0]}" >/dev/null 2>&1
docs_cli() { fresh "$work/out-docs"; timed "$cli" --output-dir "$work/out-docs" "${docs[@]}"; }
docs_soffice() {
  fresh "$work/out-soffice"
  timed soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work/out-soffice" "${docs[@]}"
}
compare docs_cli docs_soffice
km=$first; om=$second
[ "$(ls "$work/out-docs"/*.pdf | wc -l)" -eq 10 ] || { echo "kalvinora-cli made no 10 PDFs" >&2; exit 1; }
printf '10 .docx -> PDF: kalvinora-cli %.2f s, one soffice --convert-to pdf call %.2f s, ratio %.3f (at most 1.0 on 2 cores, %d here) %s\n' \
  "$km" "$om" "$ratio" "$cores" "$(verdict "$ratio <= 1.0")"

# ---- 3. 40 files, default workers against --jobs 1 --------------------------
for set in ps photos; do
  if [ "$set" = ps ]; then files=("${ps[@]}"); else files=("${photos[@]}"); fi
  set_default() { fresh "$work/out-$set"; timed "$cli" --output-dir "$work/out-$set" "${files[@]}"; }
  set_single() { fresh "$work/out-$set"; timed "$cli" --jobs 1 --output-dir "$work/out-$set" "${files[@]}"; }
  compare set_default set_single
  dm=$first; sm=$second
  printf '%d %s -> PDF: default workers (%d cores) %.2f s, --jobs 1 %.2f s, ratio %.3f (at most 0.6 on 2 cores) %s\n' \
    "${#files[@]}" "$([ "$set" = ps ] && echo 'PostScript files' || echo photos)" "$cores" "$dm" "$sm" "$ratio" \
    "$(verdict "$ratio <= 0.6")"
done

# ---- 4. peak memory of the 40-photo run -------------------------------------
# The resident memory of the program and of all its descendants, summed,
# sampled every 10 ms; the highest sum in kB.
peak() {
  python3 - "$@" <<'PY'
import os, subprocess, sys, time
proc = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def tree_rss(root):
    parents = {}
    for pid in os.listdir('/proc'):
        if not pid.isdigit():
            continue
        try:
            with open(f'/proc/{pid}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            parents[int(pid)] = int(fields[1])
        except OSError:
            pass
    tree, todo = set(), [root]
    while todo:
        p = todo.pop()
        tree.add(p)
        todo += [c for c, pp in parents.items() if pp == p and c not in tree]
    total = 0
    for p in tree:
        try:
            with open(f'/proc/{p}/status') as f:
                for line in f:
                    if line.startswith('VmRSS:'):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total
top = 0
while proc.poll() is None:
    top = max(top, tree_rss(proc.pid))
    time.sleep(0.01)
print(top)
PY
}
peak_default() { fresh "$work/out-photos"; peak "$cli" --output-dir "$work/out-photos" "${photos[@]}"; }
peak_single() { fresh "$work/out-photos"; peak "$cli" --jobs 1 --output-dir "$work/out-photos" "${photos[@]}"; }
compare peak_default peak_single
dm=$first; sm=$second
printf 'peak memory, 40 photos: default workers %d MB, --jobs 1 %d MB, ratio %.2f (under 4) %s\n' \
  "$((dm / 1024))" "$((sm / 1024))" "$ratio" "$(verdict "$ratio < 4")"
[ ! -e "$work/missed" ] || status=1
exit $status
