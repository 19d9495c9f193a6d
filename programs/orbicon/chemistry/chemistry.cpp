// The chemical-information menu.
#include "orbicon/chemistry/chemistry.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "orbicon/console/console.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"

namespace orbicon::chemistry {

namespace con = orbicon::console;
namespace st = vdl::scattering_tables;

// Counts the non-zero states, then prints that many from the front of the array, so the states
// have to be stored ahead of the zeros that fill it. Each takes three columns: 2 and 3 give "  2
// 3" before the padding to 20.
std::string Oxidation_Text(const st::Chem_Element& e) {
  int n = 0;
  for (int32_t s : e.Oxidation_States)
    if (s != 0) ++n;
  std::string text;
  for (int i = 0; i < n; ++i)
    text += records::Formatted_Text("(i3)", {e.Oxidation_States[static_cast<std::size_t>(i)]});
  return vdl::Padded(text, 20);
}

// An empty answer or 0 leaves; after the table option, or an answer that is not offered, the menu
// is drawn again.
void Chemical_Menu() {
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "            Chemical Information ",
                "        ============================", " ", " ", " [0] Back...", " ",
                " [1] International Table", " "});
    const std::string a = con::Menu_Answer(1);
    if (a.empty() || a == "0") return;
    if (a == "1") Show_Element_Info();
  }
}

void Show_Element_Info() {
  // Filled before the loop, as both the search and the message for an unknown element read the
  // table.
  st::Set_Chem_Table();
  for (;;) {
    con::Clear_Screen();
    con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     International Chemical Table ",
                " ====================================", " ", " "});
    const std::string answer = con::Adjusted(
        con::Ask(" => Enter chemical symbol or atomic number of the Element: ", 20));
    if (answer.empty()) return;
    std::array<float, 10> reals{};
    std::array<int32_t, 10> ints{};
    int32_t n = 0;
    vdl::strings::GETNUM(answer, reals, ints, n);
    const st::Chem_Element* found = nullptr;
    // Exactly one number in the answer means a search by atomic number; otherwise the answer is
    // taken as a symbol.
    const bool by_number = n == 1;
    // Capitals and a width of two make "fe" into "FE" and "o" into "O ". The table's symbols are
    // only padded, not raised, so they have to be in capitals to match.
    const std::string symbol = vdl::Padded(vdl::strings::Upper_Copy(vdl::Padded(answer, 2)), 2);
    for (const st::Chem_Element& e : st::Chem_Table) {
      // "26.5" is no atomic number: it finds no element, never iron.
      const bool hit = by_number ? vdl::strings::Whole_Number(reals[0], ints[0]) && e.Atomic_Number == ints[0]
                                 : vdl::Padded(e.Symbol, 2) == symbol;
      if (hit) {
        // Points into the table itself, which has to stay unchanged while the element is printed.
        found = &e;
        break;
      }
    }
    if (found != nullptr) {
      const st::Chem_Element& e = *found;
      auto F = [](std::string_view format, float v) { return records::Formatted_Text(format, {v}); };
      // After a search by symbol, two blanks and six columns bring the radii to the eight columns
      // of the weight. A search by number prints the weight in ten columns with five decimals and
      // the radii without blanks.
      const std::string pad = by_number ? "" : "  ";
      con::Lines({"", ""});
      con::Line("                 Name: " + vdl::Padded(e.Element_Name, 12));
      con::Line("               Symbol: " + vdl::Padded(e.Symbol, 2));
      con::Line("        Atomic Number: " + records::Formatted_Text("(i3)", {e.Atomic_Number}));
      con::Line("        Atomic Weight: " +
                (by_number ? F("(f10.5)", e.Atomic_Weight) : F("(f8.4)", e.Atomic_Weight)));
      con::Line("      Covalent Radius: " + pad + F("(f6.3)", e.Covalent_Radius));
      con::Line("         Waals Radius: " + pad + F("(f6.3)", e.Waals_Radius));
      con::Line("     Oxidation States: " + Oxidation_Text(e));
      con::Lines({"", ""});
    } else {
      // The upper limit is looked up in the table, so it follows the table's contents and needs no
      // sorted order. The result is dereferenced at once, which requires a table that is not
      // empty.
      con::Lines(
          {"",
           " => No element has the " + std::string(by_number ? "atomic number " : "symbol ") + answer +
               " (a symbol such as Fe, or a number from 1 to " +
               std::to_string(std::max_element(st::Chem_Table.begin(), st::Chem_Table.end(),
                                               [](const st::Chem_Element& a, const st::Chem_Element& b) {
                                                 return a.Atomic_Number < b.Atomic_Number;
                                               })
                                  ->Atomic_Number) +
               ")",
           ""});
    }
    // Holds the result or the refusal on the screen, which the next round clears.
    con::Pause();
  }
}

}  // namespace orbicon::chemistry
