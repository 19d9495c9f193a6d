// The keywords of the control file and the items of its twin-law block on
// the program's page are the ones its readers take, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/page_keywords.hpp"
#include "redux/reduction/control.hpp"
#include "redux/twin/twin.hpp"

TEST(Redux_Keywords, ThePageShowsTheReadersTables) {
  const std::filesystem::path page = std::filesystem::path(QS_SOURCE_DIR) / "docs/redux.md";
  fixture::Expect_Page_Shows_Keywords(page, "## Keywords", redux::reduction::Control_File_Keywords());
  fixture::Expect_Page_Shows_Keywords(page, "## The twin-law block", redux::twin::Twin_Law_Items());
}
