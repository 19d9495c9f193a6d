#include "vdl/magnetic/propagation_k.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "vdl/common/text.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/symmetry/builder.hpp"

namespace mag = vdl::magnetic;
namespace sy = vdl::symmetry;
using mag::Vec3R;

namespace {

sy::Space_Group Group(std::string_view symbol, std::string_view mode = "HAL") {
  sy::Space_Group g;
  sy::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, mode);
  return g;
}

Vec3R Read_Vector(std::string_view text) {
  Vec3R v{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t end = text.find(',', start);
    vdl::strings::Coefficient_Text_To_Real(text.substr(start, end - start), v[i]);
    start = end + 1;
  }
  return v;
}

// The little group and the star of special vectors in the 230 groups,
// against the operators of cctbx.
TEST(Group_Of_K, StarsOfSpecialVectorsInEveryGroup) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/group_k.txt");
  std::string line;
  std::getline(in, line);
  int32_t checked = 0;
  std::string last_hall;
  sy::Space_Group g;
  while (std::getline(in, line)) {
    std::istringstream parts(line);
    std::string hall, k_text, counts, arms_text;
    std::getline(parts, hall, '|');
    std::getline(parts, k_text, '|');
    std::getline(parts, counts, '|');
    std::getline(parts, arms_text);
    hall = vdl::Trimmed(hall, vdl::Trim::Both);
    if (hall != last_hall) {
      g = Group(hall, "HMS");
      ASSERT_FALSE(sy::Err_Symmetry) << hall;
      last_hall = hall;
    }
    const Vec3R k = Read_Vector(vdl::Trimmed(k_text, vdl::Trim::Both));
    int32_t gk = 0, n_arms = 0;
    std::istringstream(counts) >> gk >> n_arms;
    mag::Group_k G;
    mag::Set_Group_k(k, g, G);
    const int32_t N = g.Centrosymmetry_Code == 1 ? g.Num_Reduced_Ops : 2 * g.Num_Reduced_Ops;
    EXPECT_EQ(G.gk_order * G.n_arms, N) << line;
    EXPECT_EQ(G.gk_order, gk) << line;
    ASSERT_EQ(G.n_arms, n_arms) << line;
    std::istringstream arms(arms_text);
    for (std::string a; arms >> a;) {
      const Vec3R arm = Read_Vector(a);
      bool found = false;
      for (int32_t m = 0; m < G.n_arms; ++m)
        found = found || mag::Is_Equiv_K(arm, G.arms[static_cast<std::size_t>(m)], g.Lattice_Letter);
      EXPECT_TRUE(found) << line << ": arm " << a;
    }
    // Every co-set column holds |G_k| operators.
    for (int32_t m = 0; m < G.n_arms; ++m) {
      int32_t filled = 0;
      for (int32_t op : G.coset_ops[static_cast<std::size_t>(m)]) filled += op != 0;
      EXPECT_EQ(filled, G.gk_order) << line << " arm " << m + 1;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 230 * 18);
}

TEST(Group_Of_K, EquivalenceByLattice) {
  struct Case {
    Vec3R k1, k2;
    const char* lattice;
    bool equivalent;
  };
  const Case cases[] = {
      {{0.5f, 0, 0}, {-0.5f, 0, 0}, "P", true},  {{0.5f, 0, 0}, {-0.5f, 0, 0}, "C", false},
      {{1, 1, 0}, {0, 0, 0}, " c", true},        {{1, 0, 0}, {0, 0, 0}, "I", false},
      {{1, 1, 0}, {0, 0, 0}, "I", true},         {{1, 1, 1}, {0, 0, 0}, "F", true},
      {{2, 0, 0}, {0, 0, 0}, "F", true},         {{1, 1, 1}, {0, 0, 0}, "R", false},
      {{-1, 1, 0}, {0, 0, 0}, "R", false},       {{1, 1, 0}, {0, 0, 0}, "R", true},
      {{0, 0, 3}, {0, 0, 0}, "R", true},         {{0, 0, 0}, {0, 0, 0}, "Z", false},
      {{0.999995f, 0, 0}, {0, 0, 0}, "P", true}, {{0.9999f, 0, 0}, {0, 0, 0}, "P", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mag::Is_Equiv_K(c.k1, c.k2, c.lattice), c.equivalent)
        << c.k1[0] << "," << c.k1[1] << "," << c.k1[2] << " " << c.lattice;
  EXPECT_TRUE(mag::Is_K_Equiv_Minus_K({0.5f, 0, 0}, "P"));
  EXPECT_FALSE(mag::Is_K_Equiv_Minus_K({0.5f, 0, 0}, "C"));
  EXPECT_TRUE(mag::Is_K_Equiv_Minus_K({0.5f, 0.5f, 0}, "C"));
  EXPECT_FALSE(mag::Is_K_Equiv_Minus_K({0.3f, 0, 0}, "P"));
}

TEST(Group_Of_K, ExtensionStarTestAndLittleGroup) {
  // P2 (acentric): a general k has G_k = 1 and the arm -k... in P2 the
  // two-fold gives (-kx, ky, -kz), not -k: no extension.
  const auto p222 = Group("P 2 2");
  mag::Group_k G;
  const Vec3R k{0.1f, 0.2f, 0.3f};
  mag::Set_Group_k(k, p222, G, true);
  EXPECT_EQ(G.gk_order, 1);
  EXPECT_EQ(G.n_arms, 4);
  EXPECT_FALSE(G.minus_k_equivalent);
  EXPECT_EQ(G.op_list[1], 0);  // -k is no arm of P222's star
  // P4 with k = (0,0,0.3): G_k is the whole group; P-1 with k general: the
  // inversion takes k to -k, the extension lists it.
  const auto p1bar = Group("-P 1");
  mag::Set_Group_k(k, p1bar, G, true);
  EXPECT_EQ(G.gk_order, 1);
  EXPECT_EQ(G.n_arms, 2);
  EXPECT_EQ(G.op_list[1], 2);
  EXPECT_EQ(G.op_list[191 - 1], 2);  // the operator that made arm 2
  EXPECT_TRUE(mag::Is_In_Star_K(k, k, G));
  EXPECT_FALSE(mag::Is_In_Star_K(k, {-0.1f, -0.2f, -0.3f}, G, true));  // centric at the origin
  EXPECT_FALSE(mag::Is_In_Star_K(k, {1.1f, 0.2f, 0.3f}, G));           // no lattice reduction
  sy::Space_Group little;
  mag::Set_Gk_SpaceGroup(G, little, true);
  EXPECT_EQ(little.General_Multiplicity, 2);
  mag::Set_Gk_SpaceGroup(G, little);
  EXPECT_EQ(little.General_Multiplicity, 1);
  // C2/c with k = (0,0,0): the little group is the whole group, centring
  // included.
  const auto c2c = Group("-C 2yc");
  mag::Set_Group_k({0, 0, 0}, c2c, G);
  EXPECT_EQ(G.gk_order, 4);
  EXPECT_TRUE(G.minus_k_equivalent);
  mag::Set_Gk_SpaceGroup(G, little);
  EXPECT_EQ(little.General_Multiplicity, 8);
}

}  // namespace
