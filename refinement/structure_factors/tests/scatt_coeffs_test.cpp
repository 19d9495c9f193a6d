// Species of a pattern: assignment from the internal tables, numbering after
// the user entries, the listing, the failures and the table interpolation.
#include "qd/structure_factors/scatt_coeffs.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/defaults.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using namespace qd::structure_factors;
using vdl::messages::Recorded_Lines;
using vdl::messages::Recorded_Stop;

class Scatt_Test : public ::testing::Test {
 protected:
  std::string listing = "scatt_listing_" + std::to_string(::getpid()) + ".out";
  void SetUp() override {
    vdl::messages::Start_Recording();
    N_Species.fill(0);
    for (Scatt_Tables& s : Scatt_Species) s = Scatt_Tables{};
    Phase(1) = Phase_Control{};
    records::Close(Listing_Unit);
    records::Open(Listing_Unit, listing);
  }
  // A stop has closed the units already: the file goes by its name.
  void TearDown() override {
    records::Close(Listing_Unit);
    std::remove(listing.c_str());
  }
  void Atoms(const std::vector<std::string>& types) {
    Phase(1).Nat = static_cast<int32_t>(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
      Atom(static_cast<int32_t>(i) + 1) = Atom_Params{};
      Atom(static_cast<int32_t>(i) + 1).Atom_Type = types[i];
      Atom(static_cast<int32_t>(i) + 1).Atom_Label = types[i] + "1";
    }
  }
  std::vector<std::string> Listing() {
    records::Close(Listing_Unit);
    std::ifstream in(listing);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    records::Open(
        Listing_Unit, listing,
        {records::Open_Status::Old, records::Open_Action::Read_Write, records::Open_Access::Sequential,
         records::Open_Form::Formatted, records::Open_Position::Append});
    return lines;
  }
};

TEST_F(Scatt_Test, XraySpeciesAfterTheUserEntriesListedOnce) {
  Atoms({"Fe", "FE", "O-2", "Fe+3"});
  Set_Scatt_Coeffs(1, 1, 4, 3, 3, 0);
  EXPECT_EQ(Atom_Species(1, 1, 1), 4);
  EXPECT_EQ(Atom_Species(2, 1, 1), 4);  // Fe and FE both reach "fe"
  EXPECT_EQ(Atom_Species(3, 1, 1), 5);
  EXPECT_EQ(Atom_Species(4, 1, 1), 6);
  EXPECT_EQ(N_Species[0], 6);
  const Scatt_Tables& fe = Scatt(1, 4);
  EXPECT_EQ(fe.Scat_Symbol, "fe");
  EXPECT_EQ(fe.Scat_Table_Value[10], 26.0f);
  EXPECT_NEAR(fe.Scat_Table_Value[9], 26.0f, 0.06f);
  EXPECT_EQ(fe.Scat_Val1, -1.179f);                    // Cu K-alpha column of the anomalous table
  EXPECT_EQ(Scatt(1, 5).Scat_Table_Value[1], 7.831f);  // b1 of o-2
  const std::vector<std::string> lines = Listing();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " => Scattering coefficients from internal table");
  EXPECT_EQ(lines[3], " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  EXPECT_EQ(lines[5].substr(0, 6), " FE   ");
  EXPECT_EQ(lines[5].size(), 6u + 13u * 9u);
  // A second phase continues the numbering and reuses the species.
  Atoms({"Fe", "Fe", "Cu"});
  Phase(1).Nat = 4;
  Phase(2) = Phase_Control{};
  Phase(2).Nat = 3;
  for (int32_t i = 0; i < 3; ++i) Atom(5 + i).Atom_Type = i < 2 ? "fe" : "cu";
  Set_Scatt_Coeffs(1, 2, 3, 3, 3, 0);
  EXPECT_EQ(Atom_Species(5, 1, 1), 4);
  EXPECT_EQ(Atom_Species(7, 1, 1), 7);
  EXPECT_EQ(N_Species[0], 7);
}

// An energy-dispersive pattern (nominal wavelength 1 A) takes the Mo column
// for the whole scan, and the listing says so with the way to give other
// terms; a constant-wavelength pattern lists its species alone.
TEST_F(Scatt_Test, EnergyDispersiveSpeciesNameTheirAnode) {
  const int32_t column = Anomalous_Column(1.0f);
  EXPECT_EQ(column, 4);
  for (const int32_t unit : {2, 0}) {
    SCOPED_TRACE(unit);
    N_Species.fill(0);
    Pcr_Pat(1).IXUNIT = unit;
    Atoms({"Ti"});
    Set_Scatt_Coeffs(1, 1, 1, 0, column, 0);
    EXPECT_FLOAT_EQ(Scatt(1, 1).Scat_Val1, 0.248f);  // Ti at Mo K-alpha
    EXPECT_FLOAT_EQ(Scatt(1, 1).Scat_Val2, 0.446f);
    const std::vector<std::string> lines = Listing();
    const bool noted = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l ==
             " => Energy-dispersive data: the species of the tables take the Dfp and Dfpp of the Mo anode, "
             "one wavelength for the whole scan;";
    });
    EXPECT_EQ(noted, unit == 2);
    records::Close(Listing_Unit);
    std::remove(listing.c_str());
    records::Open(Listing_Unit, listing);
  }
  Pcr_Pat(1).IXUNIT = 0;
}

TEST_F(Scatt_Test, ElectronSpeciesCarryNoAnomalousTerms) {
  Atoms({"Pb"});
  Set_Scatt_Coeffs(1, 1, 1, 0, 3, 4);
  EXPECT_EQ(Scatt(1, 1).Scat_Val1, 0.0f);
  EXPECT_EQ(Scatt(1, 1).Scat_Val2, 0.0f);
  const std::vector<std::string> lines = Listing();
  EXPECT_EQ(lines[6], "    for calculating Electron Diffraction Scattering Factors.");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 18), "   0.0000   0.0000");
}

// f' and f'' of the table belong to the tube line of their column: a
// wavelength more than 0.001 A from it is named in the listing with the
// line taken, unless every species took the user's terms (or the data are
// electrons, which have none).
TEST_F(Scatt_Test, TheTubeLineOfTheTermsIsNamedOffItsWavelength) {
  const std::string note = " => f' and f'' of the internal table are those of the ";
  struct Case {
    float lambda;
    int32_t column, nscat, jtyp;
    std::string line;  // the named line, empty for no note
  } cases[] = {
      {1.0f, 4, 0, 0, "Mo K-alpha line (0.70926 A), not of the wavelength 1.00000 A"},
      {1.5406f, 3, 0, 0, ""},  // Cu K-alpha1, 0.0001 A from the line
      {1.5425f, 3, 0, 0, "Cu K-alpha line (1.54051 A), not of the wavelength 1.54250 A"},
      {0.5f, 5, 0, 0, "Ag K-alpha line (0.55636 A), not of the wavelength 0.50000 A"},
      {1.0f, 4, 1, 0, ""},  // the user gives Ba's terms
      {1.0f, 4, 0, 4, ""},  // electrons
      {0.0f, 4, 0, 0, ""},  // no wavelength given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lambda) + " nscat " + std::to_string(c.nscat));
    TearDown();
    SetUp();
    Scatt(1, 1).Scat_Symbol = "ba";
    Scatt(1, 1).Scat_Val1 = -0.287f;
    Atoms({"Ba"});
    Set_Scatt_Coeffs(1, 1, 1, c.nscat, c.column, c.jtyp, c.lambda);
    const std::vector<std::string> lines = Listing();
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.rfind(note, 0) == 0; });
    if (c.line.empty()) {
      EXPECT_EQ(at, lines.end()) << *at;
      continue;
    }
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*at, note + c.line);
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(at[1], "    Other values are given on Nsc lines of type 2: symbol, f', f'', 2");
  }
}

// Ions find their element's scattering length: "O-2" is oxygen.
TEST_F(Scatt_Test, NeutronLengthsOfElementsAndIons) {
  Atoms({"PB", "O-2", "O", "Fe3+"});
  Set_Scatt_Coeffs(1, 1, 4, 0, 1, 1);
  EXPECT_EQ(N_Species[0], 4);  // symbols as typed: O-2 and O are two species
  EXPECT_EQ(Scatt(1, 1).Scat_Val1, 0.9405f);
  EXPECT_EQ(Scatt(1, 2).Scat_Symbol, "O-2");
  EXPECT_EQ(Scatt(1, 2).Scat_Val1, 0.5803f);
  EXPECT_EQ(Scatt(1, 3).Scat_Val1, 0.5803f);
  EXPECT_GT(Scatt(1, 4).Scat_Val1, 0.9f);
  const std::vector<std::string> lines = Listing();
  EXPECT_EQ(lines[2], " => Scattering lengths:");
  EXPECT_EQ(lines[4], " PB     0.9405");
  EXPECT_EQ(lines[5], " O-2    0.5803");
}

// A length given by the user for a species whose name differs from the
// atom type in case only ("TI" for "Ti") is the one the atom takes: no
// species from the table is added beside it.
TEST_F(Scatt_Test, UserLengthMatchesTheAtomTypeWhateverTheCase) {
  Scatt(1, 1).Scat_Symbol = "TI";
  Scatt(1, 1).Scat_Val1 = -0.3438f;
  Scatt(1, 2).Scat_Symbol = "o";
  Scatt(1, 2).Scat_Val1 = 0.6f;
  Atoms({"Ti", "O", "Ti"});
  Set_Scatt_Coeffs(1, 1, 3, 2, 1, 1);
  EXPECT_EQ(Atom_Species(1, 1, 1), 1);
  EXPECT_EQ(Atom_Species(2, 1, 1), 2);
  EXPECT_EQ(Atom_Species(3, 1, 1), 1);
  EXPECT_EQ(N_Species[0], 2);
  // Nothing taken from the table, so nothing listed under it.
  for (const std::string& line : Listing()) EXPECT_EQ(line.find("Ti"), std::string::npos) << line;
}

// An object atom scatters through the species named by its label: found in
// the list (Fe before it), added from the table, or unknown (f' = 1).
TEST_F(Scatt_Test, ObjectAtomsTakeTheSpeciesOfTheirLabel) {
  Atoms({"Fe", "ELLI", "SPHS", "CYLI"});
  Atom(2).Atom_Label = "Fe_sh";
  Atom(3).Atom_Label = "O";
  Atom(4).Atom_Label = "Qq1";
  Set_Scatt_Coeffs(1, 1, 4, 0, 3, 0);
  EXPECT_EQ(Atom_Species(2, 1, 1), -1);
  EXPECT_EQ(Atom_Species(3, 1, 1), -2);
  EXPECT_EQ(Scatt(1, 2).Scat_Table_Value[10], 8.0f);
  EXPECT_EQ(Atom_Species(4, 1, 1), -3);
  EXPECT_EQ(Scatt(1, 3).Scat_Val1, 1.0f);
  EXPECT_EQ(Scatt(1, 3).Scat_Table_Value[0], 0.0f);
  const std::vector<std::string> lines = Listing();
  EXPECT_NE(std::find(lines.begin(), lines.end(), " ELLI   Form-factor of an user-supplied object"),
            lines.end());

  Atoms({"SPHS", "O"});
  Atom(1).Atom_Label = "O1";
  Set_Scatt_Coeffs(1, 1, 2, 0, 1, 1);
  EXPECT_EQ(Atom_Species(1, 1, 1), -1);
  EXPECT_EQ(Scatt(1, 1).Scat_Val1, 0.5803f);
  EXPECT_EQ(Atom_Species(2, 1, 1), 1);  // the oxygen of the object
}

// Form-factor atoms of a crystal+magnetic phase scatter nuclearly through
// the species of their label; MPOL and orbital atoms take the magnetic
// species of the ion their label names (j0 to j4 of Cu2+), and an orbital
// of hydrogen-like radial functions goes without one.
TEST_F(Scatt_Test, FormFactorAtomsTakeTheSpeciesOfTheirLabel) {
  Atoms({"MPOL", "QUAD", "DIPO", "MULT"});
  Phase(1).Jbt = 10;
  const char* labels[] = {"Fe0", "Cu2", "Cu_p", "O1"};
  for (int32_t a = 1; a <= 4; ++a) {
    Atom(a).Atom_Label = labels[a - 1];
    Atom(a).N_t = 4;
    Atom(a).Spc = a;
    Atom_Species(a, 2, 1) = 0;
  }
  Ff_Objects.assign(4, Ff_Object{});
  Ff_Objects[1].Ff_Exponents = {0, 1, 0, 0, 0, 0};  // tables
  Ff_Objects[2].Ff_Exponents = {0, 2, 0, 0, 0, 0};  // hydrogen-like 2p
  Set_Scatt_Coeffs(1, 1, 4, 0, 1, 1);
  Ff_Objects.clear();
  // Nuclear: FE, CU (twice), O.
  EXPECT_EQ(Atom_Species(1, 1, 1), -1);
  EXPECT_EQ(Scatt(1, 1).Scat_Val1, 0.945f);
  EXPECT_EQ(Atom_Species(2, 1, 1), -2);
  EXPECT_EQ(Atom_Species(3, 1, 1), -2);
  EXPECT_EQ(Atom_Species(4, 1, 1), -3);
  // Magnetic: MFE0 and MCU2 with <j2>, <j4>; none for the others.
  ASSERT_EQ(Atom_Species(1, 2, 1), -4);
  EXPECT_EQ(Scatt(1, 4).Scat_Symbol, "MFE0");
  ASSERT_EQ(Atom_Species(2, 2, 1), -5);
  EXPECT_EQ(Scatt(1, 5).Scat_Symbol, "MCU2");
  EXPECT_NE(Scatt(1, 5).Scat_Table_Value[7], 0.0f);
  EXPECT_NE(Scatt(1, 5).Scat_Table_Value[14], 0.0f);
  EXPECT_EQ(Atom_Species(3, 2, 1), 0);
  EXPECT_EQ(Atom_Species(4, 2, 1), 0);
  EXPECT_EQ(N_Species[0], 5);
  const std::vector<std::string> lines = Listing();
  const auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has(" Fe0      MPOL   User-supplied Refinable Magnetic Form-factor  "));
  EXPECT_TRUE(has(" => Associated Fermi length: FE      0.9450"));
  EXPECT_TRUE(has(" QUAD   Magnetic Form-factor of an user-supplied object"));
}

TEST_F(Scatt_Test, FailuresEndTheRun) {
  struct Case {
    std::vector<std::string> types;
    int32_t jtyp;
    std::string message, warning;
    int32_t jbt = 0;
  };
  const std::vector<Case> cases = {
      {{"Fe", "Xx"},
       0,
       " => Scattering coefficients NOT FOUND for * Xx   *",
       " Some scattering coefficients NOT FOUND"},
      {{"Xx"}, 1, " => Scattering length NOT FOUND for *Xx   *", " Some scattering length NOT FOUND"},
      // An orbital of tabulated radial integrals (selector 0) whose label
      // names no ion, and an MPOL atom likewise.
      {{"QUAD"},
       1,
       " => Scattering coefficients NOT FOUND for * QUAD *",
       " Some scattering coefficients NOT FOUND",
       10},
      {{"MPOL"},
       1,
       " => Scattering coefficients NOT FOUND for * MPOL *",
       " Some scattering coefficients NOT FOUND",
       10},
  };
  for (const Case& c : cases) {
    vdl::messages::Start_Recording();
    Atoms(c.types);
    Phase(1).Jbt = c.jbt;
    EXPECT_THROW(Set_Scatt_Coeffs(1, 1, static_cast<int32_t>(c.types.size()), 0, 3, c.jtyp), Recorded_Stop);
    const std::vector<std::string> lines = Recorded_Lines();
    ASSERT_FALSE(lines.empty());
    if (!c.message.empty()) {
      EXPECT_EQ(lines.front(), c.message) << c.warning;
    }
    EXPECT_NE(lines.back().find(c.warning.substr(1)), std::string::npos) << c.warning;
  }
  // A seventeenth species.
  vdl::messages::Start_Recording();
  for (Scatt_Tables& e : Scatt_Species) e = Scatt_Tables{};
  Atoms({"Fe"});
  EXPECT_THROW(Set_Scatt_Coeffs(1, 1, 1, 16, 3, 0), Recorded_Stop);
  const std::vector<std::string> lines = Recorded_Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Maximum number of chemical species: 16"), std::string::npos);
  EXPECT_NE(lines[1].find("Too many chemical species"), std::string::npos);
}

TEST_F(Scatt_Test, UserEntriesFromTheTableAndInterpolation) {
  Scatt_Tables& e = Scatt(1, 1);
  e.Scat_Symbol = "MN+2";
  e.Scat_Val1 = 0.5f;
  Check_Scatt_Coeffs(1, 1);
  EXPECT_EQ(e.Scat_Symbol, "mn+2");
  EXPECT_EQ(e.Scat_Table_Value[10], 25.0f);
  EXPECT_EQ(e.Scat_Val1, 0.5f);
  Scatt_Tables& t = Scatt(1, 2);
  t.Scat_Npts = 3;
  t.Scat_Abscissa = {};
  t.Scat_Table_Value = {};
  t.Scat_Abscissa[0] = 100.0f;
  t.Scat_Abscissa[1] = 200.0f;
  t.Scat_Abscissa[2] = 400.0f;
  t.Scat_Table_Value[0] = 10.0f;
  t.Scat_Table_Value[1] = 8.0f;
  t.Scat_Table_Value[2] = 4.0f;
  const std::vector<std::pair<float, float>> cases = {{50, 10}, {100, 10}, {150, 9},
                                                      {200, 8}, {300, 6},  {500, 4}};
  for (const auto& [r, v] : cases) {
    float value = 1.0f;
    Interp_Scatt_Factor(1, r, 2, value);
    EXPECT_FLOAT_EQ(value, v) << r;
  }
  EXPECT_EQ(Anomalous_Column(1.5406f), 3);
  EXPECT_EQ(Anomalous_Column(1.909f), 2);
  EXPECT_EQ(Anomalous_Column(0.5f), 5);
}

}  // namespace
