#!/usr/bin/python3
"""Every windowed program ends when its script runs out, on a window and on
the scripted view: a script of a comment alone, the program started with
nothing else, must end within a time limit with exit status 0, and on a
window leave the picture -grab= asks for (relative: in the folder it started
in). Run on an X server (xvfb-run), under a window manager or without one.

The programs are those whose CMakeLists.txt links them with the kit's Qt
view (platform_kit_qt); each is found in the build folder as
programs/<name>/<name>.

Usage: windows_end_test.py <source tree> <build folder>"""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from install_readme_test import pass_over_library_blocks  # noqa: E402

# Long enough for a slow start under the sanitizers; a program that waits
# for its user never ends.
LIMIT_SECONDS = 60


def windowed_programs(source):
    names = []
    for cmake in sorted(glob.glob(os.path.join(source, "programs", "*", "CMakeLists.txt"))):
        with open(cmake, encoding="utf-8") as f:
            text = f.read()
        for m in re.finditer(r"qs_program\((\S+)([^)]*)\)", text, re.S):
            if re.search(r"\bplatform_kit_qt\b", m.group(2)):
                names.append(m.group(1))
    return names


def built_programs(source, build, faults):
    """The windowed programs and their paths in the build folder; one not
    built, or too few found, is a fault."""
    names = windowed_programs(source)
    if len(names) < 10:
        faults.append("only %d windowed programs found: %s" % (len(names), names))
    found = []
    for name in names:
        program = os.path.join(build, "programs", name, name)
        if os.path.exists(program):
            found.append((name, program))
        else:
            faults.append("%s: not built (%s)" % (name, program))
    return found


def run(argv, folder, source):
    """The program's exit status (None when it still runs after the limit)
    and what it printed, run in the folder."""
    env = dict(os.environ, HOME=folder, QT_QPA_PLATFORM="xcb")
    pass_over_library_blocks(env, source)
    # The software OpenGL driver draws on the program's own thread: under the
    # leak check no pool of its threads is to be stopped at the end, which a
    # loaded machine can make the checker's own tracer fail at.
    env.setdefault("LP_NUM_THREADS", "0")
    try:
        done = subprocess.run(argv, cwd=folder, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=LIMIT_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        return None, ""
    return done.returncode, done.stdout.decode("utf-8", "replace")


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, build = argv[1], argv[2]
    faults = []
    programs = built_programs(source, build, faults)
    for name, program in programs:
        with tempfile.TemporaryDirectory(prefix="windows-end-") as folder:
            with open(os.path.join(folder, "none.txt"), "w", encoding="utf-8") as f:
                f.write("# no acts\n")
            for view in (["-script=none.txt", "-grab=shot.png"], ["-scripted", "-script=none.txt"]):
                status, screen = run([program] + view, folder, source)
                what = "%s %s" % (name, " ".join(view))
                if status is None:
                    faults.append("%s: still running after %d s" % (what, LIMIT_SECONDS))
                elif status != 0:
                    faults.append("%s: exit status %d\n%s" % (what, status, screen))
            if not os.path.isfile(os.path.join(folder, "shot.png")):
                faults.append("%s: no picture shot.png in the folder it started in" % name)
    for f in faults:
        print(f)
    print("%d windowed programs, %d faults" % (len(programs), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
