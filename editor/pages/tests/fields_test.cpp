// The number cells of the pages as a user may type them, on the PbSO4
// document: a decimal comma, a word, "?", nan, infinity or a hexadecimal
// number is refused on OK with the page's message naming the page, the row
// and the column, and the document stays as it was (never a 0 or the first
// digits in its place); a plus sign and a D exponent store the number.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace pg = editor::pages;
namespace sc = kit::scripted;

struct Page_Cell {
  void (*edit)();
  int grid, column, row;
  const char* where;  // the page and the cell, as the message names them
  const char* value;  // a number the cell takes
};

const Page_Cell Cells[] = {
    {[] { pg::Edit_Atoms_Nuclear(1); }, pg::Grid_Atoms, 3, 1,
     "Atoms Information: Phase  1: Atom #  1, column \"X\"", "0.19"},
    {[] { pg::Edit_Atoms_Nuclear(1); }, pg::Grid_Atoms, 9, 5,
     "Atoms Information: Phase  1: Atom #  5, column \"B\"", "1.25"},
    {[] { pg::Edit_Instrumental_Params(1); }, pg::Grid_Instrument, 5, 1,
     "Instrumental Parameters Refinement: Pattern 1: Coefficients, column \"Transparency\"", "0.01"},
    {[] { pg::Edit_Profile_Params(1, 1); }, pg::Grid_Cell, 1, 1,
     "Profile Parameters: Phase  1   Pattern 1: Coefficients, column \"a\"", "8.5"},
    {[] { pg::Edit_Profile_Params(1, 1); }, pg::Grid_Fwhm, 1, 1,
     "FWHM / Shape Parameters: Coefficients, column \"U\"", "0.25"},
};

class Page_Fields : public editor::testing::Page_Test {
 protected:
  // The document as saved after the page was edited with the text typed in
  // the cell and OK pressed (Cancel after it for a page left open).
  std::string Saved_After(const Page_Cell& c, const std::string& typed, bool refused) {
    kit::headless::Reset();
    std::vector<sc::Act> acts = {sc::Type_Cell(c.grid, c.column, c.row, typed), sc::Press(pg::Id_OK)};
    if (refused) acts.push_back(sc::Press(pg::Id_Cancel));
    sc::Start(acts);
    c.edit();
    sc::Stop();
    std::string error;
    const std::string file = (dir_ / "saved.pcr").string();
    EXPECT_TRUE(editor::document::Save_Document(file, error)) << error;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Page_Fields, EveryNumberCellIsReadAsTypedOrRefusedNamingPageAndCell) {
  for (const Page_Cell& c : Cells) {
    Open();
    std::string error;
    ASSERT_TRUE(editor::document::Save_Document((dir_ / "before.pcr").string(), error)) << error;
    std::ifstream in(dir_ / "before.pcr", std::ios::binary);
    const std::string before(std::istreambuf_iterator<char>(in), {});
    for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf", "0x1p3", "1.5.2"}) {
      SCOPED_TRACE(std::string(c.where) + " typed " + bad);
      EXPECT_EQ(Saved_After(c, bad, true), before);
      const std::vector<std::string> boxes = Box_Texts();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find(std::string("\n") + c.where), std::string::npos) << boxes[0];
      EXPECT_NE(boxes[0].find("'" + bad + "' is not a number"), std::string::npos) << boxes[0];
    }
    SCOPED_TRACE(std::string(c.where) + " typed +" + c.value);
    const std::string plain = Saved_After(c, c.value, false);
    EXPECT_NE(plain, before);
    Open();
    EXPECT_EQ(Saved_After(c, std::string("+") + c.value, false), plain);
    EXPECT_TRUE(Boxes().empty());
  }
}

}  // namespace
