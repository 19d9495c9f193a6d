// The keywords of the job and electron-diffraction files and the menu
// commands on the program's page are the ones the program takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "orbilat/gui/gui.hpp"
#include "orbilat/job/job.hpp"
#include "platform/kit/testing/page_menus.hpp"
#include "platform/records/testing/page_keywords.hpp"

namespace {

const std::filesystem::path Page = std::filesystem::path(QS_SOURCE_DIR) / "docs/orbilat.md";

}  // namespace

TEST(Orbilat_Page, ShowsTheKeywordsAndTheMenus) {
  fixture::Expect_Page_Shows_Keywords(Page, "## Keywords", orbilat::job::Job_File_Keywords());
  fixture::Expect_Page_Shows_Keywords(Page, "## The electron-diffraction file",
                                      orbilat::job::ED_Block_Keywords());
  fixture::Expect_Page_Shows_Menus(Page, "## Menus", orbilat::gui::Orbilat_Resources());
}
