// The lines of a Laue pattern (Uni = 10) that are refused, each at its
// line (the lines read are checked with the writer's round trip).
#include <gtest/gtest.h>

#include "qd/run_state/run_state.hpp"
#include "reader_fixture.hpp"
#include "vdl/strings/findfmt.hpp"

namespace {

namespace fmt = vdl::strings;

// The sixteenth of the nineteen fields is the Uni column; the 10 there is what makes the pattern a
// Laue one.
const std::string Job_Uni_10 = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0  10   0   0   0";

std::vector<std::string> Laue_Lines(const std::string& set, const std::string& vary, const std::string& fix,
                                    const std::vector<std::string>& spectrum) {
  std::vector<std::string> v = {set, "laue1.int", "# the second set", "laue2.int"};
  // An empty vary or fix adds no line at all, so what follows moves up by one.
  if (!vary.empty()) v.push_back(vary);
  if (!fix.empty()) v.push_back(fix);
  v.insert(v.end(), spectrum.begin(), spectrum.end());
  for (const char* l :
       {"0.5 0.25 0.125 0.0625", "11.0 0.0 0.0 21.0", "1 2 3 4 5 6", "7 8 9 10 11 12", "13 14 15 16 17 18",
        "19 20 21 22 23 24", "0.5 0.5 0.5 0.5 0.5 0.5", "0.5 0.5 0.5 0.5 0.5 0.5"})
    v.push_back(l);
  return v;
}

// The listed reflection files are supplied with empty text, so only their presence matters.
// Leaving laue2.int out is how the missing-file case is made.
void Read_Laue(const std::vector<std::string>& lines,
               const std::vector<std::string>& files = {"laue1.int", "laue2.int"}) {
  std::vector<std::pair<std::string, std::string>> other;
  for (const std::string& f : files) other.emplace_back(f, "");
  fixture::Read_Text(
      fixture::Edited(fixture::Fixture_Text("pbso4_single.pcr"), {{4, 1, {Job_Uni_10}}, {10, 1, lines}}),
      {"neutron.dat"}, other);
}

TEST(Laue, RefusedLinesNameTheirLine) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> files;
    const char* message;
    int line;
  } cases[] = {
      {"missing reflection file",
       Laue_Lines("   2   0   0   0   0.05  0.80  0.0", "", "", {}),
       {"laue1.int"},
       " The LAUE reflection file: laue2.int does not exist! -> Pattern#  1",
       13},
      {"more histogram points than slots",
       Laue_Lines("   2 261   0   0   0.05  0.80  0.0", "", "", {}),
       {"laue1.int", "laue2.int"},
       " Too many points of the incident-spectrum histogram (261), at most 260 -> Pattern#  1",
       13},
      {"fluxes fixed from number 0",
       Laue_Lines("   2   0   0   0   0.05  0.80  0.0", "", "FIX flux_0", {}),
       {"laue1.int", "laue2.int"},
       " The number of flux_0 is outside 1..260 -> Pattern#  1",
       14},
      {"more sets than names: the first line that names no file",
       Laue_Lines("2000000000   0   0   0   0.05  0.80  0.0", "", "", {}),
       {"laue1.int", "laue2.int"},
       " The LAUE reflection file: 0.5 0.25 0.125 0.0625 does not exist! -> Pattern#  1",
       14},
      {"the Chebyshev band's bounds the other way round",
       Laue_Lines("   2   1   0   0   0.05  0.80  0.0", "", "", {"2.0 0.8 1.3"}),
       {"laue1.int", "laue2.int"},
       " Lambda_max (field 2), 0.8, is not past Lambda_min (field 1), 2. -> Pattern#  1",
       14},
      {"the Chebyshev band's normalisation outside it",
       Laue_Lines("   2   1   0   0   0.05  0.80  0.0", "", "", {"0.8 2.0 2.5"}),
       {"laue1.int", "laue2.int"},
       " Lambda_norm (field 3), 2.5, lies outside Lambda_min to Lambda_max (fields 1 and 2) -> Pattern#  1",
       14},
      {"absorption terms past twelve",
       Laue_Lines("   2   0   1   0   0.05  0.80  0.0", "VARY abs_13", "", {}),
       {"laue1.int", "laue2.int"},
       " The number of abs_13 is outside 0..12 -> Pattern#  1",
       20},
  };
  // Each reading must leave its own error, first message and line behind, as these are globals
  // shared by the cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Read_Laue(c.lines, c.files);
    EXPECT_EQ(fmt::FindFMT_Error, 100);
    EXPECT_EQ(fmt::FindFMT_Message.lines[0], c.message);
    EXPECT_EQ(fmt::FindFMT_Line, c.line);
  }
}

}  // namespace
