#!/usr/bin/python3
"""The build's suite folder is a whole one, as the installed suite's: every
file of the source tree's data/ is in <build>/data with the same bytes, and
the help pages and manuals the programs open are there beside them.

Usage: suite_folder_test.py <source folder> <build folder>"""
import filecmp
import os
import sys

# The help pages and manuals opened by name from the suite folder.
OPENED = [
    "Html/absentia.html",
    "Html/densyn.html",
    "Docs/Quandrel_Manual.pdf",
    "Docs/Manual_QD_Studio.pdf",
]


def main():
    source, build = (os.path.abspath(a) for a in sys.argv[1:3])
    data, suite = os.path.join(source, "data"), os.path.join(build, "data")
    faults = []
    for folder, _, files in os.walk(data):
        for name in files:
            relative = os.path.relpath(os.path.join(folder, name), data)
            made = os.path.join(suite, relative)
            if not os.path.isfile(made):
                faults.append("missing from the build's suite folder: " + relative)
            elif not filecmp.cmp(os.path.join(data, relative), made, shallow=False):
                faults.append("not as in data/: " + relative)
    faults += ["missing from the build's suite folder: " + p for p in OPENED
               if not os.path.isfile(os.path.join(suite, p))]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
