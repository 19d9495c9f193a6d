#!/usr/bin/python3
"""Runs the formatted-record cases through gfortran and writes what it gives
as the fixtures of platform/records/tests/data (write_cases.txt,
read_cases.txt, list_cases.txt). Run once by hand where gfortran is
installed; the tests read only the committed fixtures.

The cases are in cases.py beside this script. Fixture layout, one case per
block, blocks separated by a blank line:
  W <format>          a formatted write; then one 'I <kind> <value>' per item
  R <record>|         each record written, trimmed, closed by '|'
  S ok|eof|error      the iostat class (error lines carry gfortran's message
                      after a '#', for the reader only)
  D <format>          a formatted read from a file of the records 'L <record>|',
                      'T <kind>' targets, then 'V <kind> <value>' results
  Q <text>|           a list-directed read of the text; 'T' targets, 'V' results
  P                   a list-directed write; 'I' items, one 'R' record
Kinds: i integer, r real, d double, l logical, s<n> text of length n.
Reals and doubles in V lines are their bit patterns in hexadecimal."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "platform", "records", "tests", "data")

SPECIAL = {
    "r": {"inf": "r_inf", "-inf": "r_ninf", "nan": "r_nan", "-0": "r_nz", "-0.0": "r_nz"},
    "d": {"inf": "d_inf", "-inf": "d_ninf", "nan": "d_nan", "-0": "d_nz", "-0.0": "d_nz"},
}


def fstr(text):
    return "'" + text.replace("'", "''") + "'"


def item_expr(item):
    kind, value = item.split(":", 1)
    if kind == "i":
        v = int(value)
        return "(-2147483647-1)" if v == -2147483648 else "(%d)" % v
    if kind in ("r", "d"):
        if value in SPECIAL[kind]:
            return SPECIAL[kind][value]
        if kind == "r":
            return "(" + value + "_4)" if "e" not in value.lower() else "(" + value + ")"
        v = value.lower()
        if "e" in v:
            v = v.replace("e", "d")
        else:
            v = v + "d0"
        return "(" + v + ")"
    if kind == "s":
        return fstr(value)
    if kind == "l":
        return ".true." if value.upper().startswith("T") else ".false."
    raise ValueError(item)


def item_line(item):
    kind, value = item.split(":", 1)
    if kind == "s":
        return "I s " + value + "|"
    return "I %s %s" % (kind, value)


def target_decl(kind, n):
    name = "t%d" % n
    if kind == "i":
        return "integer :: %s" % name, "%s = -777" % name
    if kind == "r":
        return "real :: %s" % name, "%s = -777.0" % name
    if kind == "d":
        return "double precision :: %s" % name, "%s = -777.0d0" % name
    if kind == "l":
        return "logical :: %s" % name, "%s = .false." % name
    if kind.startswith("s"):
        return "character(len=%d) :: %s" % (int(kind[1:]), name), "%s = 'init'" % name
    raise ValueError(kind)


def target_print(kind, n):
    name = "t%d" % n
    if kind == "i":
        return "write(6,'(a,i0)') 'V i ', %s" % name
    if kind == "r":
        return "write(6,'(a,z8.8)') 'V r ', transfer(%s, 0)" % name
    if kind == "d":
        return "write(6,'(a,z16.16)') 'V d ', transfer(%s, 0_8)" % name
    if kind == "l":
        return "write(6,'(a,l1)') 'V l ', %s" % name
    return "write(6,'(a,a,a)') 'V %s ', trim(%s), '|'" % (kind, name)


HEAD = """program cases
  use, intrinsic :: ieee_arithmetic
  implicit none
  character(len=300) :: recs(40)
  character(len=500) :: fmt, line
  character(len=200) :: msg
  integer :: ios
  real :: r_inf, r_ninf, r_nan, r_nz
  double precision :: d_inf, d_ninf, d_nan, d_nz
  r_inf = ieee_value(r_inf, ieee_positive_inf)
  r_ninf = ieee_value(r_ninf, ieee_negative_inf)
  r_nan = ieee_value(r_nan, ieee_quiet_nan)
  r_nz = sign(0.0, -1.0)
  d_inf = ieee_value(d_inf, ieee_positive_inf)
  d_ninf = ieee_value(d_ninf, ieee_negative_inf)
  d_nan = ieee_value(d_nan, ieee_quiet_nan)
  d_nz = sign(0.0d0, -1.0d0)
"""

TAIL = """contains
  subroutine dump(ios, msg)
    integer, intent(in) :: ios
    character(len=*), intent(in) :: msg
    integer :: i
    if (ios == 0) then
      do i = 1, size(recs)
        if (recs(i) == repeat(char(7), len(recs(i)))) exit
        write(6,'(a,a,a)') 'R ', trim(recs(i)), '|'
      end do
    end if
    call status(ios, msg)
  end subroutine dump
  subroutine status(ios, msg)
    integer, intent(in) :: ios
    character(len=*), intent(in) :: msg
    if (ios == 0) then
      write(6,'(a)') 'S ok'
    else if (ios < 0) then
      write(6,'(a)') 'S eof'
    else
      write(6,'(a,a)') 'S error # ', trim(first_line(msg))
    end if
  end subroutine status
  function first_line(msg) result(s)
    character(len=*), intent(in) :: msg
    character(len=len(msg)) :: s
    integer :: k
    s = msg
    k = index(msg, achar(10))
    if (k > 0) s = msg(1:k-1)
    s = trim(s)
  end function first_line
end program cases
"""


def block(lines, body):
    """Each case in its own block so its targets can be declared there."""
    return "  block\n" + "\n".join("    " + l for l in lines) + "\n" + "\n".join("    " + b for b in body) + "\n  end block\n"


def write_case(fmt, items):
    body = ["write(6,'(a)') ''", "write(6,'(a)') %s" % fstr("W " + fmt)]
    body += ["write(6,'(a)') %s" % fstr(item_line(it)) for it in items]
    body += ["fmt = %s" % fstr(fmt), "recs = repeat(char(7), len(recs(1)))", "msg = ''"]
    args = ", ".join(item_expr(it) for it in items)
    body.append("write(recs, fmt, iostat=ios, iomsg=msg) " + args)
    body.append("call dump(ios, msg)")
    return block([], body)


def read_case(fmt, records, kinds):
    decls, inits = zip(*[target_decl(k, n + 1) for n, k in enumerate(kinds)]) if kinds else ((), ())
    body = ["write(6,'(a)') ''", "write(6,'(a)') %s" % fstr("D " + fmt)]
    body += ["write(6,'(a)') %s" % fstr("L " + r + "|") for r in records]
    body += ["write(6,'(a)') %s" % fstr("T " + k) for k in kinds]
    body += list(inits)
    body += ["fmt = %s" % fstr(fmt), "msg = ''"]
    # The records go through a file, so each has its own length as a line
    # of a data file has (an internal record would be padded to its length).
    body.append("open(newunit=u, status='scratch', form='formatted', action='readwrite')")
    body += ["write(u, '(a)') %s" % fstr(r) for r in records]
    body.append("rewind(u)")
    names = ", ".join("t%d" % (n + 1) for n in range(len(kinds)))
    body.append("read(u, fmt, iostat=ios, iomsg=msg) %s" % names)
    body.append("close(u)")
    body.append("call status(ios, msg)")
    body += [target_print(k, n + 1) for n, k in enumerate(kinds)]
    return block(list(decls) + ["integer :: u"], body)


def list_read_case(text, kinds):
    decls, inits = zip(*[target_decl(k, n + 1) for n, k in enumerate(kinds)])
    body = ["write(6,'(a)') ''", "write(6,'(a)') %s" % fstr("Q " + text + "|")]
    body += ["write(6,'(a)') %s" % fstr("T " + k) for k in kinds]
    body += list(inits)
    body += ["line = %s" % fstr(text), "msg = ''"]
    names = ", ".join("t%d" % (n + 1) for n in range(len(kinds)))
    body.append("read(line(1:%d), *, iostat=ios, iomsg=msg) %s" % (max(len(text), 1), names))
    body.append("call status(ios, msg)")
    body += [target_print(k, n + 1) for n, k in enumerate(kinds)]
    return block(list(decls), body)


def list_write_case(items):
    body = ["write(6,'(a)') ''", "write(6,'(a)') 'P'"]
    body += ["write(6,'(a)') %s" % fstr(item_line(it)) for it in items]
    body += ["line = ''"]
    body.append("write(line, *) " + ", ".join(item_expr(it) for it in items))
    body.append("write(6,'(a,a,a)') 'R ', trim(line), '|'")
    return block([], body)


def run(source, crash_ok=False):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "cases.f90")
        exe = os.path.join(d, "cases")
        with open(src, "w") as f:
            f.write(source)
        subprocess.run(["gfortran", "-ffree-line-length-none", "-o", exe, src], check=True)
        env = dict(os.environ, GFORTRAN_UNBUFFERED_ALL="1")
        done = subprocess.run([exe], capture_output=True, text=True, env=env)
        out = done.stdout
        if done.returncode != 0:
            if not crash_ok:
                raise RuntimeError(out[-500:] + done.stderr[-500:])
            out = out.rstrip("\n") + "\nS error # the run time crashed\n"
    return out.lstrip("\n")


def one_by_one(fmt, items):
    """A malformed format can crash gfortran's run time: one program each."""
    return run(HEAD + write_case(fmt, items) + TAIL, crash_ok=True)


def main():
    os.makedirs(DATA, exist_ok=True)
    note = header("tools/records/gfortran_cases.py", ["gfortran-12"]) + "\n"
    jobs = [
        ("write_cases.txt", [write_case(f, i) for f, i in cases.WRITES]),
        ("read_cases.txt", [read_case(f, r, k) for f, r, k in cases.READS]),
        ("list_cases.txt", [list_read_case(t, k) for t, k in cases.LIST_READS] +
                           [list_write_case(i) for i in cases.LIST_WRITES]),
    ]
    for name, blocks in jobs:
        try:
            out = run(HEAD + "".join(blocks) + TAIL)
        except RuntimeError:
            out = "\n".join(run(HEAD + b + TAIL, crash_ok=True) for b in blocks)
        if name == "write_cases.txt":
            out += "".join("\n" + one_by_one(f, i) for f, i in cases.MALFORMED)
        with open(os.path.join(DATA, name), "w") as f:
            f.write(note + "\n" + out)


if __name__ == "__main__":
    main()
