"""The outside CIF checks shared by the read-back scripts of the reports:
PyCifRW's block count and cod-tools' cif_filter (exit status, errors, and
the warnings other than "data name ... is not recognised": the
refinement's own R-factor names are not in its dictionary).

Scripts import it with tools/final_output on sys.path.
"""
import subprocess
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    import CifFile  # noqa: F401  (python3-pycifrw)


def read_pycifrw(path):
    """The file as PyCifRW reads it."""
    return CifFile.ReadCif(path)


def cif_filter(path):
    """cif_filter's exit status, its errors and its other warnings."""
    r = subprocess.run(["cif_filter", path], capture_output=True, text=True)
    lines = r.stderr.splitlines()
    errors = sum(1 for ln in lines if ": ERROR" in ln)
    other = [ln for ln in lines if ": WARNING" in ln and "is not recognised" not in ln]
    return r.returncode, errors, len(other)
