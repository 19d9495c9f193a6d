// The reflection listing and the species record with its listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "vdl/scattering_tables/anomalous_table.hpp"
#include "vdl/structure_factors/listings.hpp"

namespace sf = vdl::structure_factors;

namespace {

// The name is relative to the directory in QS_TEST_DATA, so callers pass a bare file name.
void Expect_Golden(const std::vector<std::string>& lines, const std::string& name) {
  fixture::Expect_Golden_Listing(lines, std::string(QS_TEST_DATA) + "/" + name);
}

// Each pair gives the scattering symbol first and the chemical symbol second; the label copies the
// chemical one. N_Atoms is set from the same vector that fills Atoms, so count and contents agree,
// also for an empty list.
sf::Atom_List Atoms(const std::vector<std::pair<const char*, const char*>>& symbols) {
  sf::Atom_List atoms;
  atoms.N_Atoms = static_cast<int32_t>(symbols.size());
  atoms.Allocated = true;
  for (const auto& [scatt, chem] : symbols) {
    vdl::atoms::Atom a;
    a.Label = chem;
    a.Scatt_Symbol = scatt;
    a.Chem_Symbol = chem;
    atoms.Atoms.push_back(a);
  }
  return atoms;
}

const char* const Header =
    "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        F-Imag"
    "       |Fc|^2      Num";

}  // namespace

TEST(Structure_Factor_List, TitlesAndLines) {
  sf::Reflection_List list;
  // The vector's size and Num_Refl are separate fields and are set together here.
  list.Refl.resize(3);
  list.Num_Refl = 3;
  list.Refl[0].Hkl = {1, -2, 3};
  list.Refl[0].Mult = 8;
  list.Refl[0].Stl = 0.25f;
  list.Refl[0].Fcalc = 2.0f;
  list.Refl[0].Phase_Deg = 135.0f;
  list.Refl[0].Fc_Real = -1.41421f;
  list.Refl[0].Fc_Imag = 1.41421f;
  list.Refl[1].Hkl = {0, 0, 12};
  list.Refl[1].Mult = 2;
  list.Refl[1].Stl = 0.61234f;
  list.Refl[1].Fcalc = 123.456f;
  list.Refl[1].Fc_Real = 123.456f;
  // Stl stays at zero, so d = 1/(2 Stl) does not exist and the column must show a dash instead of
  // a number.
  list.Refl[2].Hkl = {0, 0, 0};  // no d-spacing
  const auto lines = fixture::Capture([&](int u) { sf::Write_Structure_Factor_List(u, list, "nuc"); });
  // Two blank lines, five heading lines and three reflections make ten, so the reflections start
  // at index 7.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
  EXPECT_EQ(lines[3], "    ===================================================");
  EXPECT_EQ(lines[5], Header);
  // The spacing is derived from Stl: 1 / (2 x 0.25) = 2.00000.
  EXPECT_EQ(lines[7].substr(0, 45), "   1  -2   3    8       0.25000       2.00000");
  // The tail holds the squared modulus, 2.0 x 2.0 = 4.000, and the reflection's number, which
  // counts from 1.
  EXPECT_EQ(lines[7].substr(lines[7].size() - 22), "         4.000       1");
  EXPECT_EQ(lines[9].substr(0, 45), "   0   0   0    0       0.00000             -");
  Expect_Golden(lines, "structure_factor_list.lst");

  struct Row {
    std::optional<std::string_view> Radiation;
    const char* Title;
    // Lines before the title; the checks below index from it, because without a radiation the
    // title comes first.
    std::size_t Blank_Lines;
  };
  sf::Reflection_List empty;
  for (const Row& r : {Row{"NEU", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)", 2},
                       Row{"ele", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)", 2},
                       Row{std::nullopt, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)", 0}}) {
    const auto l = fixture::Capture([&](int u) { sf::Write_Structure_Factor_List(u, empty, r.Radiation); });
    ASSERT_EQ(l.size(), r.Blank_Lines + 5);
    EXPECT_EQ(l[r.Blank_Lines], r.Title);
    // The underline is as long as the title, its indent included, so it follows the radiation's
    // name.
    EXPECT_EQ(l[r.Blank_Lines + 1].size(), l[r.Blank_Lines].size());
    EXPECT_EQ(l[r.Blank_Lines + 3], Header);
  }
}

// One species per upper-case chemical symbol, the atoms normalised, f' and
// f'' of the nearest anode line, user additions over the tabulated values.
TEST(Scattering_Info, SpeciesRecordAndListing) {
  auto atoms = Atoms({{"Fe2", "fe"}, {"O", "O"}, {"Fe+3", "FE"}, {"Fe2", "Fe"}});
  sf::Scattering_Species add;
  // The additions stand in the opposite order to the species found in the atoms (O first, iron
  // second), so a match by position instead of by symbol would fail the checks below.
  sf::Allocate_Scattering_Species(2, add);
  add.Symb = {"O", "Fe2"};
  add.Br = {0.0f, 1.5f};  // a zero Br is not given
  add.Xcoef[0].a = {3.0f, 2.0f, 1.5f, 0.5f};
  add.Xcoef[0].b = {13.0f, 5.0f, 0.3f, 30.0f};
  add.Xcoef[0].c = 0.2f;
  sf::Scattering_Species species;
  bool ok = false;
  // A non-empty start shows that success clears the message.
  std::string message = "x";
  const auto lines = fixture::Capture(
      [&](int u) { sf::Write_Scattering_Info(atoms, species, ok, message, 1.7f, u, &add); });
  ASSERT_TRUE(ok) << message;
  EXPECT_TRUE(message.empty());
  ASSERT_EQ(species.Num_Species, 2);
  // The last atom of a species gives its symbol; the first, "Fe2" (no sign,
  // three characters), took iron's coefficients.
  EXPECT_EQ(species.Symb[0], "Fe2");
  EXPECT_EQ(species.Symb[1], "O");
  EXPECT_EQ(species.Xcoef[0].Symbol, "fe");
  EXPECT_EQ(species.Xcoef[0].Z, 26);
  EXPECT_FLOAT_EQ(species.Br[0], 1.5f);
  // Oxygen keeps its tabulated Fermi length because the added Br is zero, while its added X-ray
  // coefficients do replace the tabulated ones.
  EXPECT_NEAR(species.Br[1], 0.5803f, 1e-4f);
  EXPECT_EQ(species.Xcoef[1].a[0], 3.0f);
  EXPECT_EQ(species.Xcoef[1].c, 0.2f);
  EXPECT_EQ(species.Xcoef[1].Symbol, "o");
  // The table must be filled before it is read and is freed after the comparison. Its rows count
  // from zero, so iron, Z = 26, is row 25. At 1.7 angstrom Cu (about 1.54) is 0.16 away and Fe
  // (about 1.94) is 0.24 away, hence column 2.
  vdl::scattering_tables::Set_Anomalous_Table();
  EXPECT_EQ(species.Delta_Fprime[0], vdl::scattering_tables::Anomalous_Table[25].F_Prime[2]);  // Cu column
  EXPECT_EQ(species.Delta_Fdprime[0], vdl::scattering_tables::Anomalous_Table[25].F_Double_Prime[2]);
  vdl::scattering_tables::Free_Anomalous_Table();
  for (std::size_t j = 0; j < 4; ++j) {
    // Aux_Index holds the species number counted from 1: the oxygen atom, j = 1, points to species
    // 2 and the three iron atoms to species 1.
    EXPECT_EQ(atoms.Atoms[j].Aux_Index[0], j == 1 ? 2 : 1);
    EXPECT_EQ(atoms.Atoms[j].Chem_Symbol, j == 1 ? "O" : "Fe");
    EXPECT_EQ(atoms.Atoms[j].Atomic_Number, j == 1 ? 8 : 26);
  }
  EXPECT_EQ(lines[1], "  WAVELENGTH:   1.700000 Angstroms");
  Expect_Golden(lines, "scattering_info.lst");

  // 1.79 angstrom is nearer Fe Kalpha1 than Cu (the Co line is no candidate);
  // without a unit nothing is listed.
  auto iron = Atoms({{"Fe", "Fe"}});
  // The species record is reused, so the iron values of the first call must be replaced, not kept.
  sf::Write_Scattering_Info(iron, species, ok, message, 1.79f);
  vdl::scattering_tables::Set_Anomalous_Table();
  EXPECT_EQ(species.Delta_Fprime[0], vdl::scattering_tables::Anomalous_Table[25].F_Prime[1]);
  vdl::scattering_tables::Free_Anomalous_Table();

  auto none = Atoms({});
  const auto empty = fixture::Capture(
      [&](int u) { sf::Write_Scattering_Info(none, species, ok, message, {}, u); });
  EXPECT_TRUE(ok);
  // An atom list without entries is no error, and it resets the count left by the previous call.
  EXPECT_EQ(species.Num_Species, 0);
  EXPECT_EQ(empty[1], "  WAVELENGTH NOT PROVIDED! ");
}

TEST(Scattering_Info, Failures) {
  struct Row {
    std::vector<std::pair<const char*, const char*>> Symbols;
    std::optional<float> Lambda;
    const char* Message;
    int32_t Species;  // entries assembled before the failure
  };
  // The counts show the order of the work. A missing Fermi length stops it before any species is
  // counted, even though Fe precedes Po; missing X-ray coefficients are met with both species
  // already counted; the anode line is sought last and only matters when a wavelength is given.
  const std::vector<Row> rows{
      {{{"Fe", "Fe"}, {"Po", "Po"}}, std::nullopt, "The Fermi Length of Species PO   was not found", 0},
      {{{"O", "O"}, {"Fe3+", "Fe"}},
       std::nullopt,
       "Error: X-ray scattering form factor coefficients not found for fe3+",
       2},
      {{{"O", "O"}},
       5000.0f,
       "No anode line is near the wavelength 5000.00: anomalous terms cannot be chosen",
       1},
  };
  for (const Row& r : rows) {
    auto atoms = Atoms(r.Symbols);
    sf::Scattering_Species species;
    // Starts as true, so the check proves that a failure clears it.
    bool ok = true;
    std::string message;
    const auto lines = fixture::Capture(
        [&](int u) { sf::Write_Scattering_Info(atoms, species, ok, message, r.Lambda, u); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, r.Message);
    EXPECT_EQ(species.Num_Species, r.Species);
    // A failed call writes nothing to the unit, not even the heading.
    EXPECT_TRUE(lines.empty());
  }
  // A short message text receives the start of the message.
  auto atoms = Atoms({{"Po", "Po"}});
  sf::Scattering_Species species;
  bool ok = true;
  std::string message;
  // The last argument limits the message to 20 characters. The cut falls just after "of ", and the
  // expected 19 characters show that the trailing blank is dropped.
  sf::Write_Scattering_Info(atoms, species, ok, message, {}, {}, nullptr, 20);
  EXPECT_EQ(message, "The Fermi Length of");
}
