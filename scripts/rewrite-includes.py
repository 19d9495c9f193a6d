#!/usr/bin/env python3
"""Rewrites the includes of module headers to name their layer.

A module's headers are included through the layer it belongs to:
"vdl/<dir>/x.hpp" for the library, "qd/<dir>/x.hpp" for the refinement
engine, "platform/<dir>/x.hpp" for the platform layers and
"<program>/<dir>/x.hpp" for a program's own modules. This script turns the
older form "<dir>/x.hpp" into that one, in every C++ file of the tree; it
leaves an include alone when it already names a layer or names no module.
Run it again on a branch made before the change to bring the branch over:

    scripts/rewrite-includes.py [root]

Moved headers are listed in MOVED (old include -> new include) and are
rewritten first.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from module_tree import find_modules, source_files  # noqa: E402

# Headers that moved to another module, by their include before the move.
MOVED = {
    "cycles/stop_request.hpp": "wqd2k/gui/stop_request.hpp",
    # The windowed refinement program's window, once in the engine.
    "qd/windowed/": "wqd2k/gui/",
    "sfactors/": "vdl/structure_factors/",
    # The engine's module, once the only one of its name.
    "structure_factors/": "qd/structure_factors/",
}

INCLUDE_RE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")', re.M)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    modules, _ = find_modules(root)
    # The old include root of a module was its directory name alone.
    by_dir = {m["dir_name"]: m["include"] for m in modules.values() if not m["program"]}
    names = {m["include"] for m in modules.values()}

    def rewrite(match):
        inc = match.group(2)
        for old, new in MOVED.items():
            if inc.startswith(old):
                return match.group(1) + new + inc[len(old):] + match.group(3)
        first = inc.split("/", 1)[0]
        if "/" not in inc or "/".join(inc.split("/")[:2]) in names:
            return match.group(0)
        if first in by_dir:
            return match.group(1) + by_dir[first] + inc[len(first):] + match.group(3)
        return match.group(0)

    changed = 0
    for path in source_files(root):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        new = INCLUDE_RE.sub(rewrite, text)
        if new != text:
            with open(path + ".tmp", "w", encoding="utf-8") as f:
                f.write(new)
            os.replace(path + ".tmp", path)
            changed += 1
    print(f"rewrite-includes: {changed} file(s) rewritten")
    return 0


if __name__ == "__main__":
    sys.exit(main())
