#include "vdl/magnetic_structure/induced_moments.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/magnetic/state.hpp"
#include "vdl/symmetry/builder.hpp"

namespace ms = vdl::magnetic_structure;
namespace at = vdl::atoms;
using at::Vec3R;

namespace {

vdl::cell::Cell_Type Cell(const Vec3R& lengths, const Vec3R& angles) {
  vdl::cell::Cell_Type c;
  vdl::cell::Set_Crystal_Cell(lengths, angles, c);
  return c;
}

vdl::symmetry::Space_Group Group(const std::string& symbol) {
  vdl::symmetry::Space_Group g;
  vdl::symmetry::Set_SpaceGroup(symbol, g);
  return g;
}

at::Magnetic_Atom_List Atoms(const std::vector<std::pair<Vec3R, at::Tensor6>>& sites) {
  at::Magnetic_Atom_List list;
  at::Allocate_Magnetic_Atom_List(static_cast<int32_t>(sites.size()), list);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    list.Atoms[i].Coords = sites[i].first;
    list.Atoms[i].Chi = sites[i].second;
    list.Atoms[i].Ik[0] = {9, 9, 9};
  }
  return list;
}

std::vector<double> Numbers(const std::string& field) {
  std::istringstream in(field);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Sites of nine groups from the tensor constraints of cctbx's site symmetry,
// moments from numpy (tools/magnetic_structure/make_induced_moment_fixture.py).
// A tensor already invariant at its site passes unchanged and induces the
// oracle's moment; an arbitrary one is brought into the invariant subspace
// (the oracle's projection leaves it alone) with as many free components
// as the oracle counts.
TEST(CalcInducedMoments, SiteTensorsAgainstCctbx) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/induced_moments.txt");
  ASSERT_TRUE(in);
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    for (std::size_t p = 0;;) {
      const std::size_t q = line.find(" | ", p);
      f.push_back(line.substr(p, q == std::string::npos ? q : q - p));
      if (q == std::string::npos) break;
      p = q + 3;
    }
    ASSERT_EQ(f.size(), 11u) << line;
    SCOPED_TRACE(f[0]);
    const auto x = Numbers(f[1]), cell = Numbers(f[2]), d = Numbers(f[4]), chi_in = Numbers(f[5]);
    const auto proj = Numbers(f[7]), chi_sym = Numbers(f[8]), h = Numbers(f[9]), moment = Numbers(f[10]);
    const int n_free = std::stoi(f[6]);
    auto v3 = [](const std::vector<double>& v, std::size_t k = 0) {
      return Vec3R{static_cast<float>(v[k]), static_cast<float>(v[k + 1]), static_cast<float>(v[k + 2])};
    };
    auto t6 = [](const std::vector<double>& v) {
      at::Tensor6 t{};
      for (std::size_t i = 0; i < 6; ++i) t[i] = static_cast<float>(v[i]);
      return t;
    };
    const auto group = Group(f[0]);
    ASSERT_GT(group.General_Multiplicity, 0);
    at::Magnetic_Atom_List atoms = Atoms({{v3(x), t6(chi_sym)}, {v3(x), t6(chi_in)}});
    vdl::magnetic::Init_Err_Magnetic_Symmetry();
    const auto lines = fixture::Capture([&](int u) {
      ms::Calc_Induced_Moments(Cell(v3(cell), v3(cell, 3)), group, static_cast<float>(std::stod(f[3])), v3(d),
                               atoms, u);
    });
    ASSERT_FALSE(vdl::magnetic::Err_Magnetic_Symmetry);
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(atoms.Atoms[0].Chi[i], chi_sym[i], 1e-6) << i;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(atoms.Atoms[0].Rk[0][i], moment[static_cast<std::size_t>(i)], 1e-5) << i;
      EXPECT_EQ(atoms.Atoms[0].Ik[0][i], 0.0f);
    }
    const at::Tensor6& c = atoms.Atoms[1].Chi;
    for (std::size_t r = 0; r < 6; ++r) {
      double s = 0.0;
      for (std::size_t k = 0; k < 6; ++k) s += proj[6 * r + k] * c[k];
      EXPECT_NEAR(s, c[r], 1e-5) << "component " << r;
    }
    const double chi[3][3] = {{c[0], c[3], c[4]}, {c[3], c[1], c[5]}, {c[4], c[5], c[2]}};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(atoms.Atoms[1].Rk[0][i], chi[i][0] * h[0] + chi[i][1] * h[1] + chi[i][2] * h[2], 1e-5);
    // The codes listed for the second atom: as many distinct as free components.
    std::istringstream codes(lines[5].substr(29, 24));
    std::vector<int> distinct;
    for (int k; codes >> k;)
      if (k != 0 && std::find(distinct.begin(), distinct.end(), k) == distinct.end()) distinct.push_back(k);
    EXPECT_EQ(static_cast<int>(distinct.size()), n_free) << lines[5];
    ++cases;
  }
  EXPECT_EQ(cases, 9);
}

// The field line, then per atom the tensor, its constraints and the moment.
// Every atom starts from free codes: a site with zeros and ties (the origin
// of F m -3 m) does not leave them to the general position after it.
TEST(CalcInducedMoments, ListingAndFreshCodesPerAtom) {
  const auto cell = Cell({4.0f, 4.0f, 5.0f}, {90, 90, 90});
  const auto group = Group("F m -3 m");
  at::Magnetic_Atom_List atoms = Atoms({{{0, 0, 0}, {1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f}},
                                        {{0.1f, 0.2f, 0.33f}, {1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f}}});
  const auto lines = fixture::Capture([&](int u) {
    ms::Calc_Induced_Moments(cell, group, 2.0f, {0, 0, 1}, atoms, u);
  });
  const std::vector<std::string> expected = {
      " => Applied Magnetic Field:   0.0000  0.0000  0.4000",
      " Atom #   1 Chi      values:   1.0000  1.0000  1.0000  0.0000  0.0000  0.0000",
      "            Chi constraints:    1   1   1   0   0   0  1.00  1.00  1.00  0.00  0.00  0.00",
      "            Induced  Moment:   0.0000  0.0000  0.4000",
      " Atom #   2 Chi      values:   1.0000  2.0000  3.0000  0.1000  0.2000  0.3000",
      "            Chi constraints:    1   2   3   4   5   6  1.00  1.00  1.00  1.00  1.00  1.00",
      "            Induced  Moment:   0.0800  0.1200  1.2000",
  };
  EXPECT_EQ(lines, expected);

  // Without a unit nothing is written; an empty list lists the field alone.
  at::Magnetic_Atom_List none;
  EXPECT_EQ(fixture::Capture([&](int u) {
              ms::Calc_Induced_Moments(cell, group, 2.0f, {0, 0, 1}, none, u);
            }),
            std::vector<std::string>{expected[0]});
}

TEST(CalcInducedMoments, ZeroDirectionIsRefused) {
  const auto cell = Cell({4.0f, 4.0f, 5.0f}, {90, 90, 90});
  at::Magnetic_Atom_List atoms = Atoms({{{0.1f, 0.2f, 0.3f}, {1, 2, 3, 0, 0, 0}}});
  vdl::magnetic::Init_Err_Magnetic_Symmetry();
  const auto lines = fixture::Capture([&](int u) {
    ms::Calc_Induced_Moments(cell, Group("P 1"), 2.0f, {0, 0, 0}, atoms, u);
  });
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(vdl::magnetic::Err_Magnetic_Symmetry);
  EXPECT_EQ(atoms.Atoms[0].Ik[0], (Vec3R{9, 9, 9}));
  EXPECT_EQ(atoms.Atoms[0].Rk[0], (Vec3R{0, 0, 0}));
}

TEST(MagneticFFLabel, IonTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"Fe3+", "MFE3"},  {"Mn", "MMN2"},   {"Nd3+", "JND3"},      {"Gd", "JGD3"},    {"Fe+", "MF3"},
      {"Ce4+", "JCE4"},  {"yb2+", "JYB2"}, {"Eu", "JEU3"},        {"Ho 2+", "JHO2"}, {"Cu12+", "MCU12"},
      {"Sm10+", "JSM*"}, {"+", "M3"},      {"Co2+xyz", "MCO  X"}, {"", "M2"},
  };
  for (const auto& [text, label] : cases) EXPECT_EQ(ms::Magnetic_FF_Label(text), label) << text;
}

}  // namespace
