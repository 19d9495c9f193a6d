// The wavelength and dtt1/dtt2 grids and the conversion of the whole list.
#include <array>
#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/xspace/conversions.hpp"
#include "plotter/xspace/xspace.hpp"
#include "vdl/common/text.hpp"

namespace plotter::xspace {

namespace {

// Converts the whole profile list to a target x-space and edits the instrument constants this
// needs. Convert_Xspace first refuses the targets it cannot reach, then has Ask open the grid when
// a profile lacks a positive first constant, and picks a routine to d, one from d, or both.
// Each_Profile applies them to the shared list, and the new space is recorded last. Refusals and
// cancellations return before that pass, so they leave the points as they were. The Change_
// functions go straight to Edit_Grid, without the check for positive constants.
void Refusal_Box(const std::string& text) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, text, "Error Message");
}

using profiles::Plot_Profile;
using profiles::Plot_Profile_File;
using Routine = void (*)(Plot_Profile&, Plot_Profile_File&);

// Ties a dialog to its grid and its "Set all" fields, so that Edit_Grid serves both sets of
// constants.
struct Grid {
  int dialog, grid;
  int all1, all2;  // the "Set all" fields of columns 2 and 3 (0: none)
};
// With all2 at 0, "Set all" fills column 2 alone; column 3 is still loaded and read back.
constexpr Grid Wavelength_Grid = {engine::Dialog_Wavelengths, 1305, 1327, 0};
constexpr Grid Dtt_Grid = {engine::Dialog_Dtt, 1318, 1306, 1307};
// The same button number serves both dialogs.
constexpr int Set_All = 1328;

// Edits the two constants of every profile; false when cancelled. "Set
// all" fills the grid's columns and leaves the dialog open.
bool Edit_Grid(const Grid& g) {
  profiles::Plot_Profile_List& list = profiles::List();
  const int n = list.nperfiles;
  kit::WDialogLoad(g.dialog);
  kit::WGridRows(g.grid, n);
  // Profiles, files and grid rows all count from 1, so slot 0 of the list is passed over.
  for (int i = 1; i <= n; ++i) {
    const Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
    kit::WGridPutCellString(
        g.grid, 1, i, vdl::Trimmed(list.files[static_cast<std::size_t>(i)].file_name, vdl::Trim::Trailing));
    kit::WGridPutCellReal(g.grid, 2, i, p.instr_const[0]);
    kit::WGridPutCellReal(g.grid, 3, i, p.instr_const[1]);
  }
  // Shows the dialog again after "Set all" or a refused number; any other button ends the loop.
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    const int button = kit::WInfoDialog(kit::Exit_Button);
    if (button == Set_All) {
      float a = 0, b = 0;
      // Cleared before the reads, so that the refusal asked for below concerns these fields.
      kit::WClearError();
      kit::WDialogGetReal(g.all1, a);
      if (g.all2 != 0) kit::WDialogGetReal(g.all2, b);
      if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
        Refusal_Box(refused);
        continue;
      }
      // This changes the cells and not the profiles, so a later cancel still drops the values.
      for (int i = 1; i <= n; ++i) {
        kit::WGridPutCellReal(g.grid, 2, i, a);
        if (g.all2 != 0) kit::WGridPutCellReal(g.grid, 3, i, b);
      }
      continue;
    }
    if (button == 1) {
      // The constants of the rows are taken when all of them read.
      std::vector<std::array<float, 2>> read(static_cast<std::size_t>(n) + 1);
      kit::WClearError();
      for (int i = 1; i <= n; ++i) {
        const Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
        auto& r = read[static_cast<std::size_t>(i)];
        // Starts from the profile's present constants, which stand wherever a read leaves its
        // argument untouched.
        r = {p.instr_const[0], p.instr_const[1]};
        kit::WGridGetCellReal(g.grid, 2, i, r[0]);
        kit::WGridGetCellReal(g.grid, 3, i, r[1]);
      }
      if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
        Refusal_Box(refused);
        continue;
      }
      // Stored in a second pass, so that a bad number in the last row cannot leave the earlier
      // profiles changed. Zero and negative values are accepted here; Ask judges them afterwards.
      for (int i = 1; i <= n; ++i) {
        Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
        p.instr_const[0] = read[static_cast<std::size_t>(i)][0];
        p.instr_const[1] = read[static_cast<std::size_t>(i)][1];
      }
    }
    // Reached by OK and by cancel alike, after the cells have been read.
    kit::WDialogUnload(g.dialog);
    return button == 1;
  }
}

// Returns true without a dialog when every first constant is positive. Otherwise the grid opens
// once and the list is checked again, the files still lacking one being named in the message.
// Constants accepted with OK stay stored even when this second check fails.
bool Ask(const Grid& g, const std::string& heading, std::string& message) {
  profiles::Plot_Profile_List& list = profiles::List();
  // Written as a negated comparison so that a NaN counts as lacking too.
  auto lacking = [&](int i) { return !(list.profiles[static_cast<std::size_t>(i)].instr_const[0] > 0); };
  bool any = false;
  for (int i = 1; i <= list.nperfiles && !any; ++i) any = lacking(i);
  if (!any) return true;
  if (!Edit_Grid(g)) {
    message = "Conversion of xspace cancelled";
    return false;
  }
  message = heading + "\r";
  bool ok = true;
  for (int i = 1; i <= list.nperfiles; ++i)
    if (lacking(i)) {
      message = vdl::Trimmed(message, vdl::Trim::Trailing) +
                vdl::Trimmed(list.files[static_cast<std::size_t>(i)].file_name, vdl::Trim::Trailing) + "\r";
      ok = false;
    }
  return ok;
}

// Runs both routines on one profile before going to the next; without a second one the profile
// stays in the space the first left it in.
void Each_Profile(Routine first, Routine second = nullptr) {
  profiles::Plot_Profile_List& list = profiles::List();
  for (int i = 1; i <= list.nperfiles; ++i) {
    Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
    Plot_Profile_File& f = list.files[static_cast<std::size_t>(i)];
    first(p, f);
    if (second) second(p, f);
  }
}

}  // namespace

bool Ask_Wavelengths(std::string& message) {
  return Ask(Wavelength_Grid, "Invalid value of wavelength found in:", message);
}
bool Ask_Dtt1_Dtt2(std::string& message) {
  return Ask(Dtt_Grid, "Invalid values of ddt1/dtt2 found for:", message);
}
bool Change_Wavelength() { return Edit_Grid(Wavelength_Grid); }
bool Change_Dtt1_Dtt2() { return Edit_Grid(Dtt_Grid); }

bool Convert_Xspace(std::string_view target_text, std::string& message) {
  const std::string target = vdl::Trimmed(target_text, vdl::Trim::Trailing);
  const std::string present = vdl::Trimmed(engine::State().xspace, vdl::Trim::Trailing);
  // An unknown name equal to the present space must fall through to the "Unknown" message, hence
  // the test for a known target before "Same xspace".
  const bool known_target = target == "2theta" || target == "TOF" || target == "d-space" ||
                            target == "q-space" || target == "s-space";
  if (known_target && target == present) {
    message = "Same xspace...";
    return false;
  }
  // A mixed list has no single measured space to go back to, while d, q and s remain open to it.
  if ((target == "2theta" || target == "TOF") && engine::State().mixed_xspace) {
    message =
        "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.";
    return false;
  }
  if (!known_target) {
    message = "Unknown Xspace target";
    return false;
  }
  if (present == "mono") {
    message = target == "s-space" ? "Conversion not posible" : "Conversion not possible";
    return false;
  }
  const bool from_angle = present == "2theta", from_tof = present == "TOF";
  if (!(from_angle || from_tof || present == "d-space" || present == "q-space" || present == "s-space")) {
    message = (target == "q-space" ? "Spectrel in unknown xspace  : " : "Spectrel in unknown xspace : ") +
              present;
    return false;
  }
  // The first constant is a wavelength to the 2theta routines and dtt1 to the TOF ones, so this
  // pair is refused in both directions.
  if (target == "2theta" && from_tof) {
    message = "Fault in Spectrel: Impossible to convert TOF -> 2theta";
    return false;
  }
  if (target == "TOF" && from_angle) {
    message = "Fault in Spectrel: Impossible to convert 2theta -> TOF";
    return false;
  }
  // To d first from the measured spaces, after their constants are known.
  Routine to_d = nullptr;
  if (from_angle) {
    if (!Ask_Wavelengths(message)) return false;
    to_d = Convert_2theta_To_D;
  } else if (from_tof) {
    if (!Ask_Dtt1_Dtt2(message)) return false;
    // From q to s there is a direct factor, so the way through d is taken for the other targets:
    // q-space to 2theta runs Convert_Q_To_D and then Convert_D_To_2theta.
    to_d = Convert_TOF_To_D;
  } else if (present == "q-space" && target != "s-space") {
    to_d = Convert_Q_To_D;
  } else if (present == "s-space" && target != "q-space") {
    to_d = Convert_S_To_D;
  }
  Routine from_d = nullptr;
  if (target == "2theta") from_d = Convert_D_To_2theta;
  if (target == "TOF") from_d = Convert_D_To_TOF;
  // Between s and q the factor 2 pi is applied directly, which spares two divisions and two
  // reversals.
  if (target == "q-space") from_d = present == "s-space" ? Convert_S_To_Q : Convert_D_To_Q;
  if (target == "s-space") from_d = present == "q-space" ? Convert_Q_To_S : Convert_D_To_S;
  if (target == "d-space") from_d = nullptr;
  // When to_d is null, from_d is set: it is null for the target d-space alone, and every other
  // space that gets this far with that target has a to_d.
  if (to_d)
    Each_Profile(to_d, from_d);
  else
    Each_Profile(from_d);
  Set_Present_Xspace(target);
  return true;
}

}  // namespace plotter::xspace
