// Single-crystal F^2 of an acentric X-ray structure through the structure
// factor by phase kind: |F(h)|^2 and |F(-h)|^2 apart, against cctbx.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/intensities/phase_kind.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;

// Computes F^2 for a list of reflections from a structure read out of a reference file and
// compares each with the value listed there. The file supplies the space group, cell, atoms and
// reflections, from which phase 1 and pattern 1 are filled by hand in the global run state. The
// scattering coefficients are set before the first structure factor is computed. The results are
// kept by index, so that a second pass can compare each reflection with its opposite.
struct Refl {
  std::array<int32_t, 3> h{};
  float s2 = 0.0f;
  double f2 = 0.0;
};

TEST(Xray_F2, AcentricSingleCrystalAgreesWithCctbx) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/xray_p212121_f2.txt");
  std::string line, symbol;
  std::array<float, 6> cell{};
  std::vector<Refl> refls;
  // The run state is global, so arrays left by an earlier test are released before the limits
  // change.
  Deallocate_Refinement_Arrays();
  Dim = {};
  Dim.MaxPOINT = 10;
  Dim.MaxREFLX = 10;
  Dim.MaxPARAM = 10;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr = Pcr_Control{};
  Phase_Control& ph = Phase(1);
  ph = Phase_Control{};
  int32_t nat = 0;
  int comments = 0;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    // The counter moves only on lines tagged "#"; the second holds the symbol up to the bar, then
    // the six cell values.
    if (tag == "#" && ++comments == 2) {
      std::getline(is, symbol, '|');
      symbol = symbol.substr(symbol.find_first_not_of(' '));
      symbol = symbol.substr(0, symbol.find_last_not_of(' ') + 1);
      for (float& c : cell) is >> c;
    } else if (tag == "atom") {
      Atom_Params& a = Atom(++nat);
      a = Atom_Params{};
      is >> a.Atom_Label >> a.Atom_Type;
      for (std::size_t k = 0; k < 5; ++k) is >> a.Value[k];
    } else if (tag == "refl") {
      Refl r;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> r.f2;
      refls.push_back(r);
    }
  }
  // These counts stop the test if the file is missing or cut short; with no reflections the
  // comparison below would pass unseen.
  ASSERT_EQ(nat, 6);
  ASSERT_GT(refls.size(), 500u);
  vdl::symmetry::Set_SpaceGroup(symbol, ph.Spg);
  vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell);
  ph.Nat = nat;
  // Taken from the group, so Set_SpaceGroup has to come first.
  ph.Nsym = ph.Spg.Num_Reduced_Ops;
  ph.Cen = 1;
  ph.Sf_Mult = 1.0f;
  ph.Sf_Mult_Sq = 1;
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Irf = 4;
  Phase_Pat(1, 1).Jtyp = 0;
  records::Close(structure_factors::Listing_Unit);
  records::Open(structure_factors::Listing_Unit, fixture::Scratch_Dir() + "/xray_f2.out");
  structure_factors::Set_Scatt_Coeffs(1, 1, nat, 0, 3, 0);  // Cu K-alpha
  records::Close(structure_factors::Listing_Unit, true);

  std::map<std::array<int32_t, 3>, float> ours;
  double worst = 0.0;
  for (const Refl& r : refls) {
    float f2 = 0.0f;
    const vdl::math3d::Vec3<int32_t> ih{r.h[0], r.h[1], r.h[2]};
    const vdl::math3d::Vec3<float> hkl{static_cast<float>(r.h[0]), static_cast<float>(r.h[1]),
                                       static_cast<float>(r.h[2])};
    intensities::Calc_StrFac_Reflection(1, 1, 1, ph.Nsym, nat, 0, ph.Cen, ih, hkl, r.s2, f2, 1);
    // Relative above 1 and absolute below, so that very weak reflections do not dominate: 0.2001
    // against 0.2 counts as 1e-4, not 5e-4.
    worst = std::max(worst, std::abs(f2 - r.f2) / std::max(r.f2, 1.0));
    ours[r.h] = f2;
  }
  EXPECT_LT(worst, 2e-4);
  // The Bijvoet pairs differ, as they do for cctbx.
  int differ = 0;
  for (const Refl& r : refls) {
    const auto mate = ours.find({-r.h[0], -r.h[1], -r.h[2]});
    // A mate counts when it differs by more than 0.1 percent of this reflection's F^2, or by 0.001
    // if that is below 1. Both members of a pair are visited, so a clearly differing pair adds
    // two.
    if (mate != ours.end() && std::abs(mate->second - ours[r.h]) > 1e-3f * std::max(ours[r.h], 1.0f))
      ++differ;
  }
  EXPECT_GT(differ, 100);
}

}  // namespace
