#!/usr/bin/env python3
"""The function-length scan on the shapes of our code that a brace count gets
wrong: braces in literals and comments, default arguments and
constructors' initialisers in braces, tables at namespace level, lambdas and
local classes inside a body, operator(), members defined in a class, and
attributes before a name."""

import contextlib
import io
import os
import pathlib
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "..")))

import function_lengths  # noqa: E402

SOURCE = r'''#include <string>
#define OPEN {
namespace a::b {
namespace {
const char* Brace_Text = "{ not a body }";
const int Table[] = {
    1, 2,
    3};
}  // namespace

void Defaulted(int x, std::span<const float> f = {},
               bool d = true) {
  // a { in a comment
  char c = '{';
  auto l = [&](int y) {
    return y + 1;
  };
  struct Local {
    void Inside() {}
  };
}

struct Holder {
  int v = 0;
  Holder() : v{2} {
    v = 3;
  }
  int operator()(int i) const {
    return i;
  }
  bool operator==(const Holder& o) const { return v == o.v; }
};

__attribute__((target("avx2"), flatten)) int Wide(int k) {
  return k;
}

std::string Raw() {
  return R"x( } } )x";
}

int Holder_Value(const Holder& h) { return h.v; }
}  // namespace a::b

extern "C" const char* Suppressions() {
  return "";
}
'''

EXPECTED = [
    (11, "Defaulted", 11),
    (25, "Holder", 3),
    (28, "operator()", 3),
    (31, "operator==", 1),
    (34, "Wide", 3),
    (38, "Raw", 3),
    (42, "Holder_Value", 1),
    (45, "Suppressions", 3),
]


class Scan(unittest.TestCase):
    def test_functions_their_names_lines_and_lengths(self):
        with tempfile.TemporaryDirectory() as root:
            f = pathlib.Path(root) / "cases.cpp"
            f.write_text(SOURCE, encoding="utf-8")
            self.assertEqual(function_lengths.functions(f), EXPECTED)

    def test_a_long_function_is_named_and_an_exemption_must_be_used(self):
        with tempfile.TemporaryDirectory() as root:
            src = pathlib.Path(root) / "library" / "x"
            src.mkdir(parents=True)
            body = "\n".join("  ++n;" for _ in range(function_lengths.LIMIT))
            (src / "long.cpp").write_text("int Long(int n) {\n" + body + "\n  return n;\n}\n", encoding="utf-8")
            (src / "tests").mkdir()
            (src / "tests" / "long_test.cpp").write_text("int Long_Test(int n) {\n" + body + "\n}\n")
            saved = dict(function_lengths.EXEMPT)
            try:
                function_lengths.EXEMPT.clear()
                function_lengths.EXEMPT[("library/x/gone.cpp", "Gone")] = "a table"
                out = self.run_check(root)
            finally:
                function_lengths.EXEMPT.clear()
                function_lengths.EXEMPT.update(saved)
            self.assertIn("library/x/long.cpp:1:Long: 153 lines", out)
            self.assertIn("library/x/gone.cpp: Gone: exempt", out)
            self.assertNotIn("Long_Test", out)

    def run_check(self, root):
        buf = io.StringIO()
        with contextlib.redirect_stdout(buf):
            rc = function_lengths.main(["function_lengths.py", root])
        self.assertEqual(rc, 1)
        return buf.getvalue()


if __name__ == "__main__":
    unittest.main()
