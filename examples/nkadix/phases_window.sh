#!/usr/bin/env bash
# nkadix's real window under xvfb-run, driven by a script of acts: pbso4
# copied into 16 phases (the most a control file holds), then phase 9's Pb
# x typed on the Atoms page its tab page opens, OK, OK, saved: that line
# alone changes. A tab page that is not there (phase 17) stops the script
# with its line and act named, status 2, and nothing saved. The Patterns
# dialog writes back the weight nobody edited as the file gives it.
# Usage: phases_window.sh <nkadix> <source tree>
set -euo pipefail
nkadix=$1
src=$2
work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
trap 'rm -rf "$work"' EXIT
cp "$src/examples/pbso4/pbso4.pcr" "$src/examples/pbso4/neutron.dat" "$work/"
cd "$work"
window() {
  QT_QPA_PLATFORM=xcb xvfb-run -a -n "${QS_XVFB_SERVER:-99}" "$nkadix" "-script=$1" pbso4.pcr
}
{
  echo "press 1012"
  for _ in $(seq 15); do echo "press 1140"; done
  printf 'press 1\nmenu 40004\nmenu 40007\n'
} > copy.acts
window copy.acts > copy.screen 2>&1 || { echo "the copy failed"; cat copy.screen; exit 1; }
[ "$(grep -c '^Pb ' pbso4.pcr)" = 16 ] || { echo "not 16 phases"; grep '^Pb ' pbso4.pcr; exit 1; }
cp pbso4.pcr sixteen.pcr
printf 'press 1010\nchoose 1093 9\npress 1034\ncell 1353 3 1 0.111\npress 1\npress 1\nmenu 40004\nmenu 40007\n' > edit.acts
window edit.acts > edit.screen 2>&1 || { echo "the edit failed"; cat edit.screen; exit 1; }
status=0
changed=$(diff sixteen.pcr pbso4.pcr | grep -c '^>' || true)
[ "$changed" = 1 ] || { echo "$changed lines changed"; diff sixteen.pcr pbso4.pcr || true; status=1; }
x=$(grep '^Pb ' pbso4.pcr | sed -n 9p | awk '{print $3}')
[ "$x" = 0.11100 ] || { echo "phase 9's Pb x is $x"; status=1; }
[ "$(grep '^Pb ' pbso4.pcr | sed -n 1p)" = "$(grep '^Pb ' sixteen.pcr | sed -n 1p)" ] || { echo "phase 1 changed"; status=1; }
cp sixteen.pcr pbso4.pcr
printf 'press 1010\nchoose 1093 17\npress 1034\ncell 1353 3 1 0.111\npress 1\npress 1\nmenu 40004\n' > bad.acts
set +e
window bad.acts > bad.screen 2>&1
code=$?
set -e
[ "$code" = 2 ] || { echo "status $code for an act that cannot be played"; cat bad.screen; status=1; }
grep -q 'bad.acts, line 2: the act "choose 1093 17" cannot be played' bad.screen ||
  { echo "the stop is not named"; cat bad.screen; status=1; }
cmp -s sixteen.pcr pbso4.pcr || { echo "the stopped script saved"; status=1; }
# The Patterns dialog on a file of two patterns (weights 1 and 1): pattern
# 2's weight typed, pattern 1's is written as the file gives it.
cp "$src/examples/pbso4/pbso4.pcr" pbso4.pcr
printf 'press 1011\npress 1140\npress 1\nmenu 40004\nmenu 40007\n' > pattern.acts
window pattern.acts > pattern.screen 2>&1 || { echo "the pattern's copy failed"; cat pattern.screen; exit 1; }
printf 'press 1011\ntype 1131 2\ntype 1132 0.7\npress 1\nmenu 40004\nmenu 40007\n' > weight.acts
window weight.acts > weight.screen 2>&1 || { echo "the weight's edit failed"; cat weight.screen; exit 1; }
weights=$(grep '^W_PAT' pbso4.pcr || true)
[ "$weights" = "W_PAT   1.000 0.700" ] || { echo "the weights written: $weights"; status=1; }
[ $status = 0 ] && echo "nkadix window: phase 9's page reached, the unplayable act stopped the script, the weights kept"
exit $status
