// The keywords of the job file and of its conditions block on the
// program's page are the ones its readers take, both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "nanopair/fit/refine.hpp"
#include "nanopair/job/job_file.hpp"
#include "platform/records/testing/page_keywords.hpp"

TEST(Nanopair_Keywords, ThePageShowsTheReadersTables) {
  const std::filesystem::path page = std::filesystem::path(QS_SOURCE_DIR) / "docs/nanopair.md";
  std::vector<std::string_view> job(nanopair::job::Job_Keywords().begin(),
                                    nanopair::job::Job_Keywords().end());
  job.insert(job.end(), nanopair::job::Job_Keyword_Starts().begin(),
             nanopair::job::Job_Keyword_Starts().end());
  fixture::Expect_Page_Shows_Keywords(page, "## Keywords", job);
  fixture::Expect_Page_Shows_Keywords(page, "## The LSQ_CONDITIONS block", nanopair::fit::Condition_Words());
}
