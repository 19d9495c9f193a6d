#!/usr/bin/python3
"""Runs the commands that the pages of docs/ and the README show, as they
are written there, on copies of the examples, and fails when a page and its
program disagree.

Every line of a page's code blocks that starts with a program name must be
in one of two tables: SYNOPSES, a usage line, which must be one of the usage
lines of the program's --help as it is written (and --help must exit 0); or
RUNS, a command that is run.
A run names the page, the text that must stand in the page as written, the
example folder it runs in, the files added to the copy (copies of its
files under other names, texts), the command (the page's job code replaced
by the example's), its keyboard, the exit status, the files it must write and must
not write, and quoted texts that must stand in the page and in what the
program wrote (its screen or a file). A page line in neither table fails the
test: a new command on a page gets its run here.

Usage: docs_commands_test.py <source tree> <build folder>"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from install_readme_test import code_lines  # noqa: E402

# Page and usage line (whole, as on the page): the line must be one of the
# usage lines the program's --help prints, word for word (blanks between the
# words folded). runfetch's usage is a text of its own: its page's lines
# give the words that text must hold.
SYNOPSES = [
    ("docs/absentia.md", "absentia [keyword-file] [view options]"),
    ("docs/densyn.md", "densyn [input [output]]"),
    ("docs/laminar.md", "laminar [file.lmnr]"),
    ("docs/laminar.md", "laminar file.cif layers thickness"),
    ("docs/modalis.md", "modalis [code[.smb | .vdf]]"),
    ("docs/modalis.md", "gmodalis [file.smb] [view options]"),
    ("docs/modalis.md", "gmodalis -dialogue"),
    ("docs/nanopair.md", "nanopair [job[.vdf] [calc | calcp | new]]"),
    ("docs/nkadix.md", "nkadix [file.pcr] [view options]"),
    ("docs/qd2k.md", "qd2k job [data] [lprompt | logname] [-threads=N]"),
    ("docs/qd2k.md", "qd2k seq|cyc job data first last [flags] [n] [start] [-temp file]"),
    ("docs/qd2k.md", "qd2k          (asks for the job code)"),
    ("docs/qd_studio.md", "qd_studio [file[.qst | .vdf]] [view options]"),
    ("docs/redux.md", "redux [code[.red]]"),
    ("docs/redux.md", "gredux [code | file.red] [view options]"),
    ("docs/runfetch.md", "runfetch -ins instrument -dir folder -num first [last [step]] [options]",
     ["-ins", "-dir", "-num"]),
    ("docs/runfetch.md", "runfetch -fil instructions", ["-fil"]),
    ("docs/runfetch.md", "runfetch                  (prints the usage)", ["RUNFETCH PROGRAM"]),
    ("docs/spectrel-2006.md", "spectrel-2006 [file [width height]] [view options]"),
    ("docs/thermion.md", "thermion [code[.vdf]]"),
    ("docs/valenz.md", "valenz [code[.vdf | .cif]]"),
    ("docs/wavefind.md", "wavefind [file[.sat]]"),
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
    {"page": "docs/qd2k.md", "shown": "qd2k seq pbso4", "example": "pbso4", "run": "qd2k seq pbso4",
     "status": 1, "quoted": [("==> Error in command line! cmd_line=pbso4", "screen")]},
    {"page": "docs/qd2k.md", "shown": "qd2k pbso4 neutron.dat lprompt", "example": "pbso4",
     "run": "qd2k pbso4 neutron.dat lprompt", "files": ["pbso4.out"], "absent": ["lprompt.log"],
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
     "files": ["pbso4_1.dis", "pbso4_1.vdf", "pbso4_1_sum.bvs", "VDLO_Restraints_1.tpcr"],
     "absent": ["pbso4_1_dis.cif"],
     "has": [("Bond-valence and coordination of atom: Pb", "pbso4_1.dis"), ("Atom Pb     PB+2", "pbso4_1.vdf")],
     "lacks": [("Distances less than", "pbso4.out"), ("finished in error", "pbso4_1.dis")],
     "quoted": [("PB+2", "pbso4_1.vdf")]},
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
    {"page": "docs/modalis.md", "shown": "(P -1 has (1/2,0,0), not (-1/2,0,0) or\n(3/2,0,0))",
     "example": "gmodalis", "run": "gmodalis -dialogue", "keyboard": "P -1\n-0.5 0 0\nFI\n", "status": 1,
     "absent": ["smb_file.smb"],
     "has": [("it holds those of the equivalent k = (0.5000,0.0000,0.0000)", "screen")]},
    {"page": "docs/modalis.md", "shown": "`gmodalis -dialogue`", "example": "gmodalis", "run": "gmodalis -dialogue",
     "keyboard": "P -1\n0.5 0 0\nFI\n\n", "files": ["smb_file.smb"],
     "has": [("FULL_GROUP_IR", "smb_file.smb")]},
    {"page": "docs/thermion.md", "shown": "thermion pbso4", "example": "pbso4_thermion", "run": "thermion pbso4",
     "files": ["pbso4.out", "pbso4_sol.vdf", "pbso4_gen.cif", "pbso4.vesta"], "absent": ["pbso4.qst"],
     "quoted": [(" => Best configuration found by Simulated Annealing", "screen"),
                (" => Press <Enter> to finish ...", "screen")]},
    {"page": "docs/thermion.md", "shown": "is written on several `vary` lines, as above", "example": "pbso4_thermion",
     "edit": ("pbso4.vdf", thermion_vary), "run": "thermion pbso4", "files": ["pbso4_sol.vdf"],
     "has": [("X_O3", "pbso4.out")]},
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
    {"page": "docs/wavefind.md", "shown": "wavefind satellites", "example": "wavefind", "run": "wavefind satellites",
     "files": ["satellites.kup"],
     "quoted": [(" =>  Best R-factor:  0.0010 %  for propagation vector: ", "satellites.kup"),
                ("k  = (  0.0000  0.0000  0.3000)", "satellites.kup")]},
]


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


def check_run(root, build, env, scratch, case):
    page_text = open(os.path.join(root, case["page"]), encoding="utf-8").read()
    problems = []
    # A page wraps its lines: its texts are compared with the blanks folded.
    if folded(case["shown"]) not in folded(page_text):
        problems.append("the page no longer shows %r" % case["shown"])
    work = os.path.join(scratch, "%s-%d" % (case["example"], len(os.listdir(scratch))))
    shutil.copytree(os.path.join(root, "examples", case["example"]), work)
    for source, name in case.get("copies", []):
        shutil.copyfile(os.path.join(work, source), os.path.join(work, name))
    for name, text in case.get("written", {}).items():
        open(os.path.join(work, name), "w").write(text)
    if "edit" in case:
        name, edit = case["edit"]
        path = os.path.join(work, name)
        text = edit(page_text, open(path).read())
        open(path, "w").write(text)
    words = case["run"].split()
    run = subprocess.run([program(build, words[0])] + words[1:], cwd=work, env=env,
                         input=case.get("keyboard", "").encode(), stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=120)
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
    env = dict(os.environ, QUANDREL=os.path.join(build, "data"))
    env.pop("DISPLAY", None)
    failures = 0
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
    with tempfile.TemporaryDirectory(prefix="qs-docs-") as scratch:
        for case in RUNS:
            problems = check_run(root, build, env, scratch, case)
            print("%s %s: %s" % ("FAIL" if problems else "ok  ", case["page"], case["run"]))
            for p in problems:
                print("     " + p)
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
