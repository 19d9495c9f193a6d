// The per-pattern lines of a profile-matching phase and the check of its
// reflection source.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;

void Profile_Matching_Phase(int32_t jbt, int32_t irf) {
  Dim.NPATT = 1;
  Pcr = Pcr_Control{};
  Pcr_Pat(1) = Pcr_Pattern{};
  Pcr_Pat(1).NPROF = 5;
  Phase(1) = Phase_Control{};
  Phase(1).Jbt = jbt;
  vdl::symmetry::Set_SpaceGroup("P 1", Phase(1).Spg);
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Contrib = 1;
  Phase_Pat(1, 1).Npr = 5;
  Phase_Pat(1, 1).Irf = irf;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(PhaseListing, ProfileMatchingKinds) {
  vdl::messages::Start_Recording();
  Profile_Matching_Phase(-3, 2);
  std::vector<std::string> lines = setup_test::Listing_Of([] { setup::List_Phase(1); });
  EXPECT_TRUE(Has(lines, " => Profile Matching (variable scale)"));
  EXPECT_TRUE(Has(lines, " => Input data if irf=2: F(H)^2"));
  Profile_Matching_Phase(2, 3);
  lines = setup_test::Listing_Of([] { setup::List_Phase(1); });
  EXPECT_TRUE(Has(lines, " => Profile Matching (fixed scale)"));
  EXPECT_TRUE(Has(lines, " => Input data if irf=2: Integrated Intensities"));
  EXPECT_TRUE(Has(lines, " => Reflection list & partial structure factors read from file"));
  // A variable scale needs its intensities from a file (Irf = 2).
  Profile_Matching_Phase(3, 0);
  EXPECT_THROW(setup_test::Listing_Of([] { setup::List_Phase(1); }), vdl::messages::Recorded_Stop);
  EXPECT_NE(vdl::messages::Recorded().screen.find("If ABS(JBT)=3 then IRF must be = 2"), std::string::npos);
}

// A magnetic phase lists its moment constraints with its counts, and with
// operators given (Jbt 1) its whole generated group; with the symmetry file
// asked for, the phase's symmetry goes there under its heading.
TEST(PhaseListing, MagneticCountsAndTheSymmetryFile) {
  vdl::messages::Start_Recording();
  Profile_Matching_Phase(1, 0);
  Phase(1).Nat = 0;
  Phase(1).Mom = 2;
  Pcr.JSY = 1;
  const std::string sym = "phase_listing_" + std::to_string(::getpid()) + ".sym";
  records::Open(3, sym);
  std::vector<std::string> lines = setup_test::Listing_Of([] { setup::List_Phase(1); });
  records::Close(3);
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  EXPECT_TRUE(Has(lines, " => Number of magnetic moment constraints:    2"));
  EXPECT_TRUE(Has(lines, "  GENERATED SPACE GROUP WITH OPERATORS GIVEN IN A MAGNETIC PHASE"));
  std::ifstream in(sym);
  std::vector<std::string> file;
  for (std::string l; std::getline(in, l);) file.push_back(l);
  std::remove(sym.c_str());
  EXPECT_TRUE(Has(file, "            SYMMETRY INFORMATION ON PHASE: 1"));
  EXPECT_TRUE(Has(file, "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE: 1"));
  EXPECT_TRUE(std::any_of(file.begin(), file.end(), [](const std::string& l) {
    return l.find(" => Symmetry information on space group:") != std::string::npos;
  }));
  Pcr.JSY = 0;
}

// Two first atoms sharing a site with occupancies 0.6 and 0.4 of it count as
// one full site; an element the table does not hold weighs nothing.
TEST(PhaseListing, AtzOfASharedFirstSite) {
  Pcr = Pcr_Control{};
  Phase(1) = Phase_Control{};
  vdl::symmetry::Set_SpaceGroup("P m -3 m", Phase(1).Spg);
  Phase(1).Nat = 3;
  const struct {
    const char* type;
    float x, occ;
  } atoms[] = {{"FE", 0.0f, 0.6f / 48.0f}, {"NI", 0.0f, 0.4f / 48.0f}, {"XX", 0.5f, 1.0f / 48.0f}};
  for (int32_t i = 0; i < 3; ++i) {
    Atom(i + 1) = Atom_Params{};
    Atom(i + 1).Atom_Type = atoms[i].type;
    Atom(i + 1).Value[0] = Atom(i + 1).Value[1] = Atom(i + 1).Value[2] = atoms[i].x;
    Atom(i + 1).Value[4] = atoms[i].occ;
  }
  float mass = 0.0f, atz = 0.0f;
  setup::Calc_Phase_ATZ(1, mass, atz, false);
  EXPECT_NEAR(Occ_Factor[0], 1.0f, 1e-6f);
  EXPECT_NEAR(mass, 0.6f * 55.845f + 0.4f * 58.6934f, 2e-3f);
  EXPECT_NEAR(atz, mass, 1e-4f);

  // An O followed by a digit weighs as oxygen; with the listing, one line
  // per atom.
  Atom(3).Atom_Type = "O2";
  const std::vector<std::string> lines = setup_test::Listing_Of(
      [&] { setup::Write_Atomic_Masses(1, mass, atz, true); });
  EXPECT_TRUE(Has(lines, "      -> Atom: O2  ,  Chemical element: O   Atomic Mass:    15.9994"));
  EXPECT_NEAR(mass, 0.6f * 55.845f + 0.4f * 58.6934f + 15.9994f, 2e-3f);

  // A first site without occupation is reported, never divided by.
  vdl::messages::Start_Recording();
  Atom(1).Value[4] = Atom(2).Value[4] = 0.0f;
  setup::Write_Atomic_Masses(1, mass, atz, false);
  EXPECT_EQ(Occ_Factor[0], 0.0f);
  EXPECT_EQ(mass, 0.0f);
  EXPECT_EQ(atz, 0.0f);
  EXPECT_NE(vdl::messages::Recorded().screen.find("the first atom has no occupation"), std::string::npos);
}

// The coordinate along the stacking axis of a layered phase is read in
// angstroms and becomes a fraction of the cell length: every atom of a
// crystal phase, the group origin (label index 1) of a rigid-body phase.
TEST(PhaseListing, LayerCoordinatesBecomeFractions) {
  Pcr = Pcr_Control{};
  Phase(1) = Phase_Control{};
  vdl::symmetry::Set_SpaceGroup("P 1", Phase(1).Spg);
  vdl::cell::Set_Crystal_Cell({3.0f, 4.0f, 20.0f}, {90.0f, 90.0f, 90.0f}, Phase(1).Cell);
  Phase(1).Nat = 2;
  Phase(1).Layer_Axis = 3;
  for (int32_t a = 1; a <= 2; ++a) {
    Atom(a) = Atom_Params{};
    Atom(a).Atom_Type = "C";
    Atom(a).Value[1] = 0.5f;
    Atom(a).Value[2] = 5.0f * static_cast<float>(a);
    Atom(a).Value[4] = 1.0f;
    Atom(a).Value[13] = 10.0f;
  }
  Atom(1).Atom_Label = "C1";
  Atom(2).Atom_Label = "C2";
  setup_test::Listing_Of([] { setup::List_Phase_Content(1); });
  EXPECT_FLOAT_EQ(Atom(1).Value[2], 0.25f);
  EXPECT_FLOAT_EQ(Atom(2).Value[2], 0.5f);
  EXPECT_FLOAT_EQ(Atom(1).Value[1], 0.5f);
  EXPECT_FLOAT_EQ(Atom(1).Value[13], 10.0f);

  Phase(1).Jbt = 4;
  setup_test::Listing_Of([] { setup::List_Phase_Content(1); });
  EXPECT_FLOAT_EQ(Atom(1).Value[13], 0.5f);  // the group's origin z
  EXPECT_FLOAT_EQ(Atom(2).Value[13], 10.0f);
  EXPECT_FLOAT_EQ(Atom(1).Value[2], 0.25f);
}

// Profile 7 at 2theta: the S_L and D_L lines, and negative X or Y set to
// 0.001 with a screen message; a fixed-scale phase loses its scale code.
TEST(PhaseListing, ProfileSevenShapeLinesAndChecks) {
  vdl::messages::Start_Recording();
  Profile_Matching_Phase(2, 2);
  Phase_Pat(1, 1).Npr = 7;
  for (int32_t k = 1; k <= 60; ++k) {
    Phase_Value(1, k, 1) = 0.0f;
    Phase_Code(1, k, 1) = 0.0f;
  }
  Phase_Code(1, 1, 1) = 11.0f;
  Phase_Value(1, 15, 1) = -0.2f;
  Phase_Value(1, 16, 1) = 0.3f;
  Phase_Value(1, 41, 1) = 0.02f;
  const std::vector<std::string> lines = setup_test::Listing_Of([] { setup::List_Profile_Parameters(1); });
  EXPECT_TRUE(Has(lines, " => Further shape parameters (S_L and D_L):   0.02000   0.00000"));
  EXPECT_TRUE(Has(lines, "    D_L is detector width/detector distance"));
  EXPECT_EQ(Phase_Value(1, 15, 1), 0.001f);
  EXPECT_EQ(Phase_Value(1, 16, 1), 0.3f);
  EXPECT_EQ(Phase_Code(1, 1, 1), 0.0f);
  const std::string& screen = vdl::messages::Recorded().screen;
  EXPECT_NE(screen.find("Scale factor fixed for phase:"), std::string::npos);
  EXPECT_NE(screen.find("Input X and/or Y parameters negative!"), std::string::npos);
}

// A crystal phase whose moments are given by basis functions (Isy -2) lists
// each atom with its magnetic indices, its three coefficients after the
// five parameters and its site multiplicity, the eight codes below; betas
// follow as for any crystal atom.
TEST(PhaseListing, InitialParametersOfBasisFunctionPhases) {
  vdl::messages::Start_Recording();
  Profile_Matching_Phase(0, 0);
  vdl::symmetry::Set_SpaceGroup("P n m a", Phase(1).Spg);
  Phase(1).Isy = -2;
  Phase(1).Nat = 2;
  for (int32_t i = 0; i < 2; ++i) {
    Atom_Params& a = Atom(i + 1);
    a = Atom_Params{};
    a.Atom_Label = i == 0 ? "Mn1" : "O1";
    a.Atom_Type = i == 0 ? "MMN3" : "O";
    a.Mag = 1 - i;
    a.Vek = 1;
    a.N_t = 2 * i;
    for (std::size_t k = 0; k < 18; ++k) {
      a.Value[k] = 0.01f * static_cast<float>(k + 1);
      a.Code[k] = static_cast<float>(10 * (k + 1) + i);
    }
    a.Value[1] = 0.25f;  // on the mirror: 4 of 8
    a.Value[4] = 0.5f;
  }
  std::vector<std::string> lines = setup_test::Listing_Of([] { setup::List_Phase(1); });
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  EXPECT_TRUE(Has(lines,
                  " Mn1    MMN3      1   1    0.01000   0.25000   0.03000   0.04000   0.50000   0.06000"
                  "   0.07000   0.08000    4"));
  EXPECT_TRUE(Has(lines,
                  "                 Codes:      10.00     20.00     30.00     40.00     50.00     60.00"
                  "     70.00     80.00"));
  EXPECT_TRUE(Has(lines,
                  " O1     O         0   1    0.01000   0.25000   0.03000   0.04000   0.50000   0.06000"
                  "   0.07000   0.08000    4"));
  EXPECT_TRUE(
      Has(lines, "                 Betas:    0.13000   0.14000   0.15000   0.16000   0.17000   0.18000"));
  EXPECT_EQ(Site_Mult[0], 4);
  EXPECT_FLOAT_EQ(Occ_Site[1], 1.0f);
  EXPECT_EQ(vdl::messages::Recorded().screen.find("not yet supported"), std::string::npos);
}

}  // namespace
