// The control file a run rewrites is a fixed point: every control file of
// the examples and of the test data, run with nothing refined, is rewritten
// so that a second run rewrites it byte for byte the same, with no value
// written as asterisks. (A global search, run short, moves its parameters:
// its rewrite is only read again.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "example_runs.hpp"
#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using example_runs::Control;
using qd2k_job::Bytes;

// One run of the control file text; the file it wrote (job.new when the run
// put its values there), empty when it failed.
std::string Rewrite(const fs::path& dir, const std::string& pcr) {
  const int rc = example_runs::Run_Job(dir, pcr);
  EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
  if (rc != 0) return "";
  return fs::exists(dir / "job.new") ? Bytes(dir / "job.new") : Bytes(dir / "job.pcr");
}

class Pcr_Rewrite : public ::testing::TestWithParam<Control> {};

TEST_P(Pcr_Rewrite, SecondRewriteIsTheFirst) {
  const Control& c = GetParam();
  const fs::path dir = example_runs::Folder_For(c, "qd2k_rewrite_");
  std::string pcr = example_runs::Nothing_Refined(Bytes(example_runs::Source / c.pcr));
  const bool search = example_runs::Global_Search(pcr);
  if (search) pcr = example_runs::Short_Search(pcr);
  const std::string first = Rewrite(dir, pcr);
  ASSERT_FALSE(first.empty());
  for (const std::string& l : qd2k_job::Lines(first))
    EXPECT_TRUE(l.empty() || l[0] == '!' || l.find("**") == std::string::npos) << l;
  const std::string second = Rewrite(dir, first);
  ASSERT_FALSE(second.empty());
  // A search moves its parameters: its rewrite is read again, not the same.
  if (!search) {
    // Every value reads back as written: the lines of values are the same.
    // The results of the run in the comments are too, unless the file held
    // values with more digits than their columns (the first rewrite rounds
    // them, and the results follow): then the next rewrite is the same.
    const std::vector<std::string> a = qd2k_job::Lines(first), b = qd2k_job::Lines(second);
    ASSERT_EQ(a.size(), b.size()) << second;
    bool results_moved = false;
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (!a[k].empty() && a[k][0] == '!' && b[k] != a[k]) {
        results_moved = true;
        continue;
      }
      EXPECT_EQ(b[k], a[k]) << "line " << k + 1;
    }
    if (results_moved) {
      EXPECT_EQ(Rewrite(dir, second), second);
    }
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Every_Control_File, Pcr_Rewrite, ::testing::ValuesIn(example_runs::Controls()),
                         [](const ::testing::TestParamInfo<Control>& i) {
                           return example_runs::Name_Of(i.param);
                         });

}  // namespace
