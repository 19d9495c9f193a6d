// The job and reflection files of the example as their authors may write
// them: each number of the job file and of a reflection written with a
// decimal comma, as a word, as "?", nan or infinity refused naming its
// line, with a plus sign read as without. A reflection that does not read
// is never taken for the end of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/field_table.hpp"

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
  const std::string text = ft::Text_Of(Job.data / "thpp.hkl");
  const ft::Outcome clean = ft::Run(Job, {});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  // The text with the columns [from, from + width) of line (1-based) holding
  // value, right-justified.
  const auto with = [&](int line, std::size_t from, std::size_t width, const std::string& value) {
    std::vector<std::string> lines = ft::Lines_Of(text);
    std::string& l = lines[static_cast<std::size_t>(line - 1)];
    l.replace(from, width, std::string(width - value.size(), ' ') + value);
    return ft::Joined(lines);
  };
  const struct {
    int line;
    std::size_t from, width;
    const char* what;
  } fields[] = {
      {2, 4, 4, "k"},    {2, 12, 8, "intensity"},    {2, 20, 8, "sigma"},
      {7000, 8, 4, "l"}, {7000, 12, 8, "intensity"}, {14205, 20, 8, "sigma of the last reflection"}};
  for (const auto& f : fields) {
    const std::string value = ft::Trimmed(
        ft::Lines_Of(text)[static_cast<std::size_t>(f.line - 1)].substr(f.from, f.width));
    for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
      SCOPED_TRACE("line " + std::to_string(f.line) + ", " + f.what + " written " + bad);
      const ft::Outcome o = ft::Run(Job, {{"thpp.hkl", with(f.line, f.from, f.width, bad)}});
      EXPECT_NE(o.status, 0) << o.screen;
      EXPECT_TRUE(ft::Names_Line(o.screen, f.line)) << o.screen;
    }
    if (value[0] == '-') continue;
    SCOPED_TRACE("line " + std::to_string(f.line) + ", " + f.what + ": +" + value);
    const ft::Outcome o = ft::Run(Job, {{"thpp.hkl", with(f.line, f.from, f.width, "+" + value)}});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(o.results, clean.results);
  }
  // Closing text after the list ends it, as before.
  const ft::Outcome closing = ft::Run(Job, {{"thpp.hkl", text + "end of the data\n"}});
  EXPECT_EQ(closing.status, 0) << closing.screen;
  EXPECT_EQ(closing.results, clean.results);
}

}  // namespace
