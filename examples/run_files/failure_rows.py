"""The rows of the outputs' table (outputs_table.py) that try the files a
failed run leaves, each from a copy of the folder of the job "done":

  user's link   each output a symbolic link to a user's file that is no
                input of the job: the run replaces the link, never writes
                through it (a backup leaves it and takes the next free
                name); the user's file stays as it was;
  user's .bak   a user's file of each output's name with ".bak" after it:
                it stays as it was, whatever the run keeps as a backup;
  bad line      the first and the last line holding a number of each input
                (not the answers of a keyboard or a script of acts) with a
                letter glued to its last number;
  missing       each input removed;
  rename kill   for the jobs that put their outputs in place together
                (found by running them: a list of renames made), the
                program killed as it renames its temporary over each
                output, then started again and killed at its first write:
                the second start finishes the renames the first left, so
                that the outputs are all as they were or all whole.
  kill and act  for those jobs that put two or more outputs in place, the
                program killed just after each of its renames, then one
                act of a user: an edit of a file still to be replaced (in
                turn), a new file in its place, a run of another job of the
                program in the folder (a copy of the job under another
                name), a run of another program that reads one of the files
                (densyn, for a job that writes its input). The edits and the
                new file are followed by the job started again and killed at
                its first write, the other program's run by the same: the
                user's bytes stay, the killed run's file of that name is
                found as <name>.killed whole, every other file it listed is
                whole, the other program read the files as they were before
                the kill and none of them changed while it ran, and nothing
                of the killed run is left hidden.
  access kept   every output of the job there from the run before (its
                rewrites: a control file, the listings, the settings of a
                session) given an access-control list (a user let write, one
                denied) and a note of the user's (setfacl, setfattr): the run
                keeps both and the mode on each file it rewrites, saying
                nothing of them;
  access said   as nobody (when the tests run as the superuser), those files
                the superuser's, writable by all, each with an attribute of
                the security namespace too, which nobody may not set: each
                file rewritten keeps its list and its note, loses that
                attribute and comes back nobody's, and the run says both on
                the screen (a windowed program in its window, whose lines
                its listings hold), and in the listings of a job whose files
                go in place together;
  during        two programs on one job: importa making the control file of
                qd2k's PbSO4 job again from a CIF while qd2k writes its
                outputs (the refinement read its control file before), and
                densyn reading the PbSO4 Fourier job's files then: importa's
                control file is kept and qd2k's written as pbso4.new, said
                on the screen and in the listings; densyn's run is that of
                the files as qd2k found them, and qd2k's outputs are whole.

A bad line or a missing input that fails the run (a status other than 0,
a windowed program's too) must leave every output that is no listing nor
a session's settings as it was, and a listing as it was or put in place ending with the reason: its
last lines name the file the run could not read, and its last line is one
the screen showed. A run that ends well took the line as it read it (the
sweep holds what it made of it). A full disk (outputs_table.py's row) must leave each listing
put in place ending with the file that could not be written.

What the sample leaves out: the lines between the first and the last of
an input (the sweep tries every kind of line of every file), the answers of
a keyboard or a script of acts; a user's link and backup of an output of a
kind (its name less the job's code, digits aside) that an earlier job of
the program wrote; the rename kill of the outputs of a job but the first,
the middle and the last by name, and of the programs whose outputs are
each put in place as it is closed (a kill there is the table's kill of a
write); a run of another program that reads a file of a job of any other
kind than the Fourier job's; the plotter's save of a file during a run (a
window's saves ask before they replace a file another program changed,
the kit's tests hold that).
"""
import os
import re
import shutil
import stat
import subprocess

# Set by outputs_table.py: the module whose helpers the rows use.
T = None

USERS_FILE = "users_file.txt"
USERS_BYTES = b"a user's own file, which no run of the suite may write\n"
# The outputs that are a window's export of a file the user named, which
# go through a link to its target by design (the kit's exports, held by
# the kit's tests), and the settings files of a session, which have rules
# of their own.
THROUGH_LINKS = {"qd_studio/pbso4": {"pbso4_saved.qst"}, "spectrel-2006/pbso4": {"sweep.xys"}}
SETTINGS = re.compile(r"^\.qds/|^\.quandrel_dir$|^\.mapdens_dir$|^spectrel\.mlf$")
BACKUP = re.compile(r"\.bak\d*$")
NUMBER = re.compile(rb"(?<![A-Za-z_])[-+]?(?:\d+\.\d*|\.\d+|\d+)(?![A-Za-z_])")
# The last lines of a listing that must hold the reason.
REASON_LINES = 12
# Faults found and not mended yet, each named by its job and the kinds of
# its rows: shown by the table, not counted. importa writes a control file
# of empty phases for the structures it could not read.
AWAITED = {"importa/titania": {"missing", "bad-line"}}


def is_listing(p, name):
    listing = T.LISTINGS.get(p.job.program)
    return bool(listing and listing.search(name))


def text_file(data):
    return b"\0" not in data[:4096]


def numbered_lines(data):
    """The indices of the lines that hold a number, the first and last."""
    lines = data.split(b"\n")
    found = [k for k, line in enumerate(lines) if NUMBER.search(line) and not line.lstrip().startswith((b"!", b"#"))]
    if not found:
        return []
    return sorted({found[0], found[-1]})


def glued(line):
    """The line with a letter glued to its last number."""
    matches = list(NUMBER.finditer(line))
    if not matches:
        return None
    m = matches[-1]
    return line[:m.end()] + b"A" + line[m.end():]


def nonblank_tail(data, n):
    lines = [line.strip() for line in data.decode("utf-8", "replace").split("\n")]
    return [line for line in lines if line][-n:]


def reason_faults(p, now, before, screen, named, row):
    """Why the listings the row left do not end with the reason ("" each
    that does): a listing as it was passes; one put in place must name the
    file among its last lines and end with a line of the screen."""
    faults = []
    shown = {line.strip() for line in screen.split("\n") if line.strip()}
    base = os.path.basename(named) if named else None
    for n in p.outputs:
        if not is_listing(p, n):
            continue
        was = before.get(n)
        got = now.get(n)
        if got == was or got is None or got[0] != "file":
            continue
        tail = nonblank_tail(got[1], REASON_LINES)
        if not tail:
            faults.append(f"{p.job.name}: {row}: the listing {n} put in place is empty")
            continue
        if base and not any(base in line for line in tail):
            faults.append(f"{p.job.name}: {row}: the listing {n} does not end naming {base}: " + " | ".join(tail[-3:]))
        elif not p.job.windowed and tail[-1] not in shown:
            faults.append(f"{p.job.name}: {row}: the listing {n} ends with a line the screen did not show: "
                          + tail[-1])
    return faults


def failed_run_faults(p, folder, before, status, screen, row, named):
    """The faults of a run given a bad or missing input."""
    now = T.contents(folder)
    faults = []
    if status == "timeout":
        return [f"{p.job.name}: {row}: no end within the time"]
    # A run that ends well read the line as it took it (the sweep holds
    # what it made of it).
    if status == 0:
        return faults
    for n in p.inputs:
        if n != named and now.get(n) != before.get(n):
            faults.append(f"{p.job.name}: {row}: the input {n} changed")
    for n in p.outputs:
        # A session's settings (its last folder) are its own, written at its
        # end however its work went.
        if n in p.inputs or is_listing(p, n) or SETTINGS.search(n):
            continue
        if now.get(n) != before.get(n):
            faults.append(f"{p.job.name}: {row}: the output {n} of the last good run is not as it was")
    for n in now:
        if T.TEMPORARY.match(os.path.basename(n)):
            faults.append(f"{p.job.name}: {row}: a temporary {n} is left")
    faults.extend(reason_faults(p, now, before, screen, named, row))
    return faults


def bad_line_row(p, name, index):
    folder = T.row_folder(p, "bad")
    path = os.path.join(folder, name)
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    changed = glued(lines[index])
    if changed is None:
        return []
    lines[index] = changed
    with open(path, "wb") as f:
        f.write(b"\n".join(lines))
    before = T.contents(folder)
    status, screen = T.run(p.job, SHARED_CTX(), folder)
    return failed_run_faults(p, folder, before, status, screen, f"{name} line {index + 1} with a letter glued", name)


def missing_row(p, name):
    folder = T.row_folder(p, "missing")
    os.remove(os.path.join(folder, name))
    before = T.contents(folder)
    status, screen = T.run(p.job, SHARED_CTX(), folder)
    return failed_run_faults(p, folder, before, status, screen, f"{name} missing", name)


def users_link_row(p, out):
    folder = T.row_folder(p, "userlink")
    users = os.path.join(folder, USERS_FILE)
    with open(users, "wb") as f:
        f.write(USERS_BYTES)
    path = os.path.join(folder, out)
    if os.path.lexists(path):
        os.remove(path)
    os.symlink(os.path.relpath(users, os.path.dirname(path)), path)
    status, screen = T.run(p.job, SHARED_CTX(), folder)
    row = f"{out} a link to a user's file"
    faults = []
    with open(users, "rb") as f:
        if f.read() != USERS_BYTES:
            faults.append(f"{p.job.name}: {row}: the user's file was written through the link")
    if status == "timeout":
        return faults + [f"{p.job.name}: {row}: no end within the time"]
    now = T.contents(folder).get(out)
    # A backup replaces no file: a link in its place stays, the backup
    # taking the next free name.
    if now and now[0] == "link":
        if status == 0 and not p.job.windowed and not BACKUP.search(out):
            faults.append(f"{p.job.name}: {row}: the link was kept and the run ended well")
    elif T.output_kept_or_whole(p, out, now, None) and not is_listing(p, out):
        faults.append(f"{p.job.name}: {row}: the output is not whole")
    return faults


def users_backup_row(p, out):
    folder = T.row_folder(p, "userbak")
    backup = os.path.join(folder, out + ".bak")
    with open(backup, "wb") as f:
        f.write(USERS_BYTES)
    status, screen = T.run(p.job, SHARED_CTX(), folder)
    row = f"a user's {out}.bak"
    with open(backup, "rb") as f:
        kept = f.read() == USERS_BYTES
    if status == "timeout":
        return [f"{p.job.name}: {row}: no end within the time"]
    return [] if kept else [f"{p.job.name}: {row}: the user's backup was replaced"]


def one_run(p, now, before):
    """Whether the outputs (a control file rewritten among them) are all as
    they were or all whole; a session's settings, written at its end, are
    no output of its runs."""
    run_outputs = [n for n in p.outputs if not SETTINGS.search(n)]
    old = all(now.get(n) == before.get(n) for n in run_outputs)
    whole = all(n in p.whole and now.get(n) is not None and now[n][0] == "file"
                and T.without_clock(now[n][1]) == T.without_clock(p.whole[n]) for n in run_outputs)
    return old or whole


def rename_kill_row(p, out):
    ctx = SHARED_CTX()
    folder = T.row_folder(p, "renamekill")
    before = T.contents(folder)
    env = {"QS_RENAME_KILL": os.path.join(folder, out), "LD_PRELOAD": ctx.fault}
    status, _ = T.run(p.job, ctx, folder, env_extra=env)
    row = f"killed as it renames over {out}"
    if status != -9:
        return [f"{p.job.name}: {row}: the fault was not met: status {status}"]
    # The second names of old files set aside before the rename among them
    # (a kill after the stage, as a file of the run's own goes in place,
    # leaves none listed: they are dead temporaries, which the next run
    # that writes those files removes).
    left = hidden_names(p, folder) if out in p.renames else set()
    again = {"QS_WRITE_FAULT": os.path.join(folder, "*") + "@0@kill", "LD_PRELOAD": ctx.fault}
    status, _ = T.run(p.job, ctx, folder, env_extra=again)
    now = T.contents(folder)
    faults = []
    if status != -9:
        faults.append(f"{p.job.name}: {row}: the second start was not killed: status {status}")
    for n in p.outputs:
        why = T.output_kept_or_whole(p, n, now.get(n), before.get(n)) if not is_listing(p, n) else ""
        if why:
            faults.append(f"{p.job.name}: {row}: the output {n} {why}")
    if not one_run(p, now, before):
        old = sorted(n for n in p.outputs if now.get(n) == before.get(n))
        faults.append(f"{p.job.name}: {row}: the outputs are of two runs (as they were: {' '.join(old)})")
    for n in now:
        if re.search(r"\.quandrel-renames\.", n):
            faults.append(f"{p.job.name}: {row}: the list of renames {n} is left")
    for n in sorted(left & set(now)):
        faults.append(f"{p.job.name}: {row}: {n} of the killed run is left hidden")
    return faults


KILLED = ".killed"
USERS_EDIT = b"\n! a user's edit\n"
# The stem the other job of a folder takes (a copy of the job's files).
OTHER_JOB = "otherjob"
# The other programs that read a file a job writes: its ending, and the
# program with its arguments ({stem} the job's).
READERS = {".inp": ("densyn", ["{stem}"])}
# Two programs on one job: another program run as the job's program makes
# the temporary of its control file (write_fault.cpp's QS_DURING), with
# the files it needs: (its name, the file it waits for, the program and
# its arguments, files copied from the source tree into the folder).
DURING = {"pbso4/pbso4": [("importa", "pbso4.pcr", ["importa", "pbso4.cif"],
                           {"examples/importa/TiO2_rutile.cif": "pbso4.cif"})],
          "pbso4_fourier/pbso4": [("densyn", "pbso4.pcr", ["densyn", "pbso4"], {})]}
HIDDEN = re.compile(r"^\..*(?:\.quandrel-temp\.|\.quandrel-renames\.)[A-Za-z0-9]{6}$")


def job_stem(p):
    word = p.job.args[0] if p.job.args else ""
    if not word or os.path.dirname(word) or word.startswith("-"):
        return None
    base = os.path.basename(word)
    return os.path.splitext(base)[0] if "." in base else base


def hidden_names(p, folder):
    """The hidden files of the killed run's stage: its lists of renames,
    and the temporaries and second names of the files it lists (not those
    of an output it was still writing, which is no file of the stage)."""
    found = set()
    for n in T.contents(folder):
        base = os.path.basename(n)
        m = T.TEMPORARY.match(base)
        if ".quandrel-renames." in base and HIDDEN.match(base) or (m and m.group(1) in p.renames):
            found.add(n)
    return found


def kill_act_rows(index, p):
    """The kill points of a job that puts two or more outputs in place
    together, each followed by the acts: an edit and a new file of the
    files still to be replaced in turn at every point, the other job and
    the other program at the first and the middle one."""
    rows = []
    if len(p.renames) < 2:
        return rows
    stem = job_stem(p)
    for k in range(1, len(p.renames) + 1):
        pending = p.renames[k:]
        if pending:
            rows.append(("kill-act", index, k, ("edit", pending[(k - 1) % len(pending)])))
            rows.append(("kill-act", index, k, ("new", pending[k % len(pending)])))
        if k in (1, (len(p.renames) + 1) // 2) and stem:
            # Another job of the program, whose files are none of these.
            if all(n.startswith(stem) for n in p.renames):
                rows.append(("kill-act", index, k, ("other-job", None)))
            for ending, _ in READERS.items():
                if stem + ending in p.renames:
                    rows.append(("kill-act", index, k, ("other-program", ending)))
    return rows


def other_job(p, folder, stem):
    """A copy of the job under another name in the folder, run: its status."""
    for n in p.inputs:
        if n.startswith(stem + ".") and "/" not in n:
            with open(os.path.join(folder, n), "rb") as f, open(os.path.join(folder, OTHER_JOB + n[len(stem):]),
                                                                  "wb") as g:
                g.write(f.read())
    args = [a.replace(stem, OTHER_JOB, 1) if i == 0 else a for i, a in enumerate(p.job.args)]
    ctx = SHARED_CTX()
    status, _ = T.run(p.job, ctx, folder, argv=[ctx.program(p.job.program)] + args)
    return status


def whole_faults(p, now, names, row, ending=""):
    """Why the files of these names (with the ending after each) are not
    the job's whole files of the names."""
    faults = []
    for n in names:
        got = now.get(n + ending)
        if got is None or got[0] != "file" or T.without_clock(got[1]) != T.without_clock(p.whole.get(n, b"")):
            faults.append(f"{p.job.name}: {row}: {n + ending} is not the killed run's whole file")
    return faults


def kill_act_row(p, k, act):
    """The job killed just after its k-th rename, then the act."""
    kind, target = act
    ctx = SHARED_CTX()
    folder = T.row_folder(p, "killact")
    row = f"killed after rename {k} ({p.renames[k - 1]}), then {kind}" + (f" {target}" if target else "")
    status, _ = T.run(p.job, ctx, folder, env_extra={"QS_RENAME_KILL_AFTER": str(k), "LD_PRELOAD": ctx.fault})
    if status != -9:
        return [f"{p.job.name}: {row}: the kill was not met: status {status}"]
    pending = p.renames[k:]
    left = hidden_names(p, folder)
    killed_state = T.contents(folder)
    faults = []
    again = {"QS_WRITE_FAULT": os.path.join(folder, "*") + "@0@kill", "LD_PRELOAD": ctx.fault}
    users = None
    if kind in ("edit", "new"):
        path = os.path.join(folder, target)
        if kind == "edit":
            with open(path, "ab") as f:
                f.write(USERS_EDIT)
        else:
            os.remove(path)
            with open(path, "wb") as f:
                f.write(USERS_BYTES)
        with open(path, "rb") as f:
            users = f.read()
    elif kind == "other-job":
        if other_job(p, folder, job_stem(p)) == "timeout":
            faults.append(f"{p.job.name}: {row}: no end within the time")
        again = None
    else:
        program, args = READERS[target]
        argv = [ctx.program(program)] + [a.replace("{stem}", job_stem(p)) for a in args]
        status, _ = T.run(p.job, ctx, folder, argv=argv)
        now = T.contents(folder)
        for n in pending:
            if now.get(n) != killed_state.get(n):
                faults.append(f"{p.job.name}: {row}: {n}, a file {program} reads, changed while it ran")
    if again is not None:
        T.run(p.job, ctx, folder, env_extra=again)
    now = T.contents(folder)
    if users is not None:
        if now.get(target) != ("file", users):
            faults.append(f"{p.job.name}: {row}: the user's {target} is lost")
        faults.extend(whole_faults(p, now, [target], row, KILLED))
    faults.extend(whole_faults(p, now, [n for n in pending if n != target], row))
    for n in sorted(left & set(now)):
        faults.append(f"{p.job.name}: {row}: {n} of the killed run is left hidden")
    return faults


CHANGED_SAID = b"was changed by another program since this run read it"


def clockless(what):
    return None if what is None or what[0] != "file" else T.without_clock(what[1])


def during_row(p, during):
    """Another program run on the job's files as the job writes its
    outputs, against its run on the same files alone."""
    name, waits_for, words, copies = during
    ctx = SHARED_CTX()
    folder = T.row_folder(p, "during")
    for src, dest in copies.items():
        with open(os.path.join(ctx.source, src), "rb") as f, open(os.path.join(folder, dest), "wb") as g:
            g.write(f.read())
    before = T.contents(folder)
    reference = folder + "-alone"
    T.copy_folder(folder, reference)
    argv = [ctx.program(words[0])] + words[1:]
    T.run(p.job, ctx, reference, argv=argv)
    alone = T.contents(reference)
    written = {n for n, what in alone.items() if before.get(n) != what}
    env = {"QS_DURING": waits_for, "QS_DURING_ARGV": "\x1f".join(argv), "LD_PRELOAD": ctx.fault}
    status, screen = T.run(p.job, ctx, folder, env_extra=env)
    now = T.contents(folder)
    faults = [f"status {status}"] if status != 0 else []
    if not written:
        faults.append(f"{name} wrote nothing on the files alone")
    for n in sorted(written):
        # An output of both that the job did not read is the job's.
        if (n not in p.outputs or n in p.inputs) and clockless(now.get(n)) != clockless(alone[n]):
            faults.append(f"{n} is not as {name} wrote it on the files alone")
    for n in p.outputs:
        if n in written and n not in p.inputs:
            continue
        if n not in written:
            got = now.get(n)
            # A listing says what became of the file the other program wrote.
            if got and got[0] == "file" and is_listing(p, n):
                got = ("file", b"\n".join(line for line in got[1].split(b"\n") if CHANGED_SAID not in line))
            if clockless(got) != clockless(("file", p.whole.get(n, b""))):
                faults.append(f"{n} is not the job's whole file")
            continue
        # A file the job read that the other program wrote meanwhile: kept,
        # the job's beside it as .new, and said.
        new = os.path.splitext(n)[0] + ".new"
        if clockless(now.get(new)) != clockless(("file", p.whole.get(n, b""))):
            faults.append(f"the job's {n} is not written whole as {new}")
        said = f"The file {n} was changed by another program since this run read it"
        if said not in screen:
            faults.append("the screen does not say: " + said)
        for listing in [m for m in p.outputs if is_listing(p, m)]:
            if said.encode() not in now.get(listing, ("", b""))[1]:
                faults.append(f"the listing {listing} does not say: {said}")
    return [f"{p.job.name}: {name} during the run: {f}" for f in faults]


def SHARED_CTX():
    return T.SHARED["ctx"]


ACL = "system.posix_acl_access"
NOTE = "user.note"
SECURITY_NOTE = "security.note"
NOT_KEPT = re.compile(r"is rewritten (?:without|owned by|in the group|with the access-control list)")
ACCESS = {}


def access_rows_left_out():
    """Why the rows of access rules cannot be made here ("" when they can):
    the tools that give the rules, and a file system of the temporary
    folder that takes them; said once."""
    if "why" not in ACCESS:
        why = ""
        if not shutil.which("setfacl") or not shutil.which("setfattr"):
            why = "setfacl and setfattr (the acl and attr packages) are not installed"
        else:
            probe = os.path.join(SHARED_CTX().scratch, "access-probe")
            with open(probe, "w") as f:
                f.write("probe\n")
            if subprocess.run(["setfattr", "-n", NOTE, "-v", "probe", "--", probe], capture_output=True).returncode:
                why = "the temporary folder's file system takes no extended attribute of the user's"
            elif subprocess.run(["setfacl", "-m", "u:daemon:rw-", "--", probe], capture_output=True).returncode:
                why = "the temporary folder's file system takes no access-control list"
            os.remove(probe)
        ACCESS["why"] = why
        if why:
            print("outputs table: the rows of access rules are left out: " + why)
        elif os.geteuid() != 0:
            print("outputs table: the rows of access rules not kept are left out: they run the job as nobody, "
                  "which needs the tests run as root")
    return ACCESS["why"]


def rewritten_files(p, folder):
    """The outputs of the job there from the run before, as regular files."""
    return [n for n in p.outputs if os.path.isfile(os.path.join(folder, n))
            and not os.path.islink(os.path.join(folder, n))]


def rules_of(path):
    def attribute(name):
        try:
            return os.getxattr(path, name, follow_symlinks=False)
        except OSError:
            return None
    return attribute(ACL), attribute(NOTE), stat.S_IMODE(os.lstat(path).st_mode)


def give_rules(path, denied, note):
    subprocess.run(["setfacl", "-m", f"u:daemon:rw-,u:{denied}:---", "--", path], check=True)
    subprocess.run(["setfattr", "-n", NOTE, "-v", note, "--", path], check=True)


def said_of(text, name, words):
    """Whether a line of the text names the file and says the words."""
    base = os.path.basename(name)
    return any(base in line and words in line for line in text.split("\n"))


def access_kept_row(p):
    ctx = SHARED_CTX()
    folder = T.row_folder(p, "access")
    files = rewritten_files(p, folder)
    for n in files:
        give_rules(os.path.join(folder, n), "nobody", n)
    before = {n: rules_of(os.path.join(folder, n)) for n in files}
    status, screen = T.run(p.job, ctx, folder)
    row = "the rewritten files with an access-control list and a note"
    faults = [f"status {status}"] if status != 0 else []
    for n in files:
        path = os.path.join(folder, n)
        now = rules_of(path) if os.path.lexists(path) else None
        if now != before[n]:
            faults.append(f"{n} has {now}, not {before[n]}")
    if NOT_KEPT.search(screen):
        faults.append("said as not kept: " + " | ".join(line for line in screen.split("\n") if NOT_KEPT.search(line)))
    return [f"{p.job.name}: {row}: {f}" for f in faults]


def access_said_row(p):
    ctx = SHARED_CTX()
    folder = T.row_folder(p, "accesssaid")
    files = rewritten_files(p, folder)
    for root, dirs, names in os.walk(folder):
        os.chown(root, T.NOBODY, T.NOBODY)
        for n in names:
            q = os.path.join(root, n)
            if not os.path.islink(q):
                os.chmod(q, 0o666)
    for n in files:
        path = os.path.join(folder, n)
        give_rules(path, "bin", n)
        os.setxattr(path, SECURITY_NOTE, n.encode(), follow_symlinks=False)
    before = {n: rules_of(os.path.join(folder, n)) for n in files}
    status, screen = T.run(p.job, ctx, folder, as_nobody=True)
    row = "the superuser's rewritten files with a security attribute, as nobody"
    faults = [f"status {status}"] if status != 0 else []
    rewritten = []
    # A windowed program shows its calculation's lines in its window, not
    # on the screen: those are in its listings, which the user reads there.
    shown = screen
    if p.job.windowed:
        for listing in (m for m in p.outputs if is_listing(p, m) and os.path.isfile(os.path.join(folder, m))):
            with open(os.path.join(folder, listing), "rb") as f:
                shown += "\n" + f.read().decode("utf-8", "replace")
    for n in files:
        path = os.path.join(folder, n)
        if not os.path.lexists(path):
            faults.append(f"{n} is gone")
            continue
        if os.lstat(path).st_uid != T.NOBODY:
            continue
        rewritten.append(n)
        if rules_of(path) != before[n]:
            faults.append(f"{n} has {rules_of(path)}, not {before[n]}")
        for words in (f"without its extended attribute {SECURITY_NOTE}: operation not permitted",
                      "owned by root (group root), is rewritten owned by nobody (group nogroup)"):
            if not said_of(shown, n, words):
                faults.append(f"the screen does not say of {n}: {words}")
    if not rewritten:
        faults.append("no file rewritten")
    for listing in (m for m in p.renames if is_listing(p, m) and m in rewritten):
        with open(os.path.join(folder, listing), "rb") as f:
            text = f.read().decode("utf-8", "replace")
        for n in (m for m in p.renames if m in rewritten):
            if not said_of(text, n, f"without its extended attribute {SECURITY_NOTE}"):
                faults.append(f"the listing {listing} does not say what {n} did not keep")
    return [f"{p.job.name}: {row}: {f}" for f in faults]


def output_kind(p, out):
    """An output's name with the job's code taken off and its digits as #:
    the kind of file it is (a phase's viewer file, a pattern's profile)."""
    word = os.path.basename(p.job.args[0]) if p.job.args else ""
    stem = os.path.splitext(word)[0]
    name = out[len(stem):] if stem and out.startswith(stem) else out
    return p.job.program + ":" + re.sub(r"\d+", "#", name)


def rows_of(index, p, kinds_seen):
    """The plan of the failure rows of a prepared job. The rows of a user's
    link and a user's backup are made for each kind of output of a program
    once, in the first of its jobs that writes one (kinds_seen holds those
    planned); the rename kill for the first, the middle and the last of a
    job's outputs by name."""
    plan = []
    if p.fault or not p.outputs:
        return plan
    staged = [n for n in p.outputs if n not in p.inputs]
    killed = {staged[0], staged[len(staged) // 2], staged[-1]} if staged else set()
    for out in p.outputs:
        if out in p.inputs or SETTINGS.search(out):
            continue
        kind = output_kind(p, out)
        if kind not in kinds_seen:
            kinds_seen.add(kind)
            if out not in THROUGH_LINKS.get(p.job.name, set()) and out not in T.STARTED.get(p.job.name, set()):
                plan.append(("user-link", index, out, None))
            if not out.endswith(".bak"):
                plan.append(("user-bak", index, out, None))
        if p.staged and out in killed:
            plan.append(("rename-kill", index, out, None))
    plan.extend(kill_act_rows(index, p))
    for during in DURING.get(p.job.name, []):
        plan.append(("during", index, during, None))
    if not access_rows_left_out():
        plan.append(("access-kept", index, None, None))
        if os.geteuid() == 0:
            plan.append(("access-said", index, None, None))
    for name in p.inputs:
        # The keyboard's file is the shell's to open.
        if name != p.job.stdin:
            plan.append(("missing", index, name, None))
        if name in p.job.answers:
            continue
        with open(os.path.join(p.done, name), "rb") as f:
            data = f.read()
        if not text_file(data):
            continue
        for k in numbered_lines(data):
            plan.append(("bad-line", index, name, k))
    return plan


def make_row(kind, p, name, extra):
    if kind == "user-link":
        return users_link_row(p, name)
    if kind == "user-bak":
        return users_backup_row(p, name)
    if kind == "rename-kill":
        return rename_kill_row(p, name)
    if kind == "kill-act":
        return kill_act_row(p, name, extra)
    if kind == "during":
        return during_row(p, name)
    if kind == "access-kept":
        return access_kept_row(p)
    if kind == "access-said":
        return access_said_row(p)
    if kind == "missing":
        return missing_row(p, name)
    return bad_line_row(p, name, extra)


KINDS = {"user-link", "user-bak", "rename-kill", "missing", "bad-line", "kill-act", "during", "access-kept",
         "access-said"}
KILL_KINDS = {"kill-act", "during"}
