#pragma once
// Sigilor's menu: one magnetic space group found by its OG serial number,
// OG symbol, OG number label, BNS symbol or BNS number label, described (also
// in a setting the user types) on the screen and in sigilor_results.txt;
// the groups of a family and the OG-BNS transformations of type-4 groups.
//
// No shell is run: the screen is cleared only on a terminal, and a pause
// reads one line. The end of the input is a blank answer everywhere, so it
// ends every query, listing and the menu.
#include <cstdint>
#include <string>
#include <string_view>

namespace sigilor::menu {

inline constexpr int Results_Unit = 33;
inline constexpr std::string_view Results_File = "sigilor_results.txt";

// The kinds of query of options 1 to 5.
enum class Query { OG_Serial = 1, OG_Symbol, OG_Label, BNS_Symbol, BNS_Label };

// The group (1..1651) a reply names for a query kind, 0 for none with the
// message that says why. An OG serial is looked for within 180 places of its
// number first, then through the database. The reply keeps its leading
// blanks; comparisons are exact after trailing blanks.
int32_t Find_Group(Query kind, std::string_view reply, std::string& message);

// The blank-free OG label "55.4.444" and BNS label "45.237" of group g.
std::string OG_Label(int32_t g);
std::string BNS_Label(int32_t g);

// The listings of options 6, 7 (their prompts repeated until a blank reply)
// and 8.
void List_OG_Family();
void List_BNS_Family();
void List_Type4_Transformations();

// The whole program; its exit status.
int Sigilor_Main();

}  // namespace sigilor::menu
