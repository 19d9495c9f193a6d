#pragma once
// The resources of the windowed refinement program: the options dialog of
// sequential mode and the main menu.
#include "platform/kit/resources.hpp"

namespace wqd2k::gui {

inline constexpr int Main_Menu = 30001;
enum Menu_Command {
  Cmd_Load = 40001,
  Cmd_Mode = 40002,
  Cmd_Run = 40003,
  Cmd_Exit = 40004,
  Cmd_Sequential = 40005,
  Cmd_Normal = 40006,
  Cmd_Edit_Pcr = 40007
};

const kit::Resource_Table& Resources();

}  // namespace wqd2k::gui
