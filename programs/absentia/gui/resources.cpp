// Absentia's dialog as a kit table.
#include <string>
#include <utility>
#include <vector>

#include "absentia/gui/gui.hpp"

namespace absentia::gui {

using kit::Control;
using kit::Control_At;

// The lambda runs once, on the first call; every later call returns the same static table, so the
// reference stays valid between calls.
const kit::Resource_Table& Absentia_Resources() {
  static const kit::Resource_Table table = [] {
    kit::Dialog_Resource d;
    d.id = Dialog_Main;
    d.caption = "Absentia Program";
    auto add = [&](int id, Control kind, std::string text) {
      d.controls.push_back(Control_At(id, kind, std::move(text)));
    };
    // Control_At is given no option list, so the entries are set on the control before it joins
    // the dialog.
    auto combo = [&](int id, std::vector<std::string> options) {
      kit::Control_Resource c = Control_At(id, Control::Combo, "");
      c.options = std::move(options);
      d.controls.push_back(c);
    };
    add(1007, Control::Group, "General Information");
    add(1, Control::Label, "CodeFile:");
    add(Field_Code, Control::Edit, "");
    add(2, Control::Label, "Title:");
    add(Field_Title, Control::Edit, "");
    add(3, Control::Label, "Cell Parameters:");
    add(Field_Cell, Control::Edit, "");
    add(4, Control::Label, "Lambda:");
    add(Field_Lambda, Control::Real, "");
    add(5, Control::Label, "Crystallographic System:");
    // The first six entries follow the order of System_Ranges in the model (M, O, T, R, H, C). The
    // letter can't be taken from the text: the fourth entry begins with T but its system is R.
    combo(Field_System,
          {"Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal/Rombohedral", "Hexagonal", "Cubic", " "});
    add(Field_Centred, Control::Check, "Check centred lattices");
    add(1001, Control::Group, "Reflection File");
    add(6, Control::Label, "File:");
    add(Field_File, Control::Edit, "");
    add(Button_Browse, Control::Push, "Browse...");
    add(7, Control::Label, "Format:");
    // Counted from 0, entries 1 and 2 match the Layout values Read_Reflections tests for free
    // format and CIF; powder data is the separate flag Settings.Powder.
    combo(Field_Format, {"Single Crystal (Shelx Format)", "Single Crystal (Free Format)",
                         "Single Crystal (CIF format)", "Integrated Intensities (Powder data)"});
    add(1014, Control::Group, "Setting Parameters");
    add(Label_N_Sigma, Control::Label, "Intensities > n * Sigma (Intensities) :");
    add(Field_N_Sigma, Control::Real, "");
    add(Label_Max_Angle, Control::Label, "Max. Scattering Variable:");
    add(Field_Max_Angle, Control::Real, "");
    add(Label_N_Fwhm, Control::Label, "Min. FWHM distance between 2 adjacent reflections:");
    add(Field_N_Fwhm, Control::Real, "");
    // A percentage: with a strongest intensity of 5000, a value of 2 puts the limit at 100.
    add(Label_Threshold, Control::Label, "Intensity observed Def. (% Max. Intensity):");
    add(Field_Threshold, Control::Real, "");
    add(Button_Run, Control::Default_Push, "Run");
    add(Button_Exit, Control::Push, "Exit");
    add(Button_Help, Control::Push, "Help");
    kit::Resource_Table t;
    // add and combo hold d by reference, so every control must be added before this move.
    t.dialogs.push_back(std::move(d));
    return t;
  }();
  return table;
}

}  // namespace absentia::gui
