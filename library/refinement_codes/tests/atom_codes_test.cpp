/*
 * Checks that Set_Atom_Codes keeps the atoms' codes and the shared parameter vector in step while
 * quantities are fixed and varied under different space groups. List builds the atoms and resets
 * the vector, Var and Fix send requests that must succeed, and Expect_Consistent compares the
 * codes with the registered names and owners. The tests cover site ties of coordinates and betas,
 * repeated and refused requests, renumbering after a removal, and long random sequences. Because
 * the vector is global, a test has to call List before its first request.
 */
#include "vdl/refinement_codes/atom_codes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "request_cases.hpp"
#include "test_groups.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Atom_List;
using vdl::symmetry::Space_Group;

namespace {

using refcodes_test::Group;

struct Site {
  const char* label;
  vdl::atoms::Vec3R x;
};

// Count is zeroed by hand because Allocate_Refinable_Vectors keeps it; without that, numbers from
// an earlier test would carry over. The six U values all differ, so a value found in the vector
// can be traced to one beta. A second call inside a test restarts the numbering at 1.
Atom_List List(std::initializer_list<Site> sites, int32_t capacity = 40) {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(capacity);
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(sites.size()), list);
  std::size_t i = 0;
  for (const auto& s : sites) {
    auto& a = list.Atoms[i++];
    a.Label = s.label;
    a.Coords = s.x;
    a.Occ = 0.5f;
    a.Biso = 0.7f;
    a.U = {0.011f, 0.012f, 0.013f, 0.004f, 0.005f, 0.006f};
  }
  return list;
}

// Requests come in two forms. A nonzero option names a group (1 coordinates, 2 occupancy, 4 the
// betas, 5 all of them) and goes with index 0; option 0 goes with an index into the code-names,
// such as 9 for B12_. The numbers 0, 1 and 0.01 are lower bound, upper bound and step.
void Var(Atom_List& list, int32_t atom, int32_t option, int32_t index, const Space_Group& g) {
  rc::Set_Atom_Codes(option, "var", atom, index, 0.0f, 1.0f, 0.01f, 0, list, g);
  EXPECT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
}

void Fix(Atom_List& list, int32_t atom, int32_t option, int32_t index, const Space_Group& g) {
  rc::Set_Atom_Codes(option, "fix", atom, index, 0.0f, 0.0f, 0.0f, 0, list, g);
  EXPECT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
}

const std::string& Name(int32_t n) { return rc::Refinable_Parameters.Name[static_cast<std::size_t>(n - 1)]; }

// Codes dense in 1..Count, each parameter held and named after one of its
// holders with that holder's atom as owner.
void Expect_Consistent(Atom_List& list) {
  // The codes are gathered by number. If each lies between 0 and Count and the distinct nonzero
  // ones number exactly Count, then no parameter is without a holder and no number is skipped.
  const int32_t count = rc::Refinable_Parameters.Count;
  ASSERT_LE(count, rc::Refinable_Parameters.Capacity);
  std::map<int32_t, std::vector<std::pair<std::string, int32_t>>> holders;
  for (std::size_t i = 0; i < list.Atoms.size(); ++i) {
    auto& a = list.Atoms[i];
    const int32_t owner = static_cast<int32_t>(i + 1);
    // An ASSERT in this lambda leaves the lambda only, so the remaining quantities are still
    // gathered after a failure.
    auto add = [&](int32_t code, int name) {
      ASSERT_GE(code, 0);
      ASSERT_LE(code, count) << a.Label;
      if (code > 0)
        holders[code].emplace_back(
            std::string(rc::Code_Name_Table[static_cast<std::size_t>(name - 1)]) + a.Label, owner);
    };
    for (int k = 0; k < 3; ++k) add(a.Coords_Code[static_cast<std::size_t>(k)], k + 1);
    add(a.Biso_Code, 4);
    add(a.Occ_Code, 5);
    // The betas start at code-name 6 (B11_), so k = 3 gives 9, which is B12_.
    for (int k = 0; k < 6; ++k) add(a.U_Code[static_cast<std::size_t>(k)], k + 6);
  }
  ASSERT_EQ(static_cast<int32_t>(holders.size()), count);
  // Tied quantities share a parameter, so one holder that matches both name and owner is enough.
  // For x and y of O1 tied under X_O1, x matches and y does not.
  for (const auto& [n, hs] : holders) {
    bool named = false;
    for (const auto& [name, owner] : hs)
      named = named || (name == Name(n) &&
                        owner == rc::Refinable_Parameters.Owner_Index[static_cast<std::size_t>(n - 1)]);
    EXPECT_TRUE(named) << "parameter " << n << " " << Name(n);
  }
}

}  // namespace

TEST(AtomCodes, CoordinatesOnGeneralAndSpecialSites) {
  const Space_Group g = Group("P 4/m m m");
  Atom_List list = List(
      {{"Cu1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.2f, 0.2f, 0.3f}}, {"Ba", {0.5f, 0.5f, 0.5f}}});
  Var(list, 1, 1, 0, g);
  EXPECT_EQ(list.Atoms[0].Coords_Code, (vdl::atoms::Vec3I{1, 2, 3}));
  EXPECT_EQ(Name(1), "X_Cu1");
  EXPECT_EQ(Name(3), "Z_Cu1");
  // Index 1 is parameter 2, the y of Cu1; Bounds[2][1] below is the upper bound of parameter 3.
  EXPECT_EQ(rc::Refinable_Parameters.Value[1], 0.2f);
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[2][1], 1.0f);
  Var(list, 2, 1, 0, g);  // x,x,z: two parameters, y follows x
  EXPECT_EQ(list.Atoms[1].Coords_Code, (vdl::atoms::Vec3I{4, 4, 5}));
  EXPECT_EQ(list.Atoms[1].Coords_Multiplier[1], 1.0f);
  Var(list, 3, 1, 0, g);  // inversion centre: nothing
  EXPECT_EQ(list.Atoms[2].Coords_Code, (vdl::atoms::Vec3I{0, 0, 0}));
  EXPECT_EQ(rc::Refinable_Parameters.Count, 5);
  // Fixing y of O1 clears x too (one parameter); fixing Cu1 lowers O1's numbers.
  Fix(list, 2, 0, 2, g);
  // O1 held 4, 4, 5. Removing parameter 4 clears x and y, and z drops from 5 to 4.
  EXPECT_EQ(list.Atoms[1].Coords_Code, (vdl::atoms::Vec3I{0, 0, 4}));
  Fix(list, 1, 1, 0, g);
  // The three parameters of Cu1 stood below this one, so 4 becomes 1.
  EXPECT_EQ(list.Atoms[1].Coords_Code, (vdl::atoms::Vec3I{0, 0, 1}));
  EXPECT_EQ(rc::Refinable_Parameters.Count, 1);
  EXPECT_EQ(Name(1), "Z_O1");
  Expect_Consistent(list);
}

TEST(AtomCodes, OccupancyTwiceAndVaryAll) {
  const Space_Group g = Group("P 1");
  Atom_List list = List({{"Fe", {0.1f, 0.2f, 0.3f}}});
  Var(list, 1, 2, 0, g);
  // The occupancy is already refined, so this request with other bounds must neither add a
  // parameter nor replace the first lower bound of 0.
  rc::Set_Atom_Codes(2, "var", 1, 0, 0.2f, 0.9f, 0.1f, 1, list, g);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 1);
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[0][0], 0.0f);
  EXPECT_EQ(Name(1), "Occ_Fe");
  // Emptying the vector first lets the vary-all request below number from 1: coordinates, then
  // occupancy, then Biso, then the betas.
  Fix(list, 1, 2, 0, g);
  Var(list, 1, 5, 0, g);
  const auto& a = list.Atoms[0];
  EXPECT_EQ(a.Coords_Code, (vdl::atoms::Vec3I{1, 2, 3}));
  EXPECT_EQ(a.Occ_Code, 4);
  EXPECT_EQ(a.Biso_Code, 5);
  EXPECT_EQ(a.U_Code, (vdl::atoms::Codes6{6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(Name(11), "B23_Fe");
  Fix(list, 1, 0, 12, g);  // Bns_ clears the six
  EXPECT_EQ(a.U_Code, (vdl::atoms::Codes6{}));
  // Parameters 6 to 11 go, which leaves the three coordinates, the occupancy and Biso.
  EXPECT_EQ(rc::Refinable_Parameters.Count, 5);
  Expect_Consistent(list);
}

TEST(AtomCodes, BetaRules) {
  // Hexagonal 3-fold axis: beta22 and beta12 follow beta11.
  const Space_Group p6 = Group("P 6/m m m");
  Atom_List list = List({{"Ti", {0.0f, 0.0f, 0.0f}}});
  Var(list, 1, 4, 0, p6);
  EXPECT_EQ(list.Atoms[0].U_Code, (vdl::atoms::Codes6{1, 1, 2, 1, 0, 0}));
  // beta12 shares the code of beta11 with half its value, so six betas need just two parameters
  // here.
  EXPECT_EQ(list.Atoms[0].U_Multiplier[3], 0.5f);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 2);
  EXPECT_EQ(Name(2), "B33_Ti");

  // Two-fold axis along a of a trigonal group: beta12 = beta22/2 and beta13
  // = beta23/2; beta13 stays tied to beta23.
  const Space_Group p321 = Group("P 3 2 1");
  list = List({{"Si", {0.3f, 0.0f, 0.0f}}});
  Var(list, 1, 0, 12, p321);
  // Taken after list is reassigned, since a reference into the earlier atoms would no longer be
  // valid.
  const auto& a = list.Atoms[0];
  EXPECT_EQ(a.U_Code, (vdl::atoms::Codes6{1, 2, 3, 2, 4, 4}));
  EXPECT_EQ(a.U_Multiplier, (vdl::atoms::Tensor6{1, 1, 1, 0.5f, 0.5f, 1}));
  EXPECT_EQ(rc::Refinable_Parameters.Count, 4);
  // The shared parameter is named after beta23, which has multiplier 1, although beta13 comes
  // first in the array.
  EXPECT_EQ(Name(4), "B23_Si");
  EXPECT_EQ(rc::Refinable_Parameters.Value[3], a.U[5]);
  // List starts these two at 0.005 and 0.006, which are not in the ratio 1 to 2, so the equality
  // shows that the values themselves were moved onto the tie.
  EXPECT_EQ(a.U[4], 0.5f * a.U[5]);
  Expect_Consistent(list);
}

TEST(AtomCodes, SingleBetaNumbersThatBetaOnly) {
  const Space_Group g = Group("P 1");
  Atom_List list = List({{"Fe", {0.1f, 0.2f, 0.3f}}});
  // Code 0 with a multiplier above 0.01 is what Get_Beta_Constraints takes for a new parameter, so
  // this setup would expose the other five betas being numbered along with B12_.
  list.Atoms[0].U_Multiplier.fill(1.0f);  // as a constraint pass leaves them
  Var(list, 1, 0, 9, g);                  // B12_
  EXPECT_EQ(list.Atoms[0].U_Code, (vdl::atoms::Codes6{0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(rc::Refinable_Parameters.Count, 1);
  EXPECT_EQ(Name(1), "B12_Fe");
  Var(list, 1, 0, 6, g);
  // Numbers follow the order of the requests, not the order of the betas: beta12 keeps 1 and
  // beta11 gets 2.
  EXPECT_EQ(list.Atoms[0].U_Code, (vdl::atoms::Codes6{2, 0, 0, 1, 0, 0}));
  Expect_Consistent(list);
  // A dependent beta varied alone follows its unrefined partner: nothing new.
  const Space_Group m3m = Group("P m -3 m");
  list = List({{"Cs", {0, 0, 0}}});
  Var(list, 1, 0, 7, m3m);
  EXPECT_EQ(list.Atoms[0].U_Code, (vdl::atoms::Codes6{}));
  EXPECT_EQ(rc::Refinable_Parameters.Count, 0);
}

TEST(AtomCodes, RefusalsChangeNothing) {
  const Space_Group g = Group("P 1");
  // Room for two parameters: in the last case x and y would fit and z would not, and the request
  // must then leave no trace of the first two.
  Atom_List list = List({{"Fe", {0.1f, 0.2f, 0.3f}}}, 2);
  const refcodes_test::Request_Case cases[] = {
      {1, "var", 0, 0, "Number of atom no defined"},
      {1, "var", 2, 0, "Number of atom no defined"},
      {0, "var", 1, 0, "Option not defined"},
      {6, "fix", 1, 0, "Incompatible information for this type of variable"},
      {0, "fix", 1, 13, "Option not defined for this type of variable"},
      {6, "var", 1, 0, "Option Not defined by this type of variables"},
      {0, "var", 1, 13, "Option Not defined by this type of variables"},
      {1, "var", 1, 0, "No room left in the vector of refinable parameters for Z_Fe"},
  };
  refcodes_test::Expect_Requests(
      cases,
      [&](const refcodes_test::Request_Case& c) {
        rc::Set_Atom_Codes(c.option, c.kind, c.atom, c.index, 0, 1, 0.1f, 0, list, g);
      },
      [&](const refcodes_test::Request_Case&) {
        EXPECT_EQ(list.Atoms[0].Coords_Code, (vdl::atoms::Vec3I{0, 0, 0}));
        EXPECT_EQ(rc::Refinable_Parameters.Count, 0);
      });
  rc::Set_Atom_Codes(1, "vary", 1, 0, 0, 1, 0.1f, 0, list, g);  // unknown kind: nothing
  EXPECT_FALSE(rc::Err_Refinement_Codes);
  EXPECT_EQ(rc::Refinable_Parameters.Count, 0);
}

TEST(AtomCodes, ParameterLeftWithoutHolderIsRemoved) {
  const Space_Group g = Group("P 4 m m");
  Atom_List list = List({{"O1", {0.2f, 0.2f, 0.3f}}});
  // y holds parameter 1 alone (as an equality could leave it); varying x
  // ties y to x's new parameter and parameter 1 goes.
  rc::Add_Refinable_Parameter(0.2f, "Y_", "O1", {0, 1, 0.01f}, 0, 1);
  list.Atoms[0].Coords_Code = {0, 1, 0};
  list.Atoms[0].Coords_Multiplier = {0, 1, 0};
  Var(list, 1, 0, 1, g);
  // x first takes number 2 and y follows it; once parameter 1 has no holder and is removed, both
  // codes drop to 1. z was not requested and stays 0.
  EXPECT_EQ(list.Atoms[0].Coords_Code, (vdl::atoms::Vec3I{1, 1, 0}));
  EXPECT_EQ(rc::Refinable_Parameters.Count, 1);
  EXPECT_EQ(Name(1), "X_O1");
  Expect_Consistent(list);
}

// Random fix and vary requests keep the codes dense and every parameter
// held, named and owned; fixing everything empties the vector.
TEST(AtomCodes, RandomSequencesKeepTheVectorConsistent) {
  // The fixed seed makes a failure repeatable. One generator runs through all the groups, so an
  // extra draw anywhere changes each step after it.
  std::mt19937 gen(4111);
  for (const char* symbol : {"P 4/m m m", "P 63/m m c", "F m -3 m", "P 3 2 1"}) {
    const Space_Group g = Group(symbol);
    Atom_List list = List({{"A1", {0.1f, 0.2f, 0.3f}},
                           {"A2", {0.2f, 0.2f, 0.3f}},
                           {"A3", {0.0f, 0.0f, 0.0f}},
                           {"A4", {0.3f, 0.0f, 0.0f}},
                           {"A5", {0.2f, 0.4f, 0.25f}}},
                          55);
    for (int step = 0; step < 300; ++step) {
      const int32_t atom = std::uniform_int_distribution<int32_t>(1, 5)(gen);
      // Exactly one of option and index is nonzero, which matches the two forms of request.
      const bool by_option = gen() % 2 == 0;
      const int32_t option = by_option ? std::uniform_int_distribution<int32_t>(1, 5)(gen) : 0;
      const int32_t index = by_option ? 0 : std::uniform_int_distribution<int32_t>(1, 12)(gen);
      // About one request in three fixes, so the vector tends to stay filled and removals meet
      // many tied and higher numbers.
      if (gen() % 3 == 0)
        Fix(list, atom, option, index, g);
      else
        Var(list, atom, option, index, g);
      Expect_Consistent(list);
      // A failed ASSERT ends Expect_Consistent but not this test, so the loop has to stop itself
      // before it runs on with broken codes.
      if (HasFatalFailure()) return;
    }
    for (int32_t atom = 1; atom <= 5; ++atom) Fix(list, atom, 5, 0, g);
    EXPECT_EQ(rc::Refinable_Parameters.Count, 0) << symbol;
  }
}
