// The profile parameters of a phase for every pattern it contributes to:
// scale, shape, widths, cell, preferred orientation and asymmetry, the
// phase's own shifts, then the cell constraints and the metric.
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qd/codes/code_form.hpp"
#include "qd/codes/codes.hpp"
#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/run_state/values_read.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/propagation_k.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/values.hpp"

namespace qd::pcr_reader::detail {

namespace fmt = vdl::strings;

namespace {

enum class Kind { Constant_Wavelength, Time_Of_Flight, Integrated };

// The values a data line holds, before a remark ("!" or "#" opening a word).
std::size_t Values_On(std::string_view line) {
  std::size_t n = 0;
  for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;
       at = line.find_first_not_of(' ', line.find(' ', at))) {
    if (line[at] == '!' || line[at] == '#') break;
    ++n;
  }
  return n;
}

// Whether a line holds a value other than zero (a code that refines).
bool Any_Nonzero(std::string_view line) {
  for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;
       at = line.find_first_not_of(' ', line.find(' ', at))) {
    if (line[at] == '!' || line[at] == '#') break;
    const std::string_view word = line.substr(at, line.find(' ', at) - at);
    float v = 0.0f;
    if (vdl::strings::Read_One_Value(word, v) && v != 0.0f) return true;
  }
  return false;
}

// The codes line of slots of phase j in pattern p. The line after it, as
// written, never repeats it when it refines something: a codes line given
// twice would give its codes as the values of the next place (291 as
// Pref1), refused naming both lines.
bool Read_Codes(std::int32_t j, std::int32_t p, std::initializer_list<std::int32_t> slots,
                std::string* codes_line = nullptr) {
  std::vector<records::Target> t;
  for (std::int32_t k : slots) t.emplace_back(Phase_Code(j, k, p));
  std::string line;
  if (!Read_Data_Span(std::string(slots.size(), 'f'), t, &line)) return false;
  if (codes_line) *codes_line = line;
  if (!Any_Nonzero(line)) return true;
  const std::int32_t at = fmt::FindFMT_Line;
  std::vector<std::string> taken;
  std::string next;
  while (Take_Line(next) == records::Ok) {
    taken.push_back(next);
    const std::string left = Left_Adjusted(next);
    if (left.empty() || left[0] == '!' || left[0] == '#') continue;
    if (left != Left_Adjusted(line)) break;
    Reader_Error(100, " The line repeats line " + std::to_string(at) + ", the codes of phase " +
                          std::to_string(j) + " in pattern " + std::to_string(p) + ": a line given twice");
    return false;
  }
  Give_Back_Lines(taken);
  return true;
}

// Reads one line of values of the listed slots and, with codes, the line of
// their codes (same mask). A line of values short of its slots (its last
// ones left out) is followed by codes as short: a line after it that holds
// more is no line of its codes, and the short line stands where another
// does (a line given twice before it, or one missing), refused naming it.
bool Read_Phase_Slots(std::int32_t j, std::int32_t p, std::initializer_list<std::int32_t> slots,
                      bool codes = true, std::string* line = nullptr) {
  const std::string mask(slots.size(), 'f');
  std::vector<records::Target> t;
  for (std::int32_t k : slots) t.emplace_back(Phase_Value(j, k, p));
  std::string values_line, codes_line;
  if (!Read_Data_Span(mask, t, &values_line)) return false;
  if (line) *line = values_line;
  if (!codes) return true;
  const std::int32_t values_at = fmt::FindFMT_Line;
  if (!Read_Codes(j, p, slots, &codes_line)) return false;
  const std::size_t given = Values_On(values_line);
  if (given < slots.size() && Values_On(codes_line) > given) {
    fmt::FindFMT_Line = values_at;
    Reader_Error(100,
                 " The line holds " + std::to_string(given) + " of the " + std::to_string(slots.size()) +
                     " values of its place, and the line after it, in the place of its codes, holds " +
                     std::to_string(Values_On(codes_line)),
                 " (phase " + std::to_string(j) + ", pattern " + std::to_string(p) +
                     "): a line given twice before it, or one missing?");
    return false;
  }
  return true;
}

std::string Phase_And_Pattern(std::int32_t j, std::int32_t p) {
  return ", phase " + std::to_string(j) + ", pattern " + std::to_string(p);
}

// Pref2 refined where Pref1 and Pref2 are both 0 gives the orientation no
// derivative: refused at the line and field of Pref2's code (a value and a
// code written in the other order give it).
bool Preferred_Orientation_Refinable(std::int32_t j, std::int32_t p) {
  const float& code = Phase_Code(j, Ph_Pref2, p);
  if (std::abs(Phase_Value(j, Ph_Pref1, p)) > 1.0e-7f || std::abs(Phase_Value(j, Ph_Pref2, p)) > 1.0e-7f ||
      codes::Split_Code(code).Number == 0)
    return true;
  const std::optional<Place_Read> at = Place_Of(&code);
  if (at) fmt::FindFMT_Line = at->Line;
  Reader_Error(
      100,
      " Pref2 is refined (its code" + (at ? ", field " + std::to_string(at->Field) + " of the line" : "") +
          ", refines parameter " + std::to_string(codes::Split_Code(code).Number) +
          ") where Pref1 and Pref2 are both 0" + Phase_And_Pattern(j, p),
      " => the preferred orientation has no derivative there: give Pref1 or Pref2 a value, or fix Pref2");
  return false;
}

// The six numbers of a reflection file's "CELL:" line, read from the first
// non-blank character after the colon.
void Check_Cell_File(std::int32_t j, std::int32_t p) {
  const std::string& file = Phase_Pat(j, p).HKL_File;
  if (std::abs(Phase(j).Jbt) != Abs_Jbt_Variable_Scale || vdl::Used(file).empty()) return;
  std::string second;
  if (!Read_Reflection_File_Head(file, second)) {
    Reader_Error(100, " => Error opening the file " + file + " when checking cell parameters");
    return;
  }
  const std::size_t at = second.find("CELL:");
  if (at == std::string::npos) return;
  std::array<float, 6> c{};
  if (!Read_Free(std::string_view(second).substr(at + 5), {c[0], c[1], c[2], c[3], c[4], c[5]})) return;
  float diff = 0.0f;
  for (std::int32_t k = 0; k < 6; ++k)
    diff += std::abs(c[static_cast<std::size_t>(k)] - Phase_Value(j, 6 + k, p));
  if (diff > 4.0f)
    for (std::int32_t k = 0; k < 6; ++k) Phase_Value(j, 6 + k, p) = c[static_cast<std::size_t>(k)];
}

// The cell of the cell line must be one the cell module accepts.
bool Check_Cell(std::int32_t j, std::int32_t p) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell(
      {Phase_Value(j, Ph_Cell_A, p), Phase_Value(j, Ph_Cell_B, p), Phase_Value(j, Ph_Cell_C, p)},
      {Phase_Value(j, Ph_Cell_D, p), Phase_Value(j, Ph_Cell_E, p), Phase_Value(j, Ph_Cell_F, p)}, cell);
  if (!vdl::cell::Err_Cell) return true;
  Reader_Error(100, vdl::cell::Err_Cell_Mess + Phase_And_Pattern(j, p));
  vdl::cell::Init_Err_Cell();
  return false;
}

// The multi-axial March-Dollase lines (Nor 2, and 3 with the azimuth
// integration): the number of axes and of integration steps (0 is 20 for
// Nor 3), then each axis: its direction, its ratio and its fraction with
// their codes. The fraction of the last axis is never refined.
bool Read_Multi_Axial_Lines(std::int32_t j, std::int32_t p, std::int32_t nor) {
  Phase_Pattern& pp = Phase_Pat(j, p);
  if (!Read_Data("ii", {pp.naxes, pp.N_Int_steps})) return false;
  if (pp.N_Int_steps == 0 && nor == 3) pp.N_Int_steps = 20;
  if (pp.naxes > Max_PO_Axes) {
    Reader_Error(-2, "  Maximum 5 preferred orientation directions");
    return false;
  }
  // A count below zero is no number of axes or of azimuth steps: the model
  // would silently lose its texture or integrate over one step.
  if (pp.naxes < 0 || (nor == 3 && pp.N_Int_steps < 0)) {
    Reader_Error(100, pp.naxes < 0 ? " The number of preferred orientation directions (naxes = " +
                                         std::to_string(pp.naxes) + ") is below 0"
                                   : " The number of integration steps (N_Int_steps = " +
                                         std::to_string(pp.N_Int_steps) + ") is below 0");
    return false;
  }
  for (std::int32_t i = 1; i <= pp.naxes; ++i) {
    auto& d = pp.PO_Directions[static_cast<std::size_t>(i - 1)];
    const std::int32_t md = 83 + 2 * i, fr = 84 + 2 * i;
    if (!Read_Data("fffffff", {d[0], d[1], d[2], Phase_Value(j, md, p), Phase_Code(j, md, p),
                               Phase_Value(j, fr, p), Phase_Code(j, fr, p)}))
      return false;
    if (Phase_Value(j, md, p) < 1.0e-5f) Phase_Value(j, md, p) = 1.0f;
  }
  if (pp.naxes >= 1) Phase_Code(j, 84 + 2 * pp.naxes, p) = 0.0f;
  return true;
}

// Whether a line is one of special reflections: h, k, l and the vector's
// number as whole numbers, then five values and their codes.
bool Special_Reflection_Form(std::string_view line) {
  std::array<std::int32_t, 4> hkl{};
  std::array<float, 10> values{};
  std::vector<records::Target> t(hkl.begin(), hkl.end());
  t.insert(t.end(), values.begin(), values.end());
  fmt::Values_Read read;
  return fmt::Judge_Line_Values(line, t, true, read) == fmt::Line_Verdict::Read;
}

// A special-reflection line past the Nsp_Ref lines of phase j in pattern p
// (comment lines between them passed over) is refused naming its line,
// never passed over: false then, with the reader's error. Any other line
// is left to its reader.
bool No_Special_Reflection_Beyond_The_Count(std::int32_t j, std::int32_t p) {
  std::vector<std::string> taken;
  std::string line;
  while (Take_Line(line) == records::Ok) {
    taken.push_back(line);
    const std::string left = Left_Adjusted(line);
    if (left.empty() || left[0] == '!' || left[0] == '#') continue;
    if (!Special_Reflection_Form(left)) break;
    Reader_Error(100, " A special-reflection line stands past the Nsp_Ref (" +
                          std::to_string(Phase_Pat(j, p).Nsp_Ref) + ") lines of phase " + std::to_string(j) +
                          " in pattern " + std::to_string(p) + ": count it in Nsp_Ref or remove it");
    return false;
  }
  Give_Back_Lines(taken);
  return true;
}

}  // namespace

void Read_Special_Reflections(std::int32_t j, std::int32_t p) {
  Phase_Pattern& pp = Phase_Pat(j, p);
  const std::int32_t m = pp.Nsp_Ref;
  if (m == 0) {
    (void)No_Special_Reflection_Beyond_The_Count(j, p);
    return;
  }
  // The slots of the reflections follow those of the phases before this
  // one in the pattern; every slot must lie within the phase table.
  // Counts of the file: the slots are added up in 64 bits.
  std::int64_t slots = Phase(j).Last_Further_Slot;
  for (std::int32_t q = 1; q < j; ++q) slots += 5 * std::int64_t{std::max(0, Phase_Pat(q, p).Nsp_Ref)};
  if (m < 0 || slots + 5 * std::int64_t{m} > Phase_Slots) {
    Reader_Error(100, " Too many special reflections (Nsp_Ref = " + std::to_string(m) + ") for phase " +
                          I_Field(j, 3) + " in pattern " + I_Field(p, 3) + ": their parameters pass slot " +
                          std::to_string(Phase_Slots));
    return;
  }
  const std::int32_t base = static_cast<std::int32_t>(slots);
  if (pp.Special_Refl_HKL.empty()) Arr.Allocated_Bytes += static_cast<std::int64_t>(16) * m;
  pp.Special_Refl_HKL.assign(static_cast<std::size_t>(m), std::array<std::int32_t, 4>{});
  for (std::int32_t i = 1; i <= m; ++i) {
    auto& h = pp.Special_Refl_HKL[static_cast<std::size_t>(i - 1)];
    std::vector<records::Target> t{h[0], h[1], h[2], h[3]};
    for (std::int32_t k = 1; k <= 5; ++k) {
      const std::int32_t slot = base + 5 * (i - 1) + k;
      t.emplace_back(Phase_Value(j, slot, p));
      t.emplace_back(Phase_Code(j, slot, p));
    }
    if (!Read_Data_Span("iiiiffffffffff", t)) return;
  }
  (void)No_Special_Reflection_Beyond_The_Count(j, p);
}

namespace {

void Constrain_Cell(std::int32_t j, std::int32_t p) {
  for (std::int32_t k = 0; k < 6; ++k) Work_Cell[static_cast<std::size_t>(k)] = Phase_Value(j, 6 + k, p);
  codes::Constrain_Cell_Codes(j, p);
  Phase_Pattern& pp = Phase_Pat(j, p);
  pp.Cell_Constants = Work_Cell;
  Phase_Control& ph = Phase(j);
  const std::int32_t a = std::abs(ph.Jbt);
  if ((a == Abs_Jbt_Magnetic || a == Abs_Jbt_User_Magnetic || a == Abs_Jbt_Crystal_Magnetic ||
       a == Abs_Jbt_Modulated) &&
      (ph.Laue < 8 || ph.Laue > 12)) {
    const float off = std::abs(Work_Cell[3] - 90.0f) + std::abs(Work_Cell[4] - 90.0f) +
                      std::abs(Work_Cell[5] - 120.0f);
    if (off < 0.001f && std::abs(Phase_Code(j, Ph_Cell_F, p)) > 0.5f) ph.Laue = 10;
  }
  const Mat3R& w = Work_Metric;
  const std::array<float, 6> metric = {w[0][0], w[1][1], w[2][2], w[1][2], w[0][2], w[0][1]};
  for (std::int32_t k = 0; k < 6; ++k) Phase_Value(j, 6 + k, p) = metric[static_cast<std::size_t>(k)];
}

float Quadratic(std::int32_t j, std::int32_t p, float h, float k, float l) {
  return Phase_Value(j, Ph_Cell_A, p) * h * h + Phase_Value(j, Ph_Cell_B, p) * k * k +
         Phase_Value(j, Ph_Cell_C, p) * l * l + Phase_Value(j, Ph_Cell_D, p) * k * l +
         Phase_Value(j, Ph_Cell_E, p) * h * l + Phase_Value(j, Ph_Cell_F, p) * h * k;
}

bool Read_Pattern_Block(std::int32_t j, std::int32_t p) {
  Phase_Control& ph = Phase(j);
  Phase_Pattern& pp = Phase_Pat(j, p);
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const Kind kind = std::abs(pp.Irf) == 4 || Pcr.ICRYG == 4 ? Kind::Integrated
                    : pc.IXUNIT == 1                        ? Kind::Time_Of_Flight
                                                            : Kind::Constant_Wavelength;
  const std::int32_t npr = pp.Npr;
  // 1-3. Scale line and further scale lines.
  if (kind == Kind::Integrated) {
    ph.Strain_Model = 0;
    if (ph.N_Domains != 0) {
      if (!Read_Phase_Slots(j, p, {Ph_Sc1, Ph_Sc2, Ph_Sc3, Ph_Sc4, Ph_Sc5, Ph_Sc6})) return false;
    } else {
      if (!Read_Data("ffffffi", {Phase_Value(j, Ph_Sc1, p), Phase_Value(j, Ph_Sc2, p),
                                 Phase_Value(j, Ph_Sc3, p), Phase_Value(j, Ph_Sc4, p),
                                 Phase_Value(j, Ph_Sc5, p), Phase_Value(j, Ph_Sc6, p), pp.Num_ScaleFact}) ||
          !Read_Codes(j, p, {Ph_Sc1, Ph_Sc2, Ph_Sc3, Ph_Sc4, Ph_Sc5, Ph_Sc6}))
        return false;
    }
  } else {
    if (!Read_Data("ffffffi", {Phase_Value(j, Ph_Scale, p), Phase_Value(j, Ph_Shape1, p),
                               Phase_Value(j, Ph_Bov, p), Phase_Value(j, Ph_Str1, p),
                               Phase_Value(j, Ph_Str2, p), Phase_Value(j, Ph_Str3, p), ph.Strain_Model}))
      return false;
    if (npr < 4 || npr == 7) Phase_Value(j, Ph_Shape1, p) = 0.0f;
    if (npr == 5) Phase_Value(j, Ph_Shape1, p) = std::max(Phase_Value(j, Ph_Shape1, p), 1.0e-5f);
    if (!Read_Codes(j, p, {Ph_Scale, Ph_Shape1, Ph_Bov, Ph_Str1, Ph_Str2, Ph_Str3})) return false;
    if (npr < 4)
      for (std::int32_t k = 17; k <= 20; ++k) Phase_Code(j, k, p) = 0.0f;
  }
  const std::int32_t nsf = pp.Num_ScaleFact;
  const std::int32_t ndom = std::abs(pp.Irf) == 4 ? ph.N_Domains : 0;
  if (nsf > 6 || ndom > 6) {
    if (!Read_Phase_Slots(j, p, {20, 21, 22, 23, 24, 25})) return false;
    if ((nsf > 12 || ndom > 12) && !Read_Phase_Slots(j, p, {26, 27, 28, 29, 30, 31})) return false;
    if ((nsf > 18 || ndom > 18) && !Read_Phase_Slots(j, p, {32, 33, 34, 36, 37, 38})) return false;
  }
  if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale && kind == Kind::Time_Of_Flight)
    Phase_Value(j, Ph_Extinc, p) = Phase_Code(j, Ph_Extinc, p) = 0.0f;
  // 4-5. Widths.
  if (kind == Kind::Integrated) {
    ph.Size_Model = 0;
    if (!Read_Data("fffffffi",
                   {Phase_Value(j, Ph_Ext1, p), Phase_Value(j, Ph_Ext2, p), Phase_Value(j, Ph_Ext3, p),
                    Phase_Value(j, Ph_Ext4, p), Phase_Value(j, Ph_Ext5, p), Phase_Value(j, Ph_Ext6, p),
                    Phase_Value(j, Ph_Ext7, p), ph.Ext_Model}) ||
        !Read_Codes(j, p, {Ph_Ext1, Ph_Ext2, Ph_Ext3, Ph_Ext4, Ph_Ext5, Ph_Ext6, Ph_Ext7}))
      return false;
    if (std::abs(Phase_Code(j, Ph_Ext1, p)) > 0.001f && ph.Ext_Model == 0) ph.Ext_Model = 1;
  } else {
    if (!Read_Data("fffffffi", {Phase_Value(j, Ph_U, p), Phase_Value(j, Ph_V, p), Phase_Value(j, Ph_W, p),
                                Phase_Value(j, Ph_X, p), Phase_Value(j, Ph_Y, p),
                                Phase_Value(j, Ph_GauSiz, p), Phase_Value(j, Ph_LorSiz, p), ph.Size_Model}))
      return false;
    float sum = 0.0f;
    for (std::int32_t k : {Ph_U, Ph_V, Ph_W, Ph_X, Ph_Y, Ph_GauSiz, Ph_LorSiz})
      sum += std::abs(Phase_Value(j, k, p));
    if (sum < 1.0e-6f && pc.IRESO == 0) {
      Reader_Error(
          100, " Zero half-width parameters for phase" + I_Field(j, 3) + " and NO resolution-file provided! ",
          " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..");
      return false;
    }
    if (!Read_Codes(j, p, {Ph_U, Ph_V, Ph_W, Ph_X, Ph_Y, Ph_GauSiz, Ph_LorSiz})) return false;
    if ((npr == 11 || kind == Kind::Time_Of_Flight) &&
        !Read_Phase_Slots(j, p, {Ph_Ur, Ph_Vr, Ph_Wr, Ph_Etar0, Ph_Xr}))
      return false;
  }
  // 6. Cell.
  std::string line;
  if (!Read_Phase_Slots(j, p, {Ph_Cell_A, Ph_Cell_B, Ph_Cell_C, Ph_Cell_D, Ph_Cell_E, Ph_Cell_F}, false,
                        &line))
    return false;
  if (const std::size_t hash = line.find('#'); hash != std::string::npos && p == 1)
    ph.Cell_Info = vdl::Fit(std::string_view(line).substr(hash), Info_Length);
  Check_Cell_File(j, p);
  if (fmt::FindFMT_Error != 0 || !Check_Cell(j, p)) return false;
  if (!Read_Codes(j, p, {Ph_Cell_A, Ph_Cell_B, Ph_Cell_C, Ph_Cell_D, Ph_Cell_E, Ph_Cell_F})) return false;
  // 7-10. Orientation, asymmetry, shifts of the phase.
  if (kind == Kind::Integrated) {
    for (std::int32_t k = 6; k <= 11; ++k) Phase_Code(j, k, p) = 0.0f;
    if (!Read_Phase_Slots(j, p, {35, 36, 37, 38, 39})) return false;
  } else {
    if (npr == 7) {
      if (!Read_Phase_Slots(j, p, {Ph_Pref1, Ph_Pref2, Ph_Asy1, Ph_Asy2, Ph_Asy3, Ph_Asy4, Ph_S_L, Ph_D_L}))
        return false;
      if (kind == Kind::Time_Of_Flight)
        for (std::int32_t k : {Ph_Alph0, Ph_Beta0, Ph_Alph1, Ph_Beta1, Ph_Abs1, Ph_Abs2})
          Phase_Value(j, k, p) = Phase_Code(j, k, p) = 0.0f;
    } else {
      if (!Read_Phase_Slots(j, p, {Ph_Pref1, Ph_Pref2, Ph_Asy1, Ph_Asy2, Ph_Asy3, Ph_Asy4})) return false;
      if (kind == Kind::Time_Of_Flight && npr == 10) {
        if (!Read_Data("ffffff", {Phase_Value(j, Ph_Alph0t, p), Phase_Value(j, Ph_Beta0t, p),
                                  Phase_Value(j, Ph_Alph1t, p), Phase_Value(j, Ph_Beta1t, p)}) ||
            !Read_Data("ffffff", {Phase_Code(j, Ph_Alph0t, p), Phase_Code(j, Ph_Beta0t, p),
                                  Phase_Code(j, Ph_Alph1t, p), Phase_Code(j, Ph_Beta1t, p)}))
          return false;
      }
    }
    if (pp.Ph_Shift != 0 && !Read_Phase_Slots(j, p, {Ph_Zero, Ph_SyCos, Ph_SySin})) return false;
    const std::int32_t nor = pc.NORI;
    if (nor == 1 && Phase_Value(j, Ph_Pref1, p) < 1.0e-5f) Phase_Value(j, Ph_Pref1, p) = 1.0f;
    if (!Preferred_Orientation_Refinable(j, p)) return false;
    if ((nor == 2 || nor == 3) && !Read_Multi_Axial_Lines(j, p, nor)) return false;
  }
  // 11-12. Second wavelength, further shape or absorption.
  if (pc.Lambda2_Widths == 1 && !Read_Phase_Slots(j, p, {Ph_U2, Ph_V2, Ph_W2})) return false;
  if (npr == 4 || npr > 7) {
    if (!Read_Data("ffff", {Phase_Value(j, Ph_Shp1, p), Phase_Code(j, Ph_Shp1, p), Phase_Value(j, Ph_Shp2, p),
                            Phase_Code(j, Ph_Shp2, p)}))
      return false;
  }
  // 13-14. Microstructure models and further parameters.
  if (!Read_Microstructure_Lines(j, p)) return false;
  // 15-16. Cell constraints, metric and squared lengths.
  Constrain_Cell(j, p);
  for (auto* axis : {&ph.Strain_Axis, &ph.Size_Axis, &ph.Shift_Axis})
    (*axis)[3] = Quadratic(j, p, (*axis)[0], (*axis)[1], (*axis)[2]);
  pp.Pr_Length2 = Quadratic(j, p, pp.Pr1, pp.Pr2, pp.Pr3);
  if (pc.NORI == 2 || pc.NORI == 3)
    for (std::int32_t i = 0; i < pp.naxes; ++i) {
      auto& d = pp.PO_Directions[static_cast<std::size_t>(i)];
      d[3] = Quadratic(j, p, d[0], d[1], d[2]);
    }
  // 17. Special reflections.
  Read_Special_Reflections(j, p);
  return fmt::FindFMT_Error == 0;
}

// A propagation vector outside the first zone, (-1/2, 1/2] in each
// component, is brought into it by a vector of the reciprocal lattice.
void Reduce_Vector(std::int32_t j, std::int32_t r, const std::string& lattice) {
  Vec3R& k = Phase(j).Prop_Vectors[static_cast<std::size_t>(r - 1)];
  Vec3R reduced = k;
  bool outside = false;
  for (float& x : reduced) {
    const float n = std::ceil(x - 0.5f);
    if (n != 0.0f) outside = true;
    x -= n;
  }
  if (!outside || !vdl::magnetic::Is_Equiv_K(k, reduced, lattice)) return;
  k = reduced;
  Print_Message(" => Propagation vector " + std::to_string(r) + " of phase " + std::to_string(j) +
                " reduced to the first zone");
}

// The line read as propagation vector r of phase j (as its codes when
// codes is set) in its place: a line the writer labels "Propagation Vector
// n" is vector n's own, so that a codes line with the label, or a vector
// line labelled with another number, is a line of the vectors repeated or
// missing, which would shift every vector after it. False with the
// reader's error naming the line.
bool Vector_Line_In_Place(std::int32_t j, std::int32_t r, const std::string& line, bool codes) {
  constexpr std::string_view Label = "Propagation Vector";
  const std::size_t at = line.find(Label);
  if (at == std::string::npos) return true;
  std::int32_t n = 0;
  const bool numbered = Read_Free(std::string_view(line).substr(at + Label.size()), {n});
  if (!codes && (!numbered || n == r)) return true;
  Reader_Error(100,
               " The " + std::string(codes ? "codes" : "values") + " of propagation vector " +
                   std::to_string(r) + " of phase " + std::to_string(j) + " stand on a line labelled \"" +
                   vdl::Trimmed(line.substr(at), vdl::Trim::Trailing) + "\"",
               " (each vector's line, then its codes' line: a line of them repeated or missing)");
  return false;
}

bool Read_Prop_Vectors(std::int32_t j) {
  Phase_Control& ph = Phase(j);
  if (ph.Nvk <= 0) return true;
  const std::int32_t room = ph.Nvk_Sign == 'Y' ? Max_Kvectors / 2 : Max_Kvectors;
  if (ph.Nvk > room) {
    Reader_Error(100, " Too many propagation vectors (Nvk = " + std::to_string(ph.Nvk) + "), at most " +
                          std::to_string(room) + ". Phase: " + I_Field(j, 3));
    return false;
  }
  const std::string lattice = Lattice_Letter_Of(ph);
  const Counted_Block vectors("Nvk", &ph.Nvk);
  for (std::int32_t r = 1; r <= ph.Nvk; ++r) {
    Vec3R& k = ph.Prop_Vectors[static_cast<std::size_t>(r - 1)];
    Vec3R& c = ph.Prop_Vector_Codes[static_cast<std::size_t>(r - 1)];
    std::string vector_line, code_line;
    if (!Read_Data("fff", {k[0], k[1], k[2]}, &vector_line)) return false;
    if (!Vector_Line_In_Place(j, r, vector_line, false)) return false;
    if (!Read_Data("fff", {c[0], c[1], c[2]}, &code_line)) return false;
    if (!Vector_Line_In_Place(j, r, code_line, true)) return false;
    Reduce_Vector(j, r, lattice);
  }
  return true;
}

void Read_Chiral_Fractions(std::int32_t j) {
  Phase_Control& ph = Phase(j);
  ph.Chirality_Flag = false;
  const std::string lattice = Lattice_Letter_Of(ph);
  std::int32_t chiral = 0;
  for (std::int32_t r = 1; r <= ph.Nvk; ++r)
    if (!vdl::magnetic::Is_K_Equiv_Minus_K(ph.Prop_Vectors[static_cast<std::size_t>(r - 1)], lattice)) {
      ph.Chirality_Flag = true;
      chiral = r;
      break;
    }
  if (ph.Chirality_Flag && ph.Nvk == 1 && ph.Nvk_Sign != 'Y') {
    // The vector's own line, read before the line of its codes.
    const std::optional<Place_Read> at = Place_Of(&ph.Prop_Vectors[static_cast<std::size_t>(chiral - 1)][0]);
    Reader_Error(-2, "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!",
                 at ? " => The vector stands at line " + std::to_string(at->Line) + ", fields 1-3" : "");
    return;
  }
  if (ph.Chirality_Flag) {
    std::string line;
    if (Take_Line(line) != records::Ok) {
      ph.Chirality_Flag = false;
    } else if (Has(line, "Chiral")) {
      for (std::int32_t p = 1; p <= Dim.NPATT; ++p)
        if (!Read_Data("ff", {Phase_Value(j, Ph_Chiral_Fraction, p), Phase_Code(j, Ph_Chiral_Fraction, p)}))
          return;
    } else {
      ph.Chirality_Flag = false;
      Give_Back();
    }
  }
  for (std::int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Phase_Pat(j, p).Irf == 0) Phase_Pat(j, p).Irf = -1;
}

}  // namespace

void Read_Profile_Params(std::int32_t j) {
  for (std::int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (Phase_Pat(j, p).Contrib == 0) continue;
    if (!Read_Pattern_Block(j, p)) return;
  }
  if (!Read_Prop_Vectors(j)) return;
  if (std::abs(Phase(j).Jbt) == Abs_Jbt_Magnetic) Read_Chiral_Fractions(j);
}

}  // namespace qd::pcr_reader::detail
