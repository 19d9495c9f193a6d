// Simugram's resources: every command, dialog and field the window names is
// in the table, the tool bar's buttons are menu commands with a tooltip
// text, and the main dialog lays out without faults on the Qt view.
#include <gtest/gtest.h>

#include <set>

#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/resources.hpp"
#include "simugram/gui/gui.hpp"

namespace {

namespace gui = simugram::gui;

// The lookups by id below take no table argument, so the table is installed first and taken out
// again at the end.
TEST(Resources, NameEveryCommandAndFieldTheWindowUses) {
  const kit::Resource_Table& t = gui::Simugram_Resources();
  kit::Use_Resources(&t);
  const kit::Menu_Resource* menu = kit::Find_Menu_Resource(gui::Main_Menu);
  // A fatal check, since the loop after it dereferences the pointer; the EXPECT checks further on
  // let one run report every missing id.
  ASSERT_NE(menu, nullptr);
  std::set<int> items;
  // Entries with id 0 stay out of the set, so the set holds only ids that can be compared with
  // commands.
  for (const auto& e : menu->entries)
    if (e.id != 0) items.insert(e.id);
  for (int id :
       {gui::Cmd_New, gui::Cmd_Template, gui::Cmd_Open, gui::Cmd_Close, gui::Cmd_Save, gui::Cmd_Save_As,
        gui::Cmd_Print, gui::Cmd_Exit, gui::Cmd_Calculate, gui::Cmd_View, gui::Cmd_About, gui::Cmd_Manual})
    EXPECT_TRUE(items.count(id)) << "menu item " << id;

  const kit::Toolbar_Resource* bar = kit::Find_Toolbar_Resource(gui::Main_Toolbar);
  ASSERT_NE(bar, nullptr);
  for (int id : bar->commands) {
    // A 0 in the bar names no command; without this skip it would fail the next check, as the set
    // never holds 0.
    if (id == 0) continue;
    EXPECT_TRUE(items.count(id)) << "button " << id << " is no menu command";
    // The tooltip is looked up under the command's own id.
    EXPECT_NE(kit::Find_String_Resource(id), nullptr) << "button " << id << " has no tooltip text";
  }

  const kit::Dialog_Resource* dialog = kit::Find_Dialog_Resource(gui::Main_Dialog);
  ASSERT_NE(dialog, nullptr);
  std::set<int> fields;
  for (const auto& c : dialog->controls) fields.insert(c.id);
  // The check runs one way: a control of the dialog that is not listed here passes unnoticed.
  for (int id :
       {gui::F_Title,      gui::F_Cell,       gui::F_Group,    gui::F_Xrays,      gui::F_Neutrons,
        gui::F_Lambda,     gui::F_UVWX,       gui::F_Range,    gui::F_Background, gui::F_Supercell_Box,
        gui::F_Random,     gui::F_Atom_Count, gui::F_Atoms,    gui::F_Atom_List,  gui::F_Supercell,
        gui::F_Lorentzian, gui::F_Gaussian,   gui::F_Work_Dir, gui::F_Browse,     gui::F_Output,
        gui::F_Refl_List})
    EXPECT_TRUE(fields.count(id)) << "field " << id;
  kit::Use_Resources(nullptr);
}

TEST(Resources, MainDialogLaysOutCleanly) {
  kit::qt::Start();
  const auto faults = kit::qt::Layout_Faults(gui::Simugram_Resources());
  kit::qt::Stop();
  // Each fault becomes its own non-fatal failure, and an empty list passes.
  for (const auto& f : faults) ADD_FAILURE() << f;
}

}  // namespace
