#!/usr/bin/python3
"""Runs the commands that the pages of docs/ and the README show, as they
are written there, on copies of the examples, and fails when a page and its
program disagree.

Every line of a page's code blocks that starts with a program name must be
in one of two tables: SYNOPSES, a usage line, which must be one of the usage
lines of the program's --help as it is written (and --help must exit 0); or
RUNS, a command that is run.
A run names the page, the text that must stand in the page (its blanks
folded, as a page wraps its lines), the example folder it runs in, the files
added to the copy (copies of its files under other names, files of other
examples or of the tree, texts, and texts taken from the page's code
blocks, such as a script), the commands run before it, the command (the
page's job code replaced by the example's; "< file" makes the file its
keyboard), its keyboard, the exit status, the files it must write and must
not write, and quoted texts that must stand in the page and in what the
program wrote (its screen or a file). A page line in neither table fails the
test: a new command on a page gets its run here. Every run has the work
folder as its home.

Every program's usage stands on a page, every page has its runs, and every
file a page names (`code.out` standing for the files of its runs' jobs) is
one its runs write or read, unless NOT_RUN says why not.

The README of every example is run too, each in a scratch tree of its own
(the examples and the paths of the tree it names, the build's suite
folder): the commands of its code blocks and its `run.sh <...>` forms as
the installed suite's test runs them (install_readme_test), with the
build's programs, then the commands it names inline (`valenz rutile`), in
order in one shell, each ending with status 0. The output a code block
shows after a command must stand in what that command printed, or be
quoted by a run of RUNS (whose page is then the README); every file the
README names must be one its runs wrote or read (a bare `.sum` one of that
ending), a name with a folder a file of the tree or the build, a test one
of the build; every keyword of a program's page it names must be on the
pages of the programs it runs. README_ELSEWHERE and README_LEFT say where
a README's command runs elsewhere or a name is none of its runs', and why.

A part K/N (the test is cut in parts so that each stays short under the
sanitizers) runs the pages' runs and the examples' READMEs whose place in
their order is K modulo N, and part 1 the checks of the pages' lines, the
usages and the files the pages name; without one, all. Under the
sanitizers a README whose command says it takes 20 s or more is left out
and said, as install_readme_test leaves it out.

Usage: docs_commands_test.py <source tree> <build folder> [K/N]"""
import concurrent.futures
import fnmatch
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from install_readme_test import SHELL_WORDS, code_lines, readme_commands, run_readme  # noqa: E402
from install_readme_test import SLOW_SECONDS, left_out_here, part_of, pass_over_library_blocks  # noqa: E402
from install_readme_test import windowed_programs  # noqa: E402

# Page and usage line (whole, as on the page): the line must be one of the
# usage lines the program's --help prints, word for word (blanks between the
# words folded). runfetch's usage is a text of its own: its page's lines
# give the words that text must hold.
SYNOPSES = [
    ("docs/absentia.md", "absentia [keyword-file] [view options]"),
    ("docs/densyn.md", "densyn [input [output]]"),
    ("docs/mapdens.md", "mapdens [map-file] [view options]"),
    ("docs/laminar.md", "laminar [file.lmnr]"),
    ("docs/laminar.md", "laminar file.cif layers thickness"),
    ("docs/modalis.md", "modalis [code[.smb | .vdf]]"),
    ("docs/gmodalis.md", "gmodalis [file.smb] [view options]"),
    ("docs/gmodalis.md", "gmodalis -dialogue"),
    ("docs/nanopair.md", "nanopair [job[.vdf] [calc | calcp | new]]"),
    ("docs/nkadix.md", "nkadix [file.pcr] [view options]"),
    ("docs/qd2k.md", "qd2k job [data] [lprompt | logname] [-threads=N]"),
    ("docs/qd2k.md", "qd2k seq|cyc job data first last [flags] [n] [start] [-temp file]"),
    ("docs/qd2k.md", "qd2k          (asks for the job code)"),
    ("docs/qd_studio.md", "qd_studio [file[.qst | .vdf]] [view options]"),
    ("docs/redux.md", "redux [code[.red]]"),
    ("docs/gredux.md", "gredux [code | file.red] [view options]"),
    ("docs/runfetch.md", "runfetch -ins instrument -dir folder -num first [last [step]] [options]",
     ["-ins", "-dir", "-num"]),
    ("docs/runfetch.md", "runfetch -fil instructions", ["-fil"]),
    ("docs/runfetch.md", "runfetch                  (prints the usage)", ["RUNFETCH PROGRAM"]),
    ("docs/spectrel-2006.md", "spectrel-2006 [file [width height]] [view options]"),
    ("docs/thermion.md", "thermion [code[.vdf]]"),
    ("docs/valenz.md", "valenz [code[.vdf | .cif]]"),
    ("docs/wavefind.md", "wavefind [file[.sat]]"),
    ("docs/importa.md", "importa file.cif | file.buf [irf_type [irf_file]]"),
    ("docs/rigidize.md", "rigidize [input[.vdf] [output[.tpcr]]]"),
    ("docs/orbicon.md", "orbicon"),
    ("docs/sigilor.md", "sigilor"),
    ("docs/grupolin.md", "grupolin [view options]"),
    ("docs/gyranto.md", "gyranto [view options]"),
    ("docs/simugram.md", "simugram [view options]"),
    ("docs/qdtoolbar.md", "qdtoolbar [job-file] [view options]"),
    ("docs/orbilat.md", "orbilat [working-folder] [view options]"),
    ("docs/wqd2k.md", "wqd2k [job[.pcr] [data]] [view options]"),
    ("docs/wqd2k.md", "wqd2k [view options] -- seq|cyc job data first last [flags] [start] [-temp file]"),
]


def bvs_job(page_text, pcr):
    """The PbSO4 job with the distance and bond-valence lines of qd2k's page."""
    block = [line.strip("\n") for line in page_text.splitlines()]
    end = next(i for i, l in enumerate(block) if l.strip() == "O-2")
    start = max(i for i in range(end) if block[i].strip().startswith("!Nat Dis Ang Jbt"))
    lines = [l[6:] for l in block[start:end + 1]]
    flags, more = lines[1], lines[2:4]
    bvs = lines[lines.index("...") + 1:]
    pcr = re.sub(r"(!Nat Dis Ang Jbt[^\n]*\n)[^\n]*\n", lambda m: m.group(1) + flags + "\n" + "\n".join(more) +
                 "\n", pcr, count=1)
    return re.sub(r"(! Pr1[^\n]*\n[^\n]*\n)", lambda m: m.group(1) + "\n".join(bvs) + "\n", pcr, count=1)


def thermion_vary(page_text, job):
    """The PbSO4 job with the vary lines of thermion's page for its one line."""
    lines = [l.strip() for l in page_text.splitlines() if l.startswith("    vary xyz ")]
    return re.sub(r"(?m)^vary xyz .*$", lambda m: "\n".join(lines), job, count=1)


def hklf4_list(page_text, text):
    """The reflections of an .int file as an HKLF 4 list with batch 1, under
    the title, format and control lines the page gives for such a list."""
    rows = [l for l in text.splitlines()[3:] if l.strip()]
    hkl = ["%4d%4d%4d%8.2f%8.2f%4d" % (int(r[0:4]), int(r[4:8]), int(r[8:12]), float(r[12:26]), float(r[26:40]), 1)
           for r in rows]
    return "HKLF 4 list\n(3i4,2f8.2,i4)\n  0.8000 0 0\n" + "\n".join(hkl) + "\n   0   0   0    0.00    0.00   0\n"


def page_block(first):
    """The lines of the page's indented code block from the line first on."""
    def block(page_text):
        lines = page_text.splitlines()
        at = next(i for i, l in enumerate(lines) if l.startswith("    ") and l.strip() == first)
        end = at
        while end < len(lines) and lines[end].startswith("    ") and lines[end].strip():
            end += 1
        return "\n".join(l.strip() for l in lines[at:end]) + "\n"
    return block


def flag_set(header, field, value):
    """The control file with field (1-based) of the line after the line that
    starts with header set to value."""
    def edit(page, text):
        lines = text.split("\n")
        at = next(i for i, l in enumerate(lines) if l.startswith(header)) + 1
        values, remark = lines[at].split("!")[0].split(), lines[at][len(lines[at].split("!")[0]):]
        values[field - 1] = value
        lines[at] = "".join("%4s" % v for v in values) + ("  " + remark if remark else "")
        return "\n".join(lines)
    return edit


def without_line(word):
    """The file without its lines that start with word."""
    return lambda page, text: "".join(l for l in text.splitlines(True) if not l.startswith(word))


def replaced_line(line, by):
    """The file with its line line (whole) replaced by the lines by."""
    return lambda page, text: text.replace("\n" + line + "\n", "\n" + by + "\n", 1)


# A numbered series of copies of the PbSO4 pattern.
def series(names):
    return [("neutron.dat", n) for n in names]


RUN_SERIES = series(["run1.dat", "run2.dat", "run3.dat"])
NANOPAIR_CALC = {"files": ["ni_pdf.out", "ni_pairs.lst", "ni.prf"], "absent": ["ni.cif", "ni_new.vdf"]}
NANOPAIR_FIT = {"files": ["ni_fit_pdf.out", "ni_fit.prf", "ni_fit.cif", "ni_fit.vesta", "ni_fit_new.vdf"]}

# page, text on the page, example, command, keyboard, status, files, absent
# files, quoted texts (text, file or "screen").
RUNS = [
    {"page": "README.md", "shown": "qd2k pbso4 neutron.dat", "example": "pbso4", "run": "qd2k pbso4 neutron.dat",
     "files": ["pbso4.out", "pbso4.sum", "pbso4.prf"]},
    {"page": "README.md", "shown": "\"too many arguments (3): c is not taken\"", "example": "rigidize",
     "run": "rigidize a b c", "status": 2, "quoted": [("too many arguments (3): c is not taken", "screen")]},
    {"page": "docs/qd2k.md", "shown": "qd2k seq pbso4", "example": "pbso4", "run": "qd2k seq pbso4",
     "status": 1, "quoted": [("==> Error in command line! cmd_line=pbso4", "screen")]},
    {"page": "docs/qd2k.md", "shown": "qd2k pbso4 neutron.dat lprompt", "example": "pbso4",
     "run": "qd2k pbso4 neutron.dat lprompt", "files": ["pbso4.out", "pbso41.qst"], "absent": ["lprompt.log"],
     "quoted": [("  ==> Please press <Enter> to finish ...", "screen")]},
    {"page": "docs/qd2k.md", "shown": "qd2k pbso4 neutron.dat run7", "example": "pbso4",
     "run": "qd2k pbso4 neutron.dat run7", "files": ["run7.log", "pbso4.out"],
     "quoted": [(" Quandrel log-output in file: run7.log", "screen")],
     "has": [("R-Factors:", "run7.log")], "lacks": [("R-Factors:", "screen")]},
    {"page": "docs/qd2k.md", "shown": "qd2k seq pbso4 run.dat 1 20 yynnn n", "example": "pbso4",
     "copies": RUN_SERIES, "run": "qd2k seq pbso4 run.dat 1 20 yynnn n",
     "files": ["run1.prf", "run2.prf", "run3.prf", "pbso4.log", "pbso4.seq"],
     "absent": ["pbso4.out", "pbso4.sum", "run4.prf"],
     "quoted": [(" => Number of processed files:     3", "screen")], "lacks": [("Press <Enter>", "screen")]},
    {"page": "docs/qd2k.md", "shown": "qd2k cyc pbso4 d 3 1 nnnnn n 10 -temp temps.txt", "example": "pbso4",
     "copies": series(["d001.dat", "d002.dat", "d003.dat"]),
     "written": {"temps.txt": "d001.dat TSAMP 10.0\nd002.dat TSAMP 20.0\nd003.dat TSAMP 30.5\n"},
     "run": "qd2k cyc pbso4 d 3 1 nnnnn n 10 -temp temps.txt", "files": ["pbso4.log", "pbso4.seq"],
     "absent": ["d001.prf"],
     "quoted": [(" => Number of processed files:    13", "screen"), ("PARVAL    11     30.5000", "pbso4.seq"),
                ("d001.dat TSAMP 10.0", "temps.txt")],
     "has": [("PARVAL    13     10.0000", "pbso4.seq")], "lacks": [("Press <Enter>", "screen")]},
    # The resolution file of a time-of-flight bank, as its reader takes it.
    {"page": "docs/qd2k.md", "shown": "qd2k pbso4_tof", "example": "pbso4_tof", "run": "qd2k pbso4_tof",
     "files": ["pbso4_tof.out", "TOF_irf_file.irf"],
     "has": [("TWOTH     145.000", "TOF_irf_file.irf"), ("LIST_SIG_GAM_ALF_BET_SHIFT   400", "TOF_irf_file.irf")]},
    {"page": "docs/qd2k.md", "shown": "is read with the format `(3i4,2f8.2,i4)`", "example": "pbso4_sxtal",
     "copies": [("pbso4_sxtal.int", "hklf4.int")], "edit": ("hklf4.int", hklf4_list),
     "run": "qd2k pbso4_sxtal hklf4.int", "has": [(" -> Nobserv (I>n*sigma):    536", "pbso4_sxtal.out")]},
    # PbSO4 on its neutron pattern given as two banks (a test job of qd2k),
    # the files numbered.
    {"page": "docs/qd2k.md", "shown": "qd2k seq two multi_pattern 1 3 nnnnn n", "example": "pbso4",
     "also": [("programs/qd2k/tests/data/pbso4_same_file_twice.pcr", "two.pcr")],
     "edit": ("two.pcr", lambda page, text: re.sub(r"(?m)^neutron\.dat$", "bank2_1.dat",
                                                   re.sub(r"(?m)^neutron\.dat$", "bank1_1.dat", text, count=1))),
     "copies": [("neutron.dat", "bank%d_%d.dat" % (b, n)) for b in (1, 2) for n in (1, 2, 3)],
     "run": "qd2k seq two multi_pattern 1 3 nnnnn n", "files": ["two.seq", "two.log"],
     "quoted": [(" ## Quandrel processing sequential multi_pattern file number:   1", "screen")],
     "has": [("bank1_4.dat", "two.pcr"), ("bank2_4.dat", "two.pcr"),
             (" => Number of processed files:     3", "screen")]},
    {"page": "docs/qd2k.md", "shown": "qd2k seq pbso4 run.dat 1 3", "example": "pbso4", "copies": RUN_SERIES,
     "run": "qd2k seq pbso4 run.dat 1 3", "files": ["pbso4.seq"], "absent": ["run1.prf"],
     "quoted": [(" => Press <Enter> to close this session ....", "screen"),
                (" => Number of processed files:     3", "screen")]},
    {"page": "docs/qd2k.md", "shown": "Without arguments qd2k asks for the job code", "example": "pbso4",
     "run": "qd2k", "keyboard": "pbso4\n\n", "files": ["pbso4.out", "pbso4.prf"],
     "quoted": [("  ==> Give the code of the files (xx for xx.pcr):", "screen")]},
    {"page": "docs/qd2k.md", "shown": "asks instead the questions of the sequential mode", "example": "pbso4",
     "copies": RUN_SERIES[:2], "run": "qd2k", "keyboard": "seq\npbso4\nrun\n1\n2\n\n\n\n\n\n",
     "files": ["pbso4.log", "pbso4.seq"], "absent": ["run1.prf", "pbso4.out"],
     "has": [(" => Number of processed files:     2", "screen")]},
    {"page": "docs/qd2k.md", "shown": "A series whose first file is not there", "example": "pbso4",
     "run": "qd2k seq pbso4 run.dat 1 20 yynnn n", "status": 1, "absent": ["pbso4.seq", "pbso4.out"],
     "has": [(" => Abnormal end... Illegal format of names of data files!", "screen")]},
    {"page": "docs/qd2k.md", "shown": "3.2000   3.0000  BVS", "example": "pbso4", "run": "qd2k pbso4 neutron.dat",
     "edit": ("pbso4.pcr", bvs_job),
     "files": ["pbso4_1.dis", "pbso4_1.vdf", "pbso4_1_sum.bvs", "VDLO_Restraints_1.tpcr", "pbso41.atm"],
     "absent": ["pbso4_1_dis.cif"],
     "has": [("Bond-valence and coordination of atom: Pb", "pbso4_1.dis"), ("Atom Pb     PB+2", "pbso4_1.vdf")],
     "lacks": [("Distances less than", "pbso4.out"), ("finished in error", "pbso4_1.dis")],
     "quoted": [("PB+2", "pbso4_1.vdf")]},
    {"page": "docs/qd2k.md", "shown": "`Rpa` -1 on the `!Mat Pcr NLI Rpa Sym Sho` line writes the structure CIF "
     "`job.cif` and, for a powder pattern, the profile CIF `data_prof.cif`", "example": "pbso4",
     "edit": ("pbso4.pcr", flag_set("!Mat Pcr NLI Rpa", 4, "-1")), "run": "qd2k pbso4 neutron.dat",
     "files": ["pbso4.cif", "neutron_prof.cif", "pbso4.vesta"]},
    {"page": "docs/qd2k.md", "shown": "Fourier input (`Fou`) when asked for", "example": "pbso4_fourier",
     "run": "qd2k pbso4", "files": ["pbso4.fou", "pbso4.inp"]},
    {"page": "docs/qd2k.md", "shown": "| 2, -2 | h k l Fobs sigma | the SHELX instructions of phase 1, `job.ins` |",
     "example": "pbso4_fourier", "edit": ("pbso4.pcr", flag_set("!Ipr Ppl Ioc", 10, "2")), "run": "qd2k pbso4",
     "files": ["pbso4.fou", "pbso4.ins"], "absent": ["pbso4.inp"]},
    {"page": "docs/qd2k.md", "shown": "a negative one `Fourier Diff`, the difference map Fobs - Fcalc",
     "example": "pbso4_fourier", "edit": ("pbso4.pcr", flag_set("!Ipr Ppl Ioc", 10, "-4")), "run": "qd2k pbso4",
     "files": ["pbso4.fou", "pbso4.inp"], "quoted": [("Fourier Diff", "pbso4.inp")]},
    {"page": "docs/qd2k.md", "shown": "| 7 | h k l Fobs sigma | the charge-flipping inputs `job.spf` and `edma.input` |",
     "example": "pbso4_fourier", "edit": ("pbso4.pcr", flag_set("!Ipr Ppl Ioc", 10, "7")), "run": "qd2k pbso4",
     "files": ["pbso4.fou", "pbso4.spf", "edma.input"], "absent": ["pbso4.inp"]},
    {"page": "docs/qd2k.md", "shown": "reflection lists (`Hkl`)", "example": "modulated_third",
     "run": "qd2k modulated modulated.dat", "files": ["modulated1.hkl"]},
    {"page": "docs/qd2k.md", "shown": "A magnetic phase's reflection file (`job2.hkl` for phase 2)",
     "example": "mno_magnetic", "run": "qd2k mno mno.dat", "files": ["mno2.hkl"]},
    {"page": "docs/qd2k.md", "shown": "with as many digits as it has (`d5.dat` ... `d12.dat`)",
     "example": "modulated_third", "copies": [("modulated.dat", "d5.dat"), ("modulated.dat", "d12.dat")],
     "run": "qd2k seq modulated d.dat 5 12 yynnn n", "files": ["d5.prf", "d5_1.hkl", "d12.prf", "d12_1.hkl"],
     "has": [(" => Number of processed files:     2", "screen")]},
    {"page": "docs/qd2k.md", "shown": "zero-filled to a fixed width when files of that form are there (`d0005.dat`)",
     "example": "pbso4", "copies": [("neutron.dat", "d0005.dat")], "run": "qd2k seq pbso4 d.dat 5 5 nnnnn n",
     "files": ["pbso4.seq"], "has": [(" => Number of processed files:     1", "screen")]},
    {"page": "docs/qd2k.md", "shown": "the code of the data files with their extension (`d.dat`, `run.xy`)",
     "example": "pbso4", "copies": [("neutron.dat", "run1.xy")], "run": "qd2k seq pbso4 run.xy 1 1 nnnnn n",
     "files": ["pbso4.seq"], "has": [(" => Number of processed files:     1", "screen")]},
    {"page": "docs/qd2k.md", "shown": "a file holding only `MaxREFLX = 10` sets MaxREFLX alone", "example": "pbso4",
     "written": {"quandrel.dim": "MaxREFLX = 10\n"}, "run": "qd2k pbso4 neutron.dat", "status": 1,
     "has": [(" =>  Too many reflections: more than MaxREFLX =      10", "screen")]},
    {"page": "docs/qd2k.md", "shown": "(`MaxREFLX = 10,5 !`, `3.5e2`", "example": "pbso4",
     "written": {"quandrel.dim": "MaxREFLX = 10,5 !\n"}, "run": "qd2k pbso4 neutron.dat", "status": 1,
     "has": [(" => quandrel.dim, line 1: MaxREFLX takes 1 value and the line holds more", "screen")]},
    dict(NANOPAIR_CALC, page="docs/nanopair.md", shown="`nanopair job calc`", example="nanopair_ni",
         run="nanopair ni calc", absent=NANOPAIR_CALC["absent"] + ["ni_cmp_gr.dat"]),
    dict(NANOPAIR_CALC, page="docs/nanopair.md", shown="`nanopair job calcp`", example="nanopair_ni",
         run="nanopair ni calcp", files=NANOPAIR_CALC["files"] + ["ni_cmp_gr.dat"]),
    {"page": "docs/nanopair.md", "shown": "`nanopair job` (nothing free)", "example": "nanopair_ni",
     "run": "nanopair ni", "status": 1, "absent": ["ni.prf", "ni_pairs.lst"],
     "quoted": [("names no observed G(r) (a PDFGETFILE line) to compare with: 'nanopair ni calc' calculates G(r) alone",
                 "screen")]},
    {"page": "docs/nanopair.md", "shown": "`nanopair job new`", "example": "nanopair_ni", "run": "nanopair ni new",
     "status": 1, "absent": ["ni000.vdf", "ni.prf"],
     "has": [("'nanopair ni calc' calculates G(r) alone", "screen")]},
    {"page": "docs/nanopair.md", "shown": "Any other word after the job",
     "example": "nanopair_ni", "written": {"ni_pdf.out": "the listing of the last run\n"}, "run": "nanopair ni bogus",
     "status": 1, "quoted": [("ERROR! the keyword is wrong. Try again.", "screen")],
     "has": [("the listing of the last run", "ni_pdf.out")]},
    dict(NANOPAIR_FIT, page="docs/nanopair.md", shown="`nanopair job` (GVARY lines freeing parameters)",
         example="nanopair_refine", run="nanopair ni_fit", absent=["ni_fit_pairs.lst", "ni_fit000.vdf"]),
    dict(NANOPAIR_FIT, page="docs/nanopair.md", shown="`nanopair job new`", example="nanopair_refine",
         run="nanopair ni_fit new", files=NANOPAIR_FIT["files"] + ["ni_fit000.vdf"]),
    {"page": "docs/gmodalis.md", "shown": "(P -1 has (1/2,0,0), not (-1/2,0,0) or\n(3/2,0,0))",
     "example": "gmodalis", "run": "gmodalis -dialogue", "keyboard": "P -1\n-0.5 0 0\nFI\n", "status": 1,
     "absent": ["smb_file.smb"],
     "has": [("it holds those of the equivalent k = (0.5000,0.0000,0.0000)", "screen")]},
    {"page": "docs/gmodalis.md", "shown": "`gmodalis -dialogue`", "example": "gmodalis", "run": "gmodalis -dialogue",
     "keyboard": "P -1\n0.5 0 0\nFI\n\n", "files": ["smb_file.smb"],
     "has": [("FULL_GROUP_IR", "smb_file.smb")]},
    {"page": "docs/thermion.md", "shown": "thermion pbso4", "example": "pbso4_thermion", "run": "thermion pbso4",
     "files": ["pbso4.out", "pbso4_sol.vdf", "pbso4_gen.cif", "pbso4.vesta"], "absent": ["pbso4.qst"],
     "quoted": [(" => Best configuration found by Simulated Annealing", "screen"),
                (" => Press <Enter> to finish ...", "screen")]},
    {"page": "docs/thermion.md", "shown": "is written on several `vary` lines, as above", "example": "pbso4_thermion",
     "edit": ("pbso4.vdf", thermion_vary), "run": "thermion pbso4", "files": ["pbso4_sol.vdf"],
     "has": [("X_O3", "pbso4.out")]},
    {"page": "docs/thermion.md", "shown": "A restraint line gives its target first, its sigma second",
     "example": "pbso4_thermion",
     # The job's Optimize line replaced by the page's, with its restraints.
     "edit": ("pbso4.vdf", lambda page, job: re.sub(
         r"(?m)^Optimize .*\n", lambda m: page_block(
             "Optimize  F2obs-F2cal  1.0  dis-restr 0.5  ang-restr 0.2  tor-restr 0.1")(page), job, count=1)),
     "run": "thermion pbso4", "files": ["pbso4_sol.vdf"],
     "has": [("   Distance Restraints Cost = ", "pbso4.out"), ("   Angle Restraints Cost = ", "pbso4.out"),
             ("   Torsion Angle Restraints Cost = ", "pbso4.out")]},
    {"page": "docs/thermion.md", "shown": "a group of more stops the run", "example": "pbso4_thermion",
     "edit": ("pbso4.vdf", lambda page, job: re.sub(r"(?m)^vary xyz (.*)$", lambda m: "vary xyz " + m.group(1) +
                                                                      " Pb 0 1 0.1 1 S 0 1 0.1 1", job)),
     "run": "thermion pbso4", "status": 1, "absent": ["pbso4_sol.vdf"],
     "quoted": [("More than 30 words in the group: ", "screen")]},
    {"page": "docs/valenz.md", "shown": "`examples/valenz/rutile.vdf`", "example": "valenz", "run": "valenz rutile",
     "files": ["rutile.bvs", "rutile_sum.bvs", "rutile_gen.cif"], "absent": ["rutile.map", "rutile_str.vesta"],
     "quoted": [(" => Summary of BVS in File: rutile_sum.bvs", "screen")]},
    {"page": "docs/valenz.md", "shown": "with MAP, the bond-valence map of the cell instead of the summary",
     "example": "valenz", "edit": ("rutile.vdf", lambda page, job: job + "MAP 20 20 20 Li+1 3.5 0.1\n"),
     "run": "valenz rutile", "files": ["rutile.bvs", "rutile.map", "rutile_bvs.pgrid", "rutile_str.vesta"],
     "absent": ["rutile_sum.bvs"], "quoted": [(" => Bond Valence Map in File: rutile.map", "screen")]},
    {"page": "docs/valenz.md", "shown": "with BVEL, the bond-valence energy landscape instead of the summary",
     "example": "valenz", "edit": ("rutile.vdf", lambda page, job: job + "BVEL 20 20 20 Li+1 3.5 0.1\nOUTMAP\n"),
     "run": "valenz rutile", "files": ["rutile_bvel.pgrid", "rutile.map", "rutile_str.vesta"],
     "absent": ["rutile_sum.bvs"], "quoted": [(" => Bond Valence Energy Landscape in File: ", "screen")]},
    {"page": "docs/importa.md", "shown": "importa titania.buf", "example": "importa", "run": "importa titania.buf",
     "files": ["titania.pcr"], "absent": ["titania.pcr.bak"],
     "quoted": [(" => Phase #  1  file: TiO2_rutile.cif", "screen"), (" => TOTAL number of phases:   2", "screen")],
     "has": [("P 42/m n m", "titania.pcr"), ("I 41/a m d", "titania.pcr")]},
    {"page": "docs/rigidize.md", "shown": "rigidize caffeine.vdf", "example": "rigidize", "run": "rigidize caffeine.vdf",
     "files": ["caffeine.tpcr"],
     "quoted": [(" => Program finished ... see output file: caffeine.tpcr", "screen")]},
    {"page": "docs/rigidize.md", "shown": "More than two arguments are refused with the usage, naming the first one not",
     "example": "rigidize", "run": "rigidize caffeine.vdf out extra", "status": 2, "absent": ["out.tpcr"],
     "has": [("rigidize: too many arguments (3): extra is not taken", "screen")]},
    {"page": "docs/orbicon.md", "shown": "orbicon < session.txt", "example": "orbicon", "run": "orbicon < session.txt",
     "quoted": [(" => Press <enter> to close the program ...", "screen")],
     "has": [("6/mmm", "screen")]},
    {"page": "docs/sigilor.md", "shown": "sigilor < keys.txt", "example": "sigilor", "run": "sigilor < keys.txt",
     "files": ["sigilor_results.txt"],
     "quoted": [("Magnetic Group Symbols: BNS:62.445       Pnma'", "screen"),
                ("Magnetic Group Symbols: BNS:62.445       Pnma'", "sigilor_results.txt")]},
    {"page": "docs/grupolin.md", "shown": "grupolin -scripted -script=p21n.txt", "example": "grupolin",
     "run": "grupolin -scripted -script=p21n.txt"},
    {"page": "docs/gyranto.md", "shown": "gyranto -scripted -script=run_pnma.txt", "example": "gyranto",
     "run": "gyranto -scripted -script=run_pnma.txt", "files": ["Sigilor.txt"], "has": [("SymmOp", "Sigilor.txt")]},
    {"page": "docs/simugram.md", "shown": "simugram -scripted -script=calculate.txt", "example": "simugram",
     "run": "simugram -scripted -script=calculate.txt", "codes": ["SrTiO3_Template"],
     "files": ["SrTiO3_Template.powder", "SrTiO3_Template_simugram.dat"]},
    {"page": "docs/orbilat.md", "shown": "orbilat -scripted -script=find_cell.txt", "example": "orbilat",
     "run": "orbilat -scripted -script=find_cell.txt", "files": [".qds/orbl.set"],
     "quoted": [(" -> Cell #   1:    5.430   7.120  19.136   90.00   88.34   90.00  RFactor:   0.0000  Cell-Type: "
                 "Orthorhombic, B-centred cell", "screen")]},
    {"page": "docs/qdtoolbar.md", "shown": "qdtoolbar -scripted -script=acts.txt pbso4.pcr", "example": "toolbar",
     "also": [("pbso4", "pbso4.pcr"), ("pbso4", "neutron.dat")],
     "written": {".qds/tqd.set": "r_qd2k\n  Prefix = env\n"}, "path": ["qd2k"],
     "run": "qdtoolbar -scripted -script=acts.txt pbso4.pcr",
     "files": ["pbso4.out", "pbso4.sum", "pbso4.prf", "pbso41.qst"],
     "has": [("LastDirectory = ", ".qds/tqd.set")]},
    {"page": "docs/wqd2k.md", "shown": "wqd2k pbso4 neutron.dat -scripted -script=exit.txt", "example": "pbso4",
     "written": {"exit.txt": "menu 40004\n"}, "run": "wqd2k pbso4 neutron.dat -scripted -script=exit.txt",
     "files": ["pbso4.out", "pbso4.sum", "pbso4.prf"]},
    {"page": "docs/nkadix.md", "shown": "`nkadix pbso4.pcr -scripted -script=copy.txt`", "example": "pbso4",
     "from_page": {"copy.txt": page_block("menu 40005")}, "run": "nkadix pbso4.pcr -scripted -script=copy.txt",
     "files": ["copy.pcr"], "has": [("PbSO4", "copy.pcr")]},
    {"page": "docs/laminar.md", "shown": "With LMA in its CALCULATION section", "example": "laminar_refine",
     "edit": ("zns_refine.lmnr", replaced_line("LMA", "REFINEMENT")), "run": "laminar zns_refine.lmnr", "status": 1,
     "absent": ["zns_refine.prf", "zns_refine_new.lmnr"],
     "quoted": [("ERROR: the CALCULATION section takes no REFINEMENT; its keywords are REPLACE_FILES, SIMULATION,",
                 "screen")]},
    {"page": "docs/laminar.md", "shown": "and so\ndoes a section that names no calculation", "example": "laminar_refine",
     "edit": ("zns_refine.lmnr", without_line("LMA")), "run": "laminar zns_refine.lmnr", "status": 1,
     "absent": ["zns_refine.prf", "zns_refine_new.lmnr"], "quoted": [(" => Unknown function type.", "screen")]},
    {"page": "docs/modalis.md", "shown": "`BASIR AXIAL` takes", "example": "modalis", "run": "modalis mno",
     "files": ["mno.bsr", "mno.qd"],
     "quoted": [(" => Decomposing the magnetic representation (axial vectors)", "screen")],
     "has": [("GAMMA(Magnetic)", "mno.bsr")]},
    {"page": "docs/modalis.md", "shown": "without a BASIR line at all", "example": "modalis",
     "edit": ("mno.smb", without_line("BASIR")), "run": "modalis mno", "files": ["mno.bsr"],
     "has": [(" => Decomposing the mechanical representation (polar vectors): BASIR AXIAL gives the magnetic one",
              "screen"), ("GAMMA(Mechanic)", "mno.bsr"),
             (" => Warning no BASIR keyword given ... default calculation for polar vectors", "mno.bsr")]},
    {"page": "docs/gmodalis.md", "shown": "`smb_file.smb` keeps the blocks of the groups before", "example": "gmodalis",
     "run": "gmodalis -dialogue", "keyboard": "P -1\n0.5 0 0\nFI\nP -1\n-0.5 0 0\nFI\n", "status": 1,
     "files": ["smb_file.smb"], "has": [("FULL_GROUP_IR", "smb_file.smb")]},
    {"page": "docs/absentia.md", "shown": "absentia thpp -scripted -script=run_thpp.txt", "example": "absentia",
     "run": "absentia thpp -scripted -script=run_thpp.txt", "files": ["thpp.spg"],
     "has": [("P 1 21/n 1          -P 2yn              294", "thpp.spg")]},
    {"page": "docs/redux.md", "shown": "redux thpp", "example": "redux", "run": "redux thpp",
     "files": ["thpp.out", "thpp.int", "thpp.rej"],
     "quoted": [(" => Number of rejected (absences) reflections:        294", "screen"),
                (" => Number of valid independent   reflections:       2975", "screen")]},
    {"page": "docs/runfetch.md", "shown": "runfetch -fil run_alder", "example": "runfetch", "run": "runfetch -fil run_alder",
     "files": ["ni_0001.xys", "ni_000503.dat", "runfetch.log"], "quoted": [(" => Press <enter> to finish ", "screen")]},
    {"page": "docs/runfetch.md", "shown": "`-xmin -130` hands the option no", "example": "runfetch",
     "run": "runfetch -ins alder -dir data -num 501 503 -cod ni -xmin -130", "status": 1, "absent": ["ni_0001.xys"],
     "quoted": [(" => Message Error: No negative value can be given: the minus sign of -130 starts a new option, and "
                 "-xmin is left without its value", "screen")]},
    {"page": "docs/densyn.md", "shown": "densyn pbso4", "example": "pbso4_fourier", "before": ["qd2k pbso4"],
     "run": "densyn pbso4", "files": ["pbso4.fou", "pbso4.inp", "pbso4.fout", "pbso4.pks", "pbso4.bin", "pbso4.vts",
                                      "pbso4.pdb", "pbso4.pgrid"],
     "quoted": [("Densyn Program finished OK", "pbso4.fout")]},
    {"page": "docs/gredux.md", "shown": "gredux thpp -scripted -script=run.txt", "example": "redux",
     "from_page": {"run.txt": page_block("menu 40005")}, "run": "gredux thpp -scripted -script=run.txt",
     "files": ["thpp.red", "thpp.out", "thpp.int", "thpp.rej"],
     "quoted": [("thpp.red already exists.", "screen")]},
    {"page": "docs/gmodalis.md", "shown": "gmodalis fe_pir.smb -scripted -script=run.txt", "example": "gmodalis",
     "from_page": {"run.txt": page_block("menu 40002")}, "run": "gmodalis fe_pir.smb -scripted -script=run.txt",
     "files": ["fe_pir.smb", "fe_pir.bsr"], "has": [("FULL_GROUP_IR", "fe_pir.smb")],
     "quoted": [("3 Irep_k( 1) + 3 Irep_k( 2)", "fe_pir.bsr")]},
    {"page": "docs/mapdens.md", "shown": "mapdens pbso4.inp -scripted -script=run.txt", "example": "pbso4_fourier",
     "before": ["qd2k pbso4"], "from_page": {"run.txt": page_block("menu 40005")},
     "run": "mapdens pbso4.inp -scripted -script=run.txt",
     "files": ["pbso4.inp", "pbso4.bin", "pbso4.fout", "pbso4_map.ps"]},
    {"page": "docs/qd_studio.md", "shown": "qd_studio pbso4 -scripted -script=save.txt", "example": "qd_studio",
     "from_page": {"save.txt": page_block("menu 40005")}, "run": "qd_studio pbso4 -scripted -script=save.txt",
     "files": ["pbso4_saved.qst"]},
    # An earlier session ended in another folder: the save still lands
    # beside the file of the command line.
    {"page": "docs/spectrel-2006.md", "shown": "spectrel-2006 pbso4.prf -scripted -script=save.txt",
     "example": "plotter", "from_page": {"save.txt": page_block("menu 40209")},
     "written": {".qds/spectrel.dir": "elsewhere\n", "elsewhere/notes.txt": "an earlier session's folder\n"},
     "run": "spectrel-2006 pbso4.prf -scripted -script=save.txt", "files": ["pbso4.xys"],
     "absent": ["elsewhere/pbso4.xys"], "quoted": [("XYDATA", "pbso4.xys")]},
    {"page": "docs/wavefind.md", "shown": "`wavefind.sat` and\n`wavefind.kup` when the answers are blank", "example": "wavefind",
     "copies": [("satellites.sat", "wavefind.sat")], "run": "wavefind", "keyboard": "\n\n", "files": ["wavefind.kup"],
     "has": [("k  = (  0.0000  0.0000  0.3000)", "wavefind.kup")]},
    {"page": "docs/valenz.md", "shown": "The\nstructure read from a CIF is also written as `VDF_file.vdf`", "example": "valenz",
     "also": [("importa", "TiO2_rutile.cif")], "run": "valenz TiO2_rutile.cif", "status": 1,
     "files": ["VDF_file.vdf", "TiO2_rutile.bvs"], "has": [("The atom Ti of TiO2_rutile.cif has no charge", "screen")]},
    {"page": "docs/valenz.md", "shown": "with RESTR, distance restraints for a control file", "example": "valenz",
     "edit": ("rutile.vdf", lambda page, job: job + "RESTR\n"), "run": "valenz rutile",
     "files": ["VDLO_Restraints.tpcr"]},
    {"page": "docs/laminar.md", "shown": "`laminar zns.cif 2 0.5` writes `zns.lmnr`", "example": "laminar_zns",
     "also": [("programs/laminar/tests/data/cif/ZnS_wurtzite.cif", "zns.cif")], "run": "laminar zns.cif 2 0.5",
     "files": ["zns.lmnr"]},
    {"page": "docs/laminar.md", "shown": "(`st0.1.lmnr` gives `st0.1.out`, `st0.1.dat`", "example": "laminar_zns",
     "copies": [("zns_powder.lmnr", "st0.1.lmnr")], "run": "laminar st0.1.lmnr", "files": ["st0.1.out", "st0.1.dat"]},
    {"page": "docs/laminar.md", "shown": "instead of taking the next number (`job1.out`, `job2.out` ...)",
     "example": "laminar_zns", "edit": ("zns_powder.lmnr", without_line("REPLACE_FILES")), "before": ["laminar zns_powder.lmnr"],
     "run": "laminar zns_powder.lmnr", "files": ["zns_powder1.out", "zns_powder2.out", "zns_powder2.dat"],
     "absent": ["zns_powder.out"]},
    {"page": "docs/laminar.md", "shown": "in `job.sadp`", "example": "laminar_zns", "run": "laminar zns_sadp.lmnr",
     "files": ["zns_sadp.out", "zns_sadp.sadp"]},
    {"page": "docs/modalis.md", "shown": "**modalis** reads the job `code.vdf` when it exists", "example": "modalis",
     "run": "modalis nio_sites.vdf", "files": ["nio_sites.bsr", "nio_sites.qd"]},
    {"page": "docs/orbicon.md", "shown": "the full list of its operators on the screen or in\n`symoper.dat`",
     "example": "orbicon", "run": "orbicon", "keyboard": "1\n2\nP 21/c\nF\n\n0\n0\n", "files": ["symoper.dat"],
     "has": [("-x,y+1/2,-z+1/2", "symoper.dat")]},
    {"page": "docs/orbilat.md", "shown": "Export Plot writes `code.ps` or `code.svg` beside the job", "example": "orbilat",
     "written": {"export.txt": "menu 40007\nfile pbso4.vdf\nmenu 40008\nmenu 40009\nmenu 40113\n"},
     "run": "orbilat -scripted -script=export.txt", "codes": ["pbso4"], "files": ["pbso4.ps", "pbso4.svg"]},
    {"page": "examples/orbilat/README.md", "shown": "`find_cell.txt` is a kit script standing in for the user",
     "example": "orbilat", "run": "orbilat -scripted -script=find_cell.txt",
     "quoted": [(" -> Cell #   1:    5.430   7.120  19.136   90.00   88.34   90.00  RFactor:   0.0000  Cell-Type: "
                 "Orthorhombic, B-centred cell", "screen")]},
    {"page": "examples/orbilat/README.md", "shown": "Export Plot writes `pbso4.ps` and `pbso4.svg` beside the job",
     "example": "orbilat", "written": {"export.txt": "menu 40007\nfile pbso4.vdf\nmenu 40008\nmenu 40009\nmenu 40113\n"},
     "run": "orbilat -scripted -script=export.txt", "files": ["pbso4.ps", "pbso4.svg"]},
    {"page": "examples/importa/README.md", "shown": "A `titania.pcr` already there is kept as `titania.pcr.bak` (the "
     "screen says so)", "example": "importa", "before": ["importa titania.buf"], "run": "importa titania.buf",
     "files": ["titania.pcr", "titania.pcr.bak"],
     "has": [(" => The existing titania.pcr is kept as titania.pcr.bak", "screen")]},
    {"page": "examples/pbso4_thermion/README.md", "shown": "for a viewer file `pbso4.qst` rewritten at each new best",
     "example": "pbso4_thermion",
     "edit": ("pbso4.vdf", lambda page, job: job + re.search(r"`(QST_CMD [^`]*)`", page).group(1) + "\n"),
     "run": "thermion pbso4", "files": ["pbso4.qst"], "has": [(" conn S O 0.0 1.8", "pbso4.qst")]},
    {"page": "docs/wavefind.md", "shown": "wavefind satellites", "example": "wavefind", "run": "wavefind satellites",
     "files": ["satellites.kup"],
     "quoted": [(" =>  Best R-factor:  0.0010 %  for propagation vector: ", "satellites.kup"),
                ("k  = (  0.0000  0.0000  0.3000)", "satellites.kup")]},
]


# A page names the files of a job by a placeholder for its code
# (`code.out`, `job_pdf.out`, qd2k's `data.dat` and `logname.log`): it
# stands for the code of each run of the page.
PLACEHOLDERS = ("code", "job", "file", "input", "data", "logname")
FILE_NAME = re.compile(r"`([A-Za-z0-9_.-]+\.[A-Za-z][A-Za-z0-9]*)`")

# Files a page names that no run of this test writes or reads, with why.
NOT_RUN = {
    ("docs/mapdens.md", "job.enl"): "a link file of mapdens' isosurface view, written by its user",
    ("docs/importa.md", "code.dat"): "the data file the new control file names, the user's",
    ("docs/nanopair.md", "job999.vdf"): "the last of the numbered copies",
    ("docs/nanopair.md", "job_NP01.prf"): "a job of several patterns",
    ("docs/nanopair.md", "job_NP02.prf"): "a job of several patterns",
    ("docs/nanopair.md", "job_dist_sharp.out"): "a job that sharpens and lists its pairs",
    ("docs/nanopair.md", "pdf_pairs.dat"): "the pair list of a PAIRFILE line without a name",
    ("docs/nanopair.md", "pdf_pattern.dat"): "the observed curve of a PDFGETFILE line without a name",
    ("docs/nkadix.md", "quandrel.dim"): "the dimension file of the suite",
    ("docs/runfetch.md", "000501.Z"): "a run kept compressed",
    ("docs/runfetch.md", "code.buf"): "a command line of more than five files",
    ("docs/runfetch.md", "code_000501.xys"): "a run written alone, by its number",
    ("docs/runfetch.md", "ubfrom.raf"): "the UB matrix of a single-crystal instrument",
    ("docs/wqd2k.md", "quandrel.tmp"): "the stop file its user writes",
    ("docs/qdtoolbar.md", "code1.qst"): "the viewer file of phase 1, pbso41.qst of the run",
    ("docs/qd2k.md", "job_2.fou"): "the map reflections of pattern 2 of a run of several patterns with Fou",
    ("docs/qd2k.md", "job_2.inp"): "the map program's control file of pattern 2 of a run of several patterns",
    ("docs/qd2k.md", "job.bac"): "a background file of the user's, read when Nba asks for one",
    ("docs/qd2k.md", "data.bac"): "a background file of the user's, read when Nba asks for one",
    ("docs/qd2k.md", "job.shp"): "the shape of profile 8, the user's",
    ("docs/qd2k.md", "global.shp"): "the shape of profile 8, the user's",
    ("docs/qd2k.md", "d.dat"): "the code of a series, whose files d5.dat and d12.dat a run reads",
    ("docs/qd2k.md", "run.xy"): "the code of a series, whose file run1.xy a run reads",
    ("README.md", "PIR_data.txt"): "the suite's data",
    ("README.md", "data.sfc"): "the suite's data",
    ("README.md", "quandrel.dim"): "the suite's data",
    ("README.md", "pbso4.png"): "the picture of the README's gnuplot lines",
    ("README.md", "test.sh"): "the script of CI",
}


# What an example README names that its runs do not write or read: its
# inline commands run in another example's copy, and names that are none of
# its runs', with why. A README's other claims are runs of RUNS.
README_ELSEWHERE = {
    ("plotter", "qd2k pbso4 neutron.dat"): "pbso4",
}
README_LEFT = {
    ("absentia", "smtbx/regression/test_data/thpp.hkl"): "the reflection file's origin, another project's",
    ("redux", "smtbx/regression/test_data/thpp.hkl"): "the reflection file's origin, another project's",
    ("redux", "thpp.ins"): "the structure file of the reflections' origin, another project's",
    ("importa", "titania.dat"): "the pattern the new control file names, the user's",
    ("wqd2k", "quandrel.tmp"): "the stop file its user writes",
    ("pbso4", "pbso4.png"): "the picture of scripts/run-example.sh (gnuplot)",
    ("pbso4_resolution", "pbso4.spr"): "written by the profile-matching copy of its test",
    ("qd_studio", "pbso41.qst"): "the viewer file the refinement of examples/pbso4 writes, this one's start",
    ("qd_studio", "data/Html"): "the help folder of the installed suite",
    ("pbso4_thermion", "VESTA"): "the viewer a scene is written for, no keyword",
    ("cu_quad_flipping", "job_dens.pgrid"): "the grid of the job of the test it names",
}
EXAMPLE_NAMED = re.compile(r"\bexamples/([\w-]+)")
SPAN = re.compile(r"`([^`]+)`")
BARE_EXTENSION = re.compile(r"\.[A-Za-z][A-Za-z0-9]*")
TEST_NAME = re.compile(r"(Example|Docs|Install|Build)\.\S+$")
SOURCE_FILE = re.compile(r"[\w-]+\.(cpp|hpp|py)$")
KEYWORD = re.compile(r"(?<![\w.-])[A-Z][A-Z0-9_-]*[A-Z0-9_](?![\w-]|\.\w)")


def code_blocks(text):
    """The README's indented code blocks, each the list of its lines."""
    blocks, previous_blank = [], True
    for line in text.splitlines():
        if line.startswith("    ") and line.strip() and (blocks and not previous_blank or previous_blank):
            if previous_blank:
                blocks.append([])
            blocks[-1].append(line.strip())
            previous_blank = False
        else:
            if line.strip() and blocks and not previous_blank:
                blocks.append([])  # a text line ends the block
            previous_blank = not line.strip()
    return [b for b in blocks if b]


def prose(text):
    """The README without its code blocks."""
    blocks = set(code_lines(text))
    return "\n".join(l for l in text.splitlines() if not (l.startswith("    ") and l.strip() in blocks))


def page_keywords(root):
    """The keywords of each page's tables: the first word of each span in
    backticks of their first column."""
    out = {}
    for page in glob.glob(os.path.join(root, "docs", "*.md")):
        words = set()
        for line in open(page, encoding="utf-8"):
            if line.startswith("|") and not set(line.strip()) <= set("|-: "):
                words |= {span.split()[0] for span in SPAN.findall(line.split("|")[1]) if span.split()}
        out[os.path.relpath(page, root)] = words
    return out


def readme_programs(text, commands, programs):
    """The programs a README's commands run."""
    names = set()
    for command in commands:
        for word in re.split(r"[\s;&|()]+", command):
            name = os.path.basename(word.strip("'"))
            if name in programs:
                names.add(name)
    names |= {a for span in re.findall(r"`[^`]*run[\w]*\.sh((?: <[^<>`]+>)+)`", text)
              for a in re.findall(r"<([^<>]+)>", span) if a in programs}
    return names


def is_command(line, programs):
    first = line.split()[0]
    return first in SHELL_WORDS or first in programs or re.match(r"build[\w-]*/", first) or \
        first.startswith("examples/")


def inline_commands(example, text, programs, windowed, places):
    """The commands a README names inline, to run where its code blocks left
    off: windowed ones on the scripted view, a redirection kept."""
    commands = []
    for span in SPAN.findall(prose(text)):
        span = " ".join(span.split())
        words = span.split()
        if len(words) < 2 or words[0] not in programs or "<" in words[1] or (example, span) in README_ELSEWHERE:
            continue
        line = span
        if words[0] in windowed and "-script" not in span and "-dialogue" not in span:
            line += " -scripted -script=" + places["empty_script"]
        commands.append("( %s )" % line if ">" in line else line)
    return commands


def shown_output(text, programs):
    """The output a README's code blocks show: (number of the command before
    it, counting the blocks' commands from 0, line)."""
    out, count = [], -1
    for block in code_blocks(text):
        for line in block:
            if is_command(line, programs):
                count += 1
            elif count >= 0:
                out.append((count, line))
    return out


def readme_names(text):
    """The files a README names in backticks: (name, what) with what "file",
    "test" (a test of the build), "tree" (a path), "ending" (a bare ending:
    a file of it) or "pattern" (a name with <code> in it: a file of any
    code there)."""
    names = []
    for span in SPAN.findall(prose(text)):
        if any(c.isspace() for c in span):
            continue
        if TEST_NAME.match(span):
            names.append((span, "test"))
        elif "/" in span:
            names.append((span.rstrip("/"), "tree"))
        elif FILE_NAME.fullmatch("`%s`" % span):
            names.append((span, "file"))
        elif FILE_NAME.fullmatch("`%s`" % re.sub(r"<[\w ]+>", "x", span)):
            names.append((re.sub(r"<[\w ]+>", "*", span), "pattern"))
        elif BARE_EXTENSION.fullmatch(span):
            names.append((span, "ending"))
    return names


def tree_file(root, build, example, name, found):
    """Whether a path a README names is there: in the suite folder
    ($QUANDREL/), the build (a build folder, <build>), the home of its runs
    ($HOME/), the example's folder or the tree; <...> stands for any name."""
    name = re.sub(r"^[A-Z_]+=", "", name)
    if name.startswith("$HOME/"):
        return os.path.basename(name) in found
    name = re.sub(r"^\$QUANDREL/", "<build>/data/", name)
    name = re.sub(r"^(build[\w-]*|<build>)/", build.replace("\\", "/") + "/", name)
    name = re.sub(r"<[^<>]+>", "*", name)
    return any(glob.glob(os.path.join(base, name)) for base in (os.path.join(root, "examples", example), root))


def readme_scratch(root, build, base, example, text, programs):
    """The scratch tree of a README: its places, the examples it names, the
    paths of the tree its commands name, and the build's suite folder."""
    places = {k: os.path.join(base, k) for k in ("work", "tmp", "home")}
    places["root"] = os.path.join(base, "quandrel")
    places["empty_script"] = os.path.join(base, "empty.script")
    for k in ("work", "tmp", "home", "root"):
        os.makedirs(places[k])
    open(places["empty_script"], "w").close()
    for name in {example} | set(EXAMPLE_NAMED.findall(text)):
        if os.path.isdir(os.path.join(root, "examples", name)):
            shutil.copytree(os.path.join(root, "examples", name), os.path.join(places["root"], "examples", name),
                            symlinks=True)
    for line in code_lines(text):
        for word in line.split()[1:]:
            path = os.path.join(root, word)
            if "/" in word and not word.startswith(("examples/", "/")) and os.path.exists(path):
                target = os.path.join(places["root"], word)
                if os.path.isdir(path):
                    shutil.copytree(path, target)
                else:
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    shutil.copyfile(path, target)
    os.symlink(os.path.join(build, "data"), os.path.join(places["root"], "data"))
    return places


def run_example_readme(root, build, env, scratch, example, programs, windowed, tests):
    """The problems of one example's README, and the programs it runs."""
    page = "examples/%s/README.md" % example
    text = open(os.path.join(root, page), encoding="utf-8").read()
    base = os.path.join(scratch, "readme-" + example)
    places = readme_scratch(root, build, base, example, text, programs)
    commands = readme_commands(example, text, programs, windowed, places, build=build)
    problems = [note for c, note in commands if note]
    blocks = [c for c, _ in commands if c]
    runnable = blocks + inline_commands(example, text, programs, windowed, places)
    run_env = dict(env, TMPDIR=places["tmp"], QT_QPA_PLATFORM="offscreen")
    run_env["PATH"] = os.pathsep.join(sorted({os.path.dirname(p) for p in programs.values()}) + [env["PATH"]])
    results = run_readme(example, [(c, None) for c in runnable], run_env, places) if runnable else []
    for command, status, screen in results:
        if status != 0:
            problems.append("%s: status %d\n%s" % (command, status, screen[-1500:]))
    # Its other claims are runs of RUNS, whose files count as its runs'.
    cases = [c for c in RUNS if c["page"] == page]
    quoted = [folded(t) for c in cases for t, _ in c.get("quoted", [])]
    # The output shown after a command is its own or one that a run quotes.
    for index, line in shown_output(text, programs):
        if index < len(blocks) and folded(line) not in folded(results[index][2]) and folded(line) not in quoted:
            problems.append("%s does not print %r" % (results[index][0], line))
    for (where, command), elsewhere in README_ELSEWHERE.items():
        if where == example:
            work = os.path.join(base, "elsewhere")
            shutil.copytree(os.path.join(root, "examples", elsewhere), work)
            words = command.split()
            run = subprocess.run([programs[words[0]]] + words[1:], cwd=work, env=run_env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            if run.returncode != 0:
                problems.append("%s in examples/%s: status %d" % (command, elsewhere, run.returncode))
    # The files of its runs: everything below its scratch tree.
    found = set(os.listdir(os.path.join(build, "data")))
    for case in cases:
        found |= case_files(root, case)[0]
    for folder, _, files in os.walk(base):
        found |= set(files)
    for name, what in readme_names(text):
        if (example, name) in README_LEFT:
            continue
        if what == "test":
            there = name in tests
        elif what == "tree":
            there = tree_file(root, build, example, name, found)
        elif what == "ending":
            there = any(f.endswith(name) for f in found)
        elif what == "pattern":
            there = any(fnmatch.fnmatchcase(f, name) for f in found)
        else:
            there = name in found or (name.startswith("_") and any(f.endswith(name) for f in found)) or \
                (SOURCE_FILE.match(name) and name in sources(root))
        if not there:
            problems.append("names %s, which %s" % (name, {"test": "is no test of the build",
                                                          "tree": "is no file of the tree"}.get(
                                                              what, "no run writes or reads")))
    return problems, readme_programs(text, runnable, programs)


def sources(root):
    """The names of the tree's source files."""
    if not hasattr(sources, "names"):
        listed = subprocess.run(["git", "ls-files"], cwd=root, stdout=subprocess.PIPE, text=True).stdout
        sources.names = {os.path.basename(f) for f in listed.split()}
    return sources.names


def check_readme_keywords(root, example, ran, keywords, page_of):
    """The keywords of the programs' pages a README names that the pages
    of the programs it runs do not show."""
    text = prose(open(os.path.join(root, "examples", example, "README.md"), encoding="utf-8").read())
    own = set().union(*[keywords[page_of[p]] for p in ran if p in page_of]) if ran else set()
    if not own:
        return []
    every = set().union(*keywords.values())
    return ["names %s, which no page of %s shows" % (word, ", ".join(sorted(ran)))
            for word in sorted(set(KEYWORD.findall(text)))
            if word in every and word not in own and (example, word) not in README_LEFT]


def case_files(root, case):
    """The files a run reads or writes, and the codes of its jobs."""
    names = set(case.get("files", [])) | set(case.get("absent", []))
    names |= {where for _, where in case.get("quoted", []) + case.get("has", []) + case.get("lacks", [])}
    names |= {target for _, target in case.get("copies", []) + case.get("also", [])}
    names |= set(case.get("written", {})) | set(case.get("from_page", {}))
    names |= set(os.listdir(os.path.join(root, "examples", case["example"])))
    names |= {os.path.basename(n) for n in names}
    codes = set(case.get("codes", []))
    for word in case["run"].split()[1:]:
        if not word.startswith("-") and word != "<":
            codes.add(os.path.splitext(os.path.basename(word))[0])
    return names, codes


def check_page_files(root, page, cases):
    """The files a page names that none of its runs writes or reads."""
    names, codes = set(), set()
    for case in cases:
        n, c = case_files(root, case)
        names |= n
        codes |= c
    problems = []
    for name in sorted(set(FILE_NAME.findall(open(os.path.join(root, page), encoding="utf-8").read()))):
        forms = {name}
        for placeholder in PLACEHOLDERS:
            if re.match(placeholder + r"(?=[._0-9])", name):
                forms |= {code + name[len(placeholder):] for code in codes}
        # A name that starts with "_" is the end of the names of its kind.
        suffix = name.startswith("_") and any(n.endswith(name) for n in names)
        if not forms & names and not suffix and (page, name) not in NOT_RUN:
            problems.append("%s names %s, which no run writes or reads" % (page, name))
    return problems


def page_lines(root):
    """(page, line) of every code-block line that starts with a program."""
    programs = set(os.listdir(os.path.join(root, "programs")))
    out = []
    for page in sorted(glob.glob(os.path.join(root, "docs", "*.md"))) + [os.path.join(root, "README.md")]:
        rel = os.path.relpath(page, root)
        for line in code_lines(open(page, encoding="utf-8").read()):
            if line.split()[0] in programs:
                out.append((rel, line))
    return out


def program(build, name):
    return os.path.join(build, "programs", name, name)


def folded(text):
    return " ".join(text.split())


def usage_lines(text, name):
    """The usage lines of a --help text: the line after "usage: " and the
    lines below it that start with the program's name."""
    lines = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("usage: "):
            line = line[len("usage: "):]
        if line.split(" ", 1)[0] == name:
            lines.append(folded(line))
    return lines


def check_synopsis(build, env, line, words):
    name = line.split()[0]
    run = subprocess.run([program(build, name), "--help"], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    text = run.stdout.decode("latin-1")
    problems = [] if run.returncode == 0 else ["--help exits %d" % run.returncode]
    if words is None:
        if folded(line) not in usage_lines(text, name):
            problems.append("--help's usage lines are %r" % usage_lines(text, name))
    else:
        problems += ["--help does not name %r" % w for w in words if w not in text]
    return problems


def check_end_of_options(root, build, env):
    """Every program's --help says that "--" ends its options, and every page
    that shows a program's usage says it too: the number that do not."""
    failures = 0
    pages = {}
    for entry in SYNOPSES:
        pages.setdefault(entry[1].split()[0], set()).add(entry[0])
    for name, shown_on in sorted(pages.items()):
        run = subprocess.run([program(build, name), "--help"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        problems = [] if re.search(r"(?m)^ +-- ", run.stdout.decode("latin-1")) else \
            ["--help does not say that -- ends the options"]
        for page in sorted(shown_on):
            if "`--`" not in open(os.path.join(root, page), encoding="utf-8").read():
                problems.append("%s does not say that `--` ends the options" % page)
        print("%s %s: the end of the options" % ("FAIL" if problems else "ok  ", name))
        for p in problems:
            print("     " + p)
        failures += bool(problems)
    return failures


def check_run(root, build, env, scratch, case):
    page_text = open(os.path.join(root, case["page"]), encoding="utf-8").read()
    problems = []
    # A page wraps its lines: its texts are compared with the blanks folded.
    if folded(case["shown"]) not in folded(page_text):
        problems.append("the page no longer shows %r" % case["shown"])
    work = os.path.join(scratch, "%s-%d" % (case["example"], len(os.listdir(scratch))))
    shutil.copytree(os.path.join(root, "examples", case["example"]), work)
    # Files of other examples (example, name), or of the tree (path, name).
    for source, name in case.get("also", []):
        path = os.path.join(root, source) if "/" in source else os.path.join(root, "examples", source, name)
        shutil.copyfile(path, os.path.join(work, name))
    for source, name in case.get("copies", []):
        shutil.copyfile(os.path.join(work, source), os.path.join(work, name))
    written = dict(case.get("written", {}))
    written.update({name: make(page_text) for name, make in case.get("from_page", {}).items()})
    for name, text in written.items():
        os.makedirs(os.path.dirname(os.path.join(work, name)), exist_ok=True)
        open(os.path.join(work, name), "w").write(text)
    if "edit" in case:
        name, edit = case["edit"]
        path = os.path.join(work, name)
        text = edit(page_text, open(path).read())
        open(path, "w").write(text)
    # The keyboard of "program ... < file" is the file; every run has a home
    # of its own, the work folder, and the programs of "path" on its path.
    words = case["run"].split()
    keyboard = case.get("keyboard", "").encode()
    if len(words) > 2 and words[-2] == "<":
        keyboard = open(os.path.join(work, words[-1]), "rb").read()
        words = words[:-2]
    run_env = dict(env, HOME=work)
    run_env["PATH"] = os.pathsep.join([os.path.dirname(program(build, p)) for p in case.get("path", [])] +
                                      [env.get("PATH", "")])
    for before in case.get("before", []):
        pre = before.split()
        subprocess.run([program(build, pre[0])] + pre[1:], cwd=work, env=run_env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    run = subprocess.run([program(build, words[0])] + words[1:], cwd=work, env=run_env, input=keyboard,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    screen = run.stdout.decode("latin-1")
    if run.returncode != case.get("status", 0):
        problems.append("exit status %d, not %d" % (run.returncode, case.get("status", 0)))

    def text_of(where):
        if where == "screen":
            return screen
        path = os.path.join(work, where)
        return open(path, encoding="latin-1").read() if os.path.exists(path) else ""

    problems += ["%s is not written" % f for f in case.get("files", []) if not os.path.exists(os.path.join(work, f))]
    problems += ["%s is written" % f for f in case.get("absent", []) if os.path.exists(os.path.join(work, f))]
    for text, where in case.get("quoted", []):
        if folded(text) not in folded(page_text):
            problems.append("the page does not quote %r" % text)
    for text, where in case.get("quoted", []) + case.get("has", []):
        if text not in text_of(where):
            problems.append("%s lacks %r" % (where, text))
    for text, where in case.get("lacks", []):
        if text in text_of(where):
            problems.append("%s holds %r" % (where, text))
    if problems:
        problems.append("screen:\n" + screen[-2000:])
    return problems


def main():
    root, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    k, n = part_of(sys.argv[2:])
    env = dict(os.environ, QUANDREL=os.path.join(build, "data"))
    env.pop("DISPLAY", None)
    pass_over_library_blocks(env, root)
    failures = 0 if k == 1 else check_runs(root, build, env, k, n)
    if k != 1:
        return 1 if failures else 0
    synopses = {(entry[0], entry[1]): entry[2] if len(entry) > 2 else None for entry in SYNOPSES}
    shown = {(c["page"], c["run"]) for c in RUNS} | {(c["page"], c["shown"]) for c in RUNS}
    for page, line in page_lines(root):
        if (page, line) in synopses:
            problems = check_synopsis(build, env, line, synopses[(page, line)])
        elif (page, line) in shown:
            continue
        else:
            problems = ["neither a synopsis nor a run of this test"]
        print("%s %s: %s" % ("FAIL" if problems else "ok  ", page, line))
        for p in problems:
            print("     " + p)
        failures += bool(problems)
    failures += check_end_of_options(root, build, env)
    # Every program has its usage on a page.
    shown = {entry[1].split()[0] for entry in SYNOPSES}
    for name in sorted(os.listdir(os.path.join(root, "programs"))):
        if os.path.exists(os.path.join(root, "programs", name, "main.cpp")) and name not in shown:
            print("FAIL %s: no page shows its usage" % name)
            failures += 1
    # Every page has its runs, and every file it names is one of theirs;
    # the README's program lines name the files of the pages' runs.
    pages = sorted(os.path.relpath(p, root) for p in glob.glob(os.path.join(root, "docs", "*.md")))
    pages = [p for p in pages if p not in ("docs/architecture.md", "docs/conventions.md")] + ["README.md"]
    for page in pages:
        cases = RUNS if page == "README.md" else [c for c in RUNS if c["page"] == page]
        problems = [] if cases else ["no run of this test"]
        problems += check_page_files(root, page, cases)
        print("%s %s: its runs" % ("FAIL" if problems else "ok  ", page))
        for p in problems:
            print("     " + p)
        failures += bool(problems)
    failures += check_runs(root, build, env, k, n)
    return 1 if failures else 0


def check_runs(root, build, env, k, n):
    """The pages' runs and the examples' READMEs of part k of n, their
    problems printed: the number that fail."""
    failures = 0
    with tempfile.TemporaryDirectory(prefix="qs-docs-") as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        # The READMEs run three at a time while the pages' runs go on.
        readmes = start_readmes(root, build, env, os.path.join(scratch, "readmes"), pool, k, n)
        for case in RUNS[k - 1::n]:
            problems = check_run(root, build, env, scratch, case)
            print("%s %s: %s" % ("FAIL" if problems else "ok  ", case["page"], case["run"]))
            for p in problems:
                print("     " + p)
            failures += bool(problems)
        failures += finish_readmes(root, readmes)
    return failures




def start_readmes(root, build, env, scratch, pool, k=1, n=1):
    """Starts the run of every example README of part k of n (by its place
    in the examples' name order), those whose commands say they take long
    first: (example, its run) in the order of the examples."""
    os.makedirs(scratch)
    programs = {name: program(build, name) for name in os.listdir(os.path.join(root, "programs"))
                if os.path.exists(program(build, name))}
    windowed = windowed_programs(programs, env)
    listed = subprocess.run(["ctest", "-N"], cwd=build, stdout=subprocess.PIPE, text=True).stdout
    tests = set(re.findall(r"Test +#\d+: (\S+)", listed))
    examples = sorted(e for e in os.listdir(os.path.join(root, "examples"))
                      if os.path.isfile(os.path.join(root, "examples", e, "README.md")))[k - 1::n]

    def slow(example):
        return re.search(r"#\s+about", open(os.path.join(root, "examples", example, "README.md")).read()) is None

    def text_of(example):
        return open(os.path.join(root, "examples", example, "README.md"), encoding="utf-8").read()

    for e in [e for e in examples if left_out_here(text_of(e))]:
        print("--   examples/%s/README.md: left out under the sanitizers (a command takes %d s or more)" %
              (e, SLOW_SECONDS))
        examples.remove(e)
    runs = {e: pool.submit(run_example_readme, root, build, env, scratch, e, programs, windowed, tests)
            for e in sorted(examples, key=slow)}
    return [(e, runs[e]) for e in examples]


def finish_readmes(root, readmes):
    """The problems of every README, printed: the number that fail."""
    keywords = page_keywords(root)
    page_of = {entry[1].split()[0]: entry[0] for entry in SYNOPSES}
    failures = 0
    for example, run in readmes:
        problems, ran = run.result()
        problems += check_readme_keywords(root, example, ran, keywords, page_of)
        print("%s examples/%s/README.md" % ("FAIL" if problems else "ok  ", example))
        for p in problems:
            print("     " + p)
        failures += bool(problems)
    return failures


if __name__ == "__main__":
    sys.exit(main())
