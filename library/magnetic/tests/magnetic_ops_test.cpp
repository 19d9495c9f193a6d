/*
 * Checks that Set_Magnetic_Space_Group_Ops turns a bare operator list into a complete group
 * record: magnetic type, lattice and anti-lattice vectors, centre, reduced set and texts.
 * From_Texts builds small lists by hand, while the last test takes its lists from the magnetic
 * database and shuffles them. Keys reduces a record to a set of operators, so input and result can
 * be compared whatever their order. Errors are reported through a shared flag and message, which
 * Init_Err_Magnetic_Symmetry clears between cases.
 */
#include "vdl/magnetic/magnetic_ops.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "vdl/magnetic/internal.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace mag = vdl::magnetic;
using mag::Rot3;
using mag::Vec3R;

namespace {

// A record holding the given operator texts ("x,y,z,+1") alone.
mag::Magnetic_Space_Group_Type From_Texts(const std::vector<std::string>& texts) {
  mag::Magnetic_Space_Group_Type g;
  for (const std::string& t : texts) {
    // The last comma separates the triplet from the time inversion: "x+1/2,y,z,-1" splits into
    // "x+1/2,y,z" and -1.
    const std::size_t c = t.rfind(',');
    Rot3 r{};
    Vec3R v{};
    vdl::symmetry::Read_Op_String(t.substr(0, c), 1, r, &v, false);
    const int32_t s = std::stoi(t.substr(c + 1));
    g.Sym_Ops.push_back({r, v});
    // Moments transform as axial vectors, hence the factor determinant times time inversion on the
    // rotation.
    g.Mag_Ops.push_back({mag::detail::Scaled(r, mag::detail::Det(r) * s), static_cast<float>(s)});
    g.Sym_Op_Texts.push_back(t.substr(0, c));
    // An empty text keeps this list as long as the others; the moment texts are expected to be
    // written by the function under test.
    g.Mag_Op_Texts.push_back("");
  }
  g.Multip = static_cast<int32_t>(texts.size());
  return g;
}

using Op_Key = std::tuple<Rot3, std::array<int32_t, 3>, int32_t>;

// Translations are compared as whole 48ths within one cell, which absorbs float rounding and
// lattice shifts: 1/3 becomes 16, and -1/2 becomes -24, then 24. Halves, thirds, quarters, sixths
// and eighths are all exact in this unit.
std::set<Op_Key> Keys(const mag::Magnetic_Space_Group_Type& g) {
  std::set<Op_Key> keys;
  for (std::size_t k = 0; k < g.Sym_Ops.size(); ++k) {
    std::array<int32_t, 3> t{};
    for (std::size_t i = 0; i < 3; ++i)
      t[i] = ((std::lround(g.Sym_Ops[k].Translation[i] * 48.0f) % 48) + 48) % 48;
    keys.insert({g.Sym_Ops[k].Rotation, t, static_cast<int32_t>(g.Mag_Ops[k].Time_Inversion)});
  }
  return keys;
}

TEST(Group_From_Ops, CasesOfThePart) {
  struct Case {
    const char* name;
    std::vector<std::string> ops;
    int32_t type, centring, anti, reduced, centred;
    const char* first_text;
  };
  // In each case the number of operators equals reduced, times 2 if centred is 2, times the sum of
  // centring and anti. The grey group has 1 x 2 x (1 + 1) = 4, its anti-translation being the null
  // vector with time inversion -1. A centre off the origin, or one joined with time inversion, is
  // not factored out and stays in the reduced set.
  const Case cases[] = {
      {"identity not first", {"-x,-y,z,-1", "x,y,z,+1"}, 3, 1, 0, 2, 1, "x,y,z"},
      {"anti-translation",
       {"x,y,z,+1", "-x,-y,z,+1", "x+1/2,y,z,-1", "-x+1/2,-y,z,-1"},
       4,
       1,
       1,
       2,
       1,
       "x,y,z"},
      {"centre at the origin",
       {"x,y,z,+1", "-x,-y,-z,+1", "x+1/2,y+1/2,z,+1", "-x+1/2,-y+1/2,-z,+1"},
       1,
       2,
       0,
       1,
       2,
       "x,y,z"},
      {"centre off the origin", {"x,y,z,+1", "-x+1/2,-y+1/2,-z+1/2,+1"}, 1, 1, 0, 2, 0, "x,y,z"},
      {"time-inverted inversion", {"-x,-y,-z,-1", "x,y,z,+1"}, 3, 1, 0, 2, 1, "x,y,z"},
      {"grey", {"x,y,z,-1", "x,y,z,+1", "-x,-y,-z,-1", "-x,-y,-z,+1"}, 2, 1, 1, 1, 2, "x,y,z"},
  };
  for (const Case& c : cases) {
    auto g = From_Texts(c.ops);
    // The error flag is global, so it is cleared before the call whose outcome is asserted.
    mag::Init_Err_Magnetic_Symmetry();
    mag::Set_Magnetic_Space_Group_Ops(g);
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << c.name << ": " << mag::Err_Magnetic_Symmetry_Mess;
    EXPECT_EQ(g.Magnetic_Type, c.type) << c.name;
    EXPECT_EQ(g.Num_Centring, c.centring) << c.name;
    EXPECT_EQ(g.Num_Anti_Centring, c.anti) << c.name;
    EXPECT_EQ(g.Num_Reduced_Ops, c.reduced) << c.name;
    EXPECT_EQ(g.Centred, c.centred) << c.name;
    EXPECT_EQ(g.Sym_Op_Texts[0], c.first_text) << c.name;
    // Sorting and factoring must neither lose nor add operators.
    EXPECT_EQ(Keys(g), Keys(From_Texts(c.ops))) << c.name;
  }
  auto off = From_Texts({"x,y,z,+1", "-x+1/2,-y+1/2,-z+1/2,+1"});
  mag::Set_Magnetic_Space_Group_Ops(off);
  // The centre lies at half the translation of the inversion: 1/2 gives 1/4. These values are
  // exact in binary, so plain equality is enough.
  EXPECT_EQ(off.Centre_Coords, (Vec3R{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(off.Centrosymmetry, "Centric (-1 not at origin)");
  auto inv = From_Texts({"x,y,z,+1", "-x,-y,-z,-1"});
  mag::Set_Magnetic_Space_Group_Ops(inv);
  EXPECT_EQ(inv.Sym_Op_Texts[1], "-x,-y,-z");
  // Inversion leaves a moment unchanged, so the sign comes from the time inversion alone.
  EXPECT_EQ(inv.Mag_Op_Texts[1], "-mx,-my,-mz");
  auto anti = From_Texts({"x,y,z,+1", "-x,-y,z,+1", "x+1/2,y,z,-1", "-x+1/2,-y,z,-1"});
  mag::Set_Magnetic_Space_Group_Ops(anti);
  // With two reduced operators in front, entry 2 is the anti-translation: the identity rotation
  // with every moment component reversed.
  EXPECT_EQ(anti.Mag_Op_Texts[2], "-mx,-my,-mz");
  EXPECT_EQ(anti.Mag_Ops[3].Time_Inversion, -1.0f);

  auto none = From_Texts({"-x,-y,z,+1", "x+1/2,y,z,+1"});
  mag::Set_Magnetic_Space_Group_Ops(none);
  EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess, "The identity operator is not provided in the mCIF file");
  // The identity, a centre at the origin and one centring vector imply 1 x 2 x 2 = 4 operators,
  // but three are given, so the calculated multiplicity does not match.
  auto missing = From_Texts({"x,y,z,+1", "-x,-y,-z,+1", "x+1/2,y+1/2,z,+1"});
  mag::Init_Err_Magnetic_Symmetry();
  mag::Set_Magnetic_Space_Group_Ops(missing);
  EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess, " Warning! Multip=   3 Calculated Multip:    4");
}

// Every group of the database, its operators given in a shuffled order
// (a grey group with its primed half): the same operators come back, with
// the database's magnetic type, and the same result for any order.
TEST(Group_From_Ops, EveryGroupOfTheDatabaseInAnyOrder) {
  ::setenv("QUANDREL", QS_SUITE_FOLDER, 1);
  mag::Read_Magnetic_Database();
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  // A fixed seed keeps the shuffled orders the same from run to run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int32_t g = 1; g <= mag::Num_Magnetic_Groups; ++g) {
    mag::Magnetic_Space_Group_Type db;
    mag::Init_Err_Magnetic_Symmetry();
    mag::detail::Magnetic_Group_From_Store(g, "", std::nullopt, false, db);
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry);
    mag::Magnetic_Space_Group_Type full;
    for (std::size_t k = 0; k < db.Sym_Ops.size(); ++k) {
      const Rot3& r = db.Sym_Ops[k].Rotation;
      for (int32_t s : {1, -1}) {
        // The store lists just the unprimed half of a grey group, type 2, so each of its operators
        // is added again with -1. Other types already hold their primed operators and leave after
        // the first pass.
        if (s == -1 && db.Magnetic_Type != 2) break;
        full.Sym_Ops.push_back(db.Sym_Ops[k]);
        full.Mag_Ops.push_back(
            db.Magnetic_Type == 2 ? mag::Mag_Sym_Op{mag::detail::Scaled(r, mag::detail::Det(r) * s), float(s)}
                                  : db.Mag_Ops[k]);
      }
    }
    full.Multip = static_cast<int32_t>(full.Sym_Ops.size());
    // Blank texts mean that those compared between the two trials come from the function and not
    // from the input.
    full.Sym_Op_Texts.assign(full.Sym_Ops.size(), "");
    full.Mag_Op_Texts.assign(full.Sym_Ops.size(), "");
    const auto expected = Keys(full);
    std::vector<std::string> first_texts;
    for (int trial = 0; trial < 2; ++trial) {
      mag::Magnetic_Space_Group_Type given = full;
      std::vector<std::size_t> order(given.Sym_Ops.size());
      std::iota(order.begin(), order.end(), 0);
      std::shuffle(order.begin(), order.end(), random);
      // Both lists follow the same permutation; otherwise a rotation would be paired with another
      // operator's moment matrix.
      for (std::size_t k = 0; k < order.size(); ++k) {
        given.Sym_Ops[k] = full.Sym_Ops[order[k]];
        given.Mag_Ops[k] = full.Mag_Ops[order[k]];
      }
      mag::Init_Err_Magnetic_Symmetry();
      mag::Set_Magnetic_Space_Group_Ops(given);
      ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << db.BNS_Symbol << ": " << mag::Err_Magnetic_Symmetry_Mess;
      EXPECT_EQ(given.Magnetic_Type, db.Magnetic_Type) << db.BNS_Symbol;
      EXPECT_EQ(Keys(given), expected) << db.BNS_Symbol;
      // The second order must give the texts in the same sequence as the first, which is stricter
      // than the comparison of sets above.
      if (trial == 0)
        first_texts = given.Sym_Op_Texts;
      else
        EXPECT_EQ(given.Sym_Op_Texts, first_texts) << db.BNS_Symbol;
    }
  }
  mag::Deallocate_Magnetic_Database();
  ::unsetenv("QUANDREL");
}

}  // namespace
