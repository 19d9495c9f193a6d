// The constraints dialog: relations between the codes that share a
// parameter number, per group of parameters, and the four actions that
// start, extend, change and remove them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/param_list.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace editor::pages {

namespace {

namespace doc = editor::document;

// A page holds at most so many relations (their numbers are the tree items
// 1..999, their members 1001 and up) and a relation so many members.
constexpr int Max_Relations = 999;
// Must stay below 1000, because member j of relation k is tree item k * 1000 + j: member 7 of
// relation 3 is item 3007. The message in Add_Member spells the 50 out and has to change with it.
constexpr int Max_Members = 50;

using params::Atomic;
using params::Factor_Of;
using params::Global;
using params::Group;
using params::Kvectors;
using params::Number_Of;
using params::Profile;
using params::Slot;

// Indexed by Group, as is Trees below, so both must keep the order of the enum's values.
// Current_Group also turns an index here back into a Group.
constexpr int Pages[4] = {Page_Global_Params, Page_Atom_Params, Page_Profile_Params, Page_Kvector_Params};
constexpr int Trees[4] = {Tree_Global, Tree_Atoms, Tree_Profile, Tree_Kvectors};

// Holds display texts only. The parameter behind a text is found again by cutting the name out
// (Name_In) and looking it up (Find_Slot), so the texts must keep the layout Item_Text gives them.
struct Relation {
  std::string heading;
  std::vector<std::string> members;
};

// The lists hold indexes into slots, and Find_Slot hands out pointers into it, so slots must not
// grow or be reordered while the dialog is open.
struct State {
  std::vector<Slot> slots;  // members' order: per pattern its profile, then its own; per phase atoms, vectors
  std::array<std::vector<int>, 4> lists;  // per group, the refinable slots in the group's order
  std::array<std::vector<Relation>, 4> relations;
};

State S;

// The list's vectors are moved, not copied. Later edits write through each slot's code pointer, so
// they need no separate store step.
void Collect_Slots() {
  S = {};
  params::List l = params::Refinable();
  S.slots = std::move(l.slots);
  S.lists = std::move(l.lists);
}

// The name of parameter number n: that of the first code carrying it, the
// atoms and vectors of the phases before the pattern slots.
std::string Owner_Name(int32_t n) {
  for (Group g : {Atomic, Kvectors, Profile, Global})
    for (int i : S.lists[static_cast<std::size_t>(g)])
      if (Number_Of(*S.slots[static_cast<std::size_t>(i)].code) == n)
        return S.slots[static_cast<std::size_t>(i)].name;
  // Not reached from Build_Relations, which passes the number of a slot that is itself in one of
  // the lists.
  return {};
}

// The text is for display, rounded to four decimals (0.5 shows as 0.5000). Modify_Factor takes the
// factor from the code, not from here.
std::string Factor_Text(float f) {
  return vdl::Trimmed(records::Formatted_Text("(f12.4)", {f}), vdl::Trim::Leading);
}

// A name with "Factor: " and the factor from column (counted from 1).
std::string Item_Text(const std::string& name, float f, std::size_t column) {
  return vdl::Fit(name, column - 1) + "Factor: " + Factor_Text(f);
}

// Undoes Item_Text. Without "Factor:" in the text, find gives npos and substr takes the whole of
// it, so an empty text gives an empty name.
std::string Name_In(const std::string& text) {
  const std::size_t at = text.find("Factor:");
  return vdl::Trimmed(text.substr(0, at), vdl::Trim::Both);
}

Slot* Find_Slot(const std::string& name) {
  for (Slot& s : S.slots)
    if (s.name == name) return &s;
  return nullptr;
}

// Opens one relation for each number met in the group's list, but gathers its members from the
// slots of all groups, so a relation on the atoms page can list a profile parameter too.
void Build_Relations(Group g) {
  std::vector<int32_t> seen;
  auto& rel = S.relations[static_cast<std::size_t>(g)];
  rel.clear();
  for (int i : S.lists[static_cast<std::size_t>(g)]) {
    const Slot& s = S.slots[static_cast<std::size_t>(i)];
    const int32_t u = doc::Count_Code_Uses(*s.code);
    if (u < 1 || (g == Kvectors && u > Max_Members)) continue;
    const int32_t n = Number_Of(*s.code);
    // Slots of one group may share a number: numbers 5, 7, 5 give two relations, not three.
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
    seen.push_back(n);
    // A thousandth relation would get item 1000, and its number times 1000 would no longer fit the
    // scheme of items.
    if (static_cast<int>(rel.size()) == Max_Relations) break;
    const std::string owner = Owner_Name(n);
    Relation r{Item_Text(owner, Factor_Of(*s.code), 30), {}};
    // The owner is left out by name since it already stands in the heading. Members past the limit
    // are not shown, though their codes stay as they are.
    for (const Slot& t : S.slots)
      if (Number_Of(*t.code) == n && t.name != owner && static_cast<int>(r.members.size()) < Max_Members)
        r.members.push_back(Item_Text(t.name, Factor_Of(*t.code), 28));
    rel.push_back(r);
  }
}

// Rebuilds the whole tree from S.relations. Items are numbered by position, so the numbers are
// good only until a relation or member is removed. The page is selected first because the tree
// calls act on the current dialog.
void Fill_Tree(Group g) {
  const int tree = Trees[g];
  kit::WDialogSelect(Pages[g]);
  kit::WDialogTreeClear(tree);
  const auto& rel = S.relations[static_cast<std::size_t>(g)];
  for (int k = 1; k <= static_cast<int>(rel.size()); ++k) {
    const Relation& r = rel[static_cast<std::size_t>(k - 1)];
    kit::WDialogTreeInsert(tree, k, 0, r.heading);
    // Member 3 of relation 12 becomes item 12003 under parent 12; Item_Text_Of, Modify_Factor and
    // Delete_Item take it apart again by / and % 1000.
    for (int j = 1; j <= static_cast<int>(r.members.size()); ++j)
      kit::WDialogTreeInsert(tree, k * 1000 + j, k, r.members[static_cast<std::size_t>(j - 1)]);
  }
}

// The parameter dialog: the group's parameters with one chosen (fixed when
// choose is false) and the factor. False for Cancel.
bool Ask_Parameter(Group g, int chosen, bool choose, std::string& name, float& factor) {
  const auto& list = S.lists[static_cast<std::size_t>(g)];
  std::vector<std::string> names;
  for (int i : list) names.push_back(S.slots[static_cast<std::size_t>(i)].name);
  kit::WDialogLoad(Dlg_Param_Info);
  kit::WDialogPutOptions(Id_Param_Choice, names);
  kit::WDialogPutOption(Id_Param_Choice, chosen);
  // Menu options count from 1 in the order of the group's list, so option 4 is list[3]. An option
  // outside the list gives the neutral factor 1.
  auto factor_of = [&](int option) {
    if (option < 1 || option > static_cast<int>(list.size())) return 1.0f;
    return Factor_Of(*S.slots[static_cast<std::size_t>(list[static_cast<std::size_t>(option - 1)])].code);
  };
  // When the parameter can be chosen, the caller's factor is ignored and the one in the chosen
  // parameter's code is shown.
  if (choose)
    kit::WDialogPutReal(Id_Factor, factor_of(chosen), "(f10.4)");
  else
    kit::WDialogPutReal(Id_Factor, factor, "(f10.4)");
  if (!choose) kit::WDialogFieldState(Id_Param_Choice, kit::Field_Disabled);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  int shown = chosen;
  bool ok = false;
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type == kit::Field_Changed) {
      int option = 0;
      kit::WDialogGetMenu(Id_Param_Choice, option);
      // A change of the factor field may arrive here as well. Refilling only when the option
      // differs keeps what the user has typed.
      if (option != shown) {
        shown = option;
        kit::WDialogPutReal(Id_Factor, factor_of(option), "(f10.4)");
      }
      continue;
    }
    if (m.type != kit::Push_Button) continue;
    if (m.value1 == Id_Cancel) break;
    if (m.value1 != Id_OK) continue;
    float f = 0.0f;
    // Clears earlier errors, so that the check below sees only whether this read failed.
    kit::WClearError();
    kit::WDialogGetReal(Id_Factor, f);
    // Both ends are excluded: 9.9999 and -9.9999 pass, 10 and 0 do not. The dialog stays open
    // after a refusal.
    if (kit::WInfoError() != kit::Err_None || std::fabs(f) >= 10.0f || f == 0.0f) {
      Error_Box("The factor must be a number between -10 and 10, not 0");
      continue;
    }
    int option = 0;
    kit::WDialogGetMenu(Id_Param_Choice, option);
    if (option < 1 || option > static_cast<int>(names.size())) {
      Error_Box("Choose a parameter");
      continue;
    }
    // The caller's name and factor are written only here, after both checks, so Cancel leaves them
    // untouched.
    name = names[static_cast<std::size_t>(option - 1)];
    factor = f;
    ok = true;
    break;
  }
  // Makes the constraints dialog current again; callers must select their page anew before they
  // touch its tree.
  kit::WDialogUnload(Dlg_Param_Info);
  kit::WDialogSelect(Dlg_Constraints);
  return ok;
}

Group Current_Group() {
  int page = 0;
  kit::WDialogSelect(Dlg_Constraints);
  kit::WDialogGetTab(Tab_Constraints, page);
  for (int g = 0; g < 4; ++g)
    if (Pages[g] == page) return static_cast<Group>(g);
  return Global;
}

// Gives 1 to 999 for a heading, above 1000 for a member, and leaves the group's page selected.
// Callers treat 0 or less as nothing chosen.
int Selected_Item(Group g) {
  int item = 0;
  kit::WDialogSelect(Pages[g]);
  kit::WDialogGetTree(Trees[g], item);
  return item;
}

std::string Item_Text_Of(Group g, int item) {
  const auto& rel = S.relations[static_cast<std::size_t>(g)];
  // Item 12003 gives relation 12 and, below, member 3; item 12 is the heading itself. Numbers that
  // fit no entry give an empty text.
  const int k = item > 1000 ? item / 1000 : item;
  if (k < 1 || k > static_cast<int>(rel.size())) return {};
  const Relation& r = rel[static_cast<std::size_t>(k - 1)];
  if (item <= 1000) return r.heading;
  const int j = item % 1000;
  return j >= 1 && j <= static_cast<int>(r.members.size()) ? r.members[static_cast<std::size_t>(j - 1)] : "";
}

void New_Relation(Group g) {
  auto& rel = S.relations[static_cast<std::size_t>(g)];
  if (static_cast<int>(rel.size()) >= Max_Relations) {
    Error_Box("Exceed limits on List Constraints");
    return;
  }
  // With no parameters in the group, the dialog would have nothing to offer.
  if (S.lists[static_cast<std::size_t>(g)].empty()) return;
  std::string name;
  float f = 1.0f;
  if (!Ask_Parameter(g, 1, true, name, f)) return;
  rel.push_back({Item_Text(name, f, 30), {}});
  Fill_Tree(g);
}

// Takes the number from the code of the heading's parameter and writes it, with the factor asked
// for, into the chosen parameter's code. The number that code carried before is replaced.
void Add_Member(Group g) {
  const int item = Selected_Item(g);
  if (item <= 0) {
    Error_Box("Choose the relation (or one of its members) in the list first");
    return;
  }
  const int k = item > 1000 ? item / 1000 : item;
  auto& rel = S.relations[static_cast<std::size_t>(g)];
  if (k < 1 || k > static_cast<int>(rel.size())) {
    Error_Box("Not found the Parent");
    return;
  }
  Relation& r = rel[static_cast<std::size_t>(k - 1)];
  if (static_cast<int>(r.members.size()) >= Max_Members) {
    Error_Box("A relation holds at most 50 members");
    return;
  }
  const Slot* head = Find_Slot(Name_In(r.heading));
  if (head == nullptr) {
    Error_Box("Not found the Parent");
    return;
  }
  const int32_t n = Number_Of(*head->code);
  std::string name;
  float f = 1.0f;
  if (!Ask_Parameter(g, 1, true, name, f)) return;
  Slot* chosen = Find_Slot(name);
  if (chosen == nullptr) {
    Error_Box("The parameter " + name + " was not found");
    return;
  }
  // Equal numbers mean the parameter is tied to this relation already; adding it again would list
  // it twice.
  if (chosen == head || Number_Of(*chosen->code) == n) {
    Error_Box("The parameter " + vdl::Trimmed(name, vdl::Trim::Both) +
              " is in the relation already: choose another one in the list");
    return;
  }
  *chosen->code = doc::Make_Code(n, f);
  r.members.push_back(Item_Text(name, f, 28));
  Fill_Tree(g);
  kit::WDialogSelect(Pages[g]);
  // The tree was just built afresh, so the relation is opened to show its new member.
  kit::WDialogTreeExpand(Trees[g], k, true);
}

// Changes the factor and keeps the number, so the parameter stays in its relation. Only the one
// item is retitled, which spares the tree a rebuild.
void Modify_Factor(Group g) {
  const int item = Selected_Item(g);
  if (item <= 0) return;
  const std::string text = Item_Text_Of(g, item);
  Slot* s = Find_Slot(Name_In(text));
  if (s == nullptr) return;
  const int32_t p = Number_Of(*s->code);
  float f = Factor_Of(*s->code);
  const auto& list = S.lists[static_cast<std::size_t>(g)];
  int option = static_cast<int>(list.size()) + 1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (&S.slots[static_cast<std::size_t>(list[i])] == s) option = static_cast<int>(i) + 1;
  std::string name;
  if (!Ask_Parameter(g, option, false, name, f)) return;
  *s->code = doc::Make_Code(p, f);
  // The relation's own text follows the code, so the view stays the codes'.
  auto& r = S.relations[static_cast<std::size_t>(g)]
                       [static_cast<std::size_t>((item > 1000 ? item / 1000 : item) - 1)];
  // Columns 30 and 28 match those of Build_Relations. For item 2003 the text replaced is
  // members[2] of relation 2.
  if (item <= 1000)
    r.heading = Item_Text(s->name, f, 30);
  else
    r.members[static_cast<std::size_t>(item % 1000 - 1)] = Item_Text(s->name, f, 28);
  kit::WDialogSelect(Pages[g]);
  kit::WDialogTreeRetitle(Trees[g], item,
                          item <= 1000 ? r.heading : r.members[static_cast<std::size_t>(item % 1000 - 1)]);
}

void Delete_Item(Group g) {
  const int item = Selected_Item(g);
  if (item <= 0) return;
  const int k = item > 1000 ? item / 1000 : item;
  const int j = item > 1000 ? item % 1000 : 0;
  auto& rel = S.relations[static_cast<std::size_t>(g)];
  if (k < 1 || k > static_cast<int>(rel.size())) {
    Error_Box("Not found the Parent");
    return;
  }
  kit::WDialogSelect(Pages[g]);
  // Has to be asked before Fill_Tree clears the tree.
  const bool expanded = kit::WDialogTreeExpanded(Trees[g], k);
  Relation& r = rel[static_cast<std::size_t>(k - 1)];
  // Must come before the erasing below, which shifts positions and would make the item number name
  // another entry.
  if (Slot* s = Find_Slot(Name_In(Item_Text_Of(g, item)))) *s->code = 1.0f;
  // Removing the last member removes the relation too: with one member left, item 4001 drops
  // relation 4 as item 4 does.
  const bool whole = j == 0 || r.members.size() < 2;
  if (whole)
    rel.erase(rel.begin() + (k - 1));
  else
    r.members.erase(r.members.begin() + (j - 1));
  Fill_Tree(g);
  // After a whole relation is gone, k names the one that followed it, or none, so nothing is
  // expanded.
  if (!whole) kit::WDialogTreeExpand(Trees[g], k, expanded);
}

}  // namespace

void Edit_Constraints() {
  Collect_Slots();
  if (S.slots.empty()) {
    Error_Box("Nor refinable parameters were found!");
    return;
  }
  for (Group g : {Global, Atomic, Profile, Kvectors}) Build_Relations(g);
  kit::WDialogLoad(Dlg_Constraints);
  bool vectors = false;
  // The clamp keeps j within the phases that exist, whatever NPHASE holds.
  for (int32_t j = 1; j <= std::clamp(qd::Pcr.NPHASE, 0, doc::Max_Phases); ++j)
    vectors = vectors || qd::Phase(j).Nvk > 0;
  // The tab is shut when no phase has propagation vectors, and its tree is then left unfilled.
  if (!vectors) kit::WDialogTabState(Tab_Constraints, Page_Kvector_Params, kit::Field_Disabled);
  for (Group g : {Global, Atomic, Profile, Kvectors})
    if (g != Kvectors || vectors) Fill_Tree(g);
  kit::WDialogSelect(Dlg_Constraints);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  while (true) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Close_Request) break;
    if (m.type != kit::Push_Button) continue;
    // The actions write the codes as they happen, so both buttons only end the loop.
    if (m.value1 == Id_OK || m.value1 == Id_Cancel) break;
    if (m.value1 == Id_Help) Open_Help("dialog_constraints.htm");
    const Group g = Current_Group();
    if (m.value1 == Id_New_Relation) New_Relation(g);
    if (m.value1 == Id_Add_Constraint) Add_Member(g);
    if (m.value1 == Id_Modify_Constraint) Modify_Factor(g);
    if (m.value1 == Id_Delete_Constraint) Delete_Item(g);
    // The actions leave a page selected.
    kit::WDialogSelect(Dlg_Constraints);
  }
  // WDialogUnload without an argument acts on the current dialog, hence the selection first.
  kit::WDialogSelect(Dlg_Constraints);
  kit::WDialogUnload();
  // Drops the slots, so that no pointers to codes are kept after the dialog closes; the next call
  // collects them anew.
  S = {};
}

}  // namespace editor::pages
