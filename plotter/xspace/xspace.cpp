// The present x-space, the merge of a new profile into it and the X-space
// menu.
#include "plotter/xspace/xspace.hpp"

#include <array>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/xspace/conversions.hpp"
#include "vdl/common/text.hpp"

namespace plotter::xspace {

namespace {

// The y title of a pair distribution as the PRF files hold it.
constexpr const char* Gr_Thousandfold = "G(R) x 1000";

// Abscissae that have no conversion: a profile of one of them joins only a plot of the same name.
// Each name also needs a row in Set_Present_Xspace, or making it present would leave the titles of
// the previous x-space standing.
constexpr std::array<const char*, 7> General = {"Lambda", "Energy",   "Temperature", "Frequency",
                                                "Time",   "Distance", "r.l.u."};
const std::string CR = "\r";

// The comparison is exact, case included, so callers pass a name already trimmed of its trailing
// blanks.
bool Is_General(const std::string& name) {
  for (const char* g : General)
    if (name == g) return true;
  return false;
}

// Returns false every time, so that a refusal can be written as one return statement that also
// fills the message. The two parts become two lines, parted by a carriage return.
bool Refuse(std::string& message, const std::string& a, const std::string& b) {
  message = a + CR + b;
  return false;
}

void Mark(int command, bool checked) { kit::WMenuSetState(command, kit::Item_Checked, checked ? 1 : 0); }
void Enable(int command, bool on) { kit::WMenuSetState(command, kit::Item_Enabled, on ? 1 : 0); }

// Both the wavelength and dtt1 are kept in instr_const[0], so one test serves both and only the
// text differs. Zero fails as well as a negative value. The message is written only on failure.
bool Positive_Constant(const profiles::Plot_Profile& profile, const profiles::Plot_Profile_File& file,
                       const char* text, std::string& message) {
  if (profile.instr_const[0] > 0.0f) return true;
  message = text + vdl::Trimmed(file.file_name, vdl::Trim::Trailing) + CR + "Operation cancelled.";
  return false;
}

// The first constant of a profile joining a derived x-space: asked for once
// in its dialog when it is not positive. False with the reason when it is
// cancelled or still not positive.
bool Ask_Constant(profiles::Plot_Profile& profile, const profiles::Plot_Profile_File& file, bool tof,
                  std::string& message);

// A 2theta or time-of-flight profile turned into the present derived
// x-space, through d.
bool Convert_Into(const std::string& present, profiles::Plot_Profile& profile,
                  profiles::Plot_Profile_File& file, bool tof, std::string& message) {
  // The constant comes first, since d is worked out from it and a refusal must leave the points as
  // they were. For a TOF of 9600 with dtt1 4800 and no second constant, d is 2, which s-space then
  // turns into 0.5.
  if (!Ask_Constant(profile, file, tof, message)) return false;
  if (tof)
    Convert_TOF_To_D(profile, file);
  else
    Convert_2theta_To_D(profile, file);
  // Q and s are both made from d, so the step to d above must already be done. For d-space neither
  // line applies and the profile stays in d.
  if (present == "q-space") Convert_D_To_Q(profile, file);
  if (present == "s-space") Convert_D_To_S(profile, file);
  return true;
}

}  // namespace

bool Check_Lambda_Positive(const profiles::Plot_Profile& profile, const profiles::Plot_Profile_File& file,
                           std::string& message) {
  return Positive_Constant(profile, file, "lambda<=0 - Value incorrect for ", message);
}

bool Check_Dtt1_Positive(const profiles::Plot_Profile& profile, const profiles::Plot_Profile_File& file,
                         std::string& message) {
  return Positive_Constant(profile, file, "vtt1 <= 0 - Value incorrect for ", message);
}

namespace {

// Looks at the constant, shows the dialog once if it is not positive, then looks again. The
// profile's constants change only when the dialog was neither cancelled nor refused a number.
bool Ask_Constant(profiles::Plot_Profile& profile, const profiles::Plot_Profile_File& file, bool tof,
                  std::string& message) {
  // Reads the profile by reference, so the second call at the end judges the constants just stored
  // and words the message anew if they fail.
  auto check = [&] {
    return tof ? Check_Dtt1_Positive(profile, file, message) : Check_Lambda_Positive(profile, file, message);
  };
  if (check()) return true;
  constexpr int File_Field = 1315, Lambda_Field = 1314, Dtt1_Field = 1316, Dtt2_Field = 1317, Cancel = 2;
  const int dialog = tof ? engine::Dialog_Set_Dtt : engine::Dialog_Set_Lambda;
  kit::WDialogLoad(dialog);
  kit::WDialogPutString(File_Field, vdl::Trimmed(file.file_name, vdl::Trim::Trailing));
  kit::WDialogPutReal(tof ? Dtt1_Field : Lambda_Field, profile.instr_const[0]);
  // The second TOF constant is offered along with the first, but it is not tested for sign: only
  // dtt1 must be positive.
  if (tof) kit::WDialogPutReal(Dtt2_Field, profile.instr_const[1]);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  // The constants are taken when they read.
  std::array<float, 2> c = {profile.instr_const[0], profile.instr_const[1]};
  kit::WClearError();
  kit::WDialogGetReal(tof ? Dtt1_Field : Lambda_Field, c[0]);
  if (tof) kit::WDialogGetReal(Dtt2_Field, c[1]);
  // The refusal and the exit button are both read while the dialog is still loaded; the unload
  // follows.
  const std::string refused = kit::WInfoNumberRefusal();
  const bool cancelled = kit::WInfoDialog(kit::Exit_Button) == Cancel;
  kit::WDialogUnload(dialog);
  // Cancel is looked at before the refused number, so bad text in a field that the user abandons
  // is reported as a cancelled load.
  if (cancelled) {
    message = "Load profile cancelled";
    return false;
  }
  if (!refused.empty()) {
    message = refused;
    return false;
  }
  profile.instr_const[0] = c[0];
  profile.instr_const[1] = c[1];
  // There is no second asking: a constant left at 0 and confirmed ends in the refusal that names
  // the file.
  return check();
}

}  // namespace

// The scale of the plot is not stored as a flag; it is read from the y title, which
// Set_Present_Xspace writes. Whoever changes that title text, or sets another y title for
// Distance, changes what this function decides.
bool Take_Gr_Scale(profiles::Plot_Profile& profile, bool thousandfold) {
  const engine::Plot_State& s = engine::State();
  const bool present = vdl::Trimmed(s.xspace, vdl::Trim::Trailing) == "Distance";
  // Without a Distance plot, or for a profile of another variable, there is nothing to match, and
  // the caller's own flag is returned. For a first profile that flag is then the scale the plot is
  // to take.
  if (!present || !vdl::Same_Text(profile.x_variable, "Distance")) return thousandfold;
  const bool shown_thousandfold = vdl::Trimmed(s.ytitle, vdl::Trim::Trailing) == Gr_Thousandfold;
  if (shown_thousandfold == thousandfold) return thousandfold;
  constexpr float Gr_Factor = 1000.0f;
  // A plain 20.48 joining a thousandfold plot becomes 20480; a 20480 joining a plain plot becomes
  // 20.48.
  const float f = shown_thousandfold ? Gr_Factor : 1.0f / Gr_Factor;
  for (std::vector<float>* a : {&profile.y, &profile.y_calc, &profile.background})
    for (float& v : *a) v *= f;
  // A variance goes with the square of the values: at a factor of 1000 a variance of 4 becomes
  // 4000000, while a standard deviation of 2 becomes 2000.
  for (float& v : profile.sigma) v *= profile.sigma_is_var ? f * f : f;
  profile.y_min *= f;
  profile.y_max *= f;
  return shown_thousandfold;
}

// Decides by the pair of names: the present x-space picks the block, the profile's variable the
// outcome within it. The plot state changes only when the present x-space is "----"; later
// profiles leave titles and menu alone. The profile's values change only on joining a derived
// x-space or a G(R) plot of the other scale.
bool Check_Xspace_Merge(profiles::Plot_Profile& profile, profiles::Plot_Profile_File& file,
                        std::string& message) {
  // Trailing blanks are taken off both names, as the comparisons below are exact.
  const std::string present = vdl::Trimmed(engine::State().xspace, vdl::Trim::Trailing);
  const std::string now = vdl::Trimmed(profile.x_variable, vdl::Trim::Trailing);
  const bool general = Is_General(now);
  // The answer for a variable that fits no rule. It also meets a profile whose own variable is a
  // derived one: "d-space" is refused here even when d-space is present, since only 2theta and TOF
  // are converted.
  auto unlisted = [&] {
    message = "Unknown scattering variable: " + now;
    return false;
  };
  auto accept = [&] {
    message = "noerror";
    return true;
  };
  const std::string merge = "It is not possible to merge different x-spaces";
  // "----" stands for no x-space yet. The profile's variable becomes the present one, and with it
  // the rule for those that follow.
  if (present == "----") {
    if (now == "2theta" || now == "TOF" || now == "mono") {
      Set_Present_Xspace(now);
      return accept();
    }
    if (!general) return unlisted();
    const std::string xl = vdl::Trimmed(profile.x_label, vdl::Trim::Both);
    const std::string yl = vdl::Trimmed(profile.y_label, vdl::Trim::Both);
    // The profile's y label is used only together with an x label; alone it is passed over and
    // both titles are the defaults. prf is false here, so a first Distance profile gives the plot
    // the plain G(R) scale.
    if (!xl.empty() && !yl.empty())
      Set_Present_Xspace(now, false, profile.x_label, profile.y_label);
    else if (!xl.empty())
      Set_Present_Xspace(now, false, profile.x_label);
    else
      Set_Present_Xspace(now);
    return accept();
  }
  // 2theta and TOF share this block because each accepts its own kind and refuses the other;
  // neither is converted while one of them is present.
  if (present == "2theta" || present == "TOF") {
    const std::string other = present == "2theta" ? "TOF" : "2theta";
    if (now == present) return accept();
    if (now == other)
      return Refuse(message, "Present space: " + present + ", file in " + other + ",",
                    present == "2theta" ? "It is not possible to merge different scattering variables "
                                        : "It is not possible to merge different scattering variables");
    if (now == "mono")
      return Refuse(message,
                    present == "2theta" ? "Present Space: 2theta, file type Integrated Intensity,"
                                        : "Present space: TOF, file type Integrated Intensity,",
                    "conversion of xspace is not permitted");
    if (general) return Refuse(message, "Present Space: " + present + ", file type: General Abcisa,", merge);
    return unlisted();
  }
  // No profile can join integrated intensities, not even another one of the same kind.
  if (present == "mono") {
    if (now == "2theta" || now == "TOF")
      return Refuse(message, "Present space: Integrated Intensity, file in " + now + ",",
                    "conversion of xspace is not permitted");
    if (now == "mono")
      return Refuse(message, "Present space: Integrated Intensity, file type Integrated Intensity,",
                    "only one profile of type Integrated Intensity can be plotted at same time");
    if (general)
      return Refuse(message, "Present Space: Integrated Intensity, file type: General Abcisa,", merge);
    return unlisted();
  }
  if (present == "d-space" || present == "q-space" || present == "s-space") {
    // This way out does not write "noerror" when the profile is accepted, so callers go by the
    // return value and not by the text.
    if (now == "2theta" || now == "TOF") return Convert_Into(present, profile, file, now == "TOF", message);
    // The messages call d-space "d-spacing"; the other two appear under their own names.
    const std::string shown = present == "d-space" ? "d-spacing" : present;
    if (now == "mono") {
      if (present == "d-space")
        return Refuse(message, "Present space: d-spacing, file type Integrated Intensity,",
                      "only a single Integrated Intensity type is allowed at the same time");
      if (present == "q-space")
        return Refuse(message, "Present Space: q-space, file type Integrated Intensity ,",
                      "only one profile of type Integrated Intensity is allowed at same time");
      return Refuse(message, "Present Space: s-space, file type Integrated Intensity,",
                    "only one Integrated Intensity pattern is allowed at the same time");
    }
    if (general) return Refuse(message, "Present Space: " + shown + ", file type: General Abcisa,", merge);
    return unlisted();
  }
  if (Is_General(present)) {
    if (now == "2theta") return Refuse(message, "Present space: " + present + ", file in 2Theta,", merge);
    if (now == "TOF") return Refuse(message, "Present space: " + present + ", file in TOF,", merge);
    if (now == "mono")
      return Refuse(message, "Present Space: " + present + ", file type Integrated Intensity ", merge);
    // Must come before the test of general below, because the present name is itself a general one
    // and would be refused there.
    if (now == present) {
      // A PRF file's G(R) comes through its own opener: this one holds G(R).
      Take_Gr_Scale(profile, vdl::Trimmed(file.kind, vdl::Trim::Trailing) == "PRF");
      return accept();
    }
    if (general) return Refuse(message, "Present Space: " + present + ", file type General Abcisa ", merge);
    return unlisted();
  }
  // Reached when the plot state holds a name that none of the blocks above knows.
  message = "Spectrel in unknown X-space ";
  return false;
}

// Clears the marks and enabled items first and then sets those of the matching row, so at most one
// x-space stays marked. A name without a row is still stored and the menu still cleared, but the
// titles stay as they were.
void Set_Present_Xspace(std::string_view xspace, bool prf, std::optional<std::string> x_legend,
                        std::optional<std::string> y_legend) {
  engine::Plot_State& s = engine::State();
  // Copied before the state is written, so a view of the state's own name may be passed in.
  const std::string name = vdl::Trimmed(xspace, vdl::Trim::Trailing);
  s.xspace = name;
  for (int c : {40042, 40043}) Mark(c, false);
  for (int c : {40017, 40089, 40081}) {
    Mark(c, false);
    Enable(c, false);
  }
  Enable(40087, false);
  Enable(40088, false);
  // The titles are UTF-8: the micro and angstrom signs.
  const std::string intensity = "Intensity (arb. units)";
  const std::string angstrom = "\xC3\x85";
  // One x-space with its menu items and titles. A checked of 0 means no item to mark; entries of
  // enabled that a row leaves out are zero and are skipped below.
  struct Row {
    const char* name;
    int checked;
    std::array<int, 4> enabled;
    std::string x, y;
    const char* y_default_general;  // a general abscissa: the y title without a y legend
  };
  // Built anew at each call, because the y title of Distance depends on prf.
  const Row rows[] = {
      {"2theta", 40042, {40087, 40017, 40089, 40081}, "2theta (deg)", intensity, nullptr},
      {"TOF", 40043, {40088, 40017, 40089, 40081}, "TOF (\xC2\xB5sec)", intensity, nullptr},
      {"mono", 0, {}, "sin(theta)/lambda", "Fcalc. - Fobs.", nullptr},
      {"d-space", 40017, {40017, 40089, 40081}, "d-spacing (" + angstrom + ")", intensity, nullptr},
      {"q-space", 40089, {40017, 40089, 40081}, "Q (" + angstrom + "-1)", intensity, nullptr},
      {"s-space", 40081, {40017, 40089, 40081}, "s (" + angstrom + "-1)", intensity, nullptr},
      {"Lambda", 0, {}, "Lambda", "", "F(Lambda)"},
      {"Energy", 0, {}, "Energy", "", "F(Energy)."},
      {"Frequency", 0, {}, "Frequency", "", "F(Frequency)"},
      {"Temperature", 0, {}, "Temperature", "", "F(Temperature)"},
      {"Time", 0, {}, "Time", "", "F(time)"},
      {"r.l.u.", 0, {}, "r.l.u.", "", "Intensity (arb. units)"},
      {"Distance", 0, {}, "Distance(R) (Angstroms)", prf ? Gr_Thousandfold : "G(R)", nullptr},
  };
  for (const Row& r : rows) {
    if (name != r.name) continue;
    if (r.checked) Mark(r.checked, true);
    for (int c : r.enabled)
      if (c) Enable(c, true);
    // A given x legend replaces the title of whichever row matched, even when it is blank.
    s.xtitle = x_legend ? vdl::Trimmed(*x_legend, vdl::Trim::Trailing) : r.x;
    // A y legend counts only for rows with a general default: Energy without one gets
    // "F(Energy).". For Distance it is ignored, which keeps the title in the two forms by which
    // Take_Gr_Scale tells the scale.
    s.ytitle = r.y_default_general ? (y_legend ? *y_legend : std::string(r.y_default_general)) : r.y;
    return;
  }
}

}  // namespace plotter::xspace
