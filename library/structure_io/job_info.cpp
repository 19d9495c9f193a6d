/*
 * Turns the job lines of an input file into a Job_Info. One pass sorts the lines by their leading
 * keyword and remembers their numbers; the arrays are then sized from those counts before the
 * pattern, phase and command lines are read into them. Each known pattern kind ends with matching
 * ranges of sin(theta)/lambda, Q and d, whatever it was measured in. A pattern line that cannot be
 * read ends the work early through strings::FindFMT_Error.
 */
#include "vdl/structure_io/job_info.hpp"

#include <cmath>
#include <limits>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/internal.hpp"

namespace vdl::structure_io {

namespace {

// Factor from sin(theta)/lambda to Q, as Q = 4 pi sin(theta)/lambda.
constexpr float Four_Pi = 12.566371f;
constexpr float Infinity = std::numeric_limits<float>::infinity();

// Columns from..to (1-based) of text; to the end without to.
std::string Columns(std::string_view text, std::size_t from, std::size_t to = std::string_view::npos) {
  if (text.size() < from) return {};
  return std::string(vdl::Used(text.substr(from - 1, to == std::string_view::npos ? to : to - from + 1)));
}

// From d = 1/(2s), where s is sin(theta)/lambda; the relation is its own inverse, so it serves
// both directions. Zero gives infinity, as for the d-spacing at angle zero.
float Half_Over(float x) { return x == 0.0f ? Infinity : 0.5f / x; }

// The d-spacing of a time of flight t = dtt1 d + dtt2 d^2.
float Tof_To_D(float t, float dtt1, float dtt2) {
  // Without a quadratic term the root formula below would divide by nearly zero, so the linear
  // relation is used.
  if (std::fabs(dtt2) < 1.0e-12f) return t / dtt1;
  const double disc = static_cast<double>(dtt1) * dtt1 + 4.0 * static_cast<double>(dtt2) * t;
  if (disc < 0.0) return 0.0f;
  // With dtt1 1000, dtt2 2.5 and t 2010 the discriminant is 1020100, its root 1010, and d is 10 /
  // 5 = 2.
  return static_cast<float>((std::sqrt(disc) - dtt1) / (2.0 * dtt2));
}

}  // namespace

void Read_Job_Info(Lines_View lines, int32_t first, int32_t last, Job_Info& job) {
  job = Job_Info{};
  strings::Init_FindFMT(first);
  job.Title = std::string(Default_Job_Title);
  job.Pattern_Count = 1;

  std::vector<int32_t> phase_lines, command_lines, pattern_lines;
  for (int32_t i = std::max(first, 1); i <= detail::Last_In(lines, last); ++i) {
    // The line whole: only the title and the names of the phases are texts
    // of 120 columns.
    const std::string up = strings::Upper_Copy(detail::Left_Adjust(detail::Line_At(lines, i)));
    const std::string_view u = up;
    if (u.substr(0, 5) == "TITLE") {
      // Taken from the upper-cased line, so the title loses its case; the phase names are read
      // from the original line and keep theirs.
      job.Title = Columns(up, 7, 120);
    } else if (u.substr(0, 5) == "NPATT") {
      int32_t n = 1;
      if (records::Read_List(Columns(up, 7), {records::Target(n)}) != records::Ok) n = 1;
      job.Pattern_Count = n;
    } else if (u.substr(0, 6) == "PHASE_") {
      phase_lines.push_back(i);
    } else if (u.substr(0, 4) == "CMDL") {
      command_lines.push_back(i);
    } else if (u.substr(0, 5) == "PATT_") {
      pattern_lines.push_back(i);
    }
  }
  // The PATT_ lines found decide the size, since the loop below stores one entry for each; at
  // least one entry is kept for the default pattern.
  job.Pattern_Count = std::max<int32_t>(1, static_cast<int32_t>(pattern_lines.size()));
  job.Phase_Count = std::max<int32_t>(1, static_cast<int32_t>(phase_lines.size()));
  job.Command_Count = static_cast<int32_t>(command_lines.size());

  const auto np = static_cast<std::size_t>(job.Pattern_Count);
  job.Pattern_Kind.assign(np, std::string());
  job.Phase_Name.assign(static_cast<std::size_t>(job.Phase_Count), std::string());
  for (auto* r : {&job.Sintl_Range, &job.Q_Range, &job.D_Range, &job.Two_Theta_Range, &job.Energy_Range,
                  &job.Tof_Range, &job.Wavelengths})
    r->assign(np, Range{0.0f, 0.0f});
  for (auto* r : {&job.Wavelength_Ratio, &job.Dtt1, &job.Dtt2}) r->assign(np, 0.0f);
  job.Command_Text.assign(command_lines.size(), std::string());

  // Default for a job without pattern lines: 2theta up to 120 at 1.5405 gives sin(60)/1.5405 =
  // 0.562, hence Q up to about 7.06 and d down to about 0.889.
  if (pattern_lines.empty()) {
    job.Pattern_Kind[0] = "XRAY_2THE";
    job.Wavelengths[0] = {1.5405f, 1.5405f};
    job.Two_Theta_Range[0] = {0.0f, 120.0f};
    const float s2 = numerics::Sind_sp(60.0f) / 1.5405f;
    job.Sintl_Range[0] = {0.0f, s2};
    job.Q_Range[0] = {0.0f, Four_Pi * s2};
    job.D_Range[0] = {Half_Over(s2), Infinity};
  }
  for (std::size_t k = 0; k < pattern_lines.size(); ++k) {
    std::string text = Columns(
        strings::Upper_Copy(detail::Left_Adjust(detail::Line_At(lines, pattern_lines[k]))), 8);
    std::string read_format, kind;
    strings::FindFMT(0, text, "9fffff", read_format);
    if (strings::FindFMT_Error != 0) return;
    std::array<float, 5> a{};
    const int status = records::Read_Formatted(
        read_format, text,
        {records::Target(kind, 9), records::Target(a[0]), records::Target(a[1]), records::Target(a[2]),
         records::Target(a[3]), records::Target(a[4])});
    // A line that ends early is accepted. Another status is passed on as -100 - status, so 5 would
    // become -105, and the return leaves the phase names and command texts empty.
    if (status != records::Ok && status != records::End_Of_File) {
      strings::FindFMT_Error = -100 - status;
      strings::Set_FindFMT_Message(text, 0);
      return;
    }
    job.Pattern_Kind[k] = std::string(vdl::Used(kind));
    const std::string_view kd = job.Pattern_Kind[k];
    // A kind that matches none of the branches keeps its name, with its ranges left at zero.
    if (kd == "XRAY_2THE" || kd == "NEUT_2THE" || kd == "XRAY_SXTA" || kd == "NEUT_SXTA") {
      const float l1 = a[0] <= 1.0e-6f ? 1.5405f : a[0];
      float l2 = a[1], ratio = a[2];
      // Without a second wavelength the first is used for both, and the ratio is cleared.
      if (a[1] <= 1.0e-6f) {
        l2 = l1;
        ratio = 0.0f;
      }
      // An upper limit not above the lower one counts as not given: 10 and 0 become 10 to 120.
      const float lo = a[3], hi = a[3] >= a[4] ? 120.0f : a[4];
      job.Wavelengths[k] = {l1, l2};
      job.Wavelength_Ratio[k] = ratio;
      job.Two_Theta_Range[k] = {lo, hi};
      const float s1 = numerics::Sind_sp(lo / 2.0f) / l1, s2 = numerics::Sind_sp(hi / 2.0f) / l2;
      job.Sintl_Range[k] = {s1, s2};
      job.Q_Range[k] = {Four_Pi * s1, Four_Pi * s2};
      // The ends change places, because the largest angle gives the smallest d-spacing.
      job.D_Range[k] = {Half_Over(s2), Half_Over(s1)};
    } else if (kd == "NEUT_TOF") {
      const float dtt1 = a[0] <= 1.0e-6f ? 1000.0f : a[0], dtt2 = a[1];
      // A missing upper limit becomes twice the size of the lower one, so 5000 and 0 give 5000 to
      // 10000.
      const float lo = a[2], hi = a[2] >= a[3] ? 2.0f * std::fabs(a[2]) : a[3];
      job.Dtt1[k] = dtt1;
      job.Dtt2[k] = dtt2;
      job.Tof_Range[k] = {lo, hi};
      const float d_lo = Tof_To_D(lo, dtt1, dtt2), d_hi = Tof_To_D(hi, dtt1, dtt2);
      job.D_Range[k] = {d_lo, d_hi};
      job.Sintl_Range[k] = {Half_Over(d_hi), Half_Over(d_lo)};
      job.Q_Range[k] = {Four_Pi * job.Sintl_Range[k][0], Four_Pi * job.Sintl_Range[k][1]};
    } else if (kd == "XRAY_ENER") {
      const float dtt1 = a[0] <= 1.0e-6f ? 12.4f : a[0];
      job.Dtt1[k] = dtt1;
      job.Dtt2[k] = 0.0f;
      job.Energy_Range[k] = {a[2], a[3]};
      // Energy_Range keeps the numbers as read; these substitutes serve the derived ranges, where
      // a zero energy would be a divisor.
      const float emin = a[2] <= 1.0e-5f ? 0.01f : a[2], emax = a[3] <= 1.0e-5f ? 2.0f : a[3];
      job.D_Range[k] = {dtt1 / emax, dtt1 / emin};
      job.Sintl_Range[k] = {emin / (2.0f * dtt1), emax / (2.0f * dtt1)};
      job.Q_Range[k] = {Four_Pi * job.Sintl_Range[k][0], Four_Pi * job.Sintl_Range[k][1]};
    }
  }

  if (phase_lines.empty()) {
    // A single unnamed phase takes the job's title, which is why the title must be settled first.
    job.Phase_Name[0] = job.Title;
  } else {
    for (std::size_t k = 0; k < phase_lines.size(); ++k)
      job.Phase_Name[k] = detail::Left_Adjust(
          Columns(detail::Left_Adjust(detail::Line_At(lines, phase_lines[k])), 8, 120));
  }
  for (std::size_t k = 0; k < command_lines.size(); ++k)
    job.Command_Text[k] = detail::Left_Adjust(
        Columns(detail::Left_Adjust(detail::Line_At(lines, command_lines[k])), 8));
}

}  // namespace vdl::structure_io
