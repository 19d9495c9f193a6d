"""The modules and other targets of the source tree, read from its CMake files.

Shared by check-includes.py and rewrite-includes.py. A module is a
qs_module() call; a program a qs_program() call; every other target an
add_executable() or add_library() call with its target_link_libraries().

A module's headers are included through the layer it belongs to, the first
component of its include name (cmake/Module.cmake makes the same names):

    library/<dir>              vdl/<dir>
    refinement/<dir>           qd/<dir>
    platform/<dir>             platform/<dir>  (platform/kit/qt: platform/kit/qt)
    programs/<name>/<dir>      <name>/<dir>
    <top>/<dir>                <top>/<dir>     (plotter, editor, viewer, ...)
"""

import os
import re

SKIP_DIRS = {".git", ".cache", "__pycache__"}
SOURCE_EXT = (".hpp", ".cpp", ".h", ".cc", ".inc")
CALL_RE = re.compile(r"\b(qs_module|qs_program|add_executable|add_library|target_link_libraries)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE", "STATIC", "SHARED", "OBJECT", "DEPS", "TEST_LIBS", "LIBS", "GUI"}
LAYER_NAMES = {"library": "vdl", "refinement": "qd", "platform": "platform"}


def rel(root, path):
    return os.path.relpath(path, root)


def include_name(root, mod_dir):
    """The include name of the module in mod_dir: its layer and its directory."""
    parts = rel(root, mod_dir).split(os.sep)
    if parts[0] in LAYER_NAMES:
        return "/".join([LAYER_NAMES[parts[0]]] + parts[1:])
    return "/".join(parts[1:] if parts[0] == "programs" and len(parts) > 2 else parts)


def cmake_lists(root):
    for d, subdirs, files in os.walk(root):
        subdirs[:] = sorted(s for s in subdirs if s not in SKIP_DIRS and not s.startswith("build"))
        if d == root:
            continue
        if "CMakeLists.txt" in files:
            yield d, os.path.join(d, "CMakeLists.txt")


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def _keyed(words, keys):
    out, key = {k: [] for k in keys}, None
    for w in words:
        if w in keys:
            key = w
        elif w in KEYWORDS:
            key = None
        elif key:
            out[key].append(w)
    return out


def find_modules(root):
    """(modules, others): modules by target name with their directory, include
    name, DEPS and TEST_LIBS (programs among them, with program=True); other
    targets with their sources and links."""
    modules, others = {}, {}
    for d, path in cmake_lists(root):
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        for call, args in CALL_RE.findall(text):
            words = args.split()
            if not words or words[0].startswith("$"):
                continue
            name, rest = words[0], words[1:]
            if call in ("qs_module", "qs_program"):
                k = _keyed(rest, ("DEPS", "TEST_LIBS"))
                modules[name] = dict(dir=d, dir_name=os.path.basename(d), include=include_name(root, d),
                                     deps=k["DEPS"], test_libs=k["TEST_LIBS"], cmake=path,
                                     program=call == "qs_program")
            elif call in ("add_executable", "add_library"):
                srcs = [os.path.join(d, w) for w in rest if w not in KEYWORDS and not w.startswith("$")]
                srcs = [s for s in srcs if s.endswith(SOURCE_EXT) and os.path.exists(s)]
                if srcs:
                    others.setdefault(name, dict(dir=d, links=[], cmake=path))["sources"] = srcs
            else:
                others.setdefault(name, dict(dir=d, links=[], cmake=path, sources=[]))
                others[name]["links"] += [w for w in rest if w not in KEYWORDS]
    return modules, others


def source_files(root):
    """Every C++ source of the tree outside build folders."""
    for d, subdirs, files in os.walk(root):
        subdirs[:] = sorted(s for s in subdirs if s not in SKIP_DIRS and not s.startswith("build"))
        for f in sorted(files):
            if f.endswith(SOURCE_EXT):
                yield os.path.join(d, f)
