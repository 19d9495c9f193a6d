#!/usr/bin/env bash
# Builds the fuzz drivers (fuzz/) in the sanitizer tree (the sanitize preset:
# clang with the fuzzer's coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, the objects the sanitizer tests link) and runs
# each on a copy of its seed corpus for a short time, as many at once as the
# machine has cores. Fails on a crash, a sanitizer report, a broken
# invariant, an input that takes over 5 s or a run over 2 GB.
# QS_FUZZ_SECONDS sets the time per driver (default 30), QS_FUZZ_DRIVERS the
# drivers to run (default all), QS_FUZZ_SEED the seed of every driver
# (default 1, so that a run is repeatable), QS_FUZZ_JOBS the build's
# parallel jobs (default all cores). A failing input is kept in the artifact
# directory printed at the end of its log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-sanitize
seconds=${QS_FUZZ_SECONDS:-30}
cd "$root"
[ -f "$build/build.ninja" ] || cmake --preset sanitize >/dev/null
drivers=${QS_FUZZ_DRIVERS:-$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')}
targets=()
for d in $drivers; do targets+=(--target "fuzz_$d"); done
cmake --build "$build" -j "${QS_FUZZ_JOBS:-$(nproc)}" "${targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/qs-fuzz.XXXXXX")
run() {
  local d=$1
  mkdir -p "$work/$d/corpus" "$work/$d/artifacts"
  if [ -d "$root/fuzz/corpus/$d" ]; then cp -r "$root/fuzz/corpus/$d/." "$work/$d/corpus/"; fi
  if "$build/fuzz/fuzz_$d" -seed="${QS_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$work/$d/artifacts/" "$work/$d/corpus" >"$work/$d/log" 2>&1; then
    echo "fuzz_$d: $(grep -aEo 'Done [0-9]+ runs' "$work/$d/log" | tail -1), nothing found"
  else
    echo "fuzz_$d: FAILED"
    tail -n 60 "$work/$d/log"
    return 1
  fi
}
failed=0
pids=()
names=()
for d in $drivers; do
  run "$d" & pids+=($!); names+=("$d")
  if [ ${#pids[@]} -ge "$(nproc)" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}"); names=("${names[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
if [ $failed -ne 0 ]; then
  echo "fuzzing found a fault; inputs kept under $work"
  exit 1
fi
rm -rf "$work"
echo "fuzzing: every driver ran ${seconds} s without a finding"
