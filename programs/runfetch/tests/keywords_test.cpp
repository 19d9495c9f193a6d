// The options on the program's page are the ones its command line takes,
// both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/page_keywords.hpp"
#include "runfetch/options/options.hpp"

TEST(Runfetch_Keywords, ThePageShowsTheOptionsTable) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/runfetch.md", "## Options",
                                      runfetch::options::Option_Words());
}
