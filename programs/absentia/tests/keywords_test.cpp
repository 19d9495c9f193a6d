// The keywords of the job file on the program's page are the ones its
// reader takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "absentia/model/model.hpp"
#include "platform/records/testing/page_keywords.hpp"

TEST(Absentia_Keywords, ThePageShowsTheReadersTable) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/absentia.md",
                                      "## Keywords", absentia::model::Job_Keywords());
}
