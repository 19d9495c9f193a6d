#!/usr/bin/env python3
"""The filesystem-call check on a small tree: a throwing call is named
with its file and line (over several lines too), one given an error_code
or a file_status is not, and neither is one in a comment, a string or a
test."""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "..")))

import filesystem_calls  # noqa: E402

SOURCE = """namespace fs = std::filesystem;
bool a(const fs::path& p) {
  std::error_code ec, other{};
  const fs::file_status st = fs::status(p, ec);
  if (fs::exists(st) || fs::is_directory(fs::symlink_status(p, other))) return true;
  // fs::exists(p) in a comment
  const char* t = "fs::remove(p)";
  return fs::exists(p) ||
         fs::is_regular_file(
             p);
}
void b(const fs::path& p, std::error_code& e) {
  fs::create_directories(p, e);
  for (const auto& x : fs::directory_iterator(p, e)) (void)x;
  for (fs::directory_iterator it(p, e), end; it != end; it.increment(e)) (void)it->is_directory();
  fs::rename(p, p / "x");
}
"""


class FilesystemCalls(unittest.TestCase):
    def test_throwing_calls_are_named_and_safe_ones_not(self):
        root = tempfile.mkdtemp()
        for rel, text in {"programs/p/files.cpp": SOURCE,
                          "programs/p/tests/files_test.cpp": "bool c() { return fs::exists(q); }\n"}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        found = sorted((line, what) for rel, line, what in filesystem_calls.scan(root))
        self.assertEqual(found, [(8, "exists"), (9, "is_regular_file"), (14, "a loop over a directory iterator"),
                                 (15, "directory entry is_directory"), (16, "rename")])


if __name__ == "__main__":
    unittest.main()
