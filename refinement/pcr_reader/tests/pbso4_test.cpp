// The PbSO4 control file of the examples, in both layouts.
#include <gtest/gtest.h>

#include <fstream>

#include "reader_fixture.hpp"
#include "state_dump.hpp"

namespace {

// Only lines with # in the first column are dropped; blank lines stay and count in the comparison.
// A file that cannot be opened gives an empty list.
std::vector<std::string> Read_Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string s; std::getline(in, s);)
    if (s.rfind("#", 0) != 0) lines.push_back(s);
  return lines;
}

std::vector<std::string> Dump_Of(const std::string& fixture_name) {
  fixture::Read_Text(fixture::Fixture_Text(fixture_name));
  // EXPECT is used because the fatal ASSERT forms need a function returning void; after a failed
  // read the state is still dumped.
  EXPECT_EQ(vdl::strings::FindFMT_Error, 0) << vdl::strings::FindFMT_Message.lines[0] << "\n"
                                            << vdl::strings::FindFMT_Message.lines[1] << "\n"
                                            << vdl::strings::FindFMT_Message.lines[2] << "\n"
                                            << vdl::strings::FindFMT_Message.lines[3];
  return fixture::Dump_State();
}

TEST(PbSO4, BothLayoutsReadIntoTheCommittedState) {
  // Each call overwrites the global state, so the dumps are kept as text for comparison.
  const std::vector<std::string> multi = Dump_Of("pbso4.pcr");
  const std::vector<std::string> single = Dump_Of("pbso4_single.pcr");
  // The dump is written before any comparison, so it is available even when the expected state
  // differs.
  if (const char* out = std::getenv("PCR_DUMP_OUT")) {
    std::ofstream o(out);
    for (const auto& l : multi) o << l << "\n";
  }
  const std::vector<std::string> expected = Read_Lines(std::string(QS_TEST_DATA) + "/pbso4_state.txt");
  EXPECT_EQ(multi, expected);
  // Must be fatal, as the loop indexes single by the positions of multi.
  ASSERT_EQ(single.size(), multi.size());
  for (std::size_t k = 0; k < multi.size(); ++k) {
    if (multi[k].rfind("Single_Pattern_Layout", 0) == 0) {
      EXPECT_EQ(multi[k], "Single_Pattern_Layout = F");
      EXPECT_EQ(single[k], "Single_Pattern_Layout = T");
    } else {
      EXPECT_EQ(single[k], multi[k]);
    }
  }
}

}  // namespace
