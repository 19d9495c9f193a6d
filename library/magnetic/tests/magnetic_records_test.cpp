/*
 * Checks the resets of two magnetic record types and the error setters of the module. The fields
 * get values unlike the expected ones first, so a reset that passes over a field can be told from
 * one that sets it. The error flags and messages are shared by the whole module, not held in an
 * object.
 */
#include "vdl/magnetic/magnetic_records.hpp"

#include <gtest/gtest.h>

namespace mag = vdl::magnetic;

namespace {

TEST(Magnetic_Records, ResetsKeepWhatTheyShould) {
  mag::Magnetic_Space_Group_Type g;
  EXPECT_TRUE(g.Magnetic_Cell_Given);
  EXPECT_FALSE(g.Mcif_Op_Texts);
  // Transform_From_Standard, the two centring counts and the operator list must come through the
  // reset unchanged.
  g.Multip = 4;
  g.Num_Centring = 2;
  g.Centred = 2;
  g.Transform_From_Standard = "a,b,c;0,0,0";
  g.Transform_To_Standard = "a,b,c;0,0,0";
  g.Sym_Ops.resize(4);
  mag::Init_Magnetic_Space_Group(g);
  EXPECT_FALSE(g.Magnetic_Cell_Given);
  EXPECT_TRUE(g.Mcif_Op_Texts);
  EXPECT_EQ(g.Multip, 0);
  EXPECT_EQ(g.Transform_To_Standard, "");
  EXPECT_EQ(g.Transform_From_Standard, "a,b,c;0,0,0");
  EXPECT_EQ(g.Num_Centring, 2);
  EXPECT_EQ(g.Centred, 2);
  EXPECT_EQ(g.Sym_Ops.size(), 4u);

  mag::Magnetic_Symmetry m;
  m.Num_Irreps = 2;
  m.Basis_Functions[1][3][2][0] = {1.0f, 2.0f};
  m.Sym_Op_Texts = {"x,y,z"};
  mag::Init_Magnetic_Symmetry(m);
  EXPECT_EQ(m.Model_Name, "Unnamed Model");
  EXPECT_EQ(m.Moment_Frame, "Crystal_Frame");
  EXPECT_EQ(m.Lattice, "P");
  EXPECT_EQ(m.Num_Centring, 1);
  EXPECT_EQ(m.Crystal_Centre, 1);
  EXPECT_EQ(m.Magnetic_Centre, 1);
  EXPECT_EQ(m.Num_Irreps, 0);
  EXPECT_EQ(m.Basis_Functions[1][3][2][0], std::complex<float>{});
  EXPECT_EQ(m.Sym_Op_Texts.size(), 1u);  // the lists keep their state
}

TEST(Magnetic_Records, MessagesAreCut) {
  // The two messages have limits of their own: 200 characters come back as 150, and 300 as 256.
  mag::Set_Err_Magnetic_Symmetry(std::string(200, 'x'));
  EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess.size(), 150u);
  mag::Init_Err_Magnetic_Symmetry();
  EXPECT_FALSE(mag::Err_Magnetic_Symmetry);
  mag::Set_Err_Magnetic_Database(std::string(300, 'x'));
  EXPECT_EQ(mag::Err_Magnetic_Database_Mess.size(), 256u);
}

}  // namespace
