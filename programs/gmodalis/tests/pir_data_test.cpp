// The committed database data/PIR_data.txt: every entry multiplies as its
// operators do; per group the characters are orthogonal with the norm of
// their kind, the squared dimensions add up to the order of the point group,
// and a joined complex pair splits in its complex basis into a
// representation and its conjugate; the database written as text reads back
// to the same text; the characters at k = 0 are those of a fixture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gmodalis/irreps/irreps.hpp"
#include "gmodalis/pir/pir.hpp"

namespace {

namespace pir = gmodalis::pir;
namespace irr = gmodalis::irreps;
constexpr int32_t Nr = pir::Max_Dim;

class Pir_Data_Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loaded_ = pir::Read_Data(std::string(QS_SOURCE_DIR) + "/data/"); }
  static inline bool loaded_ = false;
};

double Trace(int32_t e, int32_t o) {
  std::vector<double> m(Nr * Nr);
  EXPECT_TRUE(pir::Unpack_Irrep_Matrix(e, o, m, Nr)) << pir::Err_Pir_Mess;
  double t = 0;
  for (int32_t i = 0; i < pir::Entry_Of(e).dim; ++i) t += m[static_cast<std::size_t>(i + i * Nr)];
  return t;
}

TEST_F(Pir_Data_Test, EveryEntryMultipliesAsItsOperators) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  int32_t n = 0;
  for (int32_t e = 1; e <= pir::Max_Entries && pir::Entry_Of(e).nops > 0; ++e, ++n)
    EXPECT_TRUE(pir::Test_Multiplication_Table(e)) << "entry " << e << ": " << pir::Err_Pir_Mess;
  EXPECT_GT(n, 1000);
}

TEST_F(Pir_Data_Test, EachGroupsCharactersAreOrthogonalAndComplete) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  for (int32_t g = 1; g <= 230; ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    const auto range = irr::Row_Range(g);
    ASSERT_TRUE(range.has_value());
    const int32_t order = pir::Entry_Of(range->first).nops;
    std::vector<std::vector<double>> chi;
    std::vector<int32_t> nu;
    double dims = 0;
    for (int32_t e = range->first; e <= range->second; ++e) {
      const pir::Entry& en = pir::Entry_Of(e);
      ASSERT_EQ(en.nops, order) << "entry " << e;
      ASSERT_TRUE(en.type == 1 || en.type == 2) << "entry " << e;
      nu.push_back(en.type == 1 ? 1 : 2);
      dims += double(en.dim * en.dim) / nu.back();
      auto& row = chi.emplace_back();
      for (int32_t o = 1; o <= order; ++o) row.push_back(Trace(e, o));
    }
    // The entries share their operators, so the characters line up.
    EXPECT_NEAR(dims, order, 1e-9);
    for (std::size_t i = 0; i < chi.size(); ++i)
      for (std::size_t j = 0; j <= i; ++j) {
        double s = 0;
        for (int32_t o = 0; o < order; ++o)
          s += chi[i][static_cast<std::size_t>(o)] * chi[j][static_cast<std::size_t>(o)];
        EXPECT_NEAR(s, i == j ? nu[i] * order : 0.0, 1e-4)
            << "entries " << range->first + int32_t(i) << ", " << range->first + int32_t(j);
      }
  }
}

TEST_F(Pir_Data_Test, JoinedPairsSplitInTheirComplexBasis) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  int32_t pairs = 0;
  std::vector<pir::Complex> u(Nr * Nr), uh(Nr * Nr), a(Nr * Nr), b(Nr * Nr);
  std::vector<double> m(Nr * Nr);
  for (int32_t e = 1; e <= pir::Max_Entries && pir::Entry_Of(e).nops > 0; ++e) {
    const pir::Entry& en = pir::Entry_Of(e);
    if (en.type == 1) continue;
    ++pairs;
    ASSERT_TRUE(pir::Get_Complex_Basis(e, u, uh, Nr)) << pir::Err_Pir_Mess;
    const int32_t d = en.dim, h = d / 2;
    for (int32_t o = 1; o <= en.nops; ++o) {
      ASSERT_TRUE(pir::Unpack_Irrep_Matrix(e, o, m, Nr));
      for (std::size_t i = 0; i < m.size(); ++i) a[i] = m[i];
      // U D Uh = diag(D', conj(D')).
      pir::Multiply_Complex(u, a, b, d, d, d, Nr, Nr, Nr);
      pir::Multiply_Complex(b, uh, b, d, d, d, Nr, Nr, Nr);
      for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < h; ++c) {
          const auto at = [&](int32_t i, int32_t j) { return b[static_cast<std::size_t>(i + j * Nr)]; };
          EXPECT_LT(std::abs(at(r, c + h)), 1e-6) << "entry " << e << " operator " << o;
          EXPECT_LT(std::abs(at(r + h, c)), 1e-6) << "entry " << e << " operator " << o;
          EXPECT_LT(std::abs(at(r + h, c + h) - std::conj(at(r, c))), 1e-6)
              << "entry " << e << " operator " << o;
        }
    }
  }
  EXPECT_GT(pairs, 50);
}

// The characters of the 32 point groups' physically irreducible
// representations (phonopy's, the fixture of modalis's own irreps at k = 0):
// each group's entries have exactly the fixture's rows, class by class.
TEST_F(Pir_Data_Test, CharactersAreThoseOfTheFixtureAtTheZoneCentre) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  struct Group {
    std::string symbol;
    std::vector<std::vector<std::array<int32_t, 9>>> classes;
    std::vector<std::vector<double>> rows;
  };
  std::vector<Group> groups;
  std::ifstream in(std::string(QS_SOURCE_DIR) +
                   "/programs/modalis/little_group/tests/data/phonopy_gamma.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "group") {
      groups.push_back({line.substr(6, line.find('|') - 6), {}, {}});
    } else if (tag == "class") {
      std::string name;
      int n = 0;
      w >> name >> n;
      auto& cls = groups.back().classes.emplace_back();
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream r(line);
        auto& m = cls.emplace_back();
        for (auto& v : m) r >> v;
      }
    } else if (tag == "irrep") {
      std::string label;
      w >> label;
      auto& row = groups.back().rows.emplace_back();
      for (double x = 0; w >> x;) row.push_back(x);
    }
  }
  ASSERT_EQ(groups.size(), 32u);
  for (const Group& g : groups) {
    SCOPED_TRACE(g.symbol);
    const auto range = irr::Row_Range(irr::Find_Row(g.symbol));
    ASSERT_TRUE(range.has_value());
    // The class of each operator of the group's entries.
    const int32_t nops = pir::Entry_Of(range->first).nops;
    std::vector<std::size_t> cls(static_cast<std::size_t>(nops), g.classes.size());
    for (int32_t o = 1; o <= nops; ++o) {
      pir::Op_Matrix w{};
      ASSERT_TRUE(pir::Unpack_Operator_Matrix(range->first, o, w));
      for (std::size_t c = 0; c < g.classes.size(); ++c)
        for (const auto& m : g.classes[c]) {
          bool same = true;
          for (std::size_t a = 0; a < 9; ++a) same = same && w[a / 3][a % 3] == m[a] * w[3][3];
          if (same) cls[static_cast<std::size_t>(o - 1)] = c;
        }
      ASSERT_LT(cls[static_cast<std::size_t>(o - 1)], g.classes.size()) << "operator " << o;
    }
    std::vector<bool> matched(g.rows.size(), false);
    for (int32_t e = range->first; e <= range->second; ++e) {
      bool found = false;
      for (std::size_t f = 0; f < g.rows.size() && !found; ++f) {
        bool all = !matched[f];
        for (int32_t o = 1; o <= nops && all; ++o)
          all = std::fabs(Trace(e, o) - g.rows[f][cls[static_cast<std::size_t>(o - 1)]]) < 1e-4;
        if (all) matched[f] = found = true;
      }
      EXPECT_TRUE(found) << "entry " << e << " is no row of the fixture";
    }
    for (std::size_t f = 0; f < matched.size(); ++f)
      EXPECT_TRUE(matched[f]) << "row " << f + 1 << " unmatched";
  }
}

// Last: it reads the written text in place of the loaded file.
TEST_F(Pir_Data_Test, TheWrittenDatabaseReadsBackToTheSameText) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  const std::vector<std::string> text = pir::Database_Text();
  ASSERT_TRUE(pir::Read_Lines("PIR_data2.txt", text)) << pir::Err_Pir_Mess;
  EXPECT_EQ(pir::Database_Text(), text);
}

}  // namespace
