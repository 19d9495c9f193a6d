// The dialogs of the peak and background tools.
#include "plotter/engine/resources.hpp"

namespace plotter::engine {

void Add_Peak_Dialogs(kit::Resource_Table& t) {
  using kit::Control;
  using kit::Control_At;
  auto spin = Control_At(1359, Control::Spin, ": Iterations");
  spin.low = 0;
  spin.high = 20;
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Peak_Detection,
      "Peaks detection condition",
      0,
      0,
      {Control_At(1356, Control::Real, ": peak_threshold"),
       Control_At(1357, Control::Real, ": shoulder_threshold"),
       Control_At(1358, Control::Real, ": bkg_threshold"), spin, Control_At(0, Control::Group, "Peak type"),
       Control_At(1020, Control::Radio, "Single peaks"),
       Control_At(1021, Control::Radio, "doublets: (Cu-Ka)"),
       Control_At(1022, Control::Radio, "doublets: (Mo-Ka)"),
       Control_At(1023, Control::Radio, "doublets: (Co-Ka)"), Control_At(1, Control::Default_Push, "OK"),
       Control_At(2, Control::Push, "Cancel")}});
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Background_Detection,
      "Background detect condition",
      0,
      0,
      {Control_At(1358, Control::Real, ": bkg_threshold"), spin, Control_At(1, Control::Default_Push, "OK"),
       Control_At(2, Control::Push, "Cancel")}});
}

}  // namespace plotter::engine
