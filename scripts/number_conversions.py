#!/usr/bin/env python3
"""The numbers of the suite's input are converted by one routine: the
decimal reads of platform/records (read_number, the list-directed and
formatted reads) and the readers built on them (vdl::strings'
Read_Line_Values, Read_List_Line, Read_One_Value, Text_Values_Refusal,
GETNUM, FindFMT). This check fails on a call of a C or C++ conversion
(strtod, strtof, stof, atof, atoi, strtol, stoi, sscanf, from_chars, ...) in
the sources of the library, the platform, the engine and the programs that
is not one of the calls listed below with the reason it converts no input of
a user (or converts it by the same rule), so that a new reader cannot read
its numbers for itself and let through what the others refuse (1e-400 read
as 0, "1.5" taken as 1, "12abc" as 12).

What it does not cover: numbers taken from a stream (">>" on an
istringstream), digit loops of a reader's own, and the gfortran-faithful
records::Read_List and records::Read_Formatted called directly on input
(they take nan, infinity and numbers beyond the reals as gfortran does; a
reader of input uses the readers as written above them). Tests, test
helpers (testing/), benchmarks, fuzz drivers, examples and tools are not
scanned.

    scripts/number_conversions.py [<source tree>]
"""
import os
import re
import sys

SCANNED = ("library", "platform", "refinement", "programs", "plotter", "viewer", "maps", "editor")
SKIPPED_PARTS = {"tests", "testing"}
CALL = re.compile(r"\b(strtod|strtof|strtold|stof|stod|stold|atof|atoi|atol|atoll|strtol|strtoll|strtoul|"
                  r"strtoull|stoi|stol|stoll|stoul|stoull|sscanf|from_chars)\s*\(")

# (file, call) -> (count, why it reads no input of a user by a rule of its own)
ALLOWED = {
    ("platform/records/read_number.cpp", "from_chars"):
        (1, "the one routine: the plain fields of a record, the bits of the general read"),
    ("platform/records/read_number.cpp", "strtof"): (1, "the one routine: the correctly rounded conversion"),
    ("platform/records/read_number.cpp", "strtod"): (1, "the one routine: the correctly rounded conversion"),
    ("platform/records/format_numbers.cpp", "atoi"): (1, "the exponent of a number the writer formatted"),
    ("library/strings/findfmt.cpp", "from_chars"):
        (1, "FindFMT's plain numbers, checked to give the values of its general read"),
    ("library/random/uniform.cpp", "strtoll"): (1, "the seed of QUANDREL_SEED, an environment variable"),
    ("library/threads/pool.cpp", "strtol"): (1, "the count of QUANDREL_THREADS, an environment variable"),
    ("programs/laminar/listing/sequence.cpp", "strtoll"): (1, "the seed of LAMINAR_SEED, an environment variable"),
    ("library/magnetic/internal.cpp", "from_chars"): (1, "the suite's own magnetic database file"),
    ("library/magnetic/magnetic_database.cpp", "from_chars"): (1, "the suite's own magnetic database file"),
    ("programs/gmodalis/pir/reader.cpp", "from_chars"):
        (1, "the plain integers of the suite's irreps data; any other form goes to the list-directed read"),
    ("library/refinement_codes/molecule_equal.cpp", "stoi"): (1, "digits checked first, at most five"),
    ("library/bond_valence/maps.cpp", "atoi"): (1, "the valence digit of an ion of the species table"),
    ("refinement/console_main/command_line.cpp", "stoi"): (1, "the digits of -threads=N, at most four"),
    ("refinement/intensities/int_file.cpp", "atoi"): (1, "the repeat of an edit, digits checked first"),
    ("refinement/setup/initial_params.cpp", "stoi"): (1, "the digits of a label, at most nine"),
    ("programs/nanopair/job/text.cpp", "atoi"): (1, "the width of an edit the program writes"),
    ("programs/nanopair/fit/writer.cpp", "atoi"): (1, "the marker lines of the program's own template"),
    ("programs/laminar/input/parameters.cpp", "stoi"): (2, "the two-digit numbers of a parameter's name"),
    ("programs/laminar/input/parameters.cpp", "atoi"): (1, "the two-digit number of a parameter's name"),
    ("plotter/files/instruments.cpp", "stoi"): (1, "a folder name's three digits, checked first"),
    ("platform/kit/scripted.cpp", "stoi"): (1, "the acts of a script of the scripted view"),
    ("platform/kit/qt/qt_view.cpp", "atoi"): (3, "the model's own texts of spin boxes, sliders and bars"),
    ("platform/kit/saves.cpp", "strtod"): (2, "two texts of one line compared as numbers; no value is kept"),
}


def scan(root):
    found = {}
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_PARTS)
            for name in sorted(files):
                if not name.endswith((".cpp", ".hpp")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code = line.split("//", 1)[0]
                        for m in CALL.finditer(code):
                            found.setdefault((rel, m.group(1)), []).append(number)
    return found


def faults(found):
    out = []
    for key, lines in sorted(found.items()):
        allowed = ALLOWED.get(key, (0, ""))[0]
        if len(lines) > allowed:
            where = ", ".join(str(n) for n in lines)
            out.append(f"{key[0]}: {key[1]} at line {where}: convert the number through the suite's number "
                       f"routine (platform/records, vdl::strings), or list the call here with its reason")
    for key, (count, _) in sorted(ALLOWED.items()):
        if len(found.get(key, [])) < count:
            out.append(f"{key[0]}: the {key[1]} listed here ({count}) is gone: take it off the list")
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = faults(scan(root))
    for p in problems:
        print(p)
    if problems:
        return 1
    print("number-conversions: every conversion of the sources is the suite's or listed with its reason")
    return 0


if __name__ == "__main__":
    sys.exit(main())
