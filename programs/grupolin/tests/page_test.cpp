// The buttons of the dialog on the program's page are the ones of its
// window, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "grupolin/gui/gui.hpp"
#include "platform/kit/testing/page_menus.hpp"

TEST(Grupolin_Page, ShowsTheButtonsOfTheDialog) {
  for (const kit::Dialog_Resource& d : grupolin::gui::Grupolin_Resources().dialogs)
    if (d.id == grupolin::gui::Dialog_Main)
      fixture::Expect_Page_Shows_Buttons(std::filesystem::path(QS_SOURCE_DIR) / "docs/grupolin.md",
                                         "## The dialog", d);
}
