/*
 * Exercises the lattice code: centring vectors from a symbol, tests for lattice translations,
 * letters and closure of vector sets, and the lattice and inversion centre of an operator list.
 * Lookups and list analysis leave results in shared Current_ globals and in Err_Symmetry, so a
 * check has to follow its call before another overwrites them. A custom "Z" lattice must be loaded
 * before a vector is tested against it. Counts of the current lattice include the null vector,
 * while those of the naming and closing functions leave it out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace vdl::symmetry {
namespace {

constexpr float H = 0.5f, T = 1.0f / 3.0f, TT = 2.0f / 3.0f;

std::vector<Sym_Op> Ops(std::initializer_list<const char*> texts) {
  std::vector<Sym_Op> ops;
  for (const char* t : texts) {
    Sym_Op op;
    Read_Op_String(t, 1, op.Rotation, &op.Translation);
    ops.push_back(op);
  }
  return ops;
}

TEST(Lattice, CentringVectorsOfSymbols) {
  Get_Centring_Vectors("-P 2ac 2ab");
  EXPECT_EQ(Current_Lattice_Letter, "P");
  EXPECT_EQ(Current_Num_Centring, 1);
  Get_Centring_Vectors("c 2/m");
  EXPECT_EQ(Current_Lattice_Letter, "C");
  EXPECT_EQ(Current_Num_Centring, 2);
  Get_Centring_Vectors("R -3");
  EXPECT_EQ(Current_Num_Centring, 3);
  EXPECT_EQ(Current_Centring_Vectors[1], (Vec3R{TT, T, T}));
  Get_Centring_Vectors("F m -3 m");
  EXPECT_EQ(Current_Lattice_Number, 7);
  EXPECT_EQ(Current_Centring_Vectors[1], (Vec3R{H, H, 0}));
  EXPECT_EQ(Current_Centring_Vectors[3], (Vec3R{0, H, H}));

  const std::vector<Vec3R> z = {{H, 0, 0}, {0, H, 0}};
  Get_Centring_Vectors("Z", z);
  EXPECT_FALSE(Err_Symmetry);
  EXPECT_EQ(Current_Lattice_Number, 8);
  EXPECT_EQ(Current_Num_Centring, 3);
  // "X" is taken as an unconventional letter as well, though its message names Z; with no vectors
  // given, the lattice is left with a count of 1.
  Get_Centring_Vectors("X");
  EXPECT_EQ(Err_Symmetry_Mess, "Unconventional Lattice Symbol Z needs centring vectors");
  EXPECT_EQ(Current_Num_Centring, 1);
  Get_Centring_Vectors("Q 2");
  EXPECT_EQ(Err_Symmetry_Mess, "Wrong Lattice Symbol Q");
  EXPECT_EQ(Current_Lattice_Number, 8);
  Get_Centring_Vectors(" - ");
  EXPECT_TRUE(Err_Symmetry);
  // Two given vectors made a count of 3 above, so 192 given ones would come to 193 with the null
  // vector; the call refuses them.
  Get_Centring_Vectors("Z", std::vector<Vec3R>(192));
  EXPECT_TRUE(Err_Symmetry);
}

TEST(Lattice, LatticeVectors) {
  const struct {
    Vec3R v;
    const char* letter;
    bool yes;
  } cases[] = {{{1, 0, -2}, "P", true},  {{H, H, 0}, "P", false}, {{H, -H, 1}, "C", true},
               {{T, -T, -T}, "R", true}, {{H, 0, H}, "f", true},  {{H, H, 0}, "A", false},
               {{H, H, H}, "I", true},   {{H, H, 0}, "z", false}};
  const std::vector<Vec3R> z = {{H, H, 0}};
  Get_Centring_Vectors("Z", z);
  // Vectors match modulo whole translations: (1/3,-1/3,-1/3) differs from the R vector
  // (1/3,2/3,2/3) by (0,-1,-1). Lower-case "f" works as F, but "z" does not reach the loaded
  // vectors: (1/2,1/2,0) fails there and passes under "Z" below.
  for (const auto& c : cases) EXPECT_EQ(Is_Lattice_Vector(c.v, c.letter), c.yes) << c.letter;
  EXPECT_TRUE(Is_Lattice_Vector({H, H, 0}, "Z"));
  // Explicit vectors instead of the current lattice.
  const std::vector<Vec3R> own = {{0, 0, 0}, {0.25f, 0, 0}};
  EXPECT_FALSE(Is_Lattice_Vector_In({H, H, 0}, "Z", own));
  EXPECT_TRUE(Is_Lattice_Vector_In({1.25f, 0, 0}, "Z", own));
}

TEST(Lattice, LettersOfExactVectors) {
  const struct {
    std::vector<Vec3R> v;
    const char* strict;
    const char* lenient;
  } cases[] = {
      {{}, "P", "P"},
      {{{0, H, H}, {H, 0, H}, {H, H, 0}}, "F", "F"},
      {{{0, H, H}, {H, H, 0}}, "F", "F"},
      {{{0, H, H}, {H, H, H}}, "I", "I"},
      {{{TT, T, T}, {T, TT, TT}}, "R", "R"},
      {{{0.25f, 0, 0}}, "Z", "P"},
      {{{H, H, H}, {0, 0, H}, {0, H, 0}, {H, 0, 0}}, "Z", "I"},
  };
  for (const auto& c : cases) {
    std::string a, b;
    Get_Centring_Letter(static_cast<int32_t>(c.v.size()), c.v, a);
    Get_Centring_Letter_Lenient(static_cast<int32_t>(c.v.size()), c.v, b);
    EXPECT_EQ(a, c.strict);
    EXPECT_EQ(b, c.lenient);
  }
}

TEST(Lattice, LatticeTypeClosesTheSet) {
  const struct {
    std::vector<Vec3R> given;
    int32_t count;
    const char* letter;
  } cases[] = {
      {{{TT, T, T}}, 2, "R"},
      {{{0, H, H}, {H, 0, H}}, 3, "F"},
      {{{H, H, H}, {H, H, H}}, 1, "I"},
      {{{H, 0, 0}}, 1, "Z"},
      {{{0, 0, 0}}, 0, "P"},
      {{{0, 0, H}, {H, 0, H}, {0, H, 0}}, 7, "Z"},
  };
  for (const auto& c : cases) {
    std::vector<Vec3R> v = c.given;
    // The closure adds vectors in place and updates n, so the array needs spare room. Three
    // independent half translations close to 2*2*2 - 1 = 7 non-null vectors; a repeated or null
    // vector drops out of the count.
    v.resize(192);
    int32_t n = static_cast<int32_t>(c.given.size());
    std::string letter;
    Get_Lattice_Type(n, v, letter);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(letter, c.letter);
  }
  // A set that does not fit its array stops the closure.
  std::vector<Vec3R> v = {{0.1f, 0, 0}, {}, {}};
  int32_t n = 1;
  std::string letter;
  Get_Lattice_Type(n, v, letter);
  // Multiples of 0.1 give nine non-null vectors below 1, but the array has three places, so n
  // stops at its size.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(letter, "Z");
}

TEST(Lattice, LatticeAndCentreOfAList) {
  int32_t sys = 0, code = 0, num = 0;
  std::string symbol, letter;
  Vec3R centre{};
  const auto c2 = Ops({"x,y,z", "x+1/2,y+1/2,z", "-x,-y,z"});
  Find_Lattice_And_Centre(sys, code, num, c2, symbol, centre, letter, "Z");
  EXPECT_EQ(letter, "Z");
  EXPECT_EQ(num, 8);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Current_Num_Centring, 2);
  EXPECT_EQ(Current_Centring_Vectors[1], (Vec3R{H, H, 0}));
  Find_Lattice_And_Centre(sys, code, num, c2, symbol, centre, letter);
  EXPECT_EQ(letter, "C");
  EXPECT_EQ(symbol, "mC");
  Find_Lattice_And_Centre(sys, code, num, Ops({"x,y,z", "x+1/4,y,z"}), symbol, centre, letter);
  EXPECT_EQ(letter, "Z");
  EXPECT_EQ(Current_Centring_Vectors[1], (Vec3R{0.25f, 0, 0}));
  Find_Lattice_And_Centre(sys, code, num, Ops({"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2"}), symbol, centre,
                          letter);
  EXPECT_EQ(letter, "F");

  Find_Lattice_And_Centre(sys, code, num, Ops({"x,y,z", "-x+1/2,-y,-z"}), symbol, centre, letter);
  EXPECT_EQ(code, 0);
  // The centre lies at half the inversion's translation: (1/2,0,0) gives (1/4,0,0). Code 0 stands
  // for a centre off the origin, 2 for one at the origin and 1 for none.
  EXPECT_EQ(centre, (Vec3R{0.25f, 0, 0}));
  Find_Lattice_And_Centre(sys, code, num, Ops({"x,y,z", "-x,-y,-z"}), symbol, centre, letter);
  EXPECT_EQ(code, 2);
  // Two inversions off the origin: the last one places the centre.
  Find_Lattice_And_Centre(sys, code, num,
                          Ops({"x,y,z", "-x,-y+1/2,-z+1/4", "x+1/2,y+1/2,z+1/2", "-x+1/2,-y,-z+3/4"}), symbol,
                          centre, letter);
  EXPECT_EQ(letter, "I");
  EXPECT_EQ(code, 0);
  // Half of (1/2,0,3/4); the first inversion would have given (0,1/4,1/8).
  EXPECT_EQ(centre, (Vec3R{0.25f, 0, 0.375f}));
  // The requested C does not hold: the list has no centring translation, so the letter comes out
  // as P.
  Find_Lattice_And_Centre(sys, code, num, Ops({"x,y,z"}), symbol, centre, letter, "C");
  EXPECT_EQ(letter, "P");
  EXPECT_EQ(code, 1);

  // Complete list of C 2/c: the second inversion carries a centring vector,
  // so the inversion centre is at the origin; the family is monoclinic.
  const auto c2c = Ops({"x,y,z", "-x,y,-z+1/2", "-x,-y,-z", "x,-y,z-1/2", "x+1/2,y+1/2,z",
                        "-x+1/2,y+1/2,-z+1/2", "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z-1/2"});
  Find_Lattice_And_Centre(sys, code, num, c2c, symbol, centre, letter, "Z");
  EXPECT_EQ(code, 2);
  EXPECT_EQ(centre, (Vec3R{0, 0, 0}));
  EXPECT_EQ(sys, 2);
  EXPECT_EQ(symbol, "mZ");
}

}  // namespace
}  // namespace vdl::symmetry
