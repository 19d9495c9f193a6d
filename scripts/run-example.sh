#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the suite's main job on
# its bundled example. Until the console refinement program exists this lists
# the programs that are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${QS_BUILD_DIR:-$root/build}
progs=$(find "$build/programs" -maxdepth 2 -type f -executable 2>/dev/null | sort)
if [ -z "$progs" ]; then
  echo "Built the Vardelo library and its platform layers; no program of the suite is built yet."
else
  echo "Programs built:"; printf '  %s\n' $progs
fi
