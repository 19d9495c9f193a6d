// Reading a pattern file by mode word: the file opened, its name split, the
// reader of the mode run on it, the texts of the format set, the file closed.
#include <cmath>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

// Replaces the kind, labels and tag whatever they held, so its place before or after a reader
// decides whose texts remain.
void Set_Texts(Diffraction_Pattern& pattern, std::string_view kind, std::string_view variable,
               std::string_view label, std::string_view prefix, std::string_view mode) {
  pattern.data_kind = std::string(kind);
  pattern.x_variable = std::string(variable);
  pattern.x_label = std::string(label);
  pattern.y_label = "Intensity (arb. units)";
  pattern.format_tag = Fit(std::string(prefix) + std::string(mode), Tag_Length);
}

void Split_Name(std::string_view name, Diffraction_Pattern& pattern) {
  const auto at = name.rfind('\\');
  if (at == std::string_view::npos) {
    pattern.file_name = Fit(name, Path_Length);
    pattern.file_dir = ".\\";
  } else {
    pattern.file_name = Fit(name.substr(at + 1), Path_Length);
    pattern.file_dir = Fit(name.substr(0, at + 1), Path_Length);
  }
}

// The match is exact and case matters, which is why the mode word is put in upper case before it
// gets here.
bool Is(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

}  // namespace

// Runs one reader chosen by the mode word. Except in the free format, a reader's error does not
// stop the steps after it: texts are still set and the file is closed, so the caller has to look
// at the error state and not at the texts.
void Read_Diffraction_Pattern(std::string_view filename, Diffraction_Pattern& pattern,
                              std::optional<std::string_view> mode, std::string* header, bool sig,
                              std::size_t header_length) {
  Init_Err_Pattern();
  const std::string name(filename);
  const std::int32_t unit = Open_Existing(name, " Error opening the file: ");
  // A negative unit means that nothing was opened, so there is nothing to close and the pattern
  // keeps its old name and data.
  if (unit < 0) return;
  Split_Name(name, pattern);

  const std::string given = mode ? std::string(*mode) : std::string();
  // Twelve characters are enough for the longest word compared below, TIMEVARIABLE. DEFAULT equals
  // none of those words and so reaches the free format, as does an unknown mode.
  Pattern_Mode_Word = mode ? Fit(strings::Upper_Copy(given.substr(0, 12)), 12) : std::string("DEFAULT");
  Pattern_Bank_Text.clear();
  if (Pattern_Mode_Word.substr(0, 7) == "GSASTOF") {
    // The character after GSASTOF goes into the bank text: GSASTOF2 gives TOF2 and the mode word
    // GSASTOF. Without the reset on the next line the exact comparison further down would miss it.
    Pattern_Bank_Text = Pattern_Mode_Word.size() > 7 ? "TOF" + Pattern_Mode_Word.substr(7, 1) : "TOF";
    Pattern_Mode_Word = "GSASTOF";
  }
  const std::string& word = Pattern_Mode_Word;
  constexpr std::string_view Tth = "2theta", Tth_Label = "2theta(degrees)";
  bool free_failed = false;
  if (Is(word, {"PWL", "PWP"})) {
    Read_Pattern_PWL_PWP(unit, pattern);
    Set_Texts(pattern, "neutrons_cw", Tth, Tth_Label, "  3  - ", given);
    // Set after the reader, so it overrides what the reader left in the flag.
    pattern.const_step = true;
  } else if (word == "NLS") {
    Read_Pattern_NLS(unit, pattern);
    Set_Texts(pattern, "xrays_cw", Tth, Tth_Label, "  4  - ", given);
    pattern.const_step = true;
  } else if (word == "LBL") {
    Read_Pattern_Counts_Monitor(unit, pattern);
    Set_Texts(pattern, "neutrons_cw", Tth, Tth_Label, "  5  - ", given);
    pattern.const_step = true;
  } else if (Is(word, {"PWK", "PWM", "LBK", "LBM"})) {
    Read_Pattern_PWK(unit, pattern);
    Set_Texts(pattern, "neutrons_cw", Tth, Tth_Label, "  6  - ", given);
    pattern.const_step = true;
  } else if (Is(word, {"PWKOLD", "PWMOLD", "OLDPWK", "OLDPWM"})) {
    Read_Pattern_PWK_Old(unit, pattern);
    Set_Texts(pattern, "neutrons_cw", Tth, Tth_Label, "  1  - ", given);
    pattern.const_step = true;
  } else if (Is(word, {"DMC", "HRPT"})) {
    Read_Pattern_DMC_HRPT(unit, pattern);
    Set_Texts(pattern, "neutrons_cw", Tth, Tth_Label, "  8  - ", given);
    pattern.const_step = true;
  } else if (word == "SOCABIM") {
    Read_Pattern_UXD(unit, pattern);
    Set_Texts(pattern, "xrays_cw", Tth, Tth_Label, "  9  - ", given);
    pattern.const_step = true;
  } else if (word == "XYSIGMA") {
    const std::string& file = pattern.file_name;
    const auto dot = file.rfind('.');
    // Three characters from the last dot are compared, with case: .gr matches, and so does a
    // longer ending that starts with it, but .GR does not.
    const bool pdf = dot != std::string::npos && file.compare(dot, 3, ".gr") == 0;
    Read_Pattern_XYSigma(unit, pattern, pdf, header, header_length);
    // For a .gr file the kind and tag are left as the reader leaves them.
    if (!pdf) {
      pattern.data_kind = "unknown";
      pattern.format_tag = Fit(" 10  - " + given, Tag_Length);
    }
    if (pattern.x_variable.empty()) {
      // A last x above 180 cannot be an angle 2theta in degrees, so the axis is taken as TOF. The
      // two tests before it protect the index n_points - 1.
      const bool tof = pattern.n_points > 0 && !pattern.x.empty() &&
                       pattern.x[static_cast<std::size_t>(pattern.n_points) - 1] > 180.0f;
      pattern.x_variable = tof ? "TOF" : "2theta";
    }
  } else if (word == "GSAS") {
    Read_Pattern_GSAS(unit, pattern);
    // const_step is not forced for the two GSAS modes; it stays as the reader leaves it.
    Set_Texts(pattern, "constant_wavelength", Tth, Tth_Label, " 12  - ", given);
  } else if (word == "GSASTOF") {
    Read_Pattern_GSAS(unit, pattern, Pattern_Bank_Text);
    Set_Texts(pattern, "neutrons_tof", "TOF", "TOF(micro-seconds)", " 12  - ", given);
  } else if (word == "PANALYTICAL") {
    const auto dot = name.rfind('.');
    Pattern_Extension = dot == std::string::npos ? std::string()
                                                 : Fit(strings::Upper_Copy(name.substr(dot)), 6);
    // Here the texts are set before the reader runs, unlike in the other branches, so a reader can
    // replace them with its own.
    Set_Texts(pattern, "xrays_cw", Tth, Tth_Label, " 13  - ", given);
    if (Pattern_Extension == ".CSV") {
      Read_Pattern_CSV(unit, pattern);
    } else if (Pattern_Extension == ".UDF") {
      Read_Pattern_UDF(unit, pattern);
    } else if (Pattern_Extension == ".JCP") {
      Read_Pattern_JCAMP(unit, pattern);
    } else if (Pattern_Extension == ".XRDML") {
      Read_Pattern_XRDML(unit, pattern);
    } else {
      // Reading nothing would leave an earlier pattern's points under this
      // file's name.
      Set_Err_Pattern(" The extension of " + name +
                      " is not one of .CSV, .UDF, .JCP or .XRDML (mode PANALYTICAL)");
    }
  } else if (word == "TIMEVARIABLE") {
    Read_Pattern_Counting_Times(unit, pattern);
    Set_Texts(pattern, "xrays_cw", Tth, Tth_Label, " 11  - ", given);
  } else {
    Read_Pattern_Free(unit, pattern);
    if (Err_Pattern) {
      // The failure is only noted here, because the unit still has to be closed below.
      free_failed = true;
    } else {
      pattern.data_kind = "unknown";
      pattern.format_tag = "  0  - Free format";
      pattern.const_step = true;
      if (pattern.y_label.empty()) pattern.y_label = "Intensity (arb. units)";
      // Labels found by the reader are kept. Without an x label the last x decides both the label
      // and the variable; the index needs a successful read to have stored at least one point.
      if (pattern.x_label.empty()) {
        const bool tof = pattern.x[static_cast<std::size_t>(pattern.n_points) - 1] > 180.0f;
        pattern.x_variable = tof ? "TOF" : "2theta";
        pattern.x_label = tof ? "TOF(micro-seconds)" : "2theta(degrees)";
      } else if (pattern.x_variable.empty()) {
        pattern.x_variable = "2theta";
      }
    }
  }
  // The close comes before the return for a failed free read, so the unit is released on that path
  // too.
  const bool close_failed = records::Close(unit) != records::Ok;
  if (free_failed) return;
  if (sig) {
    // A negative variance gives the deviation of its magnitude, never NaN.
    for (float& s : pattern.sigma) s = std::sqrt(std::fabs(s));
    // The flag changes together with the values; otherwise later code would take the deviations
    // for variances. A stored -4 has become 2.
    pattern.sigma_is_var = false;
  }
  // A failed close is reported last and does not undo the read: the points and texts stay in the
  // pattern.
  if (close_failed) Set_Err_Pattern(" Problems closing the data file: " + name);
}

}  // namespace vdl::patterns
