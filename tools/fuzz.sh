#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each of them for the
# given number of seconds (default 600), one after the other or, with -j,
# side by side. New inputs go to build-fuzz/corpus/<target>/, crashes to
# build-fuzz/artifacts/; the seed corpus in tests/fuzz/corpus is only read.
#
#   tools/fuzz.sh [-j] [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
parallel=0
if [[ "${1:-}" == "-j" ]]; then parallel=1; shift; fi
seconds=${1:-600}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(IniFileFuzz LanguageFileFuzz)
declare -A seed=([IniFileFuzz]=ini [LanguageFileFuzz]=lng)

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVINORA_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" $(printf -- '--target %s ' "${targets[@]}")

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
export QT_QPA_PLATFORM=offscreen
mkdir -p build-fuzz/artifacts
pids=()
status=0
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  mkdir -p "$work"
  cmd=(build-fuzz/bin/$t -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096
       -artifact_prefix=build-fuzz/artifacts/$t- "$work" "tests/fuzz/corpus/${seed[$t]}")
  echo "== $t for ${seconds}s"
  if [[ $parallel -eq 1 ]]; then
    "${cmd[@]}" >"build-fuzz/$t.log" 2>&1 &
    pids+=($!)
  else
    "${cmd[@]}" 2>&1 | tail -n 20 || status=1
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
if [[ $parallel -eq 1 ]]; then
  for t in "${targets[@]}"; do echo "== $t"; tail -n 5 "build-fuzz/$t.log"; done
fi
exit $status
