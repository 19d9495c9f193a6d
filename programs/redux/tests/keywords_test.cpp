// The keywords of the control file on the program's page are the ones its
// reader takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/page_keywords.hpp"
#include "redux/reduction/control.hpp"

TEST(Redux_Keywords, ThePageShowsTheReadersTable) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/redux.md", "## Keywords",
                                      redux::reduction::Control_File_Keywords());
}
