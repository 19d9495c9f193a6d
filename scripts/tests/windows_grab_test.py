#!/usr/bin/python3
"""The picture of -grab= of every windowed program, on a window, goes through
a temporary and a rename and never over a file it may not replace: a name
that does not end as a picture (the script of the run, an input) and a
picture's name that is a link to such a file are refused before the run
(exit status 2, the file as it was, the link kept); on a full disk (a size
a process may write smaller than the picture) the earlier picture stays
whole and the run ends in error, no temporary left beside it. Run on an X
server (xvfb-run).

The programs are those windows_end_test.py finds.

Usage: windows_grab_test.py <source tree> <build folder>"""
import concurrent.futures
import os
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

import windows_end_test

SCRIPT = "# no acts\n"
# Smaller than any window's picture; larger than the lines a run prints.
MOST_BYTES = 4096
REFUSED = 2


def tiny_png():
    """A picture of one white pixel, as an earlier picture of that name."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\0\xff\xff\xff"))
            + chunk(b"IEND", b""))


def small_files():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (MOST_BYTES, resource.RLIM_INFINITY))


def run(argv, folder, limit=False):
    env = dict(os.environ, HOME=folder, QT_QPA_PLATFORM="xcb")
    # In a sanitizer build the leak check passes over the blocks the system's
    # libraries keep to the end (the software OpenGL driver, fontconfig), as
    # the viewer's own tests and the installed-suite test do.
    if "LSAN_OPTIONS" not in env:
        here = os.path.dirname(os.path.abspath(__file__))
        supp = os.path.join(here, "..", "..", "programs", "qd_studio", "tests", "lsan.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + os.path.normpath(supp)
    try:
        done = subprocess.run(argv, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=windows_end_test.LIMIT_SECONDS, check=False,
                              preexec_fn=small_files if limit else None)
    except subprocess.TimeoutExpired:
        return None, ""
    return done.returncode, done.stdout.decode("utf-8", "replace")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def cases(name, program):
    faults = []
    with tempfile.TemporaryDirectory(prefix="windows-grab-") as folder:
        script = os.path.join(folder, "none.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        os.symlink("none.txt", os.path.join(folder, "pic.png"))
        for grab, said in (("none.txt", "a picture is saved as"), ("pic.png", "holds no picture")):
            status, screen = run([program, "-script=none.txt", "-grab=" + grab], folder)
            what = "%s -grab=%s" % (name, grab)
            if status != REFUSED or said not in screen:
                faults.append("%s: exit status %s, not refused (%s)\n%s" % (what, status, said, screen))
            if read(script) != SCRIPT.encode() or not os.path.islink(os.path.join(folder, "pic.png")):
                faults.append("%s: the script or the link changed" % what)
        earlier = tiny_png()
        with open(os.path.join(folder, "shot.png"), "wb") as f:
            f.write(earlier)
        status, screen = run([program, "-script=none.txt", "-grab=shot.png"], folder, limit=True)
        what = "%s -grab=shot.png on a full disk" % name
        if status != 1 or "the picture could not be saved in" not in screen:
            faults.append("%s: exit status %s, the failure not said\n%s" % (what, status, screen))
        if read(os.path.join(folder, "shot.png")) != earlier:
            faults.append("%s: the earlier picture was replaced" % what)
        left = sorted(n for n in os.listdir(folder) if "quandrel-temp" in n)
        if left:
            faults.append("%s: temporaries left: %s" % (what, left))
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, build = argv[1], argv[2]
    names = windows_end_test.windowed_programs(source)
    faults = []
    if len(names) < 10:
        faults.append("only %d windowed programs found: %s" % (len(names), names))
    runs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for name in names:
            program = os.path.join(build, "programs", name, name)
            if not os.path.exists(program):
                faults.append("%s: not built (%s)" % (name, program))
                continue
            runs[name] = pool.submit(cases, name, program)
        for name in names:
            if name in runs:
                faults += runs[name].result()
    for f in faults:
        print(f)
    print("%d windowed programs, %d faults" % (len(names), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
