#!/usr/bin/python3
"""The structures of Importa's test files as python3-gemmi reads the CIFs and
python3-cctbx (its SHELX reader) the SHELX files, in the terms of a control file:
per file the cell and per atom its label, coordinates, occupancy (the site's
share of the general position), Biso (8 pi^2 Uiso, 1.0 below 0.005) or, for
an anisotropic atom, its six betas (2 pi^2 a*_i a*_j U_ij).

    /usr/bin/python3 tools/importa/make_fixtures.py > programs/importa/tests/data/importa_readings.txt
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402
from cctbx import xray  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../programs/importa/tests/data")
CIFS = ["TiO2_rutile.cif", "TiO2_anatase.cif", "CaF2_fluorite.cif", "BaTiO3.cif", "caffeine.cif", "paracetamol.cif"]
SHELX = ["thpp.ins", "sucrose_p1.res"]
EIGHT_PI2 = 8.0 * math.pi ** 2


def biso(b):
    return 1.0 if b < 0.005 else b


def cif_lines(name):
    st = gemmi.read_small_structure(os.path.join(DATA, name))
    c = st.cell
    out = [f"file {name} {len(st.sites)}", f"cell {c.a:.5f} {c.b:.5f} {c.c:.5f} {c.alpha:.4f} {c.beta:.4f} {c.gamma:.4f}"]
    rec = c.reciprocal()
    ra = [rec.a, rec.b, rec.c]
    for s in st.sites:
        n = st.cell.is_special_position(s.fract, 0.5) + 1
        occ = s.occ / n
        if s.aniso.nonzero():
            u = [s.aniso.u11, s.aniso.u22, s.aniso.u33, s.aniso.u12, s.aniso.u13, s.aniso.u23]
            pairs = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]
            betas = [2 * math.pi ** 2 * ra[i] * ra[j] * u[k] for k, (i, j) in enumerate(pairs)]
            disp = "aniso " + " ".join(f"{b:.7e}" for b in betas)
        else:
            disp = f"biso {biso(EIGHT_PI2 * s.u_iso):.6f}"
        out.append(f"atom {s.label[:6]} {s.fract.x:.6f} {s.fract.y:.6f} {s.fract.z:.6f} {occ:.6f} {disp}")
    return out


def shelx_lines(name):
    xs = xray.structure.from_shelx(filename=os.path.join(DATA, name))
    uc = xs.unit_cell()
    p = uc.parameters()
    out = [f"file {name} {xs.scatterers().size()}", f"cell {p[0]:.5f} {p[1]:.5f} {p[2]:.5f} {p[3]:.4f} {p[4]:.4f} {p[5]:.4f}"]
    sites = xs.site_symmetry_table()
    order = xs.space_group().order_z()
    for k, s in enumerate(xs.scatterers()):
        mult = sites.get(k).multiplicity()
        occ = s.occupancy * mult / order
        x = s.site
        if s.flags.use_u_aniso():
            betas = [2 * math.pi ** 2 * v for v in s.u_star]
            disp = "aniso " + " ".join(f"{b:.7e}" for b in betas)
        else:
            disp = f"biso {biso(EIGHT_PI2 * s.u_iso):.6f}"
        out.append(f"atom {s.label[:6]} {x[0]:.6f} {x[1]:.6f} {x[2]:.6f} {occ:.6f} {disp}")
    return out


def main():
    print(header("tools/importa/make_fixtures.py", ["python3-gemmi", "python3-cctbx"]))
    for n in CIFS:
        print("\n".join(cif_lines(n)))
    for n in SHELX:
        print("\n".join(shelx_lines(n)))


if __name__ == "__main__":
    main()
