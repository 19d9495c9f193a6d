// The keywords gmodalis reads and writes in a modalis job are those its
// page shows, both ways, and each is one modalis takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "gmodalis/job/job.hpp"
#include "modalis/analysis/analysis.hpp"
#include "platform/records/testing/page_keywords.hpp"

TEST(Gmodalis_Page, ShowsTheKeywordsOfTheJobModalisTakes) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/gmodalis.md",
                                      "## The keywords gmodalis edits", gmodalis::job::Job_Keywords());
  const auto modalis = modalis::analysis::Input_Keywords();
  for (const std::string_view word : gmodalis::job::Job_Keywords())
    EXPECT_NE(std::find(modalis.begin(), modalis.end(), word), modalis.end())
        << "modalis does not take " << word;
}
