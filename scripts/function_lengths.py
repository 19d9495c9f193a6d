#!/usr/bin/env python3
"""No function of the suite's sources runs over 150 lines.

Every C++ source and header under the folders of SOURCE_FOLDERS (their tests
left out) is scanned: comments, string and character literals and
preprocessor lines are blanked, and the braces are matched. A brace opened
at the level of a file, a namespace, a class or an extern block opens a
function body when what comes before it since the last declaration ends
with a parameter list (and its qualifiers, a trailing return type or a
constructor's initialisers); braces inside a body, lambdas and local classes
included, belong to that function. A function's length is the count of lines
from the line of its name to that of its closing brace, both counted.

The few functions that are one long table or a published algorithm kept in
its published form are listed in EXEMPT with their reason. The check fails
naming file:line:function for every other function over the limit, and for
an exemption that no longer names a long function (take it off the list).

  scripts/function_lengths.py [ROOT]           check (exit 1 on a fault)
  scripts/function_lengths.py --list N [ROOT]  list the functions over N lines
"""
import pathlib
import re
import sys

LIMIT = 150

SOURCE_FOLDERS = ("library", "refinement", "platform", "plotter", "editor", "viewer", "maps", "programs")
SUFFIXES = (".cpp", ".hpp", ".h", ".cc")
# Folders whose files are not the suite's sources.
SKIPPED_PARTS = {"tests", "bench", "fuzz"}

# (file relative to the root, function name as the scan names it): reason.
EXEMPT = {
    # Resource tables: the menus, toolbars, strings and dialogs of a window,
    # one entry a line.
    ("plotter/engine/resources.cpp", "Resources"): "the plotter's resource table",
    ("plotter/engine/resources.cpp", "Main_Menu_Entries"): "the plotter's main menu, one entry a line",
    ("programs/qdtoolbar/gui/resources.cpp", "Make_Table"): "the toolbar's resource table",
    ("programs/mapdens/gui/resources.cpp", "Base_Table"): "the map window's resource table",
    # Published algorithms kept in their published form, step for step.
    ("library/numerics/svd.cpp", "Decompose"): "the Golub-Reinsch singular value decomposition",
}

KEYWORDS_NOT_NAMES = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof",
                      "noexcept", "requires", "static_assert", "alignas"}


def blank(text):
    """The text with comments, literals and preprocessor lines turned to
    spaces; line breaks are kept so that line numbers stand."""
    out = []
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")
                                                        or text[i - 1] in "uUL8"):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum() and text[i + 1:i + 2].isalnum())):
            # A literal (a ' between two digits is a digit separator).
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else " ")
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def function_name(head):
    """The name of the function whose head (its text from the end of the
    previous declaration to its body) is given and the offset of the name
    in the head, or None when the head is not that of a function."""
    if re.search(r"\b(namespace|class|struct|union|enum)\b", head) and not re.search(r"\)\s*[\w\s:&*<>,]*$", head):
        return None
    # Attributes are not part of the name.
    head = re.sub(r"__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)", lambda m: " " * len(m.group(0)), head)
    # The first parenthesis at depth 0 (outside template brackets, and not
    # the one of operator()) opens the parameter list.
    depth = 0
    angle = 0
    k = 0
    while k < len(head):
        ch = head[k]
        if ch == "<" and not re.search(r"\boperator\s*<*$", head[:k]):
            angle += 1
        elif ch == ">" and angle > 0:
            angle -= 1
        elif ch == "=" and depth == 0 and angle == 0:
            # An initialiser (a table, a lambda held in a variable), unless
            # part of an operator's name.
            if not re.search(r"\boperator\s*[=!<>+\-*/%&|^]*$", head[:k + 1]):
                return None
        elif ch == "(" and depth == 0 and angle == 0:
            before = head[:k]
            call = re.match(r"\(\s*\)\s*\(", head[k:])
            if re.search(r"\boperator\s*$", before) and call:
                before = head[:k + call.end() - 1]
            m = re.search(r"(operator\b\s*(\(\s*\)|[^\w\s(]+|\w+)|~?[A-Za-z_]\w*)\s*$", before)
            if not m or m.group(1) in KEYWORDS_NOT_NAMES:
                return None
            name = re.sub(r"\s+", "", m.group(1)) if m.group(1).startswith("operator") else m.group(1)
            q = re.search(r"((?:[A-Za-z_]\w*(?:<[^<>]*>)?\s*::\s*)*)$", before[:m.start(1)])
            return re.sub(r"\s+", "", q.group(1)) + name, q.start(1)
        elif ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        k += 1
    return None


def functions(path):
    """The functions of a file: (line of the name, name, lines of the body)."""
    text = blank(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    # Scopes: "space" (file, namespace, class, extern block), "body" or "other".
    stack = []
    head_start = 0
    line = 1
    body_depth = 0
    for i, ch in enumerate(text):
        if ch == "\n":
            line += 1
            continue
        in_body = body_depth > 0
        if ch == "{":
            if in_body:
                body_depth += 1
                continue
            head = text[head_start:i]
            ctor_init = re.search(r"\)\s*(noexcept\s*)?:(?!:)", head)
            if (ctor_init and re.search(r"[\w>]\s*$", head)) or head.count("(") > head.count(")"):
                # The brace of a member's initialiser in a constructor's
                # list, or of a default argument.
                stack.append(("init", head_start))
                continue
            named = function_name(head) if ")" in head else None
            if named and re.search(r"(\)|\bconst|\bnoexcept|\boverride|\bfinal|\bmutable|[\w>&*\]]|\})\s*$", head):
                body_depth = 1
                found.append([line - head[named[1]:].count("\n"), named[0], 0])
                continue
            kind = "space" if re.search(r"\b(namespace|class|struct|union)\b|\bextern\s*\"", head) else "other"
            if kind == "space" and re.search(r"=", head):
                kind = "other"
            stack.append((kind, head_start))
            head_start = i + 1
        elif ch == "}":
            if in_body:
                body_depth -= 1
                if body_depth == 0:
                    found[-1][2] = line - found[-1][0] + 1
                    head_start = i + 1
                continue
            if stack:
                kind, saved = stack.pop()
                if kind == "init":
                    continue
            head_start = i + 1
        elif ch == ";" and not in_body:
            if stack and stack[-1][0] in ("init", "other"):
                continue
            head_start = i + 1
    return [tuple(f) for f in found]


def sources(root, folders=SOURCE_FOLDERS, skipped=SKIPPED_PARTS):
    """(path, path relative to the root) of the sources under the folders,
    those under a folder named in skipped left out."""
    for folder in folders:
        base = root / folder
        if not base.is_dir():
            continue
        for f in sorted(base.rglob("*")):
            rel = f.relative_to(root)
            if f.suffix in SUFFIXES and f.is_file() and not (skipped & set(rel.parts)):
                yield f, rel.as_posix()


def measure(root):
    """(file, line, name, length) of every function of the sources."""
    out = []
    for f, rel in sources(root):
        for name_line, name, length in functions(f):
            out.append((rel, name_line, name, length))
    return out


def main(argv):
    args = argv[1:]
    listing = None
    if args[:1] == ["--list"]:
        listing = int(args[1])
        args = args[2:]
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parents[1]).resolve()
    measured = measure(root)
    if listing is not None:
        for rel, name_line, name, length in sorted(measured, key=lambda m: -m[3]):
            if length > listing:
                print(f"{length:5d} {rel}:{name_line}:{name}")
        print(f"{len(measured)} functions")
        return 0
    faults = []
    used = set()
    for rel, name_line, name, length in measured:
        if length <= LIMIT:
            continue
        if (rel, name) in EXEMPT:
            used.add((rel, name))
            continue
        faults.append(f"{rel}:{name_line}:{name}: {length} lines, over {LIMIT}: split it into named steps")
    for key in EXEMPT:
        if key not in used:
            faults.append(f"{key[0]}: {key[1]}: exempt, but no function of that name there is over {LIMIT} lines:"
                          " take it off the list")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(measured)} functions, none over {LIMIT} lines outside the {len(EXEMPT)} exempt")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
