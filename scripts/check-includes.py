#!/usr/bin/env python3
"""Checks the module boundaries of the source tree.

Every target must declare exactly the modules its files include directly:

- the files of a module (all but its tests/) include their own module and the
  modules named in its DEPS, and each module in DEPS is included by them;
- its tests include those, or modules named in its TEST_LIBS, and each
  module in TEST_LIBS is included by the tests and is not in DEPS already;
- a target made by add_executable or add_library (benchmarks, programs)
  includes the modules its target_link_libraries names, and no other.

A module may include only modules of its own layer or of layers below it
(LAYERS below), and the declared dependencies may not form a cycle.

Modules are found from the qs_module() calls of the CMakeLists.txt files; a
module's headers are included by its directory name ("symmetry/builder.hpp").
Runs without a build tree: ./scripts/check-includes.py [root]
"""

import os
import re
import sys

# The layers, from the bottom up. A library or platform module is placed by
# its directory name; a library module not named here belongs to the layer of
# the modules to come. Modules under refinement/ form the refinement layer;
# every other target (programs, examples, benchmarks) is a program.
LAYERS = [
    ("platform", ["records", "kit"]),
    ("common", ["common"]),
    ("numerics", ["numerics", "fft", "random"]),
    ("strings and math3d", ["strings", "math3d", "harmonics", "messages"]),
    ("the tables", ["space_group_tables", "scattering_tables"]),
    ("symmetry", ["symmetry"]),
    ("cell", ["cell"]),
    ("magnetic", ["magnetic"]),
    ("reflections", ["reflections"]),
    ("library modules to come", None),
    ("refinement", None),
    ("programs", None),
]
LAYER_OF_NEW_LIBRARY_MODULE = 9
LAYER_OF_REFINEMENT = 10
LAYER_OF_PROGRAMS = 11

SKIP_DIRS = {".git", ".cache", "__pycache__"}
SOURCE_EXT = (".hpp", ".cpp", ".h", ".cc", ".inc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
CALL_RE = re.compile(r"\b(qs_module|add_executable|add_library|target_link_libraries)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE", "STATIC", "SHARED", "OBJECT", "DEPS", "TEST_LIBS"}


def rel(root, path):
    return os.path.relpath(path, root)


def layer_of(root, mod_dir):
    name = os.path.basename(mod_dir)
    top = rel(root, mod_dir).split(os.sep)[0]
    if top in ("library", "platform"):
        for i, (_, names) in enumerate(LAYERS):
            if names and name in names:
                return i
        return LAYER_OF_NEW_LIBRARY_MODULE if top == "library" else 0
    if top == "refinement":
        return LAYER_OF_REFINEMENT
    return LAYER_OF_PROGRAMS


def cmake_lists(root):
    for d, subdirs, files in os.walk(root):
        subdirs[:] = sorted(s for s in subdirs if s not in SKIP_DIRS and not s.startswith("build"))
        if d == root:
            continue
        if "CMakeLists.txt" in files:
            yield d, os.path.join(d, "CMakeLists.txt")


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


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


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    modules = {}  # target -> dict(dir, deps, test_libs, layer)
    others = {}  # target -> dict(dir, sources, links)
    errors = []

    for d, path in cmake_lists(root):
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        for call, args in CALL_RE.findall(text):
            words = args.split()
            if not words or words[0].startswith("$"):
                continue
            name, rest = words[0], words[1:]
            if call == "qs_module":
                deps, test_libs, key = [], [], None
                for w in rest:
                    if w in ("DEPS", "TEST_LIBS"):
                        key = w
                    elif key == "DEPS":
                        deps.append(w)
                    elif key == "TEST_LIBS":
                        test_libs.append(w)
                modules[name] = dict(dir=d, deps=deps, test_libs=test_libs, cmake=path)
            elif call in ("add_executable", "add_library"):
                srcs = [os.path.join(d, w) for w in rest if w not in KEYWORDS and not w.startswith("$")]
                srcs = [s for s in srcs if s.endswith(SOURCE_EXT) and os.path.exists(s)]
                if srcs:
                    others.setdefault(name, dict(dir=d, links=[], cmake=path))["sources"] = srcs
            else:
                others.setdefault(name, dict(dir=d, links=[], cmake=path, sources=[]))
                others[name]["links"] += [w for w in rest if w not in KEYWORDS]

    by_dir = {}
    for name, m in modules.items():
        base = os.path.basename(m["dir"])
        if base in by_dir:
            errors.append(f"{rel(root, m['cmake'])}: module directory name '{base}' is also the module "
                          f"{by_dir[base]}: directory names must be unique")
        by_dir[base] = name
        m["layer"] = layer_of(root, m["dir"])

    def included_modules(owner, files, allowed, what):
        """Checks the quoted and bracketed includes of files; returns the modules they name."""
        used = set()
        for path in files:
            for line, kind, inc in includes(path):
                first = inc.split("/", 1)[0]
                where = f"{rel(root, path)}:{line}"
                if "/" in inc and first in by_dir:
                    target = by_dir[first]
                    if target == owner:
                        continue
                    used.add(target)
                    if target not in allowed:
                        errors.append(f'{where}: includes "{inc}" of {target}, which {what} does not declare')
                elif kind == '"' and not os.path.exists(os.path.join(os.path.dirname(path), inc)):
                    errors.append(f'{where}: "{inc}" is neither beside the file nor in a module')
        return used

    def check_layer(owner, layer, used, where):
        for t in sorted(used):
            if t in modules and modules[t]["layer"] > layer:
                errors.append(f"{where}: {owner} ({LAYERS[layer][0]}) includes {t} "
                              f"({LAYERS[modules[t]['layer']][0]}), a layer above it")

    for name in sorted(modules):
        m = modules[name]
        own, tests = module_files(m["dir"])
        deps = set(m["deps"])
        test_libs = {t for t in m["test_libs"] if t in modules}
        for t in sorted(deps):
            if t not in modules:
                errors.append(f"{rel(root, m['cmake'])}: {name} declares {t}, which is not a module")
        used = included_modules(name, own, deps, name)
        for t in sorted(deps - used):
            if t in modules:
                errors.append(f"{rel(root, m['cmake'])}: {name} declares {t}, which its files do not include")
        used_t = included_modules(name, tests, deps | test_libs, f"{name} (with its TEST_LIBS)")
        for t in sorted(test_libs - used_t):
            errors.append(f"{rel(root, m['cmake'])}: {name} names {t} in TEST_LIBS, which its tests do not include")
        for t in sorted(test_libs & deps):
            errors.append(f"{rel(root, m['cmake'])}: {name} names {t} in both DEPS and TEST_LIBS")
        check_layer(name, m["layer"], used | used_t, rel(root, m["cmake"]))

    for name in sorted(others):
        o = others[name]
        if name in modules or not o.get("sources"):
            continue
        links = {t for t in o["links"] if t in modules}
        used = included_modules(name, o["sources"], links, name)
        for t in sorted(links - used):
            errors.append(f"{rel(root, o['cmake'])}: {name} links {t}, which its files do not include")
        check_layer(name, layer_of(root, o["dir"]), used, rel(root, o["cmake"]))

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
    print(f"check-includes: {len(modules)} modules and {sum(1 for o in others.values() if o.get('sources'))} "
          f"other targets include what they declare")
    return 0


if __name__ == "__main__":
    sys.exit(main())
