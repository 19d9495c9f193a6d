/*
 * Checks the X-ray form-factor table by its lifecycle, its keys and atomic numbers, and the curves
 * its coefficients give. The helpers find a row by key, evaluate its curve and read the charge
 * from its key, so that physical checks such as the electron count need no extra data. The last
 * test compares the curves with a reference file from the test data directory. Each test builds
 * the global table first, and none releases it at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "vdl/scattering_tables/form_factor_tables.hpp"

namespace {

using namespace vdl::scattering_tables;

// The float coefficients are summed in double, which keeps rounding well below the tolerances used
// by the tests.
double Fx(const Xray_FF_Type& r, double s) {
  double f = r.c;
  for (int i = 0; i < 4; ++i) f += r.a[i] * std::exp(-r.b[i] * s * s);
  return f;
}

// The pointer leads into the table's own storage and dangles once the table is released; an
// unknown key gives null, which most callers here do not test.
const Xray_FF_Type* Row(const std::string& key) {
  for (const Xray_FF_Type& r : Xray_FF_Table)
    if (r.Symbol == key) return &r;
  return nullptr;
}

// The charge written in a key ("fe+3" is 3, "o-2" is -2, "fe" and "cv" 0).
int Charge(const std::string& key) {
  // Reads one digit right after the sign: in "fe+3" the sign is at index 2 and the digit at 3.
  const auto sign = key.find_first_of("+-");
  if (sign == std::string::npos) return 0;
  const int n = key[sign + 1] - '0';
  return key[sign] == '+' ? n : -n;
}

TEST(XrayFFTable, LifecycleRestoresBuiltInRows) {
  Free_Xray_FF_Table();
  EXPECT_TRUE(Xray_FF_Table.empty());
  Set_Xray_FF_Table();
  ASSERT_EQ(Xray_FF_Table.size(), 214u);
  const Xray_FF_Type* fe = Row("fe");
  ASSERT_NE(fe, nullptr);
  const float a1 = fe->a[0];
  // Row returns a pointer to const, so the write goes through the table at the index that pointer
  // subtraction gives.
  Xray_FF_Table[fe - Xray_FF_Table.data()].a[0] = 99.0f;
  Set_Xray_FF_Table();
  EXPECT_EQ(Xray_FF_Table.size(), 214u);
  EXPECT_EQ(Row("fe")->a[0], a1);
  Free_Xray_FF_Table();
  Free_Xray_FF_Table();
  EXPECT_TRUE(Xray_FF_Table.empty());
  Set_Xray_FF_Table();
  EXPECT_EQ(Row("fe")->a[0], a1);
}

TEST(XrayFFTable, KeysOrderAndAtomicNumbers) {
  Set_Xray_FF_Table();
  EXPECT_EQ(Xray_FF_Table[0].Symbol, "h");
  EXPECT_EQ(Xray_FF_Table[23].Symbol, "siv");
  EXPECT_EQ(Xray_FF_Table[210].Symbol, "cf");
  EXPECT_EQ(Xray_FF_Table[211].Symbol, "o-2");
  EXPECT_EQ(Xray_FF_Table[212].Symbol, "ze");
  EXPECT_EQ(Xray_FF_Table[213].Symbol, "d");
  std::map<std::string, int> seen;
  int last_z = 0;
  for (int i = 0; i < 214; ++i) {
    const Xray_FF_Type& r = Xray_FF_Table[i];
    EXPECT_LE(r.Symbol.size(), 4u) << r.Symbol;
    EXPECT_EQ(++seen[r.Symbol], 1) << r.Symbol;
    for (char ch : r.Symbol) EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << r.Symbol;
    EXPECT_GE(r.Z, 1);
    EXPECT_LE(r.Z, 98);
    // The last three rows, "o-2", "ze" and "d", stand outside the order with Z 8, 1 and 1.
    if (i < 211) {  // hydrogen to californium by atomic number
      EXPECT_GE(r.Z, last_z) << r.Symbol;
      last_z = r.Z;
    }
  }
  EXPECT_EQ(Row("cv")->Z, 6);
  EXPECT_EQ(Row("siv")->Z, 14);
  EXPECT_EQ(Row("ze")->Z, 1);
  EXPECT_EQ(Row("d")->Z, 1);
  EXPECT_EQ(Row("o-2")->Z, 8);
  EXPECT_EQ(Row("u+6")->Z, 92);
}

// f(0) is the electron count of the atom or ion to within 0.06 (a row no
// source gave holds NaN and fails here).
TEST(XrayFFTable, ForwardScatteringIsTheElectronCount) {
  Set_Xray_FF_Table();
  for (const Xray_FF_Type& r : Xray_FF_Table) {
    // Its Z is 1 but its coefficients are all 0, so the electron count does not apply.
    if (r.Symbol == "ze") continue;
    const double f0 = r.a[0] + r.a[1] + r.a[2] + r.a[3] + r.c;
    // For "fe+3" the count is 26 - 3 = 23, and for "o-2" it is 8 + 2 = 10, which the row meets
    // with 9.989.
    EXPECT_NEAR(f0, r.Z - Charge(r.Symbol), 0.06) << r.Symbol;
  }
  auto f0 = [](const char* key) { return Fx(*Row(key), 0.0); };
  EXPECT_NEAR(f0("o-2"), 9.989, 1e-5);
  EXPECT_NEAR(f0("tl"), 80.9415, 1e-4);
  EXPECT_NEAR(f0("pb"), 81.9488, 1e-4);
}

TEST(XrayFFTable, LibraryRowsAsWritten) {
  Set_Xray_FF_Table();
  const Xray_FF_Type& ca = *Row("ca+2");
  EXPECT_EQ(ca.b[0], -0.0074f);
  EXPECT_EQ(Row("ti+3")->b[2], -0.15762f);
  const Xray_FF_Type& o1 = *Row("o-1");
  EXPECT_EQ(o1.a[3], -20.307f);
  EXPECT_EQ(o1.b[3], -0.01404f);
  EXPECT_EQ(o1.c, 21.9412f);
  EXPECT_EQ(Row("n")->c, -11.529f);
  const Xray_FF_Type& h = *Row("h");
  const Xray_FF_Type& d = *Row("d");
  EXPECT_EQ(h.a, d.a);
  EXPECT_EQ(h.b, d.b);
  EXPECT_EQ(h.c, d.c);
  const Xray_FF_Type& ze = *Row("ze");
  for (double s : {0.0, 0.5, 2.0}) EXPECT_EQ(Fx(ze, s), 0.0);
  const Xray_FF_Type& o2 = *Row("o-2");
  EXPECT_EQ(o2.a[2], 0.0f);
  EXPECT_EQ(o2.a[3], 0.0f);
  EXPECT_EQ(o2.b[1], 30.05f);
}

// Every row taken from the International Tables (all but "o-2" and "ze")
// evaluates as python3-cctbx's it1992 curve of the same atom or ion.
TEST(XrayFFTable, CurvesEqualTheReference) {
  Set_Xray_FF_Table();
  std::ifstream in(QS_TEST_DATA "/xray_ff_cctbx.txt");
  ASSERT_TRUE(in);
  std::string line;
  // The first line of the file is skipped and not compared.
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string key;
    is >> key;
    const Xray_FF_Type* r = Row(key);
    ASSERT_NE(r, nullptr) << key;
    for (double s : {0.0, 0.3, 0.7, 1.5}) {
      double expected = 0.0;
      is >> expected;
      // The tolerance grows with the value: 2e-5 near zero, about 5.4e-4 at 26 electrons.
      EXPECT_NEAR(Fx(*r, s), expected, 2e-5 * (1.0 + std::abs(expected))) << key << " s=" << s;
    }
    ++rows;
  }
  // 214 rows less "o-2" and "ze"; the count also catches a reference file that is cut short.
  EXPECT_EQ(rows, 212);
}

}  // namespace
