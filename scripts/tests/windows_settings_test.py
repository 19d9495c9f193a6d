#!/usr/bin/python3
"""The settings and last-folder files the windowed programs write under
HOME (and the plotter's recent-files list in its starting folder), on the
scripted view and, with --window, on a window (run under xvfb-run):

- a symbolic link in a settings file's place, to a file of the user's (the
  plotter's pattern, the session's own script), is replaced by the
  program's file; the file it led to keeps its bytes;
- a folder whose name ends in a blank is remembered so that the next
  session, started elsewhere, goes back to that folder (a folder of the
  name without the blank stands beside it) and remembers it again;
- a folder whose name holds a line break is not remembered: the file keeps
  the folder remembered before, and the scripted view shows the box that
  says so;
- a loop of links in the settings folder's place is said as such, on the
  scripted view, and the program ends as it should.

Each program runs with a HOME of its own, a script of a comment alone.

Usage: windows_settings_test.py <source tree> <build folder> [--window]"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from install_readme_test import pass_over_library_blocks  # noqa: E402

LIMIT_SECONDS = 120

# program: (the file it remembers its folder in, under HOME; the line's
# head before the folder)
PROGRAMS = {
    "spectrel-2006": (".qds/spectrel.dir", ""),
    "mapdens": (".mapdens_dir", ""),
    "orbilat": (".qds/orbl.set", "  LastDirectory = "),
    "qdtoolbar": (".qds/tqd.set", "  LastDirectory = "),
}


class Runner:
    def __init__(self, source, build, window):
        self.source, self.build, self.window = source, build, window
        self.faults = []

    def run(self, program, folder, home, args=()):
        """Exit status and screen of the program run in the folder."""
        script = os.path.join(home, "acts.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("# nothing but the end\n")
        argv = [os.path.join(self.build, "programs", program, program), "-script=" + script]
        if not self.window:
            argv.append("-scripted")
        argv += list(args)
        env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb" if self.window else "offscreen")
        pass_over_library_blocks(env, self.source)
        env.setdefault("LP_NUM_THREADS", "0")
        try:
            done = subprocess.run(argv, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=LIMIT_SECONDS, check=False)
        except subprocess.TimeoutExpired:
            self.faults.append("%s in %r: still running after %d s" % (program, folder, LIMIT_SECONDS))
            return None, ""
        return done.returncode, done.stdout.decode("utf-8", "replace")

    def expect(self, what, ok, screen=""):
        if not ok:
            self.faults.append(what + ("\n    " + screen.replace("\n", "\n    ") if screen else ""))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def fresh_home(top, name):
    home = os.path.join(top, name)
    os.makedirs(os.path.join(home, ".qds"))
    return home


def links_are_replaced(r, top):
    """A link in each settings file's place, to a file of the user's."""
    users = os.path.join(top, "users")
    os.makedirs(users)
    shutil.copy(os.path.join(r.source, "examples", "orbilat", "find_cell.txt"), users)
    shutil.copy(os.path.join(r.source, "examples", "plotter", "pbso4.prf"), users)
    script, pattern = os.path.join(users, "find_cell.txt"), os.path.join(users, "pbso4.prf")
    kept = {script: read(script), pattern: read(pattern)}
    for program, (file, _) in PROGRAMS.items():
        home = fresh_home(top, "link-" + program)
        os.symlink(script, os.path.join(home, file))
        status, screen = r.run(program, users, home)
        place = os.path.join(home, file)
        r.expect("%s: exit status %s with a link in the place of %s" % (program, status, file), status == 0, screen)
        r.expect("%s: %s is still a link" % (program, file), not os.path.islink(place))
    # The recent-files list of the plotter, in the folder it starts in, a
    # link to the pattern it shows.
    home = fresh_home(top, "link-recent")
    os.symlink("pbso4.prf", os.path.join(users, "spectrel.mlf"))
    status, screen = r.run("spectrel-2006", users, home, ["pbso4.prf"])
    r.expect("spectrel-2006: exit status %s with spectrel.mlf a link" % status, status == 0, screen)
    r.expect("spectrel-2006: spectrel.mlf is still a link", not os.path.islink(os.path.join(users, "spectrel.mlf")))
    for path, bytes_kept in kept.items():
        r.expect("%s was changed through a link" % path, read(path) == bytes_kept)


def remembered_line(home, file, head):
    """The folder line of a settings file (None when there is none)."""
    try:
        lines = read(os.path.join(home, file)).decode("utf-8", "replace").split("\n")
    except OSError:
        return None
    for line in lines:
        if line.startswith(head) and (head or line):
            return line[len(head):]
    return None


def folders_read_back(r, top):
    """A folder ending in a blank read back as itself; one with a line break
    not remembered."""
    blank = os.path.join(top, "job ")
    other = os.path.join(top, "job")
    broken = os.path.join(top, "job\nx")
    for folder in (blank, other, broken):
        os.makedirs(folder, exist_ok=True)
    written = '"%s"' % blank
    for program, (file, head) in PROGRAMS.items():
        home = fresh_home(top, "folder-" + program)
        status, screen = r.run(program, blank, home)
        line = remembered_line(home, file, head)
        r.expect("%s in %r: exit status %s" % (program, blank, status), status == 0, screen)
        r.expect("%s remembers %r as %r, not %r" % (program, blank, line, written), line == written)
        # Started elsewhere, the program goes back to that folder, and
        # remembers it as it was.
        os.remove(os.path.join(home, file))
        with open(os.path.join(home, file), "w", encoding="utf-8") as f:
            f.write(head + written + "\n")
        status, screen = r.run(program, top, home)
        line = remembered_line(home, file, head)
        r.expect("%s started in %r with %r remembered: exit status %s" % (program, top, blank, status),
                 status == 0, screen)
        r.expect("%s read %r back as %r" % (program, written, line), line == written)
        # A folder that no line can name: the one remembered (a folder gone
        # since, so that the session stays where it started) stays.
        gone = '"%s"' % os.path.join(top, "gone ")
        with open(os.path.join(home, file), "w", encoding="utf-8") as f:
            f.write(head + gone + "\n")
        status, screen = r.run(program, broken, home)
        line = remembered_line(home, file, head)
        r.expect("%s in %r: exit status %s" % (program, broken, status), status == 0, screen)
        r.expect("%s remembered %r over %r" % (program, line, gone), line == gone)
        if not r.window:
            r.expect("%s: no box says that the folder %r is not remembered" % (program, broken),
                     "is not remembered (its name holds a line break" in screen, screen)


def loops_are_said(r, top):
    """The settings folder a loop of links: said as such, on the scripted
    view, and the program ends as usual."""
    if r.window:
        return
    for program, (file, _) in PROGRAMS.items():
        if not file.startswith(".qds/"):
            continue
        home = os.path.join(top, "loop-" + program)
        os.makedirs(home)
        os.symlink("l2", os.path.join(home, "l1"))
        os.symlink("l1", os.path.join(home, "l2"))
        os.symlink("l1", os.path.join(home, ".qds"))
        status, screen = r.run(program, top, home)
        r.expect("%s with .qds a loop of links: exit status %s" % (program, status), status in (0, 1), screen)
        r.expect("%s does not say the loop of links" % program, "too many levels of symbolic links" in screen, screen)


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] != "--window"):
        print(__doc__, file=sys.stderr)
        return 2
    r = Runner(argv[1], argv[2], len(argv) == 4)
    top = tempfile.mkdtemp(prefix="qs-windows-settings-%d-" % os.getpid())
    try:
        links_are_replaced(r, top)
        folders_read_back(r, top)
        loops_are_said(r, top)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    for f in r.faults:
        print("FAULT: " + f)
    if r.faults:
        return 1
    print("windows-settings: every settings file in its place, every folder remembered as itself, on the %s"
          % ("window" if r.window else "scripted view"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
