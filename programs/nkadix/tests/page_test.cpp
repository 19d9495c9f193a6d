// The menu commands and the buttons of the main dialog on the program's
// page are the ones of its window, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/pages/ids.hpp"
#include "editor/pages/resources.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/testing/page_menus.hpp"

TEST(Nkadix_Page, ShowsTheMenusAndTheMainButtons) {
  const std::filesystem::path page = std::filesystem::path(QS_SOURCE_DIR) / "docs/nkadix.md";
  const kit::Resource_Table& table = editor::pages::Editor_Resources();
  fixture::Expect_Page_Shows_Menus(page, "### Menus", table);
  const kit::Dialog_Resource* main = nullptr;
  for (const kit::Dialog_Resource& d : table.dialogs)
    if (d.id == editor::pages::Dlg_Main) main = &d;
  ASSERT_NE(main, nullptr);
  fixture::Expect_Page_Shows_Buttons(page, "### The main dialog", *main);
}
