#!/usr/bin/python3
"""The wavelength and bank angle of every export qd2k writes, in every
pattern kind, read by python3-gemmi and python3-pycifrw (the CIFs) and by
python3-cctbx's SHELX reader (iotbx.shelx, the instruction file).

Each job below runs as programs/qd2k/tests/example_runs.hpp runs it (a fresh
folder with the data of its control file, job code "job", nothing
refined) with Rpa -1 (the CIF reports) and Fou 2 (the SHELX file); a
time-of-flight pattern also leaves TOF_irf_file.irf. Lines:

    item JOB FILE BLOCK NAME VALUE   a CIF item of data block BLOCK (1 the
                                     first): its number as gemmi and
                                     PyCifRW read it (they agree), "?" for
                                     an unknown value, "absent" when the
                                     block has no such item
    ins JOB FILE wavelength VALUE    the wavelength cctbx's SHELX reader
                                     takes from the CELL instruction
    irf JOB FILE BANK twoth VALUE points N
                                     bank BANK of the time-of-flight
                                     resolution file: its TWOTH and the
                                     count of its lookup table (0 none),
                                     which the table's lines match

The script holds the run's own values (the wavelength of the pattern or of
the intensity file, the 2theta of each bank) and fails when an export
states another. The test (programs/qd2k/tests/export_fields_test.cpp) runs
the same jobs and reads the same fields from its files; it needs none of
these readers.

Usage, from the repository root with qd2k built (the program by default
build-release/programs/qd2k/qd2k):
    /usr/bin/python3 tools/qd2k/export_fields_readback.py [QD2K] \\
        > programs/qd2k/tests/data/export_fields_readback.txt
"""
import glob
import os
import shutil
import sys
import tempfile
import warnings

import gemmi
import iotbx.shelx.parsers
from iotbx.shelx import lexer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from example_cifs_readback import nothing_refined, set_flag  # noqa: E402
from example_cifs_readback import run as run_job  # noqa: E402
from fixture_header import header  # noqa: E402

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    import CifFile  # noqa: E402

# The jobs, one of each pattern kind, with the run's own wavelength or the
# 2theta of each bank.
JOBS = [
    ("examples/pbso4/pbso4.pcr", {"wavelength": 1.909}),
    ("examples/pbso4_xray_micro/pbso4.pcr", {"wavelength": 1.54056}),
    ("examples/pbso4_tof/pbso4_tof.pcr", {"banks": [145.0]}),
    ("programs/qd2k/tests/data/pbso4_two_banks.pcr", {"banks": [145.0, 90.0]}),
    ("examples/pbso4_energy/pbso4_energy5.pcr", {"banks": [11.86]}),
    ("examples/pbso4_sxtal/pbso4_sxtal.pcr", {"wavelength": 0.8}),
    ("examples/afm_domains_sxtal/afm_domains.pcr", {"wavelength": 0.9}),
]
ITEMS = ["_diffrn_radiation_wavelength", "_pd_proc_wavelength", "_pd_meas_2theta_fixed",
         "_pd_meas_2theta_range_min"]
WAVELENGTH_ITEMS = ("_diffrn_radiation_wavelength", "_pd_proc_wavelength")
MOST_TABLE_POINTS = 400  # what the resolution reader takes


def run(program, pcr_path, folder):
    """The job in folder with Rpa -1 and Fou 2, nothing refined; the CIFs the
    run wrote (not those of the data folder)."""
    source = os.path.dirname(pcr_path)
    code = os.path.splitext(os.path.basename(pcr_path))[0]
    given = {os.path.join(folder, os.path.basename(g)) for g in glob.glob(os.path.join(source, "*.cif"))}
    if os.path.exists(os.path.join(source, code + ".cif")):
        given.add(os.path.join(folder, "job.cif"))
    run_job(program, pcr_path, folder,
            edit=lambda pcr: set_flag(set_flag(nothing_refined(pcr), "Rpa", -1), "Fou", 2))
    return sorted(set(glob.glob(os.path.join(folder, "*.cif"))) - given)


def number(text):
    return float(text.split("(")[0])


def cif_items(job, path, truth):
    doc = gemmi.cif.read_file(path)
    cf = CifFile.ReadCif(path)
    names = list(cf.keys())
    for b, block in enumerate(doc):
        for item in ITEMS:
            value = block.find_value(item)
            other = cf[names[b]].get(item) if b < len(names) else None
            if value is None:
                assert other is None, (path, item, other)
                shown = "absent"
            elif gemmi.cif.is_null(value):
                assert other in ("?", "."), (path, item, other)
                shown = "?"
            else:
                v = number(gemmi.cif.as_string(value))
                assert abs(v - number(other)) < 1e-6, (path, item, v, other)
                if item in WAVELENGTH_ITEMS:
                    assert abs(v - truth["wavelength"]) < 1e-4, (path, item, v)
                if item == "_pd_meas_2theta_fixed":
                    assert any(abs(v - t) < 1e-3 for t in truth["banks"]), (path, item, v)
                shown = "%.5f" % v
            print("item %s %s %d %s %s" % (job, os.path.basename(path), b + 1, item, shown))


class Wavelength_Builder:
    wavelength_in_angstrom = None


def shelx_wavelength(job, path, truth):
    builder = Wavelength_Builder()
    with open(path) as f:
        stream = lexer.command_stream(file=f)
        for _ in iotbx.shelx.parsers.wavelength_parser(stream, builder).filtered_commands():
            pass
    v = builder.wavelength_in_angstrom
    if "wavelength" in truth:
        assert abs(v - truth["wavelength"]) < 1e-4, (path, v)
    print("ins %s %s wavelength %.5f" % (job, os.path.basename(path), v))


def irf_banks(job, path, truth):
    banks = []
    with open(path) as f:
        lines = f.read().splitlines()
    k = 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("TWOTH"):
            banks.append([float(line[5:].split()[0]), 0])
        elif line.startswith("LIST_SIG_GAM_ALF_BET_SHIFT"):
            count = int(line[26:].split()[0])
            rows = [[float(x) for x in r.split()] for r in lines[k + 1:k + 1 + count]]
            assert 1 <= count <= MOST_TABLE_POINTS and all(len(r) == 6 for r in rows), (path, count)
            assert all(b[0] > a[0] for a, b in zip(rows, rows[1:])), path
            assert lines[k + 1 + count] == "END", path
            banks[-1][1] = count
            k += count
        k += 1
    assert [round(b[0], 3) for b in banks] == [round(t, 3) for t in truth["banks"]], (path, banks)
    for n, (twoth, count) in enumerate(banks, 1):
        print("irf %s %s %d twoth %.3f points %d" % (job, os.path.basename(path), n, twoth, count))


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build-release/programs/qd2k/qd2k"
    print(header("tools/qd2k/export_fields_readback.py", ["python3-gemmi", "python3-pycifrw", "python3-cctbx"]))
    for pcr_path, truth in JOBS:
        folder = tempfile.mkdtemp(prefix="export_fields_")
        for path in run(program, pcr_path, folder):
            cif_items(pcr_path, path, truth)
        shelx_wavelength(pcr_path, os.path.join(folder, "job.ins"), truth)
        if "banks" in truth and os.path.exists(os.path.join(folder, "TOF_irf_file.irf")):
            irf_banks(pcr_path, os.path.join(folder, "TOF_irf_file.irf"), truth)
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
