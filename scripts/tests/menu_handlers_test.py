#!/usr/bin/env python3
"""Every command of the windowed programs' menus has a handler.

For each program, the menu entries of its resource table (gui/resources.cpp)
are read; an entry that opens no submenu is a command. A command is handled
when the program's own sources (outside the resource table and the tests)
test for it: a `case` label, a comparison with ==, or an entry of a dispatch
table ({command, ...}). A number in the table and the constant defined with
that value stand for each other. A command that nothing tests for falls through to nothing
when chosen. The items the programs leave greyed or without action are
listed per program below; so are the commands whose handlers are still to
come, and the test fails when one of them gets a handler (take it off the
list then) as when any other command has none.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]

# Items without action by design, per program (by the name or number in
# the resource table).
WITHOUT_ACTION = {
    "mapdens": {"Cmd_Perspective"},  # "Defining Perspective of Graphics": greyed
    # List Reflections and the help items: no behaviour in this program.
    "orbilat": {"Cmd_List", "Cmd_Help", "Cmd_Help_Button"},
    # File > New, Polyhedra (greyed) and Magnetic atoms do nothing.
    "qd_studio": {"New_Command", "Polyhedra_Command", "Mag_Atoms_Command"},
    # About and Manual do nothing.
    "simugram": {"Cmd_About", "Cmd_Manual"},
}

# Commands chosen today to no effect: their handlers are still to be built.
NOT_YET_HANDLED: dict[str, set[str]] = {}

# Menu entries as the resource tables write them: Item(id, "text"),
# Popup(id, "text"), {id, "text", depth, ...}, at(depth, id, "text"), and
# the {id, "text"} pairs of the tables entries are made from.
ENTRY = re.compile(
    r'\b(Item|Check|Popup)\s*\(\s*([A-Za-z_][\w:]*|\d+)\s*,\s*"[^"]*"'
    r'|\{\s*([A-Za-z_][\w:]*|\d+)\s*,\s*"[^"]*"\s*,\s*(\d)\s*,'
    r'|\bat\s*\(\s*(\d)\s*,\s*(\w+)\s*,\s*"'
    r'|\{\s*(\d{5}|Cmd_\w+)\s*,\s*"[^"]*"\s*\}')


def commands(resources):
    """The commands of the menus: the entries that open no submenu (a pair
    of a table, depth 9 here, opens nothing; a pair naming a popup is its
    status text)."""
    entries = []
    for m in ENTRY.finditer(resources):
        if m.group(1):
            entries.append((m.group(2), 0 if m.group(1) == "Popup" else 1))
        elif m.group(3):
            entries.append((m.group(3), int(m.group(4))))
        elif m.group(5):
            entries.append((m.group(6), int(m.group(5))))
        else:
            entries.append((m.group(7), 9))
    out = []
    popups = set()
    for k, (name, depth) in enumerate(entries):
        if depth == 0 or (depth < 9 and k + 1 < len(entries) and 9 > entries[k + 1][1] > depth):
            popups.add(name)
    for name, depth in entries:
        if name not in popups and name != "0" and not name.startswith("Control::"):
            out.append(name)
    return sorted(set(out), key=out.index)


def sources(folders, resources_file):
    text = []
    for folder in folders:
        for f in sorted(folder.rglob("*")):
            if f.suffix in (".cpp", ".hpp") and f != resources_file and "tests" not in f.parts:
                text.append(f.read_text(encoding="utf-8"))
    return "\n".join(text)


def definitions(text):
    """Each constant's number and each number's constants: name = number."""
    pairs = re.findall(r"\b([A-Za-z_]\w*)\s*=\s*(\d+)\b", text)
    out = {}
    for name, number in pairs:
        out.setdefault(name, set()).add(number)
        out.setdefault(number, set()).add(name)
    return out


def tested(text):
    """The names and numbers the sources test for: case labels, == on
    either side and the first member of a braced list."""
    word = r"(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*|\d+)\b"
    found = set(re.findall(r"\bcase\s+" + word + r"\s*:", text))
    found |= set(re.findall(r"==\s*" + word, text))
    found |= set(re.findall(r"\b([A-Za-z_]\w*|\d+)\s*==", text))
    found |= set(re.findall(r"\{\s*" + word + r"\s*,", text))
    return found


def aliases(name, defined):
    """The command's name and number, as far as the sources define them."""
    bare = name.split("::")[-1]
    return {bare} | defined.get(bare, set())


def programs():
    """The programs with a menu; the tables of the dialog-only ones (a
    calculator's one dialog) hold no menu to check."""
    for res in sorted(ROOT.glob("programs/*/gui/resources.cpp")):
        if re.search(r"\bMenu_(Resource|Entry)\b", res.read_text(encoding="utf-8")):
            yield res.parent.parent.name, res, [res.parent.parent]


def main():
    faults = []
    checked = waiting_count = 0
    for program, res, folders in programs():
        text = sources(folders, res)
        defined, found = definitions(text), tested(text)
        names = commands(res.read_text(encoding="utf-8"))
        if not names:
            faults.append(f"{program}: no menu commands read from {res.relative_to(ROOT)}")
        checked += len(names)
        for name in names:
            known = aliases(name, defined)
            handler = bool(known & found)
            if known & WITHOUT_ACTION.get(program, set()):
                continue
            waiting = bool(known & NOT_YET_HANDLED.get(program, set()))
            waiting_count += waiting
            if handler and waiting:
                faults.append(f"{program}: {name} has a handler now: take it off NOT_YET_HANDLED")
            elif not handler and not waiting:
                faults.append(f"{program}: the menu command {name} has no handler")
    for f in faults:
        print(f)
    print(f"{checked} menu commands of {len(list(programs()))} programs read, "
          f"{waiting_count} awaiting a handler, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
