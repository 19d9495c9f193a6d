#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Every C++ source follows .clang-format.
"$root/scripts/check-format.sh"
"$root/scripts/build.sh" -DQS_WARNINGS_AS_ERRORS=ON
build=${QS_BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
"$root/scripts/fuzz.sh"
# A Release build (-O3) free of warnings, and every test again under the
# address and undefined-behaviour sanitizers (CMakePresets.json).
cd "$root"
cmake --preset release && cmake --build --preset release -j "$(nproc)"
cmake --preset sanitize && cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"
