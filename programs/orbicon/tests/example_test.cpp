// examples/orbicon: the scripted session runs to the end and shows the
// results its README names.
#include <gtest/gtest.h>

#include <string>

#include "orbicon_run.hpp"

namespace {

using namespace orbicon_run;

TEST(Example, OrbiconSessionShowsItsResults) {
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(dir, Bytes(fs::path(QS_SOURCE_DIR) / "examples/orbicon/session.txt"));
  EXPECT_EQ(r.status, 0);
  for (const char* line :
       {"      6/mmm          6/mmm             6/mmm          6/mmm",
        " This reflexion IS a Systematic Absence", " This reflexion IS NOT a Systematic Absence",
        "      Multiplicity of reflection:    1   1   1 :      8",
        " Multiplicity:    8     Occupancy(SHELX/Quandrel) proportional to:  0.0417",
        "     Angle: 120.00000 degrees  or  180-Angle:  60.00000",
        "         1   0   0         0   1   0         0   0   1", "                 Name: Iron        ",
        " => Press <enter> to close the program ..."})
    EXPECT_NE(r.screen.find(line), std::string::npos) << line;
  fs::remove_all(dir);
}

// The session saved by a Windows editor (a byte-order mark, CR LF line
// ends) is the same session: every answer, the first one included.
TEST(Example, AnswersSavedOnWindowsGiveTheSameSession) {
  const std::string plain = Bytes(fs::path(QS_SOURCE_DIR) / "examples/orbicon/session.txt");
  std::string windows = "\xEF\xBB\xBF";
  for (char c : plain) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const fs::path dir = Fresh_Folder();
  const Run_Result a = Run_With(dir, plain);
  const Run_Result b = Run_With(dir, windows);
  EXPECT_EQ(b.status, a.status);
  EXPECT_EQ(b.screen, a.screen);
  fs::remove_all(dir);
}

}  // namespace
