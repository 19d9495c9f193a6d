// Options [3], [4], [5] and [7] of the space-group menu: groups built from
// generators.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orbicon/console/console.hpp"
#include "orbicon/groups/groups.hpp"
#include "orbicon/groups/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/generators.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/space_group_tables/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/state.hpp"

namespace orbicon::groups {

namespace con = orbicon::console;
namespace sym = vdl::symmetry;
namespace tab = vdl::space_group_tables;

namespace detail {

// Builds space groups from generators, taken from the tables or typed in, and prints the group,
// its Hall symbol, a comparison of two groups or the symbols of the single operations. Every
// option first calls Enter_Generators, which fills this shared set, and follows the Entry it
// returns: Given goes on, Restart asks again, Leave ends the option. Build_From_Generators reads
// the same set, so it has to run before the next entry replaces it. The comparison can instead
// take its second group from the settings table.
Generator_Set Generators;

// The old generators are dropped first, so a restart or a second set never adds to an earlier one.
// symbol is written only on the table path; with typed generators it keeps the answer of an
// earlier run, or stays empty.
Entry Enter_Generators(const Entry_Prompts& prompts, std::string& symbol) {
  Generators.texts.clear();
  const std::string yn = con::Ask(prompts.yes_no, 1, true);
  // Anything but Y, a blank answer included, goes on to generators typed by hand.
  if (yn == "Y") {
    symbol = con::Ask(prompts.symbol, prompts.symbol_length);
    std::string it_text;
    tab::Get_IT_Generators(symbol, it_text, 140);
    // The table lookup reports through this flag, so it is tested before it_text is split.
    if (tab::Err_Symmetry_Tables) {
      con::Line(" => " + std::string(tab::Err_Symmetry_Tables_Mess));
      con::Free(" ");
      con::Pause();
      return Entry::Restart;
    }
    std::string rest = it_text;
    // The table text holds the generators separated by semicolons. For "-x,-y,z;x,-y,-z" the loop
    // stores the first piece and the line after it the last, which has no semicolon behind it; a
    // text with none gives a single generator.
    for (std::size_t at = rest.find(';'); at != std::string::npos; at = rest.find(';')) {
      Generators.texts.push_back(vdl::Fit(rest.substr(0, at), Generator_Length));
      rest = rest.substr(at + 1);
    }
    Generators.texts.push_back(vdl::Fit(rest, Generator_Length));
    for (std::size_t i = 0; i < Generators.texts.size(); ++i)
      con::Line("  => Generator #" + records::Formatted_Text("(i3)", {static_cast<int32_t>(i + 1)}) + ": " +
                vdl::Padded(Generators.texts[i], Generator_Length));
    return Entry::Given;
  }
  con::Free(" ");
  int32_t count = con::Ask_Integer(prompts.count);
  // A count that is not positive (0, negative or unreadable, the end of the
  // input among them) leaves the option.
  if (count <= 0) return Entry::Leave;
  // A larger count is cut without a message, and only that many prompts follow.
  if (count > Max_Generators) count = Max_Generators;
  for (int32_t i = 1; i <= count; ++i)
    Generators.texts.push_back(
        con::Ask(" -> Give the generator number " + std::to_string(i) + ": ", Generator_Length));
  return Entry::Given;
}

// Uses whatever the last Enter_Generators left in the shared set. On false the refusal has already
// been shown and paused on, so callers only have to start again.
bool Build_From_Generators(std::string_view symbol, sym::Space_Group& group, std::string_view option) {
  // Starts from an empty group, so nothing of an earlier build can remain in it.
  group = sym::Space_Group{};
  sym::Set_SpaceGroup(symbol, group, std::span<const std::string>(Generators.texts),
                      static_cast<int32_t>(Generators.texts.size()), option);
  if (!sym::Err_Symmetry) return true;
  con::Line(con::Group_Refusal(symbol));
  con::Pause();
  return false;
}

}  // namespace detail

namespace {

using detail::Entry;

// The fields are the yes/no question, the symbol question, the longest symbol answer and the
// question for the count. Only the wording and that length differ between the options.
const detail::Entry_Prompts Prompts_3{
    " Generators from International Tables ?(Y/[N]): ", " Give the space group symbol: ", 30,
    " Give the number of generators (max 10): "};
const detail::Entry_Prompts Prompts_4{
    " Generators from International Tables ?(Y/[N]): ", " Give the number or the space group symbol : ", 30,
    " Give the number of generators (max 10): "};
const detail::Entry_Prompts Prompts_5a{
    " Generators from International Tables SET1 ?(Y/[N]): ", " Give the space group symbol (SET1)  : ", 20,
    " Give the number of generators SET 1 (max 10): "};
const detail::Entry_Prompts Prompts_5b{
    " Generators from International Tables SET2 ?(Y/[N]): ", " Give the space group symbol (SET2)  : ", 20,
    " Give the number of generators SET 2 (max 10): "};
const detail::Entry_Prompts Prompts_7{
    " Generators from International Tables ?(Y/[N]): ", " Give the space group symbol : ", 12,
    " Give the number of generators (max 10): "};

// The symbol answers of the options, kept from one run to the next.
std::string Symbol_3;
std::string Symbol_4;
// Shared by both sets of the comparison: a symbol given for the second set overwrites the first,
// which does no harm because the first group is built by then.
std::string Symbol_5;
std::string Symbol_7;

void Title(std::string_view title, std::string_view rule) {
  con::Clear_Screen();
  con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", title, rule, " ", " "});
}

// The setting of the table named by the answer (a group number, a
// Hermann-Mauguin or a Hall symbol of the table) built into group; false
// when the table has none.
bool Build_From_Table(const std::string& answer, sym::Space_Group& group) {
  // The table has to be filled before the loops below scan it.
  tab::Set_Settings_Table();
  std::array<float, 10> reals{};
  std::array<int32_t, 10> ints{};
  int32_t n = 0;
  vdl::strings::GETNUM(answer, reals, ints, n);
  group = sym::Space_Group{};
  // Exactly one number means a group number; any other count sends the answer on as a symbol.
  if (n == 1) {
    // "14.5" is no group number: the table has no setting of it.
    if (!vdl::strings::Whole_Number(reals[0], ints[0])) return false;
    // Several settings can share one number; the first in table order is taken.
    for (const tab::Space_Group_Setting& s : tab::Settings_Table)
      if (s.Number == ints[0]) {
        // True says that a setting was found, not that the build went well; the caller still has
        // to look at Err_Symmetry.
        sym::Set_SpaceGroup(s.HM_Symbol, group, std::nullopt, std::nullopt, "HMS");
        return true;
      }
    return false;
  }
  const std::string hm = vdl::strings::Upper_Copy(vdl::Fit(answer, 12));
  for (const tab::Space_Group_Setting& s : tab::Settings_Table)
    if (vdl::Same_Text(s.HM_Symbol, hm)) {
      // A Hermann-Mauguin symbol with a colon carries a setting suffix, so such an entry is built
      // from the Hall symbol of the same row, which fixes the setting by itself.
      if (s.HM_Symbol.find(':') != std::string::npos) {
        sym::Set_SpaceGroup(s.Hall_Symbol, group, std::nullopt, std::nullopt, "hall");
      } else {
        sym::Set_SpaceGroup(s.HM_Symbol, group, std::nullopt, std::nullopt, "HMS");
      }
      return true;
    }
  // Tried only after the whole Hermann-Mauguin pass has failed, so an answer that fits both kinds
  // counts as Hermann-Mauguin. Here both sides are raised to capitals before they are compared.
  const std::string hall = vdl::strings::Upper_Copy(vdl::Fit(answer, 16));
  for (const tab::Space_Group_Setting& s : tab::Settings_Table)
    if (vdl::Same_Text(vdl::strings::Upper_Copy(s.Hall_Symbol), hall)) {
      sym::Set_SpaceGroup(s.Hall_Symbol, group, std::nullopt, std::nullopt, "hall");
      return true;
    }
  return false;
}

}  // namespace

void Construct_Group_From_Generators() {
  for (;;) {
    Title("     Space Group from Generators (Jones Faithful representation)",
          " ===================================================================");
    const Entry e = detail::Enter_Generators(Prompts_3, Symbol_3);
    if (e == Entry::Leave) return;
    if (e == Entry::Restart) continue;
    sym::Space_Group group;
    // A refused set leads back to the first question, not out of the option.
    if (!detail::Build_From_Generators(Symbol_3, group, "gen")) continue;
    sym::Write_SpaceGroup(group, std::nullopt, true);
    con::Free(" ");
    con::Pause();
    // One result ends the option, while the comparison and the operator symbols go round again
    // until an answer leaves them.
    return;
  }
}

void Hall_Symbol_From_Generators() {
  for (;;) {
    Title("     Hall Symbol from a set of Generators", " ============================================");
    const Entry e = detail::Enter_Generators(Prompts_4, Symbol_4);
    if (e == Entry::Leave) return;
    if (e == Entry::Restart) continue;
    sym::Space_Group group;
    if (!detail::Build_From_Generators(Symbol_4, group, "gen")) continue;
    con::Free(" ");
    // Printed from the built group, so it follows from the generators and is not an echo of the
    // symbol typed in.
    con::Free("  Calculated Hall Symbol : " + vdl::Padded(group.Hall_Symbol, sym::Hall_Symbol_Length));
    con::Free(" ");
    con::Pause();
    return;
  }
}

void Compare_Space_Groups() {
  for (;;) {
    Title("       Comparison of Two Space Groups", "   ======================================");
    con::Lines({" [1] Generators <-> Generators", " [2] Generators <-> International Tables", " "});
    const std::string choice = con::Ask(" OPTION: ", 1);
    if (choice.empty()) return;
    if (choice != "1" && choice != "2") {
      con::Free(" Wrong Option");
      continue;
    }
    con::Free(" ");
    Entry e = detail::Enter_Generators(Prompts_5a, Symbol_5);
    if (e == Entry::Leave) return;
    if (e == Entry::Restart) continue;
    sym::Space_Group set1;
    if (!detail::Build_From_Generators(Symbol_5, set1, "gen ")) continue;
    sym::Space_Group set2;
    con::Free(" ");
    if (choice == "1") {
      // This call empties the shared generators. set1 has to be built before it, or both groups
      // would come from the second set.
      e = detail::Enter_Generators(Prompts_5b, Symbol_5);
      if (e == Entry::Leave) return;
      if (e == Entry::Restart) continue;
      if (!detail::Build_From_Generators(Symbol_5, set2, "gen ")) continue;
    } else {
      const std::string answer = con::Adjusted(con::Ask(" Space Group SET2 (HM/Hall/Num): ", 80));
      if (answer.empty()) return;
      if (!Build_From_Table(answer, set2)) continue;
      // The table lookup can succeed and the build still fail, so the flag is tested before set2
      // is compared.
      if (sym::Err_Symmetry) {
        con::Line(vdl::Used(sym::Err_Symmetry_Mess));
        con::Pause();
        continue;
      }
    }
    con::Free(" ");
    con::Free(sym::Equal_Groups(set1, set2) ? "  These Space Groups are EQUAL"
                                            : "  These Space Groups are NOT EQUAL");
    con::Free(" ");
    con::Pause();
  }
}

// Builds no group: each generator is read and named by itself, so the set need not be consistent
// or complete.
void Derive_Operator_Symbols() {
  for (;;) {
    Title("     Derivation symbols for symmetry operations",
          " ==================================================");
    const Entry e = detail::Enter_Generators(Prompts_7, Symbol_7);
    if (e == Entry::Leave) return;
    if (e == Entry::Restart) continue;
    // A reference to the shared set, valid for this pass only; the next Enter_Generators clears
    // it.
    const std::vector<std::string>& texts = detail::Generators.texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      sym::Rot3 r{};
      sym::Vec3R t{};
      sym::Read_Op_String(texts[i], 1, r, &t, false);
      // The operation is written anew from its rotation and translation, so the output shows the
      // program's own spelling beside the typed one. The symbol on the next line is worked out
      // from the typed text, not from r and t.
      const std::string normal = vdl::Fit(sym::Get_Op_Text(r, t), 80);
      const std::string symbol = vdl::Fit(sym::Get_Symmetry_Symbol_Str(texts[i], 80), 80);
      con::Free(" ");
      con::Line(" Generator: " + std::to_string(i + 1) + "     : " +
                vdl::Padded(texts[i], detail::Generator_Length));
      con::Line("    Symbol: " + std::string(6, ' ') + normal + "   " + symbol);
    }
    con::Free(" ");
    con::Pause();
  }
}

}  // namespace orbicon::groups
