// One refinement code is one parameter, whatever it ties and whatever its
// sign. The fixtures are MnF2 patterns of tools/qd2k/tied_codes_patterns.py
// (cctbx's nuclear F^2, numpy's magnetic |M_perp|^2): a nuclear phase in
// P 42/m n m and a magnetic phase in P -1 at one cell, and the nuclear
// phase alone on two neutron patterns with Zeros of +0.05 and -0.05.
//
// - The cell codes 41 41 61 in both phases move both cells by one shift:
//   the cells stay equal and come back to the truth within three standard
//   deviations from the noisy pattern; so do the moment, the scale, the
//   Zero and the background.
// - A multiplier on a cell ties the coefficients of the reciprocal metric:
//   the MnO example's magnetic cell of 2a, tied by 0.25 to the nuclear a,
//   stays 2a, and the final list gives the value of the phase the
//   parameter is named after.
// - Every kind of value that one code ties across the two phases comes back
//   to one value, the truth, on the exact pattern.
// - A cell that must be refined through its constants (a P -1 cell whose
//   beta is refined while alpha and gamma are held, or whose gamma is held
//   at 120 degrees) takes the monoclinic or hexagonal cell it is tied to
//   along: on a pattern calculated from the two phases, both come back to
//   the model, one cell.
// - A negative code, on a value of every kind, refines it to the truth, and
//   the rewritten control file holds the values the listing gives; so on
//   the time-of-flight example; the Zeros of the two patterns, tied by 11.0
//   and -11.0, refine to +0.05 and -0.05.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "one_phase_job.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Lines;
using qd2k_job::Replace;
using qd2k_job::Words;

const fs::path Data = fs::path(QS_SOURCE_DIR) / "programs/qd2k/tests/data";

constexpr double A_True = 4.8734, C_True = 3.3099, Moment_True = 4.6;

// The text of a control file as lines: blocks of the phases and the value
// and code fields of an item.
struct Control {
  std::vector<std::string> lines;

  explicit Control(const std::string& text) : lines(Lines(text)) {}
  std::string Text() const {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
  }
  // The first line at or after the start of phase block `phase` (0 the
  // part before the first phase) that begins with `head`.
  std::size_t Find(int phase, const std::string& head) const {
    int block = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("!  Data for PHASE number:", 0) == 0) ++block;
      if (block == phase && lines[i].rfind(head, 0) == 0) return i;
    }
    ADD_FAILURE() << "no line " << head << " in phase " << phase;
    return 0;
  }
  // The item: its values on line `at` and its codes on the next line, or
  // both on line `at` one after the other (inline).
  struct Item {
    int phase;
    std::string head;  // the line before the values (a header), or the atom line itself
    bool header, inline_codes;
    std::size_t skip = 0;  // the words before the values: label and type, and Mag and Vek of a magnetic atom
  };
  std::size_t Value_Line(const Item& it) const { return Find(it.phase, it.head) + (it.header ? 1 : 0); }
  // Field `field` of the values and of the codes.
  static std::size_t Skip(const Item& it) { return it.skip; }
  double Value(const Item& it, std::size_t field) const {
    const std::vector<std::string> w = Words(lines[Value_Line(it)]);
    return std::stod(w.at(Skip(it) + (it.inline_codes ? 2 * field : field)));
  }
  double Code(const Item& it, std::size_t field) const {
    const std::size_t at = Value_Line(it);
    if (it.inline_codes) return std::stod(Words(lines[at]).at(2 * field + 1));
    return std::stod(Words(lines[at + 1]).at(field));
  }
  void Set(std::size_t line, std::size_t word, double v) {
    std::vector<std::string> w = Words(lines[line]);
    std::ostringstream f;
    f.precision(7);
    f << std::fixed << v;
    w.at(word) = f.str();
    std::string joined;
    for (const std::string& s : w) joined += "  " + s;
    lines[line] = joined;
  }
  void Set_Value(const Item& it, std::size_t field, double v) {
    Set(Value_Line(it), Skip(it) + (it.inline_codes ? 2 * field : field), v);
  }
  void Set_Code(const Item& it, std::size_t field, double code) {
    const std::size_t at = Value_Line(it);
    if (it.inline_codes)
      Set(at, 2 * field + 1, code);
    else
      Set(at + 1, field, code);
  }
  void Set_Refined(int n) {
    for (std::string& l : lines)
      if (l.find("!Number of refined parameters") != std::string::npos)
        l = std::to_string(n) + "    !Number of refined parameters";
  }
};

using Item = Control::Item;
const Item Zero{0, "!  Zero", true, true};
const Item Background{0, "!   Background", true, false};
Item Scale(int phase) { return {phase, "!  Scale", true, false}; }
Item Widths(int phase) { return {phase, "!       U", true, false}; }
Item Cell(int phase) { return {phase, "!     a ", true, false}; }
const Item Mn{1, "Mn ", false, false, 2};
const Item Mn1{2, "Mn1 ", false, false, 4};
const Item Mn2{2, "Mn2 ", false, false, 4};

// The tied job in a fresh folder: its data files and its control file.
struct Job {
  fs::path dir;
  explicit Job(const std::string& prefix) : dir(qd2k_job::Fresh_Folder(prefix)) {
    for (const char* f : {"mnf2_tied.dat", "mnf2_tied_exact.dat", "mnf2_zero1.dat", "mnf2_zero2.dat"})
      fs::copy_file(Data / f, dir / f);
  }
  ~Job() {
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
  // The run of the control file as job.pcr on the data file (none: the
  // control file's own); the rewritten control file.
  Control Run(const Control& c, const std::string& data = "") const {
    std::ofstream(dir / "job.pcr", std::ios::binary) << c.Text();
    EXPECT_EQ(qd2k_job::Run(dir, data.empty() ? "job" : "job " + data), 0) << Bytes(dir / "qd2k.screen");
    return Control(Bytes(dir / "job.pcr"));
  }
  std::map<std::string, Estimate> Final() const { return qd2k_job::Final_Parameters(dir / "job.out"); }
};

Control Tied() { return Control(Bytes(Data / "mnf2_tied.pcr")); }

// Both phases' cells started off the truth, and the moments low.
void Move_Start(Control& c) {
  for (int phase : {1, 2}) {
    c.Set_Value(Cell(phase), 0, 4.870);
    c.Set_Value(Cell(phase), 1, 4.870);
    c.Set_Value(Cell(phase), 2, 3.308);
  }
  c.Set_Value(Mn1, 7, 4.0);
  c.Set_Value(Mn2, 7, -4.0);
}

TEST(Tied_Codes, CellsOfTwoLaueClassesTiedByOneCodeStayEqualAndRefineToTheTruth) {
  const Job job("qs-qd2k-tied-cells-");
  Control start = Tied();
  Move_Start(start);
  const Control out = job.Run(start, "mnf2_tied.dat");
  // One value for each constant, the same in both phases.
  for (std::size_t f = 0; f < 6; ++f) EXPECT_EQ(out.Value(Cell(1), f), out.Value(Cell(2), f)) << f;
  const std::map<std::string, Estimate> got = job.Final();
  qd2k_job::Expect_Within_Three_Sigma(got, {{"Zero_pat1", 0.0},
                                            {"Bck_0_pat1", 150.0},
                                            {"Scale_ph1_pat1", 20.0},
                                            {"Cell_A_ph1_pat1", A_True},
                                            {"Rz_Mn1_ph2", Moment_True},
                                            {"Cell_C_ph1_pat1", C_True}});
  // The listing names the value of the phase it lists.
  ASSERT_TRUE(got.count("Cell_A_ph1_pat1"));
  EXPECT_NEAR(got.at("Cell_A_ph1_pat1").value, out.Value(Cell(1), 0), 1e-6);
  EXPECT_LT(qd2k_job::Value_After(Bytes(job.dir / "job.sum"), "Chi2:"), 1.2);
}

// The MnO example: a magnetic cell of 2a in P -1, its a tied to the nuclear
// a by the multiplier 0.25 of the reciprocal metric (a*^2 is a quarter).
TEST(Tied_Codes, AMultiplierOnACellTiesTheMetricSoThatTwiceTheCellStaysTwice) {
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic";
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-tied-mno-");
  fs::copy_file(example / "mno.dat", dir / "mno.dat");
  std::string pcr = Bytes(example / "mno.pcr");
  Replace(pcr, "   4.445000   4.445000   4.445000", "   4.440000   4.440000   4.440000");
  Replace(pcr,
          "   8.890000   8.890000   8.890000  90.000000  90.000000  90.000000\n"
          "    0.00000    0.00000    0.00000",
          "   8.880000   8.880000   8.880000  90.000000  90.000000  90.000000\n"
          "   40.25000   40.25000   40.25000");
  std::ofstream(dir / "mno.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "mno"), 0) << Bytes(dir / "qd2k.screen");
  const Control out(Bytes(dir / "mno.pcr"));
  const double a = out.Value(Cell(1), 0), a2 = out.Value(Cell(2), 0);
  EXPECT_NEAR(a, 4.445, 2e-5);
  EXPECT_NEAR(a2, 2.0 * a, 2e-5);
  for (std::size_t f = 1; f < 3; ++f) {
    EXPECT_EQ(out.Value(Cell(1), f), a);
    EXPECT_EQ(out.Value(Cell(2), f), a2);
  }
  const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "mno.out");
  ASSERT_TRUE(got.count("Cell_A_ph1_pat1"));
  EXPECT_NEAR(got.at("Cell_A_ph1_pat1").value, a, 1e-6);
  if (!HasFailure()) fs::remove_all(dir);
}

using Fields = std::vector<std::pair<Item, std::size_t>>;  // items and a field of each

// The tied job with the fields started at their values, refined by their
// own codes times sign, or, for a value the job fixes, by a new parameter 7.
Control Started(const Fields& fields, const std::vector<double>& start, double sign) {
  Control c = Tied();
  bool added = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& [item, field] = fields[i];
    double code = c.Code(item, field);
    if (code == 0.0) {
      code = 71.0;
      added = true;
    }
    c.Set_Code(item, field, sign * code);
    c.Set_Value(item, field, start[i]);
  }
  if (added) c.Set_Refined(7);
  return c;
}

// A value of each kind in both phases, tied by one parameter and started
// off its truth; the exact pattern.
struct Tie_Case {
  const char* name;
  Fields fields;
  double truth, start, tolerance;
};

void PrintTo(const Tie_Case& c, std::ostream* os) { *os << c.name; }

class One_Parameter_Across_Phases : public ::testing::TestWithParam<Tie_Case> {};

TEST_P(One_Parameter_Across_Phases, IsOneValueAtTheTruth) {
  const Tie_Case& c = GetParam();
  const Job job("qs-qd2k-tied-kind-");
  const Control out = job.Run(Started(c.fields, std::vector<double>(c.fields.size(), c.start), 1.0),
                              "mnf2_tied_exact.dat");
  for (const auto& [item, field] : c.fields)
    EXPECT_NEAR(out.Value(item, field), c.truth, c.tolerance) << item.head << " of phase " << item.phase;
  const double first = out.Value(c.fields.front().first, c.fields.front().second);
  for (const auto& [item, field] : c.fields) EXPECT_EQ(out.Value(item, field), first) << item.head;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, One_Parameter_Across_Phases,
    ::testing::Values(
        Tie_Case{"Scale", {{Scale(1), 0}, {Scale(2), 0}}, 20.0, 18.0, 2e-3},
        Tie_Case{"Shape1", {{Scale(1), 1}, {Scale(2), 1}}, 0.30, 0.40, 2e-4},
        Tie_Case{"U", {{Widths(1), 0}, {Widths(2), 0}}, 0.20, 0.26, 2e-4},
        Tie_Case{"W", {{Widths(1), 2}, {Widths(2), 2}}, 0.25, 0.30, 2e-4},
        Tie_Case{"Bov", {{Scale(1), 2}, {Scale(2), 2}}, 0.0, 0.1, 1e-3},
        Tie_Case{"Biso_Mn", {{Mn, 3}, {Mn1, 3}, {Mn2, 3}}, 0.35, 0.6, 1e-3},
        Tie_Case{"Cell_a", {{Cell(1), 0}, {Cell(1), 1}, {Cell(2), 0}, {Cell(2), 1}}, A_True, 4.870, 2e-5},
        Tie_Case{"Cell_c", {{Cell(1), 2}, {Cell(2), 2}}, C_True, 3.306, 2e-5}),
    [](const ::testing::TestParamInfo<Tie_Case>& p) { return std::string(p.param.name); });

// A value of one kind refined with a negative code from off its truth on
// the exact pattern: every item of the case gets the code's sign changed.
struct Sign_Case {
  const char* name;
  Fields fields;
  std::vector<double> truth, start;
  double tolerance;
};

void PrintTo(const Sign_Case& c, std::ostream* os) { *os << c.name; }

class Negative_Code : public ::testing::TestWithParam<Sign_Case> {};

TEST_P(Negative_Code, RefinesTheValueToTheTruth) {
  const Sign_Case& c = GetParam();
  const Job job("qs-qd2k-negative-code-");
  const Control out = job.Run(Started(c.fields, c.start, -1.0), "mnf2_tied_exact.dat");
  EXPECT_EQ(Bytes(job.dir / "job.out").find("Scale factor <0"), std::string::npos);
  for (std::size_t i = 0; i < c.fields.size(); ++i) {
    const auto& [item, field] = c.fields[i];
    EXPECT_NEAR(out.Value(item, field), c.truth[i], c.tolerance) << item.head << " " << field;
  }
  // The rewritten file holds the values the final list gives.
  const std::map<std::string, Estimate> got = job.Final();
  for (const char* name : {"Zero_pat1", "Bck_0_pat1", "Cell_A_ph1_pat1"})
    ASSERT_TRUE(got.count(name)) << name;
  EXPECT_NEAR(got.at("Zero_pat1").value, out.Value(Zero, 0), 1e-5);
  EXPECT_NEAR(got.at("Bck_0_pat1").value, out.Value(Background, 0), 1e-3);
  EXPECT_NEAR(got.at("Cell_A_ph1_pat1").value, out.Value(Cell(1), 0), 1e-6);
  // The moment is named after the atom whose code is positive.
  const bool mn1 = out.Code(Mn1, 7) > 0.0;
  const std::string moment = mn1 ? "Rz_Mn1_ph2" : "Rz_Mn2_ph2";
  ASSERT_TRUE(got.count(moment)) << moment;
  EXPECT_NEAR(got.at(moment).value, out.Value(mn1 ? Mn1 : Mn2, 7), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Negative_Code,
    ::testing::Values(Sign_Case{"Zero", {{Zero, 0}}, {0.0}, {0.03}, 1e-4},
                      Sign_Case{"Scale", {{Scale(1), 0}, {Scale(2), 0}}, {20.0, 20.0}, {17.0, 17.0}, 2e-3},
                      Sign_Case{"Background", {{Background, 0}}, {150.0}, {120.0}, 0.1},
                      Sign_Case{"Cell",
                                {{Cell(1), 0}, {Cell(1), 1}, {Cell(2), 0}, {Cell(2), 1}},
                                {A_True, A_True, A_True, A_True},
                                {4.866, 4.866, 4.866, 4.866},
                                2e-5},
                      Sign_Case{"Moment", {{Mn1, 7}, {Mn2, 7}}, {4.6, -4.6}, {3.8, -3.8}, 1e-3},
                      Sign_Case{"Biso", {{Mn, 3}}, {0.35}, {0.7}, 2e-3},
                      Sign_Case{"W", {{Widths(1), 2}, {Widths(2), 2}}, {0.25, 0.25}, {0.32, 0.32}, 2e-4},
                      Sign_Case{"Shape1", {{Scale(1), 1}, {Scale(2), 1}}, {0.30, 0.30}, {0.40, 0.40}, 2e-4}),
    [](const ::testing::TestParamInfo<Sign_Case>& p) { return std::string(p.param.name); });

// The cell of a group in its own crystal system and the same cell of a
// P -1 phase, tied constant by constant.
struct Direct_Case {
  const char* name;
  const char* symbol;
  one_phase_job::Six cell;
  std::array<int, 6> number;
};

void PrintTo(const Direct_Case& c, std::ostream* os) { *os << c.name; }

// The control file of the two phases (the group's and P -1's), for job 0
// (refinement) or 2 (calculation) on the data file: one_phase_job's file
// of the first with the phase block of the second after it; the background
// and one scale are refined with the cells.
std::string Two_Phases(const Direct_Case& c, const one_phase_job::Six& cell, int job,
                       const std::string& data) {
  one_phase_job::Phase p;
  p.cell = cell;
  p.number = c.number;
  p.atoms = {{"Fe", "FE", 0.12, 0.21, 0.31}, {"O", "O", 0.34, 0.43, 0.07}};
  p.job = job;
  p.data = data;
  p.symbol = c.symbol;
  std::string pcr = one_phase_job::Control(p);
  p.symbol = "P -1";
  std::string second = one_phase_job::Control(p);
  second = second.substr(second.find("!  Data for PHASE number:   1"));
  Replace(second, "!  Data for PHASE number:   1", "!  Data for PHASE number:   2");
  pcr += "!-------------------------------------------------------------------------------\n" + second;
  Replace(pcr, "!Nph Dum Ias Nre Cry Opt Aut\n   1", "!Nph Dum Ias Nre Cry Opt Aut\n   2");
  return pcr;
}

class Tied_Through_Constants : public ::testing::TestWithParam<Direct_Case> {};

TEST_P(Tied_Through_Constants, BothCellsComeBackToTheModel) {
  const Direct_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-tied-direct-");
  one_phase_job::Write_Flat_Data(dir, "flat.dat");
  std::ofstream(dir / "calc.pcr") << Two_Phases(c, c.cell, 2, "flat.dat");
  ASSERT_EQ(qd2k_job::Run(dir, "calc"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> y = qd2k_job::Calculated_Column(Bytes(dir / "calc.prf"));
  ASSERT_EQ(y.size(), static_cast<std::size_t>(one_phase_job::Points));
  one_phase_job::Write_Data(dir, "obs.dat", y);
  one_phase_job::Six start = c.cell;
  for (std::size_t i = 0; i < 6; ++i)
    if (c.number[i] != 0) start[i] = i < 3 ? start[i] * 1.001 : start[i] + 0.05;
  std::ofstream(dir / "fit.pcr") << Two_Phases(c, start, 0, "obs.dat");
  ASSERT_EQ(qd2k_job::Run(dir, "fit"), 0) << Bytes(dir / "qd2k.screen");
  const Control out(Bytes(dir / "fit.pcr"));
  for (std::size_t f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    EXPECT_NEAR(out.Value(Cell(1), f), c.cell[f], f < 3 ? 1e-5 * c.cell[f] : 2e-3);
    EXPECT_NEAR(out.Value(Cell(2), f), out.Value(Cell(1), f), f < 3 ? 2e-6 : 2e-5);
    if (c.number[f] == 0) {
      EXPECT_EQ(out.Value(Cell(2), f), c.cell[f]);
    }
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    CellKinds, Tied_Through_Constants,
    ::testing::Values(
        Direct_Case{"Monoclinic", "P 1 21/c 1", {5.63, 6.209, 7.371, 90, 105.52, 90}, {3, 4, 5, 0, 6, 0}},
        Direct_Case{"Hexagonal", "P 63/m", {5.63, 5.63, 7.371, 90, 90, 120}, {3, 3, 4, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<Direct_Case>& p) { return std::string(p.param.name); });

// The time-of-flight example (examples/pbso4_tof, cctbx's F^2 of PbSO4)
// with the codes of its Zero and scale made negative, started off them.
TEST(Tied_Codes, NegativeCodesRefineATimeOfFlightPatternToTheTruth) {
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_tof";
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-negative-tof-");
  fs::copy_file(example / "tof.dat", dir / "tof.dat");
  std::string pcr = Bytes(example / "pbso4_tof.pcr");
  Replace(pcr, "  5.00000   11.0 4800.0000", "  5.50000  -11.0 4800.0000");
  Replace(pcr, "  200.00       0.00000   0.00000", "  190.00       0.00000   0.00000");
  Replace(pcr, "   191.00000     0.000", "  -191.00000     0.000");
  std::ofstream(dir / "pbso4_tof.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "pbso4_tof"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_EQ(Bytes(dir / "pbso4_tof.out").find("Scale factor <0"), std::string::npos);
  const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "pbso4_tof.out");
  ASSERT_TRUE(got.count("Zero_pat1") && got.count("Scale_ph1_pat1"));
  EXPECT_NEAR(got.at("Zero_pat1").value, 5.0, 0.01);
  EXPECT_NEAR(got.at("Scale_ph1_pat1").value, 200.0, 0.05);
  const Control out(Bytes(dir / "pbso4_tof.pcr"));
  const Item tof_zero{0, "!    Zero", true, true};
  EXPECT_NEAR(out.Value(tof_zero, 0), got.at("Zero_pat1").value, 1e-3);
  EXPECT_NEAR(out.Value(Scale(1), 0), got.at("Scale_ph1_pat1").value, 1e-2);
  if (!HasFailure()) fs::remove_all(dir);
}

// The two patterns' Zeros as one parameter of opposite signs: started at 0,
// they come back to +0.05 and -0.05, listed and written so.
TEST(Tied_Codes, ZerosOfOppositeCodesRefineToOppositeTruths) {
  const Job job("qs-qd2k-zero-codes-");
  Control start(Bytes(Data / "mnf2_zero.pcr"));
  const Item zero1{0, "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
                   true, true};
  const Item zero2{0, "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 2",
                   true, true};
  ASSERT_EQ(start.Code(zero1, 0), 11.0);
  ASSERT_EQ(start.Code(zero2, 0), -11.0);
  start.Set_Value(zero1, 0, 0.0);
  start.Set_Value(zero2, 0, 0.0);
  const Control out = job.Run(start);
  EXPECT_NEAR(out.Value(zero1, 0), 0.05, 2e-5);
  EXPECT_NEAR(out.Value(zero2, 0), -0.05, 2e-5);
  const std::map<std::string, Estimate> got = job.Final();
  ASSERT_TRUE(got.count("Zero_pat1"));
  EXPECT_NEAR(got.at("Zero_pat1").value, 0.05, 2e-5);
  EXPECT_NEAR(got.at("Scale_ph1_pat1").value, 20.0, 2e-3);
  EXPECT_NEAR(got.at("Scale_ph1_pat2").value, 15.0, 2e-3);
  EXPECT_NEAR(got.at("Cell_A_ph1_pat1").value, A_True, 2e-5);
}

}  // namespace
