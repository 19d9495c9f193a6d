"""The jobs of the sweep (sweep.py): how each program reads the input files
of the examples and the test fixtures. The examples' jobs are found in
their READMEs (example_jobs), each as the README runs it; the fixtures'
jobs are made by rule, each file of a kind read by the program that reads
that kind."""
import glob
import os
import re
import shlex
import subprocess
import tempfile


# The extensions of the files of measured reflections.
REFLECTION_LISTS = (".int", ".hkl")


class Job:
    """A run of a program: files [(source path, name in the work folder)],
    its arguments and keyboard (a file of the folder, or none), the files
    whose numbers are swept (all of them unless swept is given), those read
    in fixed columns, and texts of result lines left out of the comparison
    (a program's own clock). Files the job writes itself (a kit script of
    the sweep's) are given as written {name: text}, never swept; edits
    {name: function of the text} change a file of the tree as the job
    runs it (a copy of a control file reading another layout); shell_edits
    are commands (argument vectors, a README's "sed -i ...") run in the
    folder before the job. A job found in an example's README (found) has
    its files swept where its clean run opens them to read, and the program
    lines before it (steps) are run before it when its run on its files
    alone fails or reads none of them; seconds is the time its README gives
    it ("# about 15 s"), by which a slow job's runs are sampled. The files
    of a kind its program reads in fixed columns (FIXED_COLUMNS) are fixed
    whatever job carries them."""

    def __init__(self, name, program, files, args=(), stdin=None, env=None, swept=None, fixed=(),
                 varying=(), group=None, timeout=60, written=None, edits=None, shell_edits=()):
        self.name, self.program = name, program
        self.files = [f if isinstance(f, tuple) else (f, os.path.basename(f)) for f in files]
        self.written = dict(written or {})
        self.edits = dict(edits or {})
        self.shell_edits = [list(e) for e in shell_edits]
        self.found = False
        self.steps = []
        # The files that are lists of measured reflections, where a line
        # written twice is a reflection measured twice.
        self.lists = {d for _, d in self.files if os.path.splitext(d)[1].lower() in REFLECTION_LISTS}
        self.args, self.stdin, self.env = list(args), stdin, dict(env or {})
        self.swept = set(swept) if swept is not None else {d for _, d in self.files}
        self.fixed = set(fixed) | set(fixed_columns(program, self.files))
        self.varying_bytes = [re.compile(v.encode()) for v in varying]
        self.group = group or program
        self.timeout = timeout
        # The seconds a run takes, where its README says so ("# about 30 s").
        self.seconds = None
        self.optional = False
        # Played by a kit script on the scripted view: a refusal is a box.
        self.windowed = "-scripted" in self.args
        # The files of a user's answers: the keyboard's, and a kit script
        # (the values it types into fields and the acts it plays).
        scripts = [a.split("=", 1)[1] for a in self.args if a.startswith("-script=")]
        self.answers = {n for n in [stdin] + scripts if n}

    def inputs(self, source):
        """The files of the run as they stand: {name in the folder: bytes}."""
        out = {}
        for src, dest in self.files:
            with open(os.path.join(source, src), "rb") as f:
                data = f.read()
            if dest in self.edits:
                data = self.edits[dest](data.decode("utf-8", "surrogateescape")).encode("utf-8", "surrogateescape")
            out[dest] = data
        for dest, text in self.written.items():
            out[dest] = text.encode()
        if self.shell_edits:
            out = edited(out, self.shell_edits)
        return out


def edited(files, commands):
    """The files {name: bytes} after the commands run in a folder of them."""
    with tempfile.TemporaryDirectory(prefix="qs-sweep-edit-") as work:
        for dest, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(work, dest)), exist_ok=True)
            with open(os.path.join(work, dest), "wb") as f:
                f.write(data)
        for argv in commands:
            subprocess.run(argv, cwd=work, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        out = {}
        for dest in files:
            with open(os.path.join(work, dest), "rb") as f:
                out[dest] = f.read()
        return out


# The files of an example's folder that are no input of its runs.
NOT_INPUTS = {"README.md", "SOURCE.md", "CMakeLists.txt"}
NOT_INPUT_EXTENSIONS = (".cpp", ".sh", ".py")
# The script a windowed program's line without one of its own is played
# with on the scripted view: none (the program opens its job and ends).
EMPTY_SCRIPT = "sweep_no_acts.txt"
# The kinds of file read in fixed columns, by the programs that read them
# so: the reflections of SHELX's HKLF layout (3I4, 2F8.2), and the plotter's
# profile files but for the layouts it reads free (FREE_LAYOUTS: a
# single-crystal file, a pair distribution's, a peak fit's), told by their
# second line as the plotter tells them.
FIXED_COLUMNS = {".hkl": {"redux", "gredux", "absentia"}, ".prf": {"spectrel-2006"}, ".xrf": {"spectrel-2006"}}
FREE_LAYOUTS = {".prf": (" Sin", "# R ", "xrft"), ".xrf": (" Sin", "# R ", "xrft")}


def fixed_columns(program, files):
    """The files [(source path, name in the work folder)] that the program
    reads in fixed columns: their names in the work folder."""
    out = []
    for src, dest in files:
        kind = os.path.splitext(dest)[1].lower()
        if program not in FIXED_COLUMNS.get(kind, ()):
            continue
        path = os.path.join(SOURCE, src)
        if kind in FREE_LAYOUTS and os.path.isfile(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                second = (f.readline(), f.readline())[1]
            if second.startswith(FREE_LAYOUTS[kind]):
                continue
        out.append(dest)
    return out


# The README lines of shell commands run in the folder before the lines
# after them (a copy's edit); the others (cp, cd, ls, cat) set the folder
# or show it.
EDITS = {"sed"}


def program_kinds(source):
    """The programs of the tree: {name: windowed}, a program being windowed
    when its qs_program call in programs/<name>/CMakeLists.txt says GUI or
    links the kit's Qt view."""
    out = {}
    for path in sorted(glob.glob(os.path.join(source, "programs", "*", "CMakeLists.txt"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in re.finditer(r"\bqs_program\(\s*([\w-]+)([^)]*)\)", text):
            out[m.group(1)] = re.search(r"\bGUI\b|\bplatform_kit_qt\b", m.group(2)) is not None
    return out


def said_seconds(line):
    """The seconds a README's command line says it takes ("# about 30 s",
    "# about a minute"), None when it says none."""
    said = re.search(r"#.*\babout (\d+) s\b|#.*\babout a (minute)\b", line)
    if not said:
        return None
    return 60 if said.group(2) else int(said.group(1))


def code_lines(text):
    """The lines of a README's indented code blocks, in order (the README
    commands test reads them so too)."""
    lines, previous_blank, in_block = [], True, False
    for line in text.splitlines():
        if line.startswith("    ") and line.strip() and (in_block or previous_blank):
            in_block = True
            lines.append(line.strip())
        elif line.strip():
            in_block = False
        previous_blank = not line.strip()
    return lines


def folder_files(source, folder):
    """The input files of an example's folder, its subfolders' too:
    [(source path, name in the work folder)]."""
    root = os.path.join(source, folder)
    out = []
    for here, dirs, names in os.walk(root):
        dirs.sort()
        for n in sorted(names):
            if n in NOT_INPUTS or n.endswith(NOT_INPUT_EXTENSIONS):
                continue
            path = os.path.join(here, n)
            out.append((os.path.relpath(path, source), os.path.relpath(path, root)))
    return out


class Line:
    """A program line of a README: its program, arguments, keyboard file
    and environment."""

    def __init__(self, program, args, stdin, env):
        self.program, self.args, self.stdin, self.env = program, args, stdin, env


def readme_line(words, kinds, copy_of, extra):
    """The program line of a README's command (its words, the environment
    assignments and xvfb-run before it taken off), its paths below the
    example's folder given as the work folder's names (a file of another
    example's folder is copied in: extra), a windowed program on the
    scripted view; None when the words are no program's."""
    env = {}
    while words and re.fullmatch(r"[A-Z_][A-Z0-9_]*=\S*", words[0]):
        k, v = words.pop(0).split("=", 1)
        env[k] = v
    if words and words[0] == "xvfb-run":
        words = words[1:]
        while words and words[0].startswith("-"):
            words = words[1:]
    if not words or words[0] not in kinds:
        return None
    program, args, stdin = words[0], [], None
    rest = iter(words[1:])
    for w in rest:
        if w == "<":
            stdin = next(rest, None)
            continue
        if w.startswith("-grab="):
            continue  # a picture of the screen, no input
        key, eq, value = w.partition("=") if w.startswith("-") else ("", "", w)
        prefix = f"examples/{copy_of}/"
        if value.startswith(prefix) or value.rstrip("/") == prefix.rstrip("/"):
            value = value[len(prefix):] or "{work}/"
        elif value.startswith("examples/") and "/" in value[len("examples/"):]:
            extra.append((value, os.path.basename(value)))
            value = os.path.basename(value)
        args.append(key + eq + value)
    if kinds[program]:
        if not any(a.startswith("-script=") for a in args):
            args += ["-script=" + EMPTY_SCRIPT]
        if "-scripted" not in args:
            args = ["-scripted"] + args
    return Line(program, args, stdin, env)


def readme_jobs(source, readme, kinds):
    """The jobs of an example: each program line of its README's code blocks,
    run on a copy of the folder it names (its own, or the one a line
    "cp -r examples/<folder> ..." copies), after the edits of the lines
    before it. The program lines before a job are run before it only when
    it needs what they write: a job whose run on the copy fails, or reads
    none of its files, is run after them (its steps, sweep.py)."""
    example = os.path.basename(os.path.dirname(readme))
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    copy_of, edits, before, out = example, [], [], []
    for raw in code_lines(text):
        line = re.sub(r"\s+#\s.*$", "", raw)
        said = said_seconds(raw)
        for part in line.split("&&"):
            try:
                words = shlex.split(part)
            except ValueError:
                continue
            if not words:
                continue
            if words[:2] == ["cp", "-r"] and len(words) == 4 and words[2].startswith("examples/"):
                copy_of, edits, before = words[2][len("examples/"):].strip("/"), [], []
                continue
            if words[0] in EDITS:
                edits.append(words)
                continue
            extra = []
            found = readme_line(words, kinds, copy_of, extra)
            if found is None:
                continue
            name = f"{example}/{found.program}({','.join(found.args)})"
            files = folder_files(source, "examples/" + copy_of) + extra
            written = {EMPTY_SCRIPT: ""} if any(a == "-script=" + EMPTY_SCRIPT for a in found.args) else {}
            job = Job(name, found.program, files, found.args, stdin=found.stdin, env=found.env, group=found.program,
                      written=written, shell_edits=list(edits))
            job.found = True
            job.steps = list(before)
            if said is not None:
                job.seconds = said
            before.append(found)
            out.append(job)
    return out


def example_jobs(source):
    """The jobs of every example, found in their READMEs, in a fixed order."""
    kinds = program_kinds(source)
    out = []
    for readme in sorted(glob.glob(os.path.join(source, "examples", "*", "README.md"))):
        out.extend(readme_jobs(source, readme, kinds))
    return out


# The plotter's commands and dialogs that its jobs' scripts play: open a
# pattern file (the file chooser, then the radio button of its format in
# the format dialog and OK, when its extension names none), save the
# profile as XY data (OK in its range dialog, the name), the peak fits'
# sub-menus (peaks on and off again, fitting on: the fit's commands are
# offered from there), load a .pik file and fit, Load IRF in the set-up
# dialog, and Exit.
PLOTTER_OPEN, PLOTTER_SAVE_XYS, PLOTTER_EXIT = 40014, 40209, 40005
PLOTTER_PEAKS_ON, PLOTTER_PEAKS_OFF, PLOTTER_FIT_ON, PLOTTER_LOAD_PIK = 40096, 40097, 40095, 40224
PLOTTER_LOAD_IRF, PLOTTER_OK = 1050, 1
PLOTTER_FORMAT_BUTTONS = [1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1599, 1601, 1600, 1602]
PLOTTER_EXPORT = "sweep.xys"
PLOTTER_SCRIPT = "sweep_acts.txt"


def plotter_script(*acts):
    return "\n".join(list(acts) + [f"menu {PLOTTER_SAVE_XYS}", f"press {PLOTTER_OK}", f"file {PLOTTER_EXPORT}",
                                   f"menu {PLOTTER_EXIT}"]) + "\n"


def plotter_job(name, files, acts, group, args=(), swept=None, fixed=()):
    """The plotter on the scripted view: the acts, then the profile saved as
    XY data and Exit."""
    return Job(name, "spectrel-2006", files, list(args) + ["-scripted", f"-script={PLOTTER_SCRIPT}"],
               group=group, swept=swept, fixed=fixed, written={PLOTTER_SCRIPT: plotter_script(*acts)})


def plotter_open(path, fmt=None):
    """The acts that open a pattern file, in the format of that number (1 ...
    14) when its extension names none."""
    acts = [f"menu {PLOTTER_OPEN}", f"file {os.path.basename(path)}"]
    if fmt:
        acts += [f"tick {PLOTTER_FORMAT_BUTTONS[fmt - 1]}", f"press {PLOTTER_OK}"]
    return acts


def plotter_fit(pik, irf):
    """The acts that load a .pik file and fit from it, the resolution file
    loaded in the set-up dialog (a fit that has not converged is not
    continued)."""
    return [f"menu {PLOTTER_PEAKS_ON}", f"menu {PLOTTER_PEAKS_OFF}", f"menu {PLOTTER_FIT_ON}",
            f"menu {PLOTTER_LOAD_PIK}", f"file {pik}", f"press {PLOTTER_LOAD_IRF}", f"file {irf}",
            f"press {PLOTTER_OK}", "box no"]


def plotter_examples():
    """The plotter on the profile file of its example: saved as XY data, and
    the peak fits from .pik files with the resolution files of the
    refinements, the fuzz corpus and the sweep's own."""
    prf = "examples/plotter/pbso4.prf"
    tof = "plotter/files/tests/data/c60.prf"
    pik_cw, pik_tof = "scripts/sweep/data/pbso4_two_peaks.pik", "fuzz/corpus/plotter_pik/tof.pik"
    out = [plotter_job("plotter/pbso4", [prf], [], "plotter", args=["pbso4.prf"])]
    # The sweep's own resolution file has the resolution kind after "ireso"
    # in its title, as a refinement's does.
    cw = ["scripts/sweep/data/pbso4_ireso.irf", "examples/pbso4_resolution/instrument.irf"]
    for pik, irfs, profile in ((pik_cw, cw, prf),
                               (pik_tof, ["fuzz/corpus/plotter_irf/tof.irf", "examples/pbso4_tof/pbso4_tof.irf"],
                                tof)):
        for irf in irfs:
            # The profile is swept where it is saved; here the fit's files.
            name = f"plotter/fit/{os.path.basename(pik)}+{os.path.basename(irf)}"
            out.append(plotter_job(name, [profile, pik, irf], plotter_fit(os.path.basename(pik), os.path.basename(irf)),
                                   "plotter", args=[os.path.basename(profile)],
                                   swept=[os.path.basename(pik), os.path.basename(irf)]))
    return out


# The format (1 ... 14, the plotter's format dialog) of each pattern
# fixture whose extension names none.
PATTERN_FORMATS = {
    "neutron.dat": 1, "xray.dat": 1, "cime.dat": 1, "counts_free.dat": 1, "resample.dat": 9,
    "pwl.dat": 2, "nls.dat": 3, "pwk.dat": 5, "pwk_old.dat": 6, "dmc.dat": 7, "columns.dat": 9,
    "counts_xydata.dat": 9, "nickel.gr": 9, "cw_std.gsa": 10, "cw_esd.gsa": 10, "tof_banks.gsa": 11,
    "alt_ralf.gsa": 11, "short_bank.gsa": 11, "times.dat": 13, "isis.dat": 14,
}
# The formats of those read in fixed columns: the instruments' layouts of
# counts in fields of 6 or 8 (PWL, NLS, PWK, old PWK, DMC).
FIXED_PATTERN_FORMATS = {2, 3, 5, 6, 7}


def plotter_fixtures(source):
    """The plotter on the profile files and the pattern files of every layout
    of the tests' fixtures, each saved as XY data; a fixture it refuses as
    it stands is counted apart."""
    out = []
    for prf in fixtures(source, "plotter/**/*.prf"):
        out.append(plotter_job(prf, [prf], [], "fixtures.plotter", args=[os.path.basename(prf)]))
    patterns = fixtures(source, "library/patterns/tests/data/*") + \
        fixtures(source, "plotter/window/tests/data/series/t010.xys")
    for path in patterns:
        name = os.path.basename(path)
        fmt = PATTERN_FORMATS.get(name)
        # The .xy files there are xyconv's readings of the others.
        if fmt is None and os.path.splitext(name)[1].lower() not in (".uxd", ".csv", ".udf", ".jcp", ".xrdml", ".xys"):
            continue
        fixed = [name] if fmt in FIXED_PATTERN_FORMATS else []
        out.append(plotter_job(path, [path], plotter_open(name, fmt), "fixtures.plotter", fixed=fixed))
    # A fixture of the tests may be one its reader refuses; the kinds and the
    # buffer below are chosen to be read, and a clean run of theirs that
    # fails is a fault.
    for j in out:
        j.optional = True
    # The kinds of pattern file the plotter's page names that the library's
    # fixtures hold none of, each given a fixture of its layout under a
    # name of that kind: read by its extension, or in the format (1 ... 14)
    # the format dialog is given.
    for path, name, fmt in PLOTTER_KINDS:
        acts = [f"menu {PLOTTER_OPEN_PROFILE}", f"file {name}"] \
            if os.path.splitext(name)[1].lower() in PLOTTER_PROFILE_KINDS else plotter_open(name, fmt)
        out.append(plotter_job(f"{path}={name}", [(path, name)], acts, "fixtures.plotter",
                               fixed=[name] if fmt in FIXED_PATTERN_FORMATS else []))
    # A buffer file: the names of pattern files, opened in one format.
    patterns = ["library/patterns/tests/data/scan.xy", "library/patterns/tests/data/export.xy"]
    out.append(plotter_job(PLOTTER_BUFFER, [PLOTTER_BUFFER] + patterns,
                           [f"menu {PLOTTER_OPEN_BUFFER}", f"file {os.path.basename(PLOTTER_BUFFER)}",
                            f"tick {PLOTTER_FORMAT_BUTTONS[9 - 1]}", f"press {PLOTTER_OK}"],
                           "fixtures.plotter", swept=[os.path.basename(PLOTTER_BUFFER)]))
    return out


# The pattern files of the kinds the plotter's page names that no fixture
# of the library is: (fixture, name in the work folder, format or None).
PLOTTER_KINDS = [
    ("plotter/files/tests/data/pbso4.sim", "pbso4.sim", None),
    ("plotter/files/tests/data/pbso4.bac", "pbso4.bac", 1),
    ("plotter/files/tests/data/pbso4_xy.bac", "pbso4_xy.bac", 9),
    ("plotter/files/tests/data/pbso41.sub", "pbso41.sub", 1),
    ("library/patterns/tests/data/scan.xy", "scan.xy", None),
    ("library/patterns/tests/data/columns.dat", "columns.xye", None),
    ("library/patterns/tests/data/cw_std.gsa", "cw_std.gss", 10),
    ("scripts/sweep/data/pbso4_fit.xrf", "pbso4_fit.xrf", None),
]
# The kinds of the list above that are profile files, opened as such.
PLOTTER_PROFILE_KINDS = (".prf", ".xrf")
PLOTTER_OPEN_PROFILE = 40016
# The plotter's buffer file of the sweep, and the command that opens one.
PLOTTER_BUFFER, PLOTTER_OPEN_BUFFER = "scripts/sweep/data/patterns.buf", 40015


# The control files of examples/pbso4 and examples/pbso4_tof read their
# data in each layout of the refinement's fixtures: the layout's number
# (Ins) written in the flags of the pattern and the data file named as the
# fixture is, with its extension (by which Ins 13 tells CSV, UDF, JCP and
# XRDML apart). A fixture's .txt file gives its layout and extension (its
# second line) and its points (after the window's line). The jobs of the
# layouts but the neutron pattern's own calculate the pattern with no
# parameter refined (their data are read the same, and the profile file
# shows every count read): the X-ray counts on the copper doublet, the small made-up patterns
# (a position-sensitive detector's, dead-time scans, the time-of-flight
# banks) over the range of their points; a fixture its reader must refuse
# (refused.txt) is a job whose clean run fails, counted apart.
LAYOUTS = "refinement/profile_data/tests/data/layouts/"
# The layouts whose counts (and some of their heading) stand in fixed
# columns, read by their format as written.
FIXED_LAYOUTS = {1, 2, 3, 4, 6, 7, 8}
# The layouts of time of flight, read by the time-of-flight job.
TOF_LAYOUTS = {14}
# The fixtures of counts that are no pattern of PbSO4's model.
MADE_UP = ("psd_", "scans_", "multibank_", "gsas_alt_")


def after_mark(lines, mark):
    """The number of the line after the first that begins with mark."""
    return next(i for i, line in enumerate(lines) if line.startswith(mark)) + 1


def with_layout(number, data=None, xray=False, span=None, calculated=False, neutron_wave=None):
    """The edit of a control file that reads its data in layout number,
    from the file data, on the X-ray doublet or on the neutron wavelength
    neutron_wave and over the range span (first, step, last), where given;
    calculated, with no parameter refined (the calculation without
    shifts)."""
    def edit(text):
        lines = text.split("\n")
        for i, line in enumerate(lines):
            if line.rstrip().endswith("!-> Patt#: 1") and "Ins" in lines[i - 1]:
                words = line.split("!")[0].split()
                at = lines[i - 1].lstrip("!").split().index("Ins")
                words[at] = str(number)
                lines[i] = "".join(w.rjust(4) for w in words) + "  !-> Patt#: 1"
                break
        else:
            raise ValueError("no flags line of the pattern with Ins")
        if data:
            lines[after_mark(lines, "!File names of data")] = data
        if xray:
            job = after_mark(lines, "!Job Npr Nba")
            lines[job] = "   0" + lines[job][4:]
            wave = after_mark(lines, "! Lambda1")
            lines[wave] = lines[wave].replace(" 1.909000 1.909000  0.00000", " 1.540560 1.544390  0.50000")
        if neutron_wave:
            at = after_mark(lines, "! Lambda1")
            lines[at] = lines[at].replace(" 1.909000 1.909000", " %8.6f %8.6f" % (neutron_wave, neutron_wave))
        if span:
            at = after_mark(lines, "!     Thmin")
            rest = lines[at].split()[3:]
            lines[at] = "%11.4f%11.6f%11.4f" % span + "".join("%8s" % w for w in rest)
        if calculated:
            at = next(i for i, line in enumerate(lines) if line.rstrip().endswith("!Number of refined parameters"))
            lines[at] = re.sub(r"\d+", lambda m: "0".rjust(len(m.group())), lines[at], count=1)
        return "\n".join(lines)
    return edit


def layout_of(source, path):
    """The layout's number, its extension and the range of its points
    (first, mean step, last) as the fixture's .txt file gives them: its
    second line, and its points after the window's line."""
    with open(os.path.join(source, os.path.splitext(path)[0] + ".txt")) as f:
        lines = f.read().split("\n")
    number, ext = lines[1].split()[:2]
    xs = [float(line.split()[0]) for line in lines[4:] if line.split()]
    return int(number), ext, (xs[0], (xs[-1] - xs[0]) / max(1, len(xs) - 1), xs[-1])


# The 2theta of PbSO4's first line at the example's 1.909 A, and the
# wavelength that puts it at 10.5 degrees.
FIRST_LINE, SHORT_WAVE = 20.0, 0.985


def layout_jobs(source):
    out = []
    refused = {}
    with open(os.path.join(source, LAYOUTS, "refused.txt")) as f:
        for line in f.read().split("\n")[1:]:
            if line.split():
                name, number, ext = line.split()[:3]
                refused[LAYOUTS + name + ext] = int(number)
    for path in fixtures(source, LAYOUTS + "*"):
        stem, ext = os.path.splitext(os.path.basename(path))
        if ext == ".txt":
            continue
        if path in refused:
            number, span = refused[path], None
        else:
            number, ext, span = layout_of(source, path)
        made_up = stem.startswith(MADE_UP)
        tof = number in TOF_LAYOUTS or (made_up and span and span[0] >= 1000)
        fixed = ["neutron.dat"] if number in FIXED_LAYOUTS else ()
        if stem.startswith("neutron_"):
            # The jobs of the neutron pattern as they were first made: its
            # file named neutron.dat whatever its layout.
            out.append(Job(path, "qd2k", ["examples/pbso4/pbso4.pcr", (path, "neutron.dat")],
                           ["pbso4", "neutron.dat"], group="qd2k.layouts", swept=["neutron.dat"],
                           edits={"pbso4.pcr": with_layout(number)}, fixed=fixed))
            continue
        data = ("xray" if stem.startswith("xray_") else "tof" if tof else "neutron") + ext
        control = "examples/pbso4_tof/pbso4_tof.pcr" if tof else "examples/pbso4/pbso4.pcr"
        code = os.path.splitext(os.path.basename(control))[0]
        # A neutron pattern whose points end below PbSO4's first line at
        # 1.909 A (20.4 degrees) holds no reflection, which the run refuses:
        # it is calculated at SHORT_WAVE, which puts (1 0 1) at 10.5 degrees.
        short = not tof and not stem.startswith("xray_") and span is not None and span[2] < FIRST_LINE
        edit = with_layout(number, data, xray=stem.startswith("xray_"),
                           span=span if made_up or stem.startswith("xray_") else None, calculated=True,
                           neutron_wave=SHORT_WAVE if short else None)
        files = [control, (path, data)] + (["examples/pbso4_tof/pbso4_tof.irf"] if tof else [])
        j = Job(path, "qd2k", files, [code, data], group="qd2k.layouts", swept=[data],
                edits={code + ".pcr": edit}, fixed=[data] if number in FIXED_LAYOUTS else ())
        j.optional = path in refused
        out.append(j)
    # A data file named without its extension is looked for by the
    # extensions the page gives: the single-pattern job's counts as .acq.
    out.append(Job("examples/pbso4/neutron.dat=neutron.acq", "qd2k",
                   ["examples/pbso4/pbso4_single.pcr", ("examples/pbso4/neutron.dat", "neutron.acq")],
                   ["pbso4_single", "neutron"], group="qd2k.layouts", swept=["neutron.acq"]))
    return out


def fixtures(source, pattern):
    """The fixture files of the tree that match the pattern (relative to
    the source tree), in a fixed order."""
    found = (os.path.relpath(p, source) for p in glob.glob(os.path.join(source, pattern), recursive=True))
    return sorted(p for p in found if "/tests/data/" in p and not p.startswith(("build", ".")) and
                  os.path.isfile(os.path.join(source, p)))


def beside(path, names):
    """The files of path's folder with the names given (those there)."""
    folder = os.path.dirname(path)
    return [os.path.join(folder, n) for n in names if n and os.path.isfile(os.path.join(SOURCE, folder, n))]


# The source tree, for the rules that look beside a fixture or into a file.
SOURCE = "."


def referenced(path, text):
    """The files of path's folder that its text names, as a control file
    names its data and resolution files."""
    folder = os.path.join(SOURCE, os.path.dirname(path))
    names = [n for n in sorted(os.listdir(folder)) if n != os.path.basename(path) and n in text]
    stem = os.path.splitext(os.path.basename(path))[0]
    for ext in (".dat", ".int", ".hkl", ".irf"):
        if os.path.isfile(os.path.join(folder, stem + ext)) and stem + ext not in names:
            names.append(stem + ext)
    return beside(path, names)


def fixture_jobs(source):
    """Jobs made by rule from the test fixtures: each file of a kind read by
    the program that reads that kind. A fixture that its program refuses as
    it stands (a fixture of a refusal) is no job to sweep: such jobs are
    marked optional, and their clean runs that fail are counted apart."""
    global SOURCE
    SOURCE = source
    out = []

    def job(name, program, files, args, group, **kw):
        j = Job(name, program, files, args, group=group, **kw)
        j.optional = True
        out.append(j)

    for cif in fixtures(source, "**/*.cif"):
        if cif.startswith("programs/valenz/") or cif.startswith("programs/laminar/"):
            continue
        job(cif, "importa", [cif], [os.path.basename(cif)], "fixtures.cif")
    for f in fixtures(source, "programs/valenz/tests/data/*.vdf") + \
            [c for c in fixtures(source, "programs/valenz/tests/data/*.cif")
             if not os.path.isfile(os.path.join(source, c[:-4] + ".vdf"))]:
        job(f, "valenz", [f], [os.path.basename(f)], "fixtures.programs")
    for f in fixtures(source, "programs/laminar/tests/data/cif/*.cif"):
        job(f, "laminar", [f], [os.path.basename(f), "2", "0.5"], "fixtures.programs")
    for f in fixtures(source, "programs/rigidize/tests/data/*.vdf"):
        job(f, "rigidize", [f], [os.path.basename(f)], "fixtures.programs")
    for f in fixtures(source, "programs/modalis/tests/data/*.smb") + \
            fixtures(source, "programs/modalis/tests/data/*.vdf"):
        job(f, "modalis", [f], [os.path.basename(f)], "fixtures.programs")
    # The viewer draws a structure file as it draws its own command file.
    job("examples/valenz/rutile.vdf", "qd_studio", ["examples/valenz/rutile.vdf"],
        ["-scripted", "-script=" + EMPTY_SCRIPT, "rutile.vdf"], "fixtures.programs", written={EMPTY_SCRIPT: ""})
    for f in fixtures(source, "programs/wavefind/tests/data/*.sat"):
        job(f, "wavefind", [f], [os.path.basename(f)], "fixtures.programs")
    for f in fixtures(source, "programs/nanopair/pdf/tests/data/*.vdf"):
        job(f, "nanopair", [f], [os.path.splitext(os.path.basename(f))[0], "calc"], "fixtures.programs")
    # The data that a control file's own test runs it on, where it is not
    # beside it: (source, name in the work folder), the name qd2k is given
    # (None: the file's code) and the data file named on its command line.
    # Only the control file is swept: the data are swept with their own
    # examples.
    qd2k_data = "programs/qd2k/tests/data/"
    mno = ("examples/mno_magnetic/mno.dat", "mno.dat")
    neutron = ("examples/pbso4/neutron.dat", "neutron.dat")
    given = {
        qd2k_data + "afm_betas_model.pcr": ([(qd2k_data + "afm_betas.int", "afm_betas_model.int")], None, None),
        qd2k_data + "afm_domains_model.pcr":
            ([("examples/afm_domains_sxtal/afm_domains.int", "afm_domains_model.int")], None, None),
        qd2k_data + "modmag_betas_model.pcr":
            ([(qd2k_data + "modmag_betas.int", "modmag_betas_model.int")], None, None),
        qd2k_data + "pbso4_electron_model.pcr": ([(qd2k_data + "pbso4_electron.dat", "pbso4_electron.dat")],
                                                  "pbso4_electron", None),
        qd2k_data + "pbso4_analysis.pcr": ([("examples/pbso4/neutron.dat", "short.dat")], None, None),
    }
    for kind in ("basis", "jbt1", "spher"):
        for stem in (kind + "_betas", kind + "_betas_model"):
            given[qd2k_data + stem + ".pcr"] = ([(qd2k_data + "magnetic_betas.int", stem + ".int")], None, None)
    for stem in ("catio3_weak_f", "pbso4_weak_f", "modmag_weak_f"):
        given[qd2k_data + stem + ".pcr"] = ([(qd2k_data + stem + ".int", stem + ".int")], None, None)
    for stem in ("mno_basis", "mno_jbt10", "mno_k_description", "mno_shubnikov"):
        given[qd2k_data + stem + ".pcr"] = ([mno], None, "mno.dat")
    given["programs/modalis/tests/data/mno_template.pcr"] = ([mno], None, "mno.dat")
    for pcr in [qd2k_data + "pbso4_fixed.pcr", qd2k_data + "pbso4_same_file_twice.pcr",
                "programs/wqd2k/tests/data/pbso4.pcr", "library/structure_io/tests/data/pcr/pbso4.pcr",
                "refinement/pcr_reader/tests/data/pbso4.pcr"]:
        given[pcr] = ([neutron], None, None)
    # Control files of one pattern, whose data file the command line names.
    for pcr in ["library/structure_io/tests/data/pcr/pbso4_single.pcr"] + \
            ["refinement/pcr_reader/tests/data/" + f + ".pcr"
             for f in ("every_line", "helix_basis", "mno_k", "mno_shubnikov", "pbso4_single")]:
        given[pcr] = ([neutron], None, "neutron.dat")
    for pcr in fixtures(source, "**/*.pcr"):
        if "/editor/" in pcr or "/nkadix/" in pcr:
            continue
        with open(os.path.join(source, pcr), encoding="utf-8", errors="replace") as f:
            text = f.read()
        code = os.path.splitext(os.path.basename(pcr))[0]
        if pcr in given:
            data, name, named = given[pcr]
            name = name or code
            job(pcr, "qd2k", [(pcr, name + ".pcr")] + data, [name] + ([named] if named else []),
                "fixtures.qd2k", swept=[name + ".pcr"])
            continue
        job(pcr, "qd2k", [pcr] + referenced(pcr, text), [code], "fixtures.qd2k")
    return out


# The words of a sentence of a program's page that say it reads a file
# (it reads, opens, loads, takes, tries one) and those that say it writes
# one: a kind of file named in a sentence of the first and none of the
# second is a kind the program reads.
READS = re.compile(r"\b(?:reads?|read as|opens?|loads?|takes?|tries|given|input|names? (?:its|the) data)\b", re.I)
WRITES = re.compile(r"\b(?:writes?|written|saves?|saved|exports?|rewrit\w*|makes|prints?|lists)\b", re.I)
# A file named on a page: a word in backquotes ending in an extension
# (`.uxd`, `code.dat`, `examples/pbso4/pbso4.pcr`).
NAMED_FILE = re.compile(r"`(?:[^`\n]*[\w*])?(\.[A-Za-z][A-Za-z0-9]{0,5})`")
# The kinds a page names in a sentence of reading that are no file the
# program reads (one it writes, a file of the suite's folder), each with
# its reason: a line "<program> <kind> <reason>".
PAGE_KINDS_NOT_READ = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_kinds_not_read.txt")


def sentences(text):
    """The sentences of a page, each on one line."""
    out = []
    for paragraph in re.split(r"\n\s*\n", text):
        paragraph = " ".join(line.strip() for line in paragraph.split("\n"))
        out += re.split(r"(?<=[a-z0-9)\]`])[.;:]\s+(?=[A-Z(`\"])", paragraph)
    return out


def page_kinds(source):
    """The kinds of file each program's page (docs/<program>.md) says it
    reads: {program: {kind: (page, the sentence naming it first)}}."""
    out = {}
    for page in sorted(glob.glob(os.path.join(source, "docs", "*.md"))):
        program = os.path.splitext(os.path.basename(page))[0]
        if not os.path.isdir(os.path.join(source, "programs", program)):
            continue
        with open(page, encoding="utf-8") as f:
            text = f.read()
        kinds = out.setdefault(program, {})
        for sentence in sentences(text):
            if not READS.search(sentence) or WRITES.search(sentence):
                continue
            for m in NAMED_FILE.finditer(sentence):
                kinds.setdefault(m.group(1).lower(), (os.path.relpath(page, source), sentence))
    return out


def kinds_not_read(path=PAGE_KINDS_NOT_READ):
    """The entries of the list of the kinds a page names that the program
    does not read: {(program, kind): reason}."""
    out = {}
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) < 3 or not parts[1].startswith("."):
                raise SystemExit(f"{path}, line {n}: not a program, a kind (.ext) and a reason: {line}")
            out[(parts[0], parts[1])] = parts[2]
    return out


def kinds_without_job(source, table):
    """The kinds of file a page says its program reads that no job of the
    table carries (a file of that kind in its folder) and the list of
    kinds not read leaves out: [(page, program, kind, sentence)]; and the
    entries of that list that name no kind of a page (an entry left over)."""
    carried = {}
    for job in table:
        for _, dest in job.files:
            carried.setdefault(job.program, set()).add(os.path.splitext(dest)[1].lower())
    exempt = kinds_not_read()
    named = page_kinds(source)
    missing = []
    for program, kinds in sorted(named.items()):
        for kind, (page, sentence) in sorted(kinds.items()):
            if kind not in carried.get(program, ()) and (program, kind) not in exempt:
                missing.append((page, program, kind, sentence))
    left_over = sorted(k for k in exempt if k[1] not in named.get(k[0], {}))
    return missing, left_over


def jobs(source):
    """Every job."""
    global SOURCE
    SOURCE = source
    return example_jobs(source) + plotter_examples() + layout_jobs(source) + \
        fixture_jobs(source) + plotter_fixtures(source)
