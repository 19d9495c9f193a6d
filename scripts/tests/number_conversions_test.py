#!/usr/bin/env python3
"""The number-conversion check on a small tree: a new conversion call is
named with its file and line, a commented one and one in a test are not,
and a listed call that is gone is named too."""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "..")))

import number_conversions  # noqa: E402


class NumberConversions(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp()
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return root

    def test_new_calls_are_named_and_listed_ones_counted(self):
        root = self.tree({
            "programs/p/read.cpp": "int a() {\n  return std::atoi(s);  // a count\n}\n"
                                   "double b() { return std::strtod(t, &e); }\n"
                                   "// std::stof(x) is not called\n",
            "programs/p/tests/read_test.cpp": "double c() { return std::stod(u); }\n",
            "platform/records/read_number.cpp": "float f() { return std::strtof(t, nullptr); }\n",
        })
        problems = number_conversions.faults(number_conversions.scan(root))
        text = "\n".join(problems)
        self.assertIn("programs/p/read.cpp: atoi at line 2", text)
        self.assertIn("programs/p/read.cpp: strtod at line 4", text)
        self.assertNotIn("stof", text)
        self.assertNotIn("read_test.cpp", text)
        self.assertNotIn("read_number.cpp: strtof", text)
        self.assertIn("read_number.cpp: the strtod listed here (1) is gone", text)


if __name__ == "__main__":
    unittest.main()
