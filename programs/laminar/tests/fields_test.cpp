// The layer file as its authors may write it: each number of the streak job
// written with a decimal comma, as a word, as "?", nan or infinity refused
// naming its line, with a plus sign read as without; the file with a
// byte-order mark and Windows line ends read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/records/testing/field_table.hpp"
#include "platform/records/testing/line_table.hpp"

namespace {

const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                QS_SOURCE_DIR "/examples/laminar_zns",
                                {"zns_streak.lmnr"},
                                "",
                                {"zns_streak.dat", "zns_streak.out"},
                                {"CPU-time"},
                                fixture::field_table::With_Nul_Form()};

TEST(Laminar_Fields, EveryNumberOfTheLayerFileIsReadAsWritten) {
  const std::string f = "zns_streak.lmnr";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 7, 2},     // WAVELENGTH
                                               {f, 8, 2},     // PSEUDO-VOIGT u
                                               {f, 9, 1},     // its code
                                               {f, 12, 2},    // CELL a
                                               {f, 12, 5},    // CELL gamma
                                               {f, 15, 2},    // NLAYERS
                                               {f, 20, 4},    // ATOM x
                                               {f, 20, 7},    // ATOM Biso
                                               {f, 20, 8},    // ATOM occupancy
                                               {f, 22, 6},    // ATOM z as a fraction
                                               {f, 21, 5},    // the atom's code
                                               {f, 32, 2},    // LT probability
                                               {f, 32, 3},    // LT shift as a fraction
                                               {f, 43, 5},    // STREAK l from
                                               {f, 43, 7}});  // STREAK step
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f});
}

// A keyword that sets one thing in its section, a section head or a layer,
// written twice in any layer file of the examples, is refused naming both
// lines: the second replaced the first.
TEST(Laminar_Fields, AKeywordGivenTwiceIsRefused) {
  const std::vector<std::string> once = {"RADIATION", "WAVELENGTH", "PSEUDO-VOIGT", "CELL",     "NLAYERS",
                                         "LAYER",     "LSYM",       "RECURSIVE",    "EXPLICIT", "STREAK",
                                         "POWDER",    "SADP",       "FILE",         "STACKING"};
  for (const char* job : {"examples/laminar_zns/zns_streak.lmnr", "examples/laminar_zns/zns_powder.lmnr",
                          "examples/laminar_zns/zns_sadp.lmnr", "examples/laminar_refine/zns_fault10.lmnr",
                          "examples/laminar_refine/zns_refine.lmnr"}) {
    const std::filesystem::path path = std::filesystem::path(QS_SOURCE_DIR) / job;
    const fixture::Field_Job run = {QS_PROGRAM_PATH, path.parent_path(), {path.filename().string()}, "", {}};
    const std::vector<fixture::Line_Spot> spots = fixture::Lines_Beginning(run, path.filename().string(),
                                                                           once);
    ASSERT_GE(spots.size(), 8u) << job;
    fixture::Expect_Repeated_Lines_Refused(run, spots);
  }
}

// Every line of refinement codes of the instrumental and structural
// sections of the examples' layer files (the layers' and transitions'
// sections read theirs in loops of their own, not covered): given twice,
// the second stands where a keyword does and is refused naming both lines;
// a code past 1000000 (no parameter's number) is refused naming its line
// and field.
TEST(Laminar_Fields, CodeLinesGivenTwiceOrPastTheirRangeAreRefused) {
  namespace ft = fixture::field_table;
  for (const char* job : {"examples/laminar_zns/zns_streak.lmnr", "examples/laminar_zns/zns_powder.lmnr",
                          "examples/laminar_refine/zns_fault10.lmnr"}) {
    const std::filesystem::path path = std::filesystem::path(QS_SOURCE_DIR) / job;
    const std::string file = path.filename().string();
    const fixture::Field_Job run = {QS_PROGRAM_PATH, path.parent_path(), {file}, "", {}};
    const std::vector<std::string> lines = ft::Lines_Of(ft::Text_Of(path));
    std::vector<fixture::Line_Spot> spots;
    for (std::size_t i = 0; i < lines.size() && lines[i].rfind("LAYER", 0) != 0; ++i) {
      const std::size_t at = lines[i].find_first_not_of(" \t");
      if (at != std::string::npos && std::isdigit(static_cast<unsigned char>(lines[i][at])) != 0)
        spots.push_back({file, static_cast<int>(i + 1)});
    }
    ASSERT_GE(spots.size(), 2u) << job;
    fixture::Expect_Repeated_Lines_Refused(run, spots);
    for (const fixture::Line_Spot& s : spots) {
      const std::string& line = lines[static_cast<std::size_t>(s.line - 1)];
      const std::size_t at = line.find_first_not_of(" \t");
      const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
      fixture::Expect_Line_Forms_Refused(
          run, s, {{line.substr(0, at) + "99999999999" + line.substr(end), "field 1, '99999999999'"}});
    }
  }
}

}  // namespace
