// The windowed refinement program's resource table.
#include "wqd2k/gui/resources.hpp"

#include "wqd2k/gui/sequential_gui.hpp"

namespace wqd2k::gui {

namespace {

using kit::Control;

// Each control goes through this helper so that a spin control, here First and Last, can hold
// numbers of up to eight digits. Other kinds keep the limits Control_At gives them.
kit::Control_Resource At(int id, Control kind, const char* text, int x, int y, int width, int height) {
  kit::Control_Resource c = kit::Control_At(id, kind, text, x, y, width, height);
  if (kind == Control::Spin) c.high = 99999999;
  return c;
}

// Fills the table with one dialog, one menu and one toolbar. The ids are the link to the rest of
// the program: the dialog is loaded by Options_Dialog, its fields are read by their Ctl_ ids.
kit::Resource_Table Make() {
  kit::Resource_Table t;
  kit::Dialog_Resource d;
  d.id = Options_Dialog;
  d.caption = "Quandrel Sequential Options";
  d.width = 397;
  d.height = 130;
  // Ids written as plain numbers belong to group frames and labels, which the dialog's event loop
  // never addresses. They must stay distinct from the Options_Control values.
  d.controls = {
      At(1010, Control::Group, "Starting PCR File", 8, 8, 138, 32),
      At(Ctl_Job_Code, Control::Edit, "", 14, 20, 126, 14),
      At(Ctl_Browse, Control::Push, "Browse", 157, 20, 40, 14),
      At(1006, Control::Group, "Data File Code", 9, 52, 208, 51),
      At(Ctl_Data_Code, Control::Edit, "", 15, 64, 117, 14),
      At(1008, Control::Label, "Extension:", 15, 87, 36, 10),
      At(Ctl_Extension, Control::Edit, "", 54, 84, 40, 14),
      At(1012, Control::Label, "First:", 149, 66, 18, 10),
      At(Ctl_First, Control::Spin, "0", 169, 64, 40, 14),
      At(1013, Control::Label, "Last:", 149, 86, 18, 10),
      At(Ctl_Last, Control::Spin, "0", 169, 84, 40, 14),
      At(1016, Control::Group, "Options", 232, 8, 154, 115),
      At(Ctl_Save_Prf, Control::Check, "Save PRF files", 238, 20, 140, 14),
      At(Ctl_Save_Hkl, Control::Check, "Save HKL files of each phase", 238, 41, 140, 14),
      At(Ctl_Save_Mic, Control::Check, "Save MIC/STR/SIZ files of each phase", 238, 62, 140, 14),
      At(Ctl_Save_Dis, Control::Check, "Save DIS files of each phase", 238, 84, 140, 14),
      At(Ctl_Save_Calc, Control::Check, "Save CALC files", 238, 104, 140, 14),
      At(Ctl_OK, Control::Default_Push, "OK", 14, 108, 40, 14),
      At(Ctl_Cancel, Control::Push, "Cancel", 68, 108, 40, 14),
  };
  t.dialogs.push_back(d);
  kit::Menu_Resource m;
  m.id = Main_Menu;
  m.entries = {
      {Cmd_Load, "Load", 0, false, "Ctrl+O", "Load PCR File"},
      {Cmd_Edit_Pcr, "Edit PCR", 0, false, "", ""},
      {Cmd_Mode, "Mode", 0, false, "", ""},
      {Cmd_Sequential, "Sequential", 1, false, "", ""},
      {Cmd_Normal, "Normal", 1, true, "", "Normal Operation"},
      {Cmd_Run, "Run", 0, false, "Ctrl+R", "Execute Quandrel Program"},
      {Cmd_Exit, "Exit", 0, false, "", "Quit of the Program"},
  };
  t.menus.push_back(m);
  // The toolbar reuses the menu's command ids, so a button and its menu entry stand for the same
  // command. The 0 between Run and Exit is no command of the menu.
  t.toolbars.push_back(kit::Toolbar_Resource{Main_Menu, {Cmd_Load, Cmd_Run, 0, Cmd_Exit}, {}});
  return t;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const kit::Resource_Table& Resources() {
  static const kit::Resource_Table table = Make();
  return table;
}

}  // namespace wqd2k::gui
