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
  rename kill   for the programs that put their outputs in place together,
                the program killed as it renames its temporary over each
                output, then started again and killed at its first write:
                the second start finishes the renames the first left, so
                that the outputs are all as they were or all whole.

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
write).
"""
import os
import re

# Set by outputs_table.py: the module whose helpers the rows use.
T = None

USERS_FILE = "users_file.txt"
USERS_BYTES = b"a user's own file, which no run of the suite may write\n"
# The programs whose outputs a run puts in place together, after all are
# written.
STAGED = {"qd2k", "wqd2k"}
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
    return faults


def SHARED_CTX():
    return T.SHARED["ctx"]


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
        if p.job.program in STAGED and out in killed:
            plan.append(("rename-kill", index, out, None))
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
    if kind == "missing":
        return missing_row(p, name)
    return bad_line_row(p, name, extra)


KINDS = {"user-link", "user-bak", "rename-kill", "missing", "bad-line"}
