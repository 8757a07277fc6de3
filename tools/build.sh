#!/usr/bin/env bash
# Configures and builds Kalvinora into build/. With target names, builds only
# those (the program alone builds much faster than the whole test suite).
# Under CI (CI=true), or with KALVINORA_WERROR=ON, a compiler warning fails
# the build.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache, when a developer has it, keeps rebuilds of other checkouts cheap.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
werror="${KALVINORA_WERROR:-}"
if [ -z "$werror" ]; then
  if [ "${CI:-}" = "true" ]; then werror=ON; else werror=OFF; fi
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVINORA_WERROR="$werror" "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
