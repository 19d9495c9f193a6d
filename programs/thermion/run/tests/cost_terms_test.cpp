// The agreement and restraint terms of five perturbed PbSO4 models against
// the costs of tools/thermion/cost_terms_data.py (cctbx structure factors,
// numpy geometry on cctbx's symmetry images).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "thermion/run/costs.hpp"
#include "thermion/run/observations.hpp"
#include "thermion/run/total_cost.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/structure_factors/tables.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace th = thermion::run;
namespace rc = vdl::refinement_codes;

namespace {

// Reads five models with their expected costs from a text fixture and checks the cost functions
// against them. The models pass one after another through shared state: the cell, group and atoms
// in th::Job, the reflections in th::Observations and the restraint lists of refinement_codes.
// Load must come first, because the reflection readers, the structure factors and the symmetry
// codes all use the structure it puts there. Each cost function then takes its input from that
// state and returns its value through a float argument.
struct Restraint {
  std::string kind;
  std::vector<std::string> atoms;
  // One operator for each atom after the first: nine rotation elements row by row, then three
  // translations, which is how Sym_Code indexes them.
  std::vector<std::array<double, 12>> ops;
  float obs = 0.0f, sigma = 0.0f;
  double calc = 0.0;
};

struct Model {
  std::vector<std::pair<std::string, std::array<double, 3>>> atoms;
  // The order is that of the checks in the test, not of the term numbers, so C7 stands at index 2.
  std::array<double, 6> costs{};  // C0, C1, C7, C2, C3, C4
  std::vector<Restraint> restraints;
};

// The first word of a line selects how the rest is read, and lines of other kinds are passed over.
// Data lines go to the last model begun, so a "model" line must precede them. A fixture that
// cannot be opened gives an empty vector, which the size check of the test catches.
std::vector<Model> Read_Fixture() {
  std::vector<Model> models;
  std::ifstream in(std::string(QS_TEST_DATA) + "/cost_terms.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "model") {
      models.emplace_back();
    } else if (kind == "atom") {
      std::string label;
      std::array<double, 3> x{};
      w >> label >> x[0] >> x[1] >> x[2];
      models.back().atoms.emplace_back(label, x);
    } else if (kind == "c0c1c7") {
      w >> models.back().costs[0] >> models.back().costs[1] >> models.back().costs[2];
    } else if (kind == "c2c3c4") {
      w >> models.back().costs[3] >> models.back().costs[4] >> models.back().costs[5];
    } else if (kind == "dist" || kind == "angle" || kind == "torsion") {
      Restraint r;
      r.kind = kind;
      // An angle, for example, has 3 labels, then 2 operators of 12 numbers, then the observed
      // value, its sigma and the expected value.
      const std::size_t n = kind == "dist" ? 2 : kind == "angle" ? 3 : 4;
      r.atoms.resize(n);
      for (auto& a : r.atoms) w >> a;
      r.ops.resize(n - 1);
      for (auto& op : r.ops)
        for (double& v : op) w >> v;
      w >> r.obs >> r.sigma >> r.calc;
      models.back().restraints.push_back(r);
    }
  }
  return models;
}

const char* const Head = "Cell  8.4820 5.3980 6.9590 90.0 90.0 90.0\nSpGR  P n m a\n";

// Writes the model as job text and reads it with the program's own structure reader. The kinds are
// matched to the atoms by position, not by label, so the fixture must list at most five atoms, in
// the order Pb, S and the three O.
void Load(const Model& m) {
  // Species, B and occupancy (over the general multiplicity) of each atom.
  const std::array<const char*, 5> kinds{"Pb 1.48 0.5", "S 0.69 0.5", "O 1.83 0.5", "O 1.65 0.5",
                                         "O 1.40 1.0"};
  std::ostringstream job;
  job << Head;
  for (std::size_t a = 0; a < m.atoms.size(); ++a) {
    std::istringstream k(kinds[a]);
    std::string species, b, occ;
    k >> species >> b >> occ;
    job << "Atom " << m.atoms[a].first << " " << species << " " << m.atoms[a].second[0] << " "
        << m.atoms[a].second[1] << " " << m.atoms[a].second[2] << " " << b << " " << occ << "\n";
  }
  vdl::structure_io::File_Lines lines = vdl::structure_io::Text_To_File_Lines(job.str());
  vdl::structure_io::Read_Crystal_Structure("model.vdf", th::Job.Cell, th::Job.Group, th::Job.Atoms, "VDF",
                                            std::nullopt, nullptr, &lines);
  ASSERT_FALSE(vdl::structure_io::Err_Formats) << vdl::structure_io::Err_Formats_Mess;
}

// The tables are set up from the current reflections and atoms before the sums use them. Both
// steps are needed again after either changes, so the test calls this after each reading of
// observations.
void Structure_Factors() {
  auto& refl = th::Observations.Obs_Reflections;
  vdl::structure_factors::Setup_Structure_Factor_Tables(refl, th::Job.Atoms, th::Job.Group, "NUC");
  vdl::structure_factors::Calc_List_Structure_Factors(th::Job.Atoms, th::Job.Group, refl, "NUC");
}

// Numbers count from 1, as the restraints want them; 0 means that no atom has the label.
int32_t Atom_Number(const std::string& label) {
  for (int32_t i = 0; i < th::Job.Atoms.N_Atoms; ++i)
    if (th::Job.Atoms.Atoms[static_cast<std::size_t>(i)].Label == label) return i + 1;
  return 0;
}

// The symmetry code of the fixture's operator: the group's operator of the
// same rotation and translation modulo the lattice, and the rest of the
// translation as "_n.ddd".
std::string Sym_Code(const std::array<double, 12>& op) {
  const auto& ops = th::Job.Group.Operators;
  for (std::size_t n = 0; n < ops.size(); ++n) {
    bool same = true;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        same = same && ops[n].Rotation[i][j] == static_cast<int32_t>(op[3 * i + j]);
    std::array<long, 3> t{};
    for (std::size_t i = 0; i < 3; ++i) {
      // The shift must be a whole number of cells: 1.5 against 0.5 gives 1 and matches, while 0.5
      // against 0 rounds to 1, is off by 0.5 and fails.
      const double d = op[9 + i] - ops[n].Translation[i];
      t[i] = std::lround(d);
      same = same && std::abs(d - static_cast<double>(t[i])) < 1e-6;
    }
    // Each shift is written as a digit raised by 5: operator 2 with the shift (0, -1, 1) gives
    // "_2.546", and no shift gives ".555".
    if (same)
      return "_" + std::to_string(n + 1) + "." +
             std::to_string((t[0] + 5) * 100 + (t[1] + 5) * 10 + t[2] + 5);
  }
  ADD_FAILURE() << "no operator of the group matches";
  return "";
}

// The lists are emptied first so that no restraint of the previous model stays. Within each kind
// the fixture's order is kept, which the test needs to pair the calculated values again.
void Set_Restraints(const Model& m) {
  rc::Distance_Restraints = {};
  rc::Angle_Restraints = {};
  rc::Torsion_Restraints = {};
  for (const Restraint& r : m.restraints) {
    if (r.kind == "dist") {
      rc::Distance_Restraint d;
      d.Obs = r.obs;
      d.Sigma = r.sigma;
      d.Atoms = {Atom_Number(r.atoms[0]), Atom_Number(r.atoms[1])};
      d.Sym_Code = Sym_Code(r.ops[0]);
      rc::Distance_Restraints.Items.push_back(d);
    } else if (r.kind == "angle") {
      rc::Angle_Restraint a;
      a.Obs = r.obs;
      a.Sigma = r.sigma;
      a.Atoms = {Atom_Number(r.atoms[0]), Atom_Number(r.atoms[1]), Atom_Number(r.atoms[2])};
      a.Sym_Codes = {Sym_Code(r.ops[0]), Sym_Code(r.ops[1])};
      rc::Angle_Restraints.Items.push_back(a);
    } else {
      rc::Torsion_Restraint t;
      t.Obs = r.obs;
      t.Sigma = r.sigma;
      for (std::size_t k = 0; k < 4; ++k) t.Atoms[k] = Atom_Number(r.atoms[k]);
      t.Sym_Codes = {Sym_Code(r.ops[0]), Sym_Code(r.ops[1]), Sym_Code(r.ops[2])};
      rc::Torsion_Restraints.Items.push_back(t);
    }
  }
  // Count is a field apart from Items and does not follow push_back, so it is set once the lists
  // are full.
  rc::Distance_Restraints.Count = static_cast<int32_t>(rc::Distance_Restraints.Items.size());
  rc::Angle_Restraints.Count = static_cast<int32_t>(rc::Angle_Restraints.Items.size());
  rc::Torsion_Restraints.Count = static_cast<int32_t>(rc::Torsion_Restraints.Items.size());
}

void Expect_Relative(double ours, double oracle, double tol, const std::string& what) {
  EXPECT_NEAR(ours, oracle, tol * std::max(1.0, std::abs(oracle))) << what;
}

TEST(CostTerms, AgreementAndRestraintTermsOfFivePerturbedModels) {
  const std::vector<Model> models = Read_Fixture();
  ASSERT_EQ(models.size(), 5u);
  th::Costs.Radiation = "NUC";
  for (std::size_t n = 0; n < models.size(); ++n) {
    const Model& m = models[n];
    const std::string model = "model " + std::to_string(n + 1);
    Load(m);
    th::Init_Err_Observ();
    th::Read_Observations(std::string(QS_SOURCE_DIR) + "/examples/pbso4_thermion/pbso4.hkl", th::Job.Cell,
                          th::Job.Group, true, th::Observations.Obs_Reflections);
    Structure_Factors();
    // The structure factors are single-precision sums: the terms agree to a
    // few parts in 1e5.
    float c = 0.0f;
    th::F2_Cost(c);
    Expect_Relative(c, m.costs[0], 2e-4, model + " C0");
    th::F_Cost(c);
    Expect_Relative(c, m.costs[1], 2e-4, model + " C1");

    // The groups put their own reflections into the list that C0 and C1 were computed from, so
    // those two terms come before this call and the structure factors are calculated anew after
    // it.
    th::Read_Gobs_Observations(std::string(QS_TEST_DATA) + "/groups.dat", th::Job.Cell, th::Job.Group, true,
                               th::Observations.Groups, th::Observations.Obs_Reflections);
    ASSERT_FALSE(th::Err_Observ) << th::Err_Observ_Mess;
    Structure_Factors();
    th::FoFc_Powder_Cost(c);
    Expect_Relative(c, m.costs[2], 2e-4, model + " C7");

    Set_Restraints(m);
    th::Dis_Restr_Cost(c);
    Expect_Relative(c, m.costs[3], 1e-4, model + " C2");
    th::Ang_Restr_Cost(c);
    Expect_Relative(c, m.costs[4], 1e-4, model + " C3");
    th::Tor_Restr_Cost(c);
    Expect_Relative(c, m.costs[5], 1e-4, model + " C4");
    // One counter for each kind, because the fixture holds the restraints in one list and the
    // program in three. Calc is not set by Set_Restraints, so the three cost calls above must come
    // before this loop.
    std::size_t d = 0, a = 0, t = 0;
    for (const Restraint& r : m.restraints) {
      const float calc = r.kind == "dist"    ? rc::Distance_Restraints.Items[d++].Calc
                         : r.kind == "angle" ? rc::Angle_Restraints.Items[a++].Calc
                                             : rc::Torsion_Restraints.Items[t++].Calc;
      EXPECT_NEAR(calc, r.calc, r.kind == "dist" ? 1e-4 : 1e-3)
          << model << " " << r.kind << " " << r.atoms[0];
    }
  }
}

}  // namespace
