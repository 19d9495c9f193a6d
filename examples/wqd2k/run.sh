#!/usr/bin/env bash
# Runs wqd2k on a copy of the PbSO4 example with the live plot on (Ls2 = 4)
# under xvfb-run, waits for the run to end, checks its files and ends the
# program, which then waits for its user. Usage: run.sh <wqd2k> <source tree>
set -euo pipefail
wqd2k=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/examples/pbso4/neutron.dat" "$src/examples/pbso4/pbso4.pcr" "$work/"
# Ls2, the fifth value of the "!Ipr Ppl Ioc Ls1 Ls2" line, 0 -> 4.
sed -i '/^!Ipr Ppl Ioc Ls1 Ls2/{n;s/^   0   0   1   0   0/   0   0   1   0   4/}' "$work/pbso4.pcr"
grep -q '^   0   0   1   0   4' "$work/pbso4.pcr"
mkdir "$work/home"
cd "$work"
HOME="$work/home" QT_QPA_PLATFORM=xcb xvfb-run -a -n "${QS_XVFB_SERVER:-99}" "$wqd2k" pbso4 neutron.dat > screen.txt 2>&1 &
runner=$!
for _ in $(seq 1 1200); do
  grep -q "Run finished at" pbso4.sum 2>/dev/null && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.1
done
sleep 0.5
status=0
if ! kill -0 "$runner" 2>/dev/null; then
  echo "wqd2k ended before its user closed it:"
  cat screen.txt
  status=1
fi
# The program is the child of xvfb-run named wqd2k.
program=$(pgrep -P "$runner" -x wqd2k || true)
[ -n "$program" ] && kill -TERM "$program"
wait "$runner" || true
grep -q "Run finished at" pbso4.sum || { echo "no end of run in pbso4.sum"; status=1; }
[ -s pbso4.prf ] || { echo "no pbso4.prf"; status=1; }
# The result of qd2k on the same job (examples/pbso4/README.md).
grep -q "Chi2: 0.796" pbso4.sum || { echo "not the Chi2 of qd2k:"; grep "Chi2:" pbso4.sum; status=1; }
grep "Chi2:" pbso4.sum | head -1
exit $status
