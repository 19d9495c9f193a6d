// Options [1], [2] and [6] of the space-group menu and the menu itself.
#include <array>
#include <cstdint>
#include <string>

#include "orbicon/console/console.hpp"
#include "orbicon/groups/groups.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace orbicon::groups {

namespace con = orbicon::console;
namespace sym = vdl::symmetry;

// Draws the menu, runs one option per pass and returns on an empty answer or "0". The options take
// no arguments and return nothing. Those defined below ask for their own group and keep it in a
// local variable, so a group entered in one is not carried into the next, and when an option
// returns the loop draws the menu again.
void Space_Groups_Menu() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({"     CRYSTRALLOGRAPHIC CALCULATOR ", " ", "     Space Groups Menu ",
                " =========================", " ", " ", " [0] Back...", " ",
                " [ 1] Space Group Information (Complete information on the Screen)",
                " [ 2] List of the full list of Symmetry Operators (File/Screen)",
                " [ 3] Construct a Space Group from a set of Generators",
                " [ 4] Hall Symbol from a set of Generators", " [ 5] Comparison of Two Space Groups",
                " [ 6] Determination of the Laue class and Point Group",
                " [ 7] Determination of the Symbol for Symmetry Operators",
                " [ 8] Conversions: IT -> Kovalev, Miller&Love, Zack, etc...",
                " [ 9] Non-conventional space groups", " [10] Space Group in a new base and origin", " "});
    const std::string a = con::Menu_Answer(10);
    if (a.empty() || a == "0") return;
    // The answer does not change between these tests, so at most one option runs. An answer that
    // matches none of them falls through and the menu is drawn again.
    if (a == "1") Space_Group_Information();
    if (a == "2") List_Symmetry_Operators();
    if (a == "3") Construct_Group_From_Generators();
    if (a == "4") Hall_Symbol_From_Generators();
    if (a == "5") Compare_Space_Groups();
    if (a == "6") Compare_Laue_Point_Group();
    if (a == "7") Derive_Operator_Symbols();
    if (a == "8") Convert_Table_Settings();
    if (a == "9") Non_Conventional_Groups();
    if (a == "10") Group_In_New_Basis();
  }
}

// Prints one group after another; only an empty answer leads back to the menu.
void Space_Group_Information() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "                   GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                "     Space Groups Information (Complete information on the Screen)",
                "   ==================================================================", " ", " "});
    // Declared inside the loop, so each question starts from a default group and nothing of a
    // previous entry can stay in the listing.
    sym::Space_Group group;
    const con::Group_Answer got = con::Ask_Space_Group(con::Group_Prompt, group);
    if (got == con::Group_Answer::Empty) return;
    if (got == con::Group_Answer::Rejected) continue;
    sym::Write_SpaceGroup(group, std::nullopt, true);
    con::Line(" ");
    con::Pause();
  }
}

// Lists a single group and returns. The loop only repeats the question: a rejected answer matches
// neither test and clears the screen for another try.
void List_Symmetry_Operators() {
  // Declared before the loop because the group built in it is used after the break.
  sym::Space_Group group;
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "              GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                "     List of the full list of Symmetry Operators (File/Screen) ",
                " ==================================================================", " ", " "});
    const con::Group_Answer got = con::Ask_Space_Group(con::Group_Prompt, group);
    if (got == con::Group_Answer::Empty) return;
    if (got == con::Group_Answer::Built) break;
  }
  con::Line(" ");
  std::string choice = con::Ask(" Output on Screen or File ([S]/F)? ", 20, true);
  // An empty answer takes the default shown in brackets. It also gives the tests on choice[0] a
  // character to look at.
  if (choice.empty()) choice = "S";
  constexpr int File_Unit = 1;
  int unit = 6;
  // The file is opened before anything is listed, so a failure is reported and the option left
  // with no partial output.
  if (choice[0] == 'F') {
    unit = File_Unit;
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    if (records::Open(unit, "symoper.dat", o) != records::Ok) {
      con::Line(" => The file symoper.dat cannot be written: " + records::Open_Failure_Reason());
      con::Pause();
      return;
    }
  } else if (choice[0] != 'S') {
    unit = 0;
  }
  const int32_t n = group.General_Multiplicity;
  auto put = [unit](std::string_view line) { (void)records::Write_Record(unit, line); };
  put(" Full list of Symmetry Operators for space group: " + std::string(vdl::Used(group.HM_Symbol)));
  put(" ============================================================");
  put(records::Formatted_Text("(a,i4)", {" General Multiplicity: ", n}));
  put("");
  // The operators are laid out two to a line, so 96 lines of 80 blanks hold the 192 operators that
  // the loop below admits. The lines are filled first because the halves are put in by position
  // with replace, which needs the columns to exist.
  std::array<std::string, 96> page;
  page.fill(std::string(80, ' '));
  for (int32_t i = 1; i <= n && i <= 192; ++i) {
    const sym::Sym_Op& op = group.Operators[static_cast<std::size_t>(i - 1)];
    const std::string entry = " => SYMM(" + records::Formatted_Text("(i3)", {i}) +
                              "): " + std::string(vdl::Used(sym::Get_Op_Text(op.Rotation, op.Translation)));
    // Operators 5 and 6 both give index 2, the third line: (5-1)/2 = 2 and (6-1)/2 = 2. The odd
    // one takes the 39 columns on the left, the even one the 41 on the right.
    std::string& line = page[static_cast<std::size_t>((i - 1) / 2)];
    if (i % 2 == 1) {
      line.replace(0, 39, vdl::Padded(entry, 39));
    } else {
      line.replace(39, 41, vdl::Padded(entry, 41));
    }
  }
  // The count is rounded up so that an odd last operator still gets its line: n = 5 writes 3
  // lines, the third with a blank right half.
  for (int32_t k = 0; k < (n + 1) / 2 && k < 96; ++k) put(page[static_cast<std::size_t>(k)]);
  // Only a listing that did not go to the file waits for a key before the menu clears the screen.
  if (unit == File_Unit) {
    (void)records::Close(unit);
    return;
  }
  con::Pause();
}

void Compare_Laue_Point_Group() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                "     Determination of the Laue class and Point Group ",
                " =======================================================", " ", " "});
    sym::Space_Group group;
    const con::Group_Answer got = con::Ask_Space_Group(con::Group_Prompt, group);
    if (got == con::Group_Answer::Empty) return;
    if (got == con::Group_Answer::Rejected) continue;
    std::string laue;
    std::string point_group;
    sym::Find_Laue_And_Point_Group(group, laue, point_group);
    con::Lines({" ", " ", "             Table                       Calculated",
                "    Laue Group   Point Group       Laue Group   Point Group",
                "   ========================================================="});
    // The blanks place the four values under their headings: with five characters each they start
    // after 6, 21, 39 and 54 columns, the tabulated pair first and the derived pair second.
    con::Line(std::string(6, ' ') + vdl::Padded(group.Laue_Class, 5) + std::string(10, ' ') +
              vdl::Padded(group.Point_Group, 5) + std::string(13, ' ') + vdl::Padded(laue, 5) +
              std::string(10, ' ') + vdl::Padded(point_group, 5));
    con::Line(" ");
    con::Pause();
  }
}

}  // namespace orbicon::groups
