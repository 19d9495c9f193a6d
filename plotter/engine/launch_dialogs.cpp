// The dialogs of the refinement and pair-distribution runs.
#include "plotter/engine/resources.hpp"

#include <vector>

namespace plotter::engine {

// Appends two dialog resources to the table, first the input sheet of a sequential run, then the
// preparation of a pair-distribution file. Each is a flat list of controls in which captions and
// groups carry the id 0, so that id cannot single out a control, while fields and buttons have ids
// of their own. A control that needs more than an id, a kind and a text is completed first and
// then copied into the list. No entry is checked and no button is handled here.
void Add_Launch_Dialogs(kit::Resource_Table& t) {
  using kit::Control;
  using kit::Control_At;
  // The first and last file numbers share this builder and so have equal limits; each spin is
  // bounded by itself, with no link between the two in the resource.
  const auto spin = [](int id, const char* label) {
    auto c = Control_At(id, Control::Spin, label);
    c.low = 1;
    // The largest signed 32-bit value, so the limit hardly restricts the user and the number still
    // fits an int.
    c.high = 2147483647;
    return c;
  };
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Sequential,
      "Sequential mode of Quandrel:",
      0,
      0,
      {Control_At(0, Control::Label, "Enter PCR filename :"), Control_At(1326, Control::Edit, ""),
       Control_At(1400, Control::Push, "Select PCR file"),
       Control_At(0, Control::Label, "Data file code [.ext] :"), Control_At(1407, Control::Edit, ""),
       spin(1401, "Enter first number :"), spin(1402, "Enter last number :"),
       Control_At(1403, Control::Check, "Save PRF files"), Control_At(1404, Control::Check, "Save HKL files"),
       Control_At(1405, Control::Check, "Save MIC/SIZ/STR files"),
       Control_At(1406, Control::Check, "Save DIS files"),
       Control_At(1710, Control::Check, "Generate CALC files"),
       Control_At(0, Control::Label, "File with temperatures (if needed)"),
       Control_At(1674, Control::Edit, ""), Control_At(1711, Control::Push, "Select Temperature file"),
       Control_At(1736, Control::Check, "Generate Script for QD-Seq"),
       Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});

  // The numbers show their start values; their labels stand before them.
  const auto real = [](int id, const char* start) { return Control_At(id, Control::Real, start); };
  // The list below takes a copy of this control, so the height has to be set before the dialog is
  // pushed; a later change would not reach the table.
  auto atoms = Control_At(1687, Control::Edit, "");
  atoms.height = 80;
  // The start texts form a usable set: from 0.5 to 20 in steps of 0.01 is 1950 steps. No control
  // here is a Default_Push; saving and running are plain pushes with their own ids, and Cancel
  // keeps the id 2 it has in the sequential dialog.
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Paircalc,
      "Preparation of a VDF file appropriate for Paircalc",
      0,
      0,
      {Control_At(0, Control::Label, "Cell parameters"),
       Control_At(1709, Control::Edit, ""),
       Control_At(0, Control::Label, "Space Group:"),
       Control_At(1373, Control::Edit, ""),
       Control_At(0, Control::Label,
                  "Atoms window.        Enter atom strings as:     Label     Species       x/a     y/b     "
                  "z/c     Biso    Occ"),
       atoms,
       Control_At(0, Control::Group, "Radiation"),
       Control_At(1700, Control::Radio, "Neutrons"),
       Control_At(1701, Control::Radio, "X-rays"),
       Control_At(0, Control::Label, "Rmin"),
       real(1689, "0.5000"),
       Control_At(0, Control::Label, "Rmax"),
       real(1691, "20.0000"),
       Control_At(0, Control::Label, "step"),
       real(1693, "0.0100"),
       Control_At(0, Control::Label, "Qmax"),
       real(1695, "30.0000"),
       Control_At(0, Control::Label, "Qdamp"),
       real(1697, "0.0120"),
       Control_At(0, Control::Label, "Qbroad"),
       real(1699, "0.0200"),
       Control_At(0, Control::Label, "Linear correlation sharpening coefficient"),
       real(1703, "0.1000"),
       Control_At(0, Control::Label, "Quadratic correlation sharpening coefficient"),
       real(1705, "0.2000"),
       Control_At(0, Control::Label, "Name of the output VDF file"),
       Control_At(1707, Control::Edit, "PDF_VDF_File.vdf"),
       Control_At(1452, Control::Push, "Import Cif"),
       Control_At(1681, Control::Push, "Import VDF"),
       Control_At(1685, Control::Push, "Import PCR"),
       Control_At(1686, Control::Push, "Import SHELX"),
       Control_At(1706, Control::Push, "Save VDF"),
       Control_At(1708, Control::Push, "Run Paircalc"),
       Control_At(2, Control::Push, "Cancel")}});
}

}  // namespace plotter::engine
