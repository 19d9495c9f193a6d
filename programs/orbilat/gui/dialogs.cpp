// The settings dialogs (modal) and the dialogs that stay open beside the
// lattice view (modeless).
#include <algorithm>
#include <cmath>

#include "orbilat/gui/gui.hpp"
#include "orbilat/gui/state.hpp"
#include "orbilat/job/job.hpp"
#include "orbilat/lattice/lattice.hpp"
#include "orbilat/view/view.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/cell/transformations.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace orbilat::gui {

// Shared state of the dynamic cell dialog: the value of each parameter, the base and divisor its
// trackbar works from, and the crystal system that decides which parameters move.
Dynamic_Cell_State Dynamic;

namespace {

using job::Job;
using view::View;

void Error_Box(const std::string& text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, text, "Error Message");
}

// Whether the field read since the error was cleared; a number it refused
// is said, naming the field, and the value stays as it was.
bool Field_Read() {
  // Only a bad number brings up a message; another error code gives false silently.
  const int error = kit::WInfoError(1);
  if (error == kit::Err_Bad_Number) Error_Box(kit::WInfoBadNumber());
  return error == kit::Err_None;
}

// The error is cleared first so that an older one is not blamed on this field. The number goes
// through v, so a caller may pass a live setting such as Job.d_max and keep it when the read is
// refused.
bool Read_Real(int field, float& value) {
  kit::WClearError();
  float v = 0;
  kit::WDialogGetReal(field, v);
  if (!Field_Read()) return false;
  value = v;
  return true;
}

// Works as Read_Real does, for one grid cell; the column comes before the row, both counted from
// 1.
bool Cell_Real(int grid, int column, int row, float& value) {
  kit::WClearError();
  float v = 0;
  kit::WGridGetCellReal(grid, column, row, v);
  if (!Field_Read()) return false;
  value = v;
  return true;
}

bool Cell_Ticked(int grid, int column, int row) {
  bool t = false;
  kit::WGridGetCellCheckBox(grid, column, row, t);
  return t;
}

// Waits for the push button that ends a modal dialog: true for OK.
bool Modal_OK() {
  // The fields can still be read once this returns, as the callers unload the dialog themselves
  // afterwards.
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  return kit::WInfoDialog(kit::Exit_Button) == 1;
}

std::string Cell_Text(const vdl::cell::Cell_Type& c) {
  const auto& l = c.Cell_Lengths;
  const auto& a = c.Cell_Angles;
  return records::Formatted_Text("(3f11.5,3f10.3)", {l[0], l[1], l[2], a[0], a[1], a[2]});
}

// Builds a cell from six numbers; on the cell module's error its message
// is shown and the cell keeps its values.
void Build_Cell(const std::array<float, 6>& p, vdl::cell::Cell_Type& cell) {
  // The cell is built in place, so a copy is needed to put the old one back after an error.
  const vdl::cell::Cell_Type kept = cell;
  vdl::cell::Set_Crystal_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  if (vdl::cell::Err_Cell) {
    Error_Box(vdl::cell::Err_Cell_Mess);
    cell = kept;
  }
}

// Six reals of a free-format list (blanks or commas between them).
// The six parameters of a cell's field; a field that does not read as
// them is said, naming it, and gives false (a blank one says nothing).
bool Six_Reals(const std::string& text, std::array<float, 6>& p, std::string_view name) {
  // A blank field means that the user gave no cell, so it returns false without a message, and the
  // callers leave that cell alone.
  if (text.find_first_not_of(" \t") == std::string::npos) return false;
  const std::string why = vdl::strings::Text_Values_Refusal(text, {p[0], p[1], p[2], p[3], p[4], p[5]}, name);
  if (why.empty()) return true;
  Error_Box("6 real numbers should be given for the cell parameters\n" + why);
  return false;
}

// Builds the job's group from a symbol that is not blank; on the symmetry
// module's error its message is shown and the group stays as it was.
void Set_Group_From(const std::string& symbol) {
  if (symbol.empty()) return;
  // The group is also set in place; the copy restores it when the symbol is refused.
  const vdl::symmetry::Space_Group kept = Job.spg;
  vdl::symmetry::Set_SpaceGroup(symbol, Job.spg);
  if (vdl::symmetry::Err_Symmetry) {
    Error_Box(vdl::symmetry::Err_Symmetry_Mess);
    Job.spg = kept;
  }
}

bool Positive_Dmin(float d) {
  // NaN fails the first test and infinity the second. The limits are taken as 1 / d_min, so zero
  // must not pass either. The message quotes Job.d_min as the value kept, so the check has to run
  // before the assignment.
  if (d > 0.0f && std::isfinite(d)) return true;
  Error_Box(" d_min must be a positive number of angstroms: kept at " +
            records::Formatted_Text("(f8.4)", {Job.d_min}));
  return false;
}

// ---- the dynamic cell -------------------------------------------------------------
bool Length(std::size_t p) { return p < 3; }

// Free parameters of a crystal system and the values it imposes (-1: none;
// -2: as a).
struct System_Rule {
  const char* name;
  std::array<bool, 6> free;
  std::array<float, 6> imposed;
};
// The names are compared exactly with the trimmed crystal system of the group. Every parameter
// that is not free has an imposed value, and the first length is free in each system, so -2 always
// has a source.
constexpr System_Rule Rules[] = {
    {"Triclinic", {true, true, true, true, true, true}, {-1, -1, -1, -1, -1, -1}},
    {"Monoclinic", {true, true, true, false, true, false}, {-1, -1, -1, 90, -1, 90}},
    {"Orthorhombic", {true, true, true, false, false, false}, {-1, -1, -1, 90, 90, 90}},
    {"Tetragonal", {true, false, true, false, false, false}, {-1, -2, -1, 90, 90, 90}},
    {"Trigonal", {true, false, true, false, false, false}, {-1, -2, -1, 90, 90, 120}},
    {"Hexagonal", {true, false, true, false, false, false}, {-1, -2, -1, 90, 90, 120}},
    {"Cubic", {true, false, false, false, false, false}, {-1, -2, -2, 90, 90, 90}},
};

// A system outside the table gives a null pointer, which the callers test.
const System_Rule* Rule_Of(const std::string& system) {
  for (const System_Rule& r : Rules)
    if (system == r.name) return &r;
  return nullptr;
}

// Under Hexagonal, {4, 5, 6, 80, 80, 80} becomes {4, 4, 6, 90, 90, 120}. Without a rule the values
// pass through unchanged.
void Impose(std::array<float, 6>& v) {
  const System_Rule* r = Rule_Of(Dynamic.crystal_system);
  if (!r) return;
  for (std::size_t p = 0; p < 6; ++p) {
    if (r->imposed[p] == -2.0f) v[p] = v[0];
    if (r->imposed[p] > 0.0f) v[p] = r->imposed[p];
  }
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // A text of blanks only is empty by now, so the search finds nothing and an empty string is
  // returned.
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

void Apply_System_Fields() {
  kit::WDialogSelect(Dlg_Dynamic);
  kit::WDialogPutString(Fld_Dyn_Group, Job.spg.HM_Symbol.substr(0, 20));
  Dynamic.crystal_system = Trimmed(Job.spg.Crystal_System);
  const System_Rule* r = Rule_Of(Dynamic.crystal_system);
  for (std::size_t p = 0; p < 6; ++p) {
    // A system without a rule frees nothing, so all the trackbars and values are locked.
    const bool free = r && r->free[p];
    const int i = static_cast<int>(p);
    kit::WDialogFieldState(Fld_Dyn_Track + i, free ? kit::Field_Enabled : kit::Field_Disabled);
    kit::WDialogFieldState(Fld_Dyn_Value + i, free ? kit::Field_Enabled : kit::Field_Read_Only);
    kit::WDialogFieldState(Fld_Dyn_Fine[p], free ? kit::Field_Enabled : kit::Field_Read_Only);
  }
  Impose(Dynamic.current);
}

void Put_Value(std::size_t p) {
  kit::WDialogPutReal(Fld_Dyn_Value + static_cast<int>(p), Dynamic.current[p],
                      Length(p) ? "(F12.4)" : "(F10.3)");
}

// The labels show how far the trackbar reaches on either side of the base value.
void Put_Range_Labels(std::size_t p, const std::string& reach) {
  kit::WDialogPutString(Fld_Dyn_Left[p], "-" + reach);
  kit::WDialogPutString(Fld_Dyn_Right[p], "+" + reach);
}

// Turns a trackbar position into a value and carries it to the parameters that the crystal system
// ties to it. The new numbers are also put in the value fields, because Apply_Dynamic_Cell reads
// them back from there.
void Trackbar_Moved(std::size_t p) {
  kit::WDialogSelect(Dlg_Dynamic);
  int pos = 0;
  kit::WDialogGetInteger(Fld_Dyn_Track + static_cast<int>(p), pos);
  const auto set = [&](std::size_t q) {
    // Position 0 gives the base itself. With a base of 10 and a divisor of 100, position 50 gives
    // (0.5 + 1) * 10 = 15; with a divisor of 1000 it gives 10.5.
    Dynamic.current[q] = (static_cast<float>(pos) / Dynamic.divisor[q] + 1.0f) * Dynamic.base[q];
    Put_Value(q);
  };
  const std::string& s = Dynamic.crystal_system;
  const bool low = s == "Triclinic" || s == "Monoclinic" || s == "Orthorhombic";
  const bool axial = s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal";
  switch (p) {
    case 0:
      if (low || axial || s == "Cubic") set(0);
      if (axial || s == "Cubic") {
        kit::WDialogPutInteger(Fld_Dyn_Track + 1, pos);
        // Copied from the first length and not computed with set(1), since base and divisor are
        // kept per parameter and may differ from those of the first.
        Dynamic.current[1] = Dynamic.current[0];
        Put_Value(1);
      }
      if (s == "Cubic") {
        kit::WDialogPutInteger(Fld_Dyn_Track + 2, pos);
        Dynamic.current[2] = Dynamic.current[0];
        Put_Value(2);
      }
      break;
    case 1:
      // In the other systems the second length follows the first, so moving its own trackbar does
      // nothing.
      if (low) set(1);
      break;
    case 2:
      // The third length is free in every system of the table but Cubic, where case 0 sets it.
      if (!s.empty() && s != "Cubic" && Rule_Of(s)) set(2);
      break;
    case 4:
      if (s == "Triclinic" || s == "Monoclinic") set(4);
      break;
    default:
      // Parameters 3 and 5 move only in a triclinic cell; the other systems impose both.
      if (s == "Triclinic") set(p);
      break;
  }
}

void Fine_Changed(std::size_t p) {
  kit::WDialogSelect(Dlg_Dynamic);
  // The present value becomes the new base and the trackbar returns to 0, so changing the divisor
  // does not make the value jump. At base 10 and position 50 of 100 the value is 15; divisor 1000
  // alone would turn it into 10.5 at the next move.
  Dynamic.base[p] = Dynamic.current[p];
  kit::WDialogPutInteger(Fld_Dyn_Track + static_cast<int>(p), 0);
  bool fine = false;
  kit::WDialogGetCheckBox(Fld_Dyn_Fine[p], fine);
  if (fine) {
    Dynamic.divisor[p] = Length(p) ? 1000.0f : 200.0f;
    Put_Range_Labels(p, Length(p) ? "10%" : "20%");
  } else {
    Dynamic.divisor[p] = 100.0f;
    Put_Range_Labels(p, "100%");
  }
}

// Takes the group and the six values from the dialog's fields into cell 1 of the job, then
// rebuilds the drawn axes. The group comes first because its crystal system decides what Impose
// overwrites.
void Apply_Dynamic_Cell() {
  kit::WDialogSelect(Dlg_Dynamic);
  Set_Group_From(Field_Text(Fld_Dyn_Group).substr(0, 80));
  // Read from the job and not from the field, so a refused symbol leaves the system of the group
  // that was kept.
  Dynamic.crystal_system = Trimmed(Job.spg.Crystal_System);
  // A field that is refused keeps its earlier value in current, and the others are still read.
  for (std::size_t p = 0; p < 6; ++p) Read_Real(Fld_Dyn_Value + static_cast<int>(p), Dynamic.current[p]);
  Impose(Dynamic.current);
  Build_Cell(Dynamic.current, Job.cells[0]);
  // Must run before the rotation below: the loop turns the stored axes in place, and without a
  // fresh set each call would rotate them once more.
  lattice::Set_Cell_Axes(Job);
  // Entries 1 to 3 are turned by Cell_Rotation; entry 0 is left as it was set.
  for (std::size_t a = 1; a < 4; ++a) {
    const auto v = lattice::Cell_Axes[0][a];
    lattice::Vec3R t{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) t[i] += Cell_Rotation[i][j] * v[j];
    lattice::Cell_Axes[0][a] = t;
  }
  // Copied after the rotation, so the reference matches the axes as drawn.
  lattice::Reference_Axes[0] = lattice::Cell_Axes[0];
  Put_Status(2, view::Cell_Status_Text(Job.cells[0]));
}

void Read_Cell_Ranges() {
  kit::WDialogSelect(Dlg_Recip_Cells);
  for (int axis = 1; axis <= 3; ++axis)
    for (int r = 1; r <= 2 * std::min(Job.n_cells, 3); ++r) {
      kit::WClearError();
      int v = 0;
      kit::WGridGetCellInteger(Fld_Cell_Ranges, axis, r, v);
      // A refused number keeps the old bound and does not stop the rest from being read.
      if (!Field_Read()) continue;
      View.Cell_Range[static_cast<std::size_t>((r - 1) / 2)][static_cast<std::size_t>(axis - 1)]
                     [static_cast<std::size_t>((r - 1) % 2)] = v;
    }
}

void Read_ED_Angles() {
  kit::WDialogSelect(Dlg_ED_Angles);
  for (int i = 1; i <= Job.n_planes; ++i) {
    job::ED_Plane& p = Job.planes[static_cast<std::size_t>(i - 1)];
    p.visible = Cell_Ticked(Fld_Plane_Grid, 3, i);
    float a = 0;
    // The angle is read only for a ticked plane; a hidden one keeps its angle for when it is shown
    // again.
    if (p.visible && Cell_Real(Fld_Plane_Grid, 4, i, a)) p.ref_angle = a;
  }
  Update_View_Matrices();
  // The points are rebuilt once the new flags and angles are stored in the planes.
  lattice::Build_ED_Points(Job, Job.d_min, Data_Rotation);
}

}  // namespace

// Blanks are cut from both ends, so a field filled with blanks comes back empty, which the callers
// take as nothing given.
std::string Field_Text(int field) {
  std::string t;
  kit::WDialogGetString(field, t);
  return Trimmed(t);
}

// ---- modal dialogs ---------------------------------------------------------------------

void Edit_Resolution_Circles() {
  // Colours are edited in this copy and reach the view only when OK is pressed. It is indexed by
  // grid position, 0 to 4 for the left half and 5 to 9 for the right.
  std::array<int32_t, view::Max_Circles> scratch = View.Circle_Colour;
  kit::WDialogLoad(Dlg_Circles);
  kit::WDialogPutReal(Fld_Circle_Dmin, Job.d_min, "(f6.2)");
  for (int r = 1; r <= 5; ++r) {
    kit::WGridPutCellString(Fld_Circle_Grid, 1, r, records::Formatted_Text("(i2)", {r}));
    kit::WGridPutCellString(Fld_Circle_Grid, 6, r, records::Formatted_Text("(i2)", {r + 5}));
  }
  for (int c = 1; c <= View.N_Circles; ++c) {
    // Circles 6 to 10 go in the right half: circle 7 has its tick in column 7, row 2. The spacing,
    // colour and colour button follow in the next three columns.
    const int col = c <= 5 ? 2 : 7, row = c <= 5 ? c : c - 5;
    const auto i = static_cast<std::size_t>(c - 1);
    kit::WGridPutCellCheckBox(Fld_Circle_Grid, col, row, true);
    kit::WGridPutCellReal(Fld_Circle_Grid, col + 1, row, View.Circle_D[i], "(f6.2)");
    kit::WGridColourCell(Fld_Circle_Grid, col + 2, row, -1, View.Circle_Colour[i]);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool store = false;
  for (;;) {
    const kit::Message m = kit::WMessage();
    // This loop takes the messages while the dialog is open; those of other dialogs are dropped.
    if (m.dialog != Dlg_Circles) continue;
    if (m.type == kit::Push_Button && (m.value1 == 1 || m.value1 == 2)) {
      store = m.value1 == 1;
      break;
    }
    // Closing the window leaves store false, so it counts as a cancel.
    if (m.type == kit::Close_Request) break;
    // Only a change inside one grid cell counts: both field numbers must be the grid and both
    // packed positions the same.
    if (m.type != kit::Field_Changed || m.value1 != Fld_Circle_Grid || m.value2 != Fld_Circle_Grid ||
        m.x != m.y)
      continue;
    const int col = kit::Packed_Column(m.x), row = kit::Packed_Row(m.x);
    const int group = col <= 5 ? 0 : 1;
    // Row 2 of the right half gives 2 - 1 + 5 = 6.
    const auto pos = static_cast<std::size_t>(row - 1 + 5 * group);
    if (col == 2 || col == 7) {
      kit::WGridColourCell(Fld_Circle_Grid, col + 2, row, -1,
                           Cell_Ticked(Fld_Circle_Grid, col, row) ? scratch[pos] : -1);
    } else if (col == 5 || col == 10) {
      // The check box serves as a button, so its tick is removed at once and it can be pressed
      // again.
      kit::WGridPutCellCheckBox(Fld_Circle_Grid, col, row, false);
      // The chooser works on a copy, so cancelling it leaves the colour as it was.
      int rgb = scratch[pos];
      kit::WSelectColour(rgb);
      if (kit::WInfoCommonDialog() == kit::Common_OK) {
        scratch[pos] = rgb;
        kit::WGridColourCell(Fld_Circle_Grid, col - 1, row, -1, rgb);
      }
    }
  }
  if (store) {
    float d = 0;
    if (Read_Real(Fld_Circle_Dmin, d) && Positive_Dmin(d)) Job.d_min = d;
    // The list is rebuilt from the ticked rows without gaps: ticks at positions 0 and 2 become
    // circles 0 and 1.
    View.N_Circles = 0;
    for (int group = 0; group < 2; ++group)
      for (int row = 1; row <= 5; ++row) {
        const int col = 2 + 5 * group;
        float v = 0;
        // A row whose spacing is refused is left out before the counter moves, so it takes no
        // place in the list.
        if (!Cell_Ticked(Fld_Circle_Grid, col, row) || !Cell_Real(Fld_Circle_Grid, col + 1, row, v)) continue;
        const auto n = static_cast<std::size_t>(View.N_Circles++);
        View.Circle_D[n] = v;
        // The colour is fetched by grid position and not by n, so it stays with its row when
        // earlier rows are unticked.
        View.Circle_Colour[n] = scratch[static_cast<std::size_t>(row - 1 + 5 * group)];
      }
  }
  kit::WDialogUnload(Dlg_Circles);
}

// Returns -1 when the dialog is cancelled or the direction is blank or refused, 0 when a basis was
// found for the zone, and 1 when none was.
int Choose_Zone_Axis() {
  int status = -1;
  kit::WDialogLoad(Dlg_Zone);
  if (Modal_OK()) {
    const std::string text = Field_Text(Fld_Zone_Text).substr(0, 40);
    std::array<int32_t, 3> ints{};
    const std::string why = text.empty() ? std::string("no direction")
                                         : vdl::strings::Text_Values_Refusal(
                                               text, {ints[0], ints[1], ints[2]}, "Direction [uvw]");
    if (!text.empty() && !why.empty()) Error_Box(why);
    if (why.empty()) {
      // Stored before the basis is sought, so the new axis stays in the view even when the result
      // is 1.
      View.Zone_Axis = {ints[0], ints[1], ints[2]};
      vdl::cell::Mat3I basis{};
      bool ok = false;
      vdl::cell::Get_Basis_From_Uvw(Job.d_min, {ints[0], ints[1], ints[2]}, Job.cells[0], basis, ok);
      if (ok) {
        for (std::size_t i = 0; i < 3; ++i) {
          // The basis vectors are columns of the matrix; the ones at index 1 and 2 become the two
          // rows that the view keeps.
          View.Zone_Basis[0][i] = basis[i][1];
          View.Zone_Basis[1][i] = basis[i][2];
        }
        View.View_Axis = 4;
        status = 0;
      } else {
        status = 1;
      }
    }
  }
  kit::WDialogUnload(Dlg_Zone);
  return status;
}

// Returns true when cancelled, as the other Edit functions with a result do. OK gives false even
// if the symbol was refused.
bool Edit_Space_Group() {
  kit::WDialogLoad(Dlg_Group);
  // The field starts blank, so pressing OK without typing leaves the group alone.
  kit::WDialogPutString(Fld_Group_Text, std::string(20, ' '));
  bool cancelled = true;
  if (Modal_OK()) {
    cancelled = false;
    Set_Group_From(Field_Text(Fld_Group_Text).substr(0, 30));
  }
  Put_Status(4, view::Group_Status_Text(Job.spg));
  kit::WDialogUnload(Dlg_Group);
  return cancelled;
}

bool Edit_Resolution() {
  kit::WDialogLoad(Dlg_Resolution);
  kit::WDialogPutReal(Fld_Dmin, Job.d_min, "(f10.4)");
  kit::WDialogPutReal(Fld_Dmax, Job.d_max, "(f10.4)");
  kit::WDialogPutReal(Fld_Lambda, Job.lambda, "(f10.4)");
  const float old = Job.d_min;
  bool cancelled = true;
  if (Modal_OK()) {
    cancelled = false;
    float d = old;
    if (Read_Real(Fld_Dmin, d) && Positive_Dmin(d)) Job.d_min = d;
    Read_Real(Fld_Dmax, Job.d_max);
    Read_Real(Fld_Lambda, Job.lambda);
    // The limits are widened only when d_min gets smaller: from 1.0 to 0.5 they become -2 to 2 on
    // each axis. A larger d_min leaves them as they are.
    if (Job.d_min < old) {
      const float r = 1.0f / Job.d_min;
      Job.limits = {-r, -r, -r, r, r, r};
    }
  }
  kit::WDialogUnload(Dlg_Resolution);
  return cancelled;
}

bool Edit_Unit_Cells() {
  kit::WDialogLoad(Dlg_Cells);
  const int fields[3] = {Fld_Cell1, Fld_Cell2, Fld_Cell3};
  // The first cell is shown even when no cell is counted yet.
  for (int k = 0; k < std::max(1, std::min(Job.n_cells, 3)); ++k)
    kit::WDialogPutString(fields[k], Cell_Text(Job.cells[static_cast<std::size_t>(k)]));
  bool cancelled = true;
  if (Modal_OK()) {
    cancelled = false;
    bool multiple = false;
    kit::WDialogGetCheckBox(Fld_Multiple, multiple);
    std::array<float, 6> first{};
    if (Six_Reals(Field_Text(Fld_Cell1).substr(0, 80), first, "the first cell"))
      Build_Cell(first, Job.cells[0]);
    // Without the tick, the second and third cells and the cell count stay as they are, whatever
    // their fields hold.
    if (multiple)
      for (int k = 1; k < 3; ++k) {
        std::array<float, 6> p{};
        if (!Six_Reals(Field_Text(fields[k]).substr(0, 80), p, k == 1 ? "the second cell" : "the third cell"))
          continue;
        Build_Cell(p, Job.cells[static_cast<std::size_t>(k)]);
        Job.n_cells = k + 1;
      }
  }
  // Runs after a cancel too, rebuilding the axes from the cells as they then stand.
  lattice::Set_Cell_Axes(Job);
  Put_Status(2, view::Cell_Status_Text(Job.cells[0]));
  kit::WDialogUnload(Dlg_Cells);
  return cancelled;
}

bool Edit_XYZ_Limits() {
  kit::WDialogLoad(Dlg_Limits);
  const char* rows[3] = {"X", "Y", "Z"};
  for (int r = 1; r <= 3; ++r) {
    const auto i = static_cast<std::size_t>(r - 1);
    kit::WGridLabelRow(Fld_Limit_Grid, r, rows[i]);
    // limits holds the three lower bounds and then the three upper ones, so row r uses entries r -
    // 1 and r + 2.
    kit::WGridPutCellReal(Fld_Limit_Grid, 1, r, Job.limits[i], "(f10.4)");
    kit::WGridPutCellReal(Fld_Limit_Grid, 2, r, Job.limits[i + 3], "(f10.4)");
  }
  bool cancelled = true;
  if (Modal_OK()) {
    cancelled = false;
    bool defaults = false;
    kit::WDialogGetCheckBox(Fld_Default_Limits, defaults);
    // The tick takes precedence over the grid, whose numbers are then not read. With d_min 0.8
    // each axis runs from -1.25 to 1.25.
    if (defaults) {
      const float r = 1.0f / Job.d_min;
      Job.limits = {-r, -r, -r, r, r, r};
    } else {
      for (int r = 1; r <= 3; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        // Each bound is read on its own, so a refused one keeps its value while the others change.
        Cell_Real(Fld_Limit_Grid, 1, r, Job.limits[i]);
        Cell_Real(Fld_Limit_Grid, 2, r, Job.limits[i + 3]);
      }
    }
  }
  kit::WDialogUnload(Dlg_Limits);
  return cancelled;
}

void Show_About() {
  kit::WDialogLoad(Dlg_About);
  kit::WDialogPutString(Fld_Version, Version_Text);
  kit::WDialogPutString(Fld_Date, Release_Date);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::WDialogUnload(Dlg_About);
}

// ---- modeless dialogs -------------------------------------------------------------------

void Open_Recip_Cells_Dialog() {
  kit::WDialogLoad(Dlg_Recip_Cells);
  for (int k = 1; k <= std::min(Job.n_cells, 3); ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    kit::WGridPutCellCheckBox(Fld_Plot_Cells, k, 1, View.Plot_Cell[i]);
    kit::WGridPutCellCheckBox(Fld_Move_Cells, k, 1, View.Move_Cell[i]);
  }
  for (int axis = 1; axis <= 3; ++axis)
    for (int r = 1; r <= 6; ++r)
      kit::WGridPutCellInteger(
          Fld_Cell_Ranges, axis, r,
          View.Cell_Range[static_cast<std::size_t>((r - 1) / 2)][static_cast<std::size_t>(axis - 1)]
                         [static_cast<std::size_t>((r - 1) % 2)]);
  // The dialog stays loaded after this call, and its changes arrive through Do_Field_Change.
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
}

void Open_ED_Angles_Dialog() {
  kit::WDialogLoad(Dlg_ED_Angles);
  for (int i = 1; i <= Job.n_planes; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    // Columns 3 and 4, the tick and the reference angle, are the ones Read_ED_Angles reads back;
    // the first two are for display.
    const job::ED_Plane& p = Job.planes[k];
    kit::WGridPutCellString(Fld_Plane_Grid, 1, i, Trimmed(Job.plane_labels[k]));
    kit::WGridPutCellString(Fld_Plane_Grid, 2, i,
                            records::Formatted_Text("(2f8.4,f8.2)", {p.m1, p.m2, p.angle}));
    kit::WGridPutCellCheckBox(Fld_Plane_Grid, 3, i, p.visible);
    kit::WGridPutCellReal(Fld_Plane_Grid, 4, i, p.ref_angle, "(f8.2)");
  }
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
}

void Open_Dynamic_Cell() {
  kit::WDialogLoad(Dlg_Dynamic);
  for (std::size_t p = 0; p < 6; ++p) {
    Put_Range_Labels(p, "100%");
    kit::WDialogPutCheckBox(Fld_Dyn_Fine[p], false);
    // Matches the cleared fine box and the 100% labels, as Fine_Changed would set them.
    Dynamic.divisor[p] = 100.0f;
  }
  const auto& c = Job.cells[0];
  Dynamic.current = {c.Cell_Lengths[0], c.Cell_Lengths[1], c.Cell_Lengths[2],
                     c.Cell_Angles[0],  c.Cell_Angles[1],  c.Cell_Angles[2]};
  // The trackbars measure from the cell as it is on opening, so position 0 means no change.
  Dynamic.base = Dynamic.current;
  // The fields must hold the values before the first change, because Apply_Dynamic_Cell reads all
  // six back from them.
  for (std::size_t p = 0; p < 6; ++p) Put_Value(p);
  Apply_System_Fields();
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
}

// Sends a field change to the dialog it belongs to and redraws the lattice afterwards. The
// handlers select their own dialog before reading, as several may be open at once.
void Do_Field_Change(const kit::Message& m) {
  // Two different field numbers do not mark a change within one field, so nothing is read or
  // redrawn.
  if (m.value1 != m.value2) return;
  const int f = m.value1;
  if (f == Fld_Plot_Cells || f == Fld_Move_Cells) {
    kit::WDialogSelect(Dlg_Recip_Cells);
    for (int k = 1; k <= std::min(Job.n_cells, 3); ++k)
      (f == Fld_Plot_Cells ? View.Plot_Cell : View.Move_Cell)[static_cast<std::size_t>(k - 1)] = Cell_Ticked(
          f, k, 1);
  } else if (f == Fld_Cell_Ranges && m.dialog == Dlg_Recip_Cells) {
    Read_Cell_Ranges();
  } else if (f == Fld_Plane_Grid && m.dialog == Dlg_ED_Angles) {
    Read_ED_Angles();
  } else if (f == Fld_Check_All || f == Fld_Only_Plane) {
    kit::WDialogSelect(Dlg_ED_Angles);
    bool on = false;
    kit::WDialogGetCheckBox(f, on);
    // The two boxes exclude each other, so ticking one clears the other. Clearing a box leaves the
    // ticks in the grid as they are.
    if (on && f == Fld_Check_All) {
      kit::WDialogPutCheckBox(Fld_Only_Plane, false);
      for (int i = 1; i <= Job.n_planes; ++i) kit::WGridPutCellCheckBox(Fld_Plane_Grid, 3, i, true);
    } else if (on) {
      kit::WDialogPutCheckBox(Fld_Check_All, false);
      for (int i = 1; i <= Job.n_planes; ++i) kit::WGridPutCellCheckBox(Fld_Plane_Grid, 3, i, false);
      int n = 1;
      kit::WDialogGetInteger(Fld_Plane_Number, n);
      // A plane number out of range ticks nothing, which hides every plane.
      if (n >= 1 && n <= Job.n_planes) kit::WGridPutCellCheckBox(Fld_Plane_Grid, 3, n, true);
    }
    // The ticks were set in the grid only; this carries them to the planes and rebuilds the
    // points.
    Read_ED_Angles();
  } else if (f == Fld_Dyn_Group) {
    Apply_System_Fields();
    Apply_Dynamic_Cell();
  } else if (f >= Fld_Dyn_Track && f < Fld_Dyn_Track + 6) {
    // The order matters: the move writes the new value to its field, and the apply step reads it
    // from there.
    Trackbar_Moved(static_cast<std::size_t>(f - Fld_Dyn_Track));
    Apply_Dynamic_Cell();
  } else {
    // These field numbers are looked up in a list; a field found nowhere changes nothing and only
    // causes the redraw.
    const auto it = std::find(Fld_Dyn_Fine.begin(), Fld_Dyn_Fine.end(), f);
    if (it != Fld_Dyn_Fine.end()) Fine_Changed(static_cast<std::size_t>(it - Fld_Dyn_Fine.begin()));
  }
  Draw_Lattice_3D();
}

}  // namespace orbilat::gui
