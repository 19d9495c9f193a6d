"""Reference powder patterns of SrTiO3 for Simugram: cctbx |F|^2 (its
neutron scattering lengths, its X-ray form factors) summed in numpy as one
pseudo-Voigt peak per reflection with the width law, Lorentz and
multiplicity factor and peak window of the calculation.

Cases: the template (U V W X 0.02 -0.02 0.12 0.0015, sizes 4900, lambda
1.56, 1 to 140 by 0.05) for neutrons and X-rays, and the CIF that
python3-pyobjcryst ships for neutrons. The template's occupancies are the
sites' shares of the general position, 1/48 written to seven decimals
(0.0208333) for Sr and Ti: their cctbx occupancies are 48 x 0.0208333.

    /usr/bin/python3 tools/simugram/pattern_reference.py \
        > programs/simugram/model/tests/data/pattern_reference.txt
"""
import math
import os
import sys

import numpy as np
from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import neutron, sasaki, xray_scattering

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

LAMBDA = 1.56
U, V, W, X = 0.02, -0.02, 0.12, 0.0015
LS = GS = 4900.0
START, STEP, END = 1.0, 0.05, 140.0


def structure(a, biso, occ=(1.0, 1.0, 1.0)):
    sym = crystal.symmetry(unit_cell=(a, a, a, 90, 90, 90), space_group_symbol="P m -3 m")
    sites = [("Sr", (0.5, 0.5, 0.5), biso[0], occ[0]), ("Ti", (0.0, 0.0, 0.0), biso[1], occ[1]),
             ("O", (0.5, 0.0, 0.0), biso[2], occ[2])]
    scat = flex.xray_scatterer([xray.scatterer(label=l, site=x, u=adptbx.b_as_u(b), occupancy=q, scattering_type=l)
                                for l, x, b, q in sites])
    return xray.structure(crystal_symmetry=sym, scatterers=scat)


def reflections(xs, radiation):
    stlmax = math.sin(math.radians(min(0.5 * (END + 10), 90))) / LAMBDA
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=1.0 / (2 * stlmax))
    if radiation == "neutron":
        # cctbx's bound coherent lengths in fm, the source of the library's
        # table.
        lengths = {e: neutron.neutron_news_1992_table(e).bound_coh_scatt_length().real for e in ("Sr", "Ti", "O")}
        xs.scattering_type_registry(custom_dict={e: xray_scattering.gaussian(b) for e, b in lengths.items()})
    else:
        xs.scattering_type_registry(table="it1992")
        for sc in xs.scatterers():
            f = sasaki.table(sc.scattering_type).at_angstrom(LAMBDA)
            sc.fp, sc.fdp = f.fp(), f.fdp()
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return f.d_spacings().data(), f.multiplicities().data(), np.abs(f.data().as_numpy_array()) ** 2


def profile(d, m, f2, volume, scale):
    tth = START + STEP * np.arange(int((END - START) / STEP + 1.02))
    y = np.zeros_like(tth)
    k = LAMBDA * 180.0 / math.pi
    for di, mi, fi in zip(d, m, f2):
        s = LAMBDA / (2 * di)
        c2 = abs(1 - s * s)
        c = math.sqrt(c2)
        t = s / c
        p = 2 * math.degrees(math.asin(s))
        hg = math.sqrt(U * t * t + V * t + W + (k / GS) ** 2 / c2)
        hl = k / LS / c + X * t
        H = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
             + 0.07842 * hg * hl**4 + hl**5) ** 0.2
        q = hl / H
        eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q**3, 1e-6)
        x = tth - p
        g = 2 * math.sqrt(math.log(2) / math.pi) / H * np.exp(-4 * math.log(2) * x * x / (H * H))
        lo = 2 / (math.pi * H) / (1 + 4 * x * x / (H * H))
        inten = mi * fi * scale / volume * 0.5 / (c * s * s)
        # The window of the calculation: 25, 45, 60 or 90 widths by 10 eta.
        k10 = math.floor(10 * eta + 0.5)
        half = 25 if k10 <= 2 else 45 if k10 <= 5 else 60 if k10 <= 7 else 90
        y += np.where(np.abs(x) <= half * H, inten * ((1 - eta) * g + eta * lo), 0.0)
    return y


def main():
    print(header("tools/simugram/pattern_reference.py", ["python3-cctbx", "python3-numpy"]))
    print("# case <name> <points>, then the points' intensities (no background), eight to a line")
    template_b = (0.44, 0.34, 0.53)
    # Lengths in units of 1e-12 cm: |F|^2 / 100.
    template_occ = (48 * 0.0208333, 48 * 0.0208333, 1.0)
    cases = [("template_neutrons", 3.9, template_b, template_occ, "neutron", 1.0 / 100),
             ("template_xrays", 3.9, template_b, template_occ, "xray", 1.0),
             ("cif_neutrons", 3.90528, (0.0, 0.0, 0.0), (1.0, 1.0, 1.0), "neutron", 1.0 / 100)]
    for name, a, b, occ, rad, scale in cases:
        xs = structure(a, b, occ)
        d, m, f2 = reflections(xs, rad)
        y = profile(d, m, f2, xs.unit_cell().volume(), scale)
        print(f"case {name} {len(y)}")
        for i in range(0, len(y), 8):
            print(" ".join(f"{v:.6e}" for v in y[i:i + 8]))


if __name__ == "__main__":
    main()
