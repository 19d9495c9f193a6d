#!/usr/bin/python3
"""Every program of the tree (each folder of programs/ with a main.cpp, found,
not listed here) takes "--" as the end of its options: "-h" after it is an
argument (a file named "-h", or one word too many), never the usage asked
for nor an unknown option, nor passed over without a word (a run that
ends with status 0 names it), while "-h" alone still prints the usage. A
windowed program runs on the scripted view, its script of acts empty.

Usage: end_of_options_test.py <source tree> <build folder>"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile


def program_names(root):
    folder = os.path.join(root, "programs")
    return sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n, "main.cpp")))


def problems_of(build, work, name):
    path = os.path.join(build, "programs", name, name)
    if not os.path.exists(path):
        return ["%s is not built" % path]
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    folder = os.path.join(work, name)
    os.makedirs(folder)
    acts = os.path.join(folder, "acts.txt")
    open(acts, "w").write("# no acts\n")

    def run(words):
        done = subprocess.run([path] + words, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        return done.returncode, done.stdout.decode("latin-1")

    status, usage = run(["-h"])
    problems = [] if status == 0 and usage.strip() else ["-h gives status %d:\n%s" % (status, usage[-800:])]
    windowed = "-scripted" in usage
    view = ["-scripted", "-script=" + acts] if windowed else []
    status, text = run(view + ["--", "-h"])
    # A program may take "-h" for a file it does not find, or for an
    # argument too many (and then show its usage after the refusal).
    if text == usage or (status == 0 and usage.strip() and usage.strip().splitlines()[0] in text):
        problems.append("-- -h is the usage asked for")
    if "unknown option" in text:
        problems.append("-- -h is taken for an option")
    # The file "-h" is named (it cannot be read, or what is done with it),
    # or the word is refused with a message: never an end without a word.
    if "-h" not in text and (status == 0 or not text.strip()):
        problems.append("-- -h is passed over without a word")
    if problems:
        problems.append("-- -h gives status %d:\n%s" % (status, text[-800:]))
    return problems


def main():
    root, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    names = program_names(root)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="qs-end-of-options-") as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for name, problems in zip(names, pool.map(lambda n: problems_of(build, work, n), names)):
            print("%s %s" % ("FAIL" if problems else "ok  ", name))
            for p in problems:
                print("     " + p)
            failures += bool(problems)
    print("%d passed, %d failed" % (len(names) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
