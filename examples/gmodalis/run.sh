#!/bin/sh
# gmodalis -dialogue on the small P-1 database of this folder at k = (1/2,0,0),
# then modalis on a job whose irreps are the block it wrote: the moment of
# an Fe atom in a general position takes each of the two irreps three times.
set -eu
prog=$1
modalis=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf 'P -1\n0.5 0 0\nFI\n\n' | QUANDREL="$here" "$prog" -dialogue >dialogue.txt
grep -q "^  SPACE GROUP SYMBOL: P-1" smb_file.smb
grep -q "^IRREPR#2(K1-):   -1" smb_file.smb
{
  echo "TITLE P-1 at k = (1/2,0,0), irreps from the PIR database"
  echo "SPGR  P -1"
  echo "KVEC  0.5 0.0 0.0  X"
  tail -n +2 smb_file.smb
  echo "BASIR  AXIAL"
  echo "ATOM Fe  Fe  0.1 0.2 0.3"
} >job.smb
"$modalis" job </dev/null >job.log
grep -q -- "-> GAMMA(Magnetic):   3 Irep_k( 1) + 3 Irep_k( 2)" job.bsr
echo "gmodalis: modalis decomposes the moment over the database irreps as 3 Irep_k( 1) + 3 Irep_k( 2)"
