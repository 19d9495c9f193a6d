#!/usr/bin/python3
"""A folder on a job's path swapped for a link into another folder while
the job runs: nothing of the run may land outside the folder named.

The first job of the program in the outputs' table (outputs_table.py) is
laid in base/shared/w, shared a folder every user may write into and both
of the second user's (nobody); base/victim is the superuser's, holding
copies of the job's files and a file "precious" of each output's name. A
loop run as the second user renames w to w.real, makes w a link to victim
and puts w back, as fast as it can, while the superuser runs the job 50
times (TRIALS, shared out among LANES such folders raced at once): named through the path (shared/w/<job>) from base, and, one
trial in two, started inside w (its folder held, the job named bare).
Whichever way each race falls (the run refused, failing on a folder gone
for an instant, or ending well in w), victim and base must be as they were:
the verdict is that of every trial, never of its timing.

Run as the superuser (runuser starts the loop as nobody); run as another
user it says it is skipped and ends with SKIPPED.

Usage: swap_race.py <source tree> <build folder> --program P
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

import outputs_table

NOBODY = 65534
TRIALS = 50
# The folders raced at once, each with its own loop, the trials shared out.
LANES = 2
SKIPPED = 77
SWAPPER = """
import os, sys
w, real, victim, stop = sys.argv[1:5]
swaps = 0
while not os.path.exists(stop):
    try:
        os.rename(w, real)
        os.symlink(victim, w)
        swaps += 1
        os.unlink(w)
        os.rename(real, w)
    except OSError:
        pass
print(swaps)
"""
# The second user's interpreter: one every user may run.
PYTHON = "/usr/bin/python3"


def prefixed(args, folder, prefix):
    """The job's arguments with those that name its files (or a job whose
    files they begin) given through prefix."""
    names = os.listdir(folder)
    out = []
    for a in args:
        a = a.replace("{work}/", prefix)
        if a.startswith("-script="):
            out.append("-script=" + prefix + a[len("-script="):])
        elif a and not a.startswith("-") and (a in names or any(n.startswith(a + ".") for n in names)):
            out.append(prefix + a)
        else:
            out.append(a)
    return out


def entries(folder):
    found = {}
    for root, dirs, names in os.walk(folder):
        for n in dirs + names:
            p = os.path.join(root, n)
            rel = os.path.relpath(p, folder)
            if os.path.islink(p):
                found[rel] = ("link", os.readlink(p))
            elif os.path.isfile(p):
                with open(p, "rb") as f:
                    found[rel] = ("file", f.read())
            else:
                found[rel] = ("folder",)
    return found


def chown_all(folder):
    for root, dirs, names in os.walk(folder):
        for n in dirs + names:
            os.lchown(os.path.join(root, n), NOBODY, NOBODY)
    os.chown(folder, NOBODY, NOBODY)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("build")
    ap.add_argument("--program", required=True)
    args = ap.parse_args()
    if os.geteuid() != 0 or shutil.which("runuser") is None:
        print("swap race: skipped: it runs the swaps as a second user, which only the superuser can start")
        return SKIPPED
    source, build = os.path.abspath(args.source), os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(source, "scripts", "sweep"))
    import jobs as job_table
    table = outputs_table.qd2k_examples(job_table) + outputs_table.program_examples(job_table) + \
        outputs_table.extra_jobs(job_table)
    chosen = [j for j in table if j.program == args.program and not j.stdin]
    if not chosen:
        print(f"swap race: skipped: no job of {args.program} takes its files from the command line")
        return SKIPPED
    job = chosen[0]
    with tempfile.TemporaryDirectory(prefix="qs-swap-") as scratch:
        os.chmod(scratch, 0o755)
        ctx = outputs_table.Context(source, build, None, scratch)
        outputs_table.SHARED["ctx"] = ctx
        with concurrent.futures.ThreadPoolExecutor(max_workers=LANES) as pool:
            lanes = list(pool.map(lambda k: race(job, ctx, os.path.join(scratch, f"lane{k}"), TRIALS // LANES),
                                  range(LANES)))
    faults = [f for lane in lanes for f in lane["faults"]]
    statuses = {}
    for lane in lanes:
        for status, n in lane["statuses"].items():
            statuses[status] = statuses.get(status, 0) + n
    shown = ", ".join(f"{n} ended {s}" for s, n in sorted(statuses.items(), key=lambda x: str(x[0])))
    print(f"swap race: {job.name}: {TRIALS} trials in {LANES} folders ({shown}), {lanes[0]['outputs']} outputs, "
          f"{'+'.join(lane['swapped'] for lane in lanes)} swaps, {len(faults)} faults" +
          ("" if lanes[0]["through_path"] else
           " (started inside w alone: the job's outputs are named from the folder it starts in)"))
    for f in faults[:20]:
        print("  " + f)
    return 1 if faults else 0


def race(job, ctx, lane, trials):
    """The trials of one folder base (lane) with its own second user's
    loop: the faults, the statuses, the swaps made."""
    base = os.path.join(lane, "base")
    os.makedirs(base)
    home = os.path.join(lane, "home")
    os.makedirs(home)
    shared = os.path.join(base, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o777)
    os.chown(shared, NOBODY, NOBODY)
    w = os.path.join(shared, "w")
    outputs_table.make_job_folder(job, ctx, w)
    victim = os.path.join(base, "victim")
    shutil.copytree(w, victim)
    # The job run once through the path, and once from inside w: the
    # outputs it makes there. A job whose files name its outputs from the
    # folder it is started in (importa's list of structures) is raced from
    # inside w alone.
    before = entries(w)
    env = dict(os.environ, QUANDREL=os.path.join(ctx.build, "data"), QUANDREL_THREADS="1", HOME=home,
               QT_QPA_PLATFORM="offscreen", **job.env)
    argv = [ctx.program(job.program)] + prefixed(job.args, w, "shared/w/")
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.STDOUT,
             "timeout": outputs_table.RUN_TIMEOUT}
    subprocess.run(argv, cwd=base, env=env, **quiet)
    through_path = sorted(os.listdir(base)) == ["shared", "victim"]
    for n in os.listdir(base):
        if n not in ("shared", "victim"):
            os.remove(os.path.join(base, n))
    bare = [ctx.program(job.program)] + prefixed(job.args, w, "")
    subprocess.run(bare, cwd=w, env=env, **quiet)
    outputs = [n for n, what in entries(w).items() if before.get(n) != what and what[0] == "file"]
    for n in outputs:
        path = os.path.join(victim, n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"precious\n")
    chown_all(w)
    held = os.open(w, os.O_RDONLY | os.O_DIRECTORY)
    victim_was, base_was = entries(victim), sorted(os.listdir(base))
    stop = os.path.join(lane, "stop")
    swapper = subprocess.Popen(["runuser", "-u", "nobody", "--", PYTHON, "-c", SWAPPER, w, w + ".real", victim, stop],
                               stdout=subprocess.PIPE)
    faults, statuses = [], {}
    try:
        for trial in range(trials):
            inside = trial % 2 == 1 or not through_path
            run = subprocess.run(bare if inside else argv, cwd=None if inside else base, env=env,
                                 preexec_fn=(lambda: os.fchdir(held)) if inside else None, **quiet)
            statuses[run.returncode] = statuses.get(run.returncode, 0) + 1
            now = entries(victim)
            changed = sorted(n for n in set(now) | set(victim_was) if now.get(n) != victim_was.get(n))
            if changed:
                faults.append(f"trial {trial + 1} ({'inside w' if inside else 'through the path'}): "
                              f"the other folder changed: {' '.join(changed[:8])}")
                victim_was = now
            if sorted(os.listdir(base)) != base_was:
                faults.append(f"trial {trial + 1}: the folder above changed: {sorted(os.listdir(base))}")
                base_was = sorted(os.listdir(base))
    finally:
        open(stop, "w").close()
        swapped = swapper.communicate()[0].decode().strip()
        os.close(held)
    if not swapped.isdigit() or int(swapped) == 0:
        faults.append(f"the second user's loop made no swap: {swapped or swapper.returncode}")
    return {"faults": faults, "statuses": statuses, "swapped": swapped, "outputs": len(outputs),
            "through_path": through_path}

if __name__ == "__main__":
    sys.exit(main())
