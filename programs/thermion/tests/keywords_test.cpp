// The directives of the job file and the names of the cost terms on the
// program's page are the ones its readers take, both ways; a directive
// read by its first letters (FIXED) is no misspelling.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/page_keywords.hpp"
#include "thermion/run/costs.hpp"
#include "thermion/run/driver.hpp"
#include "vdl/strings/values.hpp"

namespace {

const std::filesystem::path Page = std::filesystem::path(QS_SOURCE_DIR) / "docs/thermion.md";

}  // namespace

TEST(Thermion_Keywords, ThePageShowsTheReadersTables) {
  fixture::Expect_Page_Shows_Keywords(Page, "## Keywords", thermion::run::Job_File_Keywords());
  fixture::Expect_Page_Shows_Keywords(Page, "## Cost functions", thermion::run::Cost_Term_Words());
}

// The directives the readers know by their first four letters, written in
// full, are taken as written, not refused as misspellings of the table's.
TEST(Thermion_Keywords, DirectivesWrittenInFullAreNoMisspellings) {
  for (const char* word : {"FIXED", "FIXE", "EQUAL", "COORDINATION", "RADIATION", "HKL-OBS"})
    EXPECT_EQ(vdl::strings::Near_Keyword(word, thermion::run::Job_File_Keywords()), "") << word;
  EXPECT_EQ(vdl::strings::Near_Keyword("HKL_OBS", thermion::run::Job_File_Keywords()), "HKL-OBS");
}
