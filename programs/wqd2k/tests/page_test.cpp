// The menu commands on the program's page are the ones of its window, both
// ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/testing/page_menus.hpp"
#include "wqd2k/gui/resources.hpp"

TEST(Wqd2k_Page, ShowsTheMenus) {
  fixture::Expect_Page_Shows_Menus(std::filesystem::path(QS_SOURCE_DIR) / "docs/wqd2k.md", "## Menus",
                                   wqd2k::gui::Resources());
}
