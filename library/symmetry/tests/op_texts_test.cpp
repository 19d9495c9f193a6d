/*
 * Checks the conversion between operators and their texts in both directions: coordinate triplets,
 * magnetic operators, basis changes and symmetry codes. The operator readers report failure
 * through the shared Err_Symmetry and Err_Symmetry_Mess, which are examined right after the call.
 * Writers turn float translations into fractions, so their results are compared as exact text,
 * while translations read from operator texts are compared with a float tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vdl/symmetry/op_texts.hpp"

namespace vdl::symmetry {
namespace {

constexpr Rot3 One{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

struct Read_Case {
  const char* text;
  bool strict;
  Rot3 rotation;
  Vec3R translation;
  const char* error;  // message prefix, nullptr when the read succeeds
};

TEST(OpTexts, ReadOpString) {
  // Strict reading refuses "0,0,z", whose rotation is singular, while lenient reading takes it as
  // a position; "2x,1/4,0.5" is read leniently for the same reason. A fourth field, as in
  // "x,y,z,+1", does not affect the result.
  const Read_Case cases[] = {
      {"x+1/2,-y,z", true, {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, nullptr},
      {" X + 1/2 , - Y , Z ", true, {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, nullptr},
      {"-x+y,-x,z+1/3", true, {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {0, 0, 1.0f / 3.0f}, nullptr},
      {"x,y,z+1/12", true, One, {0, 0, 1.0f / 12.0f}, nullptr},
      {"-y,x-y,z-5/12", true, {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, -5.0f / 12.0f}, nullptr},
      {"1/2+x,y,z", true, One, {0.5f, 0, 0}, nullptr},
      {"2x,1/4,0.5", false, {{{2, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0.25f, 0.5f}, nullptr},
      {"x,y,z,+1", true, One, {0, 0, 0}, nullptr},
      {"0,0,z", false, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, nullptr},
      {"0,0,z", true, {}, {}, " The above operator is wrong: 0,0,z"},
      {"x,y", true, {}, {}, " The above operator is wrong: x,y"},
      {"x,,z", true, {}, {}, " Blank operator field"},
      {"x+a,y,z", true, {}, {}, " Invalid character... a in operator string"},
      {"x+1/0,y,z", true, {}, {}, " The above operator is wrong: "},
  };
  for (const Read_Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rot3 r{};
    Vec3R t{};
    Read_Op_String(c.text, 1, r, &t, c.strict);
    if (c.error) {
      EXPECT_TRUE(Err_Symmetry);
      EXPECT_EQ(Err_Symmetry_Mess.rfind(c.error, 0), 0u) << Err_Symmetry_Mess;
      continue;
    }
    EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
    EXPECT_EQ(r, c.rotation);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(t[i], c.translation[i]);
  }
  // "x,y" read leniently repeats its last component.
  Rot3 r{};
  // The translation pointer may be null when the rotation alone is wanted.
  Read_Op_String("x,y", 1, r, nullptr, false);
  EXPECT_EQ(r, (Rot3{{{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}}));
}

TEST(OpTexts, WritersOfOperators) {
  EXPECT_EQ(Get_Op_Text(One, {0.5f, 0, 0.25f}), "x+1/2,y,z+1/4");
  EXPECT_EQ(Get_Op_Text({{{1, -1, 0}, {1, 0, 0}, {0, 0, -1}}}, {0, 0, -1.0f / 6.0f}), "x-y,x,-z-1/6");
  // A residue of 0.0001 is dropped as zero, but a whole translation, as in the next check, is
  // written out and not reduced modulo 1.
  EXPECT_EQ(Get_Op_Text(One, {0.0001f, 0, 0}), "x,y,z");
  EXPECT_EQ(Get_Op_Text(One, {1.0f, 0, 0}), "x+1,y,z");
  // A zero row without translation leaves its component empty here, whereas Get_Real_Op_Text
  // writes "0" for it.
  EXPECT_EQ(Get_Op_Text({{{2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {0, 0, 0}), "2x,-2y,");
  EXPECT_EQ(Get_Op_Text(One, {0.5f, 0, 0}, 5), "x+1/2");

  EXPECT_EQ(Get_Real_Op_Text({{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {0, 0.25f, 0}), "x,1/4,z");
  EXPECT_EQ(Get_Real_Op_Text({}, {0, 0, 0.5f}), "0,0,1/2");
  EXPECT_EQ(Get_Real_Op_Text({{{0.5f, 0, 0}, {0, 2.0f / 3.0f, 0}, {-1, 1, 0}}}, {0, 0, 0.5f}),
            "x/2,2y/3,-x+y+1/2");
  // Rounding residues of a real matrix are no terms; 11/12 keeps its numerator.
  EXPECT_EQ(
      Get_Real_Op_Text({{{1, 1.0e-7f, 0}, {-1.0e-7f, 11.0f / 12.0f, 0}, {0, 0, 1.0e-7f}}}, {0, 0, 0.5f}),
      "x,11y/12,1/2");
}

TEST(OpTexts, MagneticAndBasisTexts) {
  const Rot3 m2y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  int32_t ti = 0;
  EXPECT_EQ(Get_MagOp_Text(m2y, m2y, {0, 0, 0.5f}, true, &ti), "-x,y,-z+1/2 -mx,my,-mz +1");
  EXPECT_EQ(ti, 1);
  EXPECT_EQ(Get_MagOp_Text(m2y, m2y, {0, 0, 0.5f}), "(-x,y,-z+1/2;-u,v,-w)");
  const Rot3 minus_one{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  Get_MagOp_Text(One, minus_one, {}, false, &ti);
  EXPECT_EQ(ti, -1);
  const Rot3 mirror{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  const Rot3 minus_mirror{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  // The time inversion is the sign that relates the magnetic matrix to determinant times rotation.
  // A mirror has determinant -1, so its negated matrix gives +1; the identity paired with the
  // inverted matrix gave -1.
  Get_MagOp_Text(mirror, minus_mirror, {}, false, &ti);
  EXPECT_EQ(ti, 1);
  EXPECT_EQ(Get_MagOp_Text({}, {}, {}), "(0,0,0;0,0,0)");

  EXPECT_EQ(Get_Basis_Text(One, {0, 0, 0}), "(0,0,0; a,b,c)");
  // Rows of the matrix are the new axes: (1,-1,0) becomes "a-b". The flag puts the axes ahead of
  // the origin.
  EXPECT_EQ(Get_Basis_Text({{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0.5f, 0, -0.25f}, true),
            "(a-b,a+b,c; 1/2,0,-1/4)");
  EXPECT_EQ(Get_Translation_Text({0.5f, 0, 0.25f}), "( 1/2,0, 1/4)");

  Rot3 r{};
  Read_Sym_Op_Text("msym -u,v,-w,-1", r, ti);
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(r, minus_mirror);
  EXPECT_EQ(ti, -1);
  Read_Sym_Op_Text("u,2v,w,1", r, ti);
  EXPECT_EQ(Err_Symmetry_Mess, " Invalid character... 2 in Sym. Op.");
  // Without a comma there is no component before the time inversion.
  Read_Sym_Op_Text("msym u", r, ti);
  EXPECT_EQ(Err_Symmetry_Mess, " Blank operator field msym u");
}

TEST(OpTexts, SymmetryCodes) {
  EXPECT_EQ(Get_Sym_Code(1, {0, 0, 0}), "");
  EXPECT_EQ(Get_Sym_Code(1, {1, 0, 0}), "_1.655");
  // Each digit is 5 plus the cell shift, so (-1,1,0) becomes 465. A shift of 7 would need 12,
  // which is no single digit, and is written as "*". Without a shift the digits are left out, and
  // operator 1 then has no code at all.
  EXPECT_EQ(Get_Sym_Code(3, {-1, 1, 0}), "_3.465");
  EXPECT_EQ(Get_Sym_Code(12, {0, 0, 0}), "_12");
  EXPECT_EQ(Get_Sym_Code(0, {1, 0, 0}), "");
  EXPECT_EQ(Get_Sym_Code(2, {7, 0, 0}), "_2.*55");
  int32_t n = 0;
  Vec3R t{};
  Read_Sym_Code("_1.655", n, t);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(t, (Vec3R{1, 0, 0}));
  Read_Sym_Code(" _3.465", n, t);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(t, (Vec3R{-1, 1, 0}));
  Read_Sym_Code("", n, t);
  EXPECT_EQ(n, 1);
  // An unreadable operator number discards the whole code: the result is operator 1 with no shift,
  // even though "655" could be read.
  Read_Sym_Code("_a.655", n, t);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(t, (Vec3R{0, 0, 0}));
}

}  // namespace
}  // namespace vdl::symmetry
