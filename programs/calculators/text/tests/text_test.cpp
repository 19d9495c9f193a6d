// The calculators' listing text: trimmed additions and the cut at capacity.
#include "calculators/text/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ct = calculators::text;

TEST(Output_Text, AdditionsAreTrimmedAndTheCapacityCuts) {
  ct::Clear_Output();
  ct::Add_Text("Setting: a,b,c   ");
  ct::Add_Text("   x");  // leading blanks stay
  ct::Add_Break();
  ct::Add_Line("line two    ");
  EXPECT_EQ(ct::Output_Text, "Setting: a,b,c   x\r\nline two\r\n");
  ct::Add_Text("   ");
  EXPECT_EQ(ct::Shown_Text(), "Setting: a,b,c   x\r\nline two\r\n");

  ct::Clear_Output();
  const std::string line(99, 'x');
  for (int i = 0; i < 700; ++i) ct::Add_Line(line);
  EXPECT_EQ(ct::Output_Text.size(), ct::Output_Capacity);
  EXPECT_EQ(ct::Output_Text.substr(0, 102), line + "\r\n" + "x");
}

}  // namespace
