#!/usr/bin/python3
"""Installs the build into a scratch prefix and runs the commands of every
installed example's README as a user of the installed suite would: from a
copy of share/quandrel (its examples and data), or from a copy of the
example's folder for a line that names no examples/ folder, the installed
programs on the path, QUANDREL unset and a home folder of the test's own.

The commands of a README are the lines of its code blocks that start with a
program or a command (output shown in the blocks is passed over) and its
inline `run.sh <...>` forms, whose placeholders name an installed program,
the work folder (one for each script, which empties its own), the suite
folder (of data.sfc) or the source tree (the copy). In the installed tree a build folder's program is the installed one;
a program only a build folder has (the examples of the library) is noted as
not installed. A windowed program the README starts for a person runs on the
scripted view with an empty script; a line run under xvfb-run needs xvfb-run.
Each README's lines run in order in one shell, and each must end with
status 0.

A part K/N (the test is cut in parts so that each stays short under the
sanitizers) runs the READMEs whose place in the examples' name order is K
modulo N; without one, all. Under the sanitizers (QS_SANITIZED set), a
README one of whose commands says it takes 20 s or more ("# about a
minute") is left out, and said, as the sweep leaves out such jobs: the
Release tree runs it.

Usage: install_readme_test.py <build folder> [K/N]"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The README's code lines and the seconds a command says it takes, read as
# the sweep reads them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sweep"))
from jobs import code_lines, said_seconds  # noqa: E402

SHELL_WORDS = {"cp", "cd", "sed", "xvfb-run", "mkdir", "ls", "cat"}
SCRIPT_SPAN = re.compile(r"`((?:[\w./-]*/)?(?:run|window|run_mapdens)\.sh(?: <[^<>`]+>)+)`")
BUILD_PROGRAM = re.compile(r"\bbuild[\w-]*/programs/([\w-]+)/\1\b")
BUILD_TREE = re.compile(r"\bbuild[\w-]*/")
OWN_BUILD_TREE = re.compile(r"(?<![\w/.-])build[\w-]*/")
TMP_FOLDER = re.compile(r"(?<![\w./-])/tmp/")


def pass_over_library_blocks(env, source):
    """Under the sanitizers' leak check, the blocks that the system's
    libraries keep to the end of a process (the software OpenGL driver,
    fontconfig) are passed over, as the viewer's own tests do: env is
    changed unless it names a leak-check setting of its own."""
    if "LSAN_OPTIONS" not in env:
        supp = os.path.join(source, "programs", "qd_studio", "tests", "lsan.supp")
        env["LSAN_OPTIONS"] = "suppressions=" + os.path.normpath(supp)


def windowed_programs(programs, env):
    """The programs (name: path) that take the view options (asked four at a time)."""
    def takes_view_options(name):
        run = subprocess.run([programs[name], "--help"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        return b"-scripted" in run.stdout

    names = sorted(programs)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        answers = list(pool.map(takes_view_options, names))
    return {name for name, windowed in zip(names, answers) if windowed}


def placeholder(name, example, script, programs, places):
    if name in programs:
        return programs[name]
    if name == "work folder":  # one for each script: a script empties its own
        return os.path.join(places["work"], example + "-" + os.path.splitext(os.path.basename(script))[0])
    if name in ("folder of data.sfc", "suite folder"):
        return os.path.join(places["root"], "data")
    if name == "source tree":
        return places["root"]
    return None


def readme_commands(example, text, programs, windowed, places, build=None):
    """(command, note) pairs: a command to run, or None with why it is not.
    With build, a build folder's file is that folder's."""
    commands = []
    for line in code_lines(text):
        first = line.split()[0]
        words = line.split()
        command_word = words[2] if first == "xvfb-run" and len(words) > 2 else first
        if not (first in SHELL_WORDS or first in programs or BUILD_TREE.match(first) or
                first.startswith("examples/")):
            continue  # output shown in the block
        line = re.sub(r"\s+#\s.*$", "", line)
        line = TMP_FOLDER.sub(places["tmp"] + "/" + example + "-", line)
        line = BUILD_PROGRAM.sub(lambda m: programs.get(m.group(1), m.group(0)), line)
        if build:
            line = OWN_BUILD_TREE.sub(lambda m: build + "/", line)
        elif BUILD_TREE.search(line):
            commands.append((None, line + ": its program is not installed"))
            continue
        if first == "xvfb-run" and shutil.which("xvfb-run") is None:
            commands.append((None, line + ": no xvfb-run"))
            continue
        if first == "xvfb-run":
            server = os.environ.get("QS_XVFB_SERVER", "99")
            line = "QT_QPA_PLATFORM=xcb " + line.replace("xvfb-run -a", "xvfb-run -a -n " + server, 1)
        elif command_word in windowed and "-script" not in line:
            line += " -scripted -script=" + places["empty_script"]
        commands.append((line, None))
    for span in SCRIPT_SPAN.findall(text):
        span = " ".join(span.split())
        script = span.split()[0]
        args = re.findall(r"<([^<>]+)>", span)
        values = [placeholder(a, example, script, programs, places) for a in args]
        if None in values:
            commands.append((None, span + ": unknown placeholder"))
            continue
        # From wherever the README's lines before it moved the shell.
        path = os.path.join(places["root"], "examples", example, os.path.basename(script))
        commands.append((" ".join([path] + ["'%s'" % v for v in values]), None))
    return commands


def run_readme(example, commands, env, places):
    """The (command, status, screen) of each command, in order."""
    runnable = [c for c, _ in commands if c]
    if not runnable:
        return []
    status_file = os.path.join(places["work"], example + ".status")
    screens = os.path.join(places["work"], example + ".screen")
    os.makedirs(screens, exist_ok=True)
    # A line that names examples/ runs from the copy of the suite; the others
    # from a copy of the example's folder, until a line moves elsewhere.
    copy = os.path.join(places["tmp"], example + "-copy")
    shutil.copytree(os.path.join(places["root"], "examples", example), copy, symlinks=True)
    script = ["cd '%s'" % places["root"]]
    moved = False
    for i, c in enumerate(runnable):
        if not moved and "examples/" not in c:
            script.append("cd '%s'" % copy)
            moved = True
        moved = moved or re.search(r"(^|&&|;)\s*cd\s", c) is not None
        script.append("%s > '%s/%d.txt' 2>&1" % (c, screens, i))
        script.append("echo %d $? >> '%s'" % (i, status_file))
    home = os.path.join(places["home"], example)
    os.makedirs(home, exist_ok=True)
    own = dict(env, HOME=home)
    subprocess.run(["sh", "-c", "\n".join(script)], env=own, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1500)
    statuses = {}
    if os.path.exists(status_file):
        for line in open(status_file):
            i, st = line.split()
            statuses[int(i)] = int(st)
    results = []
    for i, c in enumerate(runnable):
        path = os.path.join(screens, "%d.txt" % i)
        screen = open(path, encoding="latin-1").read() if os.path.exists(path) else ""
        results.append((c, statuses.get(i, -1), screen))
    return results


# A command a README says takes this long or longer ("# about 30 s").
SLOW_SECONDS = 20


def slow_readme(text):
    """Whether a command of the README says it takes SLOW_SECONDS or more,
    as the sweep reads what it says."""
    return any((said_seconds(line) or 0) >= SLOW_SECONDS for line in code_lines(text))


def left_out_here(text):
    """Whether the README is left out in this tree: a slow one under the
    sanitizers."""
    return bool(os.environ.get("QS_SANITIZED")) and slow_readme(text)


def part_of(argv):
    """The part (K, N) the command line names, (1, 1) without one."""
    if len(argv) < 2:
        return 1, 1
    k, n = (int(w) for w in argv[1].split("/"))
    if not 1 <= k <= n:
        raise SystemExit("part %s: K/N with 1 <= K <= N" % argv[1])
    return k, n


def main():
    build = os.path.abspath(sys.argv[1])
    k, n = part_of(sys.argv[1:])
    failures = 0
    with tempfile.TemporaryDirectory(prefix="qs-readme-") as scratch:
        prefix = os.path.join(scratch, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        bin_dir = os.path.join(prefix, "bin")
        places = {k: os.path.join(scratch, k) for k in ("work", "tmp", "home")}
        for p in places.values():
            os.makedirs(p)
        places["root"] = os.path.join(scratch, "quandrel")
        shutil.copytree(os.path.join(prefix, "share", "quandrel"), places["root"], symlinks=True)
        places["empty_script"] = os.path.join(scratch, "empty.script")
        open(places["empty_script"], "w").close()
        env = {k: v for k, v in os.environ.items() if k not in ("QUANDREL", "QT_QPA_PLATFORM", "DISPLAY")}
        env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")
        pass_over_library_blocks(env, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
        programs = {name: os.path.join(bin_dir, name) for name in os.listdir(bin_dir)}
        windowed = windowed_programs(programs, env)
        examples_dir = os.path.join(places["root"], "examples")
        todo = []
        examples = sorted(e for e in os.listdir(examples_dir)
                          if os.path.isfile(os.path.join(examples_dir, e, "README.md")))
        for example in examples[k - 1::n]:
            readme = os.path.join(examples_dir, example, "README.md")
            if os.path.isfile(readme):
                text = open(readme, encoding="utf-8").read()
                if left_out_here(text):
                    print("--   %s: left out under the sanitizers (a command takes %d s or more)" %
                          (example, SLOW_SECONDS))
                    continue
                todo.append((example, readme_commands(example, text, programs, windowed, places)))
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            runs = {e: pool.submit(run_readme, e, c, env, places) for e, c in todo}
        passed = ran = 0
        for example, commands in todo:
            for _, note in commands:
                if note:
                    print("--   %s: %s" % (example, note))
            for command, status, screen in runs[example].result():
                ran += 1
                if status == 0:
                    passed += 1
                    print("ok   %s: %s" % (example, command))
                else:
                    failures += 1
                    print("FAIL %s: %s (status %d)\n%s" % (example, command, status, screen[-3000:]))
        print("%d of %d README commands passed" % (passed, ran))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
