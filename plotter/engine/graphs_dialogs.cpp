// The dialog of the generic graphs: the chart choices of a
// sequential-refinement file.
#include "plotter/engine/resources.hpp"

#include <utility>
#include <vector>

namespace plotter::engine {

// Appends one dialog resource to the table it is given, holding a choice of plot type, edits for
// the title and axis texts, and two grids that pick the quantities for X and Y. Each caption
// stands in the list just before the control it names. The small builders run first, because the
// finished grids are copied into that list.
void Add_Graphs_Dialogs(kit::Resource_Table& t) {
  using kit::Control;
  using kit::Control_At;
  const auto grid = [](int id, std::vector<kit::Column_Resource> columns) {
    kit::Control_Resource g = Control_At(id, Control::Grid, "");
    g.columns = std::move(columns);
    // Both grids get the same row settings, whatever their columns.
    g.rows = 4;
    g.max_rows = 2000;
    return g;
  };
  // One letter is enough as a heading, since label 1008 spells out E, M and L.
  const auto box = [](const char* h) { return kit::Column_Resource{Control::Check, h, 12, {}}; };
  // Shared by the X and Y grids, so their quantity columns stay identical.
  const kit::Column_Resource name{Control::Edit, "Quantity", 120, {}};
  t.dialogs.push_back(kit::Dialog_Resource{
      Dialog_Seq_Choices,
      "Generic Graphics Plots",
      0,
      0,
      {Control_At(0, Control::Group, "Plot Type"), Control_At(1638, Control::Radio, "PolyLine"),
       Control_At(1639, Control::Radio, "Histogram"), Control_At(1640, Control::Radio, "Polar"),
       Control_At(0, Control::Group, "Legends"), Control_At(0, Control::Label, "Title:"),
       Control_At(1635, Control::Edit, ""), Control_At(0, Control::Label, "X axis:"),
       Control_At(1636, Control::Edit, ""), Control_At(0, Control::Label, "Y axis:"),
       Control_At(1637, Control::Edit, ""), Control_At(0, Control::Group, "X Axis Plot"),
       grid(1633, {box("X"), name}), Control_At(0, Control::Group, "Y Axis Plot"),
       grid(1634, {box("Y"), name, box("E"), box("M"), box("L")}),
       Control_At(1008, Control::Label, "E=Error bar;  M= Marker;   L=Legend"),
       Control_At(1, Control::Default_Push, "OK"), Control_At(2, Control::Push, "Cancel")}});
}

}  // namespace plotter::engine
