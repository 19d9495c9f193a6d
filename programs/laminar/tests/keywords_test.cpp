// The keywords of each section of the input file on the program's page are
// the ones its readers take, both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "laminar/input/input.hpp"
#include "platform/records/testing/page_keywords.hpp"

TEST(Laminar_Keywords, ThePageShowsEachSectionsTable) {
  const std::filesystem::path page = std::filesystem::path(QS_SOURCE_DIR) / "docs/laminar.md";
  for (const char* head :
       {"INSTRUMENTAL", "STRUCTURAL", "LAYER", "STACKING", "TRANSITIONS", "CALCULATION", "EXPERIMENTAL"}) {
    SCOPED_TRACE(head);
    fixture::Expect_Page_Shows_Keywords(page, std::string("### ") + head,
                                        laminar::input::Section_Keywords(head));
  }
}
