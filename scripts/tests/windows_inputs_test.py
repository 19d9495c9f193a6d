#!/usr/bin/python3
"""Every windowed program given a file it cannot read ends in error and says
why, on the scripted view with a script of no acts: the file of its command
line (or of its Open dialog, or its script of acts, for a program that
takes no file) missing, empty, another program's file under its extension,
a pipe with no writer, a link to /dev/zero and a folder. Each run must end
within a time limit (a pipe is never waited on, a device never read without
end) with a status other than 0, name the file in what it says, and leave
nothing in the folder it ran in (a run that read nothing writes nothing).

A read the system fails is no end of the file either: the script of acts
failing its first read, absentia's reflection file failing from its middle,
gmodalis' job (read through the kit, as every window's file is) failing at
its first byte, and the control files that wqd2k and the toolbar scan
themselves, each through the library that makes one file's reads fail
(examples/run_files).

The programs are those whose CMakeLists.txt links the kit's Qt view, as in
windows_end_test.py; a program without a row here fails the test.

Usage: windows_inputs_test.py <source tree> <build folder>"""
import concurrent.futures
import os
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from install_readme_test import pass_over_library_blocks  # noqa: E402
from windows_end_test import windowed_programs  # noqa: E402

LIMIT_SECONDS = 60
NO_ACTS = "# no acts\n"

# How each program is given its file: the file's name (NAME in the command
# line or script stands for it), its command line, the script of acts, and
# another program's file (of examples/) under that name. A program whose
# only file is its script of acts has the script as its file. "missing"
# names the missing file where it is not the file's name; "takes" the kinds
# a program rightly reads, with the reason; "lists" the listings of a run
# that read the file and refused it.
ROWS = {
    "absentia": {"file": "x.vdf", "args": ["NAME"], "other": "gmodalis/fe_pir.smb"},
    "gmodalis": {"file": "x.smb", "args": ["NAME"], "other": "qd_studio/pbso4.qst"},
    "gredux": {"file": "x.red", "args": ["NAME"], "other": "gmodalis/fe_pir.smb"},
    "grupolin": {"file": "s.txt", "script": None, "other": "absentia/thpp.vdf",
                 "takes": {"empty": "an empty script is one of no acts"}},
    "gyranto": {"file": "s.txt", "script": None, "other": "absentia/thpp.vdf",
                "takes": {"empty": "an empty script is one of no acts"}},
    "mapdens": {"file": "x.inp", "args": ["NAME"], "other": "gmodalis/fe_pir.smb"},
    "nkadix": {"file": "x.pcr", "args": ["NAME"], "other": "gmodalis/fe_pir.smb"},
    "orbilat": {"file": "x", "args": ["NAME"], "missing": "nosuch/x",
                "takes": {"empty": "a file names its folder, the working folder",
                          "another program's": "a file names its folder, the working folder",
                          "a folder": "the folder is the working folder"}},
    "qd_studio": {"file": "x.qst", "args": ["NAME"], "other": "absentia/thpp.hkl"},
    "qdtoolbar": {"file": "x.pcr", "args": ["NAME"],
                  "takes": {"another program's": "the toolbar reads no job: the programs it starts do"}},
    "simugram": {"file": "x.vdf", "args": [], "script": "menu 40002\nfile NAME\n", "other": "absentia/thpp.hkl"},
    "spectrel-2006": {"file": "x.prf", "args": ["NAME"], "other": "gmodalis/fe_pir.smb"},
    # The engine lists a control file it read and refused, as qd2k does.
    "wqd2k": {"file": "x.pcr", "args": ["NAME"], "other": "gmodalis/fe_pir.smb", "lists": {"x.out", "x.sum"}},
}

KINDS = ("missing", "empty", "another program's", "a pipe", "/dev/zero", "a folder")


def make_input(kind, path, other, source):
    """Puts the file of the kind at path."""
    if kind == "empty":
        open(path, "w").close()
    elif kind == "another program's":
        shutil.copyfile(os.path.join(source, "examples", other), path)
    elif kind == "a pipe":
        os.mkfifo(path)
    elif kind == "/dev/zero":
        os.symlink("/dev/zero", path)
    elif kind == "a folder":
        os.mkdir(path)


def run(argv, folder, source, extra_env=None):
    env = dict(os.environ, HOME=os.path.join(folder, "home"), QT_QPA_PLATFORM="offscreen")
    env.update(extra_env or {})
    pass_over_library_blocks(env, source)
    try:
        done = subprocess.run(argv, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=LIMIT_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        return None, ""
    return done.returncode, done.stdout.decode("utf-8", "replace")


def entries(folder):
    return {e for e in os.listdir(folder) if e != "home"}


def check(what, status, screen, named, left):
    """The faults of a run that had to end in error naming the file."""
    if status is None:
        return ["%s: still running after %d s" % (what, LIMIT_SECONDS)]
    faults = []
    if status == 0:
        faults.append("%s: exit status 0\n%s" % (what, screen))
    if os.path.basename(named) not in screen:
        faults.append("%s: what it says does not name %s\n%s" % (what, named, screen))
    if left:
        faults.append("%s: left %s in the folder" % (what, sorted(left)))
    return faults


def in_folder(body):
    """Runs body(folder) in a fresh folder with its home, then removes it."""
    folder = tempfile.mkdtemp(prefix="windows-inputs-")
    try:
        os.mkdir(os.path.join(folder, "home"))
        return body(folder)
    finally:
        for dirpath, dirnames, _ in os.walk(folder):
            for d in dirnames:
                os.chmod(os.path.join(dirpath, d), stat.S_IRWXU)
        shutil.rmtree(folder, ignore_errors=True)


def file_case(program, name, kind, source):
    """One program given one kind of file it cannot read."""
    row = ROWS[name]
    file_name, script = row["file"], row.get("script", NO_ACTS)

    def body(folder):
        named = row.get("missing", file_name) if kind == "missing" else file_name
        if kind != "missing":
            make_input(kind, os.path.join(folder, file_name), row.get("other"), source)
        if script is not None:
            with open(os.path.join(folder, "s.txt"), "w", encoding="utf-8") as f:
                f.write(script.replace("NAME", named))
        before = entries(folder)
        argv = [program] + [a.replace("NAME", named) for a in row.get("args", [])] + ["-scripted", "-script=s.txt"]
        status, screen = run(argv, folder, source)
        left = entries(folder) - before - row.get("lists", set())
        return check("%s given %s %s" % (name, kind, file_name), status, screen, named, left)

    return in_folder(body)


# Reads that fail: the program, what fails, its command line, the files of
# examples/ copied into the folder (as name: example), the script of acts,
# the file whose reads fail and from which byte (a fraction of its size).
READ_FAULTS = [
    ("absentia", "its script failing its first read", ["thpp"],
     {"thpp.vdf": "absentia/thpp.vdf", "thpp.hkl": "absentia/thpp.hkl"}, "press 1028\npress 1029\n", "s.txt", 0.0),
    ("absentia", "its reflection file failing from its middle", ["thpp"],
     {"thpp.vdf": "absentia/thpp.vdf", "thpp.hkl": "absentia/thpp.hkl"}, "press 1028\npress 1029\n", "thpp.hkl",
     0.5),
    ("gmodalis", "its job failing its first read", ["fe_pir.smb"],
     {"fe_pir.smb": "gmodalis/fe_pir.smb"}, NO_ACTS, "fe_pir.smb", 0.0),
    # The window's own scans of a control file: wqd2k's of the job it
    # starts with, the toolbar's when Run checks whether the job names its
    # data (no data file beside it).
    ("wqd2k", "its job failing from its middle", ["pbso4.pcr"],
     {"pbso4.pcr": "pbso4/pbso4.pcr", "neutron.dat": "pbso4/neutron.dat"}, NO_ACTS, "pbso4.pcr", 0.5),
    ("qdtoolbar", "the job its Run checks failing its first read", ["pbso4.pcr"],
     {"pbso4.pcr": "pbso4/pbso4.pcr"}, "menu 40104\nmenu 40009\n", "pbso4.pcr", 0.0),
]


def read_fault_case(build, fault, library, source):
    name, what, args, copies, script, failing, fraction = fault

    def body(folder):
        for to, example in copies.items():
            shutil.copyfile(os.path.join(source, "examples", example), os.path.join(folder, to))
        with open(os.path.join(folder, "s.txt"), "w", encoding="utf-8") as f:
            f.write(script)
        path = os.path.join(folder, failing)
        before = entries(folder)
        extra = {"QS_READ_FAULT": "%s@%d" % (path, int(os.path.getsize(path) * fraction)), "LD_PRELOAD": library}
        status, screen = run([os.path.join(build, "programs", name, name)] + args + ["-scripted", "-script=s.txt"],
                             folder, source, extra)
        return check("%s with %s" % (name, what), status, screen, failing, entries(folder) - before)

    return in_folder(body)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, build = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    faults = []
    names = windowed_programs(source)
    for name in names:
        if name not in ROWS:
            faults.append("%s: a windowed program without a row in this table" % name)
    fault_library = os.path.join(build, "examples", "run_files", "libqs_read_fault.so")
    if not os.path.isfile(fault_library):
        faults.append("the library that makes reads fail is not built: " + fault_library)
    jobs = []
    for name in names:
        program = os.path.join(build, "programs", name, name)
        if name not in ROWS:
            continue
        if not os.path.exists(program):
            faults.append("%s: not built (%s)" % (name, program))
            continue
        jobs += [lambda p=program, n=name, k=kind: file_case(p, n, k, source)
                 for kind in KINDS if kind not in ROWS[name].get("takes", {})]
    if os.path.isfile(fault_library):
        jobs += [lambda f=fault: read_fault_case(build, f, fault_library, source) for fault in READ_FAULTS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(lambda job: job(), jobs):
            faults += found
    for f in faults:
        print(f)
    print("%d windowed programs, %d runs, %d faults" % (len(names), len(jobs), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
