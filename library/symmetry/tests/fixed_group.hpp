#pragma once
// Test helper: a group built from its complete operator list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vdl/symmetry/builder.hpp"

namespace vdl::symmetry {

inline Space_Group Fixed(const std::vector<std::string>& ops) {
  Space_Group g;
  Set_SpaceGroup("", g, ops, static_cast<int32_t>(ops.size()), "FIX");
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  return g;
}

}  // namespace vdl::symmetry
