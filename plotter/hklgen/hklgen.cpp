// The HKL Gen tool: its parameter dialog, its tool dialog and the
// generation.
#include "plotter/hklgen/hklgen.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

namespace plotter::hklgen {

namespace en = plotter::engine;

namespace {

// The six parameters: real field, slider, "Fine" box, left and right label.
struct Row {
  int field, slider, fine, left, right;
};
// The order of the rows is the order of the cell parameters: a, b, c, alpha, beta, gamma. One
// index k addresses a row here and the matching entry of cell, slider_base, slider_divisor and the
// result of Free, so reordering the rows would tie sliders to the wrong parameters.
constexpr Row Rows[6] = {{1423, 1426, 1507, 1513, 1524}, {1425, 1428, 1508, 1514, 1523},
                         {1427, 1430, 1510, 1516, 1522}, {1429, 1431, 1509, 1515, 1521},
                         {1432, 1434, 1511, 1518, 1520}, {1433, 1436, 1512, 1517, 1519}};
constexpr int Start = 1437, Stop = 1438, Change = 1441;
constexpr int A = 0, B = 1, C = 2, Alpha = 3, Beta = 4, Gamma = 5;

// Other stands for an empty or unrecognised system name. The callers use it both as "no space
// group chosen yet" and as the sign of a refused symbol.
enum class System { Other, Triclinic, Monoclinic, Orthorhombic, Tetragonal, Trigonal, Hexagonal, Cubic };

System Crystal_System(std::string_view text) {
  // After trimming, the comparison is exact and case-sensitive: " Cubic " is found, "cubic" gives
  // Other.
  const std::string t = vdl::Trimmed(text, vdl::Trim::Both);
  constexpr std::pair<std::string_view, System> names[] = {{"Triclinic", System::Triclinic},
                                                           {"Monoclinic", System::Monoclinic},
                                                           {"Orthorhombic", System::Orthorhombic},
                                                           {"Tetragonal", System::Tetragonal},
                                                           {"Trigonal", System::Trigonal},
                                                           {"Hexagonal", System::Hexagonal},
                                                           {"Cubic", System::Cubic}};
  for (const auto& [name, system] : names)
    if (t == name) return system;
  return System::Other;
}

// The parameters a user may change in each system (the others follow by
// symmetry).
std::array<bool, 6> Free(System s) {
  switch (s) {
    case System::Triclinic: return {true, true, true, true, true, true};
    // The monoclinic setting has b as its unique axis, so beta is the one free angle.
    case System::Monoclinic: return {true, true, true, false, true, false};
    case System::Orthorhombic: return {true, true, true, false, false, false};
    case System::Tetragonal:
    case System::Trigonal:
    case System::Hexagonal: return {true, false, true, false, false, false};
    case System::Cubic: return {true, false, false, false, false, false};
    // Other frees nothing: the empty braces make the six flags false.
    default: return {};
  }
}

// The values fixed by symmetry, from a.
void Fix_By_Symmetry(System s, std::array<float, 6>& cell) {
  // A triclinic cell has no constraints, and with no known system there is nothing to derive, so
  // both leave the cell as it is.
  if (s == System::Other || s == System::Triclinic) return;
  // Trigonal cells are described on hexagonal axes (a = b, gamma = 120), not on rhombohedral ones.
  const bool hexagonal = s == System::Trigonal || s == System::Hexagonal;
  cell[Alpha] = 90.0f;
  cell[Gamma] = hexagonal ? 120.0f : 90.0f;
  if (s != System::Monoclinic) cell[Beta] = 90.0f;
  if (s == System::Tetragonal || hexagonal || s == System::Cubic) cell[B] = cell[A];
  if (s == System::Cubic) cell[C] = cell[A];
}

// Profile 1 supplies the instrument constants and the points whose heights the reflections take.
// Slot 0 of instr_const is the wavelength in 2theta and dtt1 in TOF; slot 1 is dtt2.
profiles::Plot_Profile& Profile_1() { return profiles::List().profiles[1]; }

void Error_Message(const std::string& text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, text, "Error Message");
}

void Put_Real(int field, double value) { kit::WDialogPutReal(field, value, "(F10.3)"); }

void Size_Texts(std::size_t k, const char* size) {
  kit::WDialogPutString(Rows[k].left, std::string("-") + size);
  kit::WDialogPutString(Rows[k].right, std::string("+") + size);
}

// Switches the dialog from editing to tuning, once a generation has succeeded. The cell fields
// become read-only and the sliders of the free parameters take over; Init_HklGen_Dialog is the way
// back.
void Start_Generation() {
  HklGen_State& st = State();
  kit::WMessageEnable(kit::Field_Changed, true);
  en::Plot_Refresh();
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  // The slider positions are relative to this copy, so it is taken together with setting the
  // sliders to 0. Position 0 then means the cell as it was at Start.
  st.slider_base = st.cell;
  const std::array<bool, 6> free = Free(Crystal_System(st.crystal_system));
  for (std::size_t k = 0; k < 6; ++k) {
    kit::WDialogPutInteger(Rows[k].slider, 0);
    const int state = free[k] ? kit::Field_Enabled : kit::Field_Read_Only;
    kit::WDialogFieldState(Rows[k].slider, state);
    kit::WDialogFieldState(Rows[k].fine, state);
    kit::WDialogFieldState(Rows[k].field, kit::Field_Read_Only);
  }
  kit::WDialogFieldState(Start, kit::Field_Disabled);
  kit::WDialogFieldState(Change, kit::Field_Disabled);
  kit::WDialogFieldState(Stop, kit::Field_Enabled);
  Put_HklGen_Cell();
}

void Slider_Moved(std::size_t k) {
  HklGen_State& st = State();
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  int p = 0;
  kit::WDialogGetInteger(Rows[k].slider, p);
  const System s = Crystal_System(st.crystal_system);
  const bool low = s == System::Triclinic || s == System::Monoclinic || s == System::Orthorhombic;
  const bool axial = s == System::Tetragonal || s == System::Trigonal || s == System::Hexagonal;
  // This choice has to agree with Free: a slider acts just where its parameter is free. A message
  // for a tied parameter changes no value but still runs the generation below.
  const bool acts = k == A      ? s != System::Other
                    : k == B    ? low
                    : k == C    ? s != System::Cubic && s != System::Other
                    : k == Beta ? s == System::Triclinic || s == System::Monoclinic
                                : s == System::Triclinic;
  if (acts) {
    // The change is a fraction of the base, not of the current value, so repeated moves do not
    // accumulate. With base 4.0 and divisor 200, position 40 gives 4.0 * (1 + 40/200) = 4.8; with
    // divisor 10000 it gives 4.016.
    st.cell[k] = st.slider_base[k] * (1.0f + static_cast<float>(p) / st.slider_divisor[k]);
    Put_Real(Rows[k].field, st.cell[k]);
    if (k == A && (axial || s == System::Cubic)) {
      // Where symmetry ties lengths to a, the fields and sliders of those lengths follow. b
      // follows in the tetragonal, trigonal, hexagonal and cubic systems, c only in the cubic one.
      for (const int j : {B, C}) {
        if (j == C && !(s == System::Cubic)) continue;
        st.cell[static_cast<std::size_t>(j)] = st.cell[A];
        Put_Real(Rows[j].field, st.cell[A]);
        kit::WDialogPutInteger(Rows[j].slider, p);
      }
    }
  }
  std::string ignored;
  // The generation reads the free parameters back from the dialog fields, so the new value must
  // already be in its field here. If it refuses, no message is shown and the previous reflections
  // remain in the plot state.
  Gen_HklGen_Refl(ignored);
  en::Plot_Refresh();
}

void Fine_Changed(std::size_t k) {
  HklGen_State& st = State();
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  // Rebasing keeps the parameter where it is when the divisor changes. Without it, a value of 4.8
  // reached from base 4.0 at position 40 would drop to 4.016 as soon as the divisor became 10000.
  st.slider_base[k] = st.cell[k];
  kit::WDialogPutInteger(Rows[k].slider, 0);
  bool fine = false;
  kit::WDialogGetCheckBox(Rows[k].fine, fine);
  const bool length = k < 3;
  // Divisors and labels belong together and match at slider position 100: 100/200 is 50%,
  // 100/10000 is 1% for a length, 100/2000 is 5% for an angle.
  st.slider_divisor[k] = !fine ? 200.0f : length ? 10000.0f : 2000.0f;
  Size_Texts(k, !fine ? "50%" : length ? "1%" : "5%");
}

}  // namespace

HklGen_State& State() {
  // One instance, built on the first call and shared by both dialogs and the generation, so the
  // cell and the symbol outlast a closed tool.
  static HklGen_State s;
  return s;
}

const std::vector<std::string>& Labels() { return en::State().generated_labels; }

// Fills the modal dialog from the state and profile 1, then checks the answers in turn. The symbol
// and crystal system in the state change only on success, but accepted instrument constants are
// stored before the symbol is checked and stay even if the symbol is refused.
bool Read_HklGen_Parameters(std::string& message) {
  HklGen_State& st = State();
  std::string symbol = vdl::Trimmed(st.spgr_symbol, vdl::Trim::Both);
  kit::WDialogLoad(en::Dialog_Hkl_Parameters);
  kit::WDialogPutString(1424, symbol);
  const std::string xspace = vdl::Trimmed(en::State().xspace, vdl::Trim::Both);
  profiles::Plot_Profile& p = Profile_1();
  const bool two_theta = xspace == "2theta", tof = xspace == "TOF";
  const bool other = xspace == "d-space" || xspace == "q-space" || xspace == "s-space";
  if (!two_theta && !tof && !other) {
    message = "xspace not permitted for this operation";
    kit::WDialogUnload(en::Dialog_Hkl_Parameters);
    return false;
  }
  for (const int f : {1020, 1421})
    kit::WDialogFieldState(f, two_theta ? kit::Field_Enabled : kit::Field_Disabled);
  for (const int f : {1021, 1422, 1435})
    kit::WDialogFieldState(f, tof ? kit::Field_Enabled : kit::Field_Disabled);
  const std::string variable = vdl::Trimmed(p.x_variable, vdl::Trim::Both);
  // In d, q and s space the constants are shown for information when the profile was measured in
  // 2theta or TOF. Their fields stay disabled and are not read back.
  if (two_theta || (other && variable == "2theta")) kit::WDialogPutReal(1421, p.instr_const[0]);
  if (tof || (other && variable == "TOF")) {
    kit::WDialogPutReal(1422, p.instr_const[0]);
    kit::WDialogPutReal(1435, p.instr_const[1]);
  }
  if (two_theta) kit::WDialogPutRadioButton(1020);
  if (tof) kit::WDialogPutRadioButton(1021);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  if (kit::WInfoDialog(kit::Exit_Button) != 1) {
    // Open_HklGen and Ihand_HklGen compare against this exact text to keep a cancel silent, so it
    // must change in step with them.
    message = "Cancelled";
    kit::WDialogUnload(en::Dialog_Hkl_Parameters);
    return false;
  }
  kit::WDialogGetString(1424, symbol);
  kit::WClearError();
  if (two_theta) {
    float lambda = 0;
    kit::WDialogGetReal(1421, lambda);
    if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
      message = refused;
      kit::WDialogUnload(en::Dialog_Hkl_Parameters);
      return false;
    }
    // The generation divides by the wavelength, so zero and negative values are refused here.
    if (lambda <= 0) {
      message = "Bad wavelength";
      kit::WDialogUnload(en::Dialog_Hkl_Parameters);
      return false;
    }
    p.instr_const[0] = lambda;
  } else if (tof) {
    float dtt1 = 0, dtt2 = 0;
    kit::WDialogGetReal(1422, dtt1);
    kit::WDialogGetReal(1435, dtt2);
    if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
      message = refused;
      kit::WDialogUnload(en::Dialog_Hkl_Parameters);
      return false;
    }
    // With dtt2 practically zero the relation is linear, d = t / dtt1, and gives positive spacings
    // only for a positive dtt1. With a nonzero dtt2 the sign of dtt1 is left open.
    if (std::fabs(dtt2) <= 1.0e-20f && dtt1 <= 0) {
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      kit::WDialogUnload(en::Dialog_Hkl_Parameters);
      return false;
    }
    p.instr_const[0] = dtt1, p.instr_const[1] = dtt2;
  }
  kit::WDialogUnload(en::Dialog_Hkl_Parameters);
  if (vdl::Trimmed(symbol, vdl::Trim::Both).empty()) {
    message = "Empty SPGR field";
    return false;
  }
  vdl::symmetry::Space_Group group;
  vdl::symmetry::Set_SpaceGroup(symbol, group);
  // A symbol that cannot be interpreted shows up as a group without a known crystal system, which
  // is how a bad entry is recognised.
  if (Crystal_System(group.Crystal_System) == System::Other) {
    message = "Bad SPGR, unknow CrystalSys";
    return false;
  }
  st.crystal_system = vdl::Trimmed(group.Crystal_System, vdl::Trim::Both);
  // What is kept is the Hermann-Mauguin symbol reported by the group, not the text as typed.
  st.spgr_symbol = vdl::Fit(vdl::Trimmed(group.HM_Symbol, vdl::Trim::Both), 30);
  return true;
}

// Returns the six sliders to the coarse range, keeping box, labels and divisor in agreement. It
// runs only when the tool opens, so "Fine" choices survive Stop and Change.
void Put_HklGen_Sliders() {
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  for (std::size_t k = 0; k < 6; ++k) {
    Size_Texts(k, "50%");
    kit::WDialogPutCheckBox(Rows[k].fine, false);
    State().slider_divisor[k] = 200.0f;
  }
}

// Puts the tool into its editing state: Start and Change available, sliders off, free cell fields
// open. The symmetry rules are applied to the stored cell only at the end, so Put_HklGen_Cell has
// to follow to show the result.
void Init_HklGen_Dialog() {
  HklGen_State& st = State();
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  kit::WDialogFieldState(Start, kit::Field_Enabled);
  kit::WDialogFieldState(Change, kit::Field_Enabled);
  kit::WDialogFieldState(Stop, kit::Field_Disabled);
  kit::WDialogPutString(1439, vdl::Trimmed(st.spgr_symbol, vdl::Trim::Trailing));
  kit::WDialogPutString(1440, st.crystal_system);
  for (const Row& r : Rows) {
    kit::WDialogFieldState(r.slider, kit::Field_Disabled);
    kit::WDialogFieldState(r.fine, kit::Field_Read_Only);
  }
  const System s = Crystal_System(st.crystal_system);
  if (s == System::Other) return;
  const std::array<bool, 6> free = Free(s);
  for (std::size_t k = 0; k < 6; ++k)
    kit::WDialogFieldState(Rows[k].field, free[k] ? kit::Field_Enabled : kit::Field_Read_Only);
  Fix_By_Symmetry(s, st.cell);
}

void Put_HklGen_Cell() {
  kit::WDialogSelect(en::Dialog_Hkl_Gen);
  for (std::size_t k = 0; k < 6; ++k) Put_Real(Rows[k].field, State().cell[k]);
}

// Works in s = sin(theta)/lambda throughout: the plot window is converted to s limits, the
// reflections are generated between them, and their s values are converted back to the plot's x.
// The refusals all come before the lists are replaced, so a failure leaves the earlier reflections
// in place.
bool Gen_HklGen_Refl(std::string& message) {
  HklGen_State& st = State();
  message.clear();
  const en::Plot_State& ps = en::State();
  profiles::Plot_Profile& p = Profile_1();
  const float lambda = p.instr_const[0], dtt1 = p.instr_const[0], dtt2 = p.instr_const[1];
  const std::string xspace = vdl::Trimmed(ps.xspace, vdl::Trim::Both);
  const float xmin = ps.plot_xmin, xmax = ps.plot_xmax;
  constexpr float Four_Pi = 12.566370614359172f;
  // Solves t = dtt1*d + dtt2*d^2 for d and returns 1/(2d), trying the second root if the first is
  // not positive. With dtt1 = 5000, dtt2 = 10 and t = 10040, r is 5040, d is 2 and s is 0.25. A
  // negative discriminant gives NaN, which the finiteness check below refuses.
  const auto tof_s = [&](float t) {
    const float r = std::sqrt(dtt1 * dtt1 + 4.0f * dtt2 * t);
    const float d = (r - dtt1) / (2.0f * dtt2);
    return d > 0 ? 1.0f / (2.0f * d) : 1.0f / (2.0f * (-(r + dtt1) / (2.0f * dtt2)));
  };
  float smin = 0, smax = 0;
  if (xspace == "2theta") {
    smin = vdl::numerics::Sind_sp(xmin / 2.0f) / lambda;
    smax = vdl::numerics::Sind_sp(xmax / 2.0f) / lambda;
  } else if (xspace == "TOF") {
    if (std::fabs(dtt2) <= 1.0e-20f) {
      // The limits swap: a longer time means a larger d and so a smaller s. The same holds for
      // d-space.
      smin = dtt1 / (2.0f * xmax);
      smax = dtt1 / (2.0f * xmin);
    } else {
      smin = tof_s(xmax);
      smax = tof_s(xmin);
    }
  } else if (xspace == "d-space") {
    smin = 1.0f / (2.0f * xmax);
    smax = 1.0f / (2.0f * xmin);
  } else if (xspace == "q-space") {
    smin = xmin / Four_Pi;
    smax = xmax / Four_Pi;
  } else if (xspace == "s-space") {
    // The s-space axis is 1/d, twice sin(theta)/lambda.
    smin = xmin / 2.0f;
    smax = xmax / 2.0f;
  } else {
    message = "xspace not permited";
    return false;
  }
  // Limits that are not finite (a window edge at 0 in d-space or TOF) are
  // bad limits too.
  if ((smin <= 0 && smax <= 0) || !std::isfinite(smin) || !std::isfinite(smax)) {
    message = "Bad window limits";
    return false;
  }
  // A window starting at or below zero is given a small positive lower limit, since the
  // conversions back to d and TOF divide by s.
  if (smin <= 0.0001f) smin = 0.0002f;
  // After the floor above, a window from zero needs smax of at least 0.5. For 0 to 40 degrees at
  // 1.5406, 0.0002 * 0.222 is about 0.00004 and is refused. A smax that is not positive fails here
  // too.
  if (smin * smax < 0.0001f) {
    message = "Error liminf*limsup < 0.0001";
    return false;
  }
  // The fields are read into a copy, so a refused number leaves the stored cell untouched.
  std::array<float, 6> cell = st.cell;
  const System s = Crystal_System(st.crystal_system);
  // While no crystal system is set, the dialog is not consulted and the stored cell is used as it
  // stands.
  if (s != System::Other) {
    kit::WDialogSelect(en::Dialog_Hkl_Gen);
    const std::array<bool, 6> free = Free(s);
    kit::WClearError();
    for (std::size_t k = 0; k < 6; ++k)
      if (free[k]) kit::WDialogGetReal(Rows[k].field, cell[k]);
    if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
      message = refused;
      return false;
    }
    Fix_By_Symmetry(s, cell);
  }
  st.cell = cell;
  // Written as a negation so that NaN is refused along with zero and negative values.
  for (const float v : cell)
    if (!(v > 0)) {
      message = "Wrong cell parameters";
      return false;
    }
  vdl::symmetry::Space_Group group;
  vdl::symmetry::Set_SpaceGroup(st.spgr_symbol, group);
  st.crystal_system = vdl::Trimmed(group.Crystal_System, vdl::Trim::Both);
  vdl::cell::Cell_Type cell_rec;
  vdl::cell::Set_Crystal_Cell({cell[A], cell[B], cell[C]}, {cell[Alpha], cell[Beta], cell[Gamma]}, cell_rec);
  // The estimate is taken 0.2 beyond smax to leave room in the buffer, which must hold the n
  // entries read back below. The lower bound of 0 keeps a negative estimate from becoming a huge
  // size.
  const int nmax = std::max(
      0, vdl::reflections::Get_Num_Refl_Estimate(smax + 0.2f, cell_rec.Direct_Volume, std::nullopt,
                                                 group.General_Multiplicity));
  std::vector<vdl::reflections::Reflection_Basic> refs(static_cast<std::size_t>(nmax));
  int n = 0;
  vdl::reflections::Gen_Unique_Hkl_Sorted(cell_rec, group, true, smin, smax, "s", n, refs);
  auto& list = en::State().generated_reflections;
  // Reflections and labels share their index and are resized together. A window without
  // reflections gives n = 0, which is a success with empty lists.
  list.assign(static_cast<std::size_t>(n), {});
  auto& labels = en::State().generated_labels;
  labels.assign(static_cast<std::size_t>(n), "");
  const int npts = p.n_points;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const vdl::reflections::Reflection_Basic& r = refs[k];
    std::string label;
    for (const int i : {r.Hkl[0], r.Hkl[1], r.Hkl[2]})
      label += " " + vdl::Trimmed(records::Formatted_Text("(I8)", {i}), vdl::Trim::Both);
    labels[k] = vdl::Fit(label, 30);
    const float sv = r.Stl;
    // Inverts the conversion made for the window limits; the factor in the 2theta case is 2 *
    // 180/pi. In the TOF example, s = 0.25 gives 10000 + 40 = 10040 again.
    float x = sv;
    if (xspace == "2theta")
      x = static_cast<float>(std::asin(lambda * sv) * 114.59155902616465);
    else if (xspace == "TOF")
      x = dtt1 / (2.0f * sv) + dtt2 / (4.0f * sv * sv);
    else if (xspace == "d-space")
      x = 1.0f / (2.0f * sv);
    else if (xspace == "q-space")
      x = Four_Pi * sv;
    else
      x = 2.0f * sv;
    list[k][0] = x;
    // The height is looked up only if the point count fits both arrays; otherwise the reflection
    // keeps its initial height.
    if (npts > 0 && static_cast<std::size_t>(npts) <= p.x.size() &&
        static_cast<std::size_t>(npts) <= p.y.size()) {
      const int j = vdl::numerics::Bisect_Index_R(p.x, npts, x);
      // The index is treated as counting from 1. Clamping gives positions outside the profile its
      // first or last point: with 601 points, 0 leads to element 0 and 601 to element 600.
      list[k][1] = p.y[static_cast<std::size_t>(std::clamp(j, 1, npts) - 1)];
    }
  }
  return true;
}

void Ihand_HklGen(const kit::Message& m) {
  HklGen_State& st = State();
  if (m.type == kit::Close_Request || (m.type == kit::Push_Button && m.value1 == 2)) {
    kit::WDialogUnload(en::Dialog_Hkl_Gen);
    en::State().hklgen_open = false;
    en::Set_Mode_Calculation(0);
    en::Set_Mode_Single();
    en::Plot_Refresh();
    return;
  }
  if (m.type == kit::Push_Button) {
    if (m.value1 == Start) {
      std::string message;
      // Generation comes first, so bad limits or a bad cell leave the dialog in its editing state
      // with the fields still open for correction.
      if (!Gen_HklGen_Refl(message)) {
        Error_Message(message);
        return;
      }
      Start_Generation();
    } else if (m.value1 == Stop) {
      // The cell reached with the sliders stays in the state and is written back to the fields, so
      // the next Start continues from it.
      Init_HklGen_Dialog();
      Put_HklGen_Cell();
      kit::WMessageEnable(kit::Field_Changed, false);
      en::Plot_Refresh();
    } else if (m.value1 == Change) {
      if (!Read_HklGen_Parameters(st.message)) {
        if (st.message != "Cancelled") Error_Message(st.message);
        return;
      }
      // The new group only resets the fields here; its reflections appear after the next Start.
      Init_HklGen_Dialog();
      Put_HklGen_Cell();
    }
    return;
  }
  // Only a change message that names the same field in both values is passed on to the sliders and
  // "Fine" boxes.
  if (m.type != kit::Field_Changed || m.value1 != m.value2) return;
  for (std::size_t k = 0; k < 6; ++k) {
    if (m.value1 == Rows[k].slider) Slider_Moved(k);
    if (m.value1 == Rows[k].fine) Fine_Changed(k);
  }
}

void Open_HklGen() {
  std::string message;
  if (!Read_HklGen_Parameters(message)) {
    if (message != "Cancelled") Error_Message(message);
    return;
  }
  en::Plot_State& s = en::State();
  if (s.hklgen_open) return;
  // Reflections from an earlier session are dropped before the calculation mode is set, so the
  // plot starts without them.
  s.generated_reflections.clear();
  s.generated_labels.clear();
  en::Set_Mode_Calculation(en::Calc_Hkl_Gen);
  kit::WDialogLoad(en::Dialog_Hkl_Gen);
  // The dialog must be loaded before these calls, which write into its fields. Init_HklGen_Dialog
  // precedes Put_HklGen_Cell because it adjusts the cell to the symmetry.
  Put_HklGen_Sliders();
  Init_HklGen_Dialog();
  Put_HklGen_Cell();
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  s.hklgen_open = true;
}

}  // namespace plotter::hklgen
