#!/usr/bin/python3
"""Every CIF that qd2k writes for the examples, read by python3-gemmi and
python3-pycifrw.

Each control file of examples/ is run as programs/qd2k/tests/example_runs.hpp
runs it (a fresh folder with its example's data, the files named by its
code also under the code "job", job code "job", nothing
refined: count of refined parameters 0 and Aut 0; a global search for one
cycle), with Rpa -1, the flag that asks for the CIF reports; the PbSO4
example once more with its distances and angles (qd2k_job::Add_Distances,
"examples/pbso4/pbso4.pcr+distances"), which adds the distance CIF. For
every file *.cif a run leaves, one line

    cif EXAMPLE FILE blocks N first FIRST structure SITES pycifrw BLOCKS rfactors K

with gemmi's count of data blocks, the first line that is neither blank nor
a comment ("data_..." cut to "data_", else "other"), for a report of one
phase the count of sites of gemmi's read_small_structure (the reading a
structure program does: it takes a file of one data block), for a report
of several phases (one block each) the counts of
make_small_structure_from_block joined by "+" ("-" for a file without
atoms), PyCifRW's count of blocks, and the count of R-factor items
(_refine_ls_R*, _refine_ls_wR*, _pd_proc_ls_prof_*R*) with a number whose
value is a fraction (below 1) as the CIF dictionaries define it, followed by
"of" and the count of such items with a number. The test (programs/qd2k/tests/
example_cifs_test.cpp) runs the same jobs and checks its files against
these lines; it needs no gemmi.

Usage, from the repository root with qd2k built:
    /usr/bin/python3 tools/qd2k/example_cifs_readback.py build-release/programs/qd2k/qd2k \\
        > programs/qd2k/tests/data/example_cifs_readback.txt
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

import gemmi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    import CifFile  # noqa: E402

PBSO4 = "examples/pbso4/pbso4.pcr"
R_ITEM = re.compile(r"^_(refine_ls_w?R_|pd_proc_ls_prof_c?w?R_)")


def set_flag(pcr, word, value):
    """The flag under its header word set to value in its four columns."""
    lines = pcr.split("\n")
    for k in range(len(lines) - 1):
        if not lines[k].startswith("!"):
            continue
        words = lines[k][1:].split()
        if word not in words:
            continue
        at = 4 * words.index(word)
        flags = lines[k + 1].ljust(at + 4)
        lines[k + 1] = flags[:at] + ("%4d" % value) + flags[at + 4:]
        break
    return "\n".join(lines)


def word_under(pcr, word, text=None):
    """The value under a header word on the line below it, and the control
    file with it replaced by text right-adjusted in its columns."""
    lines = pcr.split("\n")
    for k in range(len(lines) - 1):
        if not lines[k].startswith("!") or word not in lines[k][1:].split():
            continue
        index = lines[k][1:].split().index(word)
        spans = [m.span() for m in re.finditer(r"\S+", lines[k + 1])]
        if index >= len(spans):
            return "", pcr
        start = spans[index - 1][1] if index > 0 else 0
        end = spans[index][1]
        found = lines[k + 1][spans[index][0]:end]
        if text is not None and len(text) <= end - start:
            lines[k + 1] = lines[k + 1][:start] + text.rjust(end - start) + lines[k + 1][end:]
        return found, "\n".join(lines)
    return "", pcr


def short_search(pcr):
    """A global search (Cry 2 or 3) with one cycle at one temperature,
    without thermalisation."""
    if word_under(pcr, "Cry")[0] not in ("2", "3"):
        return pcr
    for word, value in (("NCyclM", "1"), ("NumTemps", "1"), ("NumThCyc", "0")):
        pcr = word_under(pcr, word, value)[1]
    return pcr


def nothing_refined(pcr):
    pcr = re.sub(r"\n *[0-9]+( +!Number of refined parameters)", r"\n       0\1", pcr)
    return set_flag(pcr, "Aut", 0)


def add_distances(pcr):
    """The distance, angle and bond-valence calculation of the PbSO4 phase,
    as qd2k_job::Add_Distances adds it (Jdi 3, the ions as species)."""
    def replace(text, old, new):
        assert old in text, old
        return text.replace(old, new, 1)
    pcr = replace(pcr, "   5   0   0   0   0   0   0          0.0000   0   0",
                  "   5   0   0   0   0   0   0          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter Ndom\n"
                  "   0   3   0   0   0   0   0")
    for atom, spc in (("Pb     PB ", "1"), ("S      S  ", "2"), ("O1     O  ", "3"), ("O2     O  ", "3"),
                      ("O3     O  ", "3")):
        a = pcr.index("\n" + atom)
        e = pcr.index("\n", a + 1)
        pcr = pcr[:e - 1] + spc + pcr[e:]
    return replace(pcr, "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n",
                   "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
                   "!  Max_dst(dist) (angles)  Bond-Valence Calc.\n   3.2000   3.0000  BVS\n"
                   "!   N_cations   N_anions  Tolerance(%)\n   2   1  20.00\n!Cations\nPB+2 S+6\n!Anions\nO-2\n")


def data_argument(pcr):
    m = re.search(r"! Files => DAT-file: ([^ ,]+),", pcr)
    return [m.group(1)] if m else []


def run(program, pcr_path, folder, distances=False, edit=None):
    """The job in folder, as example_runs.hpp's Folder_For and Run_Job: the
    files of the control file's folder (not its subfolders), job code "job",
    the control file as edit makes it (by default nothing refined, a short
    search, Rpa -1)."""
    example = os.path.dirname(pcr_path)
    code = os.path.splitext(os.path.basename(pcr_path))[0]
    for f in sorted(os.listdir(example)):
        if f.endswith(".pcr") or os.path.isdir(os.path.join(example, f)):
            continue
        shutil.copy(os.path.join(example, f), folder)
        stem, ext = os.path.splitext(f)
        as_job = os.path.join(folder, "job" + ext)
        if stem == code and ext != ".int" and not os.path.exists(as_job):
            shutil.copy(os.path.join(example, f), as_job)
    ints = sorted(f for f in os.listdir(folder) if f.endswith(".int"))
    own = os.path.splitext(os.path.basename(pcr_path))[0] + ".int"
    if ints:
        shutil.copy(os.path.join(folder, own if own in ints else ints[0]), os.path.join(folder, "job.int"))
    with open(pcr_path) as f:
        pcr = f.read()
    pcr = edit(pcr) if edit else set_flag(short_search(nothing_refined(pcr)), "Rpa", -1)
    if distances:
        pcr = add_distances(pcr)
    with open(os.path.join(folder, "job.pcr"), "w") as f:
        f.write(pcr)
    subprocess.run([os.path.abspath(program), "job"] + data_argument(pcr), cwd=folder, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def first_line(path):
    with open(path) as f:
        for ln in f:
            s = ln.strip()
            if s and not s.startswith("#"):
                return "data_" if s.lower().startswith("data_") else "other"
    return "none"


def report(example, path):
    doc = gemmi.cif.read_file(path)
    blocks = len(doc)
    structure = "-"
    if len(doc) == 1 and doc[0].find_loop("_atom_site_fract_x"):
        structure = str(len(gemmi.read_small_structure(path).sites))
    elif any(b.find_loop("_atom_site_fract_x") for b in doc):
        structure = "+".join(str(len(gemmi.make_small_structure_from_block(b).sites)) for b in doc)
    r_items = fractions = 0
    for b in doc:
        for item in b:
            if item.pair is None or not R_ITEM.match(item.pair[0]):
                continue
            try:
                value = float(gemmi.cif.as_string(item.pair[1]).split("(")[0])
            except ValueError:
                continue  # "?": no value
            r_items += 1
            fractions += value < 1.0
    cf = CifFile.ReadCif(path)
    print("cif %s %s blocks %d first %s structure %s pycifrw %d rfactors %d of %d" % (
        example, os.path.basename(path), blocks, first_line(path), structure, len(cf.keys()), fractions, r_items))


def main():
    program = sys.argv[1]
    print(header("tools/qd2k/example_cifs_readback.py", ["python3-gemmi", "python3-pycifrw"]))
    runs = [(p, False) for p in sorted(glob.glob("examples/*/*.pcr"))] + [(PBSO4, True)]
    for pcr_path, distances in runs:
        folder = tempfile.mkdtemp(prefix="example_cifs_")
        run(program, pcr_path, folder, distances)
        for path in sorted(glob.glob(os.path.join(folder, "*.cif"))):
            report(pcr_path + ("+distances" if distances else ""), path)
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
