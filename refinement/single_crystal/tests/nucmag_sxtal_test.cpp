// Flipping ratios of a crystal and magnetic phase with MPOL atoms against
// cctbx's nuclear structure factors and numpy of the ratio's formulas, with
// polarisations below 1, every extinction model, nuclear structure factors
// from the file, and derivatives (central differences) that carry the code
// multipliers; and the reflections whose ratio is 1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/nucmag_sxtal.hpp"
#include "qd/single_crystal/tests/small_run.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
namespace sc = qd::single_crystal;

// Loads one crystal and magnetic phase from a text file into the global run state, computes the
// flipping ratio one reflection at a time and compares the ratio, the structure factors and the
// derivatives with reference rows. Load resets the run through Clear_Run, fills it and returns
// what the run state does not hold: cell, reflection list and extinction cases. Ratio then clears
// the derivatives and makes the call, which leaves its further results in the reflection's slot of
// the shared arrays, where the tests read them. A test that has altered the state calls Load again
// before its next part.
constexpr int32_t Npar = 12;

struct Refl {
  std::array<int32_t, 3> hkl{};
  int32_t slot = 0;
};

// v[0] is compared with the ratio, v[1] and v[2] with GGI and CCI, v[3] and v[4] with ASFA and
// BSFA; d[n - 1] is the derivative by parameter n.
struct Row {
  std::array<double, 5> v{};  // R, N, M
  std::array<double, Npar> d{};
};

// One extinction model with its six parameters and one row per reflection, in the order of
// Fixture::refls.
struct Case {
  int32_t model = 0, nuc_given = 0;
  std::array<float, 6> ext{};
  std::vector<Row> rows;
};

struct Fixture {
  std::array<float, 3> cell{};
  std::vector<Refl> refls;
  std::vector<Case> cases;
};

void Clear_Run() {
  sxtal_test::Small_Run(Npar + 2);
  Pcr.NREFPAR = Npar;
  std::fill(PhP.Value.begin(), PhP.Value.end(), 0.0f);
  std::fill(PhP.Code.begin(), PhP.Code.end(), 0.0f);
  std::fill(PhP.Param_No.begin(), PhP.Param_No.end(), 0);
  // Tests run before this one in the same process leave their species.
  for (int32_t sp = 1; sp <= 3; ++sp) Scatt(1, sp) = Scatt_Tables{};
  // Load sets single fields of an atom without resetting the rest, so this range has to cover the
  // atoms of the file.
  for (int32_t a = 1; a <= 4; ++a) {
    Atom(a) = Atom_Params{};
    Atom_Species(a, 1, 1) = Atom_Species(a, 2, 1) = 0;
  }
  Phase_Control& ph = Phase(1);
  ph.Jbt = 10;
  ph.Ext_Model = 0;
  intensities::Int_Phase_Data& d = intensities::Int_Data(1, 1);
  d = intensities::Int_Phase_Data{};
  d.Itypdata = 2;
  d.polarp = d.polarm = 1.0f;
}

// The run of the fixture file: phase 1 of pattern 1 in P 21 21 21, its
// atoms, species, parameters and reflections (slots from the top).
Fixture Load() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/flipping_ratios.txt");
  Clear_Run();
  Phase_Control& ph = Phase(1);
  vdl::symmetry::Set_SpaceGroup("P 21 21 21", ph.Spg);
  // P 21 21 21 has four symmetry operators and no inversion centre, which fits the default icent
  // of 1 in Ratio.
  ph.Nsym = 4;
  ph.Nat = 0;
  intensities::Int_Phase_Data& d = intensities::Int_Data(1, 1);
  Fixture f;
  std::map<std::string, int32_t> atom_of;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "cell") {
      s >> f.cell[0] >> f.cell[1] >> f.cell[2];
    } else if (key == "lambda") {
      s >> d.Lambda;
    } else if (key == "polar") {
      s >> d.polarp >> d.polarm;
    } else if (key == "jcoef") {
      for (int32_t i = 0; i < 28; ++i) s >> Scatt(1, 3).Scat_Table_Value[static_cast<std::size_t>(i)];
    } else if (key == "atom") {
      const int32_t a = ++ph.Nat;
      Atom_Params& at = Atom(a);
      float b = 0.0f;
      int32_t species = 0;
      s >> at.Atom_Label >> b >> species;
      for (int32_t c : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}) s >> Atom_Value(a, c);
      atom_of[at.Atom_Label] = a;
      // Only the sign of the species read from the file counts. Negative makes an MPOL atom with
      // species 1 for its nuclear part and species 3, the "jcoef" table, for its magnetic part.
      // Atoms of one kind share a species, so the b of the last one read holds for all of them.
      if (species < 0) {
        at.Atom_Type = "MPOL";
        at.N_t = 4;
        Scatt(1, 1).Scat_Val1 = b;
        Atom_Species(a, 1, 1) = -1;
        Atom_Species(a, 2, 1) = -3;
      } else {
        at.Atom_Type = "O";
        Scatt(1, 2).Scat_Val1 = b;
        Atom_Species(a, 1, 1) = 2;
      }
    } else if (key == "param") {
      int32_t n = 0, col = 0;
      std::string where;
      float mult = 0.0f;
      s >> n >> where >> col >> mult;
      if (where == "phase") {
        Phase_Param_No(1, col, 1) = n;
        Phase_Code(1, col, 1) = mult;
      } else {
        // The label must be known already, so "atom" lines come before the "param" lines that name
        // them; otherwise at() throws.
        Atom_Param_No(atom_of.at(where), col) = n;
        Atom_Code(atom_of.at(where), col) = mult;
      }
    } else if (key == "value") {
      std::string where;
      int32_t col = 0;
      s >> where >> col >> Phase_Value(1, col, 1);
    } else if (key == "refl") {
      Refl r;
      // The first reflection takes slot MaxREFLX and each later one the slot below, so the slot
      // must be set before the reads that index by it.
      r.slot = Dim.MaxREFLX - static_cast<int32_t>(f.refls.size());
      s >> r.hkl[0] >> r.hkl[1] >> r.hkl[2] >> Arr.ICOD(r.slot, 1) >> Arr.GAM(r.slot, 1);
      for (int32_t j : {1, 2, 3, 5, 6}) s >> Arr.REFS(r.slot, j, 1);
      f.refls.push_back(r);
    } else if (key == "case") {
      Case c;
      s >> c.model >> c.nuc_given;
      for (float& e : c.ext) s >> e;
      f.cases.push_back(c);
    } else if (key == "r") {
      Row row;
      // The indices are read only to get past them. Rows are matched to reflections by order alone
      // and go to the latest "case" line, which therefore has to come first.
      int32_t h = 0, k = 0, l = 0;
      s >> h >> k >> l;
      for (double& v : row.v) s >> v;
      for (double& v : row.d) s >> v;
      f.cases.back().rows.push_back(row);
    }
    // Reports a line with too few or malformed values. An unknown key passes unnoticed, while a
    // blank line fails because no key can be read.
    EXPECT_FALSE(s.fail()) << line;
  }
  return f;
}

// (sin theta / lambda)^2 for a cell with right angles: 1 2 0 in a cell of 5, 10, 8 gives (0.04 +
// 0.04) / 4 = 0.02.
float Stl2(const std::array<int32_t, 3>& hkl, const std::array<float, 3>& cell) {
  float s = 0.0f;
  for (std::size_t i = 0; i < 3; ++i)
    s += (static_cast<float>(hkl[i]) / cell[i]) * (static_cast<float>(hkl[i]) / cell[i]);
  return s / 4.0f;
}

float Ratio(const Refl& r, const std::array<float, 3>& cell, int32_t icent = 1) {
  // Cleared for each reflection so that DERIV holds the derivatives of this ratio alone.
  for (int32_t i = 1; i <= Dim.MaxPARAM; ++i) Arr.DERIV(i) = 0.0f;
  const Phase_Control& ph = Phase(1);
  float ratio = 0.0f;
  const vdl::math3d::Vec3<float> h = {static_cast<float>(r.hkl[0]), static_cast<float>(r.hkl[1]),
                                      static_cast<float>(r.hkl[2])};
  sc::Calc_StrFac_NucMag_Sxtal(1, r.slot, 1, ph.Nsym, ph.Nat, 0, icent, h, Stl2(r.hkl, cell), ratio);
  return ratio;
}

TEST(FlippingRatio, EveryExtinctionModelMatchesTheOracle) {
  const Fixture f = Load();
  ASSERT_EQ(f.cases.size(), 6u);
  for (const Case& c : f.cases) {
    Phase(1).Ext_Model = c.model;
    intensities::Int_Data(1, 1).iNuc = c.nuc_given;
    // The six extinction parameters sit in phase columns 13 to 18 and are replaced for each case,
    // whereas the atoms and reflections stay as loaded.
    for (int32_t j = 0; j < 6; ++j) Phase_Value(1, 13 + j, 1) = c.ext[static_cast<std::size_t>(j)];
    // Has to stop the test on a mismatch, since the loop below indexes the rows by reflection.
    ASSERT_EQ(c.rows.size(), f.refls.size());
    for (std::size_t i = 0; i < f.refls.size(); ++i) {
      const Refl& r = f.refls[i];
      const Row& w = c.rows[i];
      const float ratio = Ratio(r, f.cell);
      const std::string tag = "model " + std::to_string(c.model) + (c.nuc_given ? " (N given)" : "") +
                              ", reflection " + std::to_string(r.hkl[0]) + " " + std::to_string(r.hkl[1]) +
                              " " + std::to_string(r.hkl[2]);
      // Purely relative, as a ratio stays well away from zero; the quantities below can vanish and
      // so get an absolute allowance as well.
      EXPECT_NEAR(ratio, w.v[0], 2e-6 * w.v[0]) << tag;
      EXPECT_NEAR(Arr.GGI(r.slot, 1), w.v[1], 2e-4 * std::abs(w.v[1]) + 1e-4) << tag;
      EXPECT_NEAR(Arr.CCI(r.slot, 1), w.v[2], 2e-4 * std::abs(w.v[2]) + 1e-4) << tag;
      EXPECT_NEAR(Arr.ASFA(r.slot, 1), w.v[3], 2e-5 * std::abs(w.v[3]) + 1e-6) << tag;
      EXPECT_NEAR(Arr.BSFA(r.slot, 1), w.v[4], 2e-5 * std::abs(w.v[4]) + 1e-6) << tag;
      // BK holds |M|^2 in its last MaxREFLX entries: with 100 points and 20 reflections, slot 20
      // would be entry 100 and slot 1 entry 81.
      EXPECT_NEAR(Arr.BK(Dim.MaxPOINT - Dim.MaxREFLX + r.slot, 1), w.v[3] * w.v[3] + w.v[4] * w.v[4],
                  1e-4 * (w.v[3] * w.v[3] + w.v[4] * w.v[4]))
          << tag;
      for (int32_t n = 1; n <= Npar; ++n) {
        const double want = w.d[static_cast<std::size_t>(n - 1)];
        EXPECT_NEAR(Arr.DERIV(n), want, 2e-3 * std::abs(want) + 2e-6) << tag << ", parameter " << n;
      }
    }
  }
}

// A ratio of 1: no atom with a magnetic form factor (every species
// positive), or a scale selector above 6 without extinction, which warns;
// a centric phase gives the magnetic phase 0 or pi only.
TEST(FlippingRatio, RatiosOfOneAndCentricPhases) {
  Fixture f = Load();
  // A copy, because f is assigned anew below and a reference into its reflection list would not
  // survive that.
  const Refl r = f.refls[0];
  // Only the first species entry is made positive. The second keeps its -3, and the ratio is still
  // expected to be exactly 1.
  for (int32_t a = 1; a <= Phase(1).Nat; ++a)
    if (Atom_Species(a, 1, 1) < 0) Atom_Species(a, 1, 1) = 1;
  EXPECT_EQ(Ratio(r, f.cell), 1.0f);
  EXPECT_EQ(Arr.ASFA(r.slot, 1), 0.0f);

  f = Load();
  // Clear_Run left the extinction model at 0, so a selector above 6 meets the "without extinction"
  // condition.
  Arr.ICOD(r.slot, 1) = 7;
  EXPECT_EQ(Ratio(r, f.cell), 1.0f);
  EXPECT_EQ(Arr.BK(Dim.MaxPOINT - Dim.MaxREFLX + r.slot, 1), 0.0f);

  f = Load();
  Pcr_Pat(1).JLKH = 1;
  vdl::symmetry::Set_SpaceGroup("P -1", Phase(1).Spg);
  // One operator, the identity, is counted here; the inversion is conveyed by the icent of 2
  // passed to Ratio.
  Phase(1).Nsym = 1;
  for (const Refl& x : f.refls) {
    Ratio(x, f.cell, 2);
    const float phase = Arr.FHASEN(x.slot, 1);
    // Exact comparison is intended: atoms at x and -x cancel the imaginary part, so M is real and
    // its phase is 0 or the float nearest to pi, according to its sign.
    EXPECT_TRUE(phase == 0.0f || phase == 3.1415927f) << phase;
    EXPECT_EQ(Arr.BSFA(x.slot, 1), 0.0f);
  }
}

}  // namespace
