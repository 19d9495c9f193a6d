// Initial parameters of joint, rigid-body, modulated and magnetic phases:
// the site multiplicity and chemical occupancy of every Wyckoff position of
// 20 groups against cctbx; a golden listing of a joint, a rigid-body, a
// modulated and a magnetic phase;
// angles of rigid groups turned into radians, and the annealing limits of
// their angles converted once.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;

// One row of the reference table: a Wyckoff letter, its multiplicity and a representative point in
// fractional coordinates.
struct Position {
  std::string letter;
  int mult;
  float x[3];
};

// Each group is loaded into phase 1 as a joint phase with one atom per Wyckoff position. The
// listing text is dropped; what counts is that List_Joint_Atoms also fills Site_Mult and Occ_Site.
TEST(InitialParameters, WyckoffMultiplicitiesAndOccupanciesMatchCctbx) {
  std::ifstream in(QS_TEST_DATA "/wyckoff_cctbx.txt");
  ASSERT_TRUE(in.good());
  std::map<int, std::pair<std::string, int>> groups;
  std::map<int, std::vector<Position>> positions;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream r(line);
    int number, order;
    std::string symbol;
    Position p;
    r >> number >> symbol >> order >> p.letter >> p.mult >> p.x[0] >> p.x[1] >> p.x[2];
    // The table writes blanks inside a group symbol as underscores, because the stream extraction
    // above splits at white space.
    for (char& c : symbol)
      if (c == '_') c = ' ';
    // The group data are repeated on each of its rows, so this rewrites the same entry while the
    // positions accumulate.
    groups[number] = {symbol, order};
    positions[number].push_back(p);
  }
  // Guards against a table that is cut short, which would otherwise pass with fewer groups
  // compared.
  ASSERT_EQ(groups.size(), 20u);
  Pcr = Pcr_Control{};
  for (const auto& [number, g] : groups) {
    Phase(1) = Phase_Control{};
    vdl::symmetry::Set_SpaceGroup(g.first, Phase(1).Spg, std::nullopt, std::nullopt, "HAL");
    // The group order enters the expected occupancies below, so a disagreement here ends the test
    // before any site is compared.
    ASSERT_EQ(Phase(1).Spg.General_Multiplicity, g.second) << g.first;
    const auto& list = positions[number];
    Phase(1).Jbt = 10;
    Phase(1).Nat = static_cast<int32_t>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      Atom_Params& a = Atom(static_cast<int32_t>(i) + 1);
      // Atoms are reset for each group, since the slots still hold the positions of the group
      // before.
      a = Atom_Params{};
      a.Atom_Label = "A" + list[i].letter;
      for (std::size_t k = 0; k < 3; ++k) a.Value[k] = list[i].x[k];
      a.Value[4] = 0.5f;
    }
    setup_test::Listing_Of([] { setup::List_Joint_Atoms(1); });
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Site_Mult and Occ_Site count from 0 while Atom counts from 1, so entry i belongs to Atom(i
      // + 1).
      EXPECT_EQ(Site_Mult[i], list[i].mult) << g.first << " " << list[i].letter;
      // The chemical occupancy is the entered one times group order over site multiplicity. For a
      // site of multiplicity 4 in a group of order 8, 0.5 * 8 / 4 = 1, a full site.
      EXPECT_FLOAT_EQ(Occ_Site[i], 0.5f * static_cast<float>(g.second) / static_cast<float>(list[i].mult))
          << g.first << " " << list[i].letter;
    }
  }
}

// A modulated phase (an atom with a magnetic line and two displacement
// waves, one with betas) and a user-model magnetic phase, after the rigid
// bodies; the site multiplicity of an atom at (x, 1/4, z) of Pnma is 4.
std::vector<std::string> Modulated_And_Magnetic_Listings() {
  // Only some fields of phase 1 are set here. The space group is the Pnma the caller has stored,
  // so this function has to run after that set-up.
  Phase(1).Jbt = 15;
  Phase(1).Nat = 2;
  for (int i = 0; i < 2; ++i) {
    Atom_Params& a = Atom(i + 1);
    a = Atom_Params{};
    a.Atom_Label = i == 0 ? "Mn1" : "O1";
    a.Atom_Type = i == 0 ? "MMN3" : "O";
    // The two atoms differ in Mag, N_t and Nki: Mn1 has 1, 1 and 2, O1 has 0, 2 and 1.
    a.Mag = i == 0 ? 1 : 0;
    a.Vek = 1;
    a.N_t = i == 0 ? 1 : 2;
    a.Nki = 2 - i;
    for (std::size_t k = 0; k < 40; ++k) {
      // Values rise by 0.01 from slot to slot, and O1 starts 0.10 higher: slot 2 holds 0.03 for
      // Mn1 and 0.13 for O1. A value printed in the wrong column therefore changes the golden
      // listing.
      a.Value[k] = 0.01f * static_cast<float>(k + 1 + 10 * i);
      a.Code[k] = static_cast<float>(k % 4) * 10.0f;
    }
    // Has to follow the loop, which wrote 0.02 or 0.12 here. At y = 1/4 the atom lies on the
    // mirror plane, which halves the general multiplicity 8 to 4.
    a.Value[1] = 0.25f;
    a.Dep = {1, 2};
    a.Dvek = {1, 1};
  }
  std::vector<std::string> all = setup_test::Listing_Of([] { setup::List_Modulated_Atoms(1); });
  EXPECT_EQ(Site_Mult[0], 4);
  // The magnetic phase reuses the Mn1 slot as it stands; only the phase kind and the atom count
  // change.
  Phase(1).Jbt = -5;
  Phase(1).Nat = 1;
  const auto magnetic = setup_test::Listing_Of([] {
    // The header and the atoms are captured together, so the golden listing also fixes their
    // order.
    EXPECT_TRUE(setup::Write_Magnetic_Header(1));
    setup::List_Magnetic_Atoms(1);
  });
  all.insert(all.end(), magnetic.begin(), magnetic.end());
  return all;
}

TEST(InitialParameters, JointAndRigidBodyListings) {
  setup_test::Small_Run();
  Pcr = Pcr_Control{};
  Pcr.NPHASE = 1;
  Phase(1) = Phase_Control{};
  vdl::symmetry::Set_SpaceGroup("P n m a", Phase(1).Spg);
  Phase(1).Nat = 3;
  const char* types[] = {"FE", "SASH", "O"};
  // The three atoms carry N_t 3, 4 and 5, so one listing covers three different parameter layouts.
  const int icod[] = {3, 4, 5};
  for (int i = 0; i < 3; ++i) {
    Atom_Params& a = Atom(i + 1);
    a = Atom_Params{};
    a.Atom_Label = std::string("J") + std::to_string(i + 1);
    a.Atom_Type = types[i];
    a.N_t = icod[i];
    a.Mag = 1;
    a.Spc = 1;
    for (std::size_t k = 0; k < 40; ++k) {
      a.Value[k] = 0.01f * static_cast<float>(k + 1 + 10 * i);
      a.Code[k] = static_cast<float>(k % 3) * 10.0f;
    }
    a.Value[1] = 0.25f;
  }
  // The object list has to be filled before the listing, since atom J2 is of type SASH and has Spc
  // 1.
  Sash_Objects.assign(1, Sash_Object{});
  Sash_Objects[0].Kind = "klj";
  std::vector<std::string> all = setup_test::Listing_Of([] { setup::List_Joint_Atoms(1); });

  // Two rigid groups: the first atom of each (label index 1) carries the
  // group angles; coordinate kinds 0 and 2.
  Pcr.ICRYG = 3;
  Pcr.NRELL = 2;
  // ILI maps a search slot to a parameter number. The limits VLIM1 and VLIM2 are indexed by
  // parameter (4 and 5), whereas DVX and VL_Ch are indexed by slot (1 and 2).
  Arr.ILI(1) = 4;
  Arr.ILI(2) = 5;
  // Slot 1 is named as an angle of a rigid group and slot 2 as a scale factor; only the first may
  // change units.
  Arr.NAMPAR(4) = "ThRGB_C1_ph1";
  Arr.NAMPAR(5) = "Scale_ph1_pat1";
  Arr.VLIM1(4) = -90.0f;
  Arr.VLIM2(4) = 90.0f;
  Arr.DVX(1) = 9.0f;
  Arr.VLIM1(5) = 1.0f;
  Arr.VLIM2(5) = 2.0f;
  Phase(1).Jbt = 4;
  Phase(1).Nat = 2;
  for (int i = 0; i < 2; ++i) {
    Atom_Params& a = Atom(i + 1);
    a = Atom_Params{};
    a.Atom_Label = i == 0 ? "C1" : "N1";
    a.Atom_Type = "C";
    a.Vek = 1;
    a.Mag = i == 0 ? 0 : 2;
    a.Spc = 1;
    // Slot k holds k + 1, so the checks below can name the starting value directly: Value[6]
    // starts at 7 degrees and must end as 7 * pi / 180 = 0.1222.
    for (std::size_t k = 0; k < 16; ++k) a.Value[k] = static_cast<float>(k + 1);
    a.Value[5] = 1.0f;
  }
  const auto rigid = setup_test::Listing_Of([] { setup::List_Rigid_Body_Atoms(1); });
  all.insert(all.end(), rigid.begin(), rigid.end());

  const float r = 3.14159265f / 180.0f;
  for (int i = 1; i <= 2; ++i) {
    const auto& v = Atom(i).Value;
    EXPECT_FLOAT_EQ(v[6], 7.0f * r);
    EXPECT_FLOAT_EQ(v[7], 8.0f * r);
    EXPECT_FLOAT_EQ(v[14], 15.0f * r);
    EXPECT_FLOAT_EQ(v[9], 10.0f * r);
    // Value[10] is an angle only for the first atom, with coordinate kind 0. For kind 2 it has to
    // keep its 11.0.
    EXPECT_FLOAT_EQ(v[10], i == 1 ? 11.0f * r : 11.0f);
  }
  // The angle limits of the search: converted once for both groups, the
  // scale left alone.
  EXPECT_FLOAT_EQ(Arr.VLIM1(4), -90.0f * r);
  EXPECT_FLOAT_EQ(Arr.DVX(1), 9.0f * r);
  EXPECT_FLOAT_EQ(Arr.VLIM2(5), 2.0f);
  // VL_Ch marks the slots whose limits have been converted, so it is set for the angle and stays
  // clear for the scale.
  EXPECT_TRUE(Arr.VL_Ch(1));
  EXPECT_FALSE(Arr.VL_Ch(2));
  // Runs after the checks on the rigid groups because it overwrites phase 1 and its atoms.
  const auto modulated = Modulated_And_Magnetic_Listings();
  all.insert(all.end(), modulated.begin(), modulated.end());
  // The golden file holds the four listings in the order joint, rigid-body, modulated, magnetic,
  // so the order of the insertions above matters.
  fixture::Expect_Golden_Listing(all, QS_TEST_DATA "/initial_params.golden");
  Sash_Objects.clear();
  Deallocate_Refinement_Arrays();
}

// The title depends on Isy here: -2 announces coefficients of basis vectors, while the other
// cases, one of them with Hel 2, keep the plain title.
TEST(InitialParameters, MagneticHeaders) {
  struct Case {
    int32_t jbt, isy, hel;
    const char* first;
  };
  for (const Case c :
       {Case{1, 0, 0, " => Initial parameters ==>"},
        Case{1, -2, 0, " => Initial parameters (Ci-> Coefficients of basis vectors) ==>"},
        Case{-1, 0, 2, " => Initial parameters ==>"}, Case{-5, 0, 0, " => Initial parameters ==>"}}) {
    Phase(1) = Phase_Control{};
    Phase(1).Jbt = c.jbt;
    Phase(1).Isy = c.isy;
    Phase(1).Hel = c.hel;
    const auto lines = setup_test::Listing_Of([] { EXPECT_TRUE(setup::Write_Magnetic_Header(1)); });
    // Has to hold before lines[1] is read; a shorter listing ends the test here.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], c.first);
  }
  // A joint phase gets no magnetic header: the return value tells the caller whether one was
  // written.
  Phase(1).Jbt = 10;
  EXPECT_FALSE(setup::Write_Magnetic_Header(1));
}

}  // namespace
