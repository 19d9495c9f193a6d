#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
# Each step ends with a line of its wall time and the processor time of all
# it ran ("step <name>: ... s wall, ... s processor").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
step() {
  local name=$1
  shift
  /usr/bin/time -f "step $name: %e s wall, %U s user + %S s system" "$@"
}
"$root/scripts/setup.sh"
# Every C++ source follows .clang-format; the Python of tools/ and scripts/
# passes pyflakes.
step format "$root/scripts/check-format.sh"
step lint "$root/scripts/lint-python.sh"
# The tests run on the Release build (-O3), built with warnings as errors in
# build-release/ (the everyday RelWithDebInfo build in build/ is left alone).
build=${QS_BUILD_DIR:-$root/build-release}
QS_BUILD_DIR=$build step release-build "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DQS_WARNINGS_AS_ERRORS=ON
# clang-tidy on the C++ files of the latest work (.clang-tidy; at most
# QS_TIDY_MAX of them).
step tidy "$root/scripts/tidy.sh" "$build"
step release-tests ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
# Every test again under the address and undefined-behaviour sanitizers, in
# the clang tree that also holds the fuzz drivers (CMakePresets.json); the
# drivers run on their corpora first.
cd "$root"
step sanitize-build sh -c 'cmake --preset sanitize && cmake --build --preset sanitize -j "$(nproc)"'
step fuzz "$root/scripts/fuzz.sh"
step sanitize-tests ctest --preset sanitize -j "$(nproc)"
