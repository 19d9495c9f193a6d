#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy at the top of the tree) on the C++
# sources that the current work changed; their headers are checked through
# them (HeaderFilterRegex). Exits 1 on a finding.
#
#   scripts/tidy.sh BUILD_DIR      (a build with compile_commands.json)
#
# The current work: the .cpp files changed between ${QS_TIDY_BASE} and HEAD
# when it is set, else those changed by the commits of the 12 hours before
# HEAD's commit. Only files the build compiles are checked. When more than
# ${QS_TIDY_MAX:-60} files changed, that many spread evenly over the sorted
# list are checked instead, and the script says so. The files run
# in parallel, ${QS_TIDY_JOBS:-$(nproc)} at a time.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: scripts/tidy.sh BUILD_DIR}" && pwd)
max=${QS_TIDY_MAX:-60}
jobs=${QS_TIDY_JOBS:-$(nproc)}
case $max in '' | *[!0-9]* | 0) echo "tidy: QS_TIDY_MAX must be a positive whole number" >&2; exit 2 ;; esac
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "tidy: clang-tidy is not installed (Debian's clang-tidy)" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "tidy: $build has no compile_commands.json" >&2; exit 2; }
cd "$root"

if [ -n "${QS_TIDY_BASE:-}" ]; then
  what="changed since $QS_TIDY_BASE"
  changed=$(git diff --name-only --diff-filter=d "$QS_TIDY_BASE" HEAD -- '*.cpp')
else
  since=$(($(git log -1 --format=%ct HEAD) - 12 * 3600))
  what="changed by the commits of the 12 hours up to HEAD"
  changed=$(git log --since="@$since" --format= --name-only HEAD -- '*.cpp' | sort -u)
fi

# The files that still exist and that the build compiles.
compiled=$(/usr/bin/python3 -c '
import json, os, sys
for e in json.load(open(sys.argv[1])):
    print(os.path.normpath(os.path.join(e["directory"], e["file"])))' "$build/compile_commands.json" | sort -u)
files=$(printf '%s\n' "$changed" | sed '/^$/d' | sort -u | while read -r f; do [ -f "$f" ] && echo "$root/$f"; done |
  comm -12 - <(printf '%s\n' "$compiled") || true)
n=$(printf '%s\n' "$files" | sed '/^$/d' | wc -l)
if [ "$n" -eq 0 ]; then
  echo "tidy: no C++ source that the build compiles was $what; nothing to check"
  exit 0
fi
if [ "$n" -gt "$max" ]; then
  echo "tidy: $n files $what; checking $max of them, evenly spread over the sorted list (QS_TIDY_MAX)"
  files=$(printf '%s\n' "$files" | awk -v n="$n" -v m="$max" 'BEGIN { j = 0 } { if (NR - 1 == int(j * n / m)) { print; j++ } }')
else
  echo "tidy: checking the $n files $what"
fi

# The tests' precompiled header is g++'s: clang reads each test source with
# its own includes instead, from a copy of the compile commands without it.
db=$(mktemp -d "${TMPDIR:-/tmp}/qs-tidy.XXXXXX")
trap 'rm -rf "$db"' EXIT
/usr/bin/python3 -c '
import json, re, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    e["command"] = re.sub(r" -include \S*cmake_pch\.hxx| -Winvalid-pch", "", e["command"])
json.dump(entries, open(sys.argv[2], "w"))' "$build/compile_commands.json" "$db/compile_commands.json"

start=$SECONDS
# Each file's findings come out together, after its run. Options and pragmas
# that only g++ knows are not findings; nor is a file that clang cannot compile
# (g++ has built it): it is named and passed over.
if printf '%s\n' "$files" | xargs -d '\n' -P "$jobs" -n 1 sh -c '
  out=$("$0" -p "$1" --quiet --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-unknown-pragmas "$2" 2>&1) &&
    exit 0
  if printf "%s\n" "$out" | grep -q ",-warnings-as-errors\]$"; then
    printf "%s\n" "$out" | grep -v "^[0-9]* warnings\? .*generated\.$"; exit 1
  fi
  echo "tidy: $2 not checked: clang cannot compile it:"; printf "%s\n" "$out" | grep -m 1 "error:"; exit 0' "$tidy" "$db"; then
  echo "tidy: clean ($((SECONDS - start)) s)"
else
  echo "tidy: findings above ($((SECONDS - start)) s); fix them or, for a check that does not fit, list it in .clang-tidy" >&2
  exit 1
fi
