// The keywords of the input file on the program's page are the ones its
// reader takes, both ways.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/page_keywords.hpp"
#include "rigidize/convert/convert.hpp"

TEST(Rigidize_Keywords, ThePageShowsTheReadersTable) {
  fixture::Expect_Page_Shows_Keywords(std::filesystem::path(QS_SOURCE_DIR) / "docs/rigidize.md",
                                      "## Keywords", rigidize::convert::Input_Keywords());
}
