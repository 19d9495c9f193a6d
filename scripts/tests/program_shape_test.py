#!/usr/bin/env python3
"""A new program made by qs_program() in a small tree of its own: it builds,
its test runs the program and reads its data, and the tree passes
check-includes.py. The tree copies cmake/Module.cmake (with the source of
the tests' precompiled header and the HOME of their own) and nothing else."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

TREE = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(ProgramShape LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(QS_BUILD_TESTS ON)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
include(cmake/Module.cmake)
add_subdirectory(library/common)
add_subdirectory(programs/hello)
""",
    "library/common/CMakeLists.txt": "qs_module(vdl_common)\n",
    "library/common/text.hpp": '#pragma once\n#include <string>\nnamespace vdl {\nstd::string Shout(std::string s);\n}\n',
    "library/common/text.cpp": '#include "vdl/common/text.hpp"\n\n#include <cctype>\n\n'
                               'namespace vdl {\nstd::string Shout(std::string s) {\n'
                               '  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));\n'
                               '  return s;\n}\n}  // namespace vdl\n',
    "programs/hello/CMakeLists.txt": "add_subdirectory(greeting)\nqs_program(hello DEPS hello_greeting)\n",
    "programs/hello/greeting/CMakeLists.txt": "qs_module(hello_greeting DEPS vdl_common)\n",
    "programs/hello/greeting/greeting.hpp": '#pragma once\n#include <string>\nnamespace hello::greeting {\n'
                                            'std::string Greeting(const std::string& who);\n}\n',
    "programs/hello/greeting/greeting.cpp": '#include "hello/greeting/greeting.hpp"\n\n#include "vdl/common/text.hpp"\n\n'
                                            'namespace hello::greeting {\nstd::string Greeting(const std::string& who) '
                                            '{ return "Hello, " + vdl::Shout(who); }\n}  // namespace hello::greeting\n',
    "programs/hello/main.cpp": '#include <iostream>\n\n#include "hello/greeting/greeting.hpp"\n\n'
                               'int main(int argc, char** argv) {\n'
                               '  std::cout << hello::greeting::Greeting(argc > 1 ? argv[1] : "world") << "\\n";\n}\n',
    "programs/hello/tests/hello_test.cpp": '#include <gtest/gtest.h>\n\n#include <cstdio>\n#include <fstream>\n#include <string>\n\n'
                                           '#include "hello/greeting/greeting.hpp"\n\n'
                                           'TEST(Hello, ProgramAndModule) {\n'
                                           '  std::ifstream in(std::string(QS_TEST_DATA) + "/who.txt");\n'
                                           '  std::string who;\n  ASSERT_TRUE(std::getline(in, who));\n'
                                           '  EXPECT_EQ(hello::greeting::Greeting(who), "Hello, CRYSTAL");\n'
                                           '  FILE* p = popen((std::string(QS_PROGRAM_PATH) + " " + who).c_str(), "r");\n'
                                           '  ASSERT_NE(p, nullptr);\n  char line[64] = {};\n'
                                           '  ASSERT_NE(fgets(line, sizeof line, p), nullptr);\n  pclose(p);\n'
                                           '  EXPECT_STREQ(line, "Hello, CRYSTAL\\n");\n}\n',
    "programs/hello/tests/data/who.txt": "crystal\n",
}


class ProgramShape(unittest.TestCase):
    def test_new_program_builds_and_runs_its_test(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in TREE.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            os.makedirs(os.path.join(root, "cmake"))
            for name in ("Module.cmake", "test_pch.cpp", "test_home.cpp"):
                shutil.copy(os.path.join(ROOT, "cmake", name), os.path.join(root, "cmake"))
            build = os.path.join(root, "build")

            def step(*cmd):
                p = subprocess.run(cmd, capture_output=True, text=True)
                self.assertEqual(p.returncode, 0, " ".join(cmd) + "\n" + p.stdout + p.stderr)
                return p.stdout

            step("cmake", "-S", root, "-B", build, "-G", "Ninja")
            step("cmake", "--build", build)
            out = step("ctest", "--test-dir", build, "--output-on-failure")
            self.assertIn("Hello.ProgramAndModule", out)
            self.assertIn("100% tests passed", out)
            out = step(sys.executable, os.path.join(ROOT, "scripts", "check-includes.py"), root)
            self.assertIn("3 modules and programs", out)


if __name__ == "__main__":
    unittest.main()
