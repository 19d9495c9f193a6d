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
    "library/symmetry/builder.hpp": '#pragma once\n#include "vdl/common/text.hpp"\n',
    "library/symmetry/builder.cpp": '#include "vdl/symmetry/builder.hpp"\n#include "vdl/symmetry/internal.hpp"\n',
    "library/symmetry/internal.hpp": "#pragma once\n",
    "library/symmetry/tests/builder_test.cpp": '#include "vdl/symmetry/builder.hpp"\n#include "fixture.hpp"\n',
    "library/symmetry/tests/fixture.hpp": "#pragma once\n",
    "library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common)\n",
    "library/cell/metrics.cpp": '#include "vdl/common/text.hpp"\n',
    "refinement/codes/CMakeLists.txt": "qs_module(rf_codes DEPS vdl_symmetry vdl_cell)\n",
    "refinement/codes/codes.cpp": '#include "vdl/symmetry/builder.hpp"\n#include "vdl/cell/metrics.hpp"\n',
    "bench/CMakeLists.txt": "add_executable(b b.cpp)\ntarget_link_libraries(b PRIVATE vdl_cell benchmark::benchmark)\n",
    "bench/b.cpp": '#include <benchmark/benchmark.h>\n#include "vdl/cell/metrics.hpp"\n',
}


# The GUI kit, for the cases of windowed code.
KIT = {
    "platform/kit/CMakeLists.txt": "qs_module(platform_kit)\n",
    "platform/kit/windows.hpp": "#pragma once\n",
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
             {"library/cell/metrics.cpp": '#include "vdl/common/text.hpp"\n#include "vdl/symmetry/builder.hpp"\n'},
             'library/cell/metrics.cpp:2: includes "vdl/symmetry/builder.hpp" of vdl_symmetry, which vdl_cell does not declare'),
            ("declared, never included",
             {"library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common\n  vdl_symmetry)\n"},
             "vdl_cell declares vdl_symmetry, which its files do not include"),
            ("upward include, declared",
             {"library/symmetry/CMakeLists.txt": "qs_module(vdl_symmetry DEPS vdl_common vdl_cell)\n",
              "library/symmetry/builder.cpp": '#include "vdl/cell/metrics.hpp"\n'},
             "vdl_symmetry (symmetry) includes vdl_cell (cell), a level above it"),
            ("library includes refinement",
             {"library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common rf_codes)\n",
              "library/cell/metrics.cpp": '#include "vdl/common/text.hpp"\n#include "qd/codes/codes.hpp"\n'},
             "vdl_cell (cell) includes rf_codes (refinement), a level above it"),
            ("test includes an undeclared module",
             {"library/symmetry/tests/builder_test.cpp": '#include "vdl/cell/metrics.hpp"\n'},
             "which vdl_symmetry (with its TEST_LIBS) does not declare"),
            ("unused TEST_LIBS module",
             {"library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common TEST_LIBS vdl_symmetry gmock)\n"},
             "vdl_cell names vdl_symmetry in TEST_LIBS, which its tests do not include"),
            ("include path from the project root",
             {"library/cell/metrics.cpp": '#include "library/common/text.hpp"\n'},
             '"library/common/text.hpp" is neither beside the file nor in a module'),
            ("cycle within a level",
             {"refinement/setup/CMakeLists.txt": "qs_module(rf_setup DEPS rf_cycles)\n",
              "refinement/setup/a.cpp": '#include "qd/cycles/b.hpp"\n',
              "refinement/cycles/CMakeLists.txt": "qs_module(rf_cycles DEPS rf_setup)\n",
              "refinement/cycles/b.cpp": '#include "qd/setup/a.hpp"\n'},
             "dependency cycle: rf_cycles -> rf_setup -> rf_cycles"),
            ("include without its layer",
             {"refinement/codes/codes.cpp": '#include "symmetry/builder.hpp"\n#include "vdl/cell/metrics.hpp"\n'},
             'refinement/codes/codes.cpp:1: "symmetry/builder.hpp" names no layer: include it as '
             '"vdl/symmetry/builder.hpp"'),
            ("include name repeated within a layer",
             {"programs/vdl/cell/CMakeLists.txt": "qs_module(vdl_other_cell DEPS vdl_common)\n",
              "programs/vdl/cell/c.cpp": '#include "vdl/common/text.hpp"\n'},
             "module directory 'vdl/cell' is also the module vdl_cell"),
            ("own header included without its module's name",
             {"library/symmetry/builder.cpp": '#include "vdl/symmetry/builder.hpp"\n#include "internal.hpp"\n'},
             'library/symmetry/builder.cpp:2: "internal.hpp" is a header of vdl_symmetry: include it as '
             '"vdl/symmetry/internal.hpp"'),
            ("library module in no level",
             {"library/structure/CMakeLists.txt": "qs_module(vdl_structure DEPS vdl_cell)\n",
              "library/structure/atoms.cpp": '#include "vdl/cell/metrics.hpp"\n'},
             "vdl_structure is in no level"),
            ("module declares a program",
             {"programs/hello/CMakeLists.txt": "qs_program(hello DEPS vdl_cell)\n",
              "programs/hello/main.cpp": '#include "vdl/cell/metrics.hpp"\n',
              "refinement/codes/CMakeLists.txt": "qs_module(rf_codes DEPS vdl_symmetry vdl_cell hello)\n"},
             "rf_codes names the program hello: a program is no module"),
            ("library module includes the kit",
             dict(KIT, **{"library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common platform_kit)\n",
                          "library/cell/metrics.cpp": '#include "vdl/common/text.hpp"\n'
                                                      '#include "platform/kit/windows.hpp"\n'}),
             'library/cell/metrics.cpp:2: includes "platform/kit/windows.hpp" of the GUI kit, which vdl_cell '
             'may not'),
            ("program's model includes the kit in its tests",
             dict(KIT, **{"programs/hello/CMakeLists.txt": "qs_program(hello DEPS hello_model)\n",
                          "programs/hello/main.cpp": '#include "hello/model/model.hpp"\n',
                          "programs/hello/model/CMakeLists.txt":
                              "qs_module(hello_model DEPS vdl_common TEST_LIBS platform_kit)\n",
                          "programs/hello/model/model.hpp": '#pragma once\n#include "vdl/common/text.hpp"\n',
                          "programs/hello/model/tests/t.cpp": '#include "platform/kit/windows.hpp"\n'}),
             "of the GUI kit, which hello_model may not"),
            ("the plotter's readers include the kit",
             dict(KIT, **{"plotter/files/CMakeLists.txt": "qs_module(plotter_files DEPS platform_kit)\n",
                          "plotter/files/openers.cpp": '#include "platform/kit/windows.hpp"\n'}),
             'plotter/files/openers.cpp:1: includes "platform/kit/windows.hpp" of the GUI kit, which plotter_files '
             'may not'),
            ("the plotter's readers include the kit in their tests",
             dict(KIT, **{"plotter/files/CMakeLists.txt": "qs_module(plotter_files TEST_LIBS platform_kit)\n",
                          "plotter/files/tests/t.cpp": '#include "platform/kit/windows.hpp"\n'}),
             "of the GUI kit, which plotter_files may not"),
            ("program links a module it does not include",
             {"bench/CMakeLists.txt": "add_executable(b b.cpp)\ntarget_link_libraries(b PRIVATE vdl_cell vdl_symmetry)\n"},
             "b links vdl_symmetry, which its files do not include"),
        ]
        for what, changes, message in cases:
            with self.subTest(what):
                code, out = run(changes)
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)

    def test_test_libs_programs_and_layers_are_accepted(self):
        code, out = run({
            "library/cell/CMakeLists.txt": "qs_module(vdl_cell DEPS vdl_common TEST_LIBS vdl_symmetry)\n",
            "library/cell/tests/metrics_test.cpp": '#include "vdl/symmetry/builder.hpp"\n#include "vdl/common/text.hpp"\n',
            # The same directory name in two layers.
            "refinement/cell/CMakeLists.txt": "qs_module(rf_cell DEPS vdl_cell)\n",
            "refinement/cell/c.cpp": '#include "vdl/cell/metrics.hpp"\n',
            # A program with a module of its own and its tests.
            "programs/hello/CMakeLists.txt": "qs_program(hello DEPS hello_model rf_codes TEST_LIBS vdl_cell)\n",
            "programs/hello/main.cpp": '#include "hello/model/model.hpp"\n#include "qd/codes/codes.hpp"\n',
            "programs/hello/tests/hello_test.cpp": '#include "hello/model/model.hpp"\n#include "vdl/cell/metrics.hpp"\n',
            "programs/hello/model/CMakeLists.txt": "qs_module(hello_model DEPS vdl_common)\n",
            "programs/hello/model/model.hpp": '#pragma once\n#include "vdl/common/text.hpp"\n',
        })
        self.assertEqual(code, 0, out)
        self.assertIn("check-includes: 7 modules and programs", out)

    def test_windowed_code_includes_the_kit(self):
        code, out = run(dict(KIT, **{
            # A program's main and its gui module; the model stays free of the kit.
            "programs/hello/CMakeLists.txt": "qs_program(hello DEPS hello_gui platform_kit)\n",
            "programs/hello/main.cpp": '#include "hello/gui/window.hpp"\n#include "platform/kit/windows.hpp"\n',
            "programs/hello/gui/CMakeLists.txt": "qs_module(hello_gui DEPS platform_kit vdl_cell)\n",
            "programs/hello/gui/window.hpp": '#pragma once\n#include "platform/kit/windows.hpp"\n'
                                             '#include "vdl/cell/metrics.hpp"\n',
            # The windowed side of a library module, at that module's level.
            "library/cell/gui/CMakeLists.txt": "qs_module(vdl_cell_gui DEPS vdl_cell platform_kit)\n",
            "library/cell/gui/boxes.cpp": '#include "vdl/cell/metrics.hpp"\n#include "platform/kit/windows.hpp"\n',
            # A windowed application folder.
            "plotter/window/CMakeLists.txt": "qs_module(plotter_window DEPS platform_kit)\n",
            "plotter/window/w.cpp": '#include "platform/kit/windows.hpp"\n',
            # The plotter's readers have their dialogs in a gui module of their own.
            "plotter/files/CMakeLists.txt": "qs_module(plotter_files DEPS vdl_cell)\n",
            "plotter/files/openers.cpp": '#include "vdl/cell/metrics.hpp"\n',
            "plotter/files/gui/CMakeLists.txt": "qs_module(plotter_files_gui DEPS plotter_files platform_kit)\n",
            "plotter/files/gui/openers.cpp": '#include "plotter/files/openers.hpp"\n'
                                             '#include "platform/kit/windows.hpp"\n',
            "plotter/files/openers.hpp": "#pragma once\n",
        }))
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
