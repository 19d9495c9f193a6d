// The committed database data/PIR_data.txt: every entry multiplies as its
// operators do; per group and point of the zone the characters are
// orthogonal with the norm of their kind, the squared dimensions add up to
// the order of the point group times the arms of the star,
// and a joined complex pair splits in its complex basis into a
// representation and its conjugate; on the lines and planes the entries a
// job's k selects split into modalis's own small irreps at that k; the
// database written as text reads back to the same text; the characters at
// k = 0 are those of a fixture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gmodalis/irreps/irreps.hpp"
#include "gmodalis/job/job.hpp"
#include "gmodalis/pir/pir.hpp"
#include "modalis/little_group/little_group.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/operators.hpp"

namespace {

namespace pir = gmodalis::pir;
namespace irr = gmodalis::irreps;

// The answers of a text, one a line.
irr::Answer_Reader Answers(std::istream& in) {
  return [&in](std::string& answer) { return static_cast<bool>(std::getline(in, answer)); };
}

constexpr int32_t Nr = pir::Max_Dim;

class Pir_Data_Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loaded_ = pir::Read_Data(std::string(QS_SOURCE_DIR) + "/data/"); }
  static inline bool loaded_ = false;
};

// The checks of every entry run in shards, to keep each test short.
class Pir_Data_Shard : public ::testing::TestWithParam<int32_t> {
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

// In eight shards, entry e in shard e % 8.
TEST_P(Pir_Data_Shard, EveryEntryMultipliesAsItsOperators) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  int32_t n = 0;
  for (int32_t e = 1; e <= pir::Max_Entries && pir::Entry_Of(e).nops > 0; ++e)
    if (e % 8 == GetParam()) {
      ++n;
      EXPECT_TRUE(pir::Test_Multiplication_Table(e)) << "entry " << e << ": " << pir::Err_Pir_Mess;
    }
  EXPECT_GT(n, 400);
}

INSTANTIATE_TEST_SUITE_P(Shards, Pir_Data_Shard, ::testing::Range(0, 8));

// The point of an entry: its label up to the representation's number.
std::string Point_Of(const pir::Entry& en) {
  return en.label.substr(0, en.label.find_first_of("0123456789"));
}

// The first and last entries of each point (fixed) or each line, plane and
// general position (not fixed) of group g.
std::vector<std::pair<int32_t, int32_t>> Positions_Of(int32_t g, bool fixed) {
  std::vector<std::pair<int32_t, int32_t>> out;
  const auto range = irr::Row_Range(g);
  EXPECT_TRUE(range.has_value()) << "group " << g;
  for (int32_t first = range ? range->first : 1; range && first <= range->second;) {
    int32_t last = first;
    while (last < range->second && Point_Of(pir::Entry_Of(last + 1)) == Point_Of(pir::Entry_Of(first)))
      ++last;
    if (pir::Entry_Of(first).k_fixed == fixed) out.emplace_back(first, last);
    first = last + 1;
  }
  return out;
}

// The primitive translations of a centring letter (numerators, denominator).
struct Centring {
  char letter;
  std::array<std::array<int32_t, 3>, 3> basis;
  int32_t q;
};
constexpr std::array<Centring, 7> Centrings{{{'P', {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1},
                                             {'A', {{{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}}, 2},
                                             {'B', {{{1, 0, -1}, {0, 2, 0}, {1, 0, 1}}}, 2},
                                             {'C', {{{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}}, 2},
                                             {'F', {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}, 2},
                                             {'I', {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, 2},
                                             {'R', {{{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}}, 3}}};

const Centring* Centring_Of(const pir::Entry& en) {
  for (const Centring& c : Centrings)
    if (c.letter == en.sg_symbol[0]) return &c;
  ADD_FAILURE() << en.sg_symbol;
  return &Centrings[0];
}

// n with every translation of n times the lattice acting as 1 on entry e
// (the least common denominator of k . t over the k-vectors and primitive
// translations t), and whether its k is equivalent to -k.
int32_t Period(int32_t e, bool& minus_k) {
  const pir::Entry& en = pir::Entry_Of(e);
  const Centring* cen = Centring_Of(en);
  const auto& pool = pir::Data().k_pool;
  int32_t n = 1;
  minus_k = true;
  for (int32_t a = 0; a < en.nk; ++a) {
    const std::size_t at = en.k_start + 16 * static_cast<std::size_t>(a);
    for (const auto& b : cen->basis) {
      // k . b / q_c as the fraction num / den.
      const int32_t num = pool[at] * b[0] + pool[at + 1] * b[1] + pool[at + 2] * b[2];
      const int32_t den = pool[at + 3] * cen->q;
      const int32_t g = std::gcd(num, den), m = den / g;
      n = std::lcm(n, m < 0 ? -m : m);
      if (a == 0) minus_k = minus_k && (2 * num) % den == 0;
    }
  }
  return n;
}

// The characters of entry e on the group modulo n times the lattice: each
// stored operator after each sum of primitive translations with
// coefficients 0 to n - 1.
std::vector<double> Characters(int32_t e, int32_t n) {
  const pir::Entry& en = pir::Entry_Of(e);
  const Centring* cen = Centring_Of(en);
  std::vector<double> chi;
  std::vector<double> m(Nr * Nr);
  for (int32_t o = 1; o <= en.nops; ++o) {
    pir::Op_Matrix s{};
    EXPECT_TRUE(pir::Unpack_Operator_Matrix(e, o, s)) << pir::Err_Pir_Mess;
    for (int32_t t = 0; t < n * n * n; ++t) {
      pir::Op_Matrix w{};
      for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) w[i][j] = cen->q * s[i][j];
      for (std::size_t l = 0, c = static_cast<std::size_t>(t); l < 3; ++l, c /= static_cast<std::size_t>(n))
        for (std::size_t i = 0; i < 3; ++i)
          w[i][3] += s[3][3] * cen->basis[l][i] * static_cast<int32_t>(c % static_cast<std::size_t>(n));
      EXPECT_TRUE(pir::Get_Irmatrix(e, {}, w, m, Nr)) << pir::Err_Pir_Mess;
      double x = 0;
      for (int32_t i = 0; i < en.dim; ++i) x += m[static_cast<std::size_t>(i + i * Nr)];
      chi.push_back(x);
    }
  }
  return chi;
}

// Per group and point: the characters on the group modulo a multiple of
// the lattice are orthogonal with the norm of their kind (1 real, 2
// complex, 4 quaternionic) and the squared dimensions over that norm add up
// to the order of the point group times the arms of the star (of the stars
// of k and -k when the entries join the two).
// In eight shards, group g in shard (g - 1) % 8.
TEST_P(Pir_Data_Shard, EachPointsCharactersAreOrthogonalAndComplete) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  int32_t points = 0;
  for (int32_t g = 1 + GetParam(); g <= 230; g += 8) {
    const auto range = irr::Row_Range(g);
    ASSERT_TRUE(range.has_value());
    // The points come first in each group, the lines and planes after them.
    for (int32_t first = range->first; first <= range->second && pir::Entry_Of(first).k_fixed;) {
      const pir::Entry& head = pir::Entry_Of(first);
      const std::string point = Point_Of(head);
      SCOPED_TRACE("group " + std::to_string(g) + " point " + point);
      ++points;
      const int32_t order = head.nops;
      bool minus_k = false;
      const int32_t n = Period(first, minus_k);
      // Each listed k-vector carries k and -k; a star without -k is joined
      // with -k's star.
      ASSERT_TRUE(head.nk == head.star_arms || (!minus_k && 2 * head.nk == head.star_arms));
      const int32_t arms = !minus_k && head.nk == head.star_arms ? 2 * head.star_arms : head.star_arms;
      std::vector<std::vector<double>> chi;
      std::vector<int32_t> nu;
      double dims = 0;
      int32_t e = first;
      for (; e <= range->second && Point_Of(pir::Entry_Of(e)) == point; ++e) {
        const pir::Entry& en = pir::Entry_Of(e);
        ASSERT_EQ(en.nops, order) << "entry " << e;
        ASSERT_EQ(en.star_arms, head.star_arms) << "entry " << e;
        ASSERT_EQ(en.nk, head.nk) << "entry " << e;
        ASSERT_TRUE(en.type >= 1 && en.type <= 3) << "entry " << e;
        nu.push_back(en.type == 1 ? 1 : en.type == 2 ? 2 : 4);
        dims += double(en.dim * en.dim) / nu.back();
        chi.push_back(Characters(e, n));
      }
      EXPECT_NEAR(dims, double(order) * arms, 1e-9);
      for (std::size_t i = 0; i < chi.size(); ++i)
        for (std::size_t j = 0; j <= i; ++j) {
          double s = 0;
          for (std::size_t o = 0; o < chi[i].size(); ++o) s += chi[i][o] * chi[j][o];
          EXPECT_NEAR(s, i == j ? nu[i] * double(n * n * n) * order : 0.0, 1e-4)
              << "entries " << first + int32_t(i) << ", " << first + int32_t(j);
        }
      first = e;
    }
  }
  EXPECT_GT(points, 100);
}

// On each line, plane and general position, at two generic k of it: the
// job's k selects exactly the position's entries, and the complex form
// Z = A + iB of each entry's first block (the pairs (r, h/2 + r) of the
// k-vector k itself) on the little group splits into modalis's own small
// irreps at k, each of them in one entry only (twice in a quaternionic one)
// and their squared dimensions adding up to the order of the little
// co-group. modalis's phase of a translation may be the conjugate one: the
// characters are matched either way, the same way for a whole position.
// In eight shards, group g in shard (g - 1) % 8.
TEST_P(Pir_Data_Shard, LinesAndPlanesSplitIntoModalissSmallIrreps) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  vdl::space_group_tables::Set_Settings_Table();
  constexpr int Unit = 2;
  const std::string listing = "/tmp/pir_lines_" + std::to_string(getpid()) + ".bsr";
  records::Open_Options oo;
  oo.status = records::Open_Status::Replace;
  oo.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(Unit, listing, oo), records::Ok);
  constexpr std::array<std::array<double, 3>, 2> Generic = {
      {{0.1123, 0.1371, 0.0917}, {0.2113, 0.0631, 0.1517}}};
  int32_t positions = 0, modalis_short = 0;
  std::vector<double> m(Nr * Nr);
  for (int32_t g = 1 + GetParam(); g <= 230; g += 8) {
    std::string symbol;
    for (const auto& row : vdl::space_group_tables::Settings_Table)
      if (row.Number == g) {
        symbol = row.HM_Symbol.substr(0, row.HM_Symbol.find_last_not_of(' ') + 1);
        break;
      }
    for (const auto& [from, last] : Positions_Of(g, false)) {
      const std::string point = Point_Of(pir::Entry_Of(from));
      ++positions;
      for (const auto& p : Generic) {
        const std::array<double, 3> k = irr::Entry_K(from, p);
        SCOPED_TRACE("group " + std::to_string(g) + " position " + point + " k " + std::to_string(k[0]) +
                     " " + std::to_string(k[1]) + " " + std::to_string(k[2]));
        const vdl::math3d::Vec3<float> kf{float(k[0]), float(k[1]), float(k[2])};
        const irr::Selection sel = irr::Select(std::to_string(g), kf, false);
        ASSERT_TRUE(sel.ok) << sel.message;
        std::vector<int32_t> all(static_cast<std::size_t>(last - from + 1));
        std::iota(all.begin(), all.end(), from);
        EXPECT_EQ(sel.entries, all);
        modalis::little_group::Little_Group lg;
        ASSERT_TRUE(modalis::little_group::Set_Little_Group_Irreps(lg, Unit, {kf[0], kf[1], kf[2]}, "K",
                                                                   symbol, false, std::to_string(g)))
            << lg.message;
        const std::size_t order = static_cast<std::size_t>(lg.order);
        // The characters of modalis's irreps and of each entry's Z on the
        // little group's representatives.
        std::vector<std::vector<std::complex<double>>> small;
        int32_t squares = 0;
        for (const auto& ir : lg.irreps) {
          squares += ir.dim * ir.dim;
          auto& chi = small.emplace_back();
          for (std::size_t o = 0; o < order; ++o) {
            std::complex<double> x = 0;
            for (int32_t i = 0; i < ir.dim; ++i) {
              const std::size_t at = static_cast<std::size_t>(i * ir.dim + i);
              x += std::polar(double(ir.modulus[o][at]), 2 * M_PI * double(ir.phase[o][at]));
            }
            chi.push_back(x);
          }
        }
        std::vector<std::vector<std::complex<double>>> z;
        for (int32_t e = from; e <= last; ++e) {
          const pir::Entry& en = pir::Entry_Of(e);
          const int32_t hh = en.dim / en.nk / 2;
          auto& chi = z.emplace_back();
          for (std::size_t o = 1; o <= order; ++o) {
            pir::Op_Matrix w{};
            for (std::size_t i = 0; i < 3; ++i)
              for (std::size_t j = 0; j < 4; ++j) w[i][j] = (j < 3 ? 24 : 1) * lg.gk[o][i][j];
            w[3][3] = 24;
            ASSERT_TRUE(pir::Get_Irmatrix(e, k, w, m, Nr)) << pir::Err_Pir_Mess;
            std::complex<double> x = 0;
            for (int32_t r = 0; r < hh; ++r)
              x += std::complex<double>(m[static_cast<std::size_t>(r + r * Nr)],
                                        m[static_cast<std::size_t>(r + (hh + r) * Nr)]);
            chi.push_back(x);
          }
        }
        // The Z are orthogonal, each with the norm of its kind, and complete:
        // Z is one small irrep, or with -k in the star (half as many listed
        // k-vectors as arms) of a joined entry the irrep and another one
        // (complex) or the same one twice (quaternionic).
        double complete = 0;
        for (std::size_t a = 0; a < z.size(); ++a) {
          const pir::Entry& en = pir::Entry_Of(from + int32_t(a));
          const bool joined = en.type != 1 && 2 * en.nk == en.star_arms;
          const double hh = en.dim / en.nk / 2, norm = !joined ? 1 : en.type == 2 ? 2 : 4;
          complete += !joined ? hh * hh : en.type == 2 ? hh * hh / 2 : hh * hh / 4;
          for (std::size_t b = 0; b <= a; ++b) {
            std::complex<double> s = 0;
            for (std::size_t o = 0; o < order; ++o) s += std::conj(z[a][o]) * z[b][o];
            EXPECT_LT(std::abs(s / double(order) - (a == b ? norm : 0.0)), 1e-4)
                << "entries " << from + int32_t(a) << ", " << from + int32_t(b);
          }
        }
        EXPECT_NEAR(complete, double(order), 1e-9);
        // modalis's own irreps are complete at every position (the count
        // below must stay 0); a short set could not be compared with the
        // entries, so it is counted and skipped rather than misreported.
        if (squares != lg.order) {
          ++modalis_short;
          continue;
        }
        // Multiplicities of modalis's irreps (or their conjugates) in each Z.
        bool matched = false;
        for (const bool conj : {false, true}) {
          bool ok = true;
          std::vector<int32_t> seen(small.size(), 0);
          for (std::size_t e = 0; e < z.size() && ok; ++e) {
            int32_t dims = 0;
            for (std::size_t d = 0; d < small.size() && ok; ++d) {
              std::complex<double> s = 0;
              for (std::size_t o = 0; o < order; ++o)
                s += (conj ? small[d][o] : std::conj(small[d][o])) * z[e][o];
              s /= double(order);
              const double n = std::round(s.real());
              ok = std::abs(s - n) < 1e-4 && n >= 0 && n <= 2;
              if (n > 0) ++seen[d];
              dims += int32_t(n) * lg.irreps[d].dim;
            }
            const pir::Entry& en = pir::Entry_Of(from + int32_t(e));
            ok = ok && dims == en.dim / en.nk / 2;
          }
          for (int32_t c : seen) ok = ok && c == 1;
          matched = matched || ok;
        }
        EXPECT_TRUE(matched) << "entries " << from << " to " << last;
      }
    }
  }
  records::Close_All();
  std::remove(listing.c_str());
  EXPECT_GT(positions, 200);
  EXPECT_EQ(modalis_short, 0);
}

// The k of the zone centre and of every point selects that point's entries
// alone: no line, plane or general position that holds it with as many arms
// is stored. In eight shards, group g in shard (g - 1) % 8.
TEST_P(Pir_Data_Shard, EachPointsKSelectsItsOwnEntriesOnly) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  int32_t points = 0;
  for (int32_t g = 1 + GetParam(); g <= 230; g += 8) {
    for (const auto& [first, last] : Positions_Of(g, true)) {
      const std::string point = Point_Of(pir::Entry_Of(first));
      std::vector<int32_t> own(static_cast<std::size_t>(last - first + 1));
      std::iota(own.begin(), own.end(), first);
      const std::array<double, 3> k = irr::Entry_K(own.front(), {});
      const irr::Selection sel = irr::Select(std::to_string(g), {float(k[0]), float(k[1]), float(k[2])},
                                             false);
      ++points;
      EXPECT_EQ(sel.entries, own) << "group " << g << " point " << point;
    }
  }
  EXPECT_GT(points, 150);
}

// A k outside the range the database covers selects nothing, and the
// refusal names the equivalent vector it holds: a translation of the
// reciprocal lattice, or another arm of the star.
TEST_F(Pir_Data_Test, AnEquivalentKOutsideTheDatabaseIsNamed) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  struct Case {
    std::string group;
    vdl::math3d::Vec3<float> k;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"P -1",
       {-0.5f, 0, 0},
       "P-1 for k = (-0.5000,0.0000,0.0000); it holds those of the equivalent k = (0.5000,0.0000,0.0000)"},
      {"P -1",
       {1.5f, 0, 0},
       "P-1 for k = (1.5000,0.0000,0.0000); it holds those of the equivalent k = (0.5000,0.0000,0.0000)"},
      {"F m -3 m",
       {-0.5f, 0.5f, 0.5f},
       "Fm-3m for k = (-0.5000,0.5000,0.5000); it holds those of the equivalent k = (0.5000,0.5000,0.5000)"},
  };
  for (const Case& c : cases) {
    const irr::Selection sel = irr::Select(c.group, c.k, false);
    EXPECT_FALSE(sel.ok);
    EXPECT_NE(sel.message.find("The PIR database holds no irreps of " + c.message), std::string::npos)
        << sel.message;
    const irr::Selection held = irr::Select(
        c.group, {0.5f, 0.5f * (c.group[0] == 'F'), 0.5f * (c.group[0] == 'F')}, false);
    EXPECT_TRUE(held.ok) << held.message;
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
      if (Point_Of(pir::Entry_Of(e)) != "GM") continue;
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

// A symbol is read as modalis's SPGR reads it: a full symbol or the
// database's own setting named otherwise selects the entries of the short
// one, with its operators; another origin of the group selects them too,
// its operators shifted onto the group the symbol names; other axes are
// refused, naming the group's number. The dialogue takes the same symbols.
TEST_F(Pir_Data_Test, SymbolsAreReadAsModalisReadsThem) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  struct Case {
    std::string symbol, standard;
    vdl::math3d::Vec3<float> k;
    bool same_operators;
  };
  const std::vector<Case> cases = {{"P 1 21/c 1", "P 21/c", {0, 0.5f, 0}, true},
                                   {"C 1 2/c 1", "C 2/c", {0, 1, 0}, true},
                                   {"R -3 m :H", "R -3 m", {0.5f, 0, 0.5f}, true},
                                   {"-P 2ybc", "P 21/c", {0.5f, 0, 0}, true},
                                   {"F d d d :1", "F d d d", {1, 0, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const irr::Selection sel = irr::Select(c.symbol, c.k, false),
                         standard = irr::Select(c.standard, c.k, false);
    ASSERT_TRUE(sel.ok) << sel.message;
    ASSERT_TRUE(standard.ok) << standard.message;
    EXPECT_EQ(sel.entries, standard.entries);
    EXPECT_EQ(sel.op_texts == standard.op_texts, c.same_operators);
    // Each operator of the block is one of the group the symbol names.
    vdl::symmetry::Space_Group g;
    ASSERT_TRUE(modalis::little_group::Build_Symbol_Group(c.symbol, g));
    for (const std::string& text : sel.op_texts) {
      vdl::symmetry::Rot3 r{};
      vdl::symmetry::Vec3R t{};
      vdl::symmetry::Read_Op_String(text, 1, r, &t, false);
      bool found = false;
      for (const auto& o : g.Operators) {
        const vdl::symmetry::Vec3R d{o.Translation[0] - t[0], o.Translation[1] - t[1],
                                     o.Translation[2] - t[2]};
        found = found ||
                (o.Rotation == r && vdl::symmetry::Is_Lattice_Vector(d, g.Lattice_Letter.substr(0, 1)));
      }
      EXPECT_TRUE(found) << text;
    }
  }
  for (const std::string symbol : {"P 1 1 21/b", "R -3 m :R"}) {
    const irr::Selection sel = irr::Select(symbol, {0, 0, 0}, false);
    EXPECT_FALSE(sel.ok) << symbol;
    EXPECT_NE(
        sel.message.find("is another setting of it: give the symbol of the standard setting, or the number"),
        std::string::npos)
        << sel.message;
  }
  const std::string smb = ::testing::TempDir() + "pir_symbols_" + std::to_string(getpid()) + ".smb";
  std::string answers;
  for (const Case& c : cases) answers += c.symbol + "\n0 0 0\nFI\n";
  std::istringstream in(answers + "\n");
  std::ostringstream out;
  EXPECT_TRUE(irr::Run_Irreps_Dialogue(Answers(in), out, std::string(QS_SOURCE_DIR) + "/data/", smb))
      << out.str();
  std::ifstream written(smb);
  std::size_t groups = 0;
  for (std::string line; std::getline(written, line);) groups += line.rfind("  SPACE GROUP SYMBOL:", 0) == 0;
  EXPECT_EQ(groups, cases.size());
  std::remove(smb.c_str());
}

// Last: it reads the written text in place of the loaded file.
TEST_F(Pir_Data_Test, TheWrittenDatabaseReadsBackToTheSameText) {
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  const std::vector<std::string> text = pir::Database_Text();
  ASSERT_TRUE(pir::Read_Lines("PIR_data2.txt", text)) << pir::Err_Pir_Mess;
  EXPECT_EQ(pir::Database_Text(), text);
}

// A job of one iron site at a generic k of a group's first line, plane or
// general position (by the number of parameters) whose entries are real:
// modalis decomposes over the database's representations, of the full group
// or of the extended little group, as over its own.
struct Free_Case {
  const char* group;
  int32_t parameters;
  bool full;
  std::array<float, 3> atom = {0.11f, 0.23f, 0.37f};  // modalis takes 36 basis functions a site
};
void PrintTo(const Free_Case& c, std::ostream* os) {
  *os << c.group << " " << c.parameters << (c.full ? " full" : " extended");
}

class Free_Round_Trip : public ::testing::TestWithParam<Free_Case> {
 protected:
  static inline bool loaded_ = false;
};

// The multiplicity of each representation in a listing's decomposition,
// summed over its lines (modalis splits the site into the orbits of the
// little group over its own irreps, of the whole group over a block).
std::map<int32_t, int32_t> Multiplicities(const std::filesystem::path& bsr) {
  std::ifstream in(bsr);
  std::map<int32_t, int32_t> out;
  const std::regex term(R"((\d+) *Irep_k\( *(\d+)\))");
  for (std::string line; std::getline(in, line);)
    if (line.find("GAMMA(Magnetic)") != std::string::npos)
      for (std::sregex_iterator t(line.begin(), line.end(), term); t != std::sregex_iterator(); ++t)
        out[std::stoi((*t)[2])] += std::stoi((*t)[1]);
  return out;
}

TEST_P(Free_Round_Trip, ModalisDecomposesOverTheDatabaseIrrepsAsOverItsOwn) {
  namespace fs = std::filesystem;
  namespace job = gmodalis::job;
  const Free_Case c = GetParam();
  const std::string prefix = std::string(QS_SOURCE_DIR) + "/data/";
  job::Smb_Job j;
  job::Reset_Job(j);
  j.title = std::string("position of ") + c.group;
  j.space_group = c.group;
  j.zone_label = "LN";
  j.polar = 0;
  j.atom_count = 1;
  j.atoms[0] = {"Fe", c.atom[0], c.atom[1], c.atom[2], ""};
  // The first k of the right kind.
  if (!loaded_) loaded_ = pir::Read_Data(prefix);
  ASSERT_TRUE(loaded_) << pir::Err_Pir_Mess;
  const auto range = irr::Row_Range(irr::Find_Row(c.group));
  ASSERT_TRUE(range.has_value());
  bool found = false;
  for (int32_t e = range->first; e <= range->second && !found;) {
    const pir::Entry& en = pir::Entry_Of(e);
    int32_t parameters = 0;
    for (std::size_t g = 1; g < 4; ++g)
      for (std::size_t i = 0; i < 3; ++i)
        if (pir::Data().k_pool[en.k_start + 4 * g + i] != 0) {
          ++parameters;
          break;
        }
    bool real = true;
    int32_t last = e;
    for (; last <= range->second && Point_Of(pir::Entry_Of(last)) == Point_Of(en); ++last)
      real = real && pir::Entry_Of(last).type == 1;
    if (parameters == c.parameters && real) {
      const std::array<double, 3> k = irr::Entry_K(e, {0.1123, 0.1371, 0.0917});
      j.k = {float(k[0]), float(k[1]), float(k[2])};
      found = true;
    }
    e = last;
  }
  ASSERT_TRUE(found);
  SCOPED_TRACE("k " + std::to_string(j.k[0]) + " " + std::to_string(j.k[1]) + " " + std::to_string(j.k[2]));
  const fs::path d = fs::path(::testing::TempDir()) / ("pir_free_round_trip_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  ASSERT_EQ(records::Write_Text_File((d / "own.smb").string(), job::Input_Lines(j, prefix, loaded_)),
            records::Ok);
  (c.full ? j.full_pir : j.extended) = 1;
  std::string message;
  const std::vector<std::string> lines = job::Input_Lines(j, prefix, loaded_, &message);
  ASSERT_TRUE(message.empty()) << message;
  ASSERT_EQ(records::Write_Text_File((d / "pir.smb").string(), lines), records::Ok);
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "own"}, screen), 0) << screen;
  ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "pir"}, screen), 0) << screen;
  const std::map<int32_t, int32_t> own = Multiplicities(d / "own.bsr");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(Multiplicities(d / "pir.bsr"), own);
  fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(Positions, Free_Round_Trip,
                         ::testing::Values(Free_Case{"P 2/m", 1, true}, Free_Case{"P m m m", 1, true},
                                           Free_Case{"P m m m", 1, false}, Free_Case{"P 4/m m m", 1, true},
                                           Free_Case{"F m -3 m", 1, false}, Free_Case{"P n m a", 1, false},
                                           Free_Case{"P 63/m m c", 1, false, {1 / 3.0f, 2 / 3.0f, 0.25f}},
                                           Free_Case{"P 21/c", 2, true}, Free_Case{"P m m m", 2, false},
                                           Free_Case{"I 4/m m m", 2, true}, Free_Case{"P -1", 3, true},
                                           Free_Case{"P 2/m", 3, false}));

}  // namespace
