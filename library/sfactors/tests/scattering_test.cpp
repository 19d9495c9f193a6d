// Scattering data by radiation: anode lines, species, electron factors,
// the listings and the guarded cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/structure_factors/scattering.hpp"
#include "vdl/symmetry/builder.hpp"

namespace sf = vdl::structure_factors;

namespace {

// Each pair is the scattering symbol, then the chemical symbol. They are kept apart so that an ion
// such as Fe+3 can have a form factor of its own and still count as iron.
sf::Atom_List Atoms(const std::vector<std::pair<const char*, const char*>>& symbols) {
  sf::Atom_List atoms;
  atoms.N_Atoms = static_cast<int32_t>(symbols.size());
  atoms.Allocated = true;
  for (const auto& [scatt, chem] : symbols) {
    vdl::atoms::Atom a;
    a.Label = chem;
    a.Scatt_Symbol = scatt;
    a.Chem_Symbol = chem;
    a.Occ = 1.0f;
    atoms.Atoms.push_back(a);
  }
  return atoms;
}

// The indices are fixed and s is set by hand, so it follows from no cell. The tests can therefore
// pick any s, including 0.
sf::Reflection_List Stl_List(const std::vector<float>& stl) {
  sf::Reflection_List list;
  for (float s : stl) {
    vdl::reflections::Reflection r;
    r.Hkl = {1, 0, 0};
    r.Stl = s;
    list.Refl.push_back(r);
  }
  list.Num_Refl = static_cast<int32_t>(list.Refl.size());
  return list;
}

// P 1 has neither a centre nor centring vectors, so the group factor is 1 and table values can be
// compared directly with unscaled ones.
sf::Space_Group P1() {
  sf::Space_Group g;
  vdl::symmetry::Set_SpaceGroup("P 1", g);
  return g;
}

}  // namespace

TEST(Scattering_Tables, AnodeColumnAndRadiationCodes) {
  struct Row {
    float Lambda;
    int32_t Column;
  };
  // This is 1.73845, midway between the lines of columns 3 and 2, and the tie must go to the lower
  // column.
  const float half = 0.5f * (1.54059f + 1.93631f);
  // The limit is on the distance to the nearest line, not on the wavelength: 1001 is still less
  // than 1000 from column 1, while -1000 is more than 1000 from every line, since these are all
  // positive.
  for (const Row r : {Row{1.5406f, 3}, Row{1.2f, 3}, Row{0.3f, 5}, Row{2.5f, 1}, Row{half, 2},
                      Row{1001.0f, 1}, Row{2000.0f, 0}, Row{-1000.0f, 0}})
    EXPECT_EQ(sf::Anode_Column(r.Lambda), r.Column) << r.Lambda;
  // Only "NEU" is translated. "x-ray" keeps its hyphen and becomes "X-R", which is returned here
  // without complaint and refused later by the set-up.
  for (const auto& [text, code] : std::vector<std::pair<const char*, const char*>>{{" neutrons", "NUC"},
                                                                                   {"NEU", "NUC"},
                                                                                   {"xray", "XRA"},
                                                                                   {"electrons", "ELE"},
                                                                                   {"x-ray", "X-R"},
                                                                                   {"n", "N"}})
    EXPECT_EQ(sf::Normalised_Radiation(text), code) << text;
  EXPECT_EQ(sf::Normalised_Radiation(std::nullopt), "XRA");
}

// A radiation that is none of the three, or a wavelength far from every
// anode line, fails the set-up instead of giving zero or unchosen terms.
TEST(Scattering_Tables, GuardedSetUps) {
  const auto atoms = Atoms({{"Fe", "Fe"}});
  const auto list = Stl_List({0.2f});
  sf::Setup_Structure_Factor_Tables(list, atoms, P1(), "x-ray");
  EXPECT_TRUE(sf::Err_Structure_Factors);
  EXPECT_FALSE(sf::SF_Tables_Ready);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The radiation X-R is none of XRA, ELE and NUC (NEU)");
  // The tables are allocated and zeroed before the radiation is judged, so this element exists
  // even though the set-up failed.
  EXPECT_EQ(sf::SF_Tables.AF0[0], 0.0f);
  sf::Setup_Structure_Factor_Tables(list, atoms, P1(), "XRA", 5000.0f);
  EXPECT_TRUE(sf::Err_Structure_Factors);
  EXPECT_FALSE(sf::SF_Tables_Ready);
  EXPECT_NE(sf::Err_Structure_Factors_Mess.find("No anode line is near the wavelength"), std::string::npos);
}

// Electrons: the Mott-Bethe factor, finite at s = 0 (its neutral-atom limit).
TEST(Scattering_Tables, ElectronFactors) {
  const auto atoms = Atoms({{"Si", "Si"}});
  // The three values of s take the limit at zero, a point close to it, and an ordinary point where
  // the formula can be checked directly.
  const auto list = Stl_List({0.0f, 0.02f, 0.3f});
  sf::Setup_Structure_Factor_Tables(list, atoms, P1(), "ELE");
  ASSERT_TRUE(sf::SF_Tables_Ready) << sf::Err_Structure_Factors_Mess;
  EXPECT_TRUE(std::isfinite(sf::SF_Tables.AF0[0]));
  // The limit must join smoothly with the formula. At s = 0.02 a small difference Z - f0 is
  // divided by 0.0004, so the 5 percent leaves room for rounding as well as for the real fall with
  // s.
  EXPECT_NEAR(sf::SF_Tables.AF0[0], sf::SF_Tables.AF0[1], 0.05f * sf::SF_Tables.AF0[0]);
  // The test loads the coefficient table itself to work out the expected values, and frees it
  // after the loop.
  vdl::scattering_tables::Set_Xray_FF_Table();
  for (const auto& row : vdl::scattering_tables::Xray_FF_Table) {
    if (row.Symbol != "si") continue;
    const float s = 0.3f;
    const float f0 = sf::Calc_Form_Factor(s, row.a, row.b, row.c);
    // 14 is the atomic number of silicon. No f' is subtracted, as electrons have no anomalous term
    // here.
    EXPECT_FLOAT_EQ(sf::SF_Tables.AF0[2], 0.023934f * (14.0f - f0) / (s * s));
    // For small s, exp(-b s^2) is about 1 - b s^2, so for a neutral atom Z - f0 is about s^2 times
    // the sum of a_i b_i. Dividing by s^2 leaves that sum, and c drops out.
    float limit = 0.0f;
    for (std::size_t n = 0; n < 4; ++n) limit += row.a[n] * row.b[n];
    EXPECT_FLOAT_EQ(sf::SF_Tables.AF0[0], 0.023934f * limit);
  }
  vdl::scattering_tables::Free_Xray_FF_Table();
  EXPECT_EQ(sf::SF_Tables.AFPP[0], 0.0f);
}

// Fe and Fe+3 are two X-ray species with iron's f' and f''; the listing
// names the missing wavelength when none is given.
TEST(Scattering_Tables, XrayListingAndSpecies) {
  // The four atoms make three X-ray species, because the last Fe repeats the first. For neutrons
  // they make two, as Fe+3 then counts as plain iron.
  const auto atoms = Atoms({{"Fe", "Fe"}, {"Fe+3", "Fe"}, {"O", "O"}, {"Fe", "Fe"}});
  const auto list = Stl_List({0.1f});
  auto lines = fixture::Capture(
      [&](int unit) { sf::Setup_Structure_Factor_Tables(list, atoms, P1(), "XRA", 1.54059f, unit); });
  ASSERT_TRUE(sf::SF_Tables_Ready) << sf::Err_Structure_Factors_Mess;
  // The anomalous terms go by element, so the ion shares them; the form factor goes by scattering
  // symbol, so AF0 differs.
  EXPECT_EQ(sf::SF_Tables.AFP[0], sf::SF_Tables.AFP[1]);
  EXPECT_EQ(sf::SF_Tables.AFPP[0], sf::SF_Tables.AFPP[1]);
  EXPECT_NE(sf::SF_Tables.AF0[0], sf::SF_Tables.AF0[1]);
  const std::vector<std::string> head{
      "",
      "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS",
      "  ===================================================",
      "",
      "",
      "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ",
      "",
      "   Number of chemically different species:   3"};
  ASSERT_GE(lines.size(), head.size() + 5);
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
  EXPECT_EQ(lines[10].substr(0, 7), "     Fe");
  EXPECT_EQ(lines[12].substr(0, 7), "     O ");
  EXPECT_EQ(lines.size(), 16u);

  lines = fixture::Capture(
      [&](int unit) { sf::Setup_Structure_Factor_Tables(list, atoms, P1(), "XRA", std::nullopt, unit); });
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4], "  Missed lambda, anomalous dipersion corrections not applied   ");
  EXPECT_EQ(lines[5], "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
  // The default wavelength named in the listing brings in no f'': the value of the previous set-up
  // is gone and zero remains.
  EXPECT_EQ(sf::SF_Tables.AFPP[0], 0.0f);

  lines = fixture::Capture(
      [&](int unit) { sf::Setup_Structure_Factor_Tables(list, atoms, P1(), "NUC", std::nullopt, unit); });
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[4], "  FERMI LENGTHS ");
  EXPECT_EQ(lines[5], "   Number of chemically different species:   2");
  EXPECT_EQ(lines[8], "     FE         0.945000");
  EXPECT_EQ(lines[9], "     O          0.580300");
}

TEST(Scattering_Tables, MissingSpeciesNamesTheFirst) {
  const auto list = Stl_List({0.1f});
  // The electron factors are looked up by scattering symbol, and the message gives it in lower
  // case. Xx comes before Yy, so it is the one reported.
  sf::Setup_Structure_Factor_Tables(list, Atoms({{"Fe", "Fe"}, {"Xx", "Fe"}, {"Yy", "Fe"}}), P1(), "ELE");
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The Species xx   was not found");
  // Neutrons look up the chemical symbol instead, so the unknown Xx does not matter and Qq is
  // reported, in upper case.
  sf::Setup_Structure_Factor_Tables(list, Atoms({{"Fe", "Fe"}, {"Xx", "Qq"}}), P1(), "NUC");
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The Fermi Length of Species QQ   was not found");
}
