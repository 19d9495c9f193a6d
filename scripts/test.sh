#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Every C++ source follows .clang-format; the Python of tools/ and scripts/
# passes pyflakes.
"$root/scripts/check-format.sh"
"$root/scripts/lint-python.sh"
# The tests run on the Release build (-O3), built with warnings as errors in
# build-release/ (the everyday RelWithDebInfo build in build/ is left alone).
build=${QS_BUILD_DIR:-$root/build-release}
QS_BUILD_DIR=$build "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DQS_WARNINGS_AS_ERRORS=ON
# clang-tidy on the C++ files of the latest work (.clang-tidy; at most
# QS_TIDY_MAX of them).
"$root/scripts/tidy.sh" "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
"$root/scripts/fuzz.sh"
# Every test again under the address and undefined-behaviour sanitizers
# (CMakePresets.json).
cd "$root"
cmake --preset sanitize && cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"
