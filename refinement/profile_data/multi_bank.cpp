// Variable counting-time data (INSTR 11) and the multi-bank normalised
// time-of-flight data (INSTR 14), one bank a pattern.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/values.hpp"

namespace qd::profile_data {

using namespace detail;
namespace fs = vdl::strings;

namespace {

int32_t& Points(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

// The multi-bank file being read: its instrument and whether its banks are
// RALF-binned.
std::string Instrument_Name;
bool Ralf_File = false;

bool Has_Bank(std::string_view line) { return line.substr(0, 4) == "BANK"; }

// A keyword's number read list-directed after it; false, the stop made
// with box_text naming the line, when it cannot be.
bool Number_After(int32_t p, std::string_view line, std::size_t k, float& value, std::string_view keyword,
                  std::string_view box_text = Bad_Intensity_File) {
  return Values_Read_Or_Stop(p, line.substr(k), {value}, keyword, false, line, k, Line_Counter, box_text);
}

constexpr std::string_view Bad_Heading = " Error reading a number of the heading of the multi-bank file ";

}  // namespace

Read_Status Read_Variable_Time(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Listing_Unit, "(a,/)", {" -> Heading of input data:"});
  std::string line;
  if (!Read_Line(p, line)) return Read_Status::Not_Supported;
  if (line.find("TSAMP") != std::string::npos) {
    float t = 0.0f;
    if (!Number_After(p, line, line.find("TSAMP") + 5, t, "TSAMP")) {
      pat.TSAMP = 0.0f;
      return Read_Status::Not_Supported;
    }
    pat.TSAMP = t;
  }
  Echo("   -> ", vdl::Padded(line, 132));
  for (int32_t k = 2; k <= 4; ++k) {
    if (!Read_Line(p, line)) return Read_Status::Not_Supported;
    Echo("   -> ", vdl::Padded(line, 132));
  }
  int32_t npts = 0;
  if (!Read_Range(p, 1.5f, npts)) return Read_Status::Not_Supported;
  (void)records::Write_Formatted(Listing_Unit, "(a,3f10.4,i8)",
                                 {"   -> THMIN,STEP,THMAX, NPTS: ", pat.Thmin, pat.Step, pat.Thmax, npts});
  for (int32_t i = 1; i <= npts; i += 5) {
    std::vector<records::Target> t;
    for (int32_t j = i; j <= std::min(npts, i + 4); ++j) {
      t.emplace_back(Arr.BK(j, p));
      t.emplace_back(Arr.Y(j, p));
    }
    if (!Read_Line_Formatted(p, "(5(f6.0,f10.0))", t)) return Read_Status::Not_Supported;
    for (int32_t j = i; j <= std::min(npts, i + 4); ++j)
      if (Arr.BK(j, p) < 1.0e-6f) {
        std::fill(&Arr.BK(1, p), &Arr.BK(1, p) + npts, 0.0f);
        Stop_Reading(p, " Zero time in *.DAT ", Line_Counter);
        return Read_Status::Not_Supported;
      }
  }
  double sum = 0.0;
  for (int32_t i = 1; i <= npts; ++i) sum += Arr.BK(i, p);
  const float t0 = static_cast<float>(sum / npts);
  (void)records::Write_Formatted(Listing_Unit, "(a,a,f10.4)",
                                 {" => Variable time data collection,", " Normalizing Time: ", t0});
  for (int32_t i = 1; i <= npts; ++i) {
    Arr.TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    Arr.Y(i, p) = Arr.Y(i, p) * t0 / Arr.BK(i, p);
    Arr.VAR(i, p) = Arr.Y(i, p);
    Arr.BK(i, p) = 0.0f;
  }
  Points(p) = npts;
  return Read_Status::Read;
}

namespace {

// The heading of the file up to its first BANK line (in line): the title
// with its temperature, the factor of the intensities, the instrument, the
// run number and the temperature; false, reported, when it is wrong.
bool Read_Heading(int32_t p, std::string& line) {
  Pattern_Params& pat = Pattern(p);
  Y_Factor = 1000.0f;
  Instrument_Name.clear();
  Ralf_File = false;
  float title_t = -1.0f;
  if (!Read_Line(p, line)) return false;
  const std::size_t eq = line.find("T=");
  const std::size_t kk = line.rfind('K');
  if (eq != std::string::npos && kk != std::string::npos && kk > eq + 2) {
    float t = 0.0f;
    const std::string_view text = std::string_view(line).substr(eq + 2,
                                                                std::min<std::size_t>(kk - eq - 2, 11));
    vdl::strings::Values_Read r;
    const vdl::strings::Lax_Read how = vdl::strings::Read_Lax_Value(text, t, r);
    if (how == vdl::strings::Lax_Read::Value_Refused) {
      Say_Values(p, line, eq + 2, r, "T=", 1, Line_Counter);
      Stop_Reading(p, Bad_Heading, Line_Counter);
      return false;
    }
    if (how == vdl::strings::Lax_Read::Value_Read) {
      pat.TSAMP = t;
      title_t = t;
    }
  }
  (void)records::Write_Formatted(Listing_Unit, "(a)", {" -> Format ISIS multi-bank "});
  Echo(" -> Title: ", vdl::Padded(line, 132));
  if (title_t > 0.0f)
    (void)records::Write_Formatted(Listing_Unit, "(a,f8.2)", {" -> Temperature read in Kelvin:", pat.TSAMP});
  // The keywords of the heading that may stand once, with their lines.
  std::vector<std::pair<std::string_view, int32_t>> once;
  for (;;) {
    if (!Read_Line(p, line, " No BANK line in the multi-bank file ")) return false;
    if (Has_Bank(line)) break;
    // A blank line of the heading holds no comment.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    for (std::string_view key : {"fac_y", "Instrument:", "Run number :", "TEMP2", "TSAMP"}) {
      if (line.find(key) == std::string::npos) continue;
      const auto seen = std::find_if(once.begin(), once.end(), [&](const auto& o) { return o.first == key; });
      if (seen != once.end()) {
        console::Print_Message_Con(
            vdl::strings::Twice_Message(Data_File_Name(p), vdl::Used(key), seen->second, Line_Counter));
        Stop_Reading(p, " A keyword of the heading of the multi-bank file stands twice ", Line_Counter);
        return false;
      }
      once.emplace_back(key, Line_Counter);
    }
    std::size_t k = 0;
    float v = 0.0f;
    bool ok = true;
    if ((k = line.find("fac_y")) != std::string::npos) {
      ok = Number_After(p, line, k + 5, v, "fac_y", Bad_Heading);
      if (ok) Y_Factor = v;
    } else if ((k = line.find("Instrument:")) != std::string::npos) {
      Instrument_Name = std::string(vdl::Used(Left_Adjusted(line.substr(k + 11))));
    } else if (line.find("Run number :") != std::string::npos && !Instrument_Name.empty() &&
               (k = line.find(Instrument_Name)) != std::string::npos) {
      ok = Values_Read_Or_Stop(p, line.substr(k + Instrument_Name.size()), {pat.Numor}, "Run number", false,
                               line, k + Instrument_Name.size(), Line_Counter, Bad_Heading);
    } else if ((k = line.find("TEMP2")) != std::string::npos) {
      ok = Number_After(p, line, k + 5, v, "TEMP2", Bad_Heading);
      if (ok) pat.TSAMP = v;
    } else {
      if (!Take_Tsamp(p, line, pat.TSAMP, Line_Counter)) return false;
    }
    if (!ok) return false;
    if (!(Y_Factor > 0.0f) || !std::isfinite(Y_Factor)) {
      Stop_Reading(p, " The factor fac_y of the multi-bank file must be positive ", Line_Counter);
      return false;
    }
    Echo(" -> COMMENT: ", vdl::Padded(line, 132));
  }
  Ralf_File = line.find("RALF") != std::string::npos;
  return Heading_Read_Once(p);
}

}  // namespace

Read_Status Read_Multi_Bank(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  std::string line;
  if (!Keep_Open && !Read_Heading(p, line)) return Read_Status::Not_Supported;
  pat.Equal_Step = 0;
  pat.Cnorm = 1.0f;
  if (Ralf_File) {
    (void)records::Write_Formatted(Listing_Unit, "(a)",
                                   {" => Input Data for RALF binning type are internally modified"});
    (void)records::Write_Formatted(Listing_Unit, "(a)",
                                   {"    Intensities and Standard deviations are trasformed as:"});
    (void)records::Write_Formatted(
        Listing_Unit, "(a,/,a)",
        {"          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))",
         "          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)"});
  }
  constexpr float Eps = 1.0e-5f;
  const float w_low = Irf(p).Data_Window[0], w_high = Irf(p).Data_Window[1];
  const float fy = Y_Factor;
  int32_t n = 0, steps = 0, last_line = 0;
  float sum_var = 0.0f, sum_steps = 0.0f, last_x = 0.0f;
  Point_Before before;
  std::string fmt;
  for (int32_t lines = 0; lines < Dim.MaxPOINT; ++lines) {
    if (Next_Record(line) != records::Ok) break;
    if (line.size() > 132) {
      Stop_Reading(p, " A line of the data file is longer than 132 characters ", Line_Counter);
      return Read_Status::Not_Supported;
    }
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (Has_Bank(line)) break;  // the next bank's line: the binning of the file stays the first bank's
    std::string checked = line;
    fs::Init_FindFMT(Line_Counter - 1);
    fs::FindFMT(0, checked, "fff", fmt);
    if (fs::FindFMT_Error == -1) break;
    if (fs::FindFMT_Error != 0) {
      Stop_FindFMT(p, Line_Counter);
      return Read_Status::Not_Supported;
    }
    float x = 0.0f, y = 0.0f, sig = 0.0f;
    const vdl::strings::Line_Verdict read = Values_Read_As_Written(
        p, checked, {x, y, sig}, "the time, intensity and error", false, line, 0, Line_Counter);
    if (read == vdl::strings::Line_Verdict::Refused) return Read_Status::Not_Supported;
    if (read == vdl::strings::Line_Verdict::Short) continue;
    // Every point's time of flight is above 0 (but the zeros that end the
    // bank) and past the one before: a point given twice, or one out of
    // its place, is refused.
    const bool end_mark = std::abs(x) < Eps && y < Eps && sig < Eps;
    if (!end_mark && (!(x > Eps) || (last_line > 0 && !(x > last_x)))) {
      const std::string what = !(x > Eps)
                                   ? "the time of flight " + Number_Text(x) + " (field 1) is not above 0"
                                   : "the time of flight " + Number_Text(x) + " (field 1) is not past the " +
                                         Number_Text(last_x) + " of line " + std::to_string(last_line);
      for (const std::string& m : vdl::strings::Field_Message(Data_File_Name(p), Line_Counter, line,
                                                              line.find_first_not_of(" \t") + 1, what))
        console::Print_Message_Con(m);
      Stop_Reading(p, " A time of flight of the bank is out of its order ", Line_Counter);
      return Read_Status::Not_Supported;
    }
    if (!end_mark && !Point_In_Reach(p, x, before, Line_Counter)) return Read_Status::Not_Supported;
    last_x = x;
    last_line = Line_Counter;
    if (w_low > 1.0f && x < w_low) continue;
    if (w_high > 1.0f && x > w_high) continue;
    if (std::abs(x) < Eps && y < Eps && sig < Eps) break;
    if (!Check_Point_Room(p, n + 1)) return Read_Status::Not_Supported;
    ++n;
    float v = (fy * sig) * (fy * sig);
    sum_var += v;
    if (v < Eps) v = fy;
    if (fy * y < Eps) {
      Arr.Y(n, p) = Eps;
      Arr.VAR(n, p) = fy;
    } else {
      Arr.Y(n, p) = fy * y;
      Arr.VAR(n, p) = v;
    }
    Arr.TXV(n, p) = x;
    if (!Ralf_File)
      Arr.IWW(n, p) = std::max(
          1, static_cast<int32_t>(std::lround(std::min(Arr.Y(n, p) / Arr.VAR(n, p), 2.0e9f))));
    if (n > 1) {
      sum_steps += Arr.TXV(n, p) - Arr.TXV(n - 1, p);
      ++steps;
    }
  }
  fs::FindFMT_Error = 0;
  if (n < 2 || (Ralf_File && n < 3)) {
    Stop_Reading(p, " Fewer than two data points were read ", Line_Counter);
    return Read_Status::Not_Supported;
  }
  if (Ralf_File) {
    for (int32_t i = 1; i <= steps; ++i) {
      const float d = Arr.TXV(i + 1, p) - Arr.TXV(i, p);
      if (!(d > 0.0f)) {
        Stop_Reading(p, " Two points of a RALF bank have the same or decreasing time of flight ", 0);
        return Read_Status::Not_Supported;
      }
      Arr.Y(i, p) /= d;
      Arr.VAR(i, p) /= d * d;
      Arr.IWW(i, p) = std::max(
          1, static_cast<int32_t>(std::lround(std::min(Arr.Y(i, p) / Arr.VAR(i, p), 2.0e9f))));
    }
    --steps;
  }
  const int32_t npts = steps + 1;
  Points(p) = npts;
  pat.Thmin = Arr.TXV(1, p);
  pat.Thmax = Arr.TXV(npts, p);
  pat.Step = sum_steps / static_cast<float>(steps);
  (void)records::Write_Formatted(Listing_Unit, "(a,e14.6)", {"    Sum of variances: ", sum_var});
  if (sum_var < Eps) {
    for (int32_t i = 1; i <= npts; ++i) Arr.VAR(i, p) = Arr.Y(i, p);
    pat.Cnorm = 1.0f;
    (void)records::Write_Formatted(
        Listing_Unit, "(a)",
        {"    Warning! Problem reading variances! => Variance assumed to be equal to Intensity "});
  } else {
    float s = 0.0f;
    for (int32_t i = 1; i <= npts; ++i) s += Arr.Y(i, p) * Arr.Y(i, p) / Arr.VAR(i, p);
    (void)records::Write_Formatted(
        Listing_Unit, "(a,f12.4)",
        {"    Maximum R-expected: ", 100.0f * std::sqrt(static_cast<float>(npts) / s)});
  }
  return Read_Status::Read;
}

}  // namespace qd::profile_data
