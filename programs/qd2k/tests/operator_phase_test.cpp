// A phase given by its operators and a centre at the origin (Isy -1, Cen 2)
// is the phase given by its symbol: a neutron refinement of each form on
// the symbol's calculated pattern writes the same files (summary with its
// site multiplicities, ATZ and density, structure CIF with every operator
// of the group and its name, SHELX file with its UNIT line, profile,
// reflections and scene files), also for centred lattices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "one_phase_job.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;

struct Form_Case {
  const char* name;
  const char* symbol;
  one_phase_job::Six cell;
  std::vector<one_phase_job::Atom> atoms;
  // The operators without the inversion and the lattice translations, in
  // the order of the symbol's group (the files list them in the order
  // given), and the Laue class.
  std::vector<std::string> operators;
  int laue;
};

void PrintTo(const Form_Case& c, std::ostream* os) { *os << c.symbol; }

// The lines of a file without those that hold the time of the run.
std::vector<std::string> Timeless(const fs::path& file) {
  std::vector<std::string> kept;
  for (const std::string& line : Lines(Bytes(file)))
    if (line.find("Time") == std::string::npos && line.find("minutes") == std::string::npos &&
        line.find("Date") == std::string::npos)
      kept.push_back(line);
  return kept;
}

// The number a word is, when it is one.
std::optional<double> Number(const std::string& word) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size()) return std::nullopt;
  return v;
}

// The two files hold the same words, numbers to a unit of their last
// digit: the forms sum the operators in another order.
void Expect_Same_File(const fs::path& got, const fs::path& want) {
  const std::vector<std::string> g = Timeless(got), w = Timeless(want);
  ASSERT_EQ(g.size(), w.size());
  for (std::size_t i = 0; i < g.size(); ++i) {
    const std::vector<std::string> a = qd2k_job::Words(g[i]), b = qd2k_job::Words(w[i]);
    bool same = a.size() == b.size();
    for (std::size_t k = 0; same && k < a.size(); ++k) {
      const std::optional<double> x = Number(a[k]), y = Number(b[k]);
      if (!x || !y) {
        same = a[k] == b[k];
        continue;
      }
      const std::size_t point = b[k].find('.');
      const double unit = point == std::string::npos ? 1.0 : std::pow(10.0, -double(b[k].size() - point - 1));
      same = std::fabs(*x - *y) <= 1.5 * unit + 1e-6 * std::fabs(*y);
    }
    EXPECT_TRUE(same) << "line " << i + 1 << "\n  " << g[i] << "\nfor\n  " << w[i];
  }
}

class Operator_Phase : public ::testing::TestWithParam<Form_Case> {};

TEST_P(Operator_Phase, WritesTheFilesOfThePhaseGivenByItsSymbol) {
  const Form_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-operator-phase-");
  one_phase_job::Phase p;
  p.symbol = c.symbol;
  p.cell = c.cell;
  p.atoms = c.atoms;
  p.job = 3;
  p.data = "flat.dat";
  one_phase_job::Write_Flat_Data(dir, "flat.dat");
  std::ofstream(dir / "calc.pcr") << one_phase_job::Control(p);
  ASSERT_EQ(qd2k_job::Run(dir, "calc"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> y = qd2k_job::Calculated_Column(Bytes(dir / "calc.prf"));
  ASSERT_EQ(y.size(), static_cast<std::size_t>(one_phase_job::Points));

  // Both forms in folders of their own, under one job name, refining the
  // background and the scale from a scale 10 % off.
  p.job = 1;
  p.data = "obs.dat";
  p.hkl = 5;
  p.rpa = -1;
  p.fou = 2;
  p.cycles = 3;
  const fs::path forms[2] = {dir / "symbol", dir / "operators"};
  for (int f = 0; f < 2; ++f) {
    fs::create_directories(forms[f]);
    one_phase_job::Write_Data(forms[f], "obs.dat", y);
    one_phase_job::Phase q = p;
    if (f == 1) {
      q.operators = c.operators;
      q.laue = c.laue;
    }
    std::string control = one_phase_job::Control(q);
    qd2k_job::Replace(control, "\n  0.0100       0.50000", "\n  0.0110       0.50000");
    std::ofstream(forms[f] / "job.pcr") << control;
    ASSERT_EQ(qd2k_job::Run(forms[f], "job"), 0) << Bytes(forms[f] / "qd2k.screen");
  }
  EXPECT_NE(Bytes(forms[1] / "job.out").find(" => Symmetry operators read from file"), std::string::npos);
  // Every file of the symbol's run, but its listing and control file.
  int compared = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(forms[0])) {
    const std::string name = e.path().filename().string();
    if (name == "job.out" || name == "job.pcr" || name == "qd2k.screen" || name == "qd2k.input" ||
        name == "obs.dat")
      continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(forms[1] / name));
    Expect_Same_File(forms[1] / name, e.path());
    ++compared;
  }
  EXPECT_GE(compared, 5);
  // The files compared hold what the forms once disagreed on.
  const std::string cif = Bytes(forms[0] / "job.cif");
  EXPECT_NE(cif.find("_symmetry_space_group_name_H-M       '" + std::string(c.symbol) + "'"),
            std::string::npos)
      << cif;
  EXPECT_NE(Bytes(forms[0] / "job.ins").find("UNIT"), std::string::npos);
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    FourStructures, Operator_Phase,
    ::testing::Values(Form_Case{"Rutile",
                                "P 42/m n m",
                                {4.594, 4.594, 2.959, 90, 90, 90},
                                {{"Ti", "TI", 0, 0, 0, 0.125}, {"O", "O", 0.3053, 0.3053, 0, 0.25}},
                                {"x,y,z", "-y+1/2,x+1/2,z+1/2", "-x,-y,z", "y+1/2,-x+1/2,z+1/2",
                                 "-x+1/2,y+1/2,z+1/2", "y,x,z", "x+1/2,-y+1/2,z+1/2", "-y,-x,z"},
                                5},
                      Form_Case{"PbSO4",
                                "P n m a",
                                {8.482, 5.398, 6.959, 90, 90, 90},
                                {{"Pb", "PB", 0.188, 0.25, 0.167, 0.5},
                                 {"S", "S", 0.063, 0.25, 0.684, 0.5},
                                 {"O1", "O", 0.908, 0.25, 0.595, 0.5},
                                 {"O2", "O", 0.194, 0.25, 0.543, 0.5},
                                 {"O3", "O", 0.081, 0.027, 0.809, 1.0}},
                                {"x,y,z", "x+1/2,-y+1/2,-z+1/2", "-x,y+1/2,-z", "-x+1/2,-y,z+1/2"},
                                3},
                      Form_Case{"C2c",
                                "C 1 2/c 1",
                                {9.7, 8.9, 5.25, 90, 105.9, 90},
                                {{"Ca", "CA", 0, 0.3, 0.25, 0.5},
                                 {"Si", "SI", 0.28, 0.09, 0.23, 1},
                                 {"O1", "O", 0.11, 0.08, 0.14, 1}},
                                {"x,y,z", "-x,y,-z+1/2"},
                                2},
                      Form_Case{"Anatase",
                                "I 41/a m d",
                                {3.785, 3.785, 9.514, 90, 90, 90},
                                {{"Ti", "TI", 0, 0.75, 0.125, 0.125}, {"O", "O", 0, 0.25, 0.0813, 0.25}},
                                {"x,y,z", "-y+1/4,x+3/4,z+1/4", "-x+1/2,-y,z+1/2", "y+1/4,-x+1/4,z+3/4",
                                 "-x,y,z", "y+3/4,x+3/4,z+1/4", "x+1/2,-y,z+1/2", "-y+3/4,-x+1/4,z+3/4"},
                                5}),
    [](const ::testing::TestParamInfo<Form_Case>& i) { return std::string(i.param.name); });

}  // namespace
