#include "vdl/refinement_codes/magnetic_codes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "request_cases.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/removal.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Magnetic_Atom_List;
using vdl::atoms::Vec3I;
using vdl::magnetic::Magnetic_Domain;

namespace {

// Fe1 with two propagation-vector sets, Fe2 and Fe3 with one; each set holds
// distinct values so that a value taken from the wrong slot shows.
Magnetic_Atom_List Iron_Atoms(int32_t capacity = 60) {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(capacity);
  Magnetic_Atom_List list;
  vdl::atoms::Allocate_Magnetic_Atom_List(3, list);
  for (std::size_t i = 0; i < 3; ++i) {
    auto& a = list.Atoms[i];
    a.Label = "Fe" + std::to_string(i + 1);
    a.N_Kvec = i == 0 ? 2 : 1;
    for (std::size_t k = 0; k < 2; ++k) {
      const float base = 10.0f * static_cast<float>(i + 1) + static_cast<float>(k);
      a.Rk[k] = {base + 0.1f, base + 0.2f, base + 0.3f};
      a.Ik[k] = {base + 0.4f, base + 0.5f, base + 0.6f};
      a.Rk_Spher[k] = {base + 0.7f, 45.0f, 90.0f};
      a.Ik_Spher[k] = {base + 0.8f, 30.0f, 60.0f};
      a.Mphask[k] = 0.25f;
      a.Basis_Coef[k][0] = base + 0.9f;
    }
  }
  return list;
}

// Two domains with chirality: populations dom1, dom1c, dom2, dom2c.
Magnetic_Domain Two_Domains() {
  Magnetic_Domain d;
  d.n_domains = 2;
  d.chirality = true;
  d.population[0] = {0.6f, 0.1f};
  d.population[1] = {0.2f, 0.1f};
  d.domain_label[0] = {"dom1", "dom1c"};
  d.domain_label[1] = {"dom2", "dom2c"};
  return d;
}

int32_t Count() { return rc::Refinable_Parameters.Count; }
std::string Name(int32_t n) { return rc::Refinable_Parameters.Name[static_cast<std::size_t>(n - 1)]; }
float Value(int32_t n) { return rc::Refinable_Parameters.Value[static_cast<std::size_t>(n - 1)]; }

}  // namespace

TEST(MagneticAtomCodes, VaryGivesTheLastSetNumbersNamesAndValues) {
  Magnetic_Atom_List list = Iron_Atoms();
  rc::Set_Magnetic_Atom_Codes(1, "var", 1, 0, -5, 5, 0.1f, 1, list);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(list.Atoms[0].Rk_Code[1], (Vec3I{1, 2, 3}));
  EXPECT_EQ(list.Atoms[0].Rk_Code[0], (Vec3I{0, 0, 0}));  // the first set is not the one coded
  EXPECT_EQ(list.Atoms[0].Rk_Multiplier[1][2], 1.0f);
  EXPECT_EQ(Name(1), "Rx_Fe1");
  EXPECT_EQ(Name(3), "Rz_Fe1");
  EXPECT_EQ(Value(2), list.Atoms[0].Rk[1][1]);
  EXPECT_EQ(rc::Refinable_Parameters.Owner_Index[0], 1);
  EXPECT_EQ(rc::Refinable_Parameters.Boundary_Condition[0], 1);

  // Again, and by the spherical code-name of the same slot: nothing new, the
  // bounds of the first request stay.
  rc::Set_Magnetic_Atom_Codes(1, "var", 1, 0, 0, 1, 0.5f, 0, list);
  rc::Set_Magnetic_Atom_Codes(0, "var", 1, 7, 0, 1, 0.5f, 0, list);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[0], (std::array<float, 3>{-5, 5, 0.1f}));

  // Rm_ first names the parameter and, without a frame, takes the modulus.
  rc::Set_Magnetic_Atom_Codes(0, "var", 2, 7, 0, 9, 0.1f, 0, list);
  EXPECT_EQ(Name(4), "Rm_Fe2");
  EXPECT_EQ(Value(4), list.Atoms[1].Rk_Spher[0][0]);
  // With the crystal frame the same code-name takes the crystal component,
  // which is what the copy back to the model writes.
  rc::Set_Magnetic_Atom_Codes(0, "var", 3, 7, 0, 9, 0.1f, 0, list, nullptr, "Crystal_Frame");
  EXPECT_EQ(Name(5), "Rm_Fe3");
  EXPECT_EQ(Value(5), list.Atoms[2].Rk[0][0]);
  rc::Set_Magnetic_Atom_Codes(0, "var", 3, 1 + 3, 0, 9, 0.1f, 0, list, nullptr, "Spherical_Frame");
  EXPECT_EQ(Name(6), "Ix_Fe3");
  EXPECT_EQ(Value(6), list.Atoms[2].Ik_Spher[0][0]);

  // Phase and a basis coefficient; then a fix takes them away again.
  rc::Set_Magnetic_Atom_Codes(0, "var", 2, 13, 0, 1, 0.1f, 0, list);
  rc::Set_Magnetic_Atom_Codes(0, "var", 2, 14, 0, 1, 0.1f, 0, list);
  EXPECT_EQ(Name(7), "MagPh_Fe2");
  EXPECT_EQ(Name(8), "C1_Fe2");
  EXPECT_EQ(Value(8), list.Atoms[1].Basis_Coef[0][0]);
  rc::Set_Magnetic_Atom_Codes(1, "fix", 1, 0, 0, 0, 0, 0, list);
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(list.Atoms[0].Rk_Code[1], (Vec3I{0, 0, 0}));
  EXPECT_EQ(list.Atoms[0].Rk_Multiplier[1][0], 0.0f);
  EXPECT_EQ(list.Atoms[1].Rk_Code[0][0], 1);
  EXPECT_EQ(list.Atoms[1].Basis_Coef_Code[0][0], 5);
  EXPECT_EQ(Name(5), "C1_Fe2");
}

// Requests refused or ignored: each leaves the atoms and the vector as they
// were, and sets the message given (none for an empty one).
TEST(MagneticAtomCodes, RefusedAndIgnoredRequests) {
  // extra: N_Kvec of atom 1.
  const refcodes_test::Request_Case cases[] = {
      {0, "fix", 1, 24, "", 1},
      {0, "var", 1, 24, "Option Not defined by this type of variables", 1},
      {0, "fix", 1, 23, "Option not defined for this type of variable", 1},
      {0, "var", 1, 23, "Option Not defined by this type of variables", 1},
      {0, "fix", 1, 0, "Option not defined", 1},
      {0, "var", 1, 0, "Option not defined", 1},
      {4, "fix", 1, 0, "Incompatible information for this type of variable", 1},
      {4, "var", 1, 0, "Option Not defined by this type of variables", 1},
      {-1, "var", 1, 1, "", 1},
      {1, "set", 1, 0, "", 1},
      {1, "var", 0, 0, "Number of atom no defined", 1},
      {1, "var", 4, 0, "Number of atom no defined", 1},
      {1, "var", 1, 0, "No set of Fourier coefficients can take codes for atom Fe1", 0},
      {1, "fix", 1, 0, "No set of Fourier coefficients can take codes for atom Fe1", 13},
  };
  Magnetic_Atom_List list, before;
  refcodes_test::Expect_Requests(
      cases,
      [&](const refcodes_test::Request_Case& c) {
        list = Iron_Atoms();
        rc::Set_Magnetic_Atom_Codes(1, "var", 2, 0, 0, 1, 0, 0, list);
        list.Atoms[0].N_Kvec = c.extra;
        before = list;
        rc::Set_Magnetic_Atom_Codes(c.option, c.kind, c.atom, c.index, 0, 1, 0, 0, list);
      },
      [&](const refcodes_test::Request_Case&) {
        EXPECT_EQ(Count(), 3);
        for (std::size_t i = 0; i < 3; ++i) {
          EXPECT_EQ(list.Atoms[i].Rk_Code, before.Atoms[i].Rk_Code);
          EXPECT_EQ(list.Atoms[i].Ik_Code, before.Atoms[i].Ik_Code);
          EXPECT_EQ(list.Atoms[i].Basis_Coef_Code, before.Atoms[i].Basis_Coef_Code);
        }
      });
}

TEST(MagneticAtomCodes, FullVectorsRollTheRequestBack) {
  Magnetic_Atom_List list = Iron_Atoms(4);
  rc::Set_Magnetic_Atom_Codes(3, "var", 2, 0, 0, 1, 0, 0, list);
  EXPECT_TRUE(rc::Err_Refinement_Codes);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(list.Atoms[1].Rk_Code[0], (Vec3I{0, 0, 0}));
  EXPECT_EQ(list.Atoms[1].Ik_Code[0], (Vec3I{0, 0, 0}));
}

TEST(DomainCodes, PopulationsByDomainAndByIndex) {
  Magnetic_Atom_List list = Iron_Atoms();
  Magnetic_Domain d = Two_Domains();
  rc::Set_Domain_Codes(1, "var", 1, 1, 0, 1, 0, 0, d);
  EXPECT_FALSE(rc::Err_Refinement_Codes);
  EXPECT_EQ(Count(), 0);
  rc::Set_Domain_Codes(2, "var", 1, 1, 0, 1, 0, 0, d);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Option not defined");
  rc::Set_Domain_Codes(4, "var", 1, 1, 0, 1, 0.01f, 2, d);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(d.population_code[0][0], 1);
  EXPECT_EQ(d.population_multiplier[0][0], 1.0f);
  EXPECT_EQ(Name(1), "dom1");
  EXPECT_EQ(Value(1), 0.6f);
  EXPECT_EQ(rc::Refinable_Parameters.Owner_Index[0], 0);
  // Index 3 is domain 2, chirality 1; index 4 its partner.
  rc::Set_Domain_Codes_Indexed(4, "var", 4, 0, 1, 0, 0, d);
  rc::Set_Domain_Codes_Indexed(4, "var", 3, 0, 1, 0, 0, d);
  EXPECT_EQ(d.population_code[1], (std::array<int32_t, 2>{3, 2}));
  EXPECT_EQ(Name(2), "dom2c");

  // Addresses beyond the record are refused.
  const Magnetic_Domain before = d;
  rc::Set_Domain_Codes(4, "var", 3, 1, 0, 1, 0, 0, d);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Number of domains no defined");
  rc::Set_Domain_Codes_Indexed(4, "var", 5, 0, 1, 0, 0, d);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Number of domains no defined");
  rc::Set_Domain_Codes_Indexed(4, "var", 0, 0, 1, 0, 0, d);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Number of domains no defined");
  d.chirality = false;
  rc::Set_Domain_Codes(4, "var", 1, 2, 0, 1, 0, 0, d);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Chirality of the domain population not defined");
  d.chirality = true;
  EXPECT_EQ(d.population_code, before.population_code);
  EXPECT_EQ(Count(), 3);

  // A fix takes the population away and lowers the later numbers of the
  // domains and of the atoms given with them.
  rc::Set_Magnetic_Atom_Codes(0, "var", 2, 1, 0, 1, 0, 0, list, &d);
  EXPECT_EQ(list.Atoms[1].Rk_Code[0][0], 4);
  rc::Set_Domain_Codes(4, "fix", 1, 1, 0, 0, 0, 0, d, &list);
  EXPECT_EQ(d.population_code[0][0], 0);
  EXPECT_EQ(d.population_code[1], (std::array<int32_t, 2>{2, 1}));
  EXPECT_EQ(list.Atoms[1].Rk_Code[0][0], 3);
  EXPECT_EQ(Name(3), "Rx_Fe2");
  // And an atom's fix lowers the domains' numbers.
  rc::Set_Magnetic_Atom_Codes(0, "var", 3, 1, 0, 1, 0, 0, list, &d);
  rc::Set_Domain_Codes(4, "var", 1, 1, 0, 1, 0, 0, d, &list);
  EXPECT_EQ(d.population_code[0][0], 5);
  rc::Set_Magnetic_Atom_Codes(0, "fix", 2, 1, 0, 0, 0, 0, list, &d);
  EXPECT_EQ(d.population_code[0][0], 4);
  EXPECT_EQ(list.Atoms[2].Rk_Code[0][0], 3);
  EXPECT_EQ(Count(), 4);
  for (int32_t n = 1; n <= Count(); ++n) EXPECT_FALSE(Name(n).empty()) << n;
}

TEST(MagneticAtomEqual, TiesFactorsAndRenumbering) {
  Magnetic_Atom_List list = Iron_Atoms();
  rc::Set_Magnetic_Atom_Codes(1, "var", 2, 0, 0, 1, 0, 0, list);  // Fe2: 1-3
  rc::Set_Magnetic_Atom_Codes(1, "var", 3, 0, 0, 1, 0, 0, list);  // Fe3: 4-6
  const int32_t relations = rc::Constraint_Relations.Count;
  rc::Read_Magnetic_Atom_Equal("rx_fe3 Rx_Fe2 Ry_Fe2 -1.0", list);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  // Fe2's own parameters went: Fe3's Rx (4) moved down to 2.
  EXPECT_EQ(list.Atoms[1].Rk_Code[0], (Vec3I{2, 2, 1}));
  EXPECT_EQ(list.Atoms[1].Rk_Multiplier[0][0], 1.0f);
  EXPECT_EQ(list.Atoms[1].Rk_Multiplier[0][1], -1.0f);
  EXPECT_EQ(list.Atoms[2].Rk_Code[0], (Vec3I{2, 3, 4}));
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Name(1), "Rz_Fe2");
  EXPECT_EQ(rc::Constraint_Relations.Count, relations + 2);
  // Already tied: nothing removed, the new factor taken.
  rc::Read_Magnetic_Atom_Equal("Rx_Fe3 Ry_Fe2 0.5", list);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(list.Atoms[1].Rk_Multiplier[0][1], 0.5f);
  // A dependent without parameter: tied, nothing removed.
  rc::Read_Magnetic_Atom_Equal("Rx_Fe3 MagPh_Fe2 2", list);
  EXPECT_EQ(list.Atoms[1].Mphask_Code[0], 2);
  EXPECT_EQ(Count(), 4);

  struct Case {
    const char* text;
    const char* message;
  };
  const Case errors[] = {
      {"Rx_Fe3", "EQUAL keyword needs two labels: Rx_Fe3"},
      {"Fe1 Fe2", "The name Fe1 does not fit any known code-name of Vardelo"},
      {"Rx_Fe9 Rx_Fe2", " Atom label not found for Rx_Fe9 Rx_Fe2"},
      {"Q_Fe3 Rx_Fe2", "Code-name not found for parameter name: Q_Fe3"},
      {"C10_Fe3 Rx_Fe2", "Incompatible Code-name for parameter name: C10_Fe3"},
      {"Ix_Fe1 Rx_Fe2", "No refinable parameter was selected for Ix_Fe1"},
      {"Rx_Fe3 0.5 Rx_Fe2", "No Vardelo code-name was found for 0.5"},
      {"Rx_Fe3 Rx_Fe7", " Atom label not found for Rx_Fe7"},
      {"Rx_Fe3 Q_Fe2", "Code-name not found for Q_Fe2"},
      {"Rx_Fe3 C12_Fe2", "Incompatible Code-name for parameter name: C12_Fe2"},
  };
  for (const Case& c : errors) {
    const Magnetic_Atom_List before = list;
    rc::Read_Magnetic_Atom_Equal(c.text, list);
    EXPECT_TRUE(rc::Err_Refinement_Codes) << c.text;
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, c.message);
    EXPECT_EQ(list.Atoms[1].Rk_Code, before.Atoms[1].Rk_Code) << c.text;
    EXPECT_EQ(Count(), 4);
  }
  std::string many = "Rx_Fe3";
  for (int i = 0; i < 30; ++i) many += " 1";
  rc::Read_Magnetic_Atom_Equal(many, list);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess.rfind("More than 30 words in the EQUAL directive: ", 0), 0u);
}

// The leading atom's last set holds every slot of the directive: a dependent
// atom with fewer sets is refused, one with as many is tied in that set.
TEST(MagneticAtomEqual, SetsOfTheLeadingAtom) {
  Magnetic_Atom_List list = Iron_Atoms();
  rc::Set_Magnetic_Atom_Codes(1, "var", 1, 0, 0, 1, 0, 0, list);  // Fe1, set 2: 1-3
  rc::Read_Magnetic_Atom_Equal("Rx_Fe1 Rx_Fe2", list);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess,
            "The atom of Rx_Fe2 has fewer propagation vectors than the atom of Rx_Fe1");
  EXPECT_EQ(list.Atoms[1].Rk_Code[1], (Vec3I{0, 0, 0}));
  list.Atoms[1].N_Kvec = 2;
  rc::Read_Magnetic_Atom_Equal("Rx_Fe1 Rx_Fe2", list);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  EXPECT_EQ(list.Atoms[1].Rk_Code[1][0], 1);
  EXPECT_EQ(list.Atoms[1].Rk_Code[0][0], 0);
}

// Values copied back right after the vary leave the model as it was, in
// either frame; ties are exact; shifts move each quantity by multiplier ×
// shift; only the coded set of an atom changes.
TEST(MagneticAtomCodes, RoundTripThroughTheStateVector) {
  for (const char* frame : {"Crystal_Frame", "Spherical_Frame"}) {
    SCOPED_TRACE(frame);
    Magnetic_Atom_List list = Iron_Atoms();
    Magnetic_Domain d = Two_Domains();
    vdl::magnetic::Magnetic_Symmetry symmetry;
    symmetry.Moment_Frame = frame;
    for (int32_t atom = 1; atom <= 3; ++atom) {
      rc::Set_Magnetic_Atom_Codes(0, "var", atom, 7, -9, 9, 0.1f, 0, list, &d, frame);  // Rm_
      rc::Set_Magnetic_Atom_Codes(0, "var", atom, 5, -9, 9, 0.1f, 0, list, &d, frame);  // Iy_
      rc::Set_Magnetic_Atom_Codes(0, "var", atom, 13, 0, 1, 0.1f, 0, list, &d, frame);
    }
    for (int32_t index = 1; index <= 4; ++index)
      rc::Set_Domain_Codes_Indexed(4, "var", index, 0, 1, 0.01f, 0, d, &list);
    const Magnetic_Atom_List before = list;
    const Magnetic_Domain domains_before = d;
    rc::Vector_To_Magnetic_Parameters(list, "V", symmetry, &d);
    ASSERT_FALSE(rc::Err_Refinement_Codes);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(list.Atoms[i].Rk, before.Atoms[i].Rk);
      EXPECT_EQ(list.Atoms[i].Rk_Spher, before.Atoms[i].Rk_Spher);
      EXPECT_EQ(list.Atoms[i].Ik, before.Atoms[i].Ik);
      EXPECT_EQ(list.Atoms[i].Ik_Spher, before.Atoms[i].Ik_Spher);
      EXPECT_EQ(list.Atoms[i].Mphask, before.Atoms[i].Mphask);
    }
    EXPECT_EQ(d.population, domains_before.population);

    // Tie the first moment component of Fe2 to minus that of Fe3; the
    // removal of Fe2's own parameter renumbers the atoms and the domains.
    rc::Read_Magnetic_Atom_Equal("Rm_Fe3 Rm_Fe2 -1", list, &d);
    ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
    const int32_t count = Count();
    EXPECT_EQ(count, 12);
    for (int32_t n = 1; n <= count; ++n) {
      bool held = false;
      for (const auto& a : list.Atoms) {
        const auto k = static_cast<std::size_t>(a.N_Kvec - 1);
        for (std::size_t c = 0; c < 3; ++c) held = held || a.Rk_Code[k][c] == n || a.Ik_Code[k][c] == n;
        held = held || a.Mphask_Code[k] == n;
      }
      for (const auto& p : d.population_code) held = held || p[0] == n || p[1] == n;
      EXPECT_TRUE(held) << n;
    }
    auto& shift = rc::Refinable_Parameters.Shift;
    for (int32_t n = 1; n <= count; ++n)
      shift[static_cast<std::size_t>(n - 1)] = 0.01f * static_cast<float>(n);
    rc::Vector_To_Magnetic_Parameters(list, "V", symmetry, &d);
    const bool spherical = std::string(frame) == "Spherical_Frame";
    const auto& re2 = spherical ? list.Atoms[1].Rk_Spher[0] : list.Atoms[1].Rk[0];
    const auto& re3 = spherical ? list.Atoms[2].Rk_Spher[0] : list.Atoms[2].Rk[0];
    EXPECT_EQ(re2[0], -re3[0]);
    const Magnetic_Atom_List tied = list;
    rc::Vector_To_Magnetic_Parameters(list, "S", symmetry, &d);
    const auto& a2 = list.Atoms[1];
    const auto& moved = spherical ? a2.Rk_Spher[0] : a2.Rk[0];
    const auto& was = spherical ? tied.Atoms[1].Rk_Spher[0] : tied.Atoms[1].Rk[0];
    const int32_t n = a2.Rk_Code[0][0];
    EXPECT_EQ(moved[0], was[0] + -1.0f * shift[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(list.Atoms[0].Rk[0], before.Atoms[0].Rk[0]);  // Fe1's first set is not coded
    EXPECT_EQ(list.Atoms[0].Mphask[0], before.Atoms[0].Mphask[0]);
    const int32_t p = d.population_code[1][1];
    EXPECT_EQ(d.population[1][1], domains_before.population[1][1] + shift[static_cast<std::size_t>(p - 1)]);
  }
}

TEST(DomainEqual, PopulationsTiedByLabel) {
  Magnetic_Atom_List list = Iron_Atoms();
  Magnetic_Domain d = Two_Domains();
  rc::Set_Magnetic_Atom_Codes(0, "var", 2, 1, 0, 1, 0, 0, list, &d);  // 1
  for (int32_t index = 1; index <= 4; ++index)
    rc::Set_Domain_Codes_Indexed(4, "var", index, 0, 1, 0, 0, d, &list);  // 2-5
  rc::Set_Magnetic_Atom_Codes(0, "var", 3, 1, 0, 1, 0, 0, list, &d);      // 6
  const int32_t relations = rc::Constraint_Relations.Count;
  rc::Read_Domain_Equal("dom2 dOM1 -1 dom1c", d, &list);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  // dom1 (2) and dom1c (3) went: dom2 moved from 4 to 2, dom2c to 3, Fe3's Rx to 4.
  EXPECT_EQ(d.population_code[0], (std::array<int32_t, 2>{2, 2}));
  EXPECT_EQ(d.population_multiplier[0], (std::array<float, 2>{-1.0f, 1.0f}));
  EXPECT_EQ(d.population_code[1], (std::array<int32_t, 2>{2, 3}));
  EXPECT_EQ(list.Atoms[2].Rk_Code[0][0], 4);
  EXPECT_EQ(list.Atoms[1].Rk_Code[0][0], 1);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Name(2), "dom2");
  EXPECT_EQ(rc::Constraint_Relations.Count, relations + 2);

  const struct {
    const char* text;
    const char* message;
  } errors[] = {
      {"dom2", "EQUAL keyword needs two labels: dom2"},
      {"Fe1 dom2", "The name Fe1 does not fit any known code-name of Vardelo"},
      {"dom2 X1", "No Vardelo code-name was found for X1"},
      {"dom2 dom9", " Domain label not found for dom9"},
  };
  for (const auto& e : errors) {
    rc::Read_Domain_Equal(e.text, d, &list);
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, e.message);
    EXPECT_EQ(d.population_code[1], (std::array<int32_t, 2>{2, 3}));
  }
  // A first name that labels no population releases the later ones.
  rc::Read_Domain_Equal("dom7 dom2c", d, &list);
  EXPECT_FALSE(rc::Err_Refinement_Codes);
  EXPECT_EQ(d.population_code[1][1], 0);
  EXPECT_EQ(Count(), 3);
  // Without chirality only the first population of a domain is compared.
  d.chirality = false;
  rc::Read_Domain_Equal("dom2 dom1c", d, &list);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, " Domain label not found for dom1c");
}

// Whole directive texts on a magnetic model: groups in line order, EQUAL
// lines by the latest option, the first error reaching the caller.
TEST(MagneticDirectives, LinesGroupsAndEqualKinds) {
  Magnetic_Atom_List list = Iron_Atoms();
  Magnetic_Domain d = Two_Domains();
  const auto lines = vdl::structure_io::Text_To_File_Lines(
      "VARY rxyz Fe2 -5.0 5.0 0.1 1 ixyz Fe3 magd dom1 dom2\n"
      "equal dom1 dom2 0.5\n"
      "dfix 2.0 0.1 Fe1 Fe2\n"
      "fixed Rx_Fe2 MagPh_Fe3\n"
      " vary rxyz Fe1\n"
      "vary Rphi_Fe1 ! a comment Rth_Fe1\n"
      "equa Rphi_Fe1 Rphi_Fe2\n");
  rc::Read_Magnetic_Refinement_Codes(lines, 1, lines.N_Lines, list, d);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess,
            "The atom of Rphi_Fe2 has fewer propagation vectors than the atom of Rphi_Fe1");
  // Fe2 Rx Ry Rz 1-3, Fe3 Ix Iy Iz 4-6, dom1 7, dom2 8 tied to 7; Rx of Fe2
  // fixed; then Rphi of Fe1 (set 2) and its tie to Fe2 (a refusal: fewer sets).
  EXPECT_EQ(list.Atoms[1].Rk_Code[0], (Vec3I{0, 1, 2}));
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[0], (std::array<float, 3>{-5.0f, 5.0f, 0.1f}));
  EXPECT_EQ(list.Atoms[2].Ik_Code[0], (Vec3I{3, 4, 5}));
  EXPECT_EQ(d.population_code[0][0], 6);
  EXPECT_EQ(d.population_code[1][0], 6);
  EXPECT_EQ(d.population_multiplier[1][0], 0.5f);
  EXPECT_EQ(rc::Refinable_Parameters.Bounds[5], (std::array<float, 3>{0.0f, 1.0f, 0.01f}));
  EXPECT_EQ(list.Atoms[0].Rk_Code[1], (Vec3I{0, 7, 0}));
  EXPECT_EQ(list.Atoms[0].Rk_Code[0], (Vec3I{0, 0, 0}));
  EXPECT_EQ(Name(7), "Rphi_Fe1");
  EXPECT_EQ(Count(), 7);

  // A failing group ends the reading; an EQUAL error before it is the one
  // reported.
  const auto bad = vdl::structure_io::Text_To_File_Lines(
      "equa Rx_Fe9 Rx_Fe2\nvary rxyz Fe1 Xx9\nvary rxyz Fe3\n");
  rc::Read_Magnetic_Refinement_Codes(bad, 1, bad.N_Lines, list, d);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, " Atom label not found for Rx_Fe9 Rx_Fe2");
  EXPECT_EQ(list.Atoms[0].Rk_Code[1], (Vec3I{8, 7, 9}));
  EXPECT_EQ(list.Atoms[2].Rk_Code[0], (Vec3I{0, 0, 0}));
  rc::Read_Magnetic_Refinement_Codes(vdl::structure_io::Text_To_File_Lines("vary Fe1\n"), 1, 1, list, d);
  EXPECT_EQ(rc::Err_Refinement_Codes_Mess, "Option not defined");
}
