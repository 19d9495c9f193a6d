#include "vdl/magnetic/propagation_k_listing.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/symmetry/builder.hpp"

namespace mag = vdl::magnetic;

namespace {

std::vector<std::string> Listing(const char* symbol, mag::Vec3R k) {
  vdl::symmetry::Space_Group g;
  vdl::symmetry::Set_SpaceGroup(symbol, g);
  mag::Group_k gk;
  mag::Set_Group_k(k, g, gk, true);
  return fixture::Capture([&](int u) { mag::Write_Propagation_Vector_Group(gk, u); });
}

// k = 0 in Pnma (one arm, equivalent to -k), the X point of Fm-3m (a star of
// three arms) and a general k in the acentric P 21 21 21 (the warning).
TEST(PropagationVectorListing, ThreeGroupsAsLaidOut) {
  std::vector<std::string> all;
  for (auto [symbol, k] : {std::pair{"P n m a", mag::Vec3R{0.0f, 0.0f, 0.0f}},
                           std::pair{"F m -3 m", mag::Vec3R{1.0f, 0.0f, 0.0f}},
                           std::pair{"P 21 21 21", mag::Vec3R{0.25f, 0.0f, 0.1f}}}) {
    const std::vector<std::string> lines = Listing(symbol, k);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  std::ifstream in(std::string(QS_TEST_DATA) + "/propagation_k_listing.txt");
  std::vector<std::string> golden;
  for (std::string l; std::getline(in, l);) golden.push_back(l);
  EXPECT_EQ(all, golden);
}

}  // namespace
