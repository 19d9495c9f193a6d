// Structure factors of reflection lists against python3-cctbx's direct sums
// (tools/sfactors/make_list_sf_fixture.py: Debian's test structures and the
// standard structures it writes), and the module's set-up rules.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "sf_cases.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/scattering_tables/anomalous_table.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/structure_factors/operator_sums.hpp"
#include "vdl/structure_factors/scattering.hpp"
#include "vdl/symmetry/builder.hpp"

namespace sf = vdl::structure_factors;
using sf::Atom_List;
using sf::Reflection_List;
using sf::Space_Group;

namespace {

using sf_cases::Case;
using sf_cases::Case_Reflection;
using sf_cases::List_Of;
using sf_cases::Read_Cases;

// One atom in P1 at x with the given scattering and chemical symbols.
Atom_List One_Atom(float x, const char* symbol = "Ni", float occ = 1.0f, float biso = 0.0f) {
  // N_Atoms and the size of Atoms are set separately here and have to agree. The position is (x,
  // 0, 0), so a reflection (h, 0, 0) has the phase h x in cycles. The symbol goes into both
  // Scatt_Symbol and Chem_Symbol because form factors are looked up by the first and anomalous
  // terms by the second.
  Atom_List atoms;
  atoms.N_Atoms = 1;
  atoms.Allocated = true;
  atoms.Atoms.resize(1);
  auto& a = atoms.Atoms[0];
  a.Label = symbol;
  a.Scatt_Symbol = symbol;
  a.Chem_Symbol = symbol;
  a.Coords = {x, 0.0f, 0.0f};
  a.Occ = occ;
  a.Biso = biso;
  return atoms;
}

// EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot stand in a
// function that returns a group; after a failure g is still handed to the test.
Space_Group Group(const char* symbol) {
  Space_Group g;
  vdl::symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << vdl::symmetry::Err_Symmetry_Mess;
  return g;
}

// Every reflection gets the same stl whatever its indices, as no cell is involved. Form factors
// and temperature factors therefore see one (sin(theta)/lambda)^2, 0.0625 for the default 0.25.
Reflection_List Hkl_List(const std::vector<vdl::reflections::Hkl_I>& hkls, float stl = 0.25f) {
  Reflection_List list;
  for (const auto& h : hkls) {
    vdl::reflections::Reflection r;
    r.Hkl = h;
    r.Stl = stl;
    list.Refl.push_back(r);
  }
  list.Num_Refl = static_cast<int32_t>(list.Refl.size());
  return list;
}

}  // namespace

// The float list calculation and the operator sums in double against cctbx,
// for X-rays with f' and f'' at Cu Kalpha1, neutrons and electrons.
TEST(List_Structure_Factors, MatchCctbxDirectSums) {
  // Debian's two test structures, then the standard structures of every
  // crystal system.
  auto cases = Read_Cases();
  // Fatal, so that a fixture that is missing or cut short cannot let the loop over the cases pass
  // with nothing compared.
  ASSERT_EQ(cases.size(), 2u);
  const auto standard = Read_Cases("standard_sf.txt");
  ASSERT_EQ(standard.size(), 9u);
  cases.insert(cases.end(), standard.begin(), standard.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Expected and Sum are pointers to members: one loop body serves the three radiations, each
    // run picking its own reference F and its own scale for the tolerance out of Case_Reflection.
    struct Run {
      const char* Radiation;
      std::optional<float> Lambda;
      std::complex<double> Case_Reflection::*Expected;
      double Case_Reflection::*Sum;
    };
    for (const Run run : {Run{"XRA", 1.54059f, &Case_Reflection::X, &Case_Reflection::Sum_F},
                          Run{"NUC", std::nullopt, &Case_Reflection::N, &Case_Reflection::Sum_N},
                          Run{"ELE", std::nullopt, &Case_Reflection::E, &Case_Reflection::Sum_E}}) {
      SCOPED_TRACE(run.Radiation);
      // A fresh list for each radiation, so no structure factor of the previous run can be taken
      // for a result of this one.
      Reflection_List list = List_Of(c);
      sf::Setup_Structure_Factor_Tables(list, c.Atoms, c.Group, run.Radiation, run.Lambda);
      ASSERT_TRUE(sf::SF_Tables_Ready) << sf::Err_Structure_Factors_Mess;
      sf::Calc_List_Structure_Factors(c.Atoms, c.Group, list, run.Radiation);
      ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
      // Each atom's tabulated terms, made for all operators of all
      // reflections at once, have the bits of its one-reflection sums.
      const int32_t n_op = sf::SF_Tables.Nop, n_at = sf::SF_Tables.Nat;
      const bool centre = sf::SF_Tables.Centrosymmetry_Code == 2;
      for (int32_t i = 0; i < sf::SF_Tables.Nref; ++i) {
        for (int32_t j = 0; j < n_at; ++j) {
          const auto& a = c.Atoms.Atoms[static_cast<std::size_t>(j)];
          const std::array<float, 6> beta = a.U;
          // HR and HTR hold the operators of one reflection side by side: with 4 operators,
          // reflection 2 (0-based) owns elements 8 to 11.
          const std::size_t op0 = static_cast<std::size_t>(i) * static_cast<std::size_t>(n_op);
          const auto sums = sf::Operator_Sums<float>(sf::SF_Tables.HR.data() + op0,
                                                     sf::SF_Tables.HTR.data() + op0, n_op, a.Coords,
                                                     a.Thermal_Kind == "aniso" ? &beta : nullptr, centre);
          // In Aj_h and Bj_h the atom runs fastest: with 3 atoms, atom 1 of reflection 2 is
          // element 1 + 3 * 2 = 7.
          const std::size_t at = static_cast<std::size_t>(j) +
                                 static_cast<std::size_t>(n_at) * static_cast<std::size_t>(i);
          // Bits are compared, not values within a tolerance. Float addition depends on its order,
          // so a batched sum passes only if it forms the same phases and adds the operators in the
          // same order as Operator_Sums.
          ASSERT_EQ(std::bit_cast<uint32_t>(sf::SF_Tables.Aj_h[at]), std::bit_cast<uint32_t>(sums.A))
              << i << " " << j;
          // With the inversion at the origin the sines cancel, and the table must hold exactly
          // +0.0; even -0.0 would fail this comparison.
          ASSERT_EQ(std::bit_cast<uint32_t>(sf::SF_Tables.Bj_h[at]),
                    std::bit_cast<uint32_t>(centre ? 0.0f : sums.B))
              << i << " " << j;
        }
      }
      double worst = 0.0;
      for (std::size_t i = 0; i < c.Refl.size(); ++i) {
        const auto& r = list.Refl[i];
        const std::complex<double> want = c.Refl[i].*run.Expected;
        // The bound scales with the reflection's Sum and not with |F|, which can be close to zero
        // where the atoms cancel. A Sum of 200 allows an error of 0.002.
        const double bound = 1e-5 * (c.Refl[i].*run.Sum);
        const double err = std::abs(std::complex<double>(r.Fc_Real, r.Fc_Imag) - want);
        worst = std::max(worst, err / bound);
        EXPECT_LE(err, bound) << r.Hkl[0] << " " << r.Hkl[1] << " " << r.Hkl[2];
        // Moduli differ by no more than the complex numbers do, so the bound for F serves for
        // Fcalc as well.
        EXPECT_NEAR(r.Fcalc, std::abs(want), bound);
      }
      EXPECT_LE(worst, 1.0);
    }
    // The same operator sums in double, X-rays: 1e-5 relative.
    vdl::scattering_tables::Set_Xray_FF_Table();
    vdl::scattering_tables::Set_Anomalous_Table();
    const int32_t nop = sf::Reduced_Op_Count(c.Group);
    const bool centric = c.Group.Centrosymmetry_Code == 2;
    // The loop runs over the reduced operators only. The inversion at the origin and the centring
    // vectors enter as this factor, 2 * 4 = 8 for a centric F lattice; max keeps it at 1 or more
    // when the group counts no centring vectors.
    const double factor = (centric ? 2.0 : 1.0) * std::max(1, c.Group.Num_Centring_Vectors);
    for (const auto& r : c.Refl) {
      std::vector<vdl::reflections::Hkl_I> hr;
      std::vector<double> htr;
      for (int32_t k = 0; k < nop; ++k) {
        const auto& op = c.Group.Operators[static_cast<std::size_t>(k)];
        hr.push_back(vdl::reflections::Hkl_Times_Rot_I(r.Hkl, op.Rotation));
        // The phase h . t is in cycles, not radians: (1, 0, 1) with t = (0, 1/2, 1/2) gives 0.5,
        // half a turn. It belongs to the unrotated indices, while hr holds the rotated ones.
        htr.push_back(r.Hkl[0] * static_cast<double>(op.Translation[0]) +
                      r.Hkl[1] * static_cast<double>(op.Translation[1]) +
                      r.Hkl[2] * static_cast<double>(op.Translation[2]));
      }
      const double s = vdl::reflections::Get_Hkl_S(r.Hkl, c.Cell);
      std::complex<double> f_total;
      for (std::size_t j = 0; j < c.X.size(); ++j) {
        // Only the symbols and the thermal kind are read from a; position, occupancy, Biso and
        // betas come from the case's own columns, so that the sum is not limited to the float
        // values of the atom list.
        const auto& a = c.Atoms.Atoms[j];
        std::complex<double> f;
        for (const auto& row : vdl::scattering_tables::Xray_FF_Table) {
          // Table symbols are in lower case, so "Fe" has to be folded to "fe" before it can match.
          if (row.Symbol != vdl::strings::Lower_Copy(a.Scatt_Symbol)) continue;
          double f0 = row.c;
          for (int n = 0; n < 4; ++n)
            f0 += row.a[static_cast<std::size_t>(n)] * std::exp(-row.b[static_cast<std::size_t>(n)] * s * s);
          // An assignment, so it must come before the anomalous terms are added; in the other
          // order it would wipe them out.
          f = f0;
          break;
        }
        for (const auto& e : vdl::scattering_tables::Anomalous_Table)
          if (e.Symbol == vdl::strings::Lower_Copy(a.Chem_Symbol))
            f += std::complex<double>(e.F_Prime[2], e.F_Double_Prime[2]);
        const bool aniso = a.Thermal_Kind == "aniso";
        // A null beta pointer leaves out the anisotropic factor. The isotropic exp(-Biso s^2) is
        // applied to every atom below, whatever its kind.
        const auto sums = sf::Operator_Sums<double>(hr.data(), htr.data(), nop, c.X[j],
                                                    aniso ? &c.Beta[j] : nullptr, centric);
        f_total += factor * c.Occ[j] * std::exp(-c.Biso[j] * s * s) * f *
                   std::complex<double>(sums.A, sums.B);
      }
      // Relative to |F|, with a floor for reflections that are almost extinct: for Sum_F = 200,
      // |F| = 50 allows 5e-4, and F = 0 still allows 2e-7.
      const double tol = std::max(1e-5 * std::abs(r.X), 1e-9 * r.Sum_F);
      EXPECT_LE(std::abs(f_total - r.X), tol) << r.Hkl[0] << " " << r.Hkl[1] << " " << r.Hkl[2];
    }
    vdl::scattering_tables::Free_Anomalous_Table();
    vdl::scattering_tables::Free_Xray_FF_Table();
  }
}

// One atom in P1, neutrons with b = 0.5: at the origin F = 0.5; at x = 1/4
// and (1,0,0) the phase is 90 degrees.
TEST(List_Structure_Factors, OneAtomNeutronPhases) {
  const Space_Group p1 = Group("P 1");
  for (const float x : {0.0f, 0.25f}) {
    Atom_List atoms = One_Atom(x);
    Reflection_List list = Hkl_List({{1, 0, 0}});
    sf::Setup_Structure_Factor_Tables(list, atoms, p1, "NUC");
    ASSERT_TRUE(sf::SF_Tables_Ready) << sf::Err_Structure_Factors_Mess;
    // For neutrons AFP holds the Fermi length. It is overwritten after the set-up, which would
    // replace it, and before the calculation, which reads it. With occupancy 1, Biso 0 and a
    // single operator, |F| is then 0.5 at either position.
    sf::SF_Tables.AFP[0] = 0.5f;
    sf::Calc_List_Structure_Factors(atoms, p1, list, "NUC");
    const auto& r = list.Refl[0];
    EXPECT_NEAR(r.Fcalc, 0.5f, 1e-6f);
    // At x = 1/4 the phase is 0.25 cycles: cos 90 = 0 and sin 90 = 1, so F = 0.5i.
    EXPECT_NEAR(r.Fc_Real, x == 0.0f ? 0.5f : 0.0f, 1e-6f);
    EXPECT_NEAR(r.Fc_Imag, x == 0.0f ? 0.0f : 0.5f, 1e-6f);
    EXPECT_NEAR(r.Phase_Deg, x == 0.0f ? 0.0f : 90.0f, 1e-4f);
  }
}

// The group factor: doubled for -1 at the origin, times the centring count.
TEST(List_Structure_Factors, GroupFactorOfTheTables) {
  Atom_List atoms = One_Atom(0.1f, "Fe");
  Reflection_List list = Hkl_List({{1, 1, 1}});
  struct Row {
    const char* Group;
    float Factor;
  };
  // The last is I 41/a in origin choice 1: -1 away from the origin.
  for (const Row row :
       {Row{"P 1", 1.0f}, Row{"P -1", 2.0f}, Row{"F m -3 m", 8.0f}, Row{"I 4bw -1bw", 2.0f}}) {
    SCOPED_TRACE(row.Group);
    const Space_Group g = Group(row.Group);
    sf::Setup_Structure_Factor_Tables(list, atoms, g, "XRA", 1.54059f);
    ASSERT_TRUE(sf::SF_Tables_Ready) << sf::Err_Structure_Factors_Mess;
    // Copies, because the set-up for P 1 below overwrites the same module tables. The expected
    // factor is 1 or 2 for the inversion times the centring count: "I 4bw -1bw" gets 1 * 2.
    const float af0 = sf::SF_Tables.AF0[0];
    const float afpp = sf::SF_Tables.AFPP[0];
    const float afp = sf::SF_Tables.AFP[0];
    sf::Setup_Structure_Factor_Tables(list, atoms, Group("P 1"), "XRA", 1.54059f);
    EXPECT_FLOAT_EQ(af0, row.Factor * sf::SF_Tables.AF0[0]);
    EXPECT_FLOAT_EQ(afpp, row.Factor * sf::SF_Tables.AFPP[0]);
    EXPECT_FLOAT_EQ(afp, sf::SF_Tables.AFP[0]);  // f' is inside AF0
    // Without this the comparison of AFPP would also hold for 0 = 8 * 0.
    EXPECT_GT(afpp, 0.0f);
    // Only the first three letters count, in either case: "neutrons" is read as NEU, which means
    // the same as NUC. Here AFP does carry the group factor, unlike f' for X-rays.
    sf::Setup_Structure_Factor_Tables(list, atoms, g, "neutrons");
    const float b = sf::SF_Tables.AFP[0];
    sf::Setup_Structure_Factor_Tables(list, atoms, Group("P 1"), "NUC");
    EXPECT_FLOAT_EQ(b, row.Factor * sf::SF_Tables.AFP[0]);
  }
}

// A centric group: neutron phases 0 or 180 with B = 0; with f'' the X-ray
// phase is neither.
TEST(List_Structure_Factors, CentricGroupPhases) {
  const Space_Group g = Group("P -1");
  Atom_List atoms = One_Atom(0.3f, "Fe");
  atoms.Atoms[0].Coords = {0.3f, 0.1f, 0.2f};
  Reflection_List list = Hkl_List({{1, 0, 0}, {2, 1, 0}, {1, 1, 1}});
  sf::Calc_List_Structure_Factors(atoms, g, list, "NUC");  // sets up itself
  sf::Setup_Structure_Factor_Tables(list, atoms, g, "NUC");
  sf::Calc_List_Structure_Factors(atoms, g, list, "NUC");
  ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
  bool negative = false;
  for (const auto& r : list.Refl) {
    // Exactly zero, since the sine sums of a centric group are left out and not merely cancelled.
    EXPECT_EQ(r.Fc_Imag, 0.0f);
    EXPECT_TRUE(r.Phase_Deg == 0.0f || r.Phase_Deg == 180.0f);
    EXPECT_FLOAT_EQ(r.Fcalc, std::fabs(r.Fc_Real));
    negative = negative || r.Fc_Real < 0.0f;
  }
  // Makes sure that the 180 degree branch was reached: (1, 0, 0) at x = 0.3 gives cos 108 =
  // -0.309, and iron's Fermi length is positive.
  EXPECT_TRUE(negative);
  sf::Setup_Structure_Factor_Tables(list, atoms, g, "XRA", 1.54059f);
  sf::Calc_List_Structure_Factors(atoms, g, list, "XRA");
  for (const auto& r : list.Refl) {
    EXPECT_NE(r.Fc_Imag, 0.0f);
    // More than 1 degree above a multiple of 180. std::fmod keeps the sign of its argument, so a
    // phase reported as negative fails too.
    EXPECT_GT(std::fmod(r.Phase_Deg, 180.0f), 1.0f);
  }
}

// After a move, a change of Biso or of the betas, the update gives what a
// full calculation gives, anisotropic atoms included.
TEST(List_Structure_Factors, UpdateEqualsFullCalculation) {
  const Space_Group g = Group("P 21/c");
  Atom_List atoms = One_Atom(0.1f, "Fe");
  atoms.N_Atoms = 3;
  // Both new atoms start as copies of the iron atom; the second becomes an isotropic oxygen, the
  // third stays iron and turns anisotropic.
  atoms.Atoms.resize(3, atoms.Atoms[0]);
  atoms.Atoms[1].Scatt_Symbol = atoms.Atoms[1].Chem_Symbol = "O";
  atoms.Atoms[1].Coords = {0.3f, 0.2f, 0.7f};
  atoms.Atoms[1].Biso = 0.8f;
  atoms.Atoms[2].Coords = {0.6f, 0.4f, 0.15f};
  atoms.Atoms[2].Thermal_Kind = "aniso";
  atoms.Atoms[2].U = {0.01f, 0.008f, 0.005f, 0.001f, -0.002f, 0.0005f};
  Reflection_List list = Hkl_List({{1, 0, 0}, {1, 2, 3}, {-2, 1, 4}, {3, -1, 2}});
  for (const char* radiation : {"XRA", "NUC"}) {
    SCOPED_TRACE(radiation);
    sf::Setup_Structure_Factor_Tables(list, atoms, g, radiation, 1.54059f);
    sf::Calc_List_Structure_Factors(atoms, g, list, radiation);
    Atom_List moved = atoms;
    moved.Atoms[2].Coords = {0.62f, 0.37f, 0.18f};
    moved.Atoms[0].Coords = {0.12f, 0.05f, 0.9f};
    Reflection_List updated = list;
    // Atom numbers are 1-based and need not ascend: 3 and 1 are Atoms[2] and Atoms[0], the two
    // just moved. Their count is passed separately.
    const std::vector<int32_t> which{3, 1};
    sf::Update_Structure_Factors_Atom(updated, moved, g, which, 2, "co", radiation);
    ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
    // Changed only after the coordinate update, so the new Biso is still pending for the two calls
    // that follow.
    moved.Atoms[1].Biso = 1.7f;
    const std::vector<int32_t> second{2};
    Reflection_List other_code = updated;
    // A code that is neither coordinates nor thermal must leave F as it was, even with a Biso
    // waiting to be applied. It works on a copy of the list, but on the same module tables as the
    // update after it.
    sf::Update_Structure_Factors_Atom(other_code, moved, g, second, 1, "XX", radiation);
    for (std::size_t i = 0; i < list.Refl.size(); ++i)
      EXPECT_EQ(other_code.Refl[i].Fc_Real, updated.Refl[i].Fc_Real);
    sf::Update_Structure_Factors_Atom(updated, moved, g, second, 1, "TH", radiation);
    Reflection_List full = list;
    // The full calculation comes last because it refills the shared tables with the terms of the
    // moved atoms; run earlier, it would leave the updates no old terms to replace.
    sf::Calc_List_Structure_Factors(moved, g, full, radiation);
    for (std::size_t i = 0; i < list.Refl.size(); ++i) {
      // Equal within 4 units in the last place rather than to the bit, as an update may round
      // differently from a complete sum.
      EXPECT_FLOAT_EQ(updated.Refl[i].Fc_Real, full.Refl[i].Fc_Real);
      EXPECT_FLOAT_EQ(updated.Refl[i].Fc_Imag, full.Refl[i].Fc_Imag);
      // Shows that the changes really altered F; otherwise an update that did nothing could agree
      // with the full calculation.
      EXPECT_NE(updated.Refl[i].Fc_Real, list.Refl[i].Fc_Real);
    }
  }
}

// A calculation runs only on the tables of its own set-up: not after a
// failed set-up, not on other sizes or another radiation, and never leaves
// stale structure factors without an error.
TEST(List_Structure_Factors, CalculationsCheckTheirSetUp) {
  const Space_Group g = Group("P 1");
  Atom_List atoms = One_Atom(0.1f, "Fe");
  Reflection_List list = Hkl_List({{1, 0, 0}, {0, 1, 0}});
  sf::Setup_Structure_Factor_Tables(list, atoms, g, "NEU");
  ASSERT_TRUE(sf::SF_Tables_Ready);
  // NEU at the set-up and nuc here name the same radiation, so the tables are accepted.
  sf::Calc_List_Structure_Factors(atoms, g, list, "nuc");
  EXPECT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
  // One atom of occupancy 1 and Biso 0 in P 1 has |F| equal to its Fermi length at any position.
  EXPECT_NEAR(list.Refl[0].Fcalc, 0.945f, 1e-3f);  // the Fermi length of iron

  sf::Calc_List_Structure_Factors(atoms, g, list, "XRA");
  EXPECT_TRUE(sf::Err_Structure_Factors);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The structure-factor tables were set up for NUC, not for XRA");

  Reflection_List longer = Hkl_List({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  sf::Calc_List_Structure_Factors(atoms, g, longer);
  EXPECT_TRUE(sf::Err_Structure_Factors);
  // The third reflection has no place in tables made for two; its Fcalc keeps the initial 0.
  EXPECT_EQ(longer.Refl[2].Fcalc, 0.0f);

  const std::vector<int32_t> bad{2};
  sf::Update_Structure_Factors_Atom(list, atoms, g, bad, 1);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The atom 2 to update is not in the atom list");

  // A failed set-up leaves nothing ready; the calculation reports it.
  Atom_List unknown = One_Atom(0.1f, "Qq");
  sf::Setup_Structure_Factor_Tables(list, unknown, g, "XRA");
  EXPECT_TRUE(sf::Err_Structure_Factors);
  // The message gives the symbol in lower case and padded with blanks, and the comparison includes
  // that padding.
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The Species qq   was not found");
  EXPECT_FALSE(sf::SF_Tables_Ready);
  // No modulus can be -1, so finding it unchanged afterwards proves that the refused calculation
  // wrote nothing.
  list.Refl[0].Fcalc = -1.0f;
  sf::Calc_List_Structure_Factors(unknown, g, list, "XRA");
  EXPECT_TRUE(sf::Err_Structure_Factors);
  EXPECT_EQ(list.Refl[0].Fcalc, -1.0f);

  // A fresh set-up forgets the list calculation: no update before one.
  sf::Setup_Structure_Factor_Tables(list, atoms, g, "XRA");
  // Atom 1 does exist, so the only thing left to object to is the missing calculation.
  const std::vector<int32_t> first{1};
  sf::Update_Structure_Factors_Atom(list, atoms, g, first, 1);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess,
            "No structure factors of the list to update: calculate them first");
}

TEST(Setup_Structure_Factor_Tables, SizesAndOtf) {
  const Space_Group g = Group("P 1");
  Atom_List atoms = One_Atom(0.1f, "Fe", 0.5f, 1.0f);
  // An empty list is valid input: the set-up ends ready with empty arrays, and the calculation has
  // nothing to do and reports no error.
  Reflection_List empty;
  sf::Setup_Structure_Factor_Tables(empty, atoms, g);
  EXPECT_TRUE(sf::SF_Tables_Ready);
  EXPECT_TRUE(sf::SF_Tables.AF0.empty());
  sf::Calc_List_Structure_Factors(atoms, g, empty);
  EXPECT_FALSE(sf::Err_Structure_Factors);

  Reflection_List list = Hkl_List({{1, 0, 0}, {2, 0, 0}}, 0.5f);
  sf::Setup_SF_Tables_With_OTF(list, atoms, g, "XRA");
  ASSERT_EQ(sf::SF_Tables.OTF.size(), 2u);
  // OTF is occupancy times exp(-Biso stl^2): 0.5 * exp(-1 * 0.25) = 0.389.
  EXPECT_NEAR(sf::SF_Tables.OTF[1], 0.5f * std::exp(-0.25f), 1e-6f);
  // One operator times two reflections.
  EXPECT_EQ(sf::SF_Tables.HR.size(), 2u);
  // The set-up already gives the atom sums their size but leaves them zero; the list calculation
  // fills them.
  EXPECT_EQ(sf::SF_Tables.Aj_h[0], 0.0f);
}
