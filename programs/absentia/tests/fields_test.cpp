// The job and reflection files of the example as their authors may write
// them: each number of the job file and of a reflection written with a
// decimal comma, as a word, as "?", nan or infinity refused naming its
// line, with a plus sign read as without. A reflection that does not read,
// or a blank line before more reflections, is never taken for the end of
// the list nor for a reflection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/field_table.hpp"
#include "platform/records/testing/line_table.hpp"

namespace {

namespace ft = fixture::field_table;

const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                QS_SOURCE_DIR "/examples/absentia",
                                {"thpp", "-scripted", "-script=run_thpp.txt"},
                                "",
                                {"thpp.spg"},
                                {"Date", "Time", "CPU"}};

TEST(Absentia_Fields, EveryNumberOfTheJobFileIsReadAsWritten) {
  const fixture::Field_Job& job = Job;
  const std::string f = "thpp.vdf";
  fixture::Expect_Fields_Read_As_Written(job, {{f, 5, 2},    // NSIG
                                               {f, 6, 2},    // THRE
                                               {f, 7, 2},    // HKL_ layout
                                               {f, 8, 2},    // CELL a
                                               {f, 8, 6},    // CELL beta
                                               {f, 8, 7}});  // CELL gamma
}

// The reflections are in columns (3I4,2F8.2): each value is written in its
// own columns, a plus sign in the blank before it.
TEST(Absentia_Fields, EveryNumberOfAReflectionIsReadAsWritten) {
  const std::string f = "thpp.hkl";
  fixture::Expect_Columns_Read_As_Written(Job, {{f, 2, 4, 4},         // k
                                                {f, 2, 12, 8},        // intensity
                                                {f, 2, 20, 8},        // sigma
                                                {f, 7000, 8, 4},      // l
                                                {f, 7000, 12, 8},     // intensity amid the list
                                                {f, 14205, 20, 8}});  // the last reflection's sigma
  const std::string text = ft::Text_Of(Job.data / f);
  const ft::Outcome clean = ft::Run(Job, {});
  // Closing text after the list ends it, as before.
  const ft::Outcome closing = ft::Run(Job, {{"thpp.hkl", text + "end of the data\n"}});
  EXPECT_EQ(closing.status, 0) << closing.screen;
  EXPECT_EQ(closing.results, clean.results);
}

// Fixed columns read a blank line as zeros: before the first reflection or
// amid the list it is refused by its line, never the reflection 0 0 0.
TEST(Absentia_Fields, ABlankLineAmongTheReflectionsIsRefused) {
  fixture::Expect_Blank_Lines_Passed_Or_Refused(Job, {{"thpp.hkl", 1}, {"thpp.hkl", 7000}});
}

// Every keyword of the job sets one thing: written twice it is refused
// naming both lines, never the second taken over the first.
TEST(Absentia_Fields, AKeywordGivenTwiceIsRefused) {
  std::vector<fixture::Line_Spot> spots;
  for (int line = 1; line <= 8; ++line) spots.push_back({"thpp.vdf", line});
  fixture::Expect_Repeated_Lines_Refused(Job, spots);
}

}  // namespace
