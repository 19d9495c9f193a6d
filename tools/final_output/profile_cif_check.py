#!/usr/bin/python3
"""Reads the powder profile CIF of the PbSO4 neutron run back with gemmi and
checks it against the run's column profile file, cctbx's reflections of the
refined cell and the run's reflection file:

    /usr/bin/python3 tools/final_output/profile_cif_check.py build/programs/qd2k/qd2k

qd2k runs on a copy of examples/pbso4 with Rpa -1 (structure and profile
CIFs), Prf 3 (the column file) and Hkl 5 (h, k, l, multiplicity, F, 2theta,
d, Q, F^2). Then:
- the point loop holds one row per point, at the column file's abscissa
  less the refined zero, with its Yobs and Ycal (the column file's
  background is shifted by a constant, so only its differences count);
- the reflection loop holds the reflections of cctbx's Pnma set for the
  refined cell of the structure CIF down to the d-spacing of the last
  point (the same indices and multiplicities, d to 1e-4 A);
- its calculated F^2 is the reflection file's, reflection by reflection.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

import gemmi
import numpy as np
from cctbx import crystal, miller

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
qd2k = os.path.abspath(sys.argv[1])


def value(text):
    return float(text.split("(")[0])


def main():
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(root, "examples/pbso4/neutron.dat"), work)
        with open(os.path.join(root, "examples/pbso4/pbso4.pcr")) as f:
            pcr = f.read()
        for old, new in (("!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0",
                          "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0"),
                         ("   0   0   1   0   0   0   3   0   0   0   0  !",
                          "   0   0   1   0   0   0   3   0   5   0   0  !")):
            assert old in pcr
            pcr = pcr.replace(old, new)
        with open(os.path.join(work, "pbso4.pcr"), "w") as f:
            f.write(pcr)
        subprocess.run([qd2k, "pbso4", "neutron.dat"], cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL)

        with open(os.path.join(work, "pbso4.prf")) as f:
            lines = f.read().splitlines()
        zero = float(lines[1].split()[4])
        head = next(i for i, ln in enumerate(lines) if ln.startswith(" 2Theta\t"))
        rows = [ln.split("\t") for ln in lines[head + 1:]]
        points = np.array([[float(v) for v in r[:5]] for r in rows if r[1].strip()])

        block = gemmi.cif.read(os.path.join(work, "neutron_prof.cif")).sole_block()
        loop = block.find(["_pd_proc_point_id", "_pd_proc_2theta_corrected", "_pd_proc_intensity_total",
                           "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc"])
        cif = np.array([[float(r[0]), float(r[1]), value(r[2]), float(r[3]), float(r[4])] for r in loop])
        assert cif.shape[0] == points.shape[0], (cif.shape, points.shape)
        assert np.array_equal(cif[:, 0], np.arange(1, points.shape[0] + 1))
        assert np.abs(cif[:, 1] - (points[:, 0] - zero)).max() < 1e-4
        assert np.abs(cif[:, 2] - points[:, 1]).max() <= 0.5 + 1e-6  # Yobs to its sigma's digits
        assert np.abs(cif[:, 3] - points[:, 2]).max() < 6e-3
        shift = cif[:, 4] - points[:, 4]
        assert np.ptp(shift) < 1.5e-2, np.ptp(shift)  # both to two decimals
        print("points: %d rows, abscissa less the zero %.5f, Yobs, Ycal and background as in the column file"
              % (cif.shape[0], zero))

        structure = gemmi.cif.read(os.path.join(work, "pbso4.cif"))[1]
        cell = [value(structure.find_value("_cell_length_" + k)) for k in "abc"] + [90.0, 90.0, 90.0]
        refl = block.find(["_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult",
                           "_refln_F_squared_calc", "_refln_d_spacing"])
        listed = {(int(r[0]), int(r[1]), int(r[2])): (int(r[3]), float(r[4]), float(r[5])) for r in refl}
        lam = 1.909
        d_min = lam / (2.0 * math.sin(math.radians((points[-1, 0] - zero) / 2.0)))
        d_max = lam / (2.0 * math.sin(math.radians((points[0, 0] - zero) / 2.0)))
        symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol="P n m a")
        ms = miller.build_set(symmetry, anomalous_flag=False, d_min=d_min)
        ms = ms.select(ms.d_spacings().data() <= d_max)
        cctbx = {}
        for hkl, d, m in zip(ms.indices(), ms.d_spacings().data(), ms.multiplicities().data()):
            # The listed representative of the orbit.
            orbit = {tuple(x.h()) for x in miller.sym_equiv_indices(symmetry.space_group(), hkl).indices()}
            orbit |= {tuple(-v for v in x) for x in orbit}
            match = [x for x in listed if x in orbit]
            assert len(match) == 1, (hkl, match)
            cctbx[match[0]] = (m, d)
        assert set(cctbx) == set(listed), (len(cctbx), len(listed))
        for hkl, (m, d) in cctbx.items():
            assert listed[hkl][0] == m, (hkl, listed[hkl], m)
            assert abs(listed[hkl][2] - d) < 1e-4, (hkl, listed[hkl], d)
        print("reflections: %d, those of cctbx's Pnma set of the refined cell (indices, multiplicities, d)"
              % len(listed))

        with open(os.path.join(work, "pbso4.hkl")) as f:
            hkl_rows = [ln.split() for ln in f.read().splitlines()[3:] if ln.strip()]
        f2 = {(int(r[0]), int(r[1]), int(r[2])): float(r[8]) for r in hkl_rows}
        common = set(f2) & set(listed)
        assert len(common) == len(listed), (len(common), len(listed))
        worst = max(abs(listed[h][1] - f2[h]) / max(1.0, f2[h]) for h in common)
        assert worst < 1e-4, worst
        print("F^2 calculated: as the reflection file's for all %d (largest relative difference %.1e)"
              % (len(common), worst))
        print("profile CIF check: passed (gemmi %s)" % gemmi.__version__)
    finally:
        shutil.rmtree(work)


main()
