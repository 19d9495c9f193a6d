#!/usr/bin/env python3
"""The run-state scan on a small tree of the shapes our code sets fields in:
the reader's targets (a braced list of records::Target, a list of them
filled one by one or made whole), references bound to a field, addresses,
assignments; against reads in kernels and listings, a listing's output
items, a copy of the field from another record, the reset of the defaults,
a record of another module with a field of the same name, and a routine of
the same name that writes an argument another routine only reads."""

import contextlib
import io
import os
import pathlib
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "..")))

import run_state_fields  # noqa: E402

TREE = {
    "refinement/run_state/run_state.hpp": r'''#pragma once
namespace qd {
struct Phase_Pattern {
  int32_t naxes = 0, N_Int_steps = 0;
  int32_t NOrstp = 0;                    // read under this name, read into the other
  float Cw = 0.0f;                       // no file gives it
  std::array<float, 4> Direction{};      // through a reference
  std::array<float, 4> Axis{};           // in a range-for by reference
  std::string Label;                     // a text target of a list made whole
  int32_t Held = 0;                      // a target added to a list
  int32_t Pointed = 0;                   // its address handed on
  int32_t Copied = 0;                    // only copied between records
  int32_t Reset_Only = 0;                // only reset
  float Shared = 0.0f;                   // set only as another record's field
  int32_t Shown = 0;                     // only written out
  int32_t Overloaded = 0;                // a routine of its name writes another arity
  int32_t Unused = 0;                    // neither set nor read
};
struct Pcr_Pattern {
  int32_t NORI = 0;
  float Scale = 1.0f;
};
extern Pcr_Pattern Pcr;
inline int32_t Seq_Count = 0;
inline int32_t Never_Counted = 0;
Phase_Pattern& Phase_Pat(int32_t j, int32_t p);
}  // namespace qd
''',
    "platform/records/records.hpp": r'''#pragma once
namespace records {
struct Item { Item(int32_t v); Item(float v); };
struct Target {
  Target(int32_t& v) : where(&v) {}
  Target(std::string& v, std::size_t declared_length) : where(&v) {}
};
void Write_Formatted(int unit, std::string_view format, std::initializer_list<Item> items);
}  // namespace records
''',
    "refinement/pcr_reader/internal.hpp": r'''#pragma once
namespace qd::pcr_reader {
bool Read_Data(std::string_view mask, std::initializer_list<records::Target> targets);
bool Read_Data_Span(std::string_view mask, std::span<const records::Target> targets);
void Note(int32_t* where);
void Show(int32_t& count, int32_t unit);
void Show(int32_t count);
}  // namespace qd::pcr_reader
''',
    "refinement/pcr_reader/profile.cpp": r'''#include "qd/pcr_reader/internal.hpp"
namespace qd::pcr_reader {
bool Read_Profile(int32_t j, int32_t p) {
  Phase_Pattern& pp = Phase_Pat(j, p);
  // pp.NOrstp = 1; a comment sets nothing
  if (!Read_Data("i", {Pcr.NORI}) || !Read_Data("ii", {pp.naxes, pp.N_Int_steps})) return false;
  if (Pcr.NORI == 3 && pp.N_Int_steps == 0) pp.N_Int_steps = 20;
  auto& d = pp.Direction;
  d[3] = 1.0f;
  for (float& x : pp.Axis) x = 0.0f;
  std::vector<records::Target> t = {records::Target(pp.Label, 6)};
  t.emplace_back(pp.Held);
  if (!Read_Data_Span("6i", t)) return false;
  Note(&pp.Pointed);
  Show(pp.Overloaded);
  ++Seq_Count;
  const char* text = "pp.Cw = 1.0f";
  return text != nullptr;
}
}  // namespace qd::pcr_reader
''',
    "refinement/run_state/defaults.cpp": r'''namespace qd {
void Init_Pcr_Defaults() {
  Phase_Pat(1, 1).Reset_Only = 0;
  Phase_Pat(1, 1).Cw = 0.0f;
}
}  // namespace qd
''',
    "refinement/run_state/editing.cpp": r'''namespace qd {
void Copy_Phase(int32_t from, int32_t to, int32_t p) {
  Phase_Pattern& target = Phase_Pat(to, p);
  const Phase_Pattern& source = Phase_Pat(from, p);
  target.Copied = source.Copied;
}
}  // namespace qd
''',
    "refinement/intensities/grouped.cpp": r'''namespace qd::intensities {
struct Grouping {
  float Cw = 0.0f;
  float Shared = 0.0f;
};
void Group(int32_t ph, int32_t p) {
  Grouping g;
  g.Cw = 2.0f;
  g.Shared = 1.0f;
  const Phase_Pattern& pp = Phase_Pat(ph, p);
  const float cw = pp.Cw < 0.01f ? 1.0f : pp.Cw;
  const float k = pp.Shared + cw + pp.Copied + pp.Reset_Only + Pcr.Scale + Never_Counted;
  (void)k;
}
}  // namespace qd::intensities
''',
    "refinement/kernel/kernel.cpp": r'''namespace qd::kernel {
float Orientation(int32_t ph, int32_t p) {
  const Phase_Pattern& pp = Phase_Pat(ph, p);
  float g = 0.0f;
  for (int32_t i = 0; i < pp.naxes; ++i) g += pp.Direction[3] * pp.Axis[0] * static_cast<float>(pp.NOrstp);
  records::Write_Formatted(7, "(3i6)", {pp.N_Int_steps, pp.Shown, pp.Overloaded});
  return g + static_cast<float>(pp.Label.size() + pp.Held + pp.Pointed + Seq_Count);
}
}  // namespace qd::kernel
''',
    "refinement/kernel/tests/kernel_test.cpp": r'''TEST(Kernel, Orientation) {
  qd::Phase_Pat(1, 1).NOrstp = 7;  // a test sets what no reader does
  qd::Phase_Pat(1, 1).Shown = 1;
}
''',
}


def make_tree(root):
    for rel, text in TREE.items():
        f = pathlib.Path(root) / rel
        f.parent.mkdir(parents=True, exist_ok=True)
        f.write_text(text, encoding="utf-8")


class Scan(unittest.TestCase):
    def setUp(self):
        self.saved = dict(run_state_fields.KEPT_AT_DEFAULT)

    def tearDown(self):
        run_state_fields.KEPT_AT_DEFAULT.clear()
        run_state_fields.KEPT_AT_DEFAULT.update(self.saved)

    def run_check(self, kept):
        run_state_fields.KEPT_AT_DEFAULT.clear()
        run_state_fields.KEPT_AT_DEFAULT.update(kept)
        with tempfile.TemporaryDirectory() as root:
            make_tree(root)
            buf = io.StringIO()
            with contextlib.redirect_stdout(buf):
                rc = run_state_fields.main(["run_state_fields.py", root])
            return rc, buf.getvalue()

    def test_every_field_read_and_set_by_nothing_is_named(self):
        rc, out = self.run_check({})
        self.assertEqual(rc, 1)
        faults = sorted(line.split(":")[0] for line in out.splitlines())
        self.assertEqual(faults, ["Never_Counted", "Pcr_Pattern.Scale", "Phase_Pattern.Copied",
                                  "Phase_Pattern.Cw", "Phase_Pattern.NOrstp", "Phase_Pattern.Overloaded",
                                  "Phase_Pattern.Reset_Only", "Phase_Pattern.Shared",
                                  "Phase_Pattern.Shown"])
        self.assertIn("Phase_Pattern.NOrstp: read (refinement/kernel/kernel.cpp:5) and set by nothing", out)

    def test_a_field_kept_at_its_default_is_listed_with_its_reason(self):
        rc, out = self.run_check({"Phase_Pattern.Cw": "no file gives it", "Phase_Pattern.naxes": "stale",
                                  "Phase_Pattern.Gone": "renamed"})
        self.assertEqual(rc, 1)
        self.assertNotIn("Phase_Pattern.Cw", out)
        self.assertIn("Phase_Pattern.naxes: kept at its default, but set at refinement/pcr_reader/profile.cpp:6",
                      out)
        self.assertIn("Phase_Pattern.Gone: kept at its default, but the run state has no such field", out)

    def test_the_listing_says_where_each_field_is_set_and_read(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root)
            rows = {run_state_fields.full_name(r, n): places for r, n, places in
                    run_state_fields.survey(pathlib.Path(root))}
        kinds = {name: sorted({k for k, _, _ in places}) for name, places in rows.items()}
        self.assertEqual(kinds["Phase_Pattern.N_Int_steps"], ["read", "set"])
        self.assertEqual(kinds["Phase_Pattern.Copied"], ["copy", "read"])
        self.assertEqual(kinds["Phase_Pattern.Reset_Only"], ["read", "reset"])
        self.assertEqual(kinds["Phase_Pattern.Unused"], [])
        self.assertEqual(kinds["Seq_Count"], ["read", "set"])


if __name__ == "__main__":
    unittest.main()
