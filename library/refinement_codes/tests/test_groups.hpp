#pragma once
// A space group built from its symbol for the tests, the build checked.
#include <gtest/gtest.h>

#include <string>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace refcodes_test {

inline vdl::symmetry::Space_Group Group(const std::string& symbol) {
  vdl::symmetry::Space_Group g;
  vdl::symmetry::Init_Err_Symmetry();
  vdl::symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << symbol << ": " << vdl::symmetry::Err_Symmetry_Mess;
  return g;
}

}  // namespace refcodes_test
