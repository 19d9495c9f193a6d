/*
 * Checks how the global vector of refinable parameters is copied into atom, non-atomic and
 * magnetic lists. A field's code is the 1-based number of its parameter, and its multiplier scales
 * what is taken from there: the value replaces the field in mode "V", the shift is added to it in
 * mode "S". The first tests set codes by hand and compare exact floats; the last two let the
 * library assign the codes, then apply random values and shifts. Refinable_Parameters is shared by
 * the whole program, so each test clears Count and allocates the vectors before it uses any code.
 */
#include "vdl/refinement_codes/state_vector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "test_groups.hpp"
#include "vdl/refinement_codes/atom_codes.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "wyckoff_sites.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Atom_List;

namespace {

// Parameters 1 to 3 with values, shifts and sigmas.
void Three_Parameters() {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(10);
  for (int k = 0; k < 3; ++k) rc::Add_Refinable_Parameter(0.0f, "P_", std::to_string(k + 1), {}, 0, 1);
  auto& p = rc::Refinable_Parameters;
  // These values are exact in binary, so products such as 0.5 * 1.5 = 0.75 can be compared with
  // EXPECT_EQ. Parameter 3 sits at index 2.
  p.Value[0] = 0.25f, p.Value[1] = 0.75f, p.Value[2] = 1.5f;
  p.Shift[0] = 0.01f, p.Shift[1] = -0.02f, p.Shift[2] = 0.5f;
  p.Sigma[0] = 0.001f, p.Sigma[1] = 0.002f, p.Sigma[2] = 0.003f;
}

// Atom 1: x on parameter 1; atom 2: x on parameter 1 with -1, Biso and
// Occ on parameter 3 with 0.5 and 1.
Atom_List Two_Atoms() {
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(2, list);
  for (auto& a : list.Atoms) {
    a.Coords = {0.1f, 0.2f, 0.3f};
    a.Biso = 1.0f;
    a.Occ = 1.0f;
  }
  list.Atoms[0].Coords_Code[0] = 1;
  list.Atoms[0].Coords_Multiplier[0] = 1.0f;
  list.Atoms[1].Coords_Code[0] = 1;
  list.Atoms[1].Coords_Multiplier[0] = -1.0f;
  list.Atoms[1].Biso_Code = 3;
  list.Atoms[1].Biso_Multiplier = 0.5f;
  list.Atoms[1].Occ_Code = 3;
  list.Atoms[1].Occ_Multiplier = 1.0f;
  return list;
}

}  // namespace

TEST(StateVector, ModesOnAnAtomList) {
  struct Case {
    std::optional<std::string_view> mode;
    float x1, x2, biso2, occ2;
  };
  // In the shift modes Biso is 1 + 0.5 * 0.5 = 1.25, in the value modes 0.5 * 1.5 = 0.75. Occ
  // comes to 1.5 both ways (1 + 0.5 and 1 * 1.5), so x and Biso are what tell the modes apart.
  const Case cases[] = {
      {std::nullopt, 0.11f, 0.1f - 0.01f, 1.25f, 1.5f},
      {"S", 0.11f, 0.1f - 0.01f, 1.25f, 1.5f},
      {"shift", 0.11f, 0.1f - 0.01f, 1.25f, 1.5f},
      {"V", 0.25f, -0.25f, 0.75f, 1.5f},
      {"v", 0.25f, -0.25f, 0.75f, 1.5f},
      {"x", 0.1f, 0.1f, 1.0f, 1.0f},
      {"", 0.1f, 0.1f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode ? std::string(*c.mode) : "no mode");
    // Parameters and atoms are rebuilt for each case because shifts add to the current fields; a
    // reused list would carry the previous case's result.
    Three_Parameters();
    Atom_List atoms = Two_Atoms();
    rc::Vector_To_Atom_Parameters(atoms, c.mode);
    ASSERT_FALSE(rc::Err_Refinement_Codes);
    EXPECT_EQ(atoms.Atoms[0].Coords[0], c.x1);
    EXPECT_EQ(atoms.Atoms[1].Coords[0], c.x2);
    EXPECT_EQ(atoms.Atoms[1].Biso, c.biso2);
    EXPECT_EQ(atoms.Atoms[1].Occ, c.occ2);
    EXPECT_EQ(atoms.Atoms[0].Coords[1], 0.2f);
    // Standard deviations whatever the mode.
    EXPECT_EQ(atoms.Atoms[1].Coords_Sigma[0], -0.001f);
    // A sigma is scaled by the multiplier with its sign kept: 0.5 * 0.003 = 0.0015 here, and -1 *
    // 0.001 for x above.
    EXPECT_EQ(atoms.Atoms[1].Biso_Sigma, 0.0015f);
    // Atom 1 has no code on Biso, so no sigma reaches it.
    EXPECT_EQ(atoms.Atoms[0].Biso_Sigma, 0.0f);
  }
}

TEST(StateVector, CodeAboveCountStopsTheCopy) {
  Three_Parameters();
  Atom_List atoms = Two_Atoms();
  // Code 4 exceeds the count of 3. The U code set next is valid and would give 0.25, so a U still
  // at zero shows that the copy ended at Occ.
  atoms.Atoms[1].Occ_Code = 4;
  atoms.Atoms[1].U_Code[0] = 1;
  atoms.Atoms[1].U_Multiplier[0] = 1.0f;
  rc::Vector_To_Atom_Parameters(atoms, "V");
  EXPECT_TRUE(rc::Err_Refinement_Codes);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Number of Refinable parameters is wrong");
  // Fields handled before the bad code keep their new values; nothing is rolled back.
  EXPECT_EQ(atoms.Atoms[1].Coords[0], -0.25f);
  EXPECT_EQ(atoms.Atoms[1].Biso, 0.75f);
  EXPECT_EQ(atoms.Atoms[1].Occ, 1.0f);
  EXPECT_EQ(atoms.Atoms[1].U[0], 0.0f);
  // An empty list is no error.
  Atom_List none;
  // The error left by the call above must be cleared by this one, even with no atoms to visit.
  rc::Vector_To_Atom_Parameters(none, "V");
  EXPECT_FALSE(rc::Err_Refinement_Codes);
}

TEST(StateVector, NonAtomicAndMagneticLists) {
  Three_Parameters();
  rc::NonAtomic_List list;
  // The count is one less than the entries stored, so the third entry, although coded, must stay
  // at 7.
  list.Num_NonAtomic = 2;
  list.NonAtomic_Params.resize(3);
  list.NonAtomic_Params[0] = {5.0f, 0.0f, 3, 2.0f, "Cell-a"};
  list.NonAtomic_Params[1] = {1.0f, 0.0f, 0, 0.0f, "Scalef"};
  list.NonAtomic_Params[2] = {7.0f, 0.0f, 3, 1.0f, "beyond the count"};
  rc::Vector_To_NonAtomic_Parameters(list, "V");
  EXPECT_EQ(list.NonAtomic_Params[0].Par_Value, 3.0f);
  EXPECT_EQ(list.NonAtomic_Params[0].Par_Sigma, 0.006f);
  EXPECT_EQ(list.NonAtomic_Params[1].Par_Value, 1.0f);
  EXPECT_EQ(list.NonAtomic_Params[2].Par_Value, 7.0f);
  // Without a mode the shift is added to the value just written: 3 + 2 * 0.5 = 4.
  rc::Vector_To_NonAtomic_Parameters(list);
  EXPECT_EQ(list.NonAtomic_Params[0].Par_Value, 4.0f);

  vdl::atoms::Magnetic_Atom_List mag;
  vdl::atoms::Allocate_Magnetic_Atom_List(1, mag);
  auto& a = mag.Atoms[0];
  // All three propagation vectors are coded alike, yet the checks below expect entry 2, the one
  // N_Kvec points to, to be filled and entry 1 to stay zero.
  a.N_Kvec = 3;
  for (std::size_t k = 0; k < 3; ++k) {
    a.Rk_Code[k] = {1, 0, 0};
    a.Rk_Multiplier[k] = {1.0f, 0.0f, 0.0f};
    a.Mphask_Code[k] = 2;
    a.Mphask_Multiplier[k] = 1.0f;
  }
  vdl::magnetic::Magnetic_Symmetry frame;
  frame.Moment_Frame = "Spherical_Frame";
  rc::Vector_To_Magnetic_Parameters(mag, "x", frame);
  EXPECT_EQ(a.Rk_Spher_Sigma[2][0], 0.0f);  // moments' sigmas only in v and s
  // The phase sigma, unlike those of the moments, is written in mode "x" too.
  EXPECT_EQ(a.Mphask_Sigma[2], 0.002f);
  rc::Vector_To_Magnetic_Parameters(mag, "V", frame);
  EXPECT_EQ(a.Rk_Spher[2][0], 0.25f);
  EXPECT_EQ(a.Rk[2][0], 0.0f);
  EXPECT_EQ(a.Rk_Spher[1][0], 0.0f);
  EXPECT_EQ(a.Mphask[2], 0.75f);
  EXPECT_EQ(a.Mphask[1], 0.0f);
  // The frame selects the destination: the same codes that filled Rk_Spher now fill Rk.
  frame.Moment_Frame = "Crystal_Frame";
  rc::Vector_To_Magnetic_Parameters(mag, "V", frame);
  EXPECT_EQ(a.Rk[2][0], 0.25f);
}

// Every orbit member of every special position of the 530 settings: an
// atom there with its coordinates and betas varied, given random values
// ("V") and then random shifts ("S"), stays on its site (R x + t + L = x for
// the stabilizer, to 1e-6 beyond the start's own offset) with a tensor that
// the stabilizer keeps (1e-6).
TEST(StateVector, CopiesKeepEverySiteOfTheSettings) {
  // The fixed seed repeats the same sequence in each run, so a failing site can be reproduced.
  std::mt19937 gen(4105);
  std::uniform_real_distribution<float> u(-0.05f, 0.05f);
  const auto check = [](const vdl::symmetry::Space_Group& g, const vdl::atoms::Atom& a,
                        const std::string& where, const vdl::atoms::Vec3R& x0, const char* mode) {
    std::array<int32_t, 192> ops{};
    std::array<vdl::atoms::Vec3R, 192> shifts{};
    int32_t order = 0;
    // The stabilizer is taken at the starting position x0. Taken at the moved position, it would
    // shrink for an atom that had left its site, and the check would pass.
    vdl::symmetry::Get_Stabilizer(x0, g, order, ops, shifts);
    const auto& x = a.Coords;
    const auto& b = a.U;
    // U holds the tensor as 11, 22, 33, 12, 13, 23; it is unfolded to a full symmetric matrix for
    // the product below.
    const double B[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
    for (int32_t j = 0; j < std::min(order, 192); ++j) {
      const auto& op = g.Operators[static_cast<std::size_t>(ops[static_cast<std::size_t>(j)] - 1)];
      // The site's own offset (the fixture's positions are written to 1e-6)
      // may not grow.
      for (std::size_t i = 0; i < 3; ++i) {
        // y is the image of the moved position, y0 that of the start. With -x + 1 and a start of
        // 0.5 the offset is 0; a move to 0.51 has the image 0.49, an offset of -0.02, and fails.
        double y = static_cast<double>(op.Translation[i]) + shifts[static_cast<std::size_t>(j)][i];
        double y0 = y;
        for (std::size_t k = 0; k < 3; ++k) {
          y += op.Rotation[i][k] * static_cast<double>(x[k]);
          y0 += op.Rotation[i][k] * static_cast<double>(x0[k]);
        }
        ASSERT_NEAR(y - x[i], y0 - x0[i], 1e-6)
            << where << " mode " << mode << " operator " << ops[static_cast<std::size_t>(j)];
      }
      for (std::size_t p = 0; p < 3; ++p)
        for (std::size_t q = 0; q < 3; ++q) {
          // Element pq of R B R^T. A twofold axis along b turns B12 into -B12, so that element has
          // to be zero there.
          double t = 0.0;
          for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t l = 0; l < 3; ++l) t += op.Rotation[p][k] * B[k][l] * op.Rotation[q][l];
          ASSERT_NEAR(t, B[p][q], 1e-6) << where << " mode " << mode;
        }
    }
  };
  const auto [groups,
              sites] = refcodes_test::For_Each_Wyckoff_Site([&](const refcodes_test::Wyckoff_Site& site) {
    // Starting from zero at each site makes Count the number of parameters this one atom received.
    rc::Refinable_Parameters.Count = 0;
    rc::Allocate_Refinable_Vectors(12);
    Atom_List atoms;
    vdl::atoms::Allocate_Atom_List(1, atoms);
    auto& a = atoms.Atoms[0];
    a.Label = "A";
    a.Coords = site.x;
    rc::Set_Atom_Codes(1, "var", 1, 0, 0, 0, 0, 0, atoms, *site.group);
    rc::Set_Atom_Codes(4, "var", 1, 0, 0, 0, 0, 0, atoms, *site.group);
    ASSERT_FALSE(rc::Err_Refinement_Codes) << site.where;
    // Components fixed by symmetry, or tied to another one, must not get a parameter of their own.
    ASSERT_EQ(rc::Refinable_Parameters.Count, site.n_coordinates + site.n_betas) << site.where;
    auto& p = rc::Refinable_Parameters;
    for (int32_t n = 0; n < p.Count; ++n) p.Value[static_cast<std::size_t>(n)] += u(gen);
    rc::Vector_To_Atom_Parameters(atoms, "V");
    ASSERT_FALSE(rc::Err_Refinement_Codes);
    check(*site.group, a, site.where, site.x, "V");
    // The shifts act on the atom already moved by "V", while the check still refers to the
    // original site.
    for (int32_t n = 0; n < p.Count; ++n) p.Shift[static_cast<std::size_t>(n)] = u(gen);
    rc::Vector_To_Atom_Parameters(atoms, "S");
    check(*site.group, a, site.where, site.x, "S");
  });
  EXPECT_EQ(groups, 530);
  // A lower bound on the sites, so that a shortened fixture cannot pass with few checks.
  EXPECT_GT(sites, 16000);
}

// An EQUAL dependent is its factor times the parameter, bit for bit, and
// moves by its factor times the shift.
TEST(StateVector, EqualityDependentsFollowExactly) {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(20);
  // Equality relations are global as well and are cleared along with the parameters.
  rc::Constraint_Relations.Count = 0;
  Atom_List atoms;
  vdl::atoms::Allocate_Atom_List(3, atoms);
  const char* labels[] = {"Cu1", "O1", "O2"};
  for (std::size_t i = 0; i < 3; ++i) {
    atoms.Atoms[i].Label = labels[i];
    atoms.Atoms[i].Coords = {0.1f * static_cast<float>(i + 1), 0.31f, 0.47f};
    atoms.Atoms[i].Biso = 0.3f;
  }
  const auto g = refcodes_test::Group("P 1");
  const auto lines = vdl::structure_io::Text_To_File_Lines(
      "vary xyz Cu1\nvary B_O1\nequa X_Cu1 X_O1 -0.37 Y_O2 0.123\nequa B_O1 B_Cu1 1.7 B_O2");
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, atoms, g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  auto& p = rc::Refinable_Parameters;
  // xyz of Cu1 takes parameters 1 to 3 and B of O1 takes 4; the equa lines tie further fields to
  // these without adding any.
  ASSERT_EQ(p.Count, 4);
  std::mt19937 gen(4112);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int round = 0; round < 50; ++round) {
    for (int32_t n = 0; n < p.Count; ++n) p.Value[static_cast<std::size_t>(n)] = u(gen);
    rc::Vector_To_Atom_Parameters(atoms, "V");
    const float x = p.Value[0], b = p.Value[3];
    EXPECT_EQ(atoms.Atoms[0].Coords[0], x);
    // The expectation is the same single float product, so even the rounding has to agree.
    EXPECT_EQ(atoms.Atoms[1].Coords[0], -0.37f * x);
    EXPECT_EQ(atoms.Atoms[2].Coords[1], 0.123f * x);
    EXPECT_EQ(atoms.Atoms[0].Biso, 1.7f * b);
    // B_O2 is given no factor in the directive and follows with factor 1.
    EXPECT_EQ(atoms.Atoms[2].Biso, b);
    // Shifts add to the present fields, so the state before them is kept as the base of the
    // expected sums.
    const Atom_List before = atoms;
    for (int32_t n = 0; n < p.Count; ++n) p.Shift[static_cast<std::size_t>(n)] = u(gen);
    rc::Vector_To_Atom_Parameters(atoms, "S");
    EXPECT_EQ(atoms.Atoms[1].Coords[0], before.Atoms[1].Coords[0] + -0.37f * p.Shift[0]);
    EXPECT_EQ(atoms.Atoms[2].Coords[1], before.Atoms[2].Coords[1] + 0.123f * p.Shift[0]);
    EXPECT_EQ(atoms.Atoms[0].Biso, before.Atoms[0].Biso + 1.7f * p.Shift[3]);
  }
}
