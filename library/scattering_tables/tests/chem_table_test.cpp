/*
 * Checks the element table Chem_Table, the value lookups that search it by symbol, and the parser
 * that turns an atom label into a symbol and atomic number. The table tests pin rows, symbol order
 * and the zeros that are meant to stay; the lookup tests run small case lists through the public
 * functions. All of them share one global table, which the lookups build when it is absent. Tests
 * that read rows directly therefore call Set_Chem_Table themselves, while the lookup tests do not.
 */
#include "vdl/scattering_tables/chem_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace vdl::scattering_tables;

TEST(ChemTable, RowsAndFixedEntries) {
  Set_Chem_Table();
  ASSERT_EQ(Chem_Table.size(), 108u);
  std::set<std::string> seen;
  // Row number and atomic number agree only up to row 105. Rows 106 to 108 (BS, ZE, D) carry the
  // numbers 5, 1 and 1 again, so the loop stops before them.
  for (int n = 1; n <= 105; ++n) {
    const Chem_Element& e = Chem_Table[n - 1];
    EXPECT_EQ(e.Atomic_Number, n) << e.Symbol;
    EXPECT_LE(e.Element_Name.size(), 12u);
    // insert returns false in second when the symbol is already in the set, which is how a
    // duplicate shows up.
    EXPECT_TRUE(seen.insert(e.Symbol).second) << e.Symbol;
  }
  EXPECT_EQ(Chem_Table[0].Symbol, "H");
  EXPECT_EQ(Chem_Table[1].Symbol, "HE");
  EXPECT_EQ(Chem_Table[12].Element_Name, "Aluminum");
  EXPECT_EQ(Chem_Table[54].Element_Name, "Cesium");
  EXPECT_EQ(Chem_Table[15].Element_Name, "Sulfur");

  const Chem_Element& mn = Chem_Table[24];
  EXPECT_EQ(mn.Symbol, "MN");
  EXPECT_EQ(mn.Oxidation_States, (std::array<int32_t, 5>{2, 3, 4, 6, 7}));
  EXPECT_EQ(mn.Ionic_Radii, (std::array<float, 5>{0.8f, 0.72f, 0.53f, 0.46f, 0.46f}));

  // Index 103 is row 104, which has an empty name but still a weight and one oxidation state.
  const Chem_Element& ku = Chem_Table[103];
  EXPECT_EQ(ku.Symbol, "KU");
  EXPECT_EQ(ku.Element_Name, "");
  EXPECT_EQ(ku.Atomic_Weight, 261.0f);
  EXPECT_EQ(ku.Oxidation_States[0], 4);
  EXPECT_EQ(Chem_Table[104].Atomic_Weight, 262.0f);

  // Boron-11 is boron but for its scattering length; deuterium shares
  // hydrogen's radii, volume and states.
  const Chem_Element& b = Chem_Table[4];
  const Chem_Element& bs = Chem_Table[105];
  EXPECT_EQ(bs.Symbol, "BS");
  EXPECT_EQ(bs.Element_Name, "Boron-11");
  EXPECT_EQ(bs.Atomic_Number, 5);
  EXPECT_EQ(bs.Atomic_Weight, b.Atomic_Weight);
  EXPECT_EQ(bs.Covalent_Radius, b.Covalent_Radius);
  EXPECT_EQ(bs.Ionic_Radii, b.Ionic_Radii);
  EXPECT_EQ(bs.Absorption_Cross, b.Absorption_Cross);
  EXPECT_EQ(bs.Fermi_Length, 0.665f);
  EXPECT_EQ(b.Fermi_Length, 0.53f);

  const Chem_Element& ze = Chem_Table[106];
  EXPECT_EQ(ze.Element_Name, "Zero-scatter");
  EXPECT_EQ(ze.Atomic_Weight, 0.0f);
  EXPECT_EQ(ze.Covalent_Radius, 0.82f);
  EXPECT_EQ(ze.Fermi_Length, 0.0f);
  EXPECT_EQ(ze.Oxidation_States, (std::array<int32_t, 5>{}));

  const Chem_Element& h = Chem_Table[0];
  const Chem_Element& d = Chem_Table[107];
  EXPECT_EQ(d.Symbol, "D");
  EXPECT_EQ(d.Atomic_Weight, 2.00797f);
  EXPECT_EQ(d.Waals_Radius, h.Waals_Radius);
  EXPECT_EQ(d.Oxidation_States, h.Oxidation_States);
  EXPECT_EQ(d.Incoherent_Cross, 0.0f);

  // Zeros kept on purpose.
  for (int n : {2, 10, 18, 36, 54, 86, 99, 105, 107})
    EXPECT_EQ(Chem_Table[n - 1].Oxidation_States, (std::array<int32_t, 5>{})) << n;
  // These rows are YB, AT, PU, CF and MD; the next two lines take TC, PM and CM for the volume,
  // and PO, AC, BK and LR for the Fermi length. Filling one of these zeros in the data makes the
  // test fail.
  for (int n : {70, 85, 94, 98, 101}) EXPECT_EQ(Chem_Table[n - 1].Covalent_Radius, 0.0f) << n;
  for (int n : {43, 61, 96}) EXPECT_EQ(Chem_Table[n - 1].Atomic_Volume, 0.0f) << n;
  for (int n : {84, 89, 97, 103}) EXPECT_EQ(Chem_Table[n - 1].Fermi_Length, 0.0f) << n;
}

// The rows the library fixes, every field as it stands, and the symbols in
// row order.
TEST(ChemTable, FixedRowsValueByValue) {
  struct Row {
    int32_t row;
    Chem_Element e;
  };
  // Each element is an aggregate, so the values follow the declaration order of Chem_Element:
  // symbol, name, number, weight, covalent and Waals radius, volume, states, radii, then Fermi
  // length, incoherent and absorption cross section. Reordering those fields would shift values
  // here, often without a compile error, since many neighbours are floats.
  const Row rows[] = {
      {1,
       {"H",
        "Hydrogen",
        1,
        1.00797f,
        0.32f,
        1.33f,
        14.1f,
        {-1, 1, 0, 0, 0},
        {2.08f, 0, 0, 0, 0},
        -0.3739f,
        80.26f,
        0.3326f}},
      {8,
       {"O",
        "Oxygen",
        8,
        15.9994f,
        0.73f,
        1.5f,
        14.0f,
        {-2, 6, 0, 0, 0},
        {1.4f, 0.09f, 0, 0, 0},
        0.5803f,
        0.0f,
        0.00019f}},
      {25,
       {"MN",
        "Manganese",
        25,
        54.938f,
        1.17f,
        2.45f,
        7.4f,
        {2, 3, 4, 6, 7},
        {0.8f, 0.72f, 0.53f, 0.46f, 0.46f},
        -0.373f,
        0.4f,
        13.3f}},
      {26,
       {"FE",
        "Iron",
        26,
        55.847f,
        1.17f,
        2.44f,
        7.1f,
        {2, 3, 0, 0, 0},
        {0.76f, 0.64f, 0, 0, 0},
        0.945f,
        0.4f,
        2.56f}},
      {64,
       {"GD",
        "Gadolinium",
        64,
        157.25f,
        1.61f,
        2.89f,
        19.9f,
        {3, 0, 0, 0, 0},
        {1.02f, 0, 0, 0, 0},
        0.65f,
        0.0f,
        49700.0f}},
      {104, {"KU", "", 104, 261.0f, 0.0f, 0.0f, 0.0f, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0.0f, 0.0f, 0.0f}},
      {106,
       {"BS",
        "Boron-11",
        5,
        10.81f,
        0.82f,
        1.93f,
        4.6f,
        {3, 0, 0, 0, 0},
        {0.2f, 0, 0, 0, 0},
        0.665f,
        1.7f,
        767.0f}},
      {107,
       {"ZE",
        "Zero-scatter",
        1,
        0.0f,
        0.82f,
        1.93f,
        4.6f,
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
        0.0f,
        0.0f,
        0.0f}},
      {108,
       {"D",
        "Deuterium",
        1,
        2.00797f,
        0.32f,
        1.33f,
        14.1f,
        {-1, 1, 0, 0, 0},
        {2.08f, 0, 0, 0, 0},
        0.6671f,
        0.0f,
        0.0f}},
  };
  Set_Chem_Table();
  ASSERT_EQ(Chem_Table.size(), 108u);
  for (const Row& r : rows) {
    const Chem_Element& got = Chem_Table[r.row - 1];
    const Chem_Element& want = r.e;
    // Adds the row number to the failures reported in this pass of the loop, as the field checks
    // below do not print it themselves.
    SCOPED_TRACE("row " + std::to_string(r.row));
    EXPECT_EQ(got.Symbol, want.Symbol);
    EXPECT_EQ(got.Element_Name, want.Element_Name);
    EXPECT_EQ(got.Atomic_Number, want.Atomic_Number);
    EXPECT_EQ(got.Atomic_Weight, want.Atomic_Weight);
    EXPECT_EQ(got.Covalent_Radius, want.Covalent_Radius);
    EXPECT_EQ(got.Waals_Radius, want.Waals_Radius);
    EXPECT_EQ(got.Atomic_Volume, want.Atomic_Volume);
    EXPECT_EQ(got.Oxidation_States, want.Oxidation_States);
    EXPECT_EQ(got.Ionic_Radii, want.Ionic_Radii);
    EXPECT_EQ(got.Fermi_Length, want.Fermi_Length);
    EXPECT_EQ(got.Incoherent_Cross, want.Incoherent_Cross);
    EXPECT_EQ(got.Absorption_Cross, want.Absorption_Cross);
  }
  const std::string symbols =
      "H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE BR KR RB SR Y ZR "
      "NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB DY HO ER TM YB LU HF TA W RE OS IR "
      "PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM BK CF ES FM MD NO LR KU HA BS ZE D";
  std::string stored;
  // Joining the symbols with single blanks lets one comparison pin their spelling, their order and
  // their number.
  for (const Chem_Element& e : Chem_Table) stored += (stored.empty() ? "" : " ") + e.Symbol;
  EXPECT_EQ(stored, symbols);
  // Einsteinium to hahnium carry symbol, name, number and weight only (and
  // the one state of KU).
  for (int n = 99; n <= 105; ++n) {
    const Chem_Element& e = Chem_Table[n - 1];
    EXPECT_GT(e.Atomic_Weight, 0.0f) << n;
    for (float x : {e.Covalent_Radius, e.Waals_Radius, e.Atomic_Volume, e.Fermi_Length, e.Incoherent_Cross,
                    e.Absorption_Cross})
      EXPECT_EQ(x, 0.0f) << n;
    EXPECT_EQ(e.Ionic_Radii, (std::array<float, 5>{})) << n;
    // Row 104 is left out because KU holds the state 4.
    if (n != 104) {
      EXPECT_EQ(e.Oxidation_States, (std::array<int32_t, 5>{})) << n;
    }
  }
}

// The published columns hold a value wherever the table does not keep a
// zero on purpose.
TEST(ChemTable, NoStrayZeros) {
  Set_Chem_Table();
  // The two sets are exemptions: a listed symbol passes with zero or with a value, while an
  // unlisted one must be above zero. YB is exempt for the covalent radius but not for the volume.
  // An element whose value is dropped from the data must be added here.
  const std::set<std::string> no_covalent = {"YB", "AT", "RN", "FR", "RA", "AC", "PA",
                                             "NP", "PU", "AM", "CM", "BK", "CF"};
  const std::set<std::string> no_volume = {"TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM", "BK", "CF"};
  for (int n = 1; n <= 98; ++n) {
    const Chem_Element& e = Chem_Table[n - 1];
    EXPECT_GT(e.Atomic_Weight, 0.0f) << e.Symbol;
    EXPECT_GT(e.Waals_Radius, 0.0f) << e.Symbol;
    EXPECT_TRUE(no_covalent.count(e.Symbol) || e.Covalent_Radius > 0.0f) << e.Symbol;
    EXPECT_TRUE(no_volume.count(e.Symbol) || e.Atomic_Volume > 0.0f) << e.Symbol;
    // The range also rejects an empty name, whose character at index 0 is the terminating null.
    EXPECT_TRUE(e.Element_Name[0] >= 'A' && e.Element_Name[0] <= 'Z') << e.Symbol;
  }
}

using Lookup = void (*)(std::string_view, float&);

// The lookups share one signature, so a case can hold the function itself and a single loop serves
// them all.
TEST(ChemTable, ValueLookups) {
  struct Case {
    Lookup f;
    const char* symbol;
    float expected;
  };
  // The expected values show two ways of reading a symbol. For mass and volume a digit in second
  // place counts, so "O2" finds nothing and gives 0, while "Fe3+" still finds iron. For the Fermi
  // length and the incoherent cross section "O2" and "h1" find oxygen and hydrogen. An unknown
  // symbol gives 0, except for the covalent radius, where it gives 1.4; a known symbol with a
  // stored zero, such as "ES", keeps its 0.
  const Case cases[] = {
      {Get_Atomic_Mass, "Fe", 55.847f},
      {Get_Atomic_Mass, "fe", 55.847f},
      {Get_Atomic_Mass, "FE", 55.847f},
      {Get_Atomic_Mass, "Fe3+", 55.847f},
      {Get_Atomic_Mass, "D", 2.00797f},
      {Get_Atomic_Mass, "O2", 0.0f},
      {Get_Atomic_Mass, "O2-", 0.0f},
      {Get_Atomic_Vol, "O2", 0.0f},
      {Get_Atomic_Vol, "Gd", 19.9f},
      {Get_Fermi_Length, "O2", 0.5803f},
      {Get_Fermi_Length, "O2-", 0.5803f},
      {Get_Fermi_Length, "H", -0.3739f},
      {Get_Fermi_Length, "D", 0.6671f},
      {Get_Fermi_Length, "bs", 0.665f},
      {Get_Fermi_Length, "Fe3+", 0.945f},
      {Get_Fermi_Length, "H_1", -0.3739f},
      {Get_Covalent_Radius, "Xx", 1.4f},
      {Get_Covalent_Radius, "ES", 0.0f},
      {Get_Covalent_Radius, "mN", 1.17f},
      {Get_Incoherent_Cross, "h1", 80.26f},
      {Get_Absorption_Cross, "Gd", 49700.0f},
      {Get_Absorption_Cross, "Xx", 0.0f},
      // A leading blank matches no stored symbol.
      {Get_Fermi_Length, " H", 0.0f},
      {Get_Covalent_Radius, " H", 1.4f},
      {Get_Atomic_Mass, "", 0.0f},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a lookup that returned without writing its result would fail, even
    // where 0 is expected.
    float v = -99.0f;
    c.f(c.symbol, v);
    EXPECT_EQ(v, c.expected) << '"' << c.symbol << '"';
  }
}

// The coherent scattering lengths are those of the source the structure CIF
// credits: Sears, Neutron News 3 (1992) 26 (the real part of a complex
// length), in 10^-12 cm. These are the ten elements on which another
// compilation differs from it by more than 1 %, and the ions that take
// their element's length (as Sears lists them, "Ti4+" with Ti).
TEST(ChemTable, CoherentLengthsAreSears) {
  const struct {
    const char* element;
    const char* ion;
    float sears;
  } cases[] = {
      {"Sc", "Sc3+", 1.229f}, {"Ti", "Ti4+", -0.3438f}, {"V", "V5+", -0.03824f}, {"Te", "Te", 0.58f},
      {"Xe", "Xe", 0.492f},   {"Sm", "Sm3+", 0.08f},    {"Eu", "Eu2+", 0.722f},  {"Ho", "Ho3+", 0.801f},
      {"W", "W6+", 0.486f},   {"Au", "Au1+", 0.763f},
  };
  for (const auto& c : cases) {
    // Starting from 0 cannot hide a lookup that writes nothing, since none of the expected lengths
    // is 0.
    float element = 0.0f, ion = 0.0f;
    Get_Fermi_Length(c.element, element);
    Get_Fermi_Length(c.ion, ion);
    EXPECT_EQ(element, c.sears) << c.element;
    EXPECT_EQ(ion, c.sears) << c.ion;
  }
}

// The state picks the radius in the same position: iron has states 2, 3 and radii 0.76, 0.64, so
// state 3 gives 0.64. A state the element does not have, such as 4 for iron, gives 0, as does an
// unknown symbol.
TEST(ChemTable, IonicRadius) {
  struct Case {
    const char* symbol;
    int32_t state;
    float expected;
  };
  // Manganese has the same radius for its states 6 and 7, its last two positions. Gadolinium with
  // state 0 falls on the zero padding of its state list, where the radius is 0 too.
  const Case cases[] = {{"Fe", 2, 0.76f}, {"Fe", 3, 0.64f},  {"Fe", 4, 0.0f}, {"Mn", 7, 0.46f},
                        {"Mn", 6, 0.46f}, {"O2-", -2, 1.4f}, {"Xx", 2, 0.0f}, {"Gd", 0, 0.0f},
                        {" H", -1, 0.0f}, {"h", -1, 2.08f}};
  for (const Case& c : cases) {
    // No expected radius is negative, so a result left unwritten is noticed.
    float r = -1.0f;
    Get_Chem_Ionic_Radius(c.symbol, c.state, r);
    EXPECT_EQ(r, c.expected) << c.symbol << " " << c.state;
  }
}

TEST(ChemTable, SymbolOfLabel) {
  struct Case {
    const char* label;
    const char* symbol;
    int32_t z;  // -7: left unchanged
  };
  // Leading blanks are skipped, at most two characters are kept, and the second is dropped when it
  // is a digit or a mark such as "." or "-". Case becomes upper then lower: "MN_a" gives "Mn" and
  // 25. A first character is kept even if it is a digit, so "1H" gives "1h". When the symbol is
  // not in the table the number stays as it was, which "Ow1" shows with -7.
  const Case cases[] = {{"  fe3+", "Fe", 26}, {"O2-", "O", 8},   {"Cl1", "Cl", 17}, {"C12", "C", 6},
                        {"D1", "D", 1},       {"Bs", "Bs", 5},   {"H", "H", 1},     {"Ow1", "Ow", -7},
                        {"1H", "1h", -7},     {"", "", -7},      {"   ", "", -7},   {"MN_a", "Mn", 25},
                        {"k.", "K", 19},      {"x(1)", "X(", -7}};
  for (const Case& c : cases) {
    // The text starts filled so that the blank labels prove the symbol is emptied rather than left
    // alone.
    std::string s = "junk";
    int32_t z = -7;
    Get_Chem_Symbol(c.label, s, &z);
    EXPECT_EQ(s, c.symbol) << '"' << c.label << '"';
    EXPECT_EQ(z, c.z) << '"' << c.label << '"';
  }
  // Without the atomic number the table is left alone.
  Free_Chem_Table();
  // No number is asked for here, so the symbol must come from the label alone; the table released
  // just before has to be still empty afterwards.
  std::string s;
  Get_Chem_Symbol("Fe1", s);
  EXPECT_EQ(s, "Fe");
  EXPECT_TRUE(Chem_Table.empty());
  // A shorter symbol text is cut, and the cut symbol is what Z looks up.
  int32_t z = 0;
  // The table is still released at this point, so the 9 of fluorine can only come out if asking
  // for the number builds it again.
  Get_Chem_Symbol("Fe1", s, &z, 1);
  EXPECT_EQ(s, "F");
  EXPECT_EQ(z, 9);
}

TEST(ChemTable, BuiltOnDemandAndReleased) {
  Free_Chem_Table();
  Free_Chem_Table();  // nothing to release
  EXPECT_TRUE(Chem_Table.empty());
  float v = 0.0f;
  // The lookup has to build the released table itself: 1.17 is iron's stored radius, whereas the
  // value for an unknown symbol would be 1.4.
  Get_Covalent_Radius("Fe", v);
  EXPECT_EQ(v, 1.17f);
  EXPECT_EQ(Chem_Table.size(), 108u);
  // Released again so that the label parser is tested for building the table too, instead of
  // finding the one the radius lookup made.
  Free_Chem_Table();
  int32_t z = 0;
  std::string s;
  Get_Chem_Symbol("Gd", s, &z);
  EXPECT_EQ(z, 64);
  Set_Chem_Table();  // again on an existing table
  EXPECT_EQ(Chem_Table.size(), 108u);
  EXPECT_EQ(Chem_Table[63].Symbol, "GD");
}

}  // namespace
