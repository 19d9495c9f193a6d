#!/usr/bin/python3
"""The peer of bench/qd2k_lidocaine_bench.cpp: pyobjcryst (python3-pyobjcryst
2.2.5) computing the X-ray powder pattern of lidocainementhol.cif (P 21 21
21, 70 atoms, pyobjcryst's own test data) that the bench's qd2k job
computes: wavelength 0.49 angstrom, 2 to 60 degrees 2theta by 0.002 (29,001
points), pseudo-Voigt peaks of the job's Caglioti widths (U 0.004133, V
-0.007618, W 0.006255 deg^2) and Lorentzian fraction of its X 0.018961.

--whole CIF OUT: reads the CIF, computes the pattern, writes its 29,001
values to OUT, one a line, and ends: a whole process to time, as the qd2k
run is.
--fit CIF DAT NCY OUT: the refinement of bench/qd2k_lidocaine_bench.cpp, NCY
least-squares cycles (pyobjcryst's LSQ) on the observed counts of DAT
(tools/qd2k/lidocaine_fit_job.py) from the same moved start, refining the
same parameters: scale, zero, the three cell lengths and U, V, W (eta
fixed, the background fixed at the job's 75 counts); writes the refined
values to OUT and ends. The cycle's cost is the run of 2 cycles less that
of 1, as for qd2k.
Run with /usr/bin/python3.
"""
import sys

import numpy as np
from pyobjcryst import loadCrystal
from pyobjcryst._pyobjcryst import ReflectionProfileType
from pyobjcryst.powderpattern import PowderPattern

WAVELENGTH = 0.49
FIRST, LAST, POINTS = 2.0, 60.0, 29001
U, V, W, ETA = 0.004133, -0.007618, 0.006255, 0.018961


def pattern(cif):
    crystal = loadCrystal(cif)
    p = PowderPattern()
    p.SetWavelength(WAVELENGTH)
    p.SetPowderPatternX(np.deg2rad(np.linspace(FIRST, LAST, POINTS)))
    p.SetPowderPatternObs(np.ones(POINTS))
    d = p.AddPowderPatternDiffraction(crystal)
    r2 = float(np.deg2rad(1.0)) ** 2  # the widths in radians squared
    d.SetReflectionProfilePar(ReflectionProfileType.PROFILE_PSEUDO_VOIGT, W * r2, U * r2, V * r2, ETA, 0.0)
    return np.array(p.GetPowderPatternCalc())


def refine(cif, dat, cycles):
    import pyobjcryst.refinableobj as ro
    from pyobjcryst.general import RadiationType
    from pyobjcryst.lsq import LSQ

    with open(dat) as f:
        first, step, last = (float(v) for v in f.readline().split()[:3])
        counts = np.array([float(v) for line in f for v in line.split()])
    crystal = loadCrystal(cif)
    # The job's moved start: a, b and c longer by 0.002, 0.003 and 0.003
    # angstrom, the widths U, V, W of its control file and a zero of 0.01
    # degree.
    for name, shift in (("a", 0.002), ("b", 0.003), ("c", 0.003)):
        par = crystal.GetPar(name)
        par.SetValue(par.GetValue() + shift)
    p = PowderPattern()
    p.SetRadiationType(RadiationType.RAD_XRAY)
    p.SetWavelength(WAVELENGTH)
    p.SetPowderPatternPar(np.deg2rad(first), np.deg2rad(step), len(counts))
    p.SetPowderPatternObs(counts)
    background = p.AddPowderPatternBackground()
    background.SetInterpPoints(np.deg2rad(np.array([first, last])), np.array([75.0, 75.0]))
    d = p.AddPowderPatternDiffraction(crystal)
    r2 = float(np.deg2rad(1.0)) ** 2
    d.SetReflectionProfilePar(ReflectionProfileType.PROFILE_PSEUDO_VOIGT, 0.0060 * r2, 0.0050 * r2, -0.0070 * r2,
                              ETA, 0.0)
    p.GetPar("Zero").SetValue(float(np.deg2rad(0.01)))
    p.FitScaleFactorForRw()
    lsq = LSQ()
    lsq.SetRefinedObj(p, 0, True, True)
    lsq.PrepareRefParList(True)
    for t in (ro.refpartype_unitcell_length, ro.refpartype_scattdata_scale, ro.refpartype_scattdata_profile_width,
              ro.refpartype_scattdata_corr_pos):
        lsq.SetParIsFixed(t, False)
    compiled = lsq.GetCompiledRefinedObj()
    for name in ("Eta0", "Eta1"):
        try:
            lsq.SetParIsFixed(compiled.GetPar(name), True)
        except Exception:
            pass
    lsq.Refine(cycles, True, False)
    return np.array([crystal.GetPar(n).GetValue() for n in ("a", "b", "c")])


def main(argv):
    if len(argv) == 6 and argv[1] == "--fit" and argv[4].isdigit():
        np.savetxt(argv[5], refine(argv[2], argv[3], int(argv[4])), fmt="%.6f")
        return 0
    if len(argv) != 4 or argv[1] != "--whole":
        sys.stderr.write("usage: time_lidocaine_pattern.py --whole CIF OUT | --fit CIF DAT NCY OUT\n")
        return 2
    np.savetxt(argv[3], pattern(argv[2]), fmt="%.6g")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
