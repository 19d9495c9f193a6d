// The job keywords on the program's page are the ones its reader takes,
// both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/page_keywords.hpp"
#include "valenz/run/run.hpp"

TEST(Valenz_Keywords, ThePageShowsTheReadersTable) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/valenz.md", "## Keywords",
                                      valenz::run::Job_Keywords());
}
