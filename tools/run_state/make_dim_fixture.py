#!/usr/bin/python3
"""Writes refinement/run_state/tests/data/dim_cases.txt, the dimension-file
cases of the run state, with the value each line gives as gfortran reads it:
the lines are read by key by a small Fortran program (first 80 characters;
the key is the first word before the first "=", or before the first "!"
on a line without "=", compared blind to case; the first line of a key
gives its value: the text between the first "=" and the first "!", one
list-directed integer), and the script adds the run's rules on top: a key
whose line gives no integer and a value below 1 take the standard value
with a warning, a key that no line gives takes it silently. Run once by hand where gfortran is
installed; the tests read only the committed fixture.

Fixture layout, one case per block, blocks separated by a blank line:
  C <name>
  L <line>|        the lines of the file, as written
  V <MaxPOINT> <MaxREFLX> <MaxPARAM> <MaxOVERL>
  W <n> ...        the keys (1-4, in the order above) that take the
                   standard value with a warning, or none"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "run_state", "tests", "data", "dim_cases.txt")
STANDARD = [70000, 20000, 500, 2024]
KEYS = ["MaxPOINT", "MaxREFLX", "MaxPARAM", "MaxOVERL"]


def toolbar(values, comment=True):
    lines = []
    for key, v in zip(KEYS, values):
        lines.append("%-9s= %s%s" % (key, v, "  ! maximum" if comment else ""))
    return lines


CASES = [
    ("toolbar file", toolbar([80000, 30000, 700, 3000]) + ["shorten  = 0 ! not read here"]),
    ("no bang on line 1", ["MaxPOINT = 50000"] + toolbar([0, 25000, 600, 2500])[1:]),
    ("bang before equals", ["! MaxPOINT = 50000"] + toolbar([0, 25000, 600, 2500])[1:]),
    ("no equals, value before bang", ["50000 ! points"] + toolbar([0, 25000, 600, 2500])[1:]),
    ("no equals, key before value", ["MaxPOINT 50000 ! points"] + toolbar([0, 25000, 600, 2500])[1:]),
    ("comma ends the value", toolbar([80000, "300,400", 700, 3000])),
    ("real is no integer", toolbar([80000, "3.5e2", 700, 3000])),
    ("keys in another order", ["MaxREFLX = 60000 ! reflections", "MaxPOINT = 10000 ! points",
                               "MaxPARAM = 900 ! params", "MaxOVERL = 100 ! overlap"]),
    ("negative value", toolbar([80000, 30000, 700, -5])),
    ("zero overlap", toolbar([80000, 30000, 700, 0])),
    ("blank value", toolbar([80000, "   ", 700, 3000])),
    ("bad second line only", toolbar([80000, "many", 700, 3000])),
    ("bang beyond column 80", ["MaxPOINT = 50000" + " " * 70 + "! late"] + toolbar([0, 1, 2, 3])[1:]),
    ("ends after line 2", toolbar([80000, 30000, 700, 3000])[:2]),
    ("empty file", []),
    ("leading blanks around the value", ["  MaxPOINT =    12345    ! x"] + toolbar([0, 7, 8, 9])[1:]),
    ("one key alone", ["MaxREFLX = 10 !"]),
    ("a line left out", toolbar([80000, 30000, 700, 3000])[:2] + toolbar([80000, 30000, 700, 3000])[3:]),
    ("keys in any case, other lines between", ["! dimensions", "maxparam = 800 ! p", "shorten = 1 !",
                                               "MAXPOINT=90000!"]),
    ("the first of a key given twice", ["MaxPARAM = 600 !", "MaxPARAM = 900 !"]),
]

FORTRAN = """
program dimread
  implicit none
  character(len=512) :: path
  character(len=80) :: line, key
  character(len=8), dimension(4) :: keys = ['MAXPOINT', 'MAXREFLX', 'MAXPARAM', 'MAXOVERL']
  character(len=16), dimension(4) :: said
  logical :: found(4)
  integer :: u, k, ios, e, b, v, n, c
  call get_command_argument(1, path)
  open(newunit=u, file=trim(path), status='old', action='read')
  found = .false.
  said = 'NONE'
  do
    read(u, '(a)', iostat=ios) line
    if (ios /= 0) exit
    e = index(line, '=')
    b = index(line, '!')
    if (e > 0 .and. (b == 0 .or. e < b)) then
      key = adjustl(line(1:e-1))
    else if (b > 0) then
      key = adjustl(line(1:b-1))
    else
      key = adjustl(line)
    end if
    n = index(key, ' ')
    if (n > 0) key = key(1:n-1)
    do c = 1, len_trim(key)
      if (key(c:c) >= 'a' .and. key(c:c) <= 'z') key(c:c) = achar(iachar(key(c:c)) - 32)
    end do
    do k = 1, 4
      if (found(k) .or. trim(key) /= keys(k)) cycle
      found(k) = .true.
      if (b - e - 1 <= 0) then
        said(k) = 'NO'
        cycle
      end if
      read(line(e+1:b-1), *, iostat=ios) v
      if (ios /= 0) then
        said(k) = 'NO'
      else
        write(said(k), '(a,i0)') 'OK ', v
      end if
    end do
  end do
  close(u)
  do k = 1, 4
    write(*, '(a)') trim(said(k))
  end do
end program dimread
"""


def main():
    version = subprocess.run(["gfortran", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "dimread.f90")
        exe = os.path.join(tmp, "dimread")
        with open(src, "w") as f:
            f.write(FORTRAN)
        subprocess.run(["gfortran", "-o", exe, src], check=True)
        blocks = []
        for name, lines in CASES:
            path = os.path.join(tmp, "quandrel.dim")
            with open(path, "w") as f:
                f.write("".join(line + "\n" for line in lines))
            res = subprocess.run([exe, path], capture_output=True, text=True, check=True).stdout.split("\n")
            values, warned = [], []
            for k in range(4):
                got = res[k].split()
                if got[0] == "OK" and int(got[1]) >= 1:
                    values.append(int(got[1]))
                elif got[0] == "NONE":
                    values.append(STANDARD[k])
                else:
                    values.append(STANDARD[k])
                    warned.append(str(k + 1))
            block = ["C " + name] + ["L " + line + "|" for line in lines]
            block.append("V " + " ".join(str(v) for v in values))
            block.append("W " + " ".join(warned) if warned else "W")
            blocks.append("\n".join(block))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("# made by tools/run_state/make_dim_fixture.py with " + version + "\n\n")
        f.write("\n\n".join(blocks) + "\n")


if __name__ == "__main__":
    sys.exit(main())
