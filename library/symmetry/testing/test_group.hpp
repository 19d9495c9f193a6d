#pragma once
// The space group of a symbol for the tests of the modules above symmetry,
// failing the test when it cannot be built.
#include <gtest/gtest.h>

#include <string_view>

#include "vdl/symmetry/builder.hpp"

namespace symmetry_testing {

inline vdl::symmetry::Space_Group Group(std::string_view symbol, std::string_view option = "HMS") {
  vdl::symmetry::Space_Group g;
  vdl::symmetry::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, option);
  EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << symbol << ": " << vdl::symmetry::Err_Symmetry_Mess;
  return g;
}

}  // namespace symmetry_testing
