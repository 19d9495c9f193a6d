"""The jobs of the sweep (sweep.py): how each program reads the input files
of the examples and the test fixtures, as its example runs it."""
import glob
import os
import re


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
    runs it (a copy of a control file reading another layout)."""

    def __init__(self, name, program, files, args=(), stdin=None, env=None, swept=None, fixed=(),
                 varying=(), group=None, timeout=60, written=None, edits=None):
        self.name, self.program = name, program
        self.files = [f if isinstance(f, tuple) else (f, os.path.basename(f)) for f in files]
        self.written = dict(written or {})
        self.edits = dict(edits or {})
        # The files that are lists of measured reflections, where a line
        # written twice is a reflection measured twice.
        self.lists = {d for _, d in self.files if os.path.splitext(d)[1].lower() in REFLECTION_LISTS}
        self.args, self.stdin, self.env = list(args), stdin, dict(env or {})
        self.swept = set(swept) if swept is not None else {d for _, d in self.files}
        self.fixed = set(fixed)
        self.varying_bytes = [re.compile(v.encode()) for v in varying]
        self.group = group or program
        self.timeout = timeout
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
        return out


def example(folder, *names):
    return [f"examples/{folder}/{n}" for n in names]


# The refinements of the examples: folder, control file, the data files
# it reads and the data file named on the command line (None for the one
# the control file names).
QD2K_EXAMPLES = [
    ("pbso4", "pbso4", ["neutron.dat"], "neutron.dat"),
    ("pbso4", "pbso4_single", ["neutron.dat"], "neutron.dat"),
    ("afm_domains_sxtal", "afm_domains", ["afm_domains.int"], None),
    ("afm_domains_sxtal", "afm_domains", ["afm_domains_noisy.int"], "afm_domains_noisy.int"),
    ("c60_tof", "c60", ["c60.dat"], None),
    ("cimetidine_anneal", "cimetidine_fit", ["cimetidine_anneal.int"], "cimetidine_anneal.int"),
    ("cu_quad_flipping", "cu_quad_flipping", ["cu_quad_flipping.int"], None),
    ("cu_quad_flipping", "cu_quad_flipping", ["cu_quad_flipping_noisy.int"], "cu_quad_flipping_noisy.int"),
    ("fe_flipping", "fe_flipping", ["fe_flipping.int"], None),
    ("fe_flipping", "fe_flipping", ["fe_flipping_noisy.int"], "fe_flipping_noisy.int"),
    ("mno_magnetic", "mno", ["mno.dat"], "mno.dat"),
    ("mno_magnetic", "mno", ["mno_noisy.dat"], "mno_noisy.dat"),
    ("modulated_third", "modulated", ["modulated.dat"], "modulated.dat"),
    ("modulated_third", "modulated", ["modulated_noisy.dat"], "modulated_noisy.dat"),
    ("pbso4_energy", "pbso4_energy5", ["energy5.dat"], None),
    ("pbso4_energy", "pbso4_energy7", ["energy7.dat"], None),
    ("pbso4_fourier", "pbso4", ["neutron.dat"], None),
    ("pbso4_laue", "pbso4_laue", ["laue_a.hkl", "laue_b.hkl", "flux.dat"], None),
    ("pbso4_laue", "pbso4_laue_hist", ["laue_hist_a.hkl", "laue_hist_b.hkl", "flux.dat"], None),
    ("pbso4_resolution", "pbso4", ["neutron_res.dat", "instrument.irf"], "neutron_res.dat"),
    ("pbso4_sxtal", "pbso4_sxtal", ["pbso4_sxtal.int"], None),
    ("pbso4_sxtal", "pbso4_sxtal", ["pbso4_sxtal_noisy.int"], "pbso4_sxtal_noisy.int"),
    ("pbso4_tof", "pbso4_tof", ["tof.dat", "pbso4_tof.irf"], "tof.dat"),
    ("pbso4_xray_micro", "pbso4", ["xray_micro.dat", "species.txt"], "xray_micro.dat"),
    ("perovskite_modes", "perovskite", ["perovskite.dat"], "perovskite.dat"),
    ("perovskite_modes", "perovskite", ["perovskite_noisy.dat"], "perovskite_noisy.dat"),
    ("rigid_body", "tls_so4", ["tls_so4.dat"], "tls_so4.dat"),
    ("rigid_body", "cimetidine", ["cimetidine.dat"], "cimetidine.dat"),
]


def qd2k_examples():
    out = []
    named = {}
    for folder, code, data, given in QD2K_EXAMPLES:
        name = f"{folder}/{code}" + (f"+{given}" if given and given != data[0] else "")
        name = name if name not in named else name + "+" + data[0]
        named[name] = True
        args = [code] + ([given] if given else [])
        kind = "sxtal" if any(d.endswith((".int", ".hkl")) for d in data) else "powder"
        out.append(Job(name, "qd2k", example(folder, code + ".pcr", *data), args, group="qd2k." + kind))
    return out


def program_examples():
    j = []
    j.append(Job("absentia/thpp", "absentia", example("absentia", "thpp.vdf", "thpp.hkl", "run_thpp.txt"),
                 ["thpp", "-scripted", "-script=run_thpp.txt"], varying=["Date", "Time", "CPU"]))
    j.append(Job("gmodalis/fe_pir", "gmodalis", example("gmodalis", "fe_pir.smb", "run_window.script"),
                 ["-scripted", "-script=run_window.script", "fe_pir.smb"]))
    j.append(Job("gyranto/pnma", "gyranto", example("gyranto", "run_pnma.txt"),
                 ["-scripted", "-script=run_pnma.txt"]))
    j.append(Job("importa/titania", "importa", example("importa", "titania.buf", "TiO2_rutile.cif",
                                                       "TiO2_anatase.cif"), ["titania.buf"]))
    for job in ["zns_powder", "zns_streak", "zns_sadp"]:
        j.append(Job(f"laminar_zns/{job}", "laminar", example("laminar_zns", job + ".lmnr"), [job + ".lmnr"],
                     env={"LAMINAR_SEED": "90"}))
    j.append(Job("laminar_refine/zns_fault10", "laminar", example("laminar_refine", "zns_fault10.lmnr"),
                 ["zns_fault10.lmnr"], env={"LAMINAR_SEED": "91"}))
    j.append(Job("modalis/mno", "modalis", example("modalis", "mno.smb"), ["mno"]))
    j.append(Job("modalis/nio_sites", "modalis", example("modalis", "nio_sites.vdf"), ["nio_sites.vdf"]))
    j.append(Job("nanopair_ni/ni", "nanopair", example("nanopair_ni", "ni.vdf"), ["ni", "calcp"]))
    j.append(Job("nanopair_refine/ni_fit", "nanopair", example("nanopair_refine", "ni_fit.vdf", "ni_gr.dat"),
                 ["ni_fit"]))
    j.append(Job("orbicon/session", "orbicon", example("orbicon", "session.txt"), [], stdin="session.txt"))
    j.append(Job("orbilat/tilt_series", "orbilat", example("orbilat", "monoclinic.vdf", "monoclinic.eld",
                                                           "find_cell.txt"),
                 ["{work}/", "-scripted", "-script=find_cell.txt"]))
    j.append(Job("redux/thpp", "redux", example("redux", "thpp.red", "thpp.hkl"), ["thpp"], fixed=["thpp.hkl"]))
    j.append(Job("rigidize/caffeine", "rigidize", example("rigidize", "caffeine.vdf"), ["caffeine.vdf"]))
    j.append(Job("runfetch/alder", "runfetch",
                 example("runfetch", "run_alder") +
                 [(f"examples/runfetch/data/00050{i}", f"data/00050{i}") for i in (1, 2, 3)],
                 ["-fil", "run_alder"]))
    j.append(Job("sigilor/keys", "sigilor", example("sigilor", "keys.txt"), [], stdin="keys.txt"))
    j.append(Job("simugram/srtio3", "simugram", example("simugram", "SrTiO3_Template.vdf", "calculate.txt"),
                 ["-scripted", "-script=calculate.txt"]))
    j.append(Job("thermion/pbso4", "thermion", example("pbso4_thermion", "pbso4.vdf", "pbso4.hkl"), ["pbso4"],
                 varying=["CPU-Time"]))
    j.append(Job("valenz/rutile", "valenz", example("valenz", "rutile.vdf"), ["rutile"]))
    j.append(Job("wavefind/satellites", "wavefind", example("wavefind", "satellites.sat"), ["satellites"]))
    j.append(Job("qd_studio/pbso4", "qd_studio", example("qd_studio", "pbso4.qst", "rotate.txt"),
                 ["pbso4", "-scripted", "-script=rotate.txt"]))
    return j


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


def plotter_job(name, files, acts, group, args=(), swept=None):
    """The plotter on the scripted view: the acts, then the profile saved as
    XY data and Exit."""
    return Job(name, "spectrel-2006", files, list(args) + ["-scripted", f"-script={PLOTTER_SCRIPT}"],
               group=group, swept=swept, written={PLOTTER_SCRIPT: plotter_script(*acts)})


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
        out.append(plotter_job(path, [path], plotter_open(name, fmt), "fixtures.plotter"))
    for j in out:
        j.optional = True
    return out


# The control file of examples/pbso4 reads its data in each layout of the
# refinement's fixtures: the layout's number (Ins) written in the flags of
# the pattern, the file given the name the control file reads.
LAYOUTS = "refinement/profile_data/tests/data/layouts/"


def with_layout(number):
    def edit(text):
        lines = text.split("\n")
        for i, line in enumerate(lines):
            if line.rstrip().endswith("!-> Patt#: 1") and "Ins" in lines[i - 1]:
                words = line.split("!")[0].split()
                at = lines[i - 1].lstrip("!").split().index("Ins")
                words[at] = str(number)
                lines[i] = "".join(w.rjust(4) for w in words) + "  !-> Patt#: 1"
                return "\n".join(lines)
        raise ValueError("no flags line of the pattern with Ins")
    return edit


def layout_jobs(source):
    out = []
    for path in fixtures(source, LAYOUTS + "neutron_*"):
        if path.endswith(".txt"):
            continue
        with open(os.path.join(source, os.path.splitext(path)[0] + ".txt")) as f:
            number = int(f.read().split("\n")[1].split()[0])
        out.append(Job(path, "qd2k", ["examples/pbso4/pbso4.pcr", (path, "neutron.dat")], ["pbso4", "neutron.dat"],
                       group="qd2k.layouts", swept=["neutron.dat"], edits={"pbso4.pcr": with_layout(number)}))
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


# The source tree, for the rules that look beside a fixture.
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


def jobs(source):
    """Every job."""
    return qd2k_examples() + program_examples() + plotter_examples() + layout_jobs(source) + \
        fixture_jobs(source) + plotter_fixtures(source)
