#!/usr/bin/env python3
"""The sweep's own rules: the changed lines it writes (each form, where a
file of fixed columns has the room, the records and their blank and
repeated lines, the H-M symbols), the lines it samples, its verdicts on the
forms with rules of their own, the jobs it runs once, and the start of a
program once for many runs (start_once, given the build folder).

    sweep_test.py [build folder]
"""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "..", "sweep")))

import jobs  # noqa: E402
import sweep  # noqa: E402

BUILD = None


def job(fixed=()):
    return jobs.Job("j", "p", [], fixed=fixed)


def changed(mutants, form):
    return [(m.line, m.new, m.value) for m in mutants if m.form == form]


class Forms(unittest.TestCase):
    TEXT = "title 2\n! a comment 5\n  12   0.5\nSPGR P n m a\n"

    def test_each_form_of_a_free_file(self):
        ms = sweep.mutants_of(job(), "f.dat", self.TEXT)
        words = changed(ms, sweep.WORD_FORM)
        # Every number, comments too, in each of the values.
        self.assertEqual(len(words), 4 * len(sweep.NOT_NUMBERS))
        self.assertIn((3, ("  1,5   0.5",), "1,5"), words)
        self.assertEqual(changed(ms, sweep.UNDERFLOW_FORM)[1], (2, ("! a comment 1e-400",), "1e-400"))
        # Whole numbers alone take a fraction and a value past the integers.
        self.assertEqual([m[:2] for m in changed(ms, sweep.FRACTION_FORM)],
                         [(1, ("title 2.4",)), (2, ("! a comment 5.4",)), (3, ("  12.4   0.5",))])
        self.assertEqual(len(changed(ms, sweep.RANGE_FORM)), 3)
        # The records (not the comment): a blank line before each and after
        # the last, each written twice, with tabs and with commas.
        self.assertEqual([m[:2] for m in changed(ms, sweep.BLANK_FORM)],
                         [(1, ("", "title 2")), (3, ("", "  12   0.5")), (3, ("  12   0.5", ""))])
        self.assertEqual([m[:2] for m in changed(ms, sweep.REPEAT_FORM)],
                         [(1, ("title 2", "title 2")), (3, ("  12   0.5", "  12   0.5"))])
        self.assertEqual([m[:2] for m in changed(ms, sweep.TAB_FORM)],
                         [(1, ("title \t2",)), (3, (" \t12  \t0.5",))])
        self.assertEqual([m[:2] for m in changed(ms, sweep.COMMA_FORM)], [(3, ("  12,  0.5",))])
        self.assertEqual(changed(ms, sweep.SEPARATED_FORM), [])
        self.assertEqual(changed(ms, sweep.SYMBOL_FORM), [(4, ("SPGR P -n m a",), "P -n m a")])

    def test_fixed_columns_keep_their_columns(self):
        ms = sweep.mutants_of(job(fixed=["f.dat"]), "f.dat", "   7  12\n 3 4\n")
        # A wider value takes the blanks before it, and is not written
        # where there are none.
        self.assertEqual([m[:2] for m in changed(ms, sweep.FRACTION_FORM)], [(1, (" 7.4  12",)), (1, ("   712.4",))])
        self.assertEqual([m[:2] for m in changed(ms, sweep.RANGE_FORM)], [])
        self.assertIn((1, ("  07  12",), "07"), changed(ms, sweep.WORD_FORM))
        self.assertEqual([m[:2] for m in changed(ms, sweep.TAB_FORM)], [(1, ("  \t7 \t12",))])
        self.assertEqual([m[:2] for m in changed(ms, sweep.SEPARATED_FORM)], [(1, ("   7 12",))])

    def test_symbols_and_line_ends(self):
        cases = [("_symmetry_space_group_name_H-M 'P 1 21/c 1'", "_symmetry_space_group_name_H-M 'P +-1 21/c 1'"),
                 ("SPGR  P -1", "SPGR  P +-1"),
                 ("P 42/m n m               <--Space group symbol", "P +-42/m n m               <--Space group symbol"),
                 ("SPGR C", None)]
        for line, want in cases:
            with self.subTest(line=line):
                got = sweep.signed_symbol(line)
                self.assertEqual(got[0] if got else None, want)
        ms = sweep.mutants_of(job(), "f.dat", "1 2\r\n3 4\r\n")
        self.assertEqual(changed(ms, sweep.BLANK_FORM)[0][1], ("\r", "1 2\r"))
        self.assertTrue(all(n.endswith("\r") for m in ms for n in m.new))

    def test_rows_of_a_kind_are_sampled_the_same_every_time(self):
        lines = ["head"] + [f"{i} {i * 2}" for i in range(50)] + ["END 1", "O1 0.1", "O2 0.2", "C7A 0.3"]
        self.assertEqual(sweep.sampled_lines(lines), [0, 1, 50, 51, 52, 54])
        self.assertEqual(sweep.sampled_lines(lines, 2), [0, 1, 2, 50, 51, 52, 53, 54])
        # The numbers of the first and last row of a kind are changed; the
        # second row has its blank line before it (one between records).
        ms = sweep.mutants_of(job(), "f.dat", "\n".join(lines))
        self.assertEqual(sorted({m.line for m in ms if m.form == sweep.WORD_FORM}), [2, 51, 52, 53, 55])
        self.assertEqual(sorted({m.line for m in ms if m.form == sweep.REPEAT_FORM}), [2, 3, 51, 52, 53, 54, 55])
        self.assertEqual(sweep.probe_text("a 1 2.5e3\n7"), "a abc abc\nabc")


class New_Forms(unittest.TestCase):
    TEXT = "CELL 8.48 5.39 6.95 90 90 90\n  12   0.5000\nSPGR P n m a\n"

    def test_the_forms_of_keywords_bounds_and_edge_values(self):
        ms = sweep.mutants_of(job(), "f.dat", self.TEXT)
        # Each real, and no whole number, at the edges of a real's range.
        extremes = changed(ms, sweep.EXTREME_FORM)
        self.assertIn((1, ("CELL -1e38 5.39 6.95 90 90 90",), "-1e38"), extremes)
        self.assertIn((2, ("  12   1e-38",), "1e-38"), extremes)
        self.assertFalse([e for e in extremes if e[1][0].startswith("  1e")])
        # The first two neighbours that rise, the other way round.
        self.assertEqual(changed(ms, sweep.ORDER_FORM), [(1, ("CELL 8.48 6.95 5.39 90 90 90",), "6.95")])
        # A keyword's line twice, its first number another value in the
        # copy; a no-break space after each keyword.
        self.assertEqual(changed(ms, sweep.KEYWORD_FORM),
                         [(1, ("CELL 8.48 5.39 6.95 90 90 90", "CELL 18.48 5.39 6.95 90 90 90"), "18.48")])
        self.assertEqual([m.new for m in ms if m.form == sweep.NBSP_FORM],
                         [("CELL\u00a08.48 5.39 6.95 90 90 90",), ("SPGR\u00a0P n m a",)])
        # In fixed columns a shorter value keeps the columns after it.
        fixed = changed(sweep.mutants_of(job(fixed=["f.dat"]), "f.dat", self.TEXT), sweep.EXTREME_FORM)
        self.assertIn((2, ("  12     1e38",), "1e38"), fixed)

    def test_the_whole_file_with_cr_ends_and_in_utf16(self):
        ms = {m.form: m for m in sweep.mutants_of(job(), "f.dat", "a 1\r\nb 2\n")}
        self.assertEqual(ms[sweep.CR_FORM].data("a 1\r\nb 2\n"), b"a 1\rb 2\r")
        self.assertEqual(ms[sweep.UTF16_FORM].data("a 1\n"), b"\xff\xfea\x00 \x001\x00\n\x00")
        # A file without a number gets them too; one of a line has no line
        # ends to change.
        self.assertEqual([m.form for m in sweep.file_mutants("f.buf", "x.dat\n")], [sweep.UTF16_FORM])


def outcome(status, screen="", outputs=None):
    o = sweep.Outcome(status, screen, dict(outputs or {}))
    o.outputs.setdefault(sweep.SCREEN, screen.encode())
    return o


class Every_Kth(unittest.TestCase):
    def test_every_kth_run_of_a_pair_and_at_least_one(self):
        runs = list(range(10))
        cases = [(1, 0, runs), (4, 0, [0, 4, 8]), (4, 1, [1, 5, 9]), (4, 7, [3, 7]), (32, 5, [5]), (32, 12, [2])]
        for k, pair, want in cases:
            with self.subTest(k=k, pair=pair):
                self.assertEqual(sweep.every_kth(runs, k, pair), want)


class Parts(unittest.TestCase):
    def test_a_group_is_cut_into_parts_that_make_every_run(self):
        with tempfile.TemporaryDirectory() as root:
            table = []
            for name, lines, seconds in (("big", 40, 1), ("a", 1, None), ("b", 1, None), ("c", 1, None)):
                with open(os.path.join(root, name + ".dat"), "w") as f:
                    f.write("".join(f"{i} {i}.5 x{i}\n" for i in range(lines)))
                j = jobs.Job(name, "p", [name + ".dat"], group="g")
                j.seconds = seconds
                table.append(j)
            sweep.PARTS["g"] = 3
            try:
                cut = sweep.parts(table, root)["g"]
            finally:
                del sweep.PARTS["g"]
            self.assertEqual(len(cut), 3)
            shares = sorted(item for _, items in cut for item in items)
            # The job of a time of its own, the most runs by far, is cut
            # into shares of different parts; the others go whole.
            big = [s for s in shares if s[0] == "big"]
            self.assertGreater(len(big), 1)
            self.assertEqual(big, [("big", k, len(big)) for k in range(1, len(big) + 1)])
            self.assertEqual([s for s in shares if s[0] != "big"], [("a", 1, 1), ("b", 1, 1), ("c", 1, 1)])
            self.assertTrue(all(len([i for i in items if i[0] == "big"]) <= 1 for _, items in cut))


class Verdicts(unittest.TestCase):
    CLEAN = outcome(0, "done\n", {"r.out": b"x 1\ny 2\n"})

    def mutant(self, form, value, was="1", line=1, lines=(1,)):
        return sweep.Mutant("f.dat", form, line, ["a " + value], value, was, 2, lines, (2, 3))

    def test_a_fraction_that_changes_nothing_where_the_whole_number_changes_the_run(self):
        m = self.mutant(sweep.FRACTION_FORM, "1.4")
        same, other = outcome(0, "done\n", {"r.out": b"x 1\ny 2\n"}), outcome(0, "done\n", {"r.out": b"x 1\ny 3\n"})
        self.assertIn("fraction was dropped", sweep.verdict(job(), self.CLEAN, m, same, "a 1.4", lambda v: other))
        # A field that changes nothing but its echo, or a real field that
        # reads it.
        echo = outcome(0, "done\n", {"r.out": b"x 2\ny 2\n"})
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, m, same, "a 1.4", lambda v: echo))
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, m, other, "a 1.4", lambda v: other))

    def test_the_forms_with_rules_of_their_own(self):
        changed_run = outcome(0, "done\n", {"r.out": b"x 0\ny 2\n"})
        said = outcome(0, "done\nf.dat, line 1: 1e-400 read as 0\n", {"r.out": b"x 0\ny 2\n"})
        refused_later = outcome(1, "f.dat: no end of the list at line 7\n")
        refused_nameless = outcome(1, "something is wrong\n")
        cases = [
            (self.mutant(sweep.UNDERFLOW_FORM, "1e-400"), changed_run, "exit 0 and r.out"),
            (self.mutant(sweep.UNDERFLOW_FORM, "1e-400"), said, None),
            (self.mutant(sweep.RANGE_FORM, sweep.PAST_INTEGERS), changed_run, None),
            (self.mutant(sweep.WORD_FORM, "abc"), changed_run, "exit 0 and r.out"),
            # A blank line: passed over (an output's blank lines aside), or
            # refused at a line from it on, no field named.
            (self.mutant(sweep.BLANK_FORM, "", lines=range(1, 9)), outcome(0, "done\n", {"r.out": b"x 1\n\ny 2\n"}),
             None),
            (self.mutant(sweep.BLANK_FORM, "", lines=range(1, 9)), refused_later, None),
            (self.mutant(sweep.REPEAT_FORM, "", lines=range(1, 9)), refused_nameless, "without naming the file, line"),
            (self.mutant(sweep.WORD_FORM, "abc"), outcome(1, "f.dat, line 1: 'abc' is no number\n"), None),
            (self.mutant(sweep.WORD_FORM, "abc"), outcome(1, "f.dat, line 1: no number\n"), "naming the field"),
        ]
        for m, o, want in cases:
            with self.subTest(form=m.form, screen=o.screen):
                got = sweep.verdict(job(), self.CLEAN, m, o, "a " + m.value, lambda v: None)
                if want is None:
                    self.assertIsNone(got)
                else:
                    self.assertIn(want, got or "")

    def test_no_number_written_at_exit_0_and_the_new_forms(self):
        m = self.mutant(sweep.EXTREME_FORM, "1e38")
        read = outcome(0, "done\n", {"r.out": b"x 1e38\ny 2\n"})
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, m, read, "a 1e38", lambda v: None))
        for out in (b"x NaN 1\ny 2\n", b"x -Infinity\ny 2\n", b"x 1.0 ******** 2.0\ny 2\n", b"x inf\n"):
            with self.subTest(out=out):
                got = sweep.verdict(job(), self.CLEAN, m, outcome(0, "done\n", {"r.out": out}), "a 1e38",
                                    lambda v: None)
                self.assertIn("no number written: r.out", got or "")
        # Asterisks of a banner, or as many as the clean run writes, are no
        # field; a "nan" written in the input and quoted back is its echo.
        banner = outcome(0, "done\n", {"r.out": b"x 1\n ******** Phase 1 ********\n"})
        self.assertIsNone(sweep.non_numbers(self.CLEAN, banner))
        self.assertIsNone(sweep.non_numbers(None, self.CLEAN))
        # A mark the output's own text names ("or ** when none is close") is
        # a field's word; other asterisks among the numbers stay a fault.
        note = b"a note: the number of a peak, or ** when none is close\n"
        marked = outcome(0, "done\n", {"r.out": note + b"Pk_6 ** 0.4106 0.2500\n"})
        self.assertIsNone(sweep.non_numbers(self.CLEAN, marked))
        wide = outcome(0, "done\n", {"r.out": note + b"Pk_6 1 ****** 0.2500\n"})
        self.assertIn("r.out", sweep.non_numbers(self.CLEAN, wide) or "")
        framed = outcome(0, "done\n", {"r.out": b" ** Phase 1 **\nPk_6 1 ** 0.2500\n"})
        self.assertIn("r.out", sweep.non_numbers(self.CLEAN, framed) or "")
        echo = self.mutant(sweep.WORD_FORM, "nan")
        self.assertIsNone(sweep.non_numbers(self.CLEAN, outcome(0, "", {"r.out": b"line: a nan\n"}), echo))
        # Bounds in the wrong order: read, or refused naming either.
        order = self.mutant(sweep.ORDER_FORM, "2", was="1")
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, order, read, "a 2 1", lambda v: None))
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, order, outcome(1, "f.dat, line 1: the low bound 1 is "
                                                                           "above the high one\n"), "a 2 1",
                                        lambda v: None))
        # A no-break space: read as the blank, or refused naming it.
        nbsp = sweep.Mutant("f.dat", sweep.NBSP_FORM, 1, ["a\u00a01"], "\u00a0", " ", 1, [1])
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, nbsp, self.CLEAN, "a\u00a01", lambda v: None))
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, nbsp, outcome(1, "f.dat, line 1: unknown keyword a "
                                                                          "followed by U+00A0\n"), "a\u00a01",
                                        lambda v: None))
        self.assertIn("field", sweep.verdict(job(), self.CLEAN, nbsp, outcome(1, "f.dat, line 1: unknown keyword\n"),
                                             "a\u00a01", lambda v: None))
        # A whole file: read by its lines (its results' line ends aside), or
        # refused naming it.
        cr = sweep.Mutant("f.dat", sweep.CR_FORM, 1, [], "", "", 0, [1])
        quoted = outcome(0, "done\n", {"r.out": b"x 1\ry 2\r"})
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, cr, quoted, "a 1", lambda v: None))
        one_line = outcome(0, "done\n", {"r.out": b"x 1\n"})
        self.assertIn("exit 0 and r.out", sweep.verdict(job(), self.CLEAN, cr, one_line, "a 1", lambda v: None))
        utf16 = sweep.Mutant("f.dat", sweep.UTF16_FORM, 1, [], "", "", 0, [1])
        self.assertIsNone(sweep.verdict(job(), self.CLEAN, utf16, outcome(1, "f.dat is in UTF-16\n"), "a 1",
                                        lambda v: None))
        self.assertIn("naming the file", sweep.verdict(job(), self.CLEAN, utf16, outcome(1, "bad encoding\n"),
                                                       "a 1", lambda v: None))

    def test_a_keyword_given_twice_is_refused_or_adds_a_line(self):
        m = sweep.Mutant("f.dat", sweep.KEYWORD_FORM, 1, ["a 1", "a 2"], "2", "1", 2, [1, 2, 3], (2, 3))
        second = outcome(0, "done\n", {"r.out": b"x 1\ny 5\n"})
        both = outcome(0, "done\n", {"r.out": b"x 1\ny 7\n"})
        cases = [
            # The first taken, where the second value alone changes the run.
            (self.CLEAN, second, "the second, '2', passed over"),
            # The second taken in place of the first.
            (second, second, "the first, '1', passed over"),
            # A line of a table given twice adds one; a value that changes
            # nothing; a refusal naming a line of the two.
            (both, second, None), (self.CLEAN, self.CLEAN, None),
            (outcome(1, "f.dat, line 2: a stands twice (line 1 gives it already)\n"), second, None),
            (outcome(1, "a given twice\n"), second, "without naming the file, line"),
        ]
        for o, alone, want in cases:
            with self.subTest(run=o.outputs, screen=o.screen):
                got = sweep.verdict(job(), self.CLEAN, m, o, "a 1\na 2", lambda v: alone)
                if want is None:
                    self.assertIsNone(got)
                else:
                    self.assertIn(want, got or "")

    def test_a_job_whose_runs_are_another_s_runs_once(self):
        with tempfile.TemporaryDirectory() as root:
            for name in ("a", "b"):
                os.mkdir(os.path.join(root, name))
                with open(os.path.join(root, name, "x.cif"), "w") as f:
                    f.write("data_x\n_cell_length_a 5\n")
            a = jobs.Job("a/x.cif", "importa", ["a/x.cif"], ["x.cif"])
            b = jobs.Job("b/x.cif", "importa", ["b/x.cif"], ["x.cif"])
            c = jobs.Job("c", "importa", ["b/x.cif"], ["x.cif", "more"])
            kept, twins = sweep.without_twins([a, b, c], root)
            self.assertEqual([j.name for j in kept], ["a/x.cif", "c"])
            self.assertEqual(twins, [("b/x.cif", "a/x.cif")])

    def test_a_known_fault_falls_under_its_entry_alone(self):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, "known.txt")
            with open(path, "w") as f:
                f.write("# a comment\n\ngmodalis gmodalis/* *.smb repeat fault to mend: the dialogue reader\n"
                        "qd2k qd2k/a a.pcr * not a fault: the pcr reader\n")
            known = sweep.known_faults(path)
            cases = [("gmodalis", "gmodalis/fe", "fe.smb", sweep.REPEAT_FORM, 0),
                     ("gmodalis", "gmodalis/fe", "fe.smb", sweep.BLANK_FORM, None),
                     ("gmodalis", "gmodalis/fe", "fe.sm", sweep.REPEAT_FORM, None),
                     ("modalis", "gmodalis/fe", "fe.smb", sweep.REPEAT_FORM, None),
                     ("qd2k", "qd2k/a", "a.pcr", sweep.TAB_FORM, 1), ("qd2k", "qd2k/ab", "a.pcr", sweep.TAB_FORM, None)]
            for program, name, file, form, want in cases:
                with self.subTest(program=program, job=name, file=file, form=form):
                    m = sweep.Mutant(file, form, 1, ["x"], "x", "1", 0, [1])
                    self.assertEqual(sweep.known_entry(known, jobs.Job(name, program, []), m), want)
            # An entry without its reason, or of a form the sweep has not.
            for bad in ("qd2k qd2k/a a.pcr tab\n", "qd2k qd2k/a a.pcr wrong a reason\n",
                        "qd2k qd2k/a a.pcr tab a reason of no kind\n"):
                with open(path, "w") as f:
                    f.write(bad)
                with self.assertRaises(SystemExit):
                    sweep.known_faults(path)
        # The committed list reads.
        sweep.known_faults(sweep.KNOWN_FAULTS)


class Page_Kinds(unittest.TestCase):
    """The kinds of file a program's page says it reads are found on the
    page; one that no job carries fails the check, naming page and kind."""

    def test_a_kind_a_page_says_its_program_reads_needs_a_job(self):
        with tempfile.TemporaryDirectory() as root:
            for name, text in {
                    "programs/tabler/CMakeLists.txt": "qs_program(tabler)\n",
                    "docs/tabler.md": "# tabler\n\nIt reads a table (`.tbl`) or\na list `x.lst`. It writes "
                                      "`x.out`. The run opens `.tbl` files and writes `.sum` files.\n",
                    "docs/conventions.md": "Every program reads `.any`.\n"}.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as f:
                    f.write(text)
            found = jobs.page_kinds(root)
            self.assertEqual(sorted(found), ["tabler"])
            self.assertEqual(sorted(found["tabler"]), [".lst", ".tbl"])
            self.assertEqual(found["tabler"][".tbl"][0], "docs/tabler.md")
            table = [jobs.Job("t", "tabler", ["a.tbl"])]
            missing, _ = jobs.kinds_without_job(root, table)
            self.assertEqual([(page, program, kind) for page, program, kind, _ in missing],
                             [("docs/tabler.md", "tabler", ".lst")])
        # The committed list reads, and the pages' kinds all have a job.
        source = os.path.normpath(os.path.join(HERE, "..", ".."))
        missing, left_over = jobs.kinds_without_job(source, jobs.jobs(source))
        self.assertEqual(missing, [])
        self.assertEqual(left_over, [])


class Found_Jobs(unittest.TestCase):
    """A new example's README line is a job, and the files its run opens to
    read are those it tries: a new program and file kind enter without an
    edit of the sweep."""

    def tree(self, root):
        for name, text in {
                "programs/tabler/CMakeLists.txt": "qs_program(tabler DEPS vdl_strings TEST_LIBS platform_records)\n",
                "programs/viewer/CMakeLists.txt": "qs_program(viewer GUI DEPS platform_kit_qt)\n",
                "examples/tables/README.md": "# Tables\n\n    cp -r examples/tables /tmp/t && cd /tmp/t\n"
                                             "    tabler cells.tbl    # about 1 s\n    viewer cells.tbl\n"
                                             "    sed -i s/1.5/2.5/ cells.tbl\n    QS_SEED=3 tabler cells.tbl < keys.txt\n",
                "examples/tables/cells.tbl": "cell 1.5 2.0\n",
                "examples/tables/keys.txt": "y\n",
                "examples/tables/unread.tbl": "cell 7 8\n"}.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as f:
                f.write(text)

    def test_each_program_line_of_a_readme_is_a_job(self):
        with tempfile.TemporaryDirectory() as root:
            self.tree(root)
            found = jobs.example_jobs(root)
            self.assertEqual([(j.program, j.args, j.stdin, j.env) for j in found], [
                ("tabler", ["cells.tbl"], None, {}),
                ("viewer", ["-scripted", "cells.tbl", "-script=" + jobs.EMPTY_SCRIPT], None, {}),
                ("tabler", ["cells.tbl"], "keys.txt", {"QS_SEED": "3"})])
            self.assertEqual(found[0].seconds, 1)
            self.assertEqual(sorted(d for _, d in found[0].files), ["cells.tbl", "keys.txt", "unread.tbl"])
            # The edit of the lines before it, and those lines as its steps.
            self.assertEqual(found[2].inputs(root)["cells.tbl"], b"cell 2.5 2.0\n")
            self.assertEqual([s.program for s in found[2].steps], ["tabler", "viewer"])

    def test_the_files_a_run_opens_to_read_are_tried(self):
        if not BUILD:
            self.skipTest("needs the build folder")
        with tempfile.TemporaryDirectory() as root:
            self.tree(root)
            build = os.path.join(root, "build")
            program = os.path.join(build, "programs", "tabler", "tabler")
            os.makedirs(os.path.dirname(program))
            with open(program, "w") as f:
                f.write("#!/bin/sh\nread word < cells.tbl; echo \"$word\"; echo seen > seen.txt\n")
            os.chmod(program, 0o755)
            os.makedirs(os.path.join(build, "sweep"))
            os.symlink(os.path.join(os.path.abspath(BUILD), "sweep", "start_once.so"),
                       os.path.join(build, "sweep", "start_once.so"))
            table = jobs.example_jobs(root)[:1]
            # A script is started afresh (a server forks a program's main),
            # preloaded for its record all the same.
            os.environ["QS_SWEEP_AFRESH"] = "1"
            with tempfile.TemporaryDirectory() as scratch:
                ctx = sweep.Context(root, build, scratch, table)
                del os.environ["QS_SWEEP_AFRESH"]
                sweep.SHARED["ctx"] = ctx
                try:
                    clean = sweep.timed_clean(0)
                finally:
                    sweep.close_servers(ctx)
            self.assertEqual(clean.status, 0)
            self.assertEqual(clean.read & {"cells.tbl", "unread.tbl", "keys.txt"}, {"cells.tbl"})
            self.assertEqual([n for n, _ in sweep.swept_files(table[0], ctx.inputs(0), clean.read)], ["cells.tbl"])


class Start_Once(unittest.TestCase):
    """Runs forked from one start of a program are runs of it: their folder,
    keyboard, screen, environment and arguments, their exit, the signal
    that ends one, and a run past its time killed."""

    def test_a_forked_run_is_a_fresh_run(self):
        if not BUILD:
            self.skipTest("needs the build folder")
        library = os.path.join(BUILD, "sweep", "start_once.so")
        with tempfile.TemporaryDirectory() as folder:
            server = sweep.Server("/bin/sh", dict(os.environ), library, folder)
            try:
                keyboard = os.path.join(folder, "keys")
                with open(keyboard, "w") as f:
                    f.write("typed\n")
                screen = os.path.join(folder, "screen")
                cases = [("echo $WORD; pwd; cat; echo err >&2; exit 3", 3, f"seen\n{folder}\ntyped\nerr\n"),
                         ("kill -9 $$", -9, ""),
                         ("sleep 30", "timeout", "")]
                for script, status, text in cases:
                    with self.subTest(script=script):
                        got, cpu = server.run(["/bin/sh", "-c", script], folder, keyboard, screen, {"WORD": "seen"}, 1)
                        self.assertEqual(got, status)
                        self.assertGreaterEqual(cpu, 0)
                        with open(screen) as f:
                            self.assertEqual(f.read(), text)
            finally:
                server.close()


if __name__ == "__main__":
    if len(sys.argv) > 1:
        BUILD = sys.argv.pop(1)
    unittest.main()
