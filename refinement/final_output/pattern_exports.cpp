// The background and difference files of a pattern, its simulation with
// counting noise, and the time-of-flight resolution export.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/final_output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/pattern_exports.hpp"
#include "qd/irf/irf.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/random/discrete.hpp"

namespace qd::final_output {

namespace {

// Writes a pattern's background or difference curve, replaces calculated counts by counts with
// Poisson noise, and collects reflection widths and shapes into a resolution table. The first two
// jobs each open, fill and close their own output within one call. The table is built over many
// calls that share Tof_Irf: open once, then for each bank a header, its reflections and its end,
// and finally close. Simulation overwrites Arr.Y unless the pattern is measured, so a background
// or difference written after it works on the noisy counts.
constexpr int Bac_Unit = 12;
constexpr int Sim_Unit = 14;
constexpr int Irf_Unit = 28;
const char* const Irf_Name = "TOF_irf_file.irf";

// The nearest integer, halves away from zero, held within 32 bits (a value
// that is not a number is written as 0).
int32_t Nearest(float y) {
  if (std::isnan(y)) return 0;
  // The clamp comes before the cast because converting an out-of-range value to int32_t is
  // undefined; it is done in double since a float cannot hold 2147483647 exactly. So 2.5 gives 3,
  // -2.5 gives -3 and 3e9 gives 2147483647.
  return static_cast<int32_t>(std::clamp(std::round(static_cast<double>(y)), -2147483648.0, 2147483647.0));
}

std::vector<records::Item> Rounded(const std::vector<float>& v) {
  std::vector<records::Item> items;
  items.reserve(v.size());
  for (float y : v) items.emplace_back(Nearest(y));
  return items;
}

// Patterns count from 1. A negative count becomes 0, so the loops below do nothing, and a count
// above Dim.MaxPOINT is cut to it.
int32_t Points(int32_t p) { return std::clamp(Dim.NPTS[static_cast<std::size_t>(p - 1)], 0, Dim.MaxPOINT); }

// A result file opened through the job-file opener; false (with the
// opener's message) when it cannot be.
bool Open_Job_File(int32_t which, int32_t p) {
  console::Open_Job_Files_Con(which, p, 0);
  if (!Msg.Open_Error) return true;
  console::Open_Error_Message_Con(0);
  return false;
}

// State kept between the Tof_Irf calls. Rows are held back until the bank ends because their count
// has to be written ahead of them.
struct Irf_Export {
  bool open = false;
  int32_t pattern = 0;  // the bank being written, 0 between banks
  // The d of the last row kept, not of the last reflection seen; it is shared by all phases of the
  // bank.
  float last_d = 0.0f;
  // The bank's lines: d, sigma^2, gamma, alpha, beta and shift.
  std::vector<std::array<float, 6>> rows;
};
Irf_Export Tof_Irf;

// The lines of a bank the resolution reader takes: all of them, or as many
// as a table of its holds, taken at even steps of their order from the
// first line to the last (denser where the reflections are).
std::vector<std::array<float, 6>> Table_Rows(const std::vector<std::array<float, 6>>& rows) {
  const auto most = static_cast<std::size_t>(irf::Max_Irf_Points);
  if (rows.size() <= most) return rows;
  std::vector<std::array<float, 6>> kept;
  kept.reserve(most);
  // Integer division picks the row: with 10 rows and a limit of 5 the indices are 0, 2, 4, 6 and
  // 9. As there are more rows than places, no row is taken twice. The limit must be at least 2,
  // since most - 1 is the divisor.
  for (std::size_t i = 0; i < most; ++i) kept.push_back(rows[i * (rows.size() - 1) / (most - 1)]);
  return kept;
}

}  // namespace

// IPL chooses the output: 2 the background, 3 the difference, 4 the difference with the background
// left in, as XYDATA. Any other value returns true with nothing written; false means that opening,
// writing or closing failed.
bool Write_Background_File(int32_t p) {
  const int32_t ipl = Pcr_Pat(p).IPL;
  if (ipl < 2 || ipl > 4) return true;
  if (!Open_Job_File(-12, p)) return false;
  const std::string name = console::Open_File_Name;
  const Pattern_Params& pat = Pattern(p);
  const std::string code = vdl::Padded(Pcr.File_Names[0], File_Name_Length);
  // Both zero shifts are taken off every position written below, including the ends of the range.
  const float z = Pattern_Value(Pat_Zero, p) + Irf(p).Zero_i;
  const int32_t n = Points(p);
  std::vector<float> value(static_cast<std::size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    const float b = peak_shapes::Get_Background_Point(i, p);
    // With Y = 120, background 30 and YC = 80, the difference is 10; the XYDATA branch writes Y -
    // YC = 40 instead.
    value[static_cast<std::size_t>(i - 1)] = ipl == 2 ? b : Arr.Y(i, p) - b - Arr.YC(i, p);
  }
  int status = 0;
  // Keeps the first non-zero status. Later lines are still attempted, but cannot hide an earlier
  // failure.
  auto put = [&](int s) { status = status != 0 ? status : s; };
  if (ipl == 4) {
    put(records::Write_Record(Bac_Unit, "XYDATA"));
    put(records::Write_Formatted(Bac_Unit, "(a,a)",
                                 {"Zero-corrected difference pattern + background of:", code}));
    put(records::Write_Readable(Bac_Unit, "(a,f14.6)", {"INTER   1.0  1.0  0", pat.Step}, "the step", true));
    put(records::Write_Readable(Bac_Unit, "(a,f12.4)", {"TEMP  ", pat.TSAMP}, "the temperature", true));
    put(records::Write_Record(Bac_Unit, "2Theta/TOF/E(KeV)     Intensity         Sigma"));
    put(records::Write_Record(Bac_Unit, std::string(45, '-')));
    for (int32_t i = 1; i <= n; ++i)
      put(records::Write_Readable(Bac_Unit, "(f17.4,2f14.2)",
                                  {Arr.TXV(i, p) - z, Arr.Y(i, p) - Arr.YC(i, p), std::sqrt(Arr.VAR(i, p))},
                                  "the point " + std::to_string(i), true));
  } else if (pat.Equal_Step == 1) {
    // With equal steps only the range is written and the counts follow without positions, rounded
    // to integers, ten to a line.
    put(records::Write_Readable(
        Bac_Unit, "(3f16.6,a,a)",
        {pat.Thmin - z, pat.Step, pat.Thmax - z, ipl == 2 ? "  Background of: " : "  Difference of: ", code},
        "the range of the points", true));
    if (n > 0) put(records::Write_Readable(Bac_Unit, "(10i8)", Rounded(value), "a count", true));
  } else {
    // Without an equal step the positions cannot be derived from a range, so each value is written
    // beside its own.
    put(records::Write_Formatted(Bac_Unit, "(a,a)",
                                 {ipl == 2 ? "!  Background of: " : "!  Difference pattern for : ", code}));
    for (int32_t i = 1; i <= n; ++i)
      put(records::Write_Readable(Bac_Unit, "(2f14.4)",
                                  {Arr.TXV(i, p) - z, value[static_cast<std::size_t>(i - 1)]},
                                  "the point " + std::to_string(i), true));
  }
  return detail::Close_Output(Bac_Unit, name, status == 0);
}

bool Write_Simulated_Pattern(int32_t p) {
  if (std::abs(Pcr_Pat(p).JOBTYP) < 2 || Pcr.IDUM == 0) return true;
  // Seeded anew on each call, before the first draw, so a pattern's noise does not depend on the
  // patterns simulated before it.
  console::Set_Random_Seed_Con(Simulation_Seed);
  const int32_t n = Points(p);
  const bool measured = Pcr_Pat(p).JOBTYP == 4;
  std::vector<float> noisy(static_cast<std::size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    // Arr.Y is the mean of the draw, so it must be read before it is replaced below. The
    // replacement also precedes the opening of the output and stands even if that fails.
    const float y = static_cast<float>(vdl::random::Random_Poisson(Arr.Y(i, p)));
    noisy[static_cast<std::size_t>(i - 1)] = y;
    // The observed counts of a measured pattern stay as measured.
    if (!measured) Arr.Y(i, p) = y;
  }
  if (!Open_Job_File(14, p)) return false;
  const std::string name = console::Open_File_Name;
  const Pattern_Params& pat = Pattern(p);
  int status = records::Write_Readable(Sim_Unit, "(3f16.6,2x,a)",
                                       {pat.Thmin, pat.Step, pat.Thmax, Title_Without_Keyword()},
                                       "the range of the points", true);
  // Skipped after a failed first line, whose status would otherwise be overwritten.
  if (n > 0 && status == 0)
    status = records::Write_Readable(Sim_Unit, "(8i10)", Rounded(noisy), "a count", true);
  return detail::Close_Output(Sim_Unit, name, status == 0);
}

bool Open_Tof_Irf_Export() {
  // Clears whatever an earlier run left. If no pattern qualifies, open stays false and the other
  // Tof_Irf calls do nothing.
  Tof_Irf = {};
  bool any = false;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    any = any || (Pcr_Pat(p).Pattern_Flag != 0 && Pcr_Pat(p).IRESO == 0 && Pcr_Pat(p).IXUNIT == 1);
  if (!any) return true;
  if (!detail::Open_Output(Irf_Unit, Irf_Name)) return false;
  Tof_Irf.open = true;
  records::Write_Record(Irf_Unit, "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  records::Write_Record(Irf_Unit, "! To be used with function NPROF=9 in Quandrel (Res=5)");
  return true;
}

void Tof_Irf_Bank_Header(int32_t p) {
  // Reset before the test, so that reflections of a pattern left out are not added to the previous
  // bank.
  Tof_Irf.pattern = 0;
  if (!Tof_Irf.open || Pcr_Pat(p).IRESO != 0 || Pcr_Pat(p).IXUNIT != 1) return;
  Tof_Irf.pattern = p;
  Tof_Irf.rows.clear();
  Tof_Irf.last_d = 0.0f;
  const Pattern_Params& pat = Pattern(p);
  const int u = Irf_Unit;
  records::Write_Formatted(u, "(a,i2)", {"! " + std::string(52, '-') + "  Bank", p});
  records::Write_Record(u, "!  Type of profile function: back-to-back expon * pseudo-Voigt");
  records::Write_Record(u, "NPROF   9");
  records::Write_Record(u, "!       Tof-min(us)       step      Tof-max(us)");
  records::Write_Formatted(u, "(a,3f14.5)", {"TOFRG", pat.Thmin, pat.Step, pat.Thmax});
  records::Write_Record(u, "!             Zero        Dtt1              Dtt2");
  records::Write_Formatted(u, "(a,3f14.5)",
                           {"ZD2TOF", Pattern_Value(Pat_Zero, p), pat.Dtt1_Eff, pat.Dtt2_Eff});
  records::Write_Record(u, "!     TOF-TWOTH of the bank");
  records::Write_Formatted(u, "(a,f12.3)",
                           {"TWOTH", detail::Radiation_Of(0, p).Bank_2Theta.value_or(pat.Bank_2Theta)});
  records::Write_Formatted(
      u, "(a,i2)",
      {"!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    "
       "for pattern #",
       p});
}

void Tof_Irf_Reflection(int32_t p, int32_t ph, int32_t r) {
  if (!Tof_Irf.open || Tof_Irf.pattern != p) return;
  if (Phase(ph).Nvk != 0 || std::abs(Phase(ph).Jbt) == Abs_Jbt_Crystal_Magnetic) return;
  const int32_t npr = Phase_Pat(ph, p).Npr;
  const float d = Arr.REFS(r, 4, p);
  // Reflections must come in increasing d to be kept. After a row at 1.2000, one at 1.2006 is
  // dropped, and one at 1.2012 is kept because it is compared with 1.2000. Written as a negation,
  // the test also drops a d that is not a number.
  if (!(d - Tof_Irf.last_d > 0.001f)) return;
  // For Npr 10 the shift starts as the position less its linear part: with Dtt1_Eff 5000, d = 2
  // and position 10003 it is 3. Other profiles start from 0.
  float shift = npr == 10 ? Arr.REFS(r, 2, p) - Pattern(p).Dtt1_Eff * d : 0.0f;
  shift += profile_cw::Special_Reflection_Terms(r, p, ph).shift;
  Tof_Irf.rows.push_back({d, Arr.HALFG(r, p), Arr.HALFL(r, p), Arr.REFS(r, 5, p), Arr.REFS(r, 6, p), shift});
  Tof_Irf.last_d = d;
}

void Tof_Irf_Bank_End(int32_t p) {
  if (!Tof_Irf.open || Tof_Irf.pattern != p) return;
  // The table with its count, as the resolution reader takes it back.
  const std::vector<std::array<float, 6>> rows = Table_Rows(Tof_Irf.rows);
  // Counted after thinning, so the number matches the lines that follow. A bank without rows gets
  // only its END.
  if (!rows.empty())
    records::Write_Formatted(Irf_Unit, "(a,i6)",
                             {"LIST_SIG_GAM_ALF_BET_SHIFT", static_cast<int32_t>(rows.size())});
  for (const auto& v : rows)
    records::Write_Formatted(Irf_Unit, "(f12.5,5f14.5)", {v[0], v[1], v[2], v[3], v[4], v[5]});
  records::Write_Record(Irf_Unit, "END");
  Tof_Irf.rows.clear();
  Tof_Irf.pattern = 0;
}

bool Close_Tof_Irf_Export() {
  if (!Tof_Irf.open) return true;
  // Cleared first, so a second call returns true without closing the unit again.
  Tof_Irf.open = false;
  return detail::Close_Output(Irf_Unit, Irf_Name, true);
}

}  // namespace qd::final_output
