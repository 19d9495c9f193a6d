"""The PbSO4 model of a control file as a cctbx structure, with the neutron
scattering lengths of the refinement's internal table (Pb 0.9405, S 0.2847,
O 0.5803, in 10^-12 cm), and its structure factors: shared by the scripts
that write fixtures from the model.
"""
import os

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LENGTHS = {"Pb": 0.9405, "S": 0.2847, "O": 0.5803}
_TYPES = {"PB": "Pb", "S": "S", "O": "O"}


def read_model(pcr_path):
    """Cell and atoms (label, type, xyz, B) of the control file at pcr_path
    (relative to the repository root)."""
    pcr = open(os.path.join(ROOT, pcr_path)).read().splitlines()
    cell, atoms = None, []
    for i, line in enumerate(pcr):
        w = line.split()
        if line.startswith("!     a "):
            cell = [float(v) for v in pcr[i + 1].split()[:6]]
        elif w and w[0] in ("Pb", "S", "O1", "O2", "O3"):
            atoms.append((w[0], w[1], [float(v) for v in w[2:5]], float(w[5])))
    return cell, atoms


def structure_factors(pcr_path, d_min, labels=None):
    """F of every unique P n m a reflection with d >= d_min, and the set
    they belong to; with labels, the share of those atoms alone."""
    cell, atoms = read_model(pcr_path)
    if labels is not None:
        atoms = [a for a in atoms if a[0] in labels]
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P n m a")
    sc = flex.xray_scatterer()
    for label, t, xyz, b in atoms:
        sc.append(xray.scatterer(label=label, site=xyz, b=b, occupancy=1.0, scattering_type=_TYPES[t]))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    return ms, ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()


def replace_once(text, old, new):
    """text with old, which it holds once, replaced by new."""
    assert text.count(old) == 1, old
    return text.replace(old, new)


def single_pattern_control(title, header_line, code, th_range):
    """examples/pbso4/pbso4_single.pcr at the model for the data file
    code.dat of X, Y, sigma columns (Ins 10): its title (after COMM) and
    header line, and the range line's Thmin, Step, Thmax."""
    pcr = open(os.path.join(ROOT, "examples", "pbso4", "pbso4_single.pcr")).read()
    pcr = replace_once(pcr, "COMM PbSO4 (anglesite), D1A neutron data, IUCr Rietveld round-robin model\n",
                       "COMM " + title + "\n" + header_line + "\n")
    pcr = replace_once(pcr, "DAT-file: neutron.dat,  PCR-file: pbso4_single", f"DAT-file: {code}.dat,  PCR-file: {code}")
    pcr = replace_once(pcr, "\n   0   0   1   0   1   0   0   0   0   1   0   0",
                       "\n   0   0   1   0   1   0   0   0   0   1  10   0")
    t_min, step, t_max = th_range
    return replace_once(pcr, "     10.0000   0.050000   155.9500", f"     {t_min:7.4f}   {step:8.6f}   {t_max:8.4f}")
