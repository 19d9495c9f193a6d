#!/usr/bin/env python3
"""Every field of the run state that the engine reads is set by the engine.

The run state (refinement/run_state/run_state.hpp) is the records that the
control-file reader, the set-up, the cycles, the listings and the writers
share. A field that a kernel, a listing or a writer reads and that nothing
sets keeps its constructed value whatever the file says: the reader stored
the value under another name, or never read it.

The scan takes the fields of every record (struct) of run_state.hpp and the
objects it defines at namespace level (extern and inline variables), then
walks the engine's sources (ENGINE_FOLDERS, their tests left out), comments
and literals blanked, and sorts every use of a field (".Name", "->Name") and
of an object (its bare name) into a set or a read. A use sets the field
when, after its subscripts, calls and members:
  - an assignment (=, +=, ...) or ++/-- follows, or ++/-- comes before it;
  - a member call that changes it follows (push_back, resize, fill, ...),
    or its begin(), end() or data() go to a standard algorithm that writes
    there (std::fill, the destination of std::copy, ...);
  - its address is taken (&x.Name, &Record::Name), or a reference that is
    not const is bound to it (T& r = x.Name; for (T& r : x.Name));
  - it is an argument of a routine of which some declaration (in
    DECLARATION_FOLDERS) takes that argument as a reference or pointer that
    is not const, a span that is not of const or a records::Target (the
    reader's targets); or an element of a braced list handed to a list of
    targets, or held in one (std::vector<records::Target> t = {...},
    t.emplace_back(x.Name)); or an argument of a callable handed in (a
    visitor of the arrays, F&& f).
A copy of the same field of another record (a.Name = b.Name, as the pattern
and phase moves do) is neither a set nor a read, and the resets
(RESET_FILES, RESET_ROUTINES: the constructed values put back) do not count
as sets: a field that they alone set holds its default in every run.
Every other use reads the field.

A field read and never set is a fault, listed as record.field with the
places it is read, unless KEPT_AT_DEFAULT names it with its reason (a field
that no file gives, whose documented default is its value in every run).
The check also fails for an entry of KEPT_AT_DEFAULT that is set after all
or that names no field.

What it does not cover. A field is known by its name: a use whose receiver
is a variable declared in the same file with a record type of its own (not
of the run state) that has a field of that name is taken as that record's,
and so are the reads, in a file, of a name that a record declared in that
file has; any other use of a name that two records share counts for both,
so that a set of the other record's field hides a field of the run state
never set. A set through a reference or pointer obtained otherwise (a
returned reference kept in a variable, a record set whole) is not seen; a
set in a branch that no file reaches counts as a set; and the numbered
parameter slots (Phase_Value, Pattern_Value, Atom_Value) are elements, not
fields, and are not checked.

  scripts/run_state_fields.py [ROOT]         check (exit 1 on a fault)
  scripts/run_state_fields.py --list [ROOT]  every field: where it is set and read
"""
import bisect
import pathlib
import re
import sys

from function_lengths import blank, functions, sources

STATE_HEADER = "refinement/run_state/run_state.hpp"
ENGINE_FOLDERS = ("refinement", "programs/qd2k", "programs/wqd2k")
DECLARATION_FOLDERS = ENGINE_FOLDERS + ("library", "platform")
SKIPPED_PARTS = {"tests", "testing"}
SUFFIXES = (".cpp", ".hpp")

# Records of the header that are helpers, not state.
HELPER_RECORDS = {"Scoped_Deriv_Row", "Run_Array_Free"}

# The files and routines that put the state back to its constructed values.
RESET_FILES = {"refinement/run_state/defaults.cpp"}
RESET_ROUTINES = {"Fresh_Run_State"}

# record.field: why the engine keeps it as constructed.
KEPT_AT_DEFAULT = {
    "Phase_Pattern.Cw": "the grouping constant cw of the grouped intensities: no line of the control file gives "
                        "it, and its 0 stands for the documented 1.0",
    "Phase_Pattern.Ci": "the grouping constant ci of the grouped intensities: no line of the control file gives "
                        "it, and its 0 stands for the documented 0.2",
    "Phase_Pattern.Refl_Phase_Column": "no line of the control file gives it: a reflection file of Irf 1 holds "
                                       "no phase column",
}

MUTATING_MEMBERS = {"push_back", "emplace_back", "emplace", "insert", "erase", "resize", "assign", "clear",
                    "fill", "swap", "append", "pop_back", "reset", "Zeros", "Clear"}
# Members that give the elements; a set when a writing algorithm takes them.
ELEMENT_MEMBERS = {"begin", "end", "data", "rbegin", "rend"}
WRITING_ALGORITHMS = {"fill", "fill_n", "copy", "copy_n", "copy_backward", "move", "iota", "generate",
                      "generate_n", "transform", "sort", "stable_sort", "reverse", "rotate", "replace",
                      "memcpy", "memset", "memmove", "shuffle", "nth_element", "partial_sort"}
# The algorithms among them whose first argument is read.
SOURCE_FIRST = {"copy", "copy_n", "copy_backward", "move", "transform"}
# Routines of the standard library that write their arguments at these positions.
STD_OUTPUTS = {"swap": {0, 1}, "exchange": {0}, "getline": {1}}
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "decltype", "alignof", "noexcept",
            "static_cast", "reinterpret_cast", "const_cast", "dynamic_cast", "static_assert", "requires"}

# Words before a name and a parenthesis that make it no declaration.
NOT_TYPES = {"return", "else", "case", "new", "delete", "throw", "co_return", "do", "goto", "not", "and", "or"}

ASSIGNMENT = re.compile(r"\s*(=(?!=)|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=|\+\+|--)")
# The text before a use back to the start of its statement, as far as the
# scan looks.
LOOK_BACK = 400


class Source:
    """A file of the sources: its path as the listings name it, its text
    with comments and literals blanked, and the offsets of its lines."""

    def __init__(self, path, rel):
        self.path = path
        self.rel = rel
        self.text = path.read_text(encoding="utf-8", errors="replace")
        self.blanked = blank(self.text)
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", self.blanked)]
        self._routines = None

    def line(self, offset):
        return bisect.bisect_right(self.line_starts, offset)

    def routine(self, line):
        """The name of the function around the line ("" outside any)."""
        if self._routines is None:
            self._routines = [""] * (len(self.line_starts) + 2)
            for first, name, length in functions(self.path):
                for k in range(first, min(first + length, len(self._routines))):
                    self._routines[k] = name.split("::")[-1]
        return self._routines[line]


def split_top(text, sep=","):
    """The text cut at the separators outside brackets of every kind."""
    parts, depth, start = [], 0, 0
    for k, ch in enumerate(text):
        if ch in "<({[":
            depth += 1
        elif ch in ">)}]":
            depth -= 1
        elif ch == sep and depth == 0:
            parts.append(text[start:k])
            start = k + 1
    parts.append(text[start:])
    return parts


def closing(text, i):
    """The index after the bracket that closes the one at i."""
    open_, close = text[i], {"(": ")", "[": "]", "{": "}"}[text[i]]
    depth = 0
    while i < len(text):
        if text[i] == open_:
            depth += 1
        elif text[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def declared_names(decl):
    """The names a member declaration declares ("int a = 0, b{};" gives a
    and b); none for a function, a type or a using."""
    decl = " ".join(decl.split())
    if not decl or re.match(r"(using|typedef|friend|template|static_assert|enum|struct|class|public|private)\b",
                            decl):
        return []
    parts = split_top(decl)
    if re.search(r"[\w>]\s*\(", re.split(r"[={]", parts[0])[0]) or "operator" in parts[0]:
        return []
    names = []
    for k, part in enumerate(parts):
        part = re.sub(r"\[[^\]]*\]", "", re.split(r"=|\{", part)[0]).strip()
        m = re.search(r"([A-Za-z_]\w*)$", part) if k == 0 else re.match(r"\s*([A-Za-z_]\w*)", part)
        if m:
            names.append(m.group(1))
    return names


def records_of(blanked, methods=False):
    """{record: [(member, offset)]} of the fields of the records (structs
    that are not templates) of a blanked text, with their member functions
    too when methods is true."""
    found = {}
    for m in re.finditer(r"^[ \t]*(template\s*<[^>]*>\s*)?struct\s+(\w+)\s*(?::[^{;]*)?\{", blanked, re.M):
        if m.group(1):
            continue
        brace = m.end() - 1
        body = blanked[brace + 1:closing(blanked, brace) - 1]
        members = found.setdefault(m.group(2), [])
        depth, start, opened = 0, 0, 0
        for k, ch in enumerate(body):
            if ch == "{":
                if depth == 0:
                    opened = k
                depth += 1
            elif ch == "}":
                depth -= 1
                if depth == 0 and re.search(r"\)[\w\s]*$", body[start:opened]):
                    # The end of a member function's body.
                    named = re.search(r"(~?[A-Za-z_]\w*)\s*\(", body[start:opened])
                    if methods and named:
                        members.append((named.group(1), brace + 1 + start))
                    start = k + 1
            elif ch == ";" and depth == 0:
                decl = body[start:k]
                offset = brace + 1 + start + len(decl) - len(decl.lstrip())
                names = declared_names(decl)
                named = re.search(r"(~?[A-Za-z_]\w*)\s*\(", decl)
                if methods and not names and named:
                    names = [named.group(1)]
                members.extend((name, offset) for name in names)
                start = k + 1
    return found


def state_objects(blanked):
    """(name, offset) of every object the header defines at namespace level."""
    found = []
    for m in re.finditer(r"^(extern|inline)\s+([^;(){}]*?)([A-Za-z_]\w*)\s*(\{\}|=[^;]*)?;", blanked, re.M):
        if "constexpr" not in m.group(2):
            found.append((m.group(3), m.start()))
    return found


def parameter_like(param):
    """The text could be a parameter of a declaration (a type and a name, a
    type alone, or nothing), not an argument of a call."""
    p = " ".join(split_top(param, "=")[0].split())
    if p in ("", "void", "..."):
        return True
    if re.search(r"\.|->|^[-+\d]|\"|'", re.sub(r"<.*>", "", p)):
        return False
    m = re.fullmatch(r"((const|volatile|struct)\s+)*[A-Za-z_][\w:]*\s*(<.*>)?(\s*const)?\s*[&*]*(\s*const)?\s*[&*]*"
                     r"(\s*[A-Za-z_]\w*)?(\s*\[[^\]]*\])*(\s*\.\.\.)?", p)
    return bool(m) and bool(re.search(r"[\s&*>]", p))


def parameter_is_output(param):
    """A parameter (or a variable's type) through which a routine may write
    the argument it is given."""
    p = " ".join(re.split(r"=(?!=)", param)[0].split())
    if re.search(r"\bTarget\b|\bspan\s*<(?!\s*const\b)|reference_wrapper\s*<(?!\s*const\b)", p):
        return True
    if re.search(r"\bspan\s*<|\binitializer_list\s*<|\bstring_view\b", p):
        return False
    ref = re.search(r"(?<!&)&(?!&)|\*", p)
    return bool(ref) and not re.search(r"\bconst\b", p[:ref.start()])


def parameter_lists_outputs(param):
    """A parameter (or a variable's type) that is a list of outputs: the
    elements of a braced list it takes write the values they are made from."""
    p = " ".join(re.split(r"=(?!=)", param)[0].split())
    return bool(re.search(r"\bTarget\b|reference_wrapper\s*<(?!\s*const\b)|\b(initializer_list|span|vector|array)"
                          r"\s*<\s*(?!const\b)[\w:]+\s*\*", p))


class Declaration:
    """What a declaration of a routine says of its arguments: how many it
    takes (fewest and most), the positions of those it may write given
    alone, and the positions of braced lists of outputs."""

    def __init__(self, params, every=False):
        params = [] if params in ([], [""]) or [q.strip() for q in params] == ["void"] else params
        self.most = 10 ** 6 if every or any("..." in q for q in params) else len(params)
        self.fewest = 0 if every else sum(1 for q in params if not re.search(r"=(?!=)", q) and "..." not in q)
        self.every = every
        self.direct = {k for k, q in enumerate(params) if parameter_is_output(q)}
        self.listed = {k for k, q in enumerate(params) if parameter_lists_outputs(q)}

    def takes(self, count):
        return self.fewest <= count <= self.most

    def writes(self, position, braced):
        return self.every or position in (self.listed if braced else self.direct)


def routine_declarations(src):
    """{routine name: [Declaration]} of the declarations of a source: its
    functions, the lambdas it holds in variables and the callables its
    functions take as parameters (F&& f: they may write what they are
    given)."""
    found = {}
    t = src.blanked
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*(?:<[^;(){}]*>)?\s*\(", t):
        name = m.group(1)
        if name in KEYWORDS:
            continue
        start = m.end() - 1
        end = closing(t, start)
        if not re.match(r"\s*(const\s*)?(noexcept\s*)?(override\s*)?(->[^;{]*)?[;{:]", t[end:end + 80]):
            continue
        before = t[max(0, m.start() - 80):m.start()]
        typed = re.search(r"(\b\w+|>)\s*[&*]*\s+(\w+\s*::\s*)*$|[&*]\s*(\w+\s*::\s*)*$", before)
        if typed and typed.group(1) in NOT_TYPES:
            typed = None
        # A constructor: a name alone at the start of a declaration, its
        # body or its initialisers after it.
        constructor = re.search(r"([;{}]|\b(public|private|protected)\s*:)\s*(explicit\s+)?$", before) and \
            re.match(r"\s*(noexcept\s*)?[{:]", t[end:end + 40])
        if not (typed or constructor):
            continue
        params = split_top(t[start + 1:end - 1])
        if not all(parameter_like(q) for q in params):
            continue  # a call
        found.setdefault(name, []).append(Declaration(params))
        for q in params:
            held = re.search(r"(?:\bauto|\b[A-Z]|std::function\s*<.*>)\s*&&\s*([A-Za-z_]\w*)$", q.strip()) or \
                re.search(r"std::function\s*<.*>\s*&?\s*([A-Za-z_]\w*)$", q.strip())
            if held:
                found.setdefault(held.group(1), []).append(Declaration([], every=True))
    for m in re.finditer(r"\b(?:const\s+)?auto\s*&?\s*([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]\s*(?:mutable\s*)?\(", t):
        start = m.end() - 1
        found.setdefault(m.group(1), []).append(Declaration(split_top(t[start + 1:closing(t, start) - 1])))
    return found


def output_parameters(sources):
    """{routine name: [Declaration]} over the sources; the file's own
    declarations of a name (routine_declarations(src)) come before these
    where they fit a call."""
    outputs = {}
    for src in sources:
        for name, found in routine_declarations(src).items():
            if not any(d.every for d in found):
                outputs.setdefault(name, []).extend(found)
    return outputs


def writes_argument(name, count, position, braced, local, outputs):
    """Some declaration of the routine that takes count arguments (the
    file's own first) may write the argument at position."""
    for table in (local, outputs):
        fitting = [d for d in table.get(name, ()) if d.takes(count)]
        if fitting:
            return any(d.writes(position, braced) for d in fitting)
    return False


def after_use(t, i):
    """The index after the subscripts, calls and members that follow a use,
    and the names of those members."""
    members = []
    while True:
        i += len(t[i:i + 200]) - len(t[i:i + 200].lstrip())
        if i < len(t) and t[i] in "[(":
            i = closing(t, i)
            continue
        m = re.match(r"(\.|->)\s*(~?[A-Za-z_]\w*)", t[i:i + 200])
        if not m:
            return i, members
        members.append(m.group(2))
        i += m.end()


def before_use(t, i):
    """The index where the expression that ends in the use starting at i
    begins (its receivers, calls and subscripts)."""
    k = i - 1
    while k >= 0:
        ch = t[k]
        if ch.isalnum() or ch in "_.":
            k -= 1
        elif ch in ")]":
            open_ = "(" if ch == ")" else "["
            depth = 0
            while k >= 0:
                if t[k] == ch:
                    depth += 1
                elif t[k] == open_:
                    depth -= 1
                    if depth == 0:
                        break
                k -= 1
            k -= 1
        elif ch == ">" and k > 0 and t[k - 1] == "-":
            k -= 2
        elif ch == ":" and k > 0 and t[k - 1] == ":":
            k -= 2
        elif ch.isspace():
            j = k
            while j >= 0 and t[j].isspace():
                j -= 1
            if j >= 0 and (t[j] == "." or t[j - 1:j + 1] in ("->", "::")):
                k = j
            else:
                break
        else:
            break
    return k + 1


def enclosing_call(t, start):
    """(routine, argument position, receiver, braced) of the call of which
    the expression starting at start is an argument, alone or in a braced
    list (braced true). A routine of the standard library is named with
    "std::"; the receiver is the variable of a member call (x.f(...)), else
    None. The routine is None when the expression is no argument, and "{}"
    when it is an element of the braced value of a list of outputs
    (std::vector<records::Target> t = {...}). For a call the position is
    (argument position, count of arguments)."""
    k = start - 1
    position = 0
    depth = 0
    braced = False
    while k >= 0:
        ch = t[k]
        if ch in ")]}":
            depth += 1
        elif ch in "([{":
            if depth > 0:
                depth -= 1
            elif ch == "{" and not braced:
                held = re.search(r"(?:^|[;{}(])\s*([^;{}()=]*?[\w>*&]\s*[A-Za-z_]\w*)\s*=?\s*$", t[max(0, k - 200):k])
                if held and not re.search(r"\breturn\b", held.group(1)) and re.search(r"\s", held.group(1).strip()):
                    return ("{}" if parameter_lists_outputs(held.group(1)) else None), 0, None, True
                braced = True
                position = 0
            elif ch == "(":
                m = re.search(r"(?:(std\s*::\s*)|([A-Za-z_]\w*)\s*(?:\.|->)\s*)?([A-Za-z_]\w*)\s*(?:<[^;(){}]*>)?\s*$",
                              t[max(0, k - 160):k])
                if not m:
                    return None, 0, None, braced
                inside = t[k + 1:closing(t, k) - 1]
                count = len(split_top(inside)) if inside.strip() else 0
                return ("std::" if m.group(1) else "") + m.group(3), (position, count), m.group(2), braced
            else:
                return None, 0, None, braced
        elif ch == "," and depth == 0:
            position += 1
        elif ch == ";" and depth == 0:
            return None, 0, None, braced
        k -= 1
    return None, 0, None, braced


def use_name(t, start, name_end):
    m = re.match(r"(?:\.|->)\s*(\w+)|(?:\w+\s*::\s*)?(\w+)", t[start:name_end])
    return m.group(1) or m.group(2)


def classify(t, start, name_end, context):
    """"set", "copy" or "read" for the use of a field or object from start to
    name_end."""
    name = use_name(t, start, name_end)
    end, members = after_use(t, name_end)
    assigned = ASSIGNMENT.match(t[end:end + 4])
    # A copy of the same field of another record of the run state: the
    # other side names the field too, and its variable is of no record of
    # another module.
    other_side = r"([A-Za-z_]\w*)?(\s*(\[[^\]]*\]|\([^()]*\)))*\s*(\.|->)\s*" + name + r"(\s*\[[^\]]*\])*\s*"
    if assigned:
        semicolon = t.find(";", end)
        rest = t[end + assigned.end():semicolon]
        copied = re.fullmatch(r"[\w.\[\]()\s:>-]*?" + other_side, rest)
        if assigned.group(1) == "=" and not members and copied and not other_record(
                t, end + assigned.end() + copied.start(4), name, context):
            return "copy"
        return "set"
    if any(m in MUTATING_MEMBERS for m in members):
        return "set"
    begin = before_use(t, start)
    before = t[max(0, begin - LOOK_BACK):begin].rstrip()
    statement = max(before.rfind(";"), before.rfind("{"), before.rfind("}")) + 1
    copied = re.fullmatch(r"[\w.\[\]()\s:>-]*?" + other_side + r"=", before[statement:]) if statement else None
    if copied and re.match(r"\s*;", t[end:end + 40]) and not members and not other_record(
            t, begin - len(before) + statement + copied.start(4), name, context):
        return "copy"  # the value side of such a copy
    if re.search(r"(\+\+|--)$", before) or re.search(r"(\A|[(,{=;:?]|\breturn)\s*&$", before):
        return "set"
    if re.search(r"[\w>]\s*&\s*[A-Za-z_]\w*\s*(=|\{)$", before) and not re.search(
            r"\bconst\b[^;{}()=]*&\s*[A-Za-z_]\w*\s*(=|\{)$", before):
        return "set"
    if re.search(r"\bfor\s*\(\s*(?!const\b)[^;:()]*&\s*(\w+|\[[^\]]*\])\s*:$", before):
        return "set"
    callee, position, receiver, braced = enclosing_call(t, begin)
    elements = bool(members) and members[-1] in ELEMENT_MEMBERS
    if callee is None or not (elements or re.match(r"\s*[,)}]", t[end:end + 40])):
        return "read"  # no argument, or a part of one that is an expression
    if callee == "{}":
        return "set"
    if callee.startswith("std::"):
        callee = callee[len("std::"):]
        position = position[0]
        if elements:
            writes = callee in WRITING_ALGORITHMS and (callee not in SOURCE_FIRST or position >= 1)
            return "set" if writes else "read"
        return "set" if position in STD_OUTPUTS.get(callee, ()) else "read"
    if receiver and callee in ("push_back", "emplace_back", "emplace", "insert"):
        # An element of a list of targets: the list's declaration nearest
        # before the use.
        held = None
        for held in re.finditer(r"([^;{}()]*)\b" + receiver + r"\s*[;{=(]", t[:begin]):
            pass
        return "set" if held and parameter_lists_outputs(held.group(1) + " " + receiver) else "read"
    position, count = position
    return "set" if writes_argument(callee, count, position, braced, context.local, context.outputs) else "read"


def receiver_type(t, start, accessors):
    """The record type of the receiver of the use at start (x.Name,
    x->Name, f(...).Name), when the file declares the variable with it or
    the routine returns it (accessors: routine name to record); else None."""
    m = re.search(r"(?<![\w.>])([A-Za-z_]\w*)(\s*(\[[^\]]*\]|\([^()]*\)))*\s*$", t[max(0, start - 80):start])
    if not m:
        return None
    name = m.group(1)
    if m.group(2) and m.group(2).lstrip().startswith("(") and name in accessors:
        return accessors[name]
    declarations = declarations_of(t, name)
    k = bisect.bisect_left(declarations, (start, "")) - 1
    if k < 0:
        return None
    offset, declared = declarations[k]
    if declared == "auto":
        made = re.match(r"\s*=\s*(?:\w+\s*::\s*)*([A-Za-z_]\w*)\s*\(", t[offset - 1:offset + 120])
        return accessors.get(made.group(1)) if made else None
    return declared


def other_record(t, start, name, context):
    """The use at start names the field of a record of another module (its
    receiver is declared with that record, which has a field of the name)."""
    found = receiver_type(t, start, context.accessors)
    return found is not None and found not in context.state and name in context.sharing.get(found, ())


class Context:
    """What the classification of a use needs to know of the sources."""

    def __init__(self, outputs, local, sharing, state, accessors):
        self.outputs = outputs
        self.local = local
        self.sharing = sharing
        self.state = state
        self.accessors = accessors


_DECLARATIONS = {}


def declarations_of(t, variable):
    """(offset, type) of every declaration of the variable in the text, in
    order: the type is the last name before it (Record& r = ..., Record r;)."""
    key = (t, variable)
    if key not in _DECLARATIONS:
        _DECLARATIONS[key] = [(m.end(), m.group(1)) for m in re.finditer(
            r"(?:^|[;{}(,])\s*(?:const\s+)?(?:\w+\s*::\s*)*([A-Za-z_]\w*)\s*[&*]*\s*\b" + variable +
            r"\s*[=;{(,):\[]", t)]
    return _DECLARATIONS[key]


def record_accessors(sources, records):
    """{routine: record} of the routines of the sources that return a
    record of records by reference (Phase_Pattern& Phase_Pat(j, p))."""
    found = {}
    for src in sources:
        for m in re.finditer(r"\b([A-Za-z_]\w*)\s*&\s*(?:\w+\s*::\s*)*([A-Za-z_]\w*)\s*\(", src.blanked):
            if m.group(1) in records:
                found.setdefault(m.group(2), m.group(1))
    return found


def uses(sources, state_records, objects, outputs, other_records, accessors):
    """{name: [(kind, file, line)]} of every use of the fields and objects in
    the engine's sources."""
    field_names = {f for fields in state_records.values() for f, _ in fields}
    object_names = {o for o, _ in objects}
    # Records of other modules with a field of a name of the run state.
    sharing = {r: {f for f, _ in fields} & field_names for r, fields in other_records.items()
               if r not in state_records}
    sharing = {r: names for r, names in sharing.items() if names}
    pattern = re.compile(r"(\.|->)\s*([A-Za-z_]\w*)\b|\b([A-Za-z_]\w*)\s*::\s*([A-Za-z_]\w*)\b"
                         r"|(?<![\w.>])(?:qd\s*::\s*)?([A-Za-z_]\w*)\b")
    found = {}
    for src in sources:
        t = src.blanked
        own = set() if src.rel == STATE_HEADER else {f for fields in records_of(t).values() for f, _ in fields}
        context = Context(outputs, routine_declarations(src), sharing, state_records, accessors)
        for m in pattern.finditer(t):
            receiver = None
            if m.group(2):
                name, start = m.group(2), m.start()
                if name not in field_names:
                    continue
                receiver = receiver_type(t, start, accessors)
                if receiver is not None and receiver not in state_records and name in sharing.get(receiver, ()):
                    continue  # the field of a record of another module
            elif m.group(3):
                name, start = m.group(4), m.start(3)
                if m.group(3) not in state_records or name not in field_names:
                    continue
                kind = "set" if re.search(r"&\s*(qd\s*::\s*)?$", t[max(0, start - 20):start]) else "read"
                found.setdefault(name, []).append((kind, src.rel, src.line(start)))
                continue
            else:
                name, start = m.group(5), m.start(5)
                if name not in object_names or src.rel == STATE_HEADER or re.match(r"\s*(\(|::)", t[m.end():]):
                    continue
                if re.search(r"::\s*$", t[max(0, start - 40):start]) and not re.search(
                        r"\bqd\s*::\s*$", t[max(0, start - 40):start]):
                    continue
            kind = classify(t, start, m.end(), context)
            line = src.line(start)
            if kind == "read" and m.group(2) and name in own and receiver not in state_records:
                continue
            if m.group(5) and not src.routine(line):
                continue  # the definition of the object
            if kind == "set" and (src.rel in RESET_FILES or src.routine(line) in RESET_ROUTINES):
                kind = "reset"
            found.setdefault(name, []).append((kind, src.rel, line))
    return found


def survey(root):
    """(record, field, uses) for every field and object of the state (record
    "" for an object)."""
    header = Source(root / STATE_HEADER, STATE_HEADER)
    state_records = {r: f for r, f in records_of(header.blanked).items() if r not in HELPER_RECORDS}
    objects = state_objects(header.blanked)
    declarations = [Source(f, rel) for f, rel in sources(root, DECLARATION_FOLDERS, SKIPPED_PARTS)
                    if f.suffix in SUFFIXES]
    engine = [s for s in declarations if s.rel.startswith(tuple(f + "/" for f in ENGINE_FOLDERS))]
    other_records = {}
    for src in declarations:
        if src.rel != STATE_HEADER:
            for record, fields in records_of(src.blanked, methods=True).items():
                other_records.setdefault(record, []).extend(fields)
    accessors = record_accessors(declarations, set(state_records) | set(other_records))
    found = uses(engine, state_records, objects, output_parameters(declarations), other_records, accessors)
    rows = [(record, name, found.get(name, [])) for record, fields in state_records.items() for name, _ in fields]
    rows += [("", name, found.get(name, [])) for name, _ in objects]
    return rows


def full_name(record, name):
    return f"{record}.{name}" if record else name


def faults_of(rows):
    faults = []
    known = set()
    for record, name, places in rows:
        key = full_name(record, name)
        known.add(key)
        sets = [p for p in places if p[0] == "set"]
        reads = [p for p in places if p[0] == "read"]
        if key in KEPT_AT_DEFAULT:
            if sets:
                faults.append(f"{key}: kept at its default, but set at {sets[0][1]}:{sets[0][2]}: take it off the list")
            continue
        if reads and not sets:
            where = ", ".join(f"{f}:{line}" for _, f, line in reads[:4])
            faults.append(f"{key}: read ({where}{' ...' if len(reads) > 4 else ''}) and set by nothing")
    for key in KEPT_AT_DEFAULT:
        if key not in known:
            faults.append(f"{key}: kept at its default, but the run state has no such field: take it off the list")
    return faults


def main(argv):
    args = argv[1:]
    listing = args[:1] == ["--list"]
    if listing:
        args = args[1:]
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parents[1]).resolve()
    rows = survey(root)
    if listing:
        for record, name, places in rows:
            print(full_name(record, name))
            for kind in ("set", "reset", "copy", "read"):
                where = sorted({f"{f}:{line}" for k, f, line in places if k == kind})
                print(f"  {kind:5s} {len(where):4d}  " + " ".join(where[:6]) + (" ..." if len(where) > 6 else ""))
        return 0
    faults = faults_of(rows)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(rows)} fields and objects of the run state: every one read is set")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
