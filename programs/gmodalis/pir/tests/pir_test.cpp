// The PIR database: reading with its limits, unpacking, the matrix of any
// operator, the multiplication-table test, the writer and the complex basis.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gmodalis/pir/pir.hpp"

namespace {

namespace pir = gmodalis::pir;

// Identity and inversion, q = 1.
const std::string Id = "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1";
const std::string Inv = "-1 0 0 0  0 -1 0 0  0 0 -1 0  0 0 0 1";

// 1: P-1 at Gamma; 2: P-1 at k = (1/2,0,0); 3: P1 at k = (1/3,0,0), a real
// 2 x 2 pair; 4: P1 at k = (alpha,0,0) with its shift line; 5: I-1 at Gamma,
// operators given with q = 2; 6: P-1, a 2 x 2 "matrix" that is no
// representation.
std::vector<std::string> Fixture() {
  return {"header 1",
          "header 2",
          "header 3",
          "1 2 \"P-1\" \"GM1+\" 1 1 1 1 2",
          "0 0 0 1  0 0 0 0  0 0 0 0  0 0 0 0",
          Id,
          "1",
          Inv,
          "1.0",
          "2, 2, 'P-1', 'K1-', 1, 1, 1, 1,",
          "2",
          "1 0 0 2  0 0 0 0  0 0 0 0  0 0 0 0",
          Id,
          "1",
          Inv,
          "-1",
          "3 1 \"P1\" \"K1\" 2 1 1 1 1",
          "1 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0",
          Id,
          "1 0",
          "0 1",
          "4 1 \"P1\" \"KA1\" 2 1 1 1 1",
          "0 0 0 1 1 0 0 1 0 0 0 0 0 0 0 0",
          Id,
          "0 0 0 1",
          "1 0 0 1",
          "5 2 \"I-1\" \"GM1-\" 1 1 1 1 2",
          "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0",
          "2 0 0 0  0 2 0 0  0 0 2 0  0 0 0 2",
          "1",
          "-2 0 0 0  0 -2 0 0  0 0 -2 0  0 0 0 2",
          "-1",
          "6 2 \"P-1\" \"BAD\" 2 1 1 1 2",
          "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0",
          Id,
          "1 0 0 1",
          Inv,
          "0.5 0 0 -1"};
}

void Load(std::vector<std::string> lines = Fixture()) {
  ASSERT_TRUE(pir::Read_Lines("PIR_data.txt", lines)) << pir::Err_Pir_Mess;
}

std::vector<double> Matrix(int32_t e, const pir::Op_Matrix& w, const pir::K_Param& kp = {}) {
  std::vector<double> m(pir::Max_Dim * pir::Max_Dim, 7.0);
  EXPECT_TRUE(pir::Get_Irmatrix(e, kp, w, m, pir::Max_Dim)) << pir::Err_Pir_Mess;
  return m;
}

pir::Op_Matrix Translation(int32_t x, int32_t y, int32_t z, int32_t q) {
  return {{{q, 0, 0, x}, {0, q, 0, y}, {0, 0, q, z}, {0, 0, 0, q}}};
}

TEST(Pir_Reader, FieldsPoolsAndConstants) {
  Load();
  const pir::Entry& e2 = pir::Entry_Of(2);
  EXPECT_EQ(e2.sg_number, 2);
  EXPECT_EQ(e2.sg_symbol, "P-1");
  EXPECT_EQ(e2.label, "K1-");
  EXPECT_EQ(e2.nops, 2);
  EXPECT_TRUE(e2.k_fixed);
  EXPECT_FALSE(pir::Entry_Of(4).k_fixed);
  EXPECT_EQ(pir::Entry_Of(4).ops[0].shift, (pir::Fraction{0, 0, 0, 1}));
  EXPECT_EQ(pir::Entry_Of(7).nops, 0);  // never listed
  pir::Op_Matrix w{};
  ASSERT_TRUE(pir::Unpack_Operator_Matrix(5, 2, w));
  EXPECT_EQ(w[0][0], -2);  // signed bytes
  EXPECT_EQ(w[3][3], 2);
  // Element (r, c) of the stored matrix lands at m[r + c * nr]; the rest keeps its value.
  std::vector<double> m(9, 5.0);
  ASSERT_TRUE(pir::Unpack_Irrep_Matrix(6, 2, m, 3));
  EXPECT_EQ(m[0], 0.5);
  EXPECT_EQ(m[1 + 3], -1.0);
  EXPECT_EQ(m[2], 5.0);
  // The constants: 0.86603 is index 8 and decodes to the single-precision rounding.
  EXPECT_EQ(pir::Constant_Index(0.86603), 8);
  EXPECT_EQ(pir::Constant_Value(8), double(std::sqrt(3.0f) / 2.0f));
  EXPECT_EQ(pir::Constant_Index(0.9), 0);
  // Only the three header lines: an empty database.
  Load({"a", "b", "c"});
  EXPECT_EQ(pir::Entry_Of(1).nops, 0);
}

TEST(Pir_Reader, DamagedFilesAreRefusedWithTheLine) {
  struct Case {
    std::size_t line;  // 0-based line of the fixture to replace
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {3, "10295 2 \"P-1\" \"GM1+\" 1 1 1 1 2", "line 4: entry number 10295 is outside 1..10294"},
      {3, "1 2 \"P-1\" \"GM1+\" 49 1 1 1 2", "dimension 49"},
      {3, "1 2 \"P-1\" \"GM1+\" 1 1 1 1 49", "number of operators 49"},
      {3, "1 2 \"P-1\" \"GM1+\" 1 1 1 30000 2", "does not fit the k pool"},
      {4, "0 0 0 1  0 0 0 0  0 0 0 0  0 0 0 128", "line 5: k-vectors: 128 is outside -128..127"},
      {5, "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 x", "line 6: operator matrix: an integer"},
      {6, "0.9", "line 7: Error in pir_data_constant: value of x not found."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Fixture();
    lines[c.line] = c.text;
    EXPECT_FALSE(pir::Read_Lines("PIR_data.txt", lines)) << c.text;
    EXPECT_NE(pir::Err_Pir_Mess.find(c.message), std::string::npos) << pir::Err_Pir_Mess;
    EXPECT_NE(pir::Err_Pir_Mess.find("PIR_data.txt"), std::string::npos);
    EXPECT_EQ(pir::Entry_Of(2).nops, 0);  // nothing half loaded
  }
  // A truncated file fails in the middle of an entry, not silently.
  std::vector<std::string> lines = Fixture();
  lines.resize(lines.size() - 1);
  EXPECT_FALSE(pir::Read_Lines("PIR_data.txt", lines));
  EXPECT_FALSE(pir::Read_Data("/nonexistent/"));
  EXPECT_NE(pir::Err_Pir_Mess.find("/nonexistent/PIR_data.txt"), std::string::npos);
}

TEST(Pir_Reader, ConvertSymbol) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"P 21/c", "P2_1/c"},  {"P 4/m m m", "P4/mmm"}, {"P 41 21 2", "P4_12_12"},
      {"P-42m", "P-4_2m"},   {"P 3 1 2", "P312"},     {"P312", "P3_12"},
      {"P  21/c", "P2_1/c"}, {"F d -3 m", "Fd-3m"},   {"P 42/m n m", "P4_2/mnm"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(pir::Convert_Symbol(in), out) << in;
}

TEST(Pir_Lookup, MatrixOfAnyOperator) {
  Load();
  // The stored operator itself; zero outside the d x d block.
  std::vector<double> m = Matrix(2, Translation(0, 0, 0, 1));
  EXPECT_EQ(m[0], 1.0);
  EXPECT_EQ(m[1], 0.0);
  // A lattice translation (1,0,0) at k = (1/2,0,0): cos(pi).
  EXPECT_NEAR(Matrix(2, Translation(1, 0, 0, 1))[0], -1.0, 1e-12);
  // At k = (1/3,0,0) the pair couples by sin above and -sin below.
  m = Matrix(3, Translation(1, 0, 0, 1));
  EXPECT_NEAR(m[0], -0.5, 1e-12);
  EXPECT_NEAR(m[0 + 1 * pir::Max_Dim], std::sin(2 * M_PI / 3), 1e-12);
  EXPECT_NEAR(m[1], -std::sin(2 * M_PI / 3), 1e-12);
  // With a free parameter: k = (alpha, 0, 0).
  EXPECT_NEAR(Matrix(4, Translation(1, 0, 0, 1), {0.25, 0, 0})[0], 0.0, 1e-12);
  // I-centred: (1/2,1/2,1/2) is a lattice vector, (1/2,0,0) is not; a
  // doubled W gives the same matrix.
  EXPECT_EQ(Matrix(5, Translation(1, 1, 1, 2))[0], 1.0);
  pir::Op_Matrix inv2 = {{{-4, 0, 0, 2}, {0, -4, 0, 2}, {0, 0, -4, 2}, {0, 0, 0, 4}}};
  EXPECT_EQ(Matrix(5, inv2)[0], -1.0);
  std::vector<double> w(pir::Max_Dim * pir::Max_Dim);
  EXPECT_FALSE(pir::Get_Irmatrix(5, {}, Translation(1, 0, 0, 2), w, pir::Max_Dim));
  EXPECT_EQ(pir::Err_Pir_Mess, "Error in pir_data_get_irmatrix: translational part of operator is invalid");
  // The failures, in their order.
  EXPECT_FALSE(pir::Get_Irmatrix(0, {}, Translation(0, 0, 0, 1), w, pir::Max_Dim));
  EXPECT_EQ(pir::Err_Pir_Mess, "Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  EXPECT_FALSE(pir::Get_Irmatrix(7, {}, Translation(0, 0, 0, 1), w, pir::Max_Dim));
  EXPECT_EQ(pir::Err_Pir_Mess, "Error in pir_data_get_irmatrix: centering type not found");
  pir::Op_Matrix two = {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
  EXPECT_FALSE(pir::Get_Irmatrix(1, {}, two, w, pir::Max_Dim));
  EXPECT_EQ(pir::Err_Pir_Mess, "Error in pir_data_get_irmatrix: operator not found");
  EXPECT_FALSE(pir::Get_Irmatrix(3, {}, Translation(0, 0, 0, 1), w, 1));
  pir::Op_Matrix w0{};
  EXPECT_FALSE(pir::Unpack_Operator_Matrix(10295, 1, w0));
  EXPECT_FALSE(pir::Unpack_Operator_Matrix(7, 1, w0));
  EXPECT_EQ(pir::Err_Pir_Mess, "Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
}

TEST(Pir_Lookup, FractionsAndOperatorProducts) {
  std::vector<int32_t> v = {6, -4, 0, 8};
  pir::Reduce(v);
  EXPECT_EQ(v, (std::vector<int32_t>{3, -2, 0, 4}));
  EXPECT_EQ(pir::Add_Fraction({1, 0, 0, 2}, {1, 1, 0, 2}), (pir::Fraction{2, 1, 0, 2}));
  EXPECT_EQ(pir::Subtract_Fraction({1, 0, 0, 2}, {1, 0, 0, 2}), (pir::Fraction{0, 0, 0, 1}));
  // Scaled by 2 and by 3: the factor 6 is divided out.
  const pir::Op_Matrix a = {{{0, -2, 0, 1}, {2, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}}};
  pir::Op_Matrix b = Translation(1, 0, 0, 1);
  for (auto& r : b)
    for (auto& x : r) x *= 3;
  const pir::Op_Matrix c = pir::Multiply_Operators(a, b);
  EXPECT_EQ(c, (pir::Op_Matrix{{{0, -2, 0, 1}, {2, 0, 0, 2}, {0, 0, 2, 0}, {0, 0, 0, 2}}}));
}

TEST(Pir_Lookup, MultiplicationTable) {
  Load();
  for (int32_t e : {1, 2, 3, 4, 5}) EXPECT_TRUE(pir::Test_Multiplication_Table(e)) << e << pir::Err_Pir_Mess;
  EXPECT_FALSE(pir::Test_Multiplication_Table(6));
  EXPECT_NE(pir::Err_Pir_Mess.find("IR matrices do not have the same multiplication table"),
            std::string::npos);
  // One sign changed in a true representation breaks it.
  std::vector<std::string> lines = Fixture();
  lines[17] = "1 0 0 4 0 0 0 0 0 0 0 0 0 0 0 0";  // k = (1/4,0,0): D(t) is a rotation by 90 degrees
  Load(lines);
  EXPECT_TRUE(pir::Test_Multiplication_Table(3)) << pir::Err_Pir_Mess;
  lines[19] = "-1 0";
  Load(lines);
  EXPECT_FALSE(pir::Test_Multiplication_Table(3));
}

TEST(Pir_Writer, RoundTripAndTokens) {
  std::vector<std::string> lines = Fixture();
  lines[4] = "0 0 0 1  0 0 0 0  0 0 0 0  0 0 0 -128";  // below -99, a denominator: k stays fixed
  lines.back() = "-0.5 0.8660253882408142 0 -1";
  Load(lines);
  const pir::Database before = pir::Data();
  const std::vector<std::string> text = pir::Database_Text();
  EXPECT_EQ(text[3], "    1   2 \"P-1       \" \"GM1+    \"  1  1  1  1  2");
  EXPECT_EQ(text[4], "  0  0  0  1  0  0  0  0  0  0  0  0  0  0  0 -128");
  // An entry never filled: its header, an empty k line and nothing else.
  const auto seven = std::find(text.begin(), text.end(),
                               "    7   0 \"          \" \"        \"  0  0  0  0  0");
  ASSERT_NE(seven, text.end());
  EXPECT_EQ(*(seven + 1), "");
  EXPECT_NE(std::find(text.begin(), text.end(), " -0.50000 0.86603 0 -1"), text.end());
  EXPECT_NE(std::find(text.begin(), text.end(), " -1"), text.end());
  ASSERT_TRUE(pir::Read_Lines("PIR_data2.txt", text)) << pir::Err_Pir_Mess;
  EXPECT_EQ(pir::Data().k_pool, before.k_pool);
  EXPECT_EQ(pir::Data().op_pool, before.op_pool);
  EXPECT_EQ(pir::Data().mat_pool, before.mat_pool);
  // A 48 x 48 matrix of values other than 0 and 1 passes the old buffer and
  // breaks only at blanks.
  std::vector<std::string> big = {
      "a", "b", "c", "1 1 \"P1\" \"K1\" 48 1 1 1 1", "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0", Id};
  for (int r = 0; r < 48; ++r) {
    std::string row;
    for (int c = 0; c < 48; ++c) row += " -0.6830127";
    big.push_back(row);
  }
  Load(big);
  const std::vector<std::string> t2 = pir::Database_Text();
  for (std::size_t i = 6; i < 6 + 20; ++i) {
    EXPECT_LE(t2[i].size(), 80u);
    EXPECT_EQ(t2[i][0], ' ');
    EXPECT_EQ(t2[i].substr(t2[i].size() - 9), " -0.68301");  // never cut
  }
  ASSERT_TRUE(pir::Read_Lines("PIR_data2.txt", t2)) << pir::Err_Pir_Mess;
  EXPECT_EQ(pir::Entry_Of(1).dim, 48);
  const auto path = std::filesystem::temp_directory_path() /
                    ("qs_pir_writer_test_" + std::to_string(::getpid()) + ".txt");
  ASSERT_TRUE(pir::Write_Text(path.string()));
  std::ifstream f(path);
  std::string first;
  std::getline(f, first);
  EXPECT_EQ(first, text[0]);
  std::filesystem::remove(path);
}

TEST(Pir_Complex_Basis, CasesOfTypeAndArms) {
  // type 1, nk = arms: identity; type 1, nk != arms, d = 2: the half mixing;
  // type 2, nk = 2, d = 4: the halves reordered 1, 3, 2, 4.
  std::vector<std::string> lines = {"a",
                                    "b",
                                    "c",
                                    "1 1 \"P1\" \"K1\" 2 1 1 1 0",
                                    "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0",
                                    "2 1 \"P1\" \"K2\" 2 1 2 1 0",
                                    "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0",
                                    "3 1 \"P1\" \"K3\" 4 2 2 2 0",
                                    "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0"};
  Load(lines);
  const int32_t nr = 4;
  std::vector<pir::Complex> u(16), uh(16, pir::Complex(9, 9));
  ASSERT_TRUE(pir::Get_Complex_Basis(1, u, uh, nr));
  EXPECT_EQ(u[0], 1.0);
  EXPECT_EQ(u[1 + nr], 1.0);
  EXPECT_EQ(u[1], 0.0);
  EXPECT_EQ(uh[2], pir::Complex(9, 9));  // outside the d x d block
  ASSERT_TRUE(pir::Get_Complex_Basis(2, u, uh, nr));
  const double r = 1 / std::sqrt(2.0);
  EXPECT_NEAR(std::abs(u[0] - r), 0, 1e-15);
  EXPECT_NEAR(std::abs(u[0 + nr] - pir::Complex(0, -r)), 0, 1e-15);
  EXPECT_NEAR(std::abs(u[1 + nr] - pir::Complex(0, r)), 0, 1e-15);
  std::vector<pir::Complex> p(16);
  pir::Multiply_Complex(u, uh, p, 2, 2, 2, nr, nr, nr);
  EXPECT_NEAR(std::abs(p[0] - 1.0), 0, 1e-15);
  EXPECT_NEAR(std::abs(p[1]), 0, 1e-15);
  ASSERT_TRUE(pir::Get_Complex_Basis(3, u, uh, nr));
  // Row s of the reordering takes half t(s): rows 0..3 from halves 1, 3, 2, 4.
  EXPECT_NEAR(std::abs(u[1 + 2 * nr] - r), 0, 1e-15);  // row 2 of U is row 1 of block 2's mixing
  EXPECT_NEAR(std::abs(u[2 + 0 * nr] - r), 0, 1e-15);
  pir::Multiply_Complex(u, uh, p, 4, 4, 4, nr, nr, nr);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(std::abs(p[i + j * nr] - (i == j ? 1.0 : 0.0)), 0, 1e-15);
}

}  // namespace
