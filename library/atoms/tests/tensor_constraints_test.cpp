#include "vdl/atoms/tensor_constraints.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::atoms;
using vdl::symmetry::Space_Group;

using symmetry_testing::Group;

int Free_Components(const std::string& pattern) {
  std::set<char> letters(pattern.begin(), pattern.end());
  letters.erase('0');
  return static_cast<int>(letters.size());
}

// Every Wyckoff position of the 230 groups: the number of free components
// agrees with cctbx, and a tensor that cctbx has symmetrised for the site
// passes through the constraints unchanged.
TEST(TensorConstraints, WyckoffPositionsOfAllGroupsAgreeWithCctbx) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/tensor_constraints.txt");
  ASSERT_TRUE(in);
  std::string line, key, hall;
  Space_Group g;
  int sites = 0, groups = 0;
  bool pending = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    if (key == "group") {
      std::string number;
      s >> number;
      hall = line.substr(7 + number.size());
      pending = true;  // built from its operators when an "ops" line follows
      ++groups;
      continue;
    }
    if (key == "ops") {
      // A Hall symbol with a change of basis: the group from its operators.
      std::vector<std::string> texts;
      std::string text;
      for (std::istringstream o(line.substr(4)); std::getline(o, text, ';');) texts.push_back(text);
      vdl::symmetry::Set_SpaceGroup("", g, texts, static_cast<int32_t>(texts.size()), "FIX");
      EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << vdl::symmetry::Err_Symmetry_Mess;
      pending = false;
      continue;
    }
    if (pending) {
      g = Group(hall, "HAL");
      pending = false;
    }
    std::string letter;
    Vec3R x{};
    int free = 0;
    Tensor6 t{};
    s >> letter >> x[0] >> x[1] >> x[2] >> free;
    for (float& v : t) s >> v;
    SCOPED_TRACE(hall + " " + letter);
    Tensor6 values = t, mult = {1, 1, 1, 1, 1, 1};
    Codes6 codes{};
    int32_t n = 0;
    const std::string pattern = Get_Tensor_Constraints(x, values, g, n, codes, mult);
    EXPECT_EQ(Free_Components(pattern), free) << pattern;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(values[i], t[i], 2e-6f) << pattern << " " << i;
    const std::set<int32_t> distinct(codes.begin(), codes.end());
    EXPECT_EQ(static_cast<int>(distinct.size()) - (distinct.count(0) ? 1 : 0), free);
    ++sites;
  }
  EXPECT_EQ(groups, 230);
  EXPECT_GT(sites, 1700);
}

TEST(TensorConstraints, CodesMultipliersAndListing) {
  // A general position: nothing tied, codes given out from n_param + 1,
  // except where the multiplier is 0 on input.
  const Space_Group p1 = Group("P 1");
  Tensor6 v = {1, 2, 3, 4, 5, 6}, m = {1, 1, 1, 0, 1, 1};
  Codes6 c = {0, 7, 0, 0, 0, 0};
  int32_t n = 10;
  EXPECT_EQ(Get_Tensor_Constraints({0.1f, 0.2f, 0.3f}, v, p1, n, c, m), "abcdef");
  EXPECT_EQ(n, 14);
  EXPECT_EQ(c, (Codes6{11, 7, 12, 0, 13, 14}));
  EXPECT_EQ(m, (Tensor6{1, 1, 1, 1, 1, 1}));

  // A two-fold axis along [110] in P 4 2 2 (site 0,0,z... x,x,0): the 23
  // component follows 13 with multiplier -1, keeping its code.
  const Space_Group p422 = Group("P 4 2 2");
  v = {1, 1.5f, 3, 0.2f, 0.4f, 9};
  m = {1, 1, 1, 1, 1, 1};
  c = {};
  n = 0;
  const auto lines = fixture::Capture([&](int u) {
    EXPECT_EQ(Get_Tensor_Constraints({0.2f, 0.2f, 0.0f}, v, p422, n, c, m, std::nullopt, std::nullopt, u),
              "aacdee");
  });
  EXPECT_EQ(v, (Tensor6{1, 1, 3, 0.2f, 0.4f, -0.4f}));
  EXPECT_EQ(c, (Codes6{1, 1, 3, 4, 5, 5}));
  EXPECT_EQ(m[5], -1.0f);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "     Codes on TensVal       :      1    1    3    4    5    5");
  EXPECT_EQ(lines[1], "     Codes and multipliers:  a a c d e e   1.000  1.000  1.000  1.000  1.000 -1.000");
  EXPECT_EQ(lines[2], "     Tensor_TOT matrix:  ");

  // Operators given by the caller: only the identity, so nothing is tied.
  const Space_Group m3m = Group("P m -3 m");
  v = {1, 2, 3, 4, 5, 6};
  c = {};
  const std::array<int32_t, 1> only = {1};
  EXPECT_EQ(Get_Tensor_Constraints({0, 0, 0}, v, m3m, n, c, m, 1, std::span<const int32_t>(only)), "abcdef");
  EXPECT_EQ(Get_Tensor_Constraints({0, 0, 0}, v, m3m, n, c, m), "aaa000");
  EXPECT_EQ(v, (Tensor6{1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(c[3], 0);
}

}  // namespace
