// The buttons of the dialog on the program's page are the ones of its
// window, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "gyranto/gui/gui.hpp"
#include "platform/kit/testing/page_menus.hpp"

TEST(Gyranto_Page, ShowsTheButtonsOfTheDialog) {
  for (const kit::Dialog_Resource& d : gyranto::gui::Gyranto_Resources().dialogs)
    if (d.id == gyranto::gui::Dialog_Main)
      fixture::Expect_Page_Shows_Buttons(std::filesystem::path(QS_SOURCE_DIR) / "docs/gyranto.md",
                                         "## The dialog", d);
}
