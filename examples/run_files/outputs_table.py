#!/usr/bin/python3
"""Every program's outputs, as the examples' jobs write them, against the
ways a disk or a user makes writing them fail.

The jobs are the examples' runs of their programs, console and windowed
(qd2k_examples and program_examples below, as scripts/sweep/jobs.py's Job
describes a run), and densyn's run of the PbSO4 Fourier example. Each job is run once as it comes: its outputs are the files that
run makes or changes, and its folder then is the folder of the job "done".
A second run from there gives each output as a run writes it whole. Then,
each row from a copy of that folder:

  link       each output a symbolic link to one of the job's inputs (its
             files, its keyboard, its script of acts; taken in turn);
  read-only  the folder made read-only for the user who runs the job (the
             superuser runs it as nobody), its files writable;
  long name  the job renamed so that its outputs' names leave no room for
             the mark of a temporary beside them (the names themselves fit),
             the earlier outputs there under those names;
  full disk  each output's writes failing from its middle byte on, as on a
             full disk;
  kill       the program killed there instead.

A row must leave every input as it was, no temporary but those of a killed
run, and each output as it was or written whole (as the second run wrote
it, lines of the clock aside); an output appended to in place keeps what it
held before. Each row but a kill must end with a status other than 0 and
name the file and why (a windowed program's status is not asked, its
refusal is in a box, on its screen), and a listing it puts in place must
end naming the file; an output refused must be left as it was. A kill
leaves each listing as it was or whole too, and a job of qd2k, which puts
its files in place together, all as they were. With --failures the rows
are those of failure_rows.py instead (its text says what they are), with
--kills its kills among the renames followed by a user's act, and its runs
of another program during a job (a test of their own). What
this does not cover: a fault of the reads (examples/run_files'
run_files_test.cpp), the pictures and the windows' saves (the kit's tests),
and a link that a window's save replaces (the saves are not guarded).

Usage: outputs_table.py <source tree> <build folder> <write fault library>
                        [--program P]... [--every K] [--workers N]
                        [--failures] [--kills] [--kind K]... [--share K/M]
                        [--print-programs]
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

import failure_rows

NOBODY = 65534
# The room a temporary's name takes beside its file's: "." before it, the
# mark and six letters after it.
MARK = ".quandrel-temp."
TEMPORARY_ROOM = 1 + len(MARK) + 6
NAME_MAX = 255
# A temporary's name: "." + output + mark + six letters or digits.
TEMPORARY = re.compile(r"^\.(.+)" + re.escape(MARK) + r"[A-Za-z0-9]{6}$")
# Lines of a result that hold the clock (the sweep's rule, and dates with
# dots and times without seconds).
CLOCK = None
MORE_CLOCK = re.compile(rb"\b\d\d?\.\d\d?\.\d{4}\b|\b\d\d:\d\d\b")
# The outputs of windowed jobs that are a window's save or its settings, not
# a calculation's: the kit's saves, which its own tests hold, have no link
# row here. And those a windowed program leaves to a program it starts (a
# run of its own, which its session's script is no input of): their links
# are replaced, not refused.
SAVES = {"qd_studio/pbso4": {"pbso4_saved.qst"}, "orbilat/tilt_series": {".qds/orbl.set"},
         "spectrel-2006/pbso4": {"sweep.xys"}}
STARTED = {"gmodalis/fe_pir": {"fe_pir.bsr", "fe_pir.qd"}}
# Files a run writes whole several times (the annealing's best model so
# far): a kill may leave an earlier one, whole, of as many lines.
SNAPSHOTS = {"qd2k": re.compile(r"^simann\.qst$")}
# Programs that keep names in fields too short for a name of 240 bytes: the
# job is then not found, and its outputs can have no such name either. And
# the longest command line qd2k takes: a job with a data file named on it
# has no room for such a name.
SHORT_NAMES = {"redux"}
COMMAND_LINES = {"qd2k": 256}
# The words a refusal of a file that cannot be written takes.
NOT_WRITTEN = re.compile(r"could not be (?:written|completed)|cannot be (?:written|created|opened|saved)|"
                         r"cannot be kept|Error (?:opening|writing)|Save procedure was impossible|"
                         r"it is also the (?:input|output) ")
# The listings of the programs: the account of a run, which a run that
# fails ends with what stopped it and puts in place (failure_rows.py holds
# it to end with the reason; a kill leaves it as it was or whole). The
# program's data files may not change.
LISTINGS = {"qd2k": re.compile(r"\.(?:out|sum)$"), "wqd2k": re.compile(r"\.(?:out|sum)$"), "valenz": re.compile(r"\.bvs$"),
            "modalis": re.compile(r"\.bsr$"), "gmodalis": re.compile(r"\.bsr$"),
            "runfetch": re.compile(r"^runfetch\.log$"), "nanopair": re.compile(r"_pdf\.out$"),
            "densyn": re.compile(r"\.fout$"), "thermion": re.compile(r"\.out$"), "laminar": re.compile(r"\.out$"),
            "redux": re.compile(r"\.out$")}
RUN_TIMEOUT = 120


# The jobs of the table: the runs of the examples, as each example runs its
# program (the sweep finds its own in the examples' READMEs).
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


def qd2k_examples(job_table):
    out = []
    named = {}
    for folder, code, data, given in QD2K_EXAMPLES:
        name = f"{folder}/{code}" + (f"+{given}" if given and given != data[0] else "")
        name = name if name not in named else name + "+" + data[0]
        named[name] = True
        args = [code] + ([given] if given else [])
        kind = "sxtal" if any(d.endswith((".int", ".hkl")) for d in data) else "powder"
        out.append(job_table.Job(name, "qd2k", example(folder, code + ".pcr", *data), args, group="qd2k." + kind))
    return out


def program_examples(job_table):
    j = []
    j.append(job_table.Job("absentia/thpp", "absentia", example("absentia", "thpp.vdf", "thpp.hkl", "run_thpp.txt"),
                 ["thpp", "-scripted", "-script=run_thpp.txt"], varying=["Date", "Time", "CPU"]))
    j.append(job_table.Job("gmodalis/fe_pir", "gmodalis", example("gmodalis", "fe_pir.smb", "run_window.script"),
                 ["-scripted", "-script=run_window.script", "fe_pir.smb"]))
    j.append(job_table.Job("gyranto/pnma", "gyranto", example("gyranto", "run_pnma.txt"),
                 ["-scripted", "-script=run_pnma.txt"]))
    j.append(job_table.Job("importa/titania", "importa", example("importa", "titania.buf", "TiO2_rutile.cif",
                                                       "TiO2_anatase.cif"), ["titania.buf"]))
    for job in ["zns_powder", "zns_streak", "zns_sadp"]:
        j.append(job_table.Job(f"laminar_zns/{job}", "laminar", example("laminar_zns", job + ".lmnr"), [job + ".lmnr"],
                     env={"LAMINAR_SEED": "90"}))
    j.append(job_table.Job("laminar_refine/zns_fault10", "laminar", example("laminar_refine", "zns_fault10.lmnr"),
                 ["zns_fault10.lmnr"], env={"LAMINAR_SEED": "91"}))
    j.append(job_table.Job("modalis/mno", "modalis", example("modalis", "mno.smb"), ["mno"]))
    j.append(job_table.Job("modalis/nio_sites", "modalis", example("modalis", "nio_sites.vdf"), ["nio_sites.vdf"]))
    j.append(job_table.Job("nanopair_ni/ni", "nanopair", example("nanopair_ni", "ni.vdf"), ["ni", "calcp"]))
    j.append(job_table.Job("nanopair_refine/ni_fit", "nanopair", example("nanopair_refine", "ni_fit.vdf", "ni_gr.dat"),
                 ["ni_fit"]))
    j.append(job_table.Job("orbicon/session", "orbicon", example("orbicon", "session.txt"), [], stdin="session.txt"))
    j.append(job_table.Job("orbilat/tilt_series", "orbilat", example("orbilat", "monoclinic.vdf", "monoclinic.eld",
                                                           "find_cell.txt"),
                 ["{work}/", "-scripted", "-script=find_cell.txt"]))
    j.append(job_table.Job("redux/thpp", "redux", example("redux", "thpp.red", "thpp.hkl"), ["thpp"], fixed=["thpp.hkl"]))
    j.append(job_table.Job("rigidize/caffeine", "rigidize", example("rigidize", "caffeine.vdf"), ["caffeine.vdf"]))
    j.append(job_table.Job("runfetch/alder", "runfetch",
                 example("runfetch", "run_alder") +
                 [(f"examples/runfetch/data/00050{i}", f"data/00050{i}") for i in (1, 2, 3)],
                 ["-fil", "run_alder"]))
    j.append(job_table.Job("sigilor/keys", "sigilor", example("sigilor", "keys.txt"), [], stdin="keys.txt"))
    j.append(job_table.Job("simugram/srtio3", "simugram", example("simugram", "SrTiO3_Template.vdf", "calculate.txt"),
                 ["-scripted", "-script=calculate.txt"]))
    j.append(job_table.Job("thermion/pbso4", "thermion", example("pbso4_thermion", "pbso4.vdf", "pbso4.hkl"), ["pbso4"],
                 varying=["CPU-Time"]))
    j.append(job_table.Job("valenz/rutile", "valenz", example("valenz", "rutile.vdf"), ["rutile"]))
    j.append(job_table.Job("wavefind/satellites", "wavefind", example("wavefind", "satellites.sat"), ["satellites"]))
    j.append(job_table.Job("qd_studio/pbso4", "qd_studio", example("qd_studio", "pbso4.qst", "rotate.txt"),
                 ["pbso4", "-scripted", "-script=rotate.txt"]))
    # The plotter's XY export of the PbSO4 pattern, as the sweep plays it.
    j.append(job_table.Job("spectrel-2006/pbso4", "spectrel-2006", example("plotter", "pbso4.prf"),
                 ["pbso4.prf", "-scripted", "-script=export.txt"],
                 written={"export.txt": "menu 40209\npress 1\nfile sweep.xys\nbox yes\nmenu 40005\n"}))
    # The toolbar on the PbSO4 job, no button pressed: its settings alone.
    j.append(job_table.Job("qdtoolbar/pbso4", "qdtoolbar", example("pbso4", "pbso4.pcr", "neutron.dat"),
                 ["-scripted", "pbso4.pcr", "-script=none.txt"], written={"none.txt": ""}))
    # The windowed refinement of PbSO4, ended by its Exit as its page shows.
    j.append(job_table.Job("wqd2k/pbso4", "wqd2k", example("pbso4", "pbso4.pcr", "neutron.dat"),
                 ["pbso4", "neutron.dat", "-scripted", "-script=exit.txt"], written={"exit.txt": "menu 40004\n"}))
    return j


def extra_jobs(job_table):
    """The examples whose runs the sweep does not make."""
    fourier = "maps/calculator/tests/data/pbso4.fou"
    return [job_table.Job("densyn/pbso4", "densyn", [fourier], ["pbso4"])]


DENSYN_INP = ("titl PbSO4\ncell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\nfour fobs\nfile fou pbso4.fou\n"
              "end\n")


class Context:
    def __init__(self, source, build, fault, scratch):
        self.source, self.build, self.fault, self.scratch = source, build, fault, scratch

    def program(self, name):
        return os.path.join(self.build, "programs", name, name)


def contents(folder, skip=()):
    """Every entry below the folder: a file by its bytes, a link by its
    target, a folder by its name."""
    found = {}
    for root, dirs, names in os.walk(folder):
        for n in dirs + names:
            p = os.path.join(root, n)
            rel = os.path.relpath(p, folder)
            if rel in skip:
                continue
            if os.path.islink(p):
                found[rel] = ("link", os.readlink(p))
            elif os.path.isdir(p):
                found[rel] = ("folder",)
            else:
                with open(p, "rb") as f:
                    found[rel] = ("file", f.read())
    return found


def without_clock(data):
    """The bytes with the lines of the clock left out and the folder of the
    row they were written in (a session's last folder) as {work}."""
    lines = (line for line in data.split(b"\n") if not CLOCK.search(line) and not MORE_CLOCK.search(line))
    ctx = SHARED.get("ctx")
    text = b"\n".join(lines)
    if ctx is None:
        return text
    return re.sub(re.escape(ctx.scratch.encode()) + rb"/[^/\s]+", b"{work}", text)


def copy_folder(src, dst):
    shutil.rmtree(dst, ignore_errors=True)
    shutil.copytree(src, dst, symlinks=True)


def run(job, ctx, folder, argv=None, env_extra=None, as_nobody=False):
    """The job in the folder, its screen kept beside it: the status (the
    signal's negative number when it was killed) and the screen."""
    env = dict(os.environ, QUANDREL=os.path.join(ctx.build, "data"), QUANDREL_THREADS="1", HOME=folder,
               QT_QPA_PLATFORM="offscreen")
    env.update(job.env)
    env.update(env_extra or {})
    argv = argv or [ctx.program(job.program)] + [a.replace("{work}", folder) for a in job.args]
    keyboard = os.path.join(folder, job.stdin) if job.stdin else os.devnull
    screen = folder + ".screen"
    extra = {"user": NOBODY, "group": NOBODY, "extra_groups": []} if as_nobody else {}
    with open(keyboard, "rb") as stdin, open(screen, "wb") as out:
        try:
            status = subprocess.run(argv, cwd=folder, stdin=stdin, stdout=out, stderr=subprocess.STDOUT, env=env,
                                    timeout=RUN_TIMEOUT, **extra).returncode
        except subprocess.TimeoutExpired:
            status = "timeout"
    with open(screen, "rb") as f:
        return status, f.read().decode("utf-8", "replace")


def make_job_folder(job, ctx, folder):
    os.makedirs(folder)
    for src, dest in job.files:
        target = os.path.join(folder, dest)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(ctx.source, src), target)
    for dest, text in job.written.items():
        with open(os.path.join(folder, dest), "w") as f:
            f.write(text)
    if job.program == "densyn":
        with open(os.path.join(folder, "pbso4.inp"), "w") as f:
            f.write(DENSYN_INP)


class Prepared:
    """A job run as it comes: its folder done, its outputs and each as a
    run writes it whole, and the renames of its stage (the files it puts in
    place together after listing them, in order; none for a job that puts
    each output in place as it closes it), found by running it."""

    def __init__(self, job, done, outputs, whole, appended, inputs, fault, renames=()):
        self.job, self.done, self.outputs, self.whole = job, done, outputs, whole
        self.appended, self.inputs, self.fault = appended, inputs, fault
        self.renames = list(renames)
        self.staged = bool(self.renames)


def stage_renames(log):
    """The renames between the last list of renames of a run's log
    (write_fault.cpp's QS_RENAME_LOG) and its removal, in order: none
    without a list."""
    if not os.path.exists(log):
        return []
    with open(log) as f:
        lines = f.read().split("\n")
    if "list" not in lines:
        return []
    last = len(lines) - 1 - lines[::-1].index("list")
    lines = lines[last + 1:]
    lines = lines[:lines.index("done")] if "done" in lines else lines
    return [line[len("rename "):] for line in lines if line.startswith("rename ")]


def prepare(index):
    job, ctx = SHARED["table"][index], SHARED["ctx"]
    base = os.path.join(ctx.scratch, f"job{index}")
    start = base + "-start"
    make_job_folder(job, ctx, start)
    inputs = sorted(n for n, what in contents(start).items() if what[0] == "file")
    if job.program == "densyn":
        inputs.append("pbso4.inp")
    first = base + "-first"
    copy_folder(start, first)
    before = contents(first)
    status, screen = run(job, ctx, first)
    if status != 0:
        return Prepared(job, None, [], {}, set(), inputs, f"the run as it comes ends with {status}: {screen[-400:]}")
    after = contents(first)
    outputs = sorted(n for n, what in after.items() if what[0] != "folder" and before.get(n) != what)
    done = base + "-done"
    copy_folder(first, done)
    again = base + "-again"
    copy_folder(done, again)
    # The renames of its stage as this run makes them.
    log = base + "-renames.log"
    status, screen = run(job, ctx, again, env_extra={"LD_PRELOAD": ctx.fault, "QS_RENAME_LOG": log})
    if status != 0:
        return Prepared(job, None, [], {}, set(), inputs, f"the run again ends with {status}: {screen[-400:]}")
    result = contents(again)
    done_files = contents(done)
    whole, appended = {}, set()
    for n, what in result.items():
        if what[0] != "file" or done_files.get(n) == what:
            continue
        if n not in outputs:
            outputs.append(n)
        whole[n] = what[1]
        was = done_files.get(n)
        if was and was[0] == "file" and len(was[1]) > 0 and what[1].startswith(was[1]):
            appended.add(n)
    for n in outputs:
        if n not in whole and n in result and result[n][0] == "file":
            whole[n] = result[n][1]
    renames = [n for n in stage_renames(log) if n in outputs]
    return Prepared(job, done, sorted(outputs), whole, appended, inputs, None, renames)


def output_kept_or_whole(p, name, now, before, listings_too=False):
    """Why an output is neither as it was (before the row, or after the job
    as it came) nor whole ("" when it is); a listing of a failed run may end
    with its reason, unless listings_too."""
    was = contents(p.done).get(name)
    if now == was or now == before:
        return ""
    listing = LISTINGS.get(p.job.program)
    if not listings_too and listing and listing.search(name) and now and now[0] == "file":
        return ""
    if now is None:
        return "" if was is None else "removed"
    if now[0] != "file":
        return f"is a {now[0]}"
    if name in p.appended and was and now[1].startswith(was[1]):
        return ""
    whole = p.whole.get(name)
    if whole is not None and without_clock(now[1]) == without_clock(whole):
        return ""
    snapshot = SNAPSHOTS.get(p.job.program)
    if snapshot and snapshot.search(name) and whole is not None and now[1].endswith(b"\n") and \
            now[1].count(b"\n") == whole.count(b"\n"):
        return ""
    size = len(now[1])
    return f"is neither as it was nor whole ({size} bytes, whole {len(whole) if whole else '?'})"


def check(p, folder, before, status, screen, row, named=None, refused=None, killed=False, kept=(), fails=True,
          also=(), own=()):
    """The faults of a row: its status, its screen and what it left (also:
    files the row may make besides the job's outputs; own: outputs whose
    bytes are the session's own, not asked to be whole)."""
    job = p.job
    faults = []
    if killed:
        # A program it started may be the one killed.
        started = named in STARTED.get(job.name, set())
        if status != -9 and not started:
            faults.append(f"the fault was not met: status {status}")
    elif status == "timeout":
        faults.append("no end within the time")
    elif fails and not job.windowed and status == 0:
        faults.append("status 0")
    if named and not killed and named not in STARTED.get(job.name, set()):
        if os.path.basename(named) not in screen or not (refused or NOT_WRITTEN).search(screen):
            faults.append("the file or why is not said: " + screen.strip()[-300:].replace("\n", " | "))
    after = contents(folder)
    # A session's settings are written after its runs ended, well or not.
    late = bool(named and failure_rows.SETTINGS.search(named))
    for n in p.inputs:
        # A control file the job rewrites is an output of a run that ends
        # well; a run that fails leaves it as it was.
        rewritten = n in p.outputs and not fails and (status == 0 or late)
        if after.get(n) != before.get(n) and not rewritten:
            faults.append(f"the input {n} changed")
    for n in kept:
        if after.get(n) != before.get(n):
            faults.append(f"{n}, refused, changed")
    for n, what in after.items():
        m = TEMPORARY.match(os.path.basename(n))
        if m:
            if not killed:
                faults.append(f"a temporary {n} is left")
            elif os.path.join(os.path.dirname(n), m.group(1)) not in p.outputs:
                faults.append(f"a temporary {n} of no output is left")
            continue
        if n in p.inputs or n in kept or what[0] == "folder":
            continue
        if n not in p.outputs and n not in also and before.get(n) != what:
            faults.append(f"{n}, no output of the job, changed")
    for n in p.outputs:
        if (n in p.inputs and (fails or status != 0)) or n in kept or n in own:
            continue
        why = output_kept_or_whole(p, n, after.get(n), before.get(n), listings_too=killed)
        if why:
            faults.append(f"the output {n} {why}")
    # A killed run of a program that puts its outputs in place together
    # leaves them all as they were (a kill among its renames is
    # failure_rows.py's).
    if killed and p.staged and not failure_rows.one_run(p, after, before):
        faults.append("the outputs are of two runs")
    found = [f"{job.name}: {row}: {f}" for f in faults]
    # A listing of a run that could not write an output ends with why; a
    # session's settings are written after its runs' listings are in place.
    if named and not killed and status not in (0, "timeout") and not failure_rows.SETTINGS.search(named):
        found.extend(failure_rows.reason_faults(p, after, before, screen, named, row))
    return found


def row_folder(p, tag):
    folder = tempfile.mkdtemp(prefix=tag + "-", dir=SHARED["ctx"].scratch)
    os.rmdir(folder)
    copy_folder(p.done, folder)
    return folder


def link_row(p, out, target):
    ctx = SHARED["ctx"]
    folder = row_folder(p, "link")
    path = os.path.join(folder, out)
    os.remove(path) if os.path.lexists(path) else None
    os.symlink(os.path.relpath(os.path.join(folder, target), os.path.dirname(path)), path)
    before = contents(folder)
    status, screen = run(p.job, ctx, folder)
    row = f"{out} a link to {target}"
    if out in STARTED.get(p.job.name, set()):
        return check(p, folder, before, status, screen, row, fails=False)
    # A session's settings replace a link, keeping its target (an input,
    # which check holds as it was); what they hold then is what the session
    # read through the link (a list of recent files from another file).
    if failure_rows.SETTINGS.search(out):
        return check(p, folder, before, status, screen, row, fails=False, own=[out])
    # A backup replaces no file: the link stays as it was, and the old file
    # is kept under the next free name.
    if out.endswith(".bak"):
        faults = check(p, folder, before, status, screen, row, kept=[out], fails=False, also=[out + "2"])
        old = before.get(out[:-len(".bak")])
        if status != 0:
            faults.append(f"{p.job.name}: {row}: status {status}")
        if old is not None and contents(folder).get(out + "2") != old:
            faults.append(f"{p.job.name}: {row}: the old file is not kept as {out}2")
        return faults
    # A file of the job that it does not read (the Laue job's flux) is no
    # input of the run: the link is replaced by the output, the file kept.
    if status == 0 and not os.path.islink(path) and not p.job.windowed:
        return check(p, folder, before, status, screen, row, fails=False)
    return check(p, folder, before, status, screen, row, named=out, kept=[out])


def read_only_row(p):
    ctx = SHARED["ctx"]
    folder = row_folder(p, "readonly")
    for root, dirs, names in os.walk(folder):
        for n in names:
            q = os.path.join(root, n)
            if not os.path.islink(q):
                os.chmod(q, 0o666)
        for d in dirs:
            os.chmod(os.path.join(root, d), 0o555)
    os.chmod(folder, 0o555)
    before = contents(folder)
    as_nobody = os.geteuid() == 0
    status, screen = run(p.job, ctx, folder, as_nobody=as_nobody)
    said = re.compile(r"no temporary can be made beside it: its folder cannot be written|permission denied")
    faults = check(p, folder, before, status, screen, "the folder read-only", named=None)
    if not said.search(screen):
        faults.append(f"{p.job.name}: the folder read-only: the reason is not said: "
                      + screen.strip()[-300:].replace("\n", " | "))
    after = contents(folder)
    for n, what in before.items():
        if after.get(n) != what:
            faults.append(f"{p.job.name}: the folder read-only: {n} changed")
    for root, dirs, _ in os.walk(folder):
        for d in dirs:
            os.chmod(os.path.join(root, d), 0o755)
    os.chmod(folder, 0o755)
    return faults


def long_name_plan(p):
    """The job's first argument renamed to a stem whose outputs' names fit
    a folder but leave no room for a temporary's mark: (the stem, the new
    stem, the renamed inputs, the renamed outputs), None when the job's
    outputs are not named after it."""
    job = p.job
    if job.windowed or not job.args or job.program in SHORT_NAMES:
        return None
    word = job.args[0]
    stem = os.path.basename(os.path.splitext(word)[0] if "." in os.path.basename(word) else word)
    if os.path.dirname(word) or not stem:
        return None
    named = [n for n in p.inputs if n.startswith(stem + ".") and "/" not in n]
    outs = [n for n in p.outputs if n.startswith(stem) and "/" not in n and n not in p.inputs and
            os.path.isfile(os.path.join(p.done, n))]
    if not named or not outs:
        return None
    longest = max(len(n) - len(stem) for n in named + outs)
    shortest = min(len(n) - len(stem) for n in outs)
    length = NAME_MAX - longest
    if length + shortest + TEMPORARY_ROOM <= NAME_MAX or length <= len(stem):
        return None
    line = sum(len(a) + 1 for a in job.args) - len(stem) + length
    if line > COMMAND_LINES.get(job.program, line):
        return None
    new = stem + "_" + "x" * (length - len(stem) - 1)
    return stem, new, named, outs


def long_name_row(p, plan):
    ctx = SHARED["ctx"]
    stem, new, named, outs = plan
    folder = row_folder(p, "long")
    for n in named + outs:
        shutil.copyfile(os.path.join(p.done, n), os.path.join(folder, new + n[len(stem):]))
    before = contents(folder)
    args = [a if i else a.replace(stem, new, 1) for i, a in enumerate(p.job.args)]
    argv = [ctx.program(p.job.program)] + args
    status, screen = run(p.job, ctx, folder, argv=argv)
    faults = []
    if status == 0:
        faults.append("status 0")
    if "is too long for the" not in screen:
        faults.append("the reason is not said: " + screen.strip()[-300:].replace("\n", " | "))
    after = contents(folder)
    for n, what in before.items():
        if n.startswith(new) and after.get(n) != what:
            faults.append(f"{n[:20]}...{n[-12:]} changed")
    for n in after:
        if TEMPORARY.match(os.path.basename(n)):
            faults.append("a temporary is left")
    return [f"{p.job.name}: the job renamed to a long name: {f}" for f in faults]


def fault_row(p, out, kill):
    ctx = SHARED["ctx"]
    folder = row_folder(p, "kill" if kill else "full")
    byte = len(p.whole[out]) // 2
    fault = f"{os.path.join(folder, out)}@{byte}" + ("@kill" if kill else "")
    env = {"QS_WRITE_FAULT": fault, "LD_PRELOAD": ctx.fault}
    before = contents(folder)
    status, screen = run(p.job, ctx, folder, env_extra=env)
    row = f"{out} {'killed' if kill else 'on a full disk'} from byte {byte}"
    disk = re.compile(r"no space left on device")
    started = out in STARTED.get(p.job.name, set())
    # A session writes its settings at its end, its runs' files in place:
    # only they are at stake.
    settings = failure_rows.SETTINGS.search(out)
    faults = check(p, folder, before, status, screen, row, named=out if kill or not started else None,
                   refused=None if kill else disk, killed=kill, fails=not started and not settings)
    if not kill and status != "timeout":
        now = contents(folder).get(out)
        if now != before.get(out) and not (out in p.appended and now and before.get(out)
                                           and now[1].startswith(before[out][1])):
            faults.append(f"{p.job.name}: {row}: the output that could not be written changed")
    return faults


def rows_of(index):
    p = SHARED["prepared"][index]
    if p.fault:
        return []
    plan = []
    targets = [n for n in p.inputs]
    turn = 0
    if not p.outputs:
        return plan
    for out in p.outputs:
        if out in p.inputs:
            continue
        if targets and out not in SAVES.get(p.job.name, set()):
            plan.append(("link", index, out, targets[turn % len(targets)]))
            turn += 1
        # A backup is made by a second name of the old file: nothing of it
        # is written.
        if len(p.whole.get(out, b"")) > 1 and not out.endswith(".bak"):
            plan.append(("full", index, out, None))
            plan.append(("kill", index, out, None))
    plan.append(("read-only", index, None, None))
    if long_name_plan(p):
        plan.append(("long", index, None, None))
    return plan


def make_row(item):
    kind, index, out, target = item
    p = SHARED["prepared"][index]
    try:
        if kind in failure_rows.KINDS:
            return failure_rows.make_row(kind, p, out, target)
        if kind == "link":
            return link_row(p, out, target)
        if kind == "full":
            return fault_row(p, out, False)
        if kind == "kill":
            return fault_row(p, out, True)
        if kind == "read-only":
            return read_only_row(p)
        return long_name_row(p, long_name_plan(p))
    except Exception as e:  # a fault of the table itself is a fault too
        return [f"{p.job.name}: {kind} {out or ''}: the row could not be made: {e!r}"]


SHARED = {}


def main():
    global CLOCK
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("build")
    ap.add_argument("fault")
    ap.add_argument("--program", action="append", default=[])
    ap.add_argument("--every", type=int, default=1)
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--print-programs", action="store_true")
    ap.add_argument("--failures", action="store_true", help="the rows of failure_rows.py instead")
    ap.add_argument("--kind", action="append", default=[], help="only the rows of these kinds")
    ap.add_argument("--share", default="1/1", help="K/M: the K-th of M shares of the rows (every M-th from the K-th)")
    ap.add_argument("--kills", action="store_true",
                    help="the rows of failure_rows.py that kill a job among its renames and act, or run another "
                    "program during it (by themselves: a test of their own)")
    args = ap.parse_args()
    failure_rows.T = sys.modules[__name__]
    args.failures = args.failures or args.kills
    source, build = os.path.abspath(args.source), os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(source, "scripts", "sweep"))
    import jobs as job_table
    import sweep
    CLOCK = sweep.CLOCK
    table = qd2k_examples(job_table) + program_examples(job_table) + extra_jobs(job_table)
    if args.print_programs:
        # Each program with the count of its jobs, and "gui" after one the
        # jobs play on the scripted view.
        windowed = {j.program for j in table if j.windowed}
        for name in sorted({j.program for j in table}):
            count = sum(j.program == name for j in table)
            print(f"{name} {count}" + (" gui" if name in windowed else ""))
        return 0
    table = [j for j in table if not args.program or j.program in args.program]
    if not table:
        print("outputs table: no job chosen")
        return 1
    with tempfile.TemporaryDirectory(prefix="qs-outputs-") as scratch:
        os.chmod(scratch, 0o755)
        ctx = Context(source, build, os.path.abspath(args.fault), scratch)
        SHARED.update(table=table, ctx=ctx)
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.workers) as pool:
            prepared = list(pool.map(prepare, range(len(table))))
        SHARED["prepared"] = prepared
        faults = [f"{p.job.name}: {p.fault}" for p in prepared if p.fault]
        kinds_seen = set()
        rows = (lambda i: failure_rows.rows_of(i, prepared[i], kinds_seen)) if args.failures else rows_of
        kinds = set(args.kind) or (failure_rows.KILL_KINDS if args.kills else failure_rows.KINDS - failure_rows.KILL_KINDS)
        plan = [row for i in range(len(prepared)) for row in rows(i) if not args.failures or row[0] in kinds]
        # Under the sanitizers every k-th row of the plan is made, from its
        # first: the same rows each run.
        plan = plan[::max(args.every, 1)]
        share, shares = (int(x) for x in args.share.split("/"))
        plan = plan[share - 1::max(shares, 1)]
        awaited = []
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.workers) as pool:
            for item, found in zip(plan, pool.map(make_row, plan)):
                job = SHARED["prepared"][item[1]].job.name
                waits = item[0] in failure_rows.AWAITED.get(job, set())
                (awaited if waits else faults).extend(found)
        for root, dirs, _ in os.walk(scratch):
            for d in dirs:
                q = os.path.join(root, d)
                if not os.path.islink(q):
                    os.chmod(q, os.stat(q).st_mode | stat.S_IWUSR | stat.S_IXUSR)
    programs = sorted({j.program for j in table})
    outputs = sum(len(p.outputs) for p in prepared)
    print(f"outputs table: {len(table)} jobs of {' '.join(programs)}, {outputs} outputs, {len(plan)} rows, "
          f"{len(faults)} faults")
    for f in faults[:100]:
        print("  " + f)
    if awaited:
        print(f"outputs table: {len(awaited)} faults awaited (failure_rows.AWAITED), not counted:")
        for f in awaited[:20]:
            print("  " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
