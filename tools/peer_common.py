"""Helpers shared by the Python peers of the benchmarks (bench/python_peer.hpp)."""
import contextlib
import os
import sys
import time


@contextlib.contextmanager
def quiet():
    """Some peers print their progress on the process's standard output,
    which carries the answers to the benchmark: it goes to /dev/null."""
    sys.stdout.flush()
    saved = os.dup(1)
    with open(os.devnull, "w") as null:
        os.dup2(null.fileno(), 1)
        try:
            yield
        finally:
            sys.stdout.flush()
            os.dup2(saved, 1)
            os.close(saved)


def read_control(path):
    """Cell, space group and atoms of a control file written by a benchmark:
    the cell on the line after "!     a ", the group on the line of
    "<--Space group symbol", one line per atom (label, type, x, y, z, B,
    occupancy) after "!Atom". Atoms come as (label, Type, [x, y, z], B, occ)."""
    lines = open(path).read().splitlines()
    cell, group, atoms = None, None, []
    in_atoms = False
    for i, ln in enumerate(lines):
        if ln.startswith("!     a "):
            cell = [float(v) for v in lines[i + 1].split()[:6]]
        elif "<--Space group symbol" in ln:
            group = ln.split("<--")[0].strip()
        elif ln.startswith("!Atom"):
            in_atoms = True
        elif in_atoms and ln.startswith("!"):
            in_atoms = False
        elif in_atoms and ln[:1].isalpha():
            w = ln.split()
            atoms.append((w[0], w[1].capitalize(), [float(v) for v in w[2:5]], float(w[5]), float(w[6])))
    return cell, group, atoms


def best_of_three(run):
    """The shortest of three timed calls of run(), in seconds."""
    best = None
    for _ in range(3):
        start = time.perf_counter()
        run()
        t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    return best


def serve(doc, answer):
    """Without --serve on the command line, prints doc. With it, prints
    "ready" and then the line answer(words) for each request line until
    "quit" or the end of the input."""
    if "--serve" not in sys.argv:
        print(doc)
        return
    print("ready", flush=True)
    for line in sys.stdin:
        w = line.split()
        if not w or w[0] == "quit":
            break
        print(answer(w), flush=True)
