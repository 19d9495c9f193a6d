"""Space groups in new settings, for the test of the calculator's options
[9] (setting typed as text) and [10] (matrix P and origin typed as numbers).

Writes programs/orbicon/tests/data/settings.txt: per case a line
    CASE <option>|<input lines for the option, joined by "|">
then the operators of the group in the new setting (centring included), as
    r11 ... r33 t1 t2 t3
with the translation in 24ths reduced to 0..23: cctbx's change_basis of the
group with the change of basis x' = P^-1 (x - p), P holding the new axes
as columns and p the new origin.

Run with /usr/bin/python3 from the source root.
"""
import os
import sys
from fractions import Fraction

from cctbx import sgtbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbicon/tests/data/settings.txt"

# option, what the option reads, cctbx symbol, new axes a', b', c' (each in
# terms of a, b, c), new origin.
CASES = [
    (9, ["-x,y+1/2,-z+1/2;-x,-y,-z", "", "a+c,b,-a;0,0,0"], "-P 2ybc",
     [(1, 0, 1), (0, 1, 0), (-1, 0, 0)], (0, 0, 0)),
    (9, ["-x,y+1/2,-z+1/2;-x,-y,-z", "", "0,0,0;a+c,b,-a"], "-P 2ybc",
     [(1, 0, 1), (0, 1, 0), (-1, 0, 0)], (0, 0, 0)),
    (9, ["x+1/2,y+1/2,z;-x,y,-z;-x,-y,-z", "", "a+b,-a+b,c;1/2,0,0"], "-C 2y",
     [(1, 1, 0), (-1, 1, 0), (0, 0, 1)], (Fraction(1, 2), 0, 0)),
    (10, ["C 2/c", "1 1 0", "-1 1 0", "0 0 1", "0 0 0"], "-C 2yc",
     [(1, -1, 0), (1, 1, 0), (0, 0, 1)], (0, 0, 0)),
    (10, ["P n m a", "0 1 0", "0 0 1", "1 0 0", "0.25 0 0"], "-P 2ac 2n",
     [(0, 0, 1), (1, 0, 0), (0, 1, 0)], (Fraction(1, 4), 0, 0)),
    (10, ["F m -3 m", "0 0.5 0.5", "0.5 0 0.5", "0.5 0.5 0", "0 0 0"], "-F 4 2 3",
     [(0, Fraction(1, 2), Fraction(1, 2)), (Fraction(1, 2), 0, Fraction(1, 2)), (Fraction(1, 2), Fraction(1, 2), 0)],
     (0, 0, 0)),
]


def inverse(m):
    """Inverse of a 3x3 matrix of Fractions."""
    a = [[Fraction(v) for v in row] for row in m]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
           + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    cof = [[(a[(j + 1) % 3][(i + 1) % 3] * a[(j + 2) % 3][(i + 2) % 3]
             - a[(j + 1) % 3][(i + 2) % 3] * a[(j + 2) % 3][(i + 1) % 3]) for j in range(3)] for i in range(3)]
    return [[cof[i][j] / det for j in range(3)] for i in range(3)]


def term(coef, letter):
    return "" if coef == 0 else f"{'+' if coef > 0 else '-'}{abs(coef)}*{letter}" if letter else \
        f"{'+' if coef > 0 else '-'}{abs(coef)}"


def cb_op(axes, origin):
    p = [[Fraction(axes[j][i]) for j in range(3)] for i in range(3)]  # columns are the new axes
    q = inverse(p)
    shift = [-sum(q[i][j] * Fraction(origin[j]) for j in range(3)) for i in range(3)]
    rows = []
    for i in range(3):
        s = "".join(term(q[i][j], "xyz"[j]) for j in range(3)) + term(shift[i], "")
        rows.append(s.lstrip("+"))
    return sgtbx.change_of_basis_op(sgtbx.rt_mx(",".join(rows), r_den=12, t_den=144))


def main():
    lines = [header("tools/orbicon/make_setting_fixture.py", ["python3-cctbx"])]
    for option, inputs, symbol, axes, origin in CASES:
        group = sgtbx.space_group_info(group=sgtbx.space_group(symbol)).change_basis(cb_op(axes, origin)).group()
        lines.append(f"CASE {option}|" + "|".join(inputs))
        for op in group.all_ops():
            t = op.t().new_denominator(24).num()
            lines.append(" ".join(str(v) for v in op.r().num()) + " " + " ".join(str(v % 24) for v in t))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
