// A job name with a blank names its control file whole; a listing its
// owner made read-only is kept, and the run says so and ends in error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

namespace {

// Takes the example's thpp.red and thpp.hkl and runs the program on altered copies through one
// table of failure cases. Replaced edits the control text in memory, and the table writes each
// altered text under the name a row gives it, so the example folder itself keeps its bytes. It
// changes the first match alone and hands the text back as it came when there is none, so a row
// built with it needs the exact wording "OUTFIL thpp" in the example.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST(Redux_Failures, JobNamesAndProtectedOutputs) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/redux";
  // Read once and shared by the rows. Those that expect success or a missing output code must
  // differ from a working job in one respect only, or their message could come from another cause.
  const std::string control = fixture::File_Bytes(ex / "thpp.red");
  // The two OUTFIL rows expect the same message: a keyword with nothing after it and one followed
  // by blanks both count as missing, and neither may leave files called just .out, .int or .rej.
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"blank in the job name",
                                     {"thpp.hkl"},
                                     {{"my thpp.red", control}},
                                     {},
                                     {"my thpp"},
                                     0,
                                     "Program finished O.K."},
                                    {"protected listing",
                                     {"thpp.red", "thpp.hkl"},
                                     {{"thpp.out", "mine\n"}},
                                     {"thpp.out"},
                                     {"thpp"},
                                     1,
                                     "thpp.out cannot be created: permission denied"},
                                    // An empty output code would name hidden files.
                                    {"empty OUTFIL",
                                     {"thpp.hkl"},
                                     {{"thpp.red", Replaced(control, "OUTFIL thpp", "OUTFIL")}},
                                     {},
                                     {"thpp"},
                                     1,
                                     "line 3, OUTFIL: the code of the output files is missing",
                                     {".out", ".int", ".rej"}},
                                    {"blank OUTFIL",
                                     {"thpp.hkl"},
                                     {{"blank.red", Replaced(control, "OUTFIL thpp", "OUTFIL    ")}},
                                     {},
                                     {"blank"},
                                     1,
                                     "line 3, OUTFIL: the code of the output files is missing",
                                     {".out", ".int", ".rej"}},
                                });
}
