"""The powder pattern of a crystal of python3-pyobjcryst's test CIFs (wurtzite
ZnS by default) from python3-cctbx, for the stacking-fault program's tests.

    /usr/bin/python3 tools/laminar/make_powder_fixtures.py \
        > programs/laminar/tests/data/wurtzite_powder.txt
    /usr/bin/python3 tools/laminar/make_powder_fixtures.py C_graphite_hex \
        > programs/laminar/tests/data/graphite_powder.txt

The crystal is read from the CIF as it stands, with B = 0 (the CIF gives
none). For X-rays (the it1992 factors) and neutrons (the neutron lengths) at
1.5406 angstrom, every reflection of the asymmetric unit with 2 theta in
20..100 degrees is listed with its multiplicity and |F|^2. Reflections of
one 2 theta (within 0.005 degrees) form one peak, whose powder intensity is
the sum of |F|^2 times multiplicity, times the Lorentz(-polarisation) factor
(1 + cos^2 2theta)/(sin^2 theta cos theta) for X-rays, 1/(sin^2 theta cos
theta) for neutrons.

Lines: "cell a c u" (the CIF's cell and the z of S, for wurtzite), then per radiation
"radiation xray|neutron", "refl h k l mult 2theta |F|^2" and "peak 2theta
intensity"."""
import math
import os
import sys

from cctbx import miller, xray

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

CIF_DIR = "/usr/lib/python3/dist-packages/pyobjcryst/tests/testdata"
WAVELENGTH = 1.5406
TTH_MIN, TTH_MAX = 20.0, 100.0


def main():
    print(header("tools/laminar/make_powder_fixtures.py", ["python3-cctbx", "python3-pyobjcryst"]))
    name = sys.argv[1] if len(sys.argv) > 1 else "ZnS_wurtzite"
    structure = list(xray.structure.from_cif(file_path=os.path.join(CIF_DIR, name + ".cif")).values())[0]
    for sc in structure.scatterers():
        sc.u_iso = 0.0
        sc.flags.set_use_u_iso(True)
        sc.flags.set_use_u_aniso(False)
    uc = structure.unit_cell().parameters()
    s_z = [sc.site[2] for sc in structure.scatterers() if sc.label.startswith("S")]
    if s_z:
        print(f"cell {uc[0]!r} {uc[2]!r} {s_z[0]!r}")
    d_min = WAVELENGTH / (2.0 * math.sin(math.radians(TTH_MAX / 2.0))) * 0.999
    for radiation, table in (("xray", "it1992"), ("neutron", "neutron")):
        xs = structure.deep_copy_scatterers()
        xs.scattering_type_registry(table=table)
        ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=d_min)
        f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
        mult = ms.multiplicities().data()
        tth = ms.two_theta(WAVELENGTH, deg=True).data()
        rows = sorted(
            (t, hkl, m, abs(v) ** 2) for hkl, m, t, v in zip(ms.indices(), mult, tth, f.data())
            if TTH_MIN <= t <= TTH_MAX)
        print(f"radiation {radiation}")
        peaks = []
        for t, (h, k, l), m, f2 in rows:
            print(f"refl {h} {k} {l} {m} {t!r} {f2!r}")
            th = math.radians(t / 2.0)
            lp = 1.0 / (math.sin(th) ** 2 * math.cos(th))
            if radiation == "xray":
                lp *= 1.0 + math.cos(2.0 * th) ** 2
            if peaks and abs(peaks[-1][0] - t) < 0.005:
                peaks[-1][1] += f2 * m * lp
            else:
                peaks.append([t, f2 * m * lp])
        for t, value in peaks:
            print(f"peak {t!r} {value!r}")


if __name__ == "__main__":
    main()
