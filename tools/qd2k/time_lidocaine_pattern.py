#!/usr/bin/python3
"""The peer of bench/qd2k_lidocaine.sh: pyobjcryst (python3-pyobjcryst
2.2.5) computing the X-ray powder pattern of lidocainementhol.cif (P 21 21
21, 70 atoms, pyobjcryst's own test data) that the bench's qd2k job
computes: wavelength 0.49 angstrom, 2 to 60 degrees 2theta by 0.002 (29,001
points), pseudo-Voigt peaks of the job's Caglioti widths (U 0.004133, V
-0.007618, W 0.006255 deg^2) and Lorentzian fraction of its X 0.018961.

--whole CIF OUT: reads the CIF, computes the pattern, writes its 29,001
values to OUT, one a line, and ends: a whole process to time, as the qd2k
run is. Run with /usr/bin/python3.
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


def main(argv):
    if len(argv) != 4 or argv[1] != "--whole":
        sys.stderr.write("usage: time_lidocaine_pattern.py --whole CIF OUT\n")
        return 2
    np.savetxt(argv[3], pattern(argv[2]), fmt="%.6g")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
