// The directives of the control file on the program's page are the ones
// its reader takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "maps/map_files/control.hpp"
#include "platform/records/testing/page_keywords.hpp"

TEST(Densyn_Keywords, ThePageShowsTheReadersTable) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/densyn.md",
                                      "## The control file", maps::map_files::Control_Directives());
}
