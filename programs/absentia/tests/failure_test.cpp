// A job file that is empty or cannot be read, and a run without
// reflections, end the session in error, said on the screen as well as in
// its box, and write no report.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

// Hands a table of broken thpp jobs to a shared checker, which gets the program's path and the
// example folder along with the rows. Each row starts from the example's own files and spoils one
// input: the job file in the first three rows, the reflection list in the last two. The arguments,
// the script and the expected status 1 are the same throughout, so the rows differ only in their
// files and in the message looked for.
TEST(Absentia_Failures, EachIsSaidAndEndsInError) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/absentia";
  // A row's fields go by position: its name, the files taken from the example, the files written
  // with the text given, a list left empty here, the arguments, the exit status, the message, and
  // the report that must not appear. A file to be spoiled is left out of the first list: "missing
  // reflections" names thpp.hkl in neither list, while "empty reflections" writes it with no text.
  // Writing thpp.vdf/x makes thpp.vdf a folder, so it exists but cannot be read as a job file.
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"empty job file",
                                     {"run_thpp.txt"},
                                     {{"thpp.vdf", ""}},
                                     {},
                                     {"thpp", "-scripted", "-script=run_thpp.txt"},
                                     1,
                                     "The job file thpp.vdf is empty",
                                     {"thpp.spg"}},
                                    {"unreadable job file",
                                     {"run_thpp.txt"},
                                     {{"thpp.vdf/x", ""}},
                                     {},
                                     {"thpp", "-scripted", "-script=run_thpp.txt"},
                                     1,
                                     "Error opening the file: thpp.vdf",
                                     {"thpp.spg"}},
                                    // A run that cannot go (no cell, no reflections) ends the
                                    // session in error too.
                                    {"no cell",
                                     {"run_thpp.txt", "thpp.hkl"},
                                     {{"thpp.vdf", "TITL thpp\nFILE thpp.hkl\nSYST M\n"}},
                                     {},
                                     {"thpp", "-scripted", "-script=run_thpp.txt"},
                                     1,
                                     "Bad Cell Parameters!",
                                     {"thpp.spg"}},
                                    {"empty reflections",
                                     {"run_thpp.txt", "thpp.vdf"},
                                     {{"thpp.hkl", ""}},
                                     {},
                                     {"thpp", "-scripted", "-script=run_thpp.txt"},
                                     1,
                                     "The reflection file thpp.hkl holds no reflection: it is empty",
                                     {"thpp.spg"}},
                                    {"missing reflections",
                                     {"run_thpp.txt", "thpp.vdf"},
                                     {},
                                     {},
                                     {"thpp", "-scripted", "-script=run_thpp.txt"},
                                     1,
                                     "Sorry, not found the reflection file thpp.hkl",
                                     {"thpp.spg"}},
                                });
}
