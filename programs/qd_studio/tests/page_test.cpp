// The keywords of the viewer file on the program's page are the ones the
// scene's reader takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/page_keywords.hpp"
#include "viewer/scene/load.hpp"

TEST(Studio_Page, ShowsTheKeywordsOfTheViewerFile) {
  const std::filesystem::path page = std::filesystem::path(QS_SOURCE_DIR) / "docs/qd_studio.md";
  fixture::Expect_Page_Shows_Keywords(page, "### Every line", viewer::scene::Line_Keywords());
  fixture::Expect_Page_Shows_Keywords(page, "### In a magnetic block", viewer::scene::Block_Keywords());
}
