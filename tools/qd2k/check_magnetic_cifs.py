#!/usr/bin/env python3
"""The magnetic CIF files that qd2k writes for four magnetic states, read by
five outside readers.

Reads the snapshots programs/qd2k/tests/data/golden_*.mcif (their first line,
the snapshot note, is skipped), written by programs/qd2k/tests/
magnetic_cif_test.cpp with QS_WRITE_GOLDEN=1 from the control files
mno_k_description.pcr (MnO, k = (1/2,1/2,1/2), written in P1 of the magnetic
cell), mno_shubnikov_calc.pcr (MnO in C_c2/c), mnf2_shubnikov.pcr (MnF2
in P4_2'/mnm') and helix_k_quarter.pcr (a helix along c, k = (0,0,1/4), with
real and imaginary Fourier components, an atom phase and a second operator
that turns the moment a quarter turn and adds a phase of its own; written in
P1 of the magnetic cell):

- gemmi and PyCifRW parse the whole file, cif_filter (cod-tools) reads it
  without an ERROR line;
- pymatgen's CifParser reads the structure block alone (this pymatgen stops
  at the empty global block) and expands it; the expansion must equal a
  numpy expansion of the model below by the operators of pymatgen's
  MagneticSpaceGroup (group files) or, for the P1 files, by the phase's
  operators with their magnetic matrices and phases and by the magnetic
  cell's translations L: m = P cos 2pi(k.L + phi) + Q sin 2pi(k.L + phi),
  P and Q the real and imaginary parts turned by the operator's magnetic
  matrix, phi the atom's phase plus the operator's, every site with its
  moment;
- for the helix, the structure factor of the file's moments,
  sum_j m_j exp(2 pi i Q.r_j), must be at every reflection of the run's
  magnetic structure-factor file (golden_helix_ph1.mstf, both satellites
  +k and -k) a positive real multiple of the vector the refinement
  computed there (the form factor, temperature factor and cell count make
  the multiple): the moments of the file are those the pattern was
  calculated from, chirality and phases included;
- the operators of a group file (with its centring translations) must be
  those of pymatgen's MagneticSpaceGroup of the BNS number written;
- spglib's get_magnetic_symmetry_dataset gives the BNS number of the
  expanded structure.

A disagreement stops the script. Writes
programs/qd2k/tests/data/magnetic_cif_oracles.txt, one line per file:

    <file> readers ok sites <n> spglib <BNS number>

Run with /usr/bin/python3 from the repository root.
"""
import glob
import os
import subprocess
import sys
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402
import gemmi  # noqa: E402
import CifFile  # noqa: E402
import spglib  # noqa: E402
import pymatgen.core  # noqa: E402,F401  (imported first: maggroups needs it)
from pymatgen.electronic_structure.core import Magmom  # noqa: E402
from pymatgen.io.cif import CifParser  # noqa: E402
from pymatgen.symmetry.maggroups import MagneticSpaceGroup  # noqa: E402

SCRIPT = "tools/qd2k/check_magnetic_cifs.py"
DATA = "programs/qd2k/tests/data"

# The models of the control files. Group files: sites (species, x, moment
# along the crystal axes). P1 files: sites (species, x, real part R,
# imaginary part I, atom phase in cycles) and the phase's operators
# (rotation, translation, magnetic matrix, phase shift in cycles).
MN_K = [1.877942, 1.877942, -3.755884]
IDENTITY = (np.eye(3), [0, 0, 0], np.eye(3), 0.0)
QUARTER_TURN = np.array([[0, -1, 0], [1, 0, 0], [0, 0, 1]])  # -v,u,w
MODELS = {
    "golden_mnok2.mcif": {"p1": True, "k": [0.5, 0.5, 0.5], "mult": [2, 2, 2],
                          "centring": [[0, 0, 0], [0.5, 0.5, 0], [0.5, 0, 0.5], [0, 0.5, 0.5]],
                          "ops": [IDENTITY],
                          "sites": [("Mn", [0, 0, 0], MN_K, [0, 0, 0], 0.0)]},
    "golden_helix1.mcif": {"p1": True, "k": [0, 0, 0.25], "mult": [1, 1, 4], "centring": [[0, 0, 0]],
                           "ops": [IDENTITY, (np.eye(3), [0.5, 0.5, 0.5], QUARTER_TURN, 0.125)],
                           "sites": [("Mn", [0, 0, 0], [3, 0, 0], [0, 3, 0], 0.05)],
                           "mstf": "golden_helix_ph1.mstf"},
    "golden_mnoshub2.mcif": {"p1": False, "bns": [15, 90], "sites": [("Mn", [0, 0, 0], [4.5, 0, 2.0])]},
    "golden_mnf21.mcif": {"p1": False, "bns": [136, 499],
                          "sites": [("Mn", [0, 0, 0], [0, 0, 4.6]), ("F", [0.305, 0.305, 0], [0, 0, 0])]},
}


def same_site(a, b):
    d = np.asarray(a) - np.asarray(b)
    return np.abs(d - np.round(d)).sum() < 2e-4


def check_same(expected, got, what):
    if len(expected) != len(got):
        sys.exit(f"{what}: {len(got)} sites, the model gives {len(expected)}")
    for e in expected:
        match = [g for g in got if g[0] == e[0] and same_site(g[1], e[1])]
        if len(match) != 1 or np.abs(np.asarray(match[0][2]) - e[2]).max() > 2e-4:
            sys.exit(f"{what}: site {e} not found as expected")


def add(sites, species, x, m):
    x = np.mod(np.asarray(x, float), 1.0)
    if not any(s[0] == species and same_site(s[1], x) for s in sites):
        sites.append((species, x, np.asarray(m, float)))


def group_ops(bns):
    g = MagneticSpaceGroup(bns)
    return [(np.array(op.rotation_matrix), np.array(op.translation_vector), op.time_reversal)
            for op in g.symmetry_ops]


def model_expansion(model):
    sites = []
    if model["p1"]:
        mult = np.array(model["mult"], float)
        k = np.array(model["k"], float)
        for species, x, re, im, phase in model["sites"]:
            for rot, t, mag, shift in model["ops"]:
                xs = np.asarray(rot).dot(x) + t
                p, q = np.asarray(mag).dot(re), np.asarray(mag).dot(im)
                for a in range(model["mult"][0]):
                    for b in range(model["mult"][1]):
                        for c in range(model["mult"][2]):
                            for u in model["centring"]:
                                L = np.array([a, b, c], float) + u
                                theta = 2 * np.pi * (k.dot(L) + phase + shift)
                                add(sites, species, (xs + L) / mult, p * np.cos(theta) + q * np.sin(theta))
        return sites
    for species, x, m in model["sites"]:
        for R, t, tr in group_ops(model["bns"]):
            add(sites, species, R.dot(x) + t, tr * np.linalg.det(R) * R.dot(m))
    return sites


def file_ops(text):
    """The operators of the file's operator loop combined with its centring
    translations: (rotation, translation mod 1, time reversal)."""
    block = gemmi.cif.read_string(text)[-1]
    ops = [str(v) for v in block.find_values("_space_group_symop.magn_operation_xyz")]
    cen = [str(v) for v in block.find_values("_space_group_symop.magn_centering_xyz")] or ["x,y,z,+1"]

    def parse(s):
        *xyz, tr = s.split(",")
        op = gemmi.Op(",".join(xyz))
        return np.array(op.rot) / op.DEN, np.array(op.tran) / op.DEN, int(tr)
    out = []
    for o in ops:
        R, t, tr = parse(o)
        for c in cen:
            _, u, ctr = parse(c)
            out.append((R, np.mod(t + u, 1.0), tr * ctr))
    return out


def same_ops(a, b):
    def key(op):
        R, t, tr = op
        return (tuple(np.round(R).astype(int).ravel()), tuple(np.round(np.mod(t, 1.0) * 24).astype(int) % 24), tr)
    return sorted(map(key, a)) == sorted(map(key, b))


def check_structure_factors(model, got, name):
    """The file's moments against the refinement's magnetic structure
    factors: at each reflection the file's sum over the magnetic cell is a
    positive real multiple of the listed vector; where the listed vector
    vanishes, so does the sum."""
    mult = np.array(model["mult"], float)
    pos = np.array([g[1] for g in got])
    mom = np.array([g[2] for g in got])
    worst = 0.0
    checked = 0
    with open(os.path.join(DATA, model["mstf"])) as f:
        lines = f.read().split("\n")[1:]
    for line in lines[5:]:
        w = line.split()
        if len(w) < 13:
            continue
        q = np.array(w[4:7], float) * mult
        listed = np.array(w[7:10], float) + 1j * np.array(w[10:13], float)
        f_file = (mom * np.exp(2j * np.pi * pos.dot(q))[:, None]).sum(axis=0)
        norm = np.vdot(listed, listed).real
        if norm < 1e-8:
            worst = max(worst, np.abs(f_file).max() / np.abs(mom).sum())
            continue
        c = np.vdot(listed, f_file) / norm
        if c.real <= 0 or abs(c.imag) > 1e-3 * abs(c):
            sys.exit(f"{name}: at {w[:4]} the file's structure factor is {c} times the listed one")
        worst = max(worst, np.abs(f_file - c * listed).max() / np.abs(f_file).max())
        checked += 1
    if checked < 10 or worst > 2e-3:
        sys.exit(f"{name}: {checked} reflections checked, worst relative departure {worst}")


def main():
    out = [header(SCRIPT, ["python3-gemmi", "python3-pycifrw", "cod-tools", "python3-pymatgen",
                           "python3-spglib", "python3-numpy"])]
    for path in sorted(glob.glob(os.path.join(DATA, "golden_*.mcif"))):
        name = os.path.basename(path)
        model = MODELS[name]
        with open(path) as f:
            text = f.read().split("\n", 1)[1]
        gemmi.cif.read_string(text)
        tmp = os.path.join("/tmp", f"qs-check-{os.getpid()}-{name}")
        with open(tmp, "w") as f:
            f.write(text)
        CifFile.ReadCif(tmp)
        r = subprocess.run(["cif_filter", tmp], capture_output=True, text=True)
        os.remove(tmp)
        if r.returncode != 0 or "ERROR" in r.stderr:
            sys.exit(f"cif_filter rejects {name}: {r.stderr}")
        start = text.index("\ndata_", text.index("data_global") + 1 if "data_global" in text else 0)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            st = CifParser.from_string(text[start + 1:]).get_structures(primitive=False)[0]
        got = []
        for s in st:
            m = Magmom(s.properties["magmom"]).get_moment_relative_to_crystal_axes(st.lattice)
            got.append((s.specie.symbol, np.mod(s.frac_coords, 1.0), np.asarray(m)))
        check_same(model_expansion(model), got, name)
        if "mstf" in model:
            check_structure_factors(model, got, name)
        if not model["p1"] and not same_ops(file_ops(text), group_ops(model["bns"])):
            sys.exit(f"{name}: the operators are not those of MagneticSpaceGroup {model['bns']}")
        cart = [Magmom(s.properties["magmom"]).get_moment() for s in st]
        ds = spglib.get_magnetic_symmetry_dataset(
            (st.lattice.matrix, [g[1] for g in got], [s.specie.Z for s in st], np.array(cart)))
        bns = spglib.get_magnetic_spacegroup_type(ds["uni_number"])["bns_number"]
        out.append(f"{name} readers ok sites {len(got)} spglib {bns}")
    with open(os.path.join(DATA, "magnetic_cif_oracles.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
