// The entry of profile-data input: opening the data file, the choice of the
// layout, and the completion every layout shares.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/values.hpp"

namespace qd::profile_data {

using namespace detail;

namespace {

// The status of the last record read from the data file.
int Last_Record_Status = records::Ok;

// The last record read, and the first line that repeats the line before it
// word for word (0 for none yet): where a pattern holds more lines than its
// points take, a line given twice is the likely cause.
std::string Previous_Record;
int32_t Repeated_Line = 0;

// The layouts whose points end the file (their count given by a range or a
// heading): a pattern of several in one file, and the layouts that may hold
// more (banks, closing tags, ranges of a vendor's file), are not asked.
bool Points_End_The_File(int32_t instr) {
  switch (instr) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case -4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case -11: return true;
    default: return false;
  }
}

// A line that is not blank after the points of a pattern whose points end
// its file (or end at the next bank, a line beginning with next) stops the
// run naming it: a line given twice, or one too many, shifts every count
// after it, and the points read would not be the file's.
void Refuse_Lines_After_The_Points(int32_t p, std::string_view next = {}) {
  std::string record;
  while (Next_Record(record) == records::Ok) {
    if (record.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!next.empty() && record.starts_with(next)) return;
    const int32_t npts = Dim.NPTS[static_cast<std::size_t>(p - 1)];
    console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                               ": the file holds more lines after the " + std::to_string(npts) +
                               " points of the pattern");
    Stop_Reading(p, " The data file holds more lines than the points of its pattern ", Line_Counter);
    return;
  }
}

// The name and the 6-character tag of pattern p, as the next pattern's file
// is compared with it.
std::string Name_And_Tag(int32_t p) {
  return std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)])) +
         vdl::Padded(Pcr_Pat(p).Data_Ext, 6);
}

// A pattern whose profile is read from its data file: measured, and not
// integrated intensities or Laue data (read by other means).
bool Reads_Data(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  return Fitted_Job(pc.JOBTYP) && !pc.Int_Pattern && pc.IXUNIT != 10;
}

void Release_Or_Keep_Unit(int32_t p) {
  const bool keep = Dim.NPATT > 1 && p < Dim.NPATT && Reads_Data(p + 1) &&
                    Name_And_Tag(p + 1) == Name_And_Tag(p);
  if (keep) {
    Keep_Open = true;
    return;
  }
  // A GSAS file may hold more banks than the patterns read.
  if (Points_End_The_File(Pcr_Pat(p).INSTR)) Refuse_Lines_After_The_Points(p);
  if (Pcr_Pat(p).INSTR == 12) Refuse_Lines_After_The_Points(p, "BANK");
  (void)records::Close(Data_Unit);
  Keep_Open = false;
}

void Thin_Points(int32_t p) {
  const int32_t istep = Pcr_Pat(p).ISTEP;
  if (istep < 2) return;
  Pattern_Params& pat = Pattern(p);
  int32_t& npts = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  npts /= istep;
  pat.Step = static_cast<float>(istep) * pat.Step;
  pat.Thmax = pat.Thmin + static_cast<float>(npts - 1) * pat.Step;
  for (int32_t i = 2; i <= npts; ++i) {
    const int32_t from = 1 + (i - 1) * istep;
    Arr.Y(i, p) = Arr.Y(from, p);
    Arr.VAR(i, p) = Arr.VAR(from, p);
    Arr.IWW(i, p) = Arr.IWW(from, p);
    Arr.TXV(i, p) = Arr.TXV(from, p);
  }
}

bool Spelled(std::string_view tag, std::initializer_list<std::string_view> spellings) {
  for (std::string_view s : spellings)
    if (tag == vdl::Padded(s, 6)) return true;
  return false;
}

Read_Status Read_PANalytical(int32_t p) {
  const std::string tag = vdl::Padded(Pcr_Pat(p).Data_Ext, 6);
  (void)records::Write_Formatted(Listing_Unit, "(a)", {"      Data from PANalytical formats"});
  (void)records::Write_Formatted(Listing_Unit, "(a)", {"      Extension:  " + tag});
  if (Spelled(tag, {".csv", ".CSV", ".Csv", ".CSv"})) return Read_CSV_Data(p);
  if (Spelled(tag, {".udf", ".UDF", ".Udf", ".UDf"})) return Read_UDF_Data(p);
  if (Spelled(tag, {".jcp", ".JCP", ".Jcp", ".JCp"})) return Read_JCP_Data(p);
  if (Spelled(tag, {".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"}))
    return Read_XRDML_Data(p);
  // Any other spelling reads nothing: the pattern has no points.
  Stop_Reading(p, " The extension of the file names no PANalytical format ", 0);
  return Read_Status::Not_Supported;
}

void Complete_Pattern(int32_t p) {
  Release_Or_Keep_Unit(p);
  Thin_Points(p);
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  if (npts < 2) {
    Stop_Reading(p, " Fewer than two data points were read ", 0);
    return;
  }
  float ymax = -std::numeric_limits<float>::max();
  for (int32_t i = 1; i <= Dim.MaxPOINT; ++i) {
    ymax = std::max(ymax, Arr.Y(i, p));
    Arr.YC(i, p) = 0.0f;
  }
  Pattern(p).Ymax_Obs = ymax;
  Arr.TXV(npts + 1, p) = 2.0f * Arr.TXV(npts, p) - Arr.TXV(npts - 1, p);
}

// True when nothing but blank records is left on the data unit after the
// pattern before; otherwise the unit is left where it stood.
bool Only_Blanks_Left() {
  int32_t blanks = 0;
  std::string record;
  while (records::Read_Record(Data_Unit, record) == records::Ok) {
    if (record.find_first_not_of(" \t\r") != std::string::npos) {
      for (int32_t k = 0; k <= blanks; ++k) (void)records::Backspace(Data_Unit);
      return false;
    }
    ++blanks;
  }
  return true;
}

}  // namespace

std::string Data_File_Name(int32_t p) {
  return std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)])) +
         std::string(vdl::Used(Pcr_Pat(p).Data_Ext));
}

Read_Status Read_Profile_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  pat.Equal_Step = 1;
  pat.Cnorm = 1.0f;
  Status_Text.clear();
  // A pattern that names the file of the pattern before it reads on where
  // that one stopped (several sets in one file); when the set before was the
  // whole file, both patterns name that one set, and this one reads it from
  // the start.
  if (Keep_Open && Only_Blanks_Left()) {
    (void)records::Close(Data_Unit);
    Keep_Open = false;
  }
  if (!Keep_Open) {
    Line_Counter = 0;
    Last_Record_Status = records::Ok;
    Previous_Record.clear();
    Repeated_Line = 0;
    vdl::strings::Init_FindFMT(0);
    Msg.Open_Error = false;
    console::Open_Job_Files_Con(5, p, 0);
    if (Msg.Open_Error) {
      console::Open_Error_Message_Con(1);
      return Read_Status::Not_Supported;
    }
  }
  (void)records::Write_Formatted(Listing_Unit, "(/,a,/)", {" => Reading Intensity data  =>>"});
  for (int32_t i = 1; i <= Dim.MaxPOINT; ++i) Arr.IWW(i, p) = 1;

  const int32_t instr = Pcr_Pat(p).INSTR;
  Read_Status status = Read_Status::Read;
  switch (instr) {
    case 0: status = Read_Free_Format(p); break;
    case 10: status = Read_XY_Sigma(p); break;
    case 1: status = Read_Two_Axis(p); break;
    case 2: status = Read_PSD(p); break;
    case 3: status = Read_Two_Axis_Run(p); break;
    case 4: status = Read_Deviation_Blocks(p); break;
    case -4: status = Read_Segmented_Scans(p); break;
    case 5: status = Read_Monitor_Counts(p); break;
    case 6: status = Read_Monitor_Ratio(p); break;
    case 7: status = Read_Synchrotron_Triplets(p); break;
    case 8: status = Read_Synchrotron_Blocks(p); break;
    case 9:
      status = Read_UXD_Data(p);
      for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(p - 1)]; ++i)
        Arr.TXV(i, p) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
      break;
    case 11:
    case -11: status = Read_Variable_Time(p); break;
    case 12: status = Read_GSAS_Data(p); break;
    case 13: status = Read_PANalytical(p); break;
    case 14:
    case -14: status = Read_Multi_Bank(p); break;
    default: console::Warning_Message_Con(" Invalid INSTR parameter ", 1); return Read_Status::Not_Supported;
  }
  if (status != Read_Status::Read) {
    (void)records::Close(Data_Unit);
    Keep_Open = false;
    return status;
  }
  Complete_Pattern(p);
  return Read_Status::Read;
}

void Stop_Too_Many_Points(int32_t p, int32_t npts) {
  // One row beyond the last point is always in use.
  const int32_t room = Dim.MaxPOINT - 1;
  (void)records::Write_Formatted(Listing_Unit, "(a,i5,a,/,22x,i5,a)",
                                 {" => Program can handle", room, " points, ", npts, " points were input"});
  std::vector<std::string> line = records::Write_Formatted(
      "(a,i5,a,i5,a)", {" => Program can handle", room, " points, ", npts, " points were input"});
  console::Print_Message_Con(vdl::Fit(line.empty() ? std::string() : line.front(), 80));
  Stop_Reading(p, " Too many points ", 0);
}

namespace detail {

void Stop_Reading(int32_t p, std::string_view box_text, int32_t line) {
  std::string where = " => Data file: " + Data_File_Name(p);
  if (line > 0) where += "  line: " + std::to_string(line);
  console::Print_Message_Con(where);
  // A line given twice before the one refused shifted what follows it.
  if (Repeated_Line > 0 && line > Repeated_Line)
    console::Print_Message_Con(" => line " + std::to_string(Repeated_Line) + " repeats line " +
                               std::to_string(Repeated_Line - 1) + ": a line given twice?");
  // The box names the file and its line too: a window shows it alone.
  const std::string text = std::string(vdl::Trimmed(box_text, vdl::Trim::Trailing)) + " (" +
                           Data_File_Name(p) + (line > 0 ? ", line " + std::to_string(line) : std::string()) +
                           ")";
  if (Last_Record_Status != records::Err_Long_Record) return console::Warning_Message_Con(text, 1);
  console::Warning_Message_Con(text, 0);
  console::Warning_Message_Con("    Reason: line " + std::to_string(Line_Counter + 1) + " is longer than " +
                                   std::to_string(records::Max_Record_Length) +
                                   " characters: no file of text lines",
                               1);
}

bool Heading_Read_Once(int32_t p) {
  if (Repeated_Line == 0) return true;
  console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Repeated_Line) +
                             ": the line repeats line " + std::to_string(Repeated_Line - 1) +
                             ", a line of the heading given twice");
  Stop_Reading(p, " A line of the heading of the data file stands twice ", Repeated_Line);
  return false;
}

bool Row_Read_Once(int32_t p, std::string& before, std::span<const float> counts) {
  const bool repeated = vdl::patterns::Row_Repeated(Previous_Record, before, counts);
  before = Previous_Record;
  if (!repeated) return true;
  console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) + ": " +
                             vdl::patterns::Repeated_Row_Reason(Line_Counter - 1));
  Stop_Reading(p, " A row of counts of the data file stands twice ", Line_Counter);
  return false;
}

int Next_Record(std::string& record) {
  const int rc = records::Read_Record(Data_Unit, record);
  Last_Record_Status = rc;
  if (rc != records::Ok) return rc;
  ++Line_Counter;
  if (Repeated_Line == 0 && record == Previous_Record &&
      record.find_first_not_of(" \t\r") != std::string::npos)
    Repeated_Line = Line_Counter;
  Previous_Record = record;
  return rc;
}

int Read_Reals(int32_t p, std::span<float> values, int32_t& line) {
  std::size_t filled = 0;
  std::string record;
  std::vector<records::Target> targets(values.begin(), values.end());
  while (filled < values.size()) {
    const int rc = Next_Record(record);
    line = Line_Counter + (rc == records::Ok ? 0 : 1);
    if (rc == records::End_Of_File)
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(line) +
                                 ": the file ends after " + std::to_string(filled) + " of the " +
                                 std::to_string(values.size()) + " values to read");
    if (rc != records::Ok) return rc;
    // Values are separated by blanks or by one comma between blanks; two
    // commas leave a null value (the target keeps what it holds).
    std::size_t got = 0;
    bool ended = false;
    const vdl::strings::Values_Read r = vdl::strings::Read_List_Line(
        record, std::span<const records::Target>(targets).subspan(filled), got, ended);
    if (r.status != records::Ok) {
      Say_Values(p, record, 0, r, "the intensities", values.size() - filled, line);
      return records::Err_Conversion;
    }
    filled += got;
    if (ended) return records::Ok;  // the read ends, the rest unchanged
    // The last line of the counts holds no more of them than the range.
    if (r.extra > 0) {
      for (const std::string& l : vdl::strings::Field_Message(
               Data_File_Name(p), line, record, r.extra,
               "the line holds more intensities than the " + std::to_string(values.size()) +
                   " points of the range (numbers are written with a decimal point, not a comma)"))
        console::Print_Message_Con(l);
      return records::Err_Conversion;
    }
  }
  return records::Ok;
}

void Say_Values(int32_t p, std::string_view line, std::size_t offset, const vdl::strings::Values_Read& read,
                std::string_view what, std::size_t count, int32_t line_number) {
  for (const std::string& l :
       vdl::strings::Values_Message(Data_File_Name(p), line_number, line, offset, read, what, count))
    console::Print_Message_Con(l);
}

bool Take_Tsamp(int32_t p, std::string_view line, float& tsamp, int32_t line_number) {
  const std::size_t k = line.find("TSAMP");
  if (k == std::string_view::npos) return true;
  // The temperature after TSAMP as every value is read (words may follow
  // it): a word, nan or a decimal comma in its place stops the run naming
  // it, as layout 11 and the temperatures file of a sequential run do.
  float value = 0.0f;
  if (!Values_Read_Or_Stop(p, line.substr(k + 5), {value}, "TSAMP", false, line, k + 5, line_number))
    return false;
  tsamp = value;
  return true;
}

void Write_Datt_Record(int32_t p) {
  if (Pcr.JCIL < 1) return;
  const Pattern_Params& pat = Pattern(p);
  (void)records::Write_Formatted(Parameter_Unit, "(a,i8,i4,f12.2)",
                                 {"DATT ", pat.Numor, Bank_Number, pat.TSAMP});
}

std::string Number_Text(float v) {
  std::string text = records::Shortest_Holding_Text(v, 6);
  if (text.empty()) return records::Formatted_Text("(g0)", {v});
  // A whole number, or the mantissa of an exponent form, without the point
  // it ends with.
  if (text.back() == '.') text.pop_back();
  if (const std::size_t e = text.find(".E"); e != std::string::npos) text.erase(e, 1);
  return text;
}

bool Check_Range(int32_t p, float thmin, float step, float thmax, int32_t line, int32_t step_line) {
  // The step must move a real at the range's values: one below what a real
  // resolves there would leave every point where the first one stands.
  const Range_Faults f = Range_Faults_Of(thmin, step, thmax);
  if (!f.any()) return true;
  if (step_line <= 0) step_line = line;
  const float edge = std::max(std::fabs(thmin), std::fabs(thmax));
  std::string why;
  if (f.step_not_above_zero)
    why = "its step " + Number_Text(step) + " is not above 0";
  else if (f.not_finite)
    why = "a value is not finite";
  else if (f.unresolved)
    why = "its step " + Number_Text(step) + " is below what a real resolves at " + Number_Text(edge);
  else
    why = "its end " + Number_Text(thmax) + " is not past its start " + Number_Text(thmin);
  console::Print_Message_Con(
      " => " + Data_File_Name(p) + ", line " + std::to_string(line) + ": the range " + Number_Text(thmin) +
      " to " + Number_Text(thmax) + " by the step " + Number_Text(step) +
      (step_line != line ? " (line " + std::to_string(step_line) + ")" : std::string()) +
      " makes no grid: " + why);
  Stop_Reading(p, " Invalid range of the data: Step <= 0 or Thmax <= Thmin ",
               f.step_not_above_zero || (!f.not_finite && f.unresolved) ? step_line : line);
  return false;
}

bool Range_Line_Ok(int32_t p, std::string_view line, const std::array<float, 3>& v, int32_t header_line) {
  static constexpr const char* Names[3] = {"start", "step", "end"};
  std::size_t at[3] = {0, 0, 0}, end[3] = {0, 0, 0};
  std::size_t from = 0;
  for (int k = 0; k < 3; ++k) {
    from = std::min(line.find_first_not_of(" \t,", from), line.size());
    at[k] = from;
    from = end[k] = std::min(line.find_first_of(" \t,", from), line.size());
  }
  auto word = [&](int k) { return "'" + std::string(line.substr(at[k], end[k] - at[k])) + "'"; };
  auto refuse = [&](int k, const std::string& what) {
    const std::string text = "the " + std::string(Names[k]) + ", field " + std::to_string(k + 1) + ", " +
                             word(k) + ", " + what;
    for (const std::string& l :
         vdl::strings::Field_Message(Data_File_Name(p), header_line, line, at[k] + 1, text))
      console::Print_Message_Con(l);
    Stop_Reading(p, " Invalid range of the data: " + text, header_line);
    return false;
  };
  for (int k = 0; k < 3; ++k)
    if (v[k] != 0.0f && std::abs(v[k]) < vdl::strings::FindFMT_Smallest_Real)
      return refuse(k, "is too small a number to give results (below 5.4E-20)");
  const Range_Faults f = Range_Faults_Of(v[0], v[1], v[2]);
  if (f.step_not_above_zero) return refuse(1, "is not above zero");
  if (f.reversed) return refuse(2, "is not past the start, " + word(0));
  return true;
}

bool Range_Ok_As_Read(int32_t p, const std::array<float, 3>& v, int32_t line) {
  // The line read last names the fields when it begins with the three.
  float w[3] = {};
  const bool on_line = records::Read_List(Previous_Record, {w[0], w[1], w[2]}) == records::Ok &&
                       w[0] == v[0] && w[1] == v[1] && w[2] == v[2];
  return (!on_line || Range_Line_Ok(p, Previous_Record, v, line)) && Check_Range(p, v[0], v[1], v[2], line);
}

int32_t Range_Count(float thmin, float step, float thmax, float add) {
  const float v = (thmax - thmin) / step + add;
  if (!(v < 2147483520.0f)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

bool Check_Point_Room(int32_t p, int32_t npts) {
  if (npts <= Dim.MaxPOINT - 1) return true;
  Stop_Too_Many_Points(p, npts);
  return false;
}

}  // namespace detail

}  // namespace qd::profile_data
