"""Single-crystal neutron F^2 of PbSO4 (the round-robin model of
examples/pbso4_tof/pbso4_tof.pcr, isotropic B) for a phase that holds four
of its five atoms and takes the fifth, O3, as partial structure factors:
cctbx's structure factors (neutron scattering lengths of the suite's
table) of every unique reflection with d >= 0.8 A, observed as

    F2obs = scale |F(all five atoms)|^2,  sigma = 0.02 F2obs + 0.5,

each line carrying O3's share A + iB of F (cctbx, the atom alone) as its
c1 and c2 (Irf -4).

Writes programs/qd2k/tests/data/:
  partial_sf.int           the observations with O3's A and B
  partial_sf.pcr           the phase without O3, Irf -4, started off the
                           model (coordinates moved, scale 1.15 times larger)
  partial_sf_model.pcr     the same at the model, nothing refined
  partial_sf_expected.txt  the model's values of the refined parameters by
                           name, then per reflection h k l, sin(theta)/lambda
                           and |F(all)|^2

    /usr/bin/python3 tools/qd2k/partial_sf_data.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from fixture_header import header  # noqa: E402
from pbso4_model import read_model, structure_factors  # noqa: E402
from pcr_text import ATOM_HEADING, cycles_head, pattern_block, phase_head, space_group  # noqa: E402

SCRIPT = "tools/qd2k/partial_sf_data.py"
PACKAGES = ["python3-cctbx"]
MODEL = "examples/pbso4_tof/pbso4_tof.pcr"
OUT = os.path.join(HERE, "..", "..", "programs", "qd2k", "tests", "data")
LAMBDA, D_MIN, SCALE = 0.8, 0.8, 0.8
SHIFTS = {"Pb": (0.004, 0.0, -0.004), "S": (-0.006, 0.0, 0.005), "O1": (0.005, 0.0, 0.006),
          "O2": (-0.005, 0.0, -0.004)}
HELD = ("Pb", "S", "O1", "O2")


def refined_names():
    return ["Scale1"] + [f"{axis}_{label}" for label in HELD for axis in "XZ"]


def control(cell, atoms, moved=True):
    names = refined_names() if moved else []
    code = {n: 10.0 * (i + 1) + 1.0 for i, n in enumerate(names)}
    c = lambda n: code.get(n, 0.0)  # noqa: E731
    lines = [
        "COMM PbSO4 single crystal without O3, whose share the intensity file gives (Irf -4)",
        header(SCRIPT, PACKAGES, comment="!"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   1",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        *cycles_head(30 if moved else 0, len(names)),
        *phase_head("PbSO4 without O3", len(HELD), irf=-4),
        space_group(),
        ATOM_HEADING,
    ]
    for label, t, xyz, b in atoms:
        if label not in HELD:
            continue
        x = [xyz[i] + (SHIFTS[label][i] if moved else 0.0) for i in range(3)]
        lines.append(f"{label:<6} {t:<6} {x[0]:8.5f} {x[1]:8.5f} {x[2]:8.5f} {b:8.5f}   0.50000   0   0   0    0")
        lines.append(f"              {c('X_' + label):8.2f} {c('Y_' + label):8.2f} {c('Z_' + label):8.2f}"
                     "     0.00      0.00")
    lines += pattern_block(cell, scale=(1.15 if moved else 1.0) * SCALE, scale_code=c("Scale1"), ext_model=0)
    return "\n".join(lines) + "\n"


def main():
    cell, atoms = read_model(MODEL)
    ms, full = structure_factors(MODEL, D_MIN)
    _, o3 = structure_factors(MODEL, D_MIN, labels=("O3",))
    uc, sg = ms.unit_cell(), ms.space_group()
    rows = [(h, f, p) for h, f, p in zip(full.indices(), full.data(), o3.data()) if not sg.is_sys_absent(h)]
    with open(os.path.join(OUT, "partial_sf.int"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        fh.write("(3i4,2f14.4,i4,3f8.4)\n")
        fh.write(f"{LAMBDA:8.4f} 0 0\n")
        for h, f, p in rows:
            obs = SCALE * abs(f) ** 2
            fh.write(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{obs:14.4f}{0.02 * obs + 0.5:14.4f}   1"
                     f"{p.real:8.4f}{p.imag:8.4f}  0.0000\n")
    with open(os.path.join(OUT, "partial_sf.pcr"), "w") as fh:
        fh.write(control(cell, atoms))
    with open(os.path.join(OUT, "partial_sf_model.pcr"), "w") as fh:
        fh.write(control(cell, atoms, moved=False))
    values = {"Scale1": SCALE}
    for label, _, xyz, _ in atoms:
        for axis, x in zip("XYZ", xyz):
            values[f"{axis}_{label}"] = x
    with open(os.path.join(OUT, "partial_sf_expected.txt"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write("# param name value (the model of the data)\n")
        for n in refined_names():
            fh.write(f"param {n} {values[n]:.8g}\n")
        fh.write("# refl h k l sin(theta)/lambda |F|^2 of the five atoms\n")
        for h, f, _ in rows:
            fh.write(f"refl {h[0]} {h[1]} {h[2]} {uc.stol(h):.8f} {abs(f) ** 2:.8e}\n")


if __name__ == "__main__":
    main()
