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
import struct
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


# The limit is set by a small starter that then becomes the program: a
# function run in the child between fork and exec is not safe beside the
# threads that run the programs at once (a child can hang on a lock another
# thread held at the fork).
SMALL_FILES = ("import os, resource, signal, sys\n"
               "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
               "resource.setrlimit(resource.RLIMIT_FSIZE, (%d, resource.RLIM_INFINITY))\n"
               "os.execv(sys.argv[1], sys.argv[1:])\n" % MOST_BYTES)


def run(argv, folder, source, limit=False):
    if limit:
        argv = [sys.executable, "-c", SMALL_FILES] + list(argv)
    return windows_end_test.run(argv, folder, source)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def cases(name, program, source):
    faults = []
    with tempfile.TemporaryDirectory(prefix="windows-grab-") as folder:
        script = os.path.join(folder, "none.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        os.symlink("none.txt", os.path.join(folder, "pic.png"))
        for grab, said in (("none.txt", "a picture is saved as"), ("pic.png", "holds no picture")):
            status, screen = run([program, "-script=none.txt", "-grab=" + grab], folder, source)
            what = "%s -grab=%s" % (name, grab)
            if status != REFUSED or said not in screen:
                faults.append("%s: exit status %s, not refused (%s)\n%s" % (what, status, said, screen))
            if read(script) != SCRIPT.encode() or not os.path.islink(os.path.join(folder, "pic.png")):
                faults.append("%s: the script or the link changed" % what)
        earlier = tiny_png()
        with open(os.path.join(folder, "shot.png"), "wb") as f:
            f.write(earlier)
        status, screen = run([program, "-script=none.txt", "-grab=shot.png"], folder, source, limit=True)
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
    faults = []
    programs = windows_end_test.built_programs(source, build, faults)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in [pool.submit(cases, name, program, source) for name, program in programs]:
            faults += found.result()
    for f in faults:
        print(f)
    print("%d windowed programs, %d faults" % (len(programs), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
