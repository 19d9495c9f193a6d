#!/usr/bin/env python3
"""Tests of check-includes.py on small trees written for each case."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-includes.py")

# A clean tree: three library modules, a refinement module and a program.
BASE = {
    "library/common/CMakeLists.txt": "qs_module(vdl_common)\n",
    "library/common/text.hpp": "#pragma once\n#include <string>\n",
    "library/symmetry/CMakeLists.txt": "qs_module(vdl_symmetry DEPS vdl_common)\n",
    "library/symmetry/builder.hpp": '#pragma once\n#include "common/text.hpp"\n',
    "library/symmetry/builder.cpp": '#include "symmetry/builder.hpp"\n#include "internal.hpp"\n',
    "library/symmetry/internal.hpp": "#pragma once\n",
    "library/symmetry/tests/builder_test.cpp": '#include "symmetry/builder.hpp"\n#include "fixture.hpp"\n',
    "library/symmetry/tests/fixture.hpp": "#pragma once\n",
    "library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common)\n",
    "library/cell/metrics.cpp": '#include "common/text.hpp"\n',
    "refinement/codes/CMakeLists.txt": "qs_module(rf_codes DEPS vdl_symmetry vdl_cell)\n",
    "refinement/codes/codes.cpp": '#include "symmetry/builder.hpp"\n#include "cell/metrics.hpp"\n',
    "bench/CMakeLists.txt": "add_executable(b b.cpp)\ntarget_link_libraries(b PRIVATE vdl_cell benchmark::benchmark)\n",
    "bench/b.cpp": '#include <benchmark/benchmark.h>\n#include "cell/metrics.hpp"\n',
}


def run(changes):
    files = dict(BASE)
    files.update(changes)
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            if text is None:
                continue
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return p.returncode, p.stdout


class CheckIncludes(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run({})
        self.assertEqual(code, 0, out)

    def test_faults_are_reported(self):
        cases = [
            ("undeclared include",
             {"library/cell/metrics.cpp": '#include "common/text.hpp"\n#include "symmetry/builder.hpp"\n'},
             'library/cell/metrics.cpp:2: includes "symmetry/builder.hpp" of vdl_symmetry, which vdl_cell does not declare'),
            ("declared, never included",
             {"library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common\n  vdl_symmetry)\n"},
             "vdl_cell declares vdl_symmetry, which its files do not include"),
            ("upward include, declared",
             {"library/symmetry/CMakeLists.txt": "qs_module(vdl_symmetry DEPS vdl_common vdl_cell)\n",
              "library/symmetry/builder.cpp": '#include "cell/metrics.hpp"\n'},
             "vdl_symmetry (symmetry) includes vdl_cell (cell), a layer above it"),
            ("library includes refinement",
             {"library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common rf_codes)\n",
              "library/cell/metrics.cpp": '#include "common/text.hpp"\n#include "codes/codes.hpp"\n'},
             "vdl_cell (cell) includes rf_codes (refinement), a layer above it"),
            ("test includes an undeclared module",
             {"library/symmetry/tests/builder_test.cpp": '#include "cell/metrics.hpp"\n'},
             "which vdl_symmetry (with its TEST_LIBS) does not declare"),
            ("unused TEST_LIBS module",
             {"library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common TEST_LIBS vdl_symmetry gmock)\n"},
             "vdl_cell names vdl_symmetry in TEST_LIBS, which its tests do not include"),
            ("include path from the project root",
             {"library/cell/metrics.cpp": '#include "library/common/text.hpp"\n'},
             '"library/common/text.hpp" is neither beside the file nor in a module'),
            ("cycle within a layer",
             {"library/atoms/CMakeLists.txt": "qs_module(vdl_atoms DEPS vdl_bonds)\n",
              "library/atoms/a.cpp": '#include "bonds/b.hpp"\n',
              "library/bonds/CMakeLists.txt": "qs_module(vdl_bonds DEPS vdl_atoms)\n",
              "library/bonds/b.cpp": '#include "atoms/a.hpp"\n'},
             "dependency cycle: vdl_atoms -> vdl_bonds -> vdl_atoms"),
            ("program links a module it does not include",
             {"bench/CMakeLists.txt": "add_executable(b b.cpp)\ntarget_link_libraries(b PRIVATE vdl_cell vdl_symmetry)\n"},
             "b links vdl_symmetry, which its files do not include"),
        ]
        for what, changes, message in cases:
            with self.subTest(what):
                code, out = run(changes)
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)

    def test_test_libs_and_new_modules_are_accepted(self):
        code, out = run({
            "library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common TEST_LIBS vdl_symmetry)\n",
            "library/cell/tests/metrics_test.cpp": '#include "symmetry/builder.hpp"\n#include "common/text.hpp"\n',
            # A library module not yet placed in a layer sits above the named ones.
            "library/structure/CMakeLists.txt": "qs_module(vdl_structure DEPS vdl_cell)\n",
            "library/structure/atoms.cpp": '#include "cell/metrics.hpp"\n',
        })
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
