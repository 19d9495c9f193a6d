#!/usr/bin/python3
"""Every number and every record of every input file of the examples and
the test fixtures, written as a user or another program may write it,
tried on each program run that reads the file.

The jobs (jobs.py) are found, not written: each program line of the code
blocks of every example's README is a job (a windowed program on the
scripted view, with the example's kit script or with none), run on a copy
of the example's folder as the README runs it; the test fixtures make jobs
by rule, each file of a kind read by the program that reads that kind. The
clean run of each job is made once, its program preloaded with
start_once.so, which records every file the run (and each program it
starts) opens to read: those files of the job's folder are the ones its
runs try, so that a new example, program or file kind enters without an
edit (--inventory lists the kinds of file each program read). A job reads
a file when a change of the file changes its run: each file it opened is
first run once with every number of it written "abc" (the probe), and the
files whose probe runs as the clean run did are not the job's to try. In
each file a job reads, each line tried is then written in turn:

- each numeric word as "1,5", "abc", "?", "nan", "1e39" and "1e-400", and
  (in a file of fixed columns) one column wider into the blank beside it,
  as "00.38" or "0.380";
- a whole number also with a fraction (".4" after it) and past the range
  of a 32-bit integer;
- a number with a fraction and no exponent written with one, its digits
  and so its value kept ("0.05" as "5E-02"; in fixed columns with its
  point, "5.E-02", where a mantissa without one takes the digits the
  field's edit implies), over the blanks before it where they leave one
  (the columns of the words after it kept), else only where nothing but
  a comment follows it;
- a comment character glued to a number ("0.45!" on a line of odd number,
  "0.45#9" on one of even number), and a NUL inside a number;
- a record (a line holding a number) with a blank line before it, written
  twice, with a tab after the blanks before its numbers and a comma after
  them, with one plain tab for each run of blanks between its words, and (a
  line of two numbers or more that ends with its last) made longer than 500
  characters by blanks before its last number; in a file of fixed columns
  (where the last three do not apply), its numbers separated by one blank;
  a blank line after the last record;
- an H-M symbol with a sign before its first symbol after the lattice;
- a real also as "1e38", "-1e38" and "1e-38", the edges of a single-
  precision real's range;
- the first two neighbouring numbers of a line that rise written the other
  way round (bounds in the wrong order);
- the first line of each kind that begins with a keyword given twice, the
  first number of the copy another value, and with a no-break space
  (U+00A0) for the blank after its keyword;
- the whole file with its line ends CR alone, and in UTF-16 with its
  byte-order mark (a file without a number too).

Each run must either stop with a non-zero exit and a message on its screen
naming the file, the line and the field (a caret under the field of the
quoted line, the value quoted or shown after a colon, or the field, column
or word by its number; a blank or repeated line, and a line too long, have
no field), or end with exit 0 and write exactly what the clean run wrote,
dates and times aside, and lines that echo the changed line as written. At
exit 0 no output may hold a value written as no number (NaN, Infinity, or a
field of asterisks among the numbers of its line, other than a mark the
output's own text names) that the clean run's does not, and no clean run
may write one. A
windowed program (played by a kit script on the scripted view) says a
refusal in a message box, printed on its screen, and goes on: there the box
naming file, line and field is the refusal, whatever the exit. An answer of
a session (the keyboard's file) is refused when the screen names it (the
value, or the text typed into its field): it is said and asked again. Some
forms have rules of their own: "1e-400" may also be read as the nearest
value when the run says so (naming file, line and the value); a whole
number past the range may be read where the field is a real one (its run
changes); a fraction ends as the clean run did only where the field does
not change the run (the whole number one more, written there, ends so too),
else it was taken as a whole number; a number written with an exponent is
the same number, so its run must be the clean run (a refusal of it is a
fault), but for what the reader's own arithmetic makes of the other digits
(its results may differ in their last printed digits, EXPONENT_DIGITS units
of them or EXPONENT_RELATIVE of the value at most); a comment character
glued to a number begins the comment, as anywhere on a line, so the number
reads as written and the run is the clean run, unless values stood after it on the line (then they
are cut off with the comment, and the line is refused naming what is
missing, or the run is the clean run); a NUL inside a number ends as the
clean run did only where the field does not change the run (another value
written there, a 1 before its digits, ends so too), else the number was
read without what follows it; a line of a list of measured reflections may
stand twice. A value at the edges of a real's range and bounds in the wrong
order are numbers, which may change the run; a keyword given twice is
refused naming a line of the two, or it adds a line of a table: a run that
is the clean run where the copy's value alone changes it (the copy passed
over), or that value's run alone (the first passed over), is a fault; a
no-break space after a keyword is refused naming it (U+00A0) or read as a
blank; a file with CR line ends is read by its lines (its results' line
ends aside) or refused naming the file, one in UTF-16 read as written or
refused naming the file.

A file of an example that an earlier job of the same program in the same
example has tried, byte for byte and of the same kind (the control file of
a refinement of the exact and of the noisy data, the copies of one pattern
that a sequential run reads), is not tried again.

Lines are sampled by a fixed rule, so that every kind of line of every
file is tried in every job reading it: of each kind of line of a file (its
first word when that is a keyword, the count of its words and which of
them are numbers) the numbers of the first FIRST_OF_KIND lines and of the
last are changed, and the blanks between them; the first RECORDS_OF_KIND
records of a kind and its last get the blank line and are written twice.
Of a line of more than WORDS_KEPT numbers the first and the last ones are
changed; the first and the last number of a line take every change, each
between them one, in turn. What the sampling leaves out: the lines of a
kind between its first and its last (a row of a table is tried in its
first and last row), the numbers of a long line between its first
WORDS_KEPT - 2 and its last two, and all but one change of each number
between the first and the last of its line. A job whose program,
arguments and files are another's is run once; every run draws from a
fixed seed.

Each group of jobs is one test (Sweep.<group>); a group of PARTS is cut
into its parts (Sweep.<group>.<n>), the jobs dealt in order of their runs
and a job of many runs cut into shares (every n-th of its runs, each share
making the job's clean run and probes again), so that each test stays
within its time: the parts together make every run of the group. Under the
sanitizers (--every K) every K-th run of each file a job reads is made, and
at least one (the offset moving on from file to file): that leaves out the
others. A job whose README says it takes SLOW_SECONDS or more (a search, a
sequential refinement: "# about 15 s" after its line) has every k-th run of
each file made, and at least one, the same way, k chosen so that its runs
take about JOB_SECONDS: it leaves out the others. A job said to take more
than LONGEST_SECONDS (the annealing of cimetidine and the placement after
it) is left out whole: its files are tried in the other jobs that read them
(the reflections of cimetidine_anneal in the fit of its README), its own
control file is not. A job whose clean run writes an output of more than
BIG_OUTPUT bytes (the pair list of a 500-atom model) has every HEAVY_EVERY-
th run of each file made, and at least one: that leaves out the others;
such an output is compared by its digest, whole.

Each program is started once (a server, start_once.cpp preloaded) and its
runs are forked from it, unless the build lacks sweep/start_once.so or
QS_SWEEP_AFRESH is set: then each run starts it afresh (still preloaded
with start_once.so, for its record of the files read, when the build has
it; without it every file of a job is probed).

The entries of known_faults.txt (a program, a job, a file, or some lines
of it, and a form with the reason) are verdicts that are not faults, each
saying why, and the faults found that are still to be mended, each marked
so: those are counted and shown but do not fail the run; --strict fails on
them too.

Usage: sweep.py <source tree> <build folder> [--group G]... [--job NAME]...
                [--part N/M] [--every K] [--workers N] [--list] [--pairs]
                [--inventory] [--strict] [--known FILE] [--faults FILE]
"""
import argparse
import concurrent.futures
import fnmatch
import hashlib
import multiprocessing
import multiprocessing.util
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jobs as job_table  # noqa: E402

NOT_NUMBERS = ["1,5", "abc", "?", "nan", "1e39"]
# A number below the smallest float (and double).
UNDERFLOW = "1e-400"
# A whole number past the range of a 32-bit integer.
PAST_INTEGERS = "99999999999"
# The fraction written after a whole number: truncated or rounded, it is
# the whole number again.
FRACTION = ".4"
# The word every number of a file is written as by the probe of the job's
# reading it.
PROBE = "abc"
# The numbers of the first FIRST_OF_KIND lines of a kind and of its last
# are changed, and the blanks between them; the first RECORDS_OF_KIND
# records of a kind and its last get a blank line before them and are
# written twice (a blank line before the second is one between records).
FIRST_OF_KIND, RECORDS_OF_KIND = 1, 2
# Of a line of more numbers than this, the first WORDS_KEPT - 2 and the
# last two are tried.
WORDS_KEPT = 10
# The first ROTATED_FROM numbers of a line and its last take every change;
# each one between them takes one, the changes in turn along the line: every
# number of a line is changed, the first and the last in every way.
ROTATED_FROM = 1

WORD = re.compile(r"[^\s,;=]+")
NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][+-]?\d+)?(?:\(\d+\))?")
WHOLE = re.compile(r"[+-]?\d+")
# Lines of a result that hold a date or a time of day.
CLOCK = re.compile(rb"\d\d?:\d\d:\d\d|\b\d\d?[/-]\d\d?[/-]\d\d(?:\d\d)?\b|\b(?:19|20)\d\d-\d\d-\d\d\b|"
                   rb"\b\d\d?\.\d\d?\.(?:19|20)\d\d\b|"
                   rb"\b(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]* +\d\d?\b|"
                   rb"[Cc][Pp][Uu][ -]?(?:[Tt]ime|seconds|minutes|hours)|[Ee]lapsed|\d+(?:\.\d+)? *(?:seconds|minutes)\b")
# Where a line gives an H-M symbol: after a keyword of the space group, a
# CIF item of the H-M symbol (quoted or not), or before the control file's
# mark.
SYMBOL_SITES = [
    re.compile(r"^\s*(?:SPGR|SPACEG|SPG)\s+(?P<s>[PABCFIRH](?:\s*\S)*?)\s*$", re.I),
    re.compile(r"^\s*_(?:symmetry_space_group_name_H-M|space_group_name_H-M_alt)\s+(?P<q>['\"]?)"
               r"(?P<s>[PABCFIRH][^'\"]*?)(?P=q)\s*$", re.I),
    re.compile(r"^\s*(?P<s>[PABCFIRH](?: \S+)*?)\s+<--Space group symbol\s*$"),
]
SCREEN = "qs-sweep-screen.txt"
# The bytes of an output past which it is compared by its digest alone; a
# job whose clean run writes one has every HEAVY_EVERY-th run of each file
# made (and at least one).
BIG_OUTPUT, HEAVY_EVERY = 8 << 20, 4
SHOWN = 100

# The forms of a changed line. A word form writes a value over a numeric
# word; a line form writes the line otherwise (or a line more).
WORD_FORM, UNDERFLOW_FORM, RANGE_FORM, FRACTION_FORM, TAB_FORM = "word", "underflow", "range", "fraction", "tab"
BLANK_FORM, REPEAT_FORM, COMMA_FORM, SEPARATED_FORM, SYMBOL_FORM = "blank", "repeat", "commas", "separated", "symbol"
EXPONENT_FORM, COMMENT_FORM, NUL_FORM, PLAIN_TAB_FORM, LONG_FORM = "exponent", "comment", "nul", "plain-tab", "long"
EXTREME_FORM, ORDER_FORM, KEYWORD_FORM, NBSP_FORM = "extreme", "order", "keyword-twice", "no-break-space"
CR_FORM, UTF16_FORM = "cr-ends", "utf-16"
# The form of a known fault of a job's clean run (its file pattern names an
# output of the run, "*" for a clean run that fails).
CLEAN_FORM = "clean"
FORMS = (WORD_FORM, UNDERFLOW_FORM, RANGE_FORM, FRACTION_FORM, TAB_FORM, BLANK_FORM, REPEAT_FORM, COMMA_FORM,
         SEPARATED_FORM, SYMBOL_FORM, EXPONENT_FORM, COMMENT_FORM, NUL_FORM, PLAIN_TAB_FORM, LONG_FORM,
         EXTREME_FORM, ORDER_FORM, KEYWORD_FORM, NBSP_FORM, CR_FORM, UTF16_FORM)
# The values at the edges of a real's range written in a real field: the
# largest magnitudes a single-precision real holds, either sign, and one
# near its smallest normal one.
EXTREMES = ("1e38", "-1e38", "1e-38")
# The forms of a whole file: its line ends CR alone, and the file in UTF-16
# (little-endian) with its byte-order mark. A run reads the file by its
# lines or refuses it naming it; a file in UTF-16 is read as written or
# refused naming it.
FILE_FORMS = {CR_FORM, UTF16_FORM}
UTF16_MARK = b"\xff\xfe"
# The character written for the blank after a keyword: a no-break space,
# which shows as a blank; a refusal names it ("U+00A0", "no-break space").
NO_BREAK_SPACE = "\u00a0"
# The forms whose value is a number the run may read, its results changing
# with it: only a crash, a hang, a refusal that does not name the file, the
# line and the field, or a non-number written at exit 0 is a fault.
READABLE = {EXTREME_FORM, ORDER_FORM}
# The values written as no number in the outputs of a run that ends with
# exit 0: NaN and Infinity (either sign, as any writer spells them), and a
# field of asterisks among the numbers of a line (a number too large for
# its columns).
NON_NUMBER = re.compile(rb"(?<![A-Za-z_])[-+]?(?:nan|inf(?:inity)?)(?![A-Za-z_])", re.I)
STARS = re.compile(rb"^[-+]?(?:\d*\.?\d*\*{2,}[\d.*]*)$")
# The comment characters glued to a value: alone, and with a digit after
# (on lines of odd and even numbers).
GLUED_COMMENTS = ("!", "#9")
# A line made longer than this by blanks before its last value.
LONG_LINE = 500
# The verdicts that are no fault and the faults found and not yet mended,
# each with its reason: counted and shown, but a run that finds only these
# passes (--strict fails on them). A reason begins with one of KNOWN_KINDS.
KNOWN_FAULTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "known_faults.txt")
KNOWN_KINDS = ("not a fault:", "fault to mend:")
# The line forms whose refusal names no field.
FIELDLESS = {BLANK_FORM, REPEAT_FORM}
# The forms whose refusal names the line alone: a line too long is no
# field's fault, nor a keyword's line given twice.
LINE_ONLY = FIELDLESS | {LONG_FORM, KEYWORD_FORM}
# The forms that a reader reads as the value it was, where the field is
# read: exit 0 with the clean run's results is a fault there, unless another
# value written in the field ends so too (the field changes nothing).
READ_AS_WAS = {NUL_FORM}
# The units of their last printed digit by which the results of a number
# written with an exponent may differ from the clean run's: the reader sums
# the digits of "4.5E-01" otherwise than those of "0.45", and the last bit
# of the value may differ (a refinement from it may move a last digit or
# two of what it prints).
EXPONENT_DIGITS = 2
# Or by this part of their value: a real read in single precision is
# printed with more digits than it holds (120.000008 for 1.20000E+02, whose
# mantissa 1.2 holds no exact float).
EXPONENT_RELATIVE = 1e-6


class Token:
    """A numeric word of an input file: line (1-based), its columns
    [start, end) (0-based) and its text."""

    def __init__(self, line, start, end, text):
        self.line, self.start, self.end, self.text = line, start, end, text


class Mutant:
    """A copy of one input file with one line written otherwise: line
    (1-based) replaced by the lines new (none, one or more); value is what
    a refusal may quote (the word written, or the changed text), was what
    stood there, start the column of the value in the changed line, lines
    the line numbers a refusal may name."""

    def __init__(self, name, form, line, new, value, was, start, lines, span=None):
        self.name, self.form, self.line, self.new = name, form, line, tuple(new)
        self.value, self.was, self.start, self.lines = value, was, start, tuple(lines)
        self.span = span  # the columns [start, end) of the word changed

    def text(self, source):
        if self.form in FILE_FORMS:
            return source
        lines = lines_of(source)
        lines[self.line - 1:self.line] = list(self.new)
        return "\n".join(lines)

    def data(self, source):
        """The bytes of the changed file."""
        if self.form == CR_FORM:
            return source.replace("\r\n", "\n").replace("\n", "\r").encode("utf-8", "surrogateescape")
        if self.form == UTF16_FORM:
            return UTF16_MARK + source.encode("utf-16-le", "surrogatepass")
        return self.text(source).encode("utf-8", "surrogateescape")

    def where(self, job):
        if self.form in FILE_FORMS:
            how = "its line ends CR alone" if self.form == CR_FORM else "written in UTF-16 with a byte-order mark"
            return f"{job.name}: {self.name} {how}"
        what = {BLANK_FORM: "a blank line before it", REPEAT_FORM: "written twice"}.get(self.form)
        if self.form == KEYWORD_FORM:
            what = f"given twice, '{self.was}' written '{self.value}' in the second"
        if self.form == NBSP_FORM:
            what = "a no-break space after its keyword"
        if self.form == ORDER_FORM:
            what = f"'{self.was} {self.value}' written in the other order"
        if self.form == BLANK_FORM and self.new[0].strip():
            what = "a blank line after it"
        if self.form == LONG_FORM:
            what = f"made {len(self.new[0].rstrip())} characters long by blanks before its last value"
        if what is None:
            what = f"'{self.was}' written '{self.value}'".replace("\0", "\\0").replace("\t", "\\t")
        return f"{job.name}: {self.name} line {self.line} {what}"


def lines_of(text):
    return text.split("\n")


def numeric_tokens(line, number):
    out = []
    for m in WORD.finditer(line):
        if NUMBER.fullmatch(m.group()):
            out.append(Token(number, m.start(), m.end(), m.group()))
    return out


def line_kind(line):
    """The kind of a line: its first word when that is a word without digits
    (a keyword; a label such as O1 or C7A names a row of a table of its
    kind), the count of its words and which of them are numbers."""
    words = WORD.findall(line)
    first = words[0] if words and not re.search(r"\d", words[0]) else ""
    return (first.upper(), len(words), tuple(bool(NUMBER.fullmatch(w)) for w in words))


def sampled_lines(lines, first=FIRST_OF_KIND):
    """The 0-based numbers of the lines tried: of each kind the first ones
    and the last."""
    kinds = {}
    for i, line in enumerate(lines):
        kinds.setdefault(line_kind(line.rstrip("\r")), []).append(i)
    kept = set()
    for members in kinds.values():
        kept.update(members[:first])
        kept.add(members[-1])
    return sorted(kept)


def is_comment(line):
    return line.lstrip()[:1] in ("!", "#")


def tokens_of_line(line, number):
    words = numeric_tokens(line, number)
    if len(words) > WORDS_KEPT:
        words = words[:WORDS_KEPT - 2] + words[-2:]
    return words


def with_word(line, start, end, value):
    return line[:start] + value + line[end:]


def over_blanks(line, token, value):
    """The value written in the token's place, ending where it ends and
    taking the blanks before it that it needs; None when there are not
    enough (a field of fixed columns keeps its columns, and a tab before
    it separates it from the field before)."""
    grow = len(value) - len(token.text)
    start = token.start - max(grow, 0)
    if start < 0 or line[start:token.start].strip(" "):
        return None
    return line[:start] + value + line[token.end:], start


def wider(line, token):
    """The token one column wider into a blank beside it, its value kept:
    a zero before its digits, or after the digits of its fraction."""
    t = token.text
    out = []
    if token.start > 0 and line[token.start - 1] == " ":
        sign = t[0] in "+-"
        value = t[0] + "0" + t[1:] if sign else "0" + t
        out.append((value, line[:token.start - 1] + value + line[token.end:], token.start - 1))
    if "." in t and not re.search(r"[eEdD(]", t) and token.end < len(line) and line[token.end] == " ":
        out.append((t + "0", line[:token.start] + t + "0" + line[token.end + 1:], token.start))
    return out


def with_tabs(line, words, fixed):
    """The line with a tab after the blanks before each number: the last of
    two blanks or more becomes a tab; after one blank (not in fixed
    columns) a tab is put. None when no number has blanks before it."""
    out = line
    for t in reversed(words):
        s = t.start
        if s >= 2 and out[s - 2:s] == "  ":
            out = out[:s - 1] + "\t" + out[s:]
        elif s >= 1 and out[s - 1] == " " and not fixed:
            out = out[:s] + "\t" + out[s:]
    return None if out == line else out


def one_more(text):
    """The whole number one further from zero, its sign kept."""
    sign = text[0] if text[0] in "+-" else ""
    return sign + str(int(text.lstrip("+-")) + 1)


def with_commas(line, words):
    """The numbers of the record followed by a comma (the last aside), each
    comma over the first blank after its number, so that the numbers keep
    their columns."""
    out = line
    for a, b in zip(words, words[1:]):
        if b.start - a.end < 1 or out[a.end:b.start].strip():
            return None
        out = out[:a.end] + "," + out[a.end + 1:]
    return out


def separated(line, words):
    """The numbers of the record separated by one blank, the line's start
    kept (another program's rows of counts in a fixed layout)."""
    if len(words) < 2 or line[words[0].end:words[-1].start].strip(" ,"):
        return None
    out = line[:words[0].end]
    for w in words[1:]:
        out += " " + w.text
    out += line[words[-1].end:]
    return None if out == line else out


def signed_symbol(line):
    """The line with a sign before the first symbol after the lattice of
    its H-M symbol ("P -1 21/n 1", "P +-1"): (the line, the symbol as
    written, the symbol written so, its column), or None."""
    for site in SYMBOL_SITES:
        m = site.match(line)
        if not m:
            continue
        symbol = m.group("s")
        parts = symbol.split()
        if len(parts) < 2:
            return None
        # A sign before a rotation ("+-1", "+-42/m") or a mirror or glide
        # ("-n"): no symbol has either, and neither is another symbol.
        first = parts[1]
        parts[1] = ("-" if first[0].isalpha() else "+" if first.startswith("-") else "+-") + first
        written = " ".join(parts)
        start = m.start("s")
        return line[:start] + written + line[m.end("s"):], symbol, written, start
    return None


def with_exponent(text, point=False):
    """The number written with an exponent, its digits and value kept:
    "0.05" as "5E-02" ("5.E-02" with point: in fixed columns, where a
    mantissa without a point would take the digits its edit implies),
    "12.50" as "1.250E+01"; None for a whole number, a number with an
    exponent or an uncertainty already."""
    if WHOLE.fullmatch(text) or re.search(r"[eEdD(]", text):
        return None
    sign = text[0] if text[0] in "+-" else ""
    digits = text.lstrip("+-")
    whole, _, fraction = digits.partition(".")
    both = whole + fraction
    first = next((i for i, c in enumerate(both) if c != "0"), None)
    if first is None:
        return None
    exponent = len(whole) - first - 1
    mantissa = both[first] + ("." + both[first + 1:] if both[first + 1:] or point else "")
    return f"{sign}{mantissa}E{exponent:+03d}"


def with_nul(text):
    """The number with a NUL inside it, after its first half; None for one
    of a single character."""
    if len(text) < 2:
        return None
    k = len(text) // 2
    return text[:k] + "\0" + text[k:]


def other_value(text):
    """Another value of the field: a whole number one more, a real with a
    digit 1 before its digits."""
    if WHOLE.fullmatch(text):
        return one_more(text)
    sign = text[0] if text[0] in "+-" else ""
    return sign + "1" + text[len(sign):]


def word_changes(line, t, fixed):
    """The changes of the numeric word t of the line: (form, value, the
    line changed, the column of the value)."""
    out = [(WORD_FORM, v, with_word(line, t.start, t.end, v), t.start) for v in NOT_NUMBERS]
    out.append((UNDERFLOW_FORM, UNDERFLOW, with_word(line, t.start, t.end, UNDERFLOW), t.start))
    wide = []
    if WHOLE.fullmatch(t.text):
        wide += [(FRACTION_FORM, t.text + FRACTION), (RANGE_FORM, PAST_INTEGERS)]
    else:
        wide += [(EXTREME_FORM, v) for v in EXTREMES]
    exponent = with_exponent(t.text, fixed)
    if exponent:
        wide.append((EXPONENT_FORM, exponent))
    wide.append((COMMENT_FORM, t.text + GLUED_COMMENTS[t.line % 2]))
    nul = with_nul(t.text)
    if nul:
        wide.append((NUL_FORM, nul))
    for form, value in wide:
        written = over_blanks(line, t, value) if fixed else (with_word(line, t.start, t.end, value), t.start)
        if fixed and len(value) < len(t.text):
            # A shorter value keeps the field's columns, to their right.
            written = (with_word(line, t.start, t.end, value.rjust(len(t.text))), t.end - len(value))
        if form == EXPONENT_FORM and not fixed:
            # Over the blanks before it where they leave one, so that the
            # columns of the words after it stay (a file of fixed columns
            # not known as one reads it in its field); without the room,
            # only where no word but a comment follows it.
            kept = over_blanks(line, t, " " + value)
            rest = line[t.end:].strip()
            written = (kept[0], kept[1] + 1) if kept is not None else \
                written if not rest or rest[0] in "!#" else None
        if written is not None:
            out.append((form, value) + written)
    if fixed:
        out.extend((WORD_FORM, value, new_line, start) for value, new_line, start in wider(line, t))
    return out


def with_plain_tabs(line):
    """The line with one tab for each run of blanks between its words (the
    blanks before the first kept); None when it has none."""
    body = line.lstrip(" ")
    out = line[:len(line) - len(body)] + re.sub(r"[ \t]+(?=\S)", "\t", body)
    return None if out == line else out


def lengthened(line, words):
    """The line made longer than LONG_LINE by blanks before its last value;
    None unless it holds two numbers or more, its last one the last word
    but for a comment ("!" or "#" after it): a line of values, not a title
    or a symbol whose text the blanks would change."""
    if len(words) < 2:
        return None
    last = words[-1]
    rest = line[last.end:].strip()
    if rest and rest[0] not in "!#" or line[last.start - 1:last.start] not in (" ", "\t"):
        return None
    pad = LONG_LINE + 10 - len(line)
    return line[:last.start] + " " * max(pad, 1) + line[last.start:]


def swapped(line, words, fixed):
    """The line with the first two neighbouring numbers of it that rise
    written the other way round (a low and a high bound in the wrong
    order): (the line, the value now first, the one now second, the
    column of the first); None when no two rise (in fixed columns, when
    those two are not of one width)."""
    for a, b in zip(words, words[1:]):
        try:
            rise = float(a.text.replace("D", "E").replace("d", "e").split("(")[0]) < \
                float(b.text.replace("D", "E").replace("d", "e").split("(")[0])
        except ValueError:
            continue
        if not rise:
            continue
        if fixed and len(a.text) != len(b.text):
            return None
        return line[:a.start] + b.text + line[a.end:b.start] + a.text + line[b.end:], b.text, a.text, a.start
    return None


def keyword_of(line):
    """The keyword a line begins with (a word without digits, not a
    comment's mark), None when it begins with none."""
    if is_comment(line):
        return None
    first = line_kind(line)[0]
    return first if first and re.fullmatch(r"[A-Za-z_][\w*-]*", line.split()[0]) else None


def with_no_break_space(line):
    """The line with a no-break space for the blank after its keyword:
    (the line, the column), None when no blank follows its first word."""
    m = re.match(r"(\s*\S+) ", line)
    if not m:
        return None
    return line[:m.end(1)] + NO_BREAK_SPACE + line[m.end():], m.end(1)


def keyword_twice(line, fixed):
    """The keyword's line and a copy of it with its first number another
    value after it: (the copy, the token, the other value), None when it
    holds no number (or the value has no room in fixed columns)."""
    words = numeric_tokens(line, 0)
    if not words:
        return None
    t = words[0]
    value = other_value(t.text)
    if fixed:
        written = over_blanks(line, t, value)
        if written is None:
            return None
        return written[0], t, value
    return with_word(line, t.start, t.end, value), t, value


def mutants_of(job, name, text):
    """Every changed copy of the file tried in the job."""
    fixed = name in job.fixed
    lines = lines_of(text)
    out = []
    records = [i for i, line in enumerate(lines) if not is_comment(line) and numeric_tokens(line, i + 1)]

    def later(n):
        # A line written more, or a blank one, may be found out at a line
        # after it, where what follows no longer reads: any of them is
        # named.
        return range(n, len(lines) + 2)
    changed = set(sampled_lines(lines))
    whole = set(sampled_lines(lines, RECORDS_OF_KIND))
    # The first line of each kind: its keyword given twice, and a no-break
    # space after it.
    firsts = set(first_of_kinds(lines))
    records = [i for i in records if i in whole]
    for i in sorted(changed | set(records)):
        raw = lines[i]
        end = "\r" if raw.endswith("\r") else ""
        line = raw[:len(raw) - len(end)]
        n = i + 1
        tokens = tokens_of_line(line, n) if i in changed else []
        for k, t in enumerate(tokens):
            changes = word_changes(line, t, fixed)
            if ROTATED_FROM <= k < len(tokens) - 1:
                # A word between the first ones and the last of its line:
                # one of its changes, in turn along the line.
                changes = [changes[(k + n) % len(changes)]]
            for form, value, new_line, start in changes:
                out.append(Mutant(name, form, n, [new_line + end], value, t.text, start, [n], (t.start, t.end)))
        symbol = signed_symbol(line) if i in changed else None
        if symbol is not None:
            new_line, was, written, start = symbol
            out.append(Mutant(name, SYMBOL_FORM, n, [new_line + end], written, was, start, [n]))
        if i in changed and len(tokens) >= 2:
            order = swapped(line, tokens, fixed)
            if order is not None:
                new_line, first, second, start = order
                out.append(Mutant(name, ORDER_FORM, n, [new_line + end], first, second, start, [n]))
        if i in firsts and keyword_of(line):
            nbsp = with_no_break_space(line)
            if nbsp is not None:
                out.append(Mutant(name, NBSP_FORM, n, [nbsp[0] + end], NO_BREAK_SPACE, " ", nbsp[1], [n]))
            # A line of a user's answers or acts is one act each: given
            # twice, it is done twice.
            twice = keyword_twice(line, fixed) if name not in job.answers else None
            if twice is not None:
                copy, t, value = twice
                out.append(Mutant(name, KEYWORD_FORM, n, [raw, copy + end], value, t.text, t.start, later(n),
                                  (t.start, t.end)))
        if i not in records:
            continue
        words = numeric_tokens(line, n)
        out.append(Mutant(name, BLANK_FORM, n, [end, raw], "", "", 0, later(n)))
        out.append(Mutant(name, REPEAT_FORM, n, [raw, raw], "", "", 0, later(n)))
        if i not in changed:
            # The blanks between the numbers are those of the lines whose
            # numbers are changed.
            continue
        tabbed = with_tabs(line, words, fixed)
        if tabbed is not None:
            out.append(Mutant(name, TAB_FORM, n, [tabbed + end], tabbed.strip(), line.strip(), 0, [n]))
        plain = with_plain_tabs(line) if not fixed else None
        if plain is not None:
            out.append(Mutant(name, PLAIN_TAB_FORM, n, [plain + end], plain.strip(), line.strip(), 0, [n]))
        long = lengthened(line, words) if not fixed else None
        if long is not None:
            out.append(Mutant(name, LONG_FORM, n, [long + end], long.strip(), line.strip(), 0, [n]))
        if len(words) >= 2:
            commas = with_commas(line, words)
            if commas is not None:
                out.append(Mutant(name, COMMA_FORM, n, [commas + end], commas.strip(), line.strip(), 0, [n]))
            squeezed = separated(line, words) if fixed else None
            if squeezed is not None:
                out.append(Mutant(name, SEPARATED_FORM, n, [squeezed + end], squeezed.strip(), line.strip(), 0,
                                  [n]))
    if records:
        n = records[-1] + 1
        raw = lines[n - 1]
        end = "\r" if raw.endswith("\r") else ""
        out.append(Mutant(name, BLANK_FORM, n, [raw, end], "", "", 0, later(n + 1)))
    return out + file_mutants(name, text)


def file_mutants(name, text):
    """The changed copies of the whole file: its line ends CR alone (a file
    of more than one line), and the file in UTF-16."""
    out = []
    if "\n" in text.rstrip("\n"):
        out.append(Mutant(name, CR_FORM, 1, [], "", "", 0, [1]))
    if text:
        out.append(Mutant(name, UTF16_FORM, 1, [], "", "", 0, [1]))
    return out


def first_of_kinds(lines):
    """The 0-based numbers of the first line of each kind."""
    seen, out = set(), []
    for i, line in enumerate(lines):
        kind = line_kind(line.rstrip("\r"))
        if kind not in seen:
            seen.add(kind)
            out.append(i)
    return out


def probe_text(text):
    """The file with every number written PROBE."""
    out = []
    for i, line in enumerate(lines_of(text)):
        for t in reversed(numeric_tokens(line, i + 1)):
            line = with_word(line, t.start, t.end, PROBE)
        out.append(line)
    return "\n".join(out)


class Outcome:
    def __init__(self, status, screen, outputs):
        self.status, self.screen, self.outputs = status, screen, outputs
        self.kept = {}
        self.cpu = 0.0  # the run's processor seconds
        # The files of the folder the run opened to read (None: no record),
        # and for a clean run the files it was given after the steps of its
        # README (None: its own).
        self.read, self.missing, self.prepared = None, None, None
        self.big = False  # an output past BIG_OUTPUT

    def kept_of(self, job, name):
        """The lines of an output compared (cached)."""
        if name not in self.kept:
            self.kept[name] = kept_lines(job, self.outputs[name])
        return self.kept[name]


class Server:
    """A program started once with start_once preloaded: each run is forked
    from it (sweep/start_once.so of the build, start_once.cpp)."""

    def __init__(self, program, env, library, folder):
        into, self.requests = os.pipe()
        self.reports, back = os.pipe()
        started = dict(env, LD_PRELOAD=os.path.abspath(library), QS_SWEEP_SERVE=f"{into},{back}")
        self.process = subprocess.Popen([program], env=started, cwd=folder, pass_fds=(into, back),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(into)
        os.close(back)

    def run(self, argv, folder, keyboard, screen, env, timeout):
        """The exit status of the run (a negative signal number when one
        ended it; "timeout" when it did not end within timeout seconds,
        then it is killed) and its processor seconds; None when the server
        is gone."""
        texts = [folder, keyboard, screen, str(len(argv))] + argv + [f"{k}={v}" for k, v in env.items()]
        block = b"".join(t.encode("utf-8", "surrogateescape") + b"\0" for t in texts)
        try:
            os.write(self.requests, struct.pack("=I", len(block)) + block)
            pid = struct.unpack("=i", read_exactly(self.reports, 4))[0]
            poller = select.poll()
            poller.register(self.reports, select.POLLIN)
            timed_out = not poller.poll(timeout * 1000)
            if timed_out and pid > 0:
                os.kill(pid, signal.SIGKILL)
            _, status, cpu = struct.unpack("=iiq", read_exactly(self.reports, 16))
        except (OSError, struct.error):
            return None
        if pid <= 0:
            return None
        return ("timeout" if timed_out else exit_status(status)), cpu / 1e6

    def close(self):
        os.close(self.requests)
        os.close(self.reports)
        self.process.wait()


def read_exactly(fd, n):
    data = b""
    while len(data) < n:
        part = os.read(fd, n - len(data))
        if not part:
            raise OSError("the server ended")
        data += part
    return data


def exit_status(status):
    return -os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)


def wait_for(p, timeout):
    """The exit status of the started program ("timeout" when it has not
    ended within timeout seconds, then it is killed) and its processor
    seconds. The end is awaited on a descriptor of the process, not by
    polling at intervals."""
    timed_out = False
    try:
        fd = os.pidfd_open(p.pid)
    except (AttributeError, OSError):
        fd = None
    try:
        if fd is None:
            try:
                p.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                timed_out = True
        else:
            poller = select.poll()
            poller.register(fd, select.POLLIN)
            timed_out = not poller.poll(timeout * 1000)
        if timed_out:
            p.kill()
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = exit_status(status)
    except ChildProcessError:
        # Reaped by the wait with a timeout: its time is unknown.
        return ("timeout" if timed_out else p.returncode), 0.0
    finally:
        if fd is not None:
            os.close(fd)
    return ("timeout" if timed_out else p.returncode), usage.ru_utime + usage.ru_stime


def close_servers(ctx):
    for server in ctx.servers.values():
        server.close()
    ctx.servers.clear()


def start(ctx, job, argv, work, keyboard, screen_path, env):
    """The run of the job's program in the folder work: forked from its
    server when the build has start_once, else started afresh."""
    if ctx.start_once:
        key = (job.program, tuple(sorted(job.env.items())))
        server = ctx.servers.get(key)
        if server is None:
            if not ctx.servers:
                # The servers of a worker end with it, and their runs count
                # in its time.
                multiprocessing.util.Finalize(None, close_servers, args=(ctx,), exitpriority=10)
            server = ctx.servers[key] = Server(argv[0], dict(ctx.env, HOME=ctx.scratch, **job.env),
                                               ctx.start_once, ctx.scratch)
        ended = server.run(argv, work, keyboard, screen_path, env, job.timeout)
        if ended is not None:
            return ended
        # A server that ended is started again for the next run.
        del ctx.servers[key]
        server.close()
    with open(keyboard, "rb") as stdin, open(screen_path, "wb") as screen:
        p = subprocess.Popen(argv, cwd=work, stdin=stdin, stdout=screen, stderr=subprocess.STDOUT, env=env)
        return wait_for(p, job.timeout)


def write_folder(work, files):
    for dest, data in files.items():
        target = os.path.join(work, dest)
        if os.sep in dest:
            os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)


def files_read(record, work):
    """The names in the folder work of the files a run's record says it
    opened to read, and of those it looked for and did not find; (None,
    None) when there is no record."""
    if record is None:
        return None, None
    try:
        with open(record, "rb") as f:
            paths = f.read().decode("utf-8", "surrogateescape").split("\n")
    except FileNotFoundError:
        return set(), set()
    read, missing = set(), set()
    for p in paths:
        rel = os.path.relpath(os.path.normpath(p.lstrip("?")), work) if p else ".."
        if not rel.startswith(".."):
            (missing if p.startswith("?") else read).add(rel)
    return read, missing


def run(index, ctx, changed=None):
    """Job index in a fresh folder, changed = (name, text) replacing a file."""
    job = ctx.table[index]
    work = tempfile.mkdtemp(prefix="run-", dir=ctx.scratch)
    record = work + ".read" if ctx.start_once or ctx.record_only else None
    try:
        written = dict(ctx.inputs(index))
        if changed:
            data = changed[1]
            written[changed[0]] = data if isinstance(data, bytes) else data.encode("utf-8", "surrogateescape")
        write_folder(work, written)
        env = dict(ctx.env, HOME=work)
        env.update(job.env)
        if record:
            # The files the run and the programs it starts open to read.
            env.update(QS_SWEEP_OPENED=record, LD_PRELOAD=ctx.record_only or ctx.start_once)
        argv = [ctx.program(job.program)] + [a.replace("{work}", work) for a in job.args]
        keyboard = os.path.join(work, job.stdin) if job.stdin else os.devnull
        screen_path = os.path.join(work, SCREEN)
        status, cpu = start(ctx, job, argv, work, keyboard, screen_path, env)
        with open(screen_path, "rb") as f:
            screen = f.read()
        outputs, big = {}, False
        for root, _, names in os.walk(work) if status == 0 else []:
            for n in names:
                p = os.path.join(root, n)
                rel = os.path.relpath(p, work)
                if rel == SCREEN:
                    continue
                with open(p, "rb") as f:
                    data = f.read()
                if written.get(rel) != data:
                    # A file that names the folder of the run (a program's
                    # settings) names the same folder in every run.
                    data = data.replace(work.encode(), b"{work}")
                    # A large output (a list of pairs) is kept as its
                    # digest: compared whole, its lines are not.
                    big = big or len(data) > BIG_OUTPUT
                    outputs[rel] = data if len(data) <= BIG_OUTPUT else \
                        b"digest " + hashlib.blake2b(data).hexdigest().encode()
        outputs[SCREEN] = screen
        o = Outcome(status, screen.decode("utf-8", "replace"), outputs)
        o.cpu = cpu
        o.read, o.missing = files_read(record, work)
        o.big = big
        if o.read is not None and job.stdin:
            # The keyboard's file, opened for the run before it starts.
            o.read.add(job.stdin)
        return o
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if record and os.path.exists(record):
            os.remove(record)


def after_steps(index, ctx):
    """The files of job index after the program lines of its README before
    it have run in its folder: {name: bytes}."""
    job = ctx.table[index]
    work = tempfile.mkdtemp(prefix="steps-", dir=ctx.scratch)
    try:
        write_folder(work, ctx.inputs(index))
        for step in job.steps:
            env = dict(ctx.env, HOME=work, **step.env)
            keyboard = os.path.join(work, step.stdin) if step.stdin else os.devnull
            with open(keyboard, "rb") as stdin:
                subprocess.run([ctx.program(step.program)] + [a.replace("{work}", work) for a in step.args], cwd=work,
                               stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                               timeout=job.timeout)
        out = {}
        for root, _, names in os.walk(work):
            for n in names:
                p = os.path.join(root, n)
                with open(p, "rb") as f:
                    out[os.path.relpath(p, work)] = f.read()
        return out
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


def shown(line):
    """The start of a line of a result as text, its control bytes as "?"."""
    return re.sub(r"[\x00-\x1f\x7f]", "?", line.decode(errors="replace").strip()[:100])


def first_difference(job, clean, outcome, mutant=None):
    """Where the run's results differ from the clean run's, None when they
    agree but for lines that echo the changed word (of the mutant, when
    one is given) and, for a blank line written, blank lines."""
    value = mutant.value.encode() if mutant else b""
    token = mutant.was.encode() if mutant else b""
    blanks = mutant is not None and mutant.form == BLANK_FORM
    for name in sorted(set(clean.outputs) | set(outcome.outputs)):
        a = clean.outputs.get(name)
        b = outcome.outputs.get(name)
        if a is None or b is None:
            return f"{name} {'written' if a is None else 'not written'}"
        if a == b:
            continue
        la, lb = a.split(b"\n"), b.split(b"\n")
        if len(la) == len(lb) and not blanks and all(
                x == y or kept_lines(job, x + b"\n" + y) != [x, y] or (mutant and echoes(x, y, value, token, mutant.form))
                for x, y in zip(la, lb)):
            # Line by line, the lines that differ hold a clock or echo the
            # word (as the lines kept would show, and faster).
            continue
        la, lb = clean.kept_of(job, name), outcome.kept_of(job, name)
        if blanks:
            la, lb = [x for x in la if x.strip()], [y for y in lb if y.strip()]
        if len(la) != len(lb):
            return f"{name}: {len(lb)} lines, the clean run {len(la)}"
        for x, y in zip(la, lb):
            if x != y and not (mutant and echoes(x, y, value, token, mutant.form)):
                return f"{name}: '{shown(y)}' for '{shown(x)}'"
    return None


PRINTED_NUMBER = re.compile(rb"[-+]?(?:\d+\.?\d*|\.\d+)(?:[EeDd][-+]?\d+)?")


def close_numbers(x, y):
    """Whether the lines x and y are the same but for numbers that differ by
    EXPONENT_DIGITS units of their last printed digit, or EXPONENT_RELATIVE
    of their value, at most."""
    px, py = PRINTED_NUMBER.split(x), PRINTED_NUMBER.split(y)
    nx, ny = PRINTED_NUMBER.findall(x), PRINTED_NUMBER.findall(y)
    if len(nx) != len(ny) or [p.strip() for p in px] != [p.strip() for p in py]:
        return False
    for a, b in zip(nx, ny):
        if a == b:
            continue
        mantissa = re.split(rb"[EeDd]", a)[0]
        decimals = len(mantissa.split(b".")[1]) if b"." in mantissa else 0
        exponent = int(re.split(rb"[EeDd]", a)[1]) if re.search(rb"[EeDd]", a) else 0
        unit = 10.0 ** (exponent - decimals)
        try:
            va, vb = float(a.replace(b"D", b"E").replace(b"d", b"e")), float(b.replace(b"D", b"E").replace(b"d", b"e"))
        except ValueError:
            return False
        if abs(va - vb) > max(EXPONENT_DIGITS * unit, EXPONENT_RELATIVE * abs(va)) * (1 + 1e-9):
            return False
    return True


def digits_apart(job, clean, outcome):
    """Where the run's results differ from the clean run's by more than
    their last printed digits (close_numbers), None when they do not."""
    for name in sorted(set(clean.outputs) | set(outcome.outputs)):
        a, b = clean.outputs.get(name), outcome.outputs.get(name)
        if a is None or b is None:
            return f"{name} {'written' if a is None else 'not written'}"
        if a == b or b"\0" in a:
            # A binary file (a map) holds the same values as the listing
            # that prints them, which is compared.
            continue
        la, lb = clean.kept_of(job, name), outcome.kept_of(job, name)
        if len(la) != len(lb):
            return f"{name}: {len(lb)} lines, the clean run {len(la)}"
        for x, y in zip(la, lb):
            if x != y and not close_numbers(x, y):
                return f"{name}: '{shown(y)}' for '{shown(x)}'"
    return None


def echoes(clean, line, value, token, form=WORD_FORM):
    """Whether the line is the clean run's line with the changed word
    echoed as written (blanks aside)."""
    want = squashed(clean)
    if form in FIELDLESS or not value:
        return False
    if form == COMMA_FORM:
        return squashed(line.replace(b",", b" ")) == want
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


def names_line(screen, lines):
    for line in lines:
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


def said_as_read(clean_screen, screen, value):
    """Whether a message line that the clean run did not show gives the
    value as the reader read it, in another form of the same single-
    precision real ("-0.999999968E+38" for "-1e38")."""
    try:
        want = float(value.replace("D", "E").replace("d", "e"))
    except ValueError:
        return False
    shown = set(clean_screen.split("\n"))
    for line in screen.split("\n"):
        if line in shown:
            continue
        for m in PRINTED_NUMBER.finditer(line.encode()):
            try:
                got = float(m.group().replace(b"D", b"E").replace(b"d", b"e"))
            except ValueError:
                continue
            if got != 0 and abs(got - want) <= 1e-6 * abs(want):
                return True
    return False


def caret_under(screen, changed, first, width):
    """Whether a caret stands under columns first ... first + width of the
    changed line quoted on the screen (its blanks before aside)."""
    shown = screen.split("\n")
    for i in range(1, len(shown)):
        caret = re.sub(r"^\s*=>", lambda m: " " * len(m.group()), shown[i].rstrip())
        if "^" not in caret or set(caret.strip()) - set("^-~"):
            continue
        at = shown[i - 1].find(changed) if changed else -1
        if at >= 0 and first - 2 <= caret.index("^") - at <= first + width + 1:
            return True
    return False


def names_field(screen, mutant, row, clean_screen):
    """Whether the screen names the field of the changed line row."""
    if re.search(r"\b(?:field|column|columns|word|value|item)s?\s*#?\s*\d+", screen, re.I):
        return True
    changed = row.strip()
    first = mutant.start - (len(row) - len(row.lstrip()))
    if mutant.form in (COMMA_FORM, SEPARATED_FORM, TAB_FORM):
        # A part of the record holding a number quoted or said, or a caret
        # anywhere under it.
        if mutant.form == COMMA_FORM and any("," in w and re.search(r"\d", w) and said(clean_screen, screen, w, changed)
                                             for w in changed.split()):
            return True
        for m in re.finditer(r"'([^'\n]+)'|\"([^\"\n]+)\"|`([^`\n]+)`", screen):
            quoted = next(g for g in m.groups() if g is not None)
            if re.search(r"\d", quoted) and quoted.strip() in changed and quoted.strip() != changed:
                return True
        return caret_under(screen, changed, 0, len(changed))
    v = mutant.value
    if mutant.form == NBSP_FORM:
        # The character named, or shown where it stands.
        return bool(re.search(r"U\+00A0|no-break space|\\u00a0|\\xa0", screen, re.I)) or \
            caret_under(screen, changed, first, 1)
    if mutant.form == EXTREME_FORM and said_as_read(clean_screen, screen, v):
        return True
    if mutant.form == ORDER_FORM and (said(clean_screen, screen, mutant.was, changed) or
                                      any(said_as_read(clean_screen, screen, x) for x in (v, mutant.was)) or
                                      caret_under(screen, changed, first, len(v))):
        # Either bound of the two, as a word of a message or under a caret.
        return True
    if mutant.form == NUL_FORM:
        # Shown with the NUL, as it is or visibly ("\0": a box), within a
        # quote of its line, or up to it.
        head = v.split("\0")[0]
        if v in screen or v.replace("\0", "\\0") in screen or \
                (len(head) >= 2 and said(clean_screen, screen, head, changed.split("\0")[0])):
            return True
    # The value as a word of a message of the run (the symbol it stands in).
    if said(clean_screen, screen, v, changed):
        return True
    for q in ("'", '"', "`"):
        if (q + v + q).lower() in screen.lower():
            return True
    # The value shown after a colon as the word at fault: "not: abc".
    if re.search(r":\s*" + re.escape(v) + r"(?:[\s,)]|$)", screen):
        return True
    if mutant.form == NUL_FORM and "\0" in changed and \
            caret_under(screen, changed.replace("\0", "\\0"), first + changed[:first].count("\0"), len(v) + 1):
        return True
    return caret_under(screen, changed, first, len(v))


def non_numbers(clean, o, mutant=None):
    """The first value written as no number (NON_NUMBER, a field of
    asterisks among the numbers of its line: STARS) in an output of the run
    o, where the clean run writes fewer of them in that output (None: o is
    the clean run), as "<output>: '<line>'"; lines that echo the mutant's
    value aside (a word "nan" written in the input, quoted back). None when
    there is none."""
    echo = mutant.value.encode("utf-8", "surrogateescape") if mutant and mutant.value.strip() else None

    def numbers_in(words):
        return sum(1 for w in words if PRINTED_NUMBER.fullmatch(w))

    def found(line, marks=frozenset()):
        out = NON_NUMBER.findall(line)
        words = line.split()
        if numbers_in(words) >= 2:
            out += [w for w in words if STARS.match(w) and w not in marks]
        return out

    def marks_of(data):
        # The asterisks an output's own text names as a mark, between words
        # of a sentence ("or to ** when no atom is close"): a field its
        # listing gives that mark, not a number too large for its columns
        # (nor the asterisks of a banner).
        return frozenset(words[k] for line in data.split(b"\n") for words in [line.split()]
                         if numbers_in(words) < 2 for k in range(1, len(words) - 1)
                         if STARS.match(words[k]) and words[k - 1].isalpha() and words[k + 1].isalpha())

    for name in sorted(o.outputs):
        data = o.outputs[name]
        if b"\0" in data or data.startswith(b"digest "):
            continue
        marks = marks_of(data)
        lines = [line for line in data.split(b"\n") if found(line, marks) and not (echo and echo in line)]
        if not lines:
            continue
        before = clean.outputs.get(name, b"") if clean is not None else b""
        had = sum(len(found(line, marks)) for line in before.split(b"\n") if not (echo and echo in line))
        if sum(len(found(line, marks)) for line in lines) > had:
            shown_before = set(before.split(b"\n"))
            line = next((x for x in lines if x not in shown_before), lines[0])
            return f"{name}: '{shown(line)}'"
    return None


def normalized(o):
    """The outcome with the line ends of its outputs written as LF: the
    results of a file whose line ends were CR alone, read by its lines, may
    quote its lines with theirs."""
    out = Outcome(o.status, o.screen, {k: v.replace(b"\r\n", b"\n").replace(b"\r", b"\n")
                                       for k, v in o.outputs.items()})
    return out


def refusal(job, clean, mutant, o, text):
    """What a refusal (or a window's box) lacks of file, line and field,
    None when it names them."""
    answer = mutant.name in job.answers
    # An answer typed at the keyboard, or a value a kit script types, has no
    # file or line of its own: it is said and asked again (the value, or the
    # text typed into its field, "0,0,1,5").
    if answer and mutant.form not in FIELDLESS:
        row = lines_of(text)[mutant.line - 1]
        typed = re.search(r"[^\s;=]*$", row[:mutant.start]).group() + re.match(r"[^\s;=]*", row[mutant.start:]).group()
        if any(said(clean.screen, o.screen, v) for v in {mutant.value, typed} if v) and \
                ("=>" in o.screen or o.status != 0):
            return None
    lacking = []
    if os.path.basename(mutant.name) not in o.screen and not answer:
        lacking.append("file")
    if mutant.form in FILE_FORMS:
        # A whole file written otherwise: the file named is the refusal.
        return lacking or None
    if not answer and not names_line(o.screen, mutant.lines):
        lacking.append("line")
    row = lines_of(text)[mutant.line - 1].rstrip("\r") if mutant.form != BLANK_FORM else ""
    if mutant.form not in LINE_ONLY and not names_field(o.screen, mutant, row, clean.screen):
        lacking.append("field")
    return lacking or None


def verdict(job, clean, mutant, o, text, again):
    """The fault of the run o of the mutant (its file's text), None when it
    has none; again(value) runs the job with the value written in the
    mutant's place instead."""
    if o.status == "timeout":
        return f"no end within {job.timeout} s"
    if o.status < 0:
        return f"killed by signal {-o.status}"
    if o.status == 0:
        bad = non_numbers(clean, o, mutant)
        if bad:
            return f"exit 0 and no number written: {bad}"
        if mutant.form == CR_FORM:
            diff = first_difference(job, normalized(clean), normalized(o))
        else:
            diff = first_difference(job, clean, o, mutant)
        if mutant.form == KEYWORD_FORM:
            # A keyword's line given twice, the second with another value:
            # the run is the clean run only where the value changes nothing,
            # and is not the run of the second value alone (that line taken
            # in place of the first); a line of a table (an atom, a
            # reflection) may stand twice, adding one.
            other = again(mutant.value)
            if other is not None and other.status == 0:
                echoed = Mutant(mutant.name, WORD_FORM, mutant.line, mutant.new, mutant.value, mutant.was,
                                mutant.start, mutant.lines)
                if diff is None and first_difference(job, clean, other, echoed):
                    return f"exit 0 and the results of the first line: the second, '{mutant.value}', passed over"
                if diff is not None and first_difference(job, other, o) is None:
                    return f"exit 0 and the results of the second line alone: the first, '{mutant.was}', passed over"
            if diff is not None and job.windowed:
                return verdict_of_box(job, clean, mutant, o, text)
            return None
        if diff is None:
            if mutant.form in READ_AS_WAS:
                # Read as the value without what is glued to it, unless the
                # field changes nothing at all.
                value = other_value(mutant.was)
                other = again(value)
                echoed = Mutant(mutant.name, WORD_FORM, mutant.line, mutant.new, value, mutant.was, mutant.start,
                                mutant.lines)
                if other is not None and (other.status != clean.status or first_difference(job, clean, other, echoed)):
                    return f"exit 0 and the results of '{mutant.was}': it was read as '{mutant.was}'"
                return None
            if mutant.form == FRACTION_FORM:
                # The fraction changed nothing: the field is a whole number
                # read without it, unless the field changes nothing at all.
                whole = one_more(mutant.was)
                other = again(whole)
                echoed = Mutant(mutant.name, WORD_FORM, mutant.line, mutant.new, whole, mutant.was, mutant.start,
                                mutant.lines)
                if other is not None and other.status == 0 and first_difference(job, clean, other, echoed):
                    return f"exit 0 and the results of '{mutant.was}': the fraction was dropped"
            return None
        if mutant.form in (RANGE_FORM, FRACTION_FORM) or mutant.form in READABLE:
            # A real field reads it; only a crash or a hang is a fault (or
            # a value written as no number, above).
            return None
        if mutant.form == EXPONENT_FORM:
            # The same value, written otherwise: the same run, but for the
            # last bit the reader's arithmetic may give it.
            if digits_apart(job, clean, o) is None:
                return None
            return "exit 0 and " + diff
        if mutant.form == REPEAT_FORM and mutant.name in job.lists:
            # A record of a list of measurements measured again.
            return None
        if mutant.form == UNDERFLOW_FORM and names_line(o.screen, mutant.lines) and \
                os.path.basename(mutant.name) in o.screen and said(clean.screen, o.screen, mutant.value):
            # Read as the nearest value, with a word naming it.
            return None
        # A window says what it refuses in a box and goes on; a session
        # says a refused answer and asks again.
        if not job.windowed and mutant.name not in job.answers:
            return "exit 0 and " + diff
    return verdict_of_box(job, clean, mutant, o, text)


def verdict_of_box(job, clean, mutant, o, text):
    """The fault of a run that refused the mutant (or said so in a box):
    what its refusal lacks of the file, the line and the field."""
    tail = " | ".join(line.strip() for line in o.screen.strip().split("\n")[-4:])[:300]
    if mutant.form == EXPONENT_FORM:
        return f"exit {o.status}: the same value with an exponent refused: {tail}"
    lacking = refusal(job, clean, mutant, o, text)
    if not lacking:
        return None
    if o.status == 0:
        return f"exit 0, the results changed, and no box naming the {', '.join(lacking)}: {tail}"
    return f"exit {o.status} without naming the {', '.join(lacking)}: {tail}"


# The groups cut into parts, each a test, and the count of their parts:
# measured so that each part's runs take less than a minute at four at a
# time on a machine whose other cores are busy, and raised with the forms
# added last (a fifth more runs) so that no part holds more runs than it
# did before them.
PARTS = {"qd2k": 13, "fixtures.qd2k": 14, "fixtures.cif": 4, "fixtures.programs": 5, "fixtures.plotter": 3,
         "qd2k.layouts": 3, "laminar": 2}
# A job its README says takes SLOW_SECONDS or more ("# about 15 s") has its
# runs sampled so that they take about JOB_SECONDS in all; one that takes
# more than LONGEST_SECONDS is left out (its clean run and one run more
# would not end within a test's time).
SLOW_SECONDS, JOB_SECONDS, LONGEST_SECONDS = 5, 60, 20
# The seconds of a run of a job its README gives no time: the measure of
# the slow jobs' runs in the count by which groups are cut.
RUN_SECONDS = 0.2


def job_estimate(job, source):
    """The count of a job's runs were every file it carries read (the
    measure by which groups are cut and tests ordered)."""
    n = sum(len(mutants_of(job, name, text)) for name, text in swept_files(job, job.inputs(source)))
    runs = max(1, n // slow_sample(job, n))
    if job.seconds is None:
        return runs
    # The runs of a job its README gives a time, its clean run and its
    # probes, in runs of RUN_SECONDS.
    return int((runs + 3) * job.seconds / RUN_SECONDS)


def too_long(job):
    return job.seconds is not None and job.seconds > LONGEST_SECONDS


def slow_sample(job, runs):
    """The k of every k-th run of a slow job of that many runs (1: all)."""
    if job.seconds is None or job.seconds < SLOW_SECONDS:
        return 1
    return max(1, -(-runs * job.seconds // JOB_SECONDS))


SHARE_RUNS = 50


def parts(table, source):
    """The tests of the table: {group: [(runs, [(job name, share, shares)])
    of each part]}, a group of PARTS cut into its parts, the jobs of an
    example's program kept together (a file they share is tried once),
    each such unit dealt, those of most runs first, to the part of fewest
    runs. A unit of more runs than a quarter of a part's mean (and
    SHARE_RUNS) is cut into shares (its runs of each share-th number),
    dealt as units are, so that no part waits on one job: the count of runs
    tells little of their time, and a share costs one clean run and the
    probes more."""
    units, out = {}, {}
    for job in table:
        unit = job.name.split("/")[0] + "/" + job.program if job.found else job.name
        units.setdefault(job.group, {}).setdefault(unit, []).append((job_estimate(job, source), job.name))
    for group, members in units.items():
        count = min(PARTS.get(group, 1), len(members))
        mean = sum(n for jobs in members.values() for n, _ in jobs) / count
        items = []
        for unit, jobs in members.items():
            n = sum(r for r, _ in jobs)
            shares = 1 if count == 1 else min(count, -(-n // int(max(SHARE_RUNS, mean / 4))))
            items += [(n // shares, unit, k, shares) for k in range(1, shares + 1)]
        dealt = [[0, []] for _ in range(count)]
        for n, unit, k, shares in sorted(items, key=lambda x: (-x[0], x[1], x[2])):
            least = min(dealt, key=lambda d: d[0])
            least[0] += n
            least[1].extend((name, k, shares) for _, name in members[unit])
        out[group] = [(n, names) for n, names in dealt]
    return out


def every_kth(runs, k, pair):
    """Every k-th of the runs of a job and file, from an offset that moves
    on with each pair, and at least one of them."""
    if k <= 1 or not runs:
        return runs
    start = pair % k
    return runs[start::k] or [runs[start % len(runs)]]


def scratch_folder():
    """A folder for the runs' work folders: in memory where the system has
    one (/dev/shm), else the system's temporary folder."""
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK | os.X_OK):
        return shm
    return None


class Context:
    def __init__(self, source, build, scratch, table):
        self.source, self.build, self.scratch, self.table = source, build, scratch, table
        # One thread, and the random draws of a search from a fixed seed, so
        # that every run of a job is the run of its words alone.
        self.env = dict(os.environ, QUANDREL=os.path.join(build, "data"), QUANDREL_THREADS="1", QUANDREL_SEED="1",
                        QT_QPA_PLATFORM="offscreen")
        self._inputs = {}
        library = os.path.join(build, "sweep", "start_once.so")
        self.start_once = library if os.path.isfile(library) and not os.environ.get("QS_SWEEP_AFRESH") else None
        # Started afresh, each run is still preloaded with it, for its
        # record of the files read.
        self.record_only = library if os.path.isfile(library) and not self.start_once else None
        self.servers = {}
        # The faults of the known-faults list found: {entry: [faults]}.
        self.known_found = {}

    def program(self, name):
        return os.path.join(self.build, "programs", name, name)

    def inputs(self, index):
        """The files of job index as they stand: {name in the folder: bytes}."""
        if index not in self._inputs:
            self._inputs[index] = self.table[index].inputs(self.source)
        return self._inputs[index]


def swept_files(job, inputs, read=None):
    """The files of the job whose lines are tried: (name, text), of its
    files {name: bytes} those its clean run opened to read (read, when the
    run's record was kept; every file of a job found in a README, those the
    lines before it wrote too); a file holding a NUL is no text."""
    out = []
    for dest, data in inputs.items():
        if (dest in job.swept or job.found) and dest not in job.written and b"\0" not in data and \
                (read is None or dest in read):
            out.append((dest, data.decode("utf-8", "surrogateescape")))
    return out


def without_twins(table, source):
    """The table less the jobs whose runs are another's of its group: the
    same program, arguments, keyboard, environment and files, byte for
    byte (a fixture copied into two folders); and the pairs (twin, job)."""
    kept, twins, first = [], [], {}
    for job in table:
        files = tuple(sorted(job.inputs(source).items()))
        key = (job.group, job.program, tuple(job.args), job.stdin, tuple(sorted(job.env.items())), files,
               tuple(sorted(job.swept)), tuple(sorted(job.fixed)))
        if key in first:
            twins.append((job.name, first[key]))
            continue
        first[key] = job.name
        kept.append(job)
    return kept, twins


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("build")
    ap.add_argument("--group", action="append", default=[])
    ap.add_argument("--job", action="append", default=[])
    ap.add_argument("--every", type=int, default=1)
    ap.add_argument("--form", action="append", default=[],
                    help="only the changes of this form (" + ", ".join(FORMS) + ")")
    ap.add_argument("--workers", type=int, default=int(os.environ.get("QS_SWEEP_WORKERS", "4")))
    ap.add_argument("--list", action="store_true", help="each job's clean run and the count of its runs")
    ap.add_argument("--pairs", action="store_true",
                    help="each job and file it carries: whether the job reads it, and the runs tried")
    ap.add_argument("--print-groups", action="store_true",
                    help="the tests: name, runs, group and part (N/M), one a line")
    ap.add_argument("--part", help="N/M: the N-th of the M parts of the group (--print-groups)")
    ap.add_argument("--inventory", action="store_true",
                    help="the kinds of file each program's jobs open to read, and whether they read them")
    ap.add_argument("--kinds", action="store_true",
                    help="the kinds of file each program's page says it reads, and the jobs that carry them; "
                         "fails naming the page and the kind that no job carries")
    ap.add_argument("--known", default=KNOWN_FAULTS, help="the list of known faults (known_faults.txt)")
    ap.add_argument("--strict", action="store_true", help="the known faults fail the run too")
    ap.add_argument("--faults", help="a file for every fault found (the screen shows the first ones)")
    args = ap.parse_args()
    source, build = os.path.abspath(args.source), os.path.abspath(args.build)
    everything = [j for j in without_twins(job_table.jobs(source), source)[0] if not too_long(j)]
    if args.kinds:
        return page_kinds(source, job_table.jobs(source))
    if args.print_groups:
        # Each test: its name, the count of its runs were every file read
        # (by which the tests are started, the longest first), its group
        # and its part.
        for group, cut in sorted(parts(everything, source).items()):
            for k, (n, _) in enumerate(cut, 1):
                name = group if len(cut) == 1 else f"{group}.{k}"
                print(f"{name} {n} {group} {k}/{len(cut)}")
        return 0
    chosen = None
    if args.part:
        k, count = (int(x) for x in args.part.split("/"))
        cut = {g: c for g, c in parts(everything, source).items() if not args.group or g in args.group}
        chosen = {}
        for c in cut.values():
            for name, share, shares in c[k - 1][1] if len(c) == count else ():
                chosen.setdefault(name, []).append((share, shares))
    table = [j for j in job_table.jobs(source)
             if (not args.group or j.group in args.group) and (not args.job or j.name in args.job) and
             (chosen is None or j.name in chosen)]
    for j in table:
        j.shares = chosen.get(j.name) if chosen is not None else None
    if not table:
        print("sweep: no job chosen")
        return 1
    table, twins = without_twins(table, source)
    slowest = [j.name for j in table if too_long(j)]
    if slowest:
        print(f"sweep: {len(slowest)} jobs take more than {LONGEST_SECONDS} s by their READMEs, left out: "
              + " ".join(slowest))
        table = [j for j in table if not too_long(j)]
    if twins:
        print(f"sweep: {len(twins)} jobs are the runs of another (the same program, arguments and files), not run "
              "again: " + " ".join(f"{a} (as {b})" for a, b in twins))
    began = time.time()
    with tempfile.TemporaryDirectory(prefix="qs-sweep-", dir=scratch_folder()) as scratch:
        ctx = Context(source, build, scratch, table)
        failures, counts = sweep(ctx, args)
    pairs, read, tokens, mutants = counts
    programs = sorted({j.program for j in table})
    known = ctx.known_found
    print(f"sweep: {len(table)} jobs of {len(programs)} programs ({' '.join(programs)}), {read} job/file pairs "
          f"read of {pairs} carried, {tokens} lines, {mutants} runs, {len(failures)} faults and "
          f"{sum(len(v) for v in known.values())} known ones, {time.time() - began:.0f} s")
    if known:
        # The entries the runs were judged by (the file may have changed).
        entries = SHARED["known"]
        mend = sum(len(v) for k, v in known.items() if entries[k][4].startswith(KNOWN_KINDS[1]))
        print(f"sweep: the known verdicts ({os.path.basename(args.known)}), which do not fail the run; {mend} of "
              "them are faults to mend:")
        for k, found in sorted(known.items()):
            program, job_pattern, file_pattern, form, reason = entries[k]
            print(f"  {len(found):6d} of {program} {job_pattern} {file_pattern} {form} ({reason}), as "
                  f"{found[0][:300]}")
    if args.faults:
        with open(args.faults, "w", encoding="utf-8") as out:
            out.write("".join(f + "\n" for f in failures))
            out.write("".join(f"known: {f}\n" for k in sorted(known) for f in known[k]))
    by_job = {}
    for f in failures:
        name = f.split(": ", 1)[0]
        by_job[name] = by_job.get(name, 0) + 1
    for name, n in sorted(by_job.items(), key=lambda x: -x[1]):
        print(f"  {n:6d} faults of {name}")
    for f in failures[:SHOWN]:
        print("  " + f)
    return 1 if failures else 0


# What the workers share, set before they are forked: the context, the
# clean runs and the texts of the files swept.
SHARED = {}


def known_faults(path):
    """The entries of the known-faults list: [(program, job pattern, file
    pattern, form, reason)], a line each: the program, the patterns
    (fnmatch) of the job's name and of the file's name in the job, the form
    changed ("*" any) and the reason, which every entry gives; the file's
    pattern may end in the lines it holds (file_and_lines)."""
    out = []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 4)
            if len(parts) < 5 or (parts[3] not in ("*", CLEAN_FORM) and parts[3] not in FORMS) or \
                    not parts[4].startswith(KNOWN_KINDS):
                raise SystemExit(f"{path}, line {n}: not a program, a job, a file, a form of {' '.join(FORMS)}, "
                                 f"{CLEAN_FORM} or *, and a reason beginning {' or '.join(KNOWN_KINDS)}: {line}")
            out.append(tuple(parts))
    return out


def file_and_lines(file_pattern):
    """An entry's file pattern and the lines of the file it holds (None:
    every line): "*.prf:1" is line 1 of the .prf files, "*.csv:2,4-5" lines
    2, 4 and 5 of the .csv ones."""
    m = re.fullmatch(r"(.*):(\d+(?:-\d+)?(?:,\d+(?:-\d+)?)*)", file_pattern)
    if not m:
        return file_pattern, None
    lines = set()
    for part in m.group(2).split(","):
        first, _, last = part.partition("-")
        lines.update(range(int(first), int(last or first) + 1))
    return m.group(1), lines


def known_clean(known, job, output):
    """The index of the first entry of the known faults of the job's clean
    run (the form "clean") whose file pattern matches the output at fault
    ("*" for a clean run that fails), None when none does."""
    for k, (program, job_pattern, file_pattern, form, _) in enumerate(known):
        if form == CLEAN_FORM and program == job.program and fnmatch.fnmatchcase(job.name, job_pattern) and \
                fnmatch.fnmatchcase(output, file_pattern):
            return k
    return None


def known_entry(known, job, mutant):
    """The index of the first entry of the known faults the mutant's fault
    falls under, None when none does."""
    for k, (program, job_pattern, file_pattern, form, _) in enumerate(known):
        pattern, lines = file_and_lines(file_pattern)
        if program == job.program and fnmatch.fnmatchcase(job.name, job_pattern) and \
                fnmatch.fnmatchcase(mutant.name, pattern) and form in ("*", mutant.form) and \
                (lines is None or mutant.line in lines):
            return k
    return None


def pool(workers):
    return concurrent.futures.ProcessPoolExecutor(max_workers=workers,
                                                  mp_context=multiprocessing.get_context("fork"))


def kind_of(name):
    """The kind of a file: its extension, or its name with its digits as #
    where it has none."""
    ext = os.path.splitext(name)[1].lower()
    return ext if ext else re.sub(r"\d", "#", os.path.basename(name))


def inventory(table, carried, read):
    """Each program with the kinds of file its jobs opened to read: for each
    kind its files, and whether the probe found the job reads them."""
    kinds = {}
    for index, name in carried:
        state = "read" if read.get((index, name)) else "no number" if (index, name) not in read else "not read"
        kinds.setdefault(table[index].program, {}).setdefault(kind_of(name), []).append(
            f"{table[index].name}: {name} ({state})")
    for job in table:
        kinds.setdefault(job.program, {})
    for program in sorted(kinds):
        print(f"{program}: {', '.join(sorted(kinds[program])) or 'no file of its folder'}")
        for kind in sorted(kinds[program]):
            for line in kinds[program][kind]:
                print(f"  {kind} {line}")


def page_kinds(source, table):
    """Each program with the kinds of file its page says it reads and the
    count of the jobs that carry one; 1 (naming the page and the kind)
    when a kind has no job and the list of kinds not read names it not."""
    carried = {}
    for job in table:
        for _, dest in job.files:
            key = (job.program, os.path.splitext(dest)[1].lower())
            carried[key] = carried.get(key, 0) + 1
    exempt = job_table.kinds_not_read()
    for program, kinds in sorted(job_table.page_kinds(source).items()):
        said = [f"{k} ({carried.get((program, k), 0)} jobs)" if (program, k) not in exempt else f"{k} (not read)"
                for k in sorted(kinds)]
        print(f"{program}: {', '.join(said) or 'no kind of file named as read'}")
    missing, left_over = job_table.kinds_without_job(source, table)
    for page, program, kind, sentence in missing:
        print(f"sweep: {page} says {program} reads {kind} files, and no job of the sweep carries one: "
              f"\"{sentence[:200]}\"")
    for program, kind in left_over:
        print(f"sweep: {os.path.basename(job_table.PAGE_KINDS_NOT_READ)} names {program} {kind}, which no page "
              "says the program reads")
    return 1 if missing or left_over else 0


def timed_clean(index):
    """The clean run of job index; a job of a README whose run on its files
    alone fails, looks for a file of its folder that is not there or reads
    none of them, is run again after the program lines before it (the files it then had are
    in the outcome, as prepared)."""
    ctx = SHARED["ctx"]
    began = time.time()
    outcome = run(index, ctx)
    outcome.prepared = None
    job = ctx.table[index]
    if job.steps and (outcome.status != 0 or outcome.missing or outcome.read == set()):
        ctx._inputs[index] = after_steps(index, ctx)
        outcome = run(index, ctx)
        outcome.prepared = ctx._inputs[index]
    outcome.seconds = time.time() - began
    return outcome


def reads(item):
    """Whether job index reads the file: its probe's run is not the clean
    run."""
    index, name = item
    ctx = SHARED["ctx"]
    clean = SHARED["cleans"][index]
    o = run(index, ctx, (name, probe_text(SHARED["texts"][(index, name)])))
    return o.status != clean.status or first_difference(ctx.table[index], clean, o) is not None


def try_mutant(item):
    index, mutant = item
    ctx = SHARED["ctx"]
    job = ctx.table[index]
    source = SHARED["texts"][(index, mutant.name)]
    text = mutant.text(source)
    outcome = run(index, ctx, (mutant.name, mutant.data(source)))

    def again(value):
        # The value written where the mutant's was, as the mutant's was.
        raw = lines_of(source)[mutant.line - 1]
        token = Token(mutant.line, mutant.span[0], mutant.span[1], mutant.was)
        if mutant.name in job.fixed:
            written = over_blanks(raw, token, value)
            if written is None:
                return None
            line = written[0]
        else:
            line = with_word(raw, token.start, token.end, value)
        other = Mutant(mutant.name, WORD_FORM, mutant.line, [line], value, mutant.was, 0, mutant.lines)
        o = run(index, ctx, (mutant.name, other.text(source)))
        again.cpu += o.cpu
        return o

    again.cpu = 0.0

    fault = verdict(job, SHARED["cleans"][index], mutant, outcome, text, again)
    known = known_entry(SHARED["known"], job, mutant) if fault else None
    if fault:
        fault = re.sub(r"[\x00-\x1f\x7f]", "?", f"{mutant.where(job)} [{mutant.form}]: {fault}")
    return fault, known, outcome.cpu + again.cpu


def sweep(ctx, args):
    table = ctx.table
    failures, refused = [], []
    SHARED.update(ctx=ctx, texts={}, known=[] if args.strict else known_faults(args.known))
    with pool(args.workers) as workers:
        cleans = list(workers.map(timed_clean, range(len(table))))
    SHARED["cleans"] = cleans
    tried, again = set(), 0
    for index, clean in enumerate(cleans):
        if clean.prepared is not None:
            ctx._inputs[index] = clean.prepared
    carried = []
    for index, job in enumerate(table):
        clean = cleans[index]
        if clean.status != 0:
            if job.optional:
                refused.append(job.name)
                continue
            fault = f"{job.name}: the clean run ends with {clean.status}: {clean.screen.strip()[-300:]}"
            known = known_clean(SHARED["known"], job, "*")
            if known is None:
                failures.append(fault)
            else:
                ctx.known_found.setdefault(known, []).append(fault)
            continue
        for name, text in swept_files(job, ctx.inputs(index), clean.read):
            if job.found:
                # A file of an example that a job of the same program has
                # tried already, byte for byte (the control file of the
                # exact and the noisy data, the copies of one pattern of a
                # sequential run), is not tried again.
                key = (job.program, job.name.split("/")[0], os.path.splitext(name)[1].lower(), text)
                if key in tried:
                    again += 1
                    continue
                tried.add(key)
            SHARED["texts"][(index, name)] = text
            carried.append((index, name))
    # The probes: a file is tried in the jobs whose runs it changes (a file
    # without a number has nothing to try).
    probed = [c for c in carried if probe_text(SHARED["texts"][c]) != SHARED["texts"][c]]
    with pool(args.workers) as workers:
        read = dict(zip(probed, workers.map(reads, probed)))
    for index, clean in enumerate(cleans):
        # A clean run that writes a value as no number.
        bad = non_numbers(None, clean) if clean.status == 0 else None
        if bad:
            fault = f"{table[index].name}: the clean run ends with exit 0 and no number written: {bad}"
            known = known_clean(SHARED["known"], table[index], bad.split(":")[0])
            if known is None:
                failures.append(fault)
            else:
                ctx.known_found.setdefault(known, []).append(fault)
    plan, lines = [], 0
    per_pair, pending, slow = {}, [], {}
    for index, name in carried:
        mutants = mutants_of(table[index], name, SHARED["texts"][(index, name)])
        if (index, name) not in read:
            # A file without a number: its line ends and its encoding.
            mutants = [m for m in mutants if m.form in FILE_FORMS]
            read_whole = bool(mutants)
        else:
            read_whole = read[(index, name)]
        per_pair[(index, name)] = mutants
        if read_whole:
            lines += len({m.line for m in mutants})
            chosen = [m for m in mutants if not args.form or m.form in args.form]
            slow[index] = slow.get(index, 0) + len(chosen)
            pending.append((index, chosen))
    ordinal = {}
    for pair, (index, chosen) in enumerate(pending, 1):
        k = args.every * slow_sample(table[index], slow[index]) * (HEAVY_EVERY if cleans[index].big else 1)
        shares = getattr(table[index], "shares", None)
        for m in every_kth(chosen, k, pair):
            # A job cut into shares: the runs of this part's shares.
            n = ordinal[index] = ordinal.get(index, -1) + 1
            if not shares or any(n % count == share - 1 for share, count in shares):
                plan.append((index, m))
    if again:
        print(f"sweep: {again} files of the examples are tried in a job of the same program and example already")
    if refused:
        print(f"sweep: {len(refused)} fixtures refused as they stand (fixtures of refusals), not swept: "
              + " ".join(refused))
    counts = (len(carried), sum(1 for v in read.values() if v), lines, len(plan))
    if args.pairs:
        for index, name in carried:
            state = "no number" if (index, name) not in read else "read" if read[(index, name)] else "not read"
            n = len(per_pair[(index, name)]) if read.get((index, name), True) else 0
            print(f"{table[index].name} {name}: {state}, {n} runs")
        return failures, counts
    if args.inventory:
        inventory(table, carried, read)
        print("sweep: the kinds of file each program's page says it reads, and the jobs that carry one:")
        if page_kinds(ctx.source, job_table.jobs(ctx.source)):
            failures.append("a kind of file a page names has no job (above)")
        return failures, counts
    if args.list:
        for index, job in enumerate(table):
            n = sum(1 for p in plan if p[0] == index)
            print(f"{job.name}: exit {cleans[index].status} in {cleans[index].seconds:.2f} s, {n} runs")
        return failures, counts
    cpu = {}
    with pool(args.workers) as workers:
        for (fault, known, seconds), (_, m) in zip(workers.map(try_mutant, plan), plan):
            cpu[m.form] = cpu.get(m.form, 0.0) + seconds
            if fault and known is not None:
                ctx.known_found.setdefault(known, []).append(fault)
            elif fault:
                failures.append(fault)
    print(f"sweep: the runs took {sum(cpu.values()):.0f} processor seconds: " +
          ", ".join(f"{form} {seconds:.0f}" for form, seconds in sorted(cpu.items(), key=lambda x: -x[1])))
    return failures, counts


if __name__ == "__main__":
    sys.exit(main())
