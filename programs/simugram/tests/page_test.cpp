// The keywords of the calculation file and the menu commands on the
// program's page are the ones the program takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/testing/page_menus.hpp"
#include "platform/records/testing/page_keywords.hpp"
#include "simugram/gui/gui.hpp"
#include "simugram/model/model.hpp"

namespace {

const std::filesystem::path Page = std::filesystem::path(QS_SOURCE_DIR) / "docs/simugram.md";

}  // namespace

TEST(Simugram_Page, ShowsTheKeywordsAndTheMenus) {
  fixture::Expect_Page_Shows_Keywords(Page, "## Keywords", simugram::model::Calc_File_Keywords());
  fixture::Expect_Page_Shows_Menus(Page, "## Menus", simugram::gui::Simugram_Resources());
}
