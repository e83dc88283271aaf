#!/usr/bin/env bash
# Configures and builds into build/ (or $SKERRIN_BUILD_DIR); SKERRIN_WERROR=ON makes warnings
# errors (CI sets it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKERRIN_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKERRIN_WERROR="${SKERRIN_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"
