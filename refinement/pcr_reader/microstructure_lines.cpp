// The lines of the micro-structure models of a phase in one pattern block:
// hkl-dependent shifts (Sol = 1), the size model (Str at most 1, or 4), the
// strain model with the quadratic form of the size, the Lorentzian strain
// coefficient, then the further parameters of rigid-body phases.
#include <cstdlib>
#include <vector>

#include "qd/pcr_reader/coefficient_lines.hpp"
#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"

namespace qd::pcr_reader::detail {

namespace {

// Values of width consecutive slots from first, then (with codes) their
// codes on the next line with the same mask.
bool Read_Run(std::int32_t j, std::int32_t p, std::int32_t first, std::int32_t width, bool codes = true) {
  // The mask has one f for each slot, so a width of 6 gives "ffffff"; the value line and the code
  // line must therefore hold the same number of fields.
  const std::string mask(static_cast<std::size_t>(width), 'f');
  std::vector<records::Target> t;
  for (std::int32_t k = first; k < first + width; ++k) t.emplace_back(Phase_Value(j, k, p));
  if (!Read_Data_Span(mask, t)) return false;
  if (!codes) return true;
  t.clear();
  for (std::int32_t k = first; k < first + width; ++k) t.emplace_back(Phase_Code(j, k, p));
  return Read_Data_Span(mask, t);
}

// Each entry of the list takes two lines of input, values and then codes. An empty list reads
// nothing and succeeds, and the first failing run ends the reading.
bool Read_Lines(std::int32_t j, std::int32_t p, const Coefficient_Lines& lines) {
  for (const Coefficient_Line& l : lines)
    if (!Read_Run(j, p, l.First, l.Width)) return false;
  return true;
}

bool Read_Axis(std::array<float, 4>& axis) { return Read_Data("fff", {axis[0], axis[1], axis[2]}); }

bool Read_Shift_Lines(std::int32_t j, std::int32_t p) {
  Phase_Control& ph = Phase(j);
  if (!Read_Data("fffi", {Phase_Value(j, Ph_Shift1, p), Phase_Value(j, Ph_Shift2, p),
                          Phase_Value(j, Ph_Shift3, p), ph.ModS}) ||
      !Read_Data("fff",
                 {Phase_Code(j, Ph_Shift1, p), Phase_Code(j, Ph_Shift2, p), Phase_Code(j, Ph_Shift3, p)}))
    return false;
  // ModS has just been read from the end of the shift line, so it decides which lines are expected
  // next.
  const std::int32_t mods = ph.ModS;
  if (std::abs(mods) == 1) return Read_Axis(ph.Shift_Axis);
  // The special case -102 lies below -10 but is no count of conditions; both range tests let it
  // through so that it reaches Shift_Form_Lines at the end.
  if (mods < -10 && mods != -102) {
    Reader_Error(100, " Too many shift conditions! ");
    return false;
  }
  if (mods <= -2 && mods != -102) {
    // A ModS of -2 to -10 is a negated count. With -3, three lines follow, each carrying five
    // integers and then the value and code of one slot, here 64, 65 and 66. Value and code share
    // the line, unlike in Read_Run.
    ph.N_Shift_Conditions = -mods;
    for (std::int32_t i = 1; i <= -mods; ++i) {
      auto& r = ph.Shift_Conditions[static_cast<std::size_t>(i - 1)];
      if (!Read_Data("iiiiiff",
                     {r[0], r[1], r[2], r[3], r[4], Phase_Value(j, 63 + i, p), Phase_Code(j, 63 + i, p)}))
        return false;
    }
    return true;
  }
  return Read_Lines(j, p, Shift_Form_Lines(mods));
}

bool Read_Size_Lines(std::int32_t j, std::int32_t p) {
  Phase_Control& ph = Phase(j);
  const std::int32_t s = ph.Size_Model;
  if (std::abs(s) == 1) return Read_Axis(ph.Size_Axis);
  // As with ModS, a negative model is a negated count: -4 reads four condition lines whose values
  // and codes go to slots 51 to 54, and -9 reaches slot 59. Any model outside this range, apart
  // from 1 and -1, is left to Size_Harmonic_Lines.
  if (s >= -9 && s <= -2) {
    ph.N_Size_Conditions = -s;
    // The counter is raised inside the loop, so it has to start from zero whenever the conditions
    // are read.
    ph.N_General_Size_Conditions = 0;
    for (std::int32_t i = 1; i <= -s; ++i) {
      Size_Condition& c = ph.Size_Conditions[static_cast<std::size_t>(i - 1)];
      if (!Read_Data("iiifffffff", {c.Hkl[0], c.Hkl[1], c.Hkl[2], c.N[0], c.N[1], c.N[2], c.N[3], c.N[4],
                                    Phase_Value(j, 50 + i, p), Phase_Code(j, 50 + i, p)}))
        return false;
      // A condition counts as general when its first three N are all exactly zero; N[3] and N[4]
      // play no part.
      if (c.N[0] == 0.0f && c.N[1] == 0.0f && c.N[2] == 0.0f) ++ph.N_General_Size_Conditions;
    }
    return true;
  }
  return Read_Lines(j, p, Size_Harmonic_Lines(s));
}

bool Read_Strain_Lines(std::int32_t j, std::int32_t p) {
  Phase_Control& ph = Phase(j);
  const std::int32_t t = ph.Strain_Model, str = ph.Str;
  // Without a Str model only two kinds of strain model add lines here: 7 reads an axis, and those
  // above 8 read slots 21 to 25 with their codes. The others read nothing at this step.
  if (str == 0) {
    if (t == 7 && !Read_Axis(ph.Strain_Axis)) return false;
    if (t > 8 && !Read_Run(j, p, 21, 5)) return false;
  }
  // These six slots, 51 to 56, stand in the input before any strain slots, so this test has to
  // precede the strain branches below.
  if ((str == 2 || ph.Size_Model == 30) && !Read_Run(j, p, 51, 6)) return false;
  if (str == 1 || str == -1 || str == 4) {
    // Strain model 0 means the full set: slots 21 to 26 and then 27 to 32, each run with its code
    // line, four lines in all.
    if (t == 0) return Read_Run(j, p, 21, 6) && Read_Run(j, p, 27, 6);
    if (str == -1 && !Read_Run(j, p, 51, 6)) return false;
    return Read_Lines(j, p, Strain_Form_Lines(str, t));
  }
  // Str 3 reads six lines: values and codes of slots 51 to 56, then of 21 to 26, then of 27 to 32.
  if (str == 3) return Read_Run(j, p, 51, 6) && Read_Run(j, p, 21, 6) && Read_Run(j, p, 27, 6);
  return true;
}

bool Read_Further_Parameters(std::int32_t j, std::int32_t p) {
  Phase_Control& ph = Phase(j);
  if (ph.Furth == 0 || std::abs(ph.Jbt) != Abs_Jbt_Rigid_Body) return true;
  // The upper bound keeps 97 + i within the slots for every i of the loop below, so it must be
  // tested before the first label or value is stored.
  if (ph.Furth < 0 || 97 + ph.Furth > Phase_Slots) {
    Reader_Error(100, " Further parameters (Furth = " + std::to_string(ph.Furth) + ") outside 0.." +
                          std::to_string(Phase_Slots - 97) + ", phase " + std::to_string(j));
    return false;
  }
  // A parameter stands once under its label: a line given twice is refused
  // naming both lines, never read as the parameter after it.
  std::vector<std::int32_t> lines;
  const Counted_Block further("Furth", &ph.Furth);
  for (std::int32_t i = 1; i <= ph.Furth; ++i) {
    // Slots count from 1 and labels from 0: the first parameter has slot 98 and label index 97.
    std::string& label = ph.Further_Labels[static_cast<std::size_t>(97 + i - 1)];
    if (!Read_Data("9ff", {records::Target(label, 9), Phase_Value(j, 97 + i, p), Phase_Code(j, 97 + i, p)}))
      return false;
    label = std::string(vdl::Used(label));
    // Only earlier parameters are compared. An empty label never counts as a repeat, so several
    // parameters may go unnamed.
    for (std::int32_t k = 1; k < i; ++k)
      if (!label.empty() && ph.Further_Labels[static_cast<std::size_t>(97 + k - 1)] == label) {
        Reader_Error(100, " The further parameter " + label + " of line " +
                              std::to_string(vdl::strings::FindFMT_Line) + " is given on line " +
                              std::to_string(lines[static_cast<std::size_t>(k - 1)]) + " already, phase " +
                              std::to_string(j));
        return false;
      }
    // One line number is stored for each accepted parameter, which is why lines[k - 1] above
    // belongs to parameter k.
    lines.push_back(vdl::strings::FindFMT_Line);
  }
  ph.Last_Further_Slot = 97 + ph.Furth;
  return true;
}

}  // namespace

bool Read_Microstructure_Lines(std::int32_t j, std::int32_t p) {
  const Phase_Control& ph = Phase(j);
  if (ph.Sol == 1) {
    const Counted_Block shifts("Sol", &ph.Sol);
    if (!Read_Shift_Lines(j, p)) return false;
  }
  {
    const Counted_Block strain("Str", &ph.Str);
    // The size lines come before the strain lines and are passed over for Str 2, 3 and anything
    // above 4; negative Str values do read them.
    if ((ph.Str <= 1 || ph.Str == 4) && !Read_Size_Lines(j, p)) return false;
    if (!Read_Strain_Lines(j, p)) return false;
  }
  // This line is expected only when a strain model is set and Npr of this pattern is at least 7;
  // value and code stand together on it.
  if (ph.Strain_Model != 0 && Phase_Pat(j, p).Npr >= 7 &&
      !Read_Data("ff", {Phase_Value(j, Ph_LorStr, p), Phase_Code(j, Ph_LorStr, p)}))
    return false;
  return Read_Further_Parameters(j, p);
}

}  // namespace qd::pcr_reader::detail
