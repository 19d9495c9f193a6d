#!/usr/bin/env bash
# Builds the fuzz drivers (fuzz/) in the sanitizer tree (the sanitize preset:
# clang with the fuzzer's coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, the objects the sanitizer tests link) and runs
# each on its seed corpus, as many at once as the machine has cores. Fails
# on a crash, a sanitizer report, a broken invariant, an input that takes
# over 5 s or a run over 2 GB.
# A run is repeatable: each driver runs the number of inputs fuzz/runs.txt
# gives it, from a fixed seed, on one thread, with its corpus files given
# in the order of their names, without rereading its corpus as it goes,
# and with its stack and heap where they would be on any machine (the
# fuzzer learns from the values code compares, pointers among them):
# without address randomisation, in a folder of its own under /tmp, with
# an environment of its own and arguments whose lengths no checkout or
# machine changes, its scratch files named within that folder by names
# of their own (no process id, no folder). So any checkout on any machine
# tries the same inputs, but for a driver whose code meets the clock (a
# file written with the time of day) or a name made unique for a run (a
# temporary beside a file rewritten, a folder it moves into), which may
# stray to others.
# QS_FUZZ_SECONDS fuzzes each driver for that long instead (a longer search
# by hand, not repeatable), QS_FUZZ_DRIVERS the drivers to run (default
# all), QS_FUZZ_SEED the seed of every driver (default 1), QS_FUZZ_JOBS the
# build's parallel jobs (default all cores). A failing input is kept in the
# artifact directory printed at the end of its log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-sanitize
seconds=${QS_FUZZ_SECONDS:-}
cd "$root"
[ -f "$build/build.ninja" ] || cmake --preset sanitize >/dev/null
drivers=${QS_FUZZ_DRIVERS:-$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')}
targets=()
for d in $drivers; do targets+=(--target "fuzz_$d"); done
cmake --build "$build" -j "${QS_FUZZ_JOBS:-$(nproc)}" "${targets[@]}"

# The same folder names, of the same lengths, on every machine.
work=$(mktemp -d /tmp/qs-fuzz.XXXXXX)
fixed=()
if setarch -R true 2>/dev/null; then fixed=(setarch -R); else echo "fuzz: address randomisation stays on here"; fi
# The inputs driver $1 runs (fuzz/runs.txt; 20000 where it names none).
runs_of() {
  awk -v d="$1" '$1 == d { print $2; found = 1 } END { if (!found) print 20000 }' "$root/fuzz/runs.txt"
}
run() {
  local d=$1
  local at=$work/$d
  mkdir -p "$at/corpus" "$at/artifacts" "$at/home"
  local how=(-runs="$(runs_of "$d")")
  [ -n "$seconds" ] && how=(-max_total_time="$seconds")
  local seeds=()
  ln -s "$build/fuzz/fuzz_$d" "$at/driver"
  if [ -d "$root/fuzz/corpus/$d" ]; then
    ln -s "$root/fuzz/corpus/$d" "$at/seeds.d"
    (cd "$root/fuzz/corpus/$d" && find . -type f | LC_ALL=C sort | sed "s|^\./|$at/seeds.d/|" | paste -sd,) \
      >"$at/seeds"
    [ -s "$at/seeds" ] && seeds=(-seed_inputs=@"$at/seeds")
  fi
  # One thread, and the tests' seed for every draw the clock would seed.
  if (cd "$at" && env -i HOME="$at/home" QUANDREL_THREADS=1 QUANDREL_SEED=20261229 "${fixed[@]}" "$at/driver" \
      -seed="${QS_FUZZ_SEED:-1}" "${how[@]}" "${seeds[@]}" -reload=0 -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$at/artifacts/" "$at/corpus") >"$at/log" 2>&1; then
    echo "fuzz_$d: $(grep -aEo 'Done [0-9]+ runs' "$at/log" | tail -1), nothing found"
  else
    echo "fuzz_$d: FAILED"
    tail -n 60 "$at/log"
    return 1
  fi
}
failed=0
running=0
for d in $drivers; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run "$d" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ $failed -ne 0 ]; then
  echo "fuzzing found a fault; inputs kept under $work"
  exit 1
fi
rm -rf "$work"
echo "fuzzing: every driver ran ${seconds:+for $seconds s }without a finding"
