#!/usr/bin/env bash
# Builds, then runs the stress documents through the real program (tests/e2e/stress.sh): needs
# about 3 GB of disk in $SKERRIN_STRESS_DIR (default /tmp) and 6 GB of memory at SCALE 1.
# Usage: stress.sh [SCALE]   (SCALE divides every document's size; 100 for a quick look)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKERRIN_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec bash "$root/tests/e2e/stress.sh" "$build/skerrin" "${1:-1}"
