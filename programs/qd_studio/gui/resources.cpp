// The viewer's dialogs and menu.
#include "qd_studio/gui/studio.hpp"

namespace qd_studio::gui {

const kit::Resource_Table& Studio_Resources() {
  using kit::Control;
  using kit::Control_At;
  static const kit::Resource_Table table{
      {kit::Dialog_Resource{
          Main_Dialog,
          "QdStudio",
          380,
          290,
          {
              Control_At(Rotate_Mode, Control::Radio, "Rotate", 4, 2, 44, 12),
              Control_At(Zoom_Mode, Control::Radio, "Zoom", 50, 2, 44, 12),
              Control_At(Shift_Mode, Control::Radio, "Shift", 96, 2, 44, 12),
              Control_At(Reset_Shift, Control::Push, "Centre", 144, 1, 44, 14),
              Control_At(Read_Continuous, Control::Check, "Read continuously", 196, 2, 90, 12),
              Control_At(Drawing_Field, Control::Drawing, "", 4, 18, 371, 252),
              Control_At(Status_Line, Control::Edit, "", 4, 274, 371, 12),
          }}},
      {kit::Menu_Resource{
          Main_Menu,
          {{0, "File", 0, false, "", ""}, {Exit_Command, "Exit", 1, false, "", "Leave the viewer"}}}},
      {},
      {}};
  return table;
}

}  // namespace qd_studio::gui
