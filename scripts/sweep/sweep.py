#!/usr/bin/python3
"""Every number of every input file of the examples and the test fixtures,
written as a user may mistype it, tried on the program that reads it.

For each job of jobs.py (a program, the files it reads, its arguments and
keyboard, as its example runs it) the clean run is made once; then each
numeric word of each line of each input file is written in turn as "1,5",
"abc", "?", "nan" and "1e39" (and, in a file of fixed columns, one column
wider into the blank beside it, as "00.38" or "0.380"), and the program is
run on that copy. Each run must either stop with a non-zero exit and a
message on its screen naming the file, the line and the field (a caret
under the field of the quoted line, the value quoted or shown after a
colon, or the field, column or word by its number), or end with exit 0 and write exactly what
the clean run wrote, dates and times aside, and lines that echo the
changed word as written. A windowed program (played by a kit script on
the scripted view) says a refusal in a message box, printed on its
screen, and goes on: there the box naming file, line and field is the
refusal, whatever the exit. An answer of a session (the keyboard's file)
is refused when the screen names it: it is said and asked again.

Files of more than LONG_FILE lines are sampled by a fixed rule: of each kind
of line (its first word when that is no number, the count of its words and
which of them are numbers) the first FIRST_OF_KIND lines and the last are
tried, so every kind of line is kept.

Usage: sweep.py <source tree> <build folder> [--group G]... [--job NAME]...
                [--every K] [--workers N] [--list] [--open] [--faults FILE]
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jobs as job_table  # noqa: E402

NOT_NUMBERS = ["1,5", "abc", "?", "nan", "1e39"]
LONG_FILE = 60
FIRST_OF_KIND = 2
# Of a line of more words than this, the first WORDS_KEPT - 2 and the last
# two are tried.
WORDS_KEPT = 10

WORD = re.compile(r"[^\s,;=]+")
NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][+-]?\d+)?(?:\(\d+\))?")
# Lines of a result that hold a date or a time of day.
CLOCK = re.compile(rb"\d\d?:\d\d:\d\d|\b\d\d?[/-]\d\d?[/-]\d\d(?:\d\d)?\b|\b(?:19|20)\d\d-\d\d-\d\d\b|"
                   rb"\b(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]* +\d\d?\b|"
                   rb"CPU[ -]?(?:[Tt]ime|seconds|minutes|hours)|[Ee]lapsed|\d+(?:\.\d+)? *(?:seconds|minutes)\b")
SCREEN = "qs-sweep-screen.txt"
SHOWN = 100


class Token:
    """A numeric word of an input file: line (1-based), its columns
    [start, end) (0-based) and its text."""

    def __init__(self, line, start, end, text):
        self.line, self.start, self.end, self.text = line, start, end, text


class Mutant:
    """A copy of one input file with one word written otherwise."""

    def __init__(self, job, name, token, value, source, span, start):
        self.job, self.name, self.token, self.value = job, name, token, value
        self.source, self.span = source, span  # the clean text, the columns replaced
        self.start = start  # column of the value in the changed line

    @property
    def text(self):
        return with_word(self.source, self.token, self.value, self.span)

    def where(self):
        t = self.token
        return f"{self.job.name}: {self.name} line {t.line} '{t.text}' written '{self.value}'"


def lines_of(text):
    return text.split("\n")


def numeric_tokens(line, number):
    out = []
    for m in WORD.finditer(line):
        if NUMBER.fullmatch(m.group()):
            out.append(Token(number, m.start(), m.end(), m.group()))
    return out


def line_kind(line):
    words = WORD.findall(line)
    first = words[0] if words and not NUMBER.fullmatch(words[0]) else ""
    return (first.upper(), len(words), tuple(bool(NUMBER.fullmatch(w)) for w in words))


def sampled_lines(lines):
    """The 0-based numbers of the lines whose words are tried."""
    if len(lines) <= LONG_FILE:
        return list(range(len(lines)))
    kinds = {}
    for i, line in enumerate(lines):
        kinds.setdefault(line_kind(line), []).append(i)
    kept = set()
    for members in kinds.values():
        kept.update(members[:FIRST_OF_KIND])
        kept.add(members[-1])
    return sorted(kept)


def tokens_of(text, seen=None):
    """The words tried: those of the sampled lines, less the lines seen
    (a set of the lines already tried, which it then holds too)."""
    lines = lines_of(text)
    out = []
    for i in sampled_lines(lines):
        line = lines[i].rstrip("\r")
        if seen is not None:
            if line.strip() in seen:
                continue
            seen.add(line.strip())
        words = numeric_tokens(line, i + 1)
        if len(words) > WORDS_KEPT:
            words = words[:WORDS_KEPT - 2] + words[-2:]
        out.extend(words)
    return out


def with_word(text, token, value, at=None):
    lines = lines_of(text)
    line = lines[token.line - 1]
    start = token.start if at is None else at[0]
    end = token.end if at is None else at[1]
    lines[token.line - 1] = line[:start] + value + line[end:]
    return "\n".join(lines)


def wider(text, token):
    """The token one column wider into a blank beside it, its value kept:
    a zero before its digits, or after the digits of its fraction."""
    line = lines_of(text)[token.line - 1]
    t = token.text
    out = []
    if token.start > 0 and line[token.start - 1] == " ":
        sign = t[0] in "+-"
        value = t[0] + "0" + t[1:] if sign else "0" + t
        out.append((value, (token.start - 1, token.end), token.start - 1))
    if "." in t and not re.search(r"[eEdD(]", t) and token.end < len(line) and line[token.end] == " ":
        out.append((t + "0", (token.start, token.end + 1), token.start))
    return out


def mutants_of(job, name, text, seen):
    out = []
    for token in tokens_of(text, seen):
        for value in NOT_NUMBERS:
            out.append(Mutant(job, name, token, value, text, None, token.start))
        if name in job.fixed:
            for value, span, start in wider(text, token):
                out.append(Mutant(job, name, token, value, text, span, start))
    return out


class Outcome:
    def __init__(self, status, screen, outputs):
        self.status, self.screen, self.outputs = status, screen, outputs


def run(job, ctx, changed=None):
    """The job in a fresh folder, changed = (name, text) replacing a file."""
    work = tempfile.mkdtemp(prefix="run-", dir=ctx.scratch)
    try:
        written = {}
        for src, dest in job.files:
            target = os.path.join(work, dest)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(ctx.source, src), target)
        if changed:
            with open(os.path.join(work, changed[0]), "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(changed[1])
        for root, _, names in os.walk(work):
            for n in names:
                p = os.path.join(root, n)
                written[os.path.relpath(p, work)] = open(p, "rb").read()
        env = dict(os.environ, QUANDREL=os.path.join(ctx.build, "data"), QUANDREL_THREADS="1",
                   HOME=work, QT_QPA_PLATFORM="offscreen")
        env.update(job.env)
        argv = [ctx.program(job.program)] + [a.replace("{work}", work) for a in job.args]
        keyboard = os.path.join(work, job.stdin) if job.stdin else os.devnull
        with open(keyboard, "rb") as stdin, open(os.path.join(work, SCREEN), "wb") as screen:
            try:
                p = subprocess.run(argv, cwd=work, stdin=stdin, stdout=screen, stderr=subprocess.STDOUT,
                                   env=env, timeout=job.timeout)
                status = p.returncode
            except subprocess.TimeoutExpired:
                status = "timeout"
        screen = open(os.path.join(work, SCREEN), "rb").read()
        outputs = {}
        for root, _, names in os.walk(work) if status == 0 else []:
            for n in names:
                p = os.path.join(root, n)
                rel = os.path.relpath(p, work)
                if rel == SCREEN:
                    continue
                data = open(p, "rb").read()
                if written.get(rel) != data:
                    # A file that names the folder of the run (a program's
                    # settings) names the same folder in every run.
                    outputs[rel] = data.replace(work.encode(), b"{work}")
        outputs[SCREEN] = screen
        return Outcome(status, screen.decode("utf-8", "replace"), outputs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def kept_lines(job, data):
    out = []
    for line in data.split(b"\n"):
        if CLOCK.search(line) or any(v.search(line) for v in job.varying_bytes):
            continue
        out.append(line)
    return out


def squashed(line):
    return b" ".join(line.split())


def first_difference(job, clean, mutant):
    """Where the mutant's results differ from the clean run's, None when
    they agree but for lines that echo the changed word."""
    value, token = mutant.value.encode(), mutant.token.text.encode()
    for name in sorted(set(clean.outputs) | set(mutant_out(mutant))):
        a = clean.outputs.get(name)
        b = mutant.outcome.outputs.get(name)
        if a is None or b is None:
            return f"{name} {'written' if a is None else 'not written'}"
        la, lb = kept_lines(job, a), kept_lines(job, b)
        if len(la) != len(lb):
            return f"{name}: {len(lb)} lines, the clean run {len(la)}"
        for i, (x, y) in enumerate(zip(la, lb)):
            if x != y and not echoes(x, y, value, token):
                return f"{name}: '{y.decode(errors='replace').strip()[:100]}' for " \
                       f"'{x.decode(errors='replace').strip()[:100]}'"
    return None


def echoes(clean, line, value, token):
    """Whether the line is the clean run's line with the changed word
    echoed as written (blanks aside)."""
    want = squashed(clean)
    # A line cut at a fixed width keeps the start of the echo alone.
    cut = len(line) == len(clean) and value not in token
    candidates = [line.replace(value, token)]
    at = line.find(value)
    while at >= 0:
        candidates.append(line[:at] + token + line[at + len(value):])
        at = line.find(value, at + 1)
    for c in candidates:
        got = squashed(c)
        if got == want or (cut and (got.startswith(want) or want.startswith(got))):
            return True
    # A line cut at its width within the changed word: the lines agree up to
    # it, and what stands there is the start of the word as written.
    if cut:
        i = next((k for k in range(len(line)) if line[k] != clean[k]), len(line))
        rest = line[i:]
        if value.startswith(rest.strip()) or rest.startswith(value):
            return True
    return False


def mutant_out(mutant):
    return mutant.outcome.outputs


def names_line(screen, line):
    if re.search(rf"line[:\s#]*{line}(?!\d)", screen, re.I):
        return True
    for m in re.finditer(r"lines\s+(\d+)\s*-\s*(\d+)", screen, re.I):
        if int(m.group(1)) <= line <= int(m.group(2)):
            return True
    return False


def said(clean_screen, screen, value, echo=None):
    """Whether a message line that the clean run did not show names the
    value, as a word of it (a line that echoes the changed line whole
    aside)."""
    word = re.compile(r"(?<![\w.,+-])" + re.escape(value) + r"(?![\w.,])", re.I)
    shown = set(clean_screen.split("\n"))
    return any(word.search(line) for line in screen.split("\n")
               if line not in shown and (not echo or echo not in line))


def names_field(screen, mutant, clean_screen):
    v = mutant.value
    # The value as a word of a message of the run (the symbol it stands in).
    if said(clean_screen, screen, v, lines_of(mutant.text)[mutant.token.line - 1].strip()):
        return True
    for q in ("'", '"', "`"):
        if (q + v + q).lower() in screen.lower():
            return True
    # The value shown after a colon as the word at fault: "not: abc".
    if re.search(r":\s*" + re.escape(v) + r"(?:[\s,)]|$)", screen):
        return True
    if re.search(r"\b(?:field|column|columns|word|value|item)s?\s*#?\s*\d+", screen, re.I):
        return True
    row = lines_of(mutant.text)[mutant.token.line - 1]
    changed = row.strip()
    first = mutant.start - (len(row) - len(row.lstrip()))
    shown = screen.split("\n")
    for i in range(1, len(shown)):
        caret = re.sub(r"^\s*=>", lambda m: " " * len(m.group()), shown[i].rstrip())
        if "^" not in caret or set(caret.strip()) - set("^-~"):
            continue
        above = shown[i - 1]
        at = above.find(changed) if changed else -1
        if at >= 0 and first - 2 <= caret.index("^") - at <= first + len(v) + 1:
            return True
    return False


def verdict(job, clean, mutant):
    o = mutant.outcome
    if o.status == "timeout":
        return f"no end within {job.timeout} s"
    if o.status < 0:
        return f"killed by signal {-o.status}"
    if o.status == 0:
        diff = first_difference(job, clean, mutant)
        if diff is None:
            return None
        # A window says what it refuses in a box and goes on; a session
        # says a refused answer and asks again.
        if not job.windowed and mutant.name not in job.answers:
            return "exit 0 and " + diff
    lacking = []
    base = os.path.basename(mutant.name)
    # An answer typed at the keyboard, or a value a kit script types, has no
    # file or line of its own: it is said and asked again.
    answer = mutant.name in job.answers
    if answer and said(clean.screen, o.screen, mutant.value) and ("=>" in o.screen or o.status != 0):
        return None
    if base not in o.screen and not answer:
        lacking.append("file")
    if not answer and not names_line(o.screen, mutant.token.line):
        lacking.append("line")
    if not names_field(o.screen, mutant, clean.screen):
        lacking.append("field")
    if not lacking:
        return None
    tail = " | ".join(l.strip() for l in o.screen.strip().split("\n")[-4:])[:300]
    if o.status == 0:
        return f"exit 0, the results changed, and no box naming the {', '.join(lacking)}: {tail}"
    return f"exit {o.status} without naming the {', '.join(lacking)}: {tail}"


class Context:
    def __init__(self, source, build, scratch):
        self.source, self.build, self.scratch = source, build, scratch

    def program(self, name):
        return os.path.join(self.build, "programs", name, name)


def text_of(path):
    with open(path, "rb") as f:
        data = f.read()
    if b"\0" in data:
        return None
    return data.decode("utf-8", "surrogateescape")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("build")
    ap.add_argument("--group", action="append", default=[])
    ap.add_argument("--job", action="append", default=[])
    ap.add_argument("--every", type=int, default=1)
    ap.add_argument("--workers", type=int, default=int(os.environ.get("QS_SWEEP_WORKERS", "4")))
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--print-groups", action="store_true", help="the groups of jobs, one a line")
    ap.add_argument("--open", action="store_true", help="the open jobs too (jobs.OPEN)")
    ap.add_argument("--faults", help="a file for every fault found (the screen shows the first ones)")
    args = ap.parse_args()
    source, build = os.path.abspath(args.source), os.path.abspath(args.build)
    if args.print_groups:
        # Each group with the count of its words' runs, by which the tests
        # are started, the longest first.
        runs, seen = {}, {}
        for job in job_table.jobs(source):
            runs.setdefault(job.group, 0)
            for src, dest in job.files:
                text = text_of(os.path.join(source, src)) if dest in job.swept and not job.left_out else None
                if text is not None:
                    key = (job.group, job.program, os.path.splitext(dest)[1])
                    runs[job.group] += len(mutants_of(job, dest, text, seen.setdefault(key, set())))
        print("\n".join(f"{g} {n}" for g, n in sorted(runs.items())))
        return 0
    table = [j for j in job_table.jobs(source, args.open)
             if (not args.group or j.group in args.group) and (not args.job or j.name in args.job)]
    if not table:
        print("sweep: no job chosen")
        return 1
    began = time.time()
    with tempfile.TemporaryDirectory(prefix="qs-sweep-") as scratch:
        ctx = Context(source, build, scratch)
        failures, counts = sweep(table, ctx, args)
    files, tokens, mutants = counts
    programs = sorted({j.program for j in table})
    print(f"sweep: {len(table)} jobs of {len(programs)} programs ({' '.join(programs)}), {files} files, "
          f"{tokens} numbers, {mutants} runs, {len(failures)} faults, {time.time() - began:.0f} s")
    if args.faults:
        with open(args.faults, "w", encoding="utf-8") as out:
            out.write("".join(f + "\n" for f in failures))
    by_job = {}
    for f in failures:
        name = f.split(": ", 1)[0]
        by_job[name] = by_job.get(name, 0) + 1
    for name, n in sorted(by_job.items(), key=lambda x: -x[1]):
        print(f"  {n:6d} faults of {name}")
    for f in failures[:SHOWN]:
        print("  " + f)
    return 1 if failures else 0


# What the workers share, set before they are forked: the jobs, the
# context, the clean runs and the texts of the files swept.
SHARED = {}


def timed_clean(index):
    job = SHARED["table"][index]
    began = time.time()
    outcome = run(job, SHARED["ctx"])
    outcome.seconds = time.time() - began
    return outcome


def try_mutant(item):
    index, name, token, value, span, start = item
    job = SHARED["table"][index]
    m = Mutant(job, name, token, value, SHARED["texts"][(index, name)], span, start)
    m.outcome = run(job, SHARED["ctx"], (name, m.text))
    fault = verdict(job, SHARED["cleans"][index], m)
    return f"{m.where()}: {fault}" if fault else None


def sweep(table, ctx, args):
    failures, files, tokens = [], 0, 0
    plan, seen, refused = [], {}, []
    SHARED.update(table=table, ctx=ctx, texts={})
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.workers) as pool:
        cleans = list(pool.map(timed_clean, range(len(table))))
    SHARED["cleans"] = cleans
    for index, job in enumerate(table):
        clean = cleans[index]
        if clean.status != 0:
            if job.optional or job.left_out:
                refused.append(job.name)
                continue
            failures.append(f"{job.name}: the clean run ends with {clean.status}: "
                            f"{clean.screen.strip()[-300:]}")
            continue
        for src, dest in job.files:
            if dest not in job.swept:
                continue
            text = text_of(os.path.join(ctx.source, src))
            if text is None:
                continue
            files += 1
            SHARED["texts"][(index, dest)] = text
            # A line is tried once in a group of jobs, whatever other
            # groups a run takes: the same words are tried whether the
            # group runs alone (as each test does) or with all the others.
            key = (job.group, job.program, os.path.splitext(dest)[1])
            mutants = mutants_of(job, dest, text, seen.setdefault(key, set()))
            tokens += len({(m.token.line, m.token.start) for m in mutants})
            if not job.left_out:
                plan.extend((index, m.name, m.token, m.value, m.span, m.start) for m in mutants)
    plan = plan[::args.every]
    if refused:
        print(f"sweep: {len(refused)} fixtures refused as they stand (fixtures of refusals), not swept: "
              + " ".join(refused))
    if args.list:
        for index, job in enumerate(table):
            n = sum(1 for p in plan if p[0] == index)
            print(f"{job.name}: exit {cleans[index].status} in {cleans[index].seconds:.2f} s, {n} runs")
        return failures, (files, tokens, len(plan))
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.workers) as pool:
        for fault in pool.map(try_mutant, plan, chunksize=8):
            if fault:
                failures.append(fault)
    return failures, (files, tokens, len(plan))


if __name__ == "__main__":
    sys.exit(main())
