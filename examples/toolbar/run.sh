#!/bin/sh
# qdtoolbar on PbSO4: "Run Quandrel" runs the console qd2k on the job (its
# console prefix "env", so no terminal is needed), waits for it, then starts
# the follow-ups of tqd.set, the 2006 plotter and the structure viewer, here
# stand-ins that log their arguments.
set -eu
# Given from anywhere, as the README runs them from the source tree.
qdtoolbar=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
qd2k=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
src=$(cd "$3" && pwd)
work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/job" "$work/home/.qds" "$work/bin"
cp "$src/examples/pbso4/pbso4.pcr" "$work/job/pbso4.pcr"
cp "$src/examples/pbso4/neutron.dat" "$work/job/neutron.dat"
{ cat "$here/tqd.set"; echo "  LastDirectory = $work/job"; } > "$work/home/.qds/tqd.set"
ln -s "$qd2k" "$work/bin/qd2k"
# The toolbar starts the programs beside it before those on the path: a
# copy of it beside the stand-ins starts them, from the build tree as from
# an installed suite (whose bin/ holds the real viewers).
cp "$qdtoolbar" "$work/bin/qdtoolbar"
qdtoolbar=$work/bin/qdtoolbar
for p in spectrel-2006 qd_studio; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/follow-ups.log"\n' "$p" "$work" > "$work/bin/$p"
  chmod +x "$work/bin/$p"
done
cd "$work"
HOME="$work/home" PATH="$work/bin:$PATH" QT_QPA_PLATFORM=offscreen \
  "$qdtoolbar" "-script=$here/acts.txt" "$work/job/pbso4.pcr" > screen.txt 2>&1 < /dev/null
# The viewers run beside the toolbar, each in its own time: wait for both
# lines (a minute at most, on a busy machine), in whichever order they came.
n=0
while [ "$(cat follow-ups.log 2>/dev/null | wc -l)" -lt 2 ] && [ $n -lt 600 ]; do
  sleep 0.1
  n=$((n + 1))
done
grep -q "Rwp" job/pbso4.sum
cat follow-ups.log
test "$(sort follow-ups.log)" = "$(printf 'qd_studio -- pbso41.qst\nspectrel-2006 -- pbso4.prf')"
grep -q "LastDirectory = $work/job" home/.qds/tqd.set
echo "qdtoolbar: qd2k refined pbso4, then the 2006 plotter and the viewer started"
