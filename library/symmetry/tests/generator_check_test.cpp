/*
 * Checks how a generator text is accepted or refused, and the label that is returned for an
 * accepted one. Refusals are read from the shared error message.
 */
#include "vdl/symmetry/generator_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "vdl/symmetry/state.hpp"

namespace vdl::symmetry {
namespace {

TEST(Generator_Check, LabelsOfPassingGenerators) {
  // The label follows the matrix, not the translation: "y,-x,z+1/4" is reported as "4 or 41,42..."
  // without choosing among them.
  const std::pair<const char*, const char*> cases[] = {
      {"x,y,z", "1"},
      {"-x,-y,-z", "-1"},
      {"y,-x,z+1/4", "4 or 41,42..."},
      {"1/2-x,y,z", "m or g"},
      {"x+y,y,z", "1"},  // only integrality and the determinant are tested
      {"-x+1/2, -y, z+1/2", "2 or 21"},
      {"-y,x-y,z+1/3", "3 or 31/32"},
      {"x-y,x,z", "6 or 61,62,..."},
      {"y,-x,-z", "-4"},
  };
  for (const auto& [text, label] : cases) {
    bool ok = false;
    std::string got;
    Check_Generator(text, ok, &got);
    EXPECT_TRUE(ok) << text;
    EXPECT_FALSE(Err_Symmetry) << text;
    EXPECT_EQ(got, std::string(label) + "  [undet. loc.]") << text;
  }
}

TEST(Generator_Check, RejectedLinearParts) {
  bool ok = true;
  std::string label;
  Check_Generator("x/2,y,z", ok, &label);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Err_Symmetry_Mess, "The matrix corresponding to a generator has non-integer values!");
  // The determinants are 2 and 0. The label argument is left out here, so it is optional.
  for (const char* text : {"2x,y,z", "x,y,0"}) {
    Check_Generator(text, ok);
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(Err_Symmetry_Mess,
              "The matrix corresponding to a generator has a determinant with absolute value "
              "different of 1.0")
        << text;
  }
  // A label cell without a kind keeps what the text held.
  label = "kept";
  // rfind with position 0 tests for a prefix, so text behind the label would not fail this check.
  Check_Generator("x+y,x,z", ok, &label);  // trace 2, determinant -1
  EXPECT_EQ(label.rfind("kept  [undet. loc.]", 0), 0u);
}

}  // namespace
}  // namespace vdl::symmetry
