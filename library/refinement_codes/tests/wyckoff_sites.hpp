#pragma once
// Walks the Wyckoff-position fixture of the 530 settings (cctbx): every
// orbit member of every special position, with the group built and the
// numbers of independent coordinates and betas that cctbx finds there.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/refinement_codes/site_symmetry.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace refcodes_test {

struct Wyckoff_Site {
  const vdl::symmetry::Space_Group* group;
  std::string where;  // setting, letter and position, for messages
  int n_coordinates;  // independent coordinates
  int n_betas;        // independent betas
  vdl::atoms::Vec3R x;
};

// Calls visit for each site; returns the numbers of settings and sites.
inline std::pair<int, int> For_Each_Wyckoff_Site(const std::function<void(const Wyckoff_Site&)>& visit) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/wyckoff_site_symmetry.txt");
  EXPECT_TRUE(in) << "missing fixture";
  vdl::symmetry::Space_Group g;
  std::string line, hall;
  int groups = 0, sites = 0;
  auto build = [&](const std::vector<std::string>* ops) {
    vdl::symmetry::Init_Err_Symmetry();
    g = vdl::symmetry::Space_Group{};
    if (ops)
      vdl::symmetry::Set_SpaceGroup("P 1", g, *ops, static_cast<int32_t>(ops->size()), "FIX");
    else
      vdl::symmetry::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << hall << ": " << vdl::symmetry::Err_Symmetry_Mess;
  };
  bool built = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "G") {
      hall = line.substr(2);
      ++groups;
      built = false;
      continue;
    }
    if (tag == "O") {
      std::vector<std::string> ops;
      std::istringstream l(line.substr(2));
      for (std::string op; std::getline(l, op, ';');) ops.push_back(op);
      build(&ops);
      built = true;
      continue;
    }
    if (!built) {
      build(nullptr);
      built = true;
    }
    std::string letter;
    int mult = 0, np_expected = 0, na_expected = 0;
    vdl::atoms::Vec3R x0{};
    s >> letter >> mult >> np_expected >> na_expected >> x0[0] >> x0[1] >> x0[2];
    int32_t m = 0;
    std::vector<vdl::atoms::Vec3R> orbit;
    vdl::symmetry::Get_Orbit(x0, g, m, orbit);
    EXPECT_EQ(m, mult) << hall << " " << letter;
    for (const auto& x : orbit) {
      ++sites;
      const std::string where = hall + " " + letter + " at " + std::to_string(x[0]) + "," +
                                std::to_string(x[1]) + "," + std::to_string(x[2]);
      visit({&g, where, np_expected, na_expected, x});
      if (::testing::Test::HasFatalFailure()) return {groups, sites};
    }
  }
  return {groups, sites};
}

}  // namespace refcodes_test
