/*
 * Checks Anomalous_Table, its set and free routines, and the radiation table that names its
 * columns. Each test builds the global table it needs and compares it with literals; symbols are
 * also compared with Chem_Table. Row n sits at index n - 1, and column index 0 to 4 means Cr, Fe,
 * Cu, Mo, Ag throughout. The last lifecycle test leaves the table released, so a test must call
 * Set_Anomalous_Table before it reads rows.
 */
#include "vdl/scattering_tables/anomalous_table.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/strings/text.hpp"

namespace {

using namespace vdl::scattering_tables;

// Symbols are compared with Chem_Table in lower case, and only up to row 97: row 98 is "ze" here
// but "CF" in the element table.
TEST(AnomalousTable, RowsFollowTheElements) {
  // Releasing first makes the empty check hold whatever an earlier test left in the global table.
  Free_Anomalous_Table();
  EXPECT_TRUE(Anomalous_Table.empty());
  Set_Anomalous_Table();
  ASSERT_EQ(Anomalous_Table.size(), 98u);
  Set_Chem_Table();
  for (int n = 1; n <= 97; ++n)
    EXPECT_EQ(Anomalous_Table[n - 1].Symbol, vdl::strings::Lower_Copy(Chem_Table[n - 1].Symbol)) << n;
  for (int n : {1, 2, 98}) {
    EXPECT_EQ(Anomalous_Table[n - 1].F_Prime, (std::array<float, 5>{})) << n;
    EXPECT_EQ(Anomalous_Table[n - 1].F_Double_Prime, (std::array<float, 5>{})) << n;
  }
  EXPECT_EQ(Anomalous_Table[97].Symbol, "ze");
  // Index 25 is row 26, iron, and index 2 below is the copper column.
  const Anomalous_Entry& fe = Anomalous_Table[25];
  EXPECT_EQ(fe.F_Prime[2], -1.179f);
  EXPECT_EQ(fe.F_Double_Prime[2], 3.204f);
  EXPECT_EQ(Anomalous_Table[96].F_Double_Prime[0], 26.801f);
  // f'' is positive, and grows with Z at the copper line across the heavy
  // elements.
  for (int n = 3; n <= 97; ++n)
    for (int c = 0; c < 5; ++c) EXPECT_GE(Anomalous_Table[n - 1].F_Double_Prime[c], 0.0f) << n << " " << c;
  // Index 39 is row 40 (zirconium) and 91 is row 92 (uranium), compared in the copper column.
  EXPECT_LT(Anomalous_Table[39].F_Double_Prime[2], Anomalous_Table[91].F_Double_Prime[2]);
}

// The rows the library fixes, value by value (columns Cr, Fe, Cu, Mo, Ag).
TEST(AnomalousTable, FixedRowsValueByValue) {
  struct Row {
    int32_t row;
    const char* symbol;
    std::array<float, 5> fp, fdp;
  };
  // Values are compared exactly, so each literal must give the same float as the stored one. The
  // empty braces of "ze" mean five zeros.
  const Row rows[] = {
      {3, "li", {0.002f, 0.002f, 0.001f, 0, 0}, {0.001f, 0.001f, 0, 0, 0}},
      {25, "mn", {-1.639f, -3.367f, -0.568f, 0.295f, 0.229f}, {0.65f, 0.481f, 2.808f, 0.729f, 0.468f}},
      {26, "fe", {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}, {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
      {29, "cu", {-0.795f, -1.129f, -2.019f, 0.263f, 0.265f}, {1.196f, 0.888f, 0.589f, 1.266f, 0.826f}},
      {44, "ru", {-0.27f, -0.039f, -0.105f, -1.42f, -5.524f}, {6.406f, 4.854f, 3.296f, 0.836f, 3.651f}},
      {64, "gd", {-5.779f, -7.565f, -9.242f, -0.564f, -0.774f}, {5.773f, 4.427f, 11.946f, 3.904f, 2.595f}},
      {97, "bk", {-14.827f, -10.539f, -6.498f, -7.99f, -7.485f}, {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
      {98, "ze", {}, {}},
  };
  Set_Anomalous_Table();
  ASSERT_EQ(Anomalous_Table.size(), 98u);
  for (const Row& r : rows) {
    const Anomalous_Entry& e = Anomalous_Table[r.row - 1];
    EXPECT_EQ(e.Symbol, r.symbol) << r.row;
    EXPECT_EQ(e.F_Prime, r.fp) << r.row;
    EXPECT_EQ(e.F_Double_Prime, r.fdp) << r.row;
  }
  // A value that rounds to zero is stored as 0, never as -0 (which a listing
  // would write as -0.000).
  for (const Anomalous_Entry& e : Anomalous_Table)
    for (int c = 0; c < 5; ++c) {
      // The sign bit has to be tested because -0.0f == 0.0f is true, so the equality checks above
      // would accept a negative zero.
      EXPECT_FALSE(e.F_Prime[c] == 0.0f && std::signbit(e.F_Prime[c])) << e.Symbol << " " << c;
      EXPECT_FALSE(e.F_Double_Prime[c] == 0.0f && std::signbit(e.F_Double_Prime[c])) << e.Symbol << " " << c;
    }
}

TEST(AnomalousTable, SetTwiceAndFreeTwice) {
  Set_Anomalous_Table();
  // A copy, not a reference, so that the second Set cannot change what it is compared with.
  const auto first = Anomalous_Table;
  Set_Anomalous_Table();
  ASSERT_EQ(Anomalous_Table.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(Anomalous_Table[i].F_Prime, first[i].F_Prime);
  Free_Anomalous_Table();
  Free_Anomalous_Table();
  EXPECT_TRUE(Anomalous_Table.empty());
}

TEST(AnomalousTable, RadiationsNameTheColumns) {
  // The first five entries stand in the column order of F_Prime and F_Double_Prime, so index 2,
  // "CU", names the column where iron has -1.179. "CO" and "NI" follow without a column.
  const Xray_Radiation expected[7] = {
      {"CR", 2.28988f, 2.29428f, 2.0848f}, {"FE", 1.93631f, 1.94043f, 1.7565f},
      {"CU", 1.54059f, 1.54431f, 1.3922f}, {"MO", 0.70932f, 0.7136f, 0.63225f},
      {"AG", 0.55942f, 0.5638f, 0.49708f}, {"CO", 1.78919f, 1.79321f, 1.62083f},
      {"NI", 1.65805f, 1.66199f, 1.50017f}};
  for (int i = 0; i < 7; ++i) {
    const Xray_Radiation& r = Xray_Radiation_Table[i];
    EXPECT_EQ(r.Symbol, expected[i].Symbol) << i + 1;
    EXPECT_EQ(r.Wavelength_Ka1, expected[i].Wavelength_Ka1) << i + 1;
    EXPECT_EQ(r.Wavelength_Ka2, expected[i].Wavelength_Ka2) << i + 1;
    EXPECT_EQ(r.Wavelength_Kb, expected[i].Wavelength_Kb) << i + 1;
  }
  // K-alpha1 shortens with the anode's Z across the five column entries.
  for (int i = 1; i < 5; ++i)
    EXPECT_LT(Xray_Radiation_Table[i].Wavelength_Ka1, Xray_Radiation_Table[i - 1].Wavelength_Ka1);
}

}  // namespace
