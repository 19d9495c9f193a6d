/*
 * Checks the symbol derived from a list of generators, which may open with a signed lattice letter
 * such as "-F".
 */
#include "vdl/symmetry/generalized_hall.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdl::symmetry {
namespace {

std::string Symbol(std::vector<std::string> texts) {
  return Get_Generalized_Hall_Symbol(texts, static_cast<int32_t>(texts.size()));
}

// An inversion off the origin is written with its centre, half the translation: 1/2 gives 1/4. An
// empty list still yields the lattice letter P.
TEST(Generalized_Hall, Symbols) {
  EXPECT_EQ(Symbol({"-x,-y,z", "-x,y,-z"}), "P 2 2");
  EXPECT_EQ(Symbol({"x,y,z", "x+1/2,y+1/2,z+1/2", "-y,x,z"}), "I 4");
  EXPECT_EQ(Symbol({"-x,-y,z", "-x,-y,-z"}), "-P 2");
  EXPECT_EQ(Symbol({"-x,-y,z", "-x+1/2,-y+1/2,-z+1/2"}), "P 2 -1(1/4,1/4,1/4)");
  EXPECT_EQ(Symbol({"-F", "-x,-y,z+1/2", "z,x,y"}), "-F 2(0,0,1/2) 3");
  EXPECT_EQ(Symbol({"y,-x,-z", "x+1/2,-y,z+1/2", "-y,x-y,z+1/3"}), "P -4 n(1/2,0,1/2) 3(0,0,1/3)");
  EXPECT_EQ(Symbol({}), "P");
  EXPECT_EQ(Symbol({"-C"}), "-C");
}

}  // namespace
}  // namespace vdl::symmetry
