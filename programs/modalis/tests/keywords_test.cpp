// The keywords of the input file on the program's page are the ones its
// reader takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "modalis/analysis/analysis.hpp"
#include "platform/records/testing/page_keywords.hpp"

TEST(Modalis_Keywords, ThePageShowsTheReadersTable) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/modalis.md", "## Keywords",
                                      modalis::analysis::Input_Keywords());
}
