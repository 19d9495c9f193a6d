#!/usr/bin/python3
"""Fixtures of Gyranto's orbit and metrics listings, from cctbx.

orbits.txt: orbits of an atom with its moment under type-1 magnetic groups
(whose operators are the space group's, none primed), among them one of
more than 800 members in a supercell setting. The positions are cctbx's
images of the atom in the group changed to the setting (sgtbx
change_basis), reduced into [0, 1) and made distinct; each member carries
the axial image det(R) R m of the moment, m first projected onto the
moments the site allows (the mean of its images under the site's
operators).

metrics.txt: the direct and reciprocal parameters, volumes and metric
tensors of cells, also in a new setting, from uctbx.

    /usr/bin/python3 tools/gyranto/make_fixtures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx, uctbx  # noqa: E402
from scitbx import matrix  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "programs/gyranto/model/tests/data")

# (BNS symbol given to Gyranto, cctbx symbol, setting as Gyranto reads it,
# cctbx change-of-basis, position, moment)
ORBITS = [
    ("Pm-3m", "P m -3 m", "3a,3b,3c;0,0,0", "3a,3b,3c", (0.1, 0.2, 0.3), (1.0, 2.0, 3.0)),
    ("P4/mmm", "P 4/m m m", "a,b,c;0,0,0", "a,b,c", (0.0, 0.0, 0.0), (1.0, 2.0, 3.0)),
    ("P4/mmm", "P 4/m m m", "a,b,c;0,0,0", "a,b,c", (0.0, 0.5, 0.3), (1.0, 2.0, 3.0)),
    ("Pnma", "P n m a", "a,b,c;0,0,0", "a,b,c", (0.1, 0.25, 0.4), (1.0, 2.0, 3.0)),
]


def reduced(v):
    out = []
    for x in v:
        r = x - int(x // 1)
        if abs(r) < 1e-5 or abs(r - 1) < 1e-5:
            r = 0.0
        out.append(r)
    return tuple(out)


def same(a, b):
    return all(min(abs(x - y), 1 - abs(x - y)) < 1e-4 for x, y in zip(a, b))


def axial(op, m):
    r = matrix.sqr(op.r().as_double())
    return tuple((r.determinant() * r * matrix.col(m)).elems)


def orbit(group, x, m):
    ops = list(group.all_ops())
    site = [op for op in ops if same(reduced(op * x), reduced(x))]
    allowed = [sum(axial(op, m)[i] for op in site) / len(site) for i in range(3)]
    members = []
    for op in ops:
        p = reduced(op * x)
        if not any(same(p, q) for q, _ in members):
            members.append((p, axial(op, allowed)))
    return sorted(members)


with open(os.path.join(DATA, "orbits.txt"), "w") as f:
    f.write(header("tools/gyranto/make_fixtures.py", ["python3-cctbx"]) + "\n")
    f.write("# case: symbol | setting | x y z | mx my mz | members; then one line a member: x y z mx my mz\n")
    for ours, symbol, setting, cb, x, m in ORBITS:
        g = sgtbx.space_group_info(symbol).group().change_basis(sgtbx.change_of_basis_op(cb))
        members = orbit(g, x, m)
        f.write(f"case: {ours} | {setting} | {' '.join(map(str, x))} | {' '.join(map(str, m))} | {len(members)}\n")
        for p, mm in members:
            f.write(" ".join(f"{v:.6f}" for v in p + mm) + "\n")

# (cell, setting as Gyranto reads it, cctbx change-of-basis)
CELLS = [
    ((10, 10, 10, 90, 90, 90), "a,b,c;0,0,0", "a,b,c"),
    ((5.1, 6.2, 7.3, 90, 101.5, 90), "a,b,c;0,0,0", "a,b,c"),
    ((4.0, 5.0, 6.0, 80, 85, 95), "a,b,c;0,0,0", "a,b,c"),
    ((4.0, 5.0, 6.0, 80, 85, 95), "a+b,-a+b,c;0,0,0", "a+b,-a+b,c"),
    ((5.1, 6.2, 7.3, 90, 101.5, 90), "c,a,b;0,0,0", "c,a,b"),
]

with open(os.path.join(DATA, "metrics.txt"), "w") as f:
    f.write(header("tools/gyranto/make_fixtures.py", ["python3-cctbx"]) + "\n")
    f.write("# a b c alpha beta gamma | setting | a b c alpha beta gamma | a* b* c* alpha* beta* gamma* |"
            " V | V* | G (rows) | G* (rows)\n")
    for p, setting, cb in CELLS:
        uc = uctbx.unit_cell(p).change_basis(sgtbx.change_of_basis_op(cb))
        rc = uc.reciprocal()
        g = matrix.sym(sym_mat3=uc.metrical_matrix()).elems
        gr = matrix.sym(sym_mat3=uc.reciprocal_metrical_matrix()).elems
        parts = [" ".join(map(str, p)), setting, " ".join(f"{v:.8g}" for v in uc.parameters()),
                 " ".join(f"{v:.8g}" for v in rc.parameters()), f"{uc.volume():.8g}", f"{rc.volume():.8g}",
                 " ".join(f"{v:.8g}" for v in g), " ".join(f"{v:.8g}" for v in gr)]
        f.write(" | ".join(parts) + "\n")
