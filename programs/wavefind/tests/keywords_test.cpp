// The keywords of the satellite file on the program's page are the ones its
// reader takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/page_keywords.hpp"
#include "wavefind/search/search.hpp"

TEST(Wavefind_Keywords, ThePageShowsTheReadersTable) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/wavefind.md",
                                      "## Keywords", wavefind::search::Sat_File_Keywords());
}
