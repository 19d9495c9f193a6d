// The free format: a range line (or a BANK line) and the intensities at a
// constant step, read list-directed.
#include <span>
#include <string>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::profile_data {

using namespace detail;

namespace {

constexpr int32_t Max_Header_Attempts = 8;

// Columns from..to (1-based) of the line, as far as it reaches.
std::string Columns(const std::string& line, std::size_t from, std::size_t to) {
  if (line.size() < from) return std::string();
  return line.substr(from - 1, to - from + 1);
}

}  // namespace

Read_Status Read_Free_Format(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  int32_t& npts = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  std::string line;
  int32_t attempts = 0;
  int32_t header_line = 0;
  for (;;) {
    if (Next_Record(line) != records::Ok) {
      Stop_Reading(p, " End of file *.DAT ", Line_Counter + 1);
      return Read_Status::Not_Supported;
    }
    header_line = Line_Counter;
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (line.compare(0, 4, "BANK") == 0) {
      int32_t bank = 0, n = 0;
      float thmin = 0.0f, step = 0.0f;
      if (!Values_Read_Or_Stop(p, Columns(line, 5, 41), {bank, n}, "the bank and its points", false, line, 4,
                               header_line) ||
          !Values_Read_Or_Stop(p, Columns(line, 47, 90), {thmin, step}, "the start and step", false, line, 46,
                               header_line))
        return Read_Status::Not_Supported;
      if (n < 2) {
        Stop_Reading(p, " Fewer than two data points in the BANK line ", header_line);
        return Read_Status::Not_Supported;
      }
      if (!(step > 0.0f)) {
        Check_Range(p, thmin, step, thmin, header_line);
        return Read_Status::Not_Supported;
      }
      Bank_Number = bank;
      npts = n;
      pat.Thmin = thmin;
      pat.Step = step;
      pat.Thmax = thmin + static_cast<float>(n - 1) * step;
      break;
    }
    float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
    // A line meant as the range that does not read as one is refused; a
    // title after the three numbers is the line's own.
    if (vdl::strings::Values_Read r; vdl::strings::Meant_As_Numbers(line, 3, r) &&
                                     (r.status != records::Ok || vdl::strings::Extra_After_Comma(line, r))) {
      Say_Values(p, line, 0, r, "the range line (start, step, end)", 3, header_line);
      Stop_Reading(p, Bad_Intensity_File, header_line);
      return Read_Status::Not_Supported;
    }
    if (records::Read_List(line, {thmin, step, thmax}) != records::Ok) {
      if (++attempts >= Max_Header_Attempts) {
        Stop_Reading(p, Bad_Intensity_File, header_line);
        return Read_Status::Not_Supported;
      }
      continue;
    }
    if (!Take_Tsamp(p, line, pat.TSAMP, header_line)) return Read_Status::Not_Supported;
    if (!Range_Line_Ok(p, line, {thmin, step, thmax}, header_line) ||
        !Check_Range(p, thmin, step, thmax, header_line))
      return Read_Status::Not_Supported;
    pat.Thmin = thmin;
    pat.Step = step;
    pat.Thmax = thmax;
    npts = Range_Count(thmin, step, thmax, 1.5f);
    break;
  }
  if (!Check_Point_Room(p, npts)) return Read_Status::Not_Supported;

  std::span<float> y(&Arr.Y(1, p), static_cast<std::size_t>(npts));
  int32_t bad_line = 0;
  if (Read_Reals(p, y, bad_line) != records::Ok) {
    // The count of the points is the range's: a file that ends before them
    // names the range it was read from.
    if (bad_line > Line_Counter)
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(header_line) +
                                 ": the range " + Number_Text(pat.Thmin) + " to " + Number_Text(pat.Thmax) +
                                 " by the step " + Number_Text(pat.Step) + " holds " + std::to_string(npts) +
                                 " points");
    Stop_Reading(p, Bad_Intensity_File, bad_line);
    return Read_Status::Not_Supported;
  }
  for (int32_t i = 1; i <= npts; ++i) {
    Arr.VAR(i, p) = Arr.Y(i, p);
    Arr.TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
  }
  Write_Datt_Record(p);
  return Read_Status::Read;
}

}  // namespace qd::profile_data
