#!/usr/bin/env bash
# Installs what is missing, builds with optimisation, and prints the benchmark table.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen QT_XCB_GL_INTEGRATION=none
exec "${SKERRIN_BUILD_DIR:-$root/build}/bench/skerrin_bench" "$@"
