#!/usr/bin/env python3
"""Checks the module boundaries of the source tree.

Every include of a module's header names the module's layer and directory
("vdl/symmetry/builder.hpp", "qd/cycles/cycles.hpp",
"platform/records/records.hpp", "<program>/<dir>/x.hpp"; see module_tree.py),
and a directory name is used once within a layer.

Every target must declare exactly the modules its files include directly:

- the files of a module or program (all but its tests/) include their own
  module and the modules named in its DEPS, and each module in DEPS is
  included by them;
- its tests include those, or modules named in its TEST_LIBS, and each
  module in TEST_LIBS is included by the tests and is not in DEPS already;
- a target made by add_executable or add_library (benchmarks, examples)
  includes the modules its target_link_libraries names, and no other.

A module may include only modules of its own level or of levels below it
(LEVELS below), and the declared dependencies may not form a cycle. Every
library module is placed in a level here.

Windows are the windowed code's alone: a header of the GUI kit
(platform/kit/...) is included only by the kit itself, by gui modules (a
module in a folder named gui, such as programs/<name>/gui or
library/messages/gui), by the programs' own folders (programs/<name>/ with
their main and tests, the examples, benchmarks and fuzz drivers), and by
the application folders that are windowed front ends (WINDOWED_DIRS, less
the folders of KIT_FREE_DIRS, whose windows are in their gui modules).
Every other module, its tests included, reaches the
system through platform/os and shows its messages through the library's
message sink.

Modules are found from the qs_module() and qs_program() calls of the
CMakeLists.txt files. Runs without a build tree:

    scripts/check-includes.py [root]            the check
    scripts/check-includes.py --graph [root]    the module graph, by level
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from module_tree import SOURCE_EXT, find_modules, rel  # noqa: E402

# The levels, from the bottom up. A platform or library module is placed by
# its directory name. Modules under refinement/ form the engine's level;
# those of the suite's other programs (plotter/, editor/, viewer/, maps/)
# the applications' level above it; every other target (programs and their
# modules, examples, benchmarks) is a program.
LEVELS = [
    ("platform", ["records", "os", "kit", "graphics", "qt"]),
    ("common", ["common", "threads"]),
    ("numerics", ["numerics", "fft", "random", "least_squares", "tof_profiles", "peak_profiles"]),
    ("strings and math3d", ["strings", "math3d", "harmonics", "messages"]),
    ("the tables", ["space_group_tables", "scattering_tables"]),
    ("symmetry", ["symmetry"]),
    ("cell", ["cell"]),
    ("magnetic", ["magnetic"]),
    ("reflections", ["reflections"]),
    ("atoms and geometry", ["atoms", "geometry", "molecules", "structure_io", "export", "density_maps",
                            "bond_valence"]),
    ("structures and patterns", ["structure_factors", "magnetic_structure", "refinement_codes", "patterns",
                                 "instrument", "sxtal_geometry", "annealing"]),
    ("refinement", None),
    ("applications", None),
    ("programs", None),
]
LEVEL_OF_REFINEMENT = len(LEVELS) - 3
LEVEL_OF_APPLICATIONS = len(LEVELS) - 2
APPLICATION_DIRS = ("plotter", "editor", "viewer", "maps")
LEVEL_OF_PROGRAMS = len(LEVELS) - 1
GUI_DIR = "gui"
KIT_DIR = "platform/kit"
# The folders whose every module may include the kit: the plotter and the
# editor, windowed front ends throughout. Within them, the folders that
# hold no windows outside their gui modules: the plotter's profile records,
# its readers and writers of files and its generic graphs' data.
WINDOWED_DIRS = ("plotter", "editor")
KIT_FREE_DIRS = ("plotter/profiles", "plotter/files", "plotter/graphs")

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def level_of(root, mod_dir):
    """The level of the module or target in mod_dir, or None for a library or
    platform module that no level names."""
    name = os.path.basename(mod_dir)
    top = rel(root, mod_dir).split(os.sep)[0]
    if top in ("library", "platform"):
        # The windowed side of a library module (library/messages/gui) takes
        # the module's level.
        if name == GUI_DIR:
            name = os.path.basename(os.path.dirname(mod_dir))
        for i, (_, names) in enumerate(LEVELS):
            if names and name in names:
                return i
        return None
    if top == "refinement":
        return LEVEL_OF_REFINEMENT
    if top in APPLICATION_DIRS:
        return LEVEL_OF_APPLICATIONS
    return LEVEL_OF_PROGRAMS


def under(d, folders):
    """Whether the folder d is one of the folders or inside one."""
    return any(d == f or d.startswith(f + "/") for f in folders)


def may_include_kit(root, m):
    """Whether the module or program in m may include the GUI kit."""
    d = rel(root, m["dir"]).replace(os.sep, "/")
    if m["program"] or under(d, (KIT_DIR,)) or GUI_DIR in d.split("/"):
        return True
    return under(d, WINDOWED_DIRS) and not under(d, KIT_FREE_DIRS)


def module_files(mod_dir):
    """The module's own files and its test files, each a list of paths."""
    own, tests = [], []
    for d, subdirs, files in os.walk(mod_dir):
        subdirs[:] = sorted(s for s in subdirs if s != "data")
        # A subdirectory with a CMakeLists.txt of its own is another target.
        if d != mod_dir and os.path.exists(os.path.join(d, "CMakeLists.txt")):
            subdirs[:] = []
            continue
        in_tests = os.path.relpath(d, mod_dir).split(os.sep)[0] == "tests"
        for f in sorted(files):
            if f.endswith(SOURCE_EXT):
                (tests if in_tests else own).append(os.path.join(d, f))
    return own, tests


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for m in INCLUDE_RE.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        yield line, m.group(1), m.group(2)


def read_tree(root):
    modules, others = find_modules(root)
    errors = []
    by_include, dir_names = {}, {}
    for name, m in sorted(modules.items()):
        inc = m["include"]
        if inc in by_include and not m["program"]:
            errors.append(f"{rel(root, m['cmake'])}: module directory '{inc}' is also the module "
                          f"{by_include[inc]}: a directory name is used once within a layer")
        if not m["program"]:
            by_include[inc] = name
            dir_names.setdefault(m["dir_name"], []).append(inc)
        m["level"] = level_of(root, m["dir"])
        if m["level"] is None:
            errors.append(f"{rel(root, m['cmake'])}: {name} is in no level: place it in LEVELS of "
                          "scripts/check-includes.py")
            m["level"] = LEVEL_OF_REFINEMENT - 1
    return modules, others, by_include, dir_names, errors


def check(root):
    modules, others, by_include, dir_names, errors = read_tree(root)

    kit_modules = {n for n, m in modules.items()
                   if rel(root, m["dir"]).replace(os.sep, "/").split("/")[:2] == KIT_DIR.split("/")}

    def included_modules(owner, files, allowed, what, first_include=None):
        """Checks the quoted and bracketed includes of files; returns the modules they name
        (and, in first_include, the first place each is included)."""
        used = set()
        for path in files:
            for line, kind, inc in includes(path):
                parts = inc.split("/")
                where = f"{rel(root, path)}:{line}"
                # The module whose include name is the longest leading part.
                prefix = next(("/".join(parts[:k]) for k in range(len(parts) - 1, 1, -1)
                               if "/".join(parts[:k]) in by_include), None)
                if prefix is not None:
                    target = by_include[prefix]
                    if target == owner:
                        continue
                    used.add(target)
                    if first_include is not None:
                        first_include.setdefault(target, (where, inc))
                    if target not in allowed:
                        errors.append(f'{where}: includes "{inc}" of {target}, which {what} does not declare')
                elif kind == '"' and not os.path.exists(os.path.join(os.path.dirname(path), inc)):
                    if len(parts) > 1 and parts[0] in dir_names:
                        names = " or ".join(f'"{d}/{"/".join(parts[1:])}"' for d in dir_names[parts[0]])
                        errors.append(f'{where}: "{inc}" names no layer: include it as {names}')
                    else:
                        errors.append(f'{where}: "{inc}" is neither beside the file nor in a module')
        return used

    def check_level(owner, level, used, where):
        for t in sorted(used):
            if t in modules and modules[t]["level"] > level:
                errors.append(f"{where}: {owner} ({LEVELS[level][0]}) includes {t} "
                              f"({LEVELS[modules[t]['level']][0]}), a level above it")

    for name in sorted(modules):
        m = modules[name]
        own, tests = module_files(m["dir"])
        deps = set(m["deps"])
        test_libs = {t for t in m["test_libs"] if t in modules}
        for t in sorted(deps):
            if t not in modules:
                errors.append(f"{rel(root, m['cmake'])}: {name} declares {t}, which is not a module")
        first_include = {}
        used = included_modules(name, own, deps, name, first_include)
        # A module's own headers go through its include name too.
        for path in own:
            for line, kind, inc in includes(path):
                beside = os.path.join(os.path.dirname(path), inc)
                if (kind == '"' and "/" not in inc and os.path.dirname(path) == m["dir"]
                        and os.path.isfile(beside)):
                    errors.append(f'{rel(root, path)}:{line}: "{inc}" is a header of {name}: '
                                  f'include it as "{m["include"]}/{inc}"')
        for t in sorted(deps - used):
            if t in modules:
                errors.append(f"{rel(root, m['cmake'])}: {name} declares {t}, which its files do not include")
        used_t = included_modules(name, tests, deps | test_libs, f"{name} (with its TEST_LIBS)", first_include)
        if not may_include_kit(root, m):
            for t in sorted((used | used_t) & kit_modules):
                where, inc = first_include[t]
                errors.append(f'{where}: includes "{inc}" of the GUI kit, which {name} may not: only the kit, '
                              f"gui modules, programs and {', '.join(d + '/' for d in WINDOWED_DIRS)} show windows "
                              f"(not {', '.join(d + '/' for d in KIT_FREE_DIRS)} outside their gui modules)")
        for t in sorted(test_libs - used_t):
            errors.append(f"{rel(root, m['cmake'])}: {name} names {t} in TEST_LIBS, which its tests do not include")
        for t in sorted(test_libs & deps):
            errors.append(f"{rel(root, m['cmake'])}: {name} names {t} in both DEPS and TEST_LIBS")
        for t in sorted(t for t in deps | test_libs if modules.get(t, {}).get("program")):
            errors.append(f"{rel(root, m['cmake'])}: {name} names the program {t}: a program is no module")
        check_level(name, m["level"], used | used_t, rel(root, m["cmake"]))

    for name in sorted(others):
        o = others[name]
        if name in modules or not o.get("sources"):
            continue
        links = {t for t in o["links"] if t in modules}
        used = included_modules(name, o["sources"], links, name)
        for t in sorted(links - used):
            errors.append(f"{rel(root, o['cmake'])}: {name} links {t}, which its files do not include")
        check_level(name, level_of(root, o["dir"]) or LEVEL_OF_PROGRAMS, used, rel(root, o["cmake"]))

    # Cycles among the declared dependencies of the modules.
    state = {}

    def visit(n, path):
        state[n] = 1
        for t in modules[n]["deps"]:
            if t not in modules:
                continue
            if state.get(t) == 1:
                cycle = path[path.index(t):] + [t]
                errors.append("dependency cycle: " + " -> ".join(cycle))
            elif t not in state:
                visit(t, path + [t])
        state[n] = 2

    for n in sorted(modules):
        if n not in state:
            visit(n, [n])

    for e in errors:
        print(e)
    if errors:
        print(f"check-includes: {len(errors)} problem(s) in module boundaries", file=sys.stderr)
        return 1
    print(f"check-includes: {len(modules)} modules and programs and "
          f"{sum(1 for o in others.values() if o.get('sources'))} other targets include what they declare")
    return 0


def graph(root):
    """Each level with its modules, from the top, and each module with the
    modules of its own level that it declares (every level below is open to
    it)."""
    modules, _, _, _, errors = read_tree(root)
    for e in errors:
        print(e, file=sys.stderr)
    for i, (level, _) in reversed(list(enumerate(LEVELS))):
        names = sorted(n for n, m in modules.items() if m["level"] == i)
        if not names:
            continue
        print(f"{i + 1:2d} {level}")
        for n in names:
            m = modules[n]
            same = sorted(modules[t]["include"] for t in m["deps"]
                          if t in modules and modules[t]["level"] == i)
            line = f"     {m['include']}"
            if same:
                line += " -> " + ", ".join(same)
            print(line)
    return 1 if errors else 0


def main():
    args = sys.argv[1:]
    show_graph = "--graph" in args
    args = [a for a in args if a != "--graph"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    return graph(root) if show_graph else check(root)


if __name__ == "__main__":
    sys.exit(main())
