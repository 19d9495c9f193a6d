// The keys of the settings file and the menu commands on the program's page
// are the ones the program takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/testing/page_menus.hpp"
#include "platform/records/testing/page_keywords.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace {

const std::filesystem::path Page = std::filesystem::path(QS_SOURCE_DIR) / "docs/qdtoolbar.md";

}  // namespace

TEST(Qdtoolbar_Page, ShowsTheSettingsKeysAndTheMenus) {
  fixture::Expect_Page_Shows_Keywords(Page, "## Keywords", qdtoolbar::toolbar::Settings_Keywords());
  fixture::Expect_Page_Shows_Menus(Page, "## Menus", qdtoolbar::gui::Resources());
}
