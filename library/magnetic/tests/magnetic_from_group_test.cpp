#include "vdl/magnetic/magnetic_from_group.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "vdl/magnetic/internal.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/magnetic/magnetic_group_db.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace mag = vdl::magnetic;

namespace {

class From_Group : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("QUANDREL", QS_SUITE_FOLDER, 1); }
  static void TearDownTestSuite() {
    ::unsetenv("QUANDREL");
    mag::Deallocate_Magnetic_Database();
  }
  void SetUp() override { mag::Init_Err_Magnetic_Symmetry(); }
};

void Expect_Reset(const mag::Magnetic_Symmetry& m) {
  EXPECT_EQ(m.Model_Name, "Unnamed Model");
  EXPECT_EQ(m.Multip, 0);
  EXPECT_EQ(m.Num_Prop_Vectors, 0);
  EXPECT_TRUE(m.Sym_Ops.empty());
  EXPECT_TRUE(m.Sym_Op_Texts.empty());
  EXPECT_TRUE(m.Mag_Ops.empty());
  EXPECT_TRUE(m.Mag_Op_Texts.empty());
}

// The model keeps every operator of the group, one magnetic matrix each,
// and the moment text of each reads back as that matrix.
void Expect_Same_Operators(const mag::Magnetic_Space_Group_Type& g, const mag::Magnetic_Symmetry& m) {
  ASSERT_EQ(m.Multip, g.Multip);
  EXPECT_EQ(m.Num_Reduced_Ops, g.Multip);
  ASSERT_EQ(m.Sym_Ops.size(), static_cast<std::size_t>(g.Multip));
  ASSERT_EQ(m.Mag_Ops.size(), static_cast<std::size_t>(g.Multip));
  EXPECT_EQ(m.Sym_Op_Texts,
            std::vector<std::string>(g.Sym_Op_Texts.begin(), g.Sym_Op_Texts.begin() + g.Multip));
  for (std::size_t i = 0; i < m.Mag_Ops.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.Sym_Ops[i].Rotation, g.Sym_Ops[i].Rotation);
    EXPECT_EQ(m.Sym_Ops[i].Translation, g.Sym_Ops[i].Translation);
    ASSERT_EQ(m.Mag_Ops[i].size(), 1u);
    EXPECT_EQ(m.Mag_Ops[i][0].Rotation, g.Mag_Ops[i].Rotation);
    EXPECT_EQ(m.Mag_Ops[i][0].Time_Inversion, g.Mag_Ops[i].Time_Inversion);
    ASSERT_EQ(m.Mag_Op_Texts[i].size(), 1u);
    vdl::symmetry::Rot3 r{};
    int32_t phase = -9;
    vdl::symmetry::Read_Sym_Op_Text(m.Mag_Op_Texts[i][0], r, phase);
    EXPECT_EQ(r, g.Mag_Ops[i].Rotation) << m.Mag_Op_Texts[i][0];
  }
}

// C2'/c' with its parent given: both modes, moment texts in both forms.
TEST_F(From_Group, BothModesOnADatabaseGroup) {
  mag::Magnetic_Space_Group_Type g;
  mag::Set_Magnetic_Space_Group_DB("C2'/c'", "", g, "C2/c 15 a,b,c;0,0,0", true, true);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  ASSERT_TRUE(g.Mcif_Op_Texts);
  ASSERT_EQ(g.Multip, 8);

  mag::Magnetic_Symmetry m;
  mag::Magnetic_Symmetry_From_Group(g, "Mc", m);
  EXPECT_FALSE(mag::Err_Magnetic_Symmetry);
  EXPECT_EQ(m.Model_Name, "Using the magnetic cell");
  EXPECT_EQ(m.Lattice, "P");
  EXPECT_EQ(m.BNS_Symbol, "C2'/c'");
  EXPECT_EQ(m.Parent_Symbol, "C2/c");
  EXPECT_EQ(m.Parent_Number, 15);
  EXPECT_EQ(m.Magnetic_Type, g.Magnetic_Type);
  EXPECT_EQ(m.Num_Irreps, 0);
  EXPECT_EQ(m.Mag_Ops_Per_Op, 1);
  EXPECT_EQ(m.Crystal_Centre, 1);
  EXPECT_EQ(m.Magnetic_Centre, 1);
  EXPECT_EQ(m.Num_Prop_Vectors, 1);
  EXPECT_EQ(m.Prop_Vectors[0], (mag::Vec3R{0, 0, 0}));
  EXPECT_EQ(m.Num_Centring, 1);
  Expect_Same_Operators(g, m);
  // "mx,-my,mz" style texts become u,v,w matrices with a zero phase.
  for (const auto& t : m.Mag_Op_Texts) {
    EXPECT_EQ(t[0].find('m'), std::string::npos) << t[0];
    EXPECT_TRUE(t[0].ends_with(", 0.0")) << t[0];
  }
  EXPECT_EQ(m.Mag_Op_Texts[0][0], "u,v,w, 0.0");

  mag::Set_Magnetic_Symmetry_From_Group(g, "cc", m);  // the editor core's name
  EXPECT_FALSE(mag::Err_Magnetic_Symmetry);
  EXPECT_EQ(m.Model_Name, "Using the crystal cell and k-ve");
  EXPECT_EQ(m.Lattice, "C");
  Expect_Same_Operators(g, m);

  // The u,v,w texts of the other style pass unchanged.
  mag::Set_Magnetic_Space_Group_DB("C2'/c'", "", g, "C2/c 15 a,b,c;0,0,0", false, true);
  mag::Magnetic_Symmetry_From_Group(g, "CC", m);
  ASSERT_EQ(m.Mag_Op_Texts.size(), g.Mag_Op_Texts.size());
  for (std::size_t i = 0; i < g.Mag_Op_Texts.size(); ++i) EXPECT_EQ(m.Mag_Op_Texts[i][0], g.Mag_Op_Texts[i]);
}

TEST_F(From_Group, FailuresLeaveAResetModel) {
  mag::Magnetic_Space_Group_Type g;
  // Without a parent text the database group has no transformation from it.
  mag::Set_Magnetic_Space_Group_DB("Pn'm'a", "", g, std::nullopt, false, true);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry);
  mag::Magnetic_Symmetry m;
  mag::Magnetic_Symmetry_From_Group(g, "MC", m);  // fills m before the failures below
  ASSERT_EQ(m.Multip, 8);
  mag::Magnetic_Symmetry_From_Group(g, "CC", m);
  EXPECT_TRUE(mag::Err_Magnetic_Symmetry);
  EXPECT_EQ(
      mag::Err_Magnetic_Symmetry_Mess,
      " This option is available only if the parent group and the transformation has ben provided! Use mode "
      "MC!");
  Expect_Reset(m);

  // An unreadable transformation fails the parent check too.
  mag::Init_Err_Magnetic_Symmetry();
  g.Transform_From_Parent = "a,b,c";
  mag::Set_Magnetic_Symmetry_From_Group(g, "cc", m);  // the editor core's name
  EXPECT_TRUE(mag::Err_Magnetic_Symmetry);

  // A record reset for a new build has no magnetic cell; the error stays
  // set across a later call that succeeds.
  mag::Init_Err_Magnetic_Symmetry();
  mag::Magnetic_Space_Group_Type r = g;
  mag::Init_Magnetic_Space_Group(r);
  mag::Magnetic_Symmetry_From_Group(r, "mC", m);
  EXPECT_TRUE(mag::Err_Magnetic_Symmetry);
  EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess,
            " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
  Expect_Reset(m);
  mag::Magnetic_Symmetry_From_Group(g, "MC", m);
  EXPECT_TRUE(mag::Err_Magnetic_Symmetry);
  EXPECT_EQ(m.Multip, 8);

  // Another mode: a reset model and no error.
  mag::Init_Err_Magnetic_Symmetry();
  mag::Magnetic_Symmetry_From_Group(g, "xx", m);
  EXPECT_FALSE(mag::Err_Magnetic_Symmetry);
  Expect_Reset(m);

  // Operator lists shorter than the multiplicity are refused.
  g.Mag_Ops.pop_back();
  mag::Magnetic_Symmetry_From_Group(g, "MC", m);
  EXPECT_TRUE(mag::Err_Magnetic_Symmetry);
  Expect_Reset(m);
}

// Every group of the database, in both cells, keeps its operators
// and gives moment texts that read back as its matrices.
TEST_F(From_Group, EveryDatabaseGroupInTheMagneticCell) {
  mag::Read_Magnetic_Database();
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  for (int32_t n = 1; n <= 1651; ++n) {
    SCOPED_TRACE(n);
    mag::Magnetic_Space_Group_Type g;
    mag::detail::Magnetic_Group_From_Store(n, "", std::nullopt, true, g);
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry);
    mag::Magnetic_Symmetry m;
    mag::Magnetic_Symmetry_From_Group(g, "MC", m);
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry);
    Expect_Same_Operators(g, m);
    // With a transformation from its parent, the crystal cell too.
    g.Transform_From_Parent = "a,b,c;0,0,0";
    mag::Magnetic_Symmetry_From_Group(g, "CC", m);
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry);
    EXPECT_EQ(m.Lattice, g.Parent_Symbol.substr(0, 1));
    Expect_Same_Operators(g, m);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace

namespace {

// The space group of a magnetic group: the operators and symbols of the
// group, the anti-translations after the centring vectors.
TEST_F(From_Group, SpaceGroupOfAMagneticGroup) {
  mag::Magnetic_Space_Group_Type g;
  mag::Set_Magnetic_Space_Group_DB("C2'/c'", "", g, "C2/c 15 a,b,c;0,0,0", true, true);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  vdl::symmetry::Space_Group sg;
  sg.Laue_Class = "2/m";  // what was there goes
  mag::Set_Space_Group_From_Magnetic_Group(g, sg);
  EXPECT_EQ(sg.Group_Number, g.Shubnikov_Number);
  EXPECT_EQ(sg.HM_Symbol, "C2'/c'");
  EXPECT_EQ(sg.Lattice_Symbol, "C2");
  EXPECT_EQ(sg.Laue_Class, "");
  EXPECT_EQ(sg.Crystal_System, g.Crystal_System);
  EXPECT_EQ(sg.General_Multiplicity, 8);
  ASSERT_EQ(sg.Operators.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(sg.Operators[i].Rotation, g.Sym_Ops[i].Rotation) << i;
    EXPECT_EQ(sg.Operators[i].Translation, g.Sym_Ops[i].Translation) << i;
    EXPECT_EQ(sg.Operator_Texts[i], g.Sym_Op_Texts[i]) << i;
  }

  // Two centring vectors and one anti-translation: three translations, the
  // anti-translation last; multiplicity 0: no operators.
  mag::Magnetic_Space_Group_Type t;
  t.BNS_Symbol = "C_c2/c";
  t.Num_Centring = 2;
  t.Centring_Vectors = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  t.Num_Anti_Centring = 1;
  t.Anti_Centring_Vectors = {{0, 0, 0.5f}};
  t.Multip = 0;
  t.Sym_Ops = g.Sym_Ops;
  mag::Set_Space_Group_From_Magnetic_Group(t, sg);
  ASSERT_EQ(sg.Num_Centring_Vectors, 3);
  EXPECT_EQ(sg.Centring_Vectors[2], (mag::Vec3R{0, 0, 0.5f}));
  EXPECT_EQ(sg.Centring_Vectors[1], (mag::Vec3R{0.5f, 0.5f, 0}));
  EXPECT_TRUE(sg.Operators.empty());
  EXPECT_TRUE(sg.Operator_Texts.empty());
  EXPECT_EQ(sg.Lattice_Symbol, "C_");
}

}  // namespace
