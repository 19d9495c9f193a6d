#!/usr/bin/env python3
"""No call of std::filesystem that can throw is left in the sources: a
failure the system gives (a loop of symbolic links, a folder that may not
be searched, a name too long) goes back to the caller as an error_code,
which says why, never as an exception that ends the program. This check
fails on a call of a throwing function of std::filesystem (fs:: or
std::filesystem::) whose last argument is no std::error_code declared in
its file, on a test of a file_status (exists, is_directory, ...) given
anything but a file_status, on a directory entry asked without an
error_code and on a loop over a directory iterator (whose step throws).

What it does not cover: calls found by argument-dependent lookup alone
(exists(p) unqualified), and the members of a path (which throw nothing
but bad_alloc). Tests, test helpers (testing/), benchmarks, fuzz drivers,
examples and tools are not scanned.

    scripts/filesystem_calls.py [<source tree>]
"""
import os
import pathlib
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import function_lengths  # noqa: E402

SCANNED = ("library", "platform", "refinement", "programs", "plotter", "viewer", "maps", "editor")
SKIPPED_PARTS = {"tests", "testing", "bench", "fuzz"}

# Every free function of std::filesystem that throws filesystem_error and
# has an overload taking an error_code.
THROWING = {
    "absolute", "canonical", "weakly_canonical", "relative", "proximate", "copy", "copy_file",
    "copy_symlink", "create_directory", "create_directories", "create_hard_link", "create_symlink",
    "create_directory_symlink", "current_path", "equivalent", "file_size", "hard_link_count",
    "is_empty", "last_write_time", "permissions", "read_symlink", "remove", "remove_all", "rename",
    "resize_file", "space", "status", "symlink_status", "temp_directory_path",
    "directory_iterator", "recursive_directory_iterator",
}
# Those that also take a file_status, and then throw nothing.
STATUS_TESTS = {
    "exists", "is_block_file", "is_character_file", "is_directory", "is_fifo", "is_other",
    "is_regular_file", "is_socket", "is_symlink",
}
CALL = re.compile(r"\b(?:fs|std::filesystem)::(\w+)\s*\(")
ITERATED = re.compile(r":\s*(?:fs|std::filesystem)::(?:recursive_)?directory_iterator\s*\(")
ENTRY = re.compile(r"(?:\.|->)(is_regular_file|is_directory|is_symlink|is_other|is_fifo|is_socket|"
                   r"is_block_file|is_character_file|file_size|hard_link_count|last_write_time|"
                   r"symlink_status|refresh)\(\s*\)")
ERROR_CODE = re.compile(r"\berror_code\s*&?\s*(\w+)((?:\s*(?:\{\s*\})?\s*,\s*\w+)*)")
FILE_STATUS = re.compile(r"\bfile_status\s*&?\s*(\w+)")


def arguments(code, start):
    """The top-level arguments of the call whose "(" is at start."""
    depth, args, here = 0, [], start + 1
    for i in range(start, len(code)):
        ch = code[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                args.append(code[here:i])
                break
        elif ch == "," and depth == 1:
            args.append(code[here:i])
            here = i + 1
    return [a.strip() for a in args if a.strip()]


def declared(code, pattern):
    names = set()
    for m in pattern.finditer(code):
        names.add(m.group(1))
        if m.lastindex and m.lastindex >= 2 and m.group(2):
            names.update(re.findall(r"\w+", re.sub(r"\{\s*\}", "", m.group(2))))
    return names


def scan_text(code):
    """(line, what) of each throwing call in the code."""
    found = []
    codes = declared(code, ERROR_CODE)
    statuses = declared(code, FILE_STATUS)

    def line_of(pos):
        return code.count("\n", 0, pos) + 1

    for m in CALL.finditer(code):
        name = m.group(1)
        if name not in THROWING and name not in STATUS_TESTS:
            continue
        args = arguments(code, m.end() - 1)
        last = args[-1] if args else ""
        if last in codes:
            continue
        if name in STATUS_TESTS and len(args) == 1 and (last in statuses or re.search(r"status\s*\(", last)):
            continue
        if name in ("directory_iterator", "recursive_directory_iterator") and not args:
            continue  # the end of a listing
        found.append((line_of(m.start()), name))
    for m in ITERATED.finditer(code):
        found.append((line_of(m.start()), "a loop over a directory iterator"))
    for m in ENTRY.finditer(code):
        found.append((line_of(m.start()), "directory entry " + m.group(1)))
    return found


def scan(root):
    found = []
    for path, rel in function_lengths.sources(pathlib.Path(root), SCANNED, SKIPPED_PARTS):
        code = function_lengths.blank(path.read_text(encoding="utf-8", errors="replace"))
        found.extend((rel, line, what) for line, what in scan_text(code))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = scan(root)
    for rel, line, what in found:
        print(f"{rel}:{line}: {what} can throw: give it a std::error_code and say the reason it holds")
    if found:
        return 1
    print("filesystem-calls: every call of std::filesystem in the sources takes an error_code")
    return 0


if __name__ == "__main__":
    sys.exit(main())
