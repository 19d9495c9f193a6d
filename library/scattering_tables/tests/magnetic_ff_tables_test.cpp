/*
 * Checks the four magnetic form-factor tables: building, rebuilding and releasing them, the keys
 * that tie their rows together, and chosen coefficients. Users find a row by key in Magnetic_FF_J0
 * and reach the other tables by position, so the row correspondence matters as much as the values.
 * Each test builds the global tables at its start and releases them at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "vdl/scattering_tables/form_factor_tables.hpp"

namespace {

using namespace vdl::scattering_tables;

using Coeffs = std::array<float, 7>;

// Gives the zero-based index of the first row with this key, or the table size when there is none;
// for Magnetic_FF_J0 a result of 119 therefore means absent.
std::size_t Row_Of(const std::vector<Magnetic_FF_Type>& t, const std::string& key) {
  return static_cast<std::size_t>(
      std::find_if(t.begin(), t.end(), [&](const Magnetic_FF_Type& r) { return r.Symbol == key; }) -
      t.begin());
}

TEST(MagneticFFTables, LifecycleRestoresBuiltInRows) {
  Set_Magnetic_FF_Tables();
  EXPECT_EQ(Magnetic_FF_J0.size(), 119u);
  EXPECT_EQ(Magnetic_FF_J2.size(), 97u);
  EXPECT_EQ(Magnetic_FF_J4.size(), 97u);
  EXPECT_EQ(Magnetic_FF_J6.size(), 39u);
  const Coeffs fe3 = Magnetic_FF_J0[26].Coeff;
  // Wipes row 27 to seven zeros; the second Set must write it back although the table already
  // exists.
  Magnetic_FF_J0[26].Coeff = {};
  Set_Magnetic_FF_Tables();
  EXPECT_EQ(Magnetic_FF_J0[26].Coeff, fe3);
  Free_Magnetic_FF_Tables();
  // With J0, J2 and J6 empty, the release has to pass over the absent tables and still reach J4.
  Magnetic_FF_J4.resize(3);  // one table built by hand; the others are absent
  Free_Magnetic_FF_Tables();
  for (const auto* t : {&Magnetic_FF_J0, &Magnetic_FF_J2, &Magnetic_FF_J4, &Magnetic_FF_J6})
    EXPECT_TRUE(t->empty());
  Free_Magnetic_FF_Tables();
}

TEST(MagneticFFTables, KeysAndRowCorrespondence) {
  Set_Magnetic_FF_Tables();
  EXPECT_EQ(Magnetic_FF_J0[0].Symbol, "MSC0");
  EXPECT_EQ(Magnetic_FF_J0[96].Symbol, "MPR3");
  EXPECT_EQ(Magnetic_FF_J0[118].Symbol, "JO1");
  for (std::size_t i = 0; i < 97; ++i) {
    EXPECT_EQ(Magnetic_FF_J2[i].Symbol, Magnetic_FF_J0[i].Symbol.substr(1)) << i + 1;
    EXPECT_EQ(Magnetic_FF_J4[i].Symbol, Magnetic_FF_J2[i].Symbol) << i + 1;
  }
  // The offset 58 ties J6 row 1 to J0 row 59, and its last row, 39, to J0 row 97, "MPR3".
  for (std::size_t k = 0; k < 39; ++k)
    EXPECT_EQ(Magnetic_FF_J6[k].Symbol, Magnetic_FF_J0[k + 58].Symbol.substr(1));
  // The search stops at the first match, so the repeated row can be reached by position only.
  EXPECT_EQ(Row_Of(Magnetic_FF_J0, "JHO2"), 110u);  // row 111; row 112 repeats it
  EXPECT_EQ(Magnetic_FF_J0[111].Symbol, "JHO2");
  EXPECT_EQ(Magnetic_FF_J0[111].Coeff, Magnetic_FF_J0[110].Coeff);
  EXPECT_EQ(Row_Of(Magnetic_FF_J0, "MO1"), 97u);
  EXPECT_EQ(Row_Of(Magnetic_FF_J0, "Mfe3"), 119u);  // keys are compared as written
  Free_Magnetic_FF_Tables();
}

// Every row has its seven values, and <j0> is 1 at s = 0 (the four
// amplitudes add up to 1) for every ion of the M rows; the two placeholders
// are zero. (The J rows are fits of another quantity and are not held to it.)
TEST(MagneticFFTables, ValuesAndForwardValueOfJ0) {
  Set_Magnetic_FF_Tables();
  for (const auto* t : {&Magnetic_FF_J0, &Magnetic_FF_J2, &Magnetic_FF_J4, &Magnetic_FF_J6})
    for (const auto& r : *t)
      for (float c : r.Coeff) EXPECT_TRUE(std::isfinite(c)) << r.Symbol;
  for (const auto& r : Magnetic_FF_J0) {
    // At s = 0 each exponential is 1, leaving A + B + C + D, the even indices. Row 15 gives 1.2024
    // + 0.4158 + 0.6032 - 1.2218 = 0.9996, within the 0.003 allowed.
    const float sum = r.Coeff[0] + r.Coeff[2] + r.Coeff[4] + r.Coeff[6];
    if (r.Symbol == "MXX1" || r.Symbol == "MXX2") {
      // Tested before the "M" branch because these keys also start with "M" and their sum is 0,
      // not 1.
      EXPECT_EQ(r.Coeff, Coeffs{}) << r.Symbol;
    } else if (r.Symbol[0] == 'M') {
      EXPECT_NEAR(sum, 1.0f, 0.003f) << r.Symbol;
    }
  }
  Free_Magnetic_FF_Tables();
}

TEST(MagneticFFTables, LibraryRowsAsWritten) {
  Set_Magnetic_FF_Tables();
  EXPECT_EQ(Magnetic_FF_J0[14].Coeff,
            (Coeffs{1.2024f, -0.0055f, 0.4158f, 20.5475f, 0.6032f, 6.9560f, -1.2218f}));
  EXPECT_EQ(Magnetic_FF_J0[22].Coeff,
            (Coeffs{0.7405f, 5.07409f, 0.29237f, 11.66547f, -1.78834f, 0.00593f, 1.75568f}));
  // Rows 98 and 119, "MO1" and "JO1", hold the same coefficients under two keys.
  EXPECT_EQ(Magnetic_FF_J0[97].Coeff, Magnetic_FF_J0[118].Coeff);
  EXPECT_EQ(Magnetic_FF_J2[36].Coeff, Magnetic_FF_J2[37].Coeff);  // NI3 and NI4
  EXPECT_NE(Magnetic_FF_J4[36].Coeff, Magnetic_FF_J4[37].Coeff);
  EXPECT_EQ(Magnetic_FF_J4[26].Coeff, (Coeffs{-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}));
  EXPECT_EQ(Magnetic_FF_J6[18].Coeff, (Coeffs{-0.0727f, 4.073f, 0.0243f, 0.689f, 3.9459f, 0.002f, -3.9076f}));
  EXPECT_EQ(Magnetic_FF_J6[38].Coeff,
            (Coeffs{-0.0224f, 7.9931f, -0.1202f, 3.9406f, 0.1299f, 0.8938f, 0.0051f}));
  Free_Magnetic_FF_Tables();
}

}  // namespace
