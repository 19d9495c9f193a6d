// Socabim UXD files and the banks of GSAS raw-data files.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/helpers.hpp"
#include "qd/profile_data/internal.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/repeated_keywords.hpp"

namespace qd::profile_data {

using namespace detail;

namespace {

int32_t& Points(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

constexpr std::string_view Bad_UXD = " Error on Socabim UXD Intensity file, check your instr parameter! ";

bool Starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The value of a UXD heading keyword: the text after the first "=", or the
// whole line, read list-directed when it is not blank; false, the stop
// made naming the line, when it does not read.
template <typename T>
bool UXD_Value(int32_t p, std::string_view line, T& value) {
  const std::size_t eq = line.find('=');
  const std::string_view text = eq == std::string_view::npos ? line : line.substr(eq + 1);
  if (text.find_first_not_of(' ') == std::string_view::npos) return true;
  const std::string keyword(line.substr(0, line.find_first_of(" =")));
  return Values_Read_Or_Stop(p, text, {value}, keyword, false, line,
                             eq == std::string_view::npos ? 0 : eq + 1, Line_Counter, Bad_UXD);
}

// Whether a line after the data lines ends them: a keyword ("_") or a
// comment (";") line, or a blank one. Any other line is a data line, whose
// values must read.
bool Ends_Data(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '_' || line[first] == ';';
}

// The fields of a separated data line: the texts between the separators.
std::vector<std::string_view> Fields(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t k = line.find(sep, start);
    out.push_back(line.substr(start, k == std::string_view::npos ? std::string_view::npos : k - start));
    if (k == std::string_view::npos) return out;
    start = k + 1;
  }
}

// The one value of a field of a separated data line (text, a part of the
// line): a blank field holds none (Short).
vdl::strings::Line_Verdict One_Value(int32_t p, std::string_view line, std::string_view text, float& v) {
  if (text.find_first_not_of(" \t") == std::string_view::npos) return vdl::strings::Line_Verdict::Short;
  return Values_Read_As_Written(p, text, {v}, "the data line", true, line,
                                static_cast<std::size_t>(text.data() - line.data()), Line_Counter, Bad_UXD);
}

// GSAS bank-line items that a later bank line may leave out.
struct Bank_Items {
  int32_t ibank = 0, nchan = 0, nrec = 0;
  std::string bintyp;
  std::array<float, 4> coeffs{};
};
Bank_Items Bank_Line;

// The keyword of a UXD heading line that sets one thing, in the form a
// message names it (2THETA and _START set one start); "" for another line.
std::string UXD_Once_Key(const std::string& line) {
  const std::string_view v = vdl::Used(line);
  if (Starts(v, "2THETA ") || Starts(v, "_START")) return "_START";
  for (const char* key : {"_STEPSIZE", "_STEPTIME", "_STEPCOUNT"})
    if (Starts(v, key)) return key;
  return {};
}

}  // namespace

Read_Status Read_UXD_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  int32_t& npts = Points(p);
  (void)records::Write_Formatted(
      Listing_Unit, "(/,a,/)",
      {" => Reading intensity in a UXD file, the heading of the file is written below:"});
  std::string line;
  bool two_columns = false, cps = false, have_steptime = false;
  float step_time = 0.0f;
  // The heading's lines: a keyword that sets one thing stands once in it.
  std::vector<std::string> heading;
  const int first_line = Line_Counter + 1;
  for (;;) {
    if (!Read_Line(p, line, Bad_UXD)) return Read_Status::Not_Supported;
    heading.push_back(line);
    const std::size_t ts = line.find("TSAMP");
    if (ts != std::string::npos &&
        !Values_Read_Or_Stop(p, line.substr(ts + 5, 132 - std::min<std::size_t>(132, ts + 5)), {pat.TSAMP},
                             "TSAMP", false, line, ts + 5, Line_Counter, Bad_UXD)) {
      pat.TSAMP = 0.0f;
      return Read_Status::Not_Supported;
    }
    (void)records::Write_Formatted(Listing_Unit, "(a,a)", {"    ", vdl::Used(line)});
    const std::string_view v = vdl::Used(line);
    bool block = true;
    if (Starts(v, "_COUNTS") || Starts(v, "_CPS")) {
      two_columns = false;
    } else if (Starts(v, "_2THETACOUNTS")) {
      two_columns = true;
    } else if (Starts(v, "_2THETACPS")) {
      two_columns = cps = true;
    } else {
      block = false;
      bool ok = true;
      if (Starts(v, "2THETA ") || Starts(v, "_START")) {
        ok = UXD_Value(p, v, pat.Thmin);
      } else if (Starts(v, "_STEPSIZE")) {
        ok = UXD_Value(p, v, pat.Step);
      } else if (Starts(v, "_STEPTIME")) {
        ok = UXD_Value(p, v, step_time);
        have_steptime = true;
      } else if (Starts(v, "_STEPCOUNT")) {
        ok = UXD_Value(p, v, npts);
        if (ok && !Check_Point_Room(p, npts)) return Read_Status::Not_Supported;
      }
      if (!ok) return Read_Status::Not_Supported;
    }
    if (!block) continue;
    if (const vdl::strings::Keyword_Twice twice = vdl::strings::Keyword_Given_Twice(heading, {UXD_Once_Key},
                                                                                    first_line);
        !twice.key.empty()) {
      console::Print_Message_Con(
          vdl::strings::Twice_Message(Data_File_Name(p), twice.key, twice.first, twice.second));
      Stop_Reading(p, " A keyword of the heading of the UXD file stands twice ", twice.second);
      return Read_Status::Not_Supported;
    }
    if (v.find('=') != std::string_view::npos && !Read_Line(p, line, Bad_UXD))
      return Read_Status::Not_Supported;
    break;
  }
  if (cps && !have_steptime) {
    Stop_Reading(p, " Counts per second without _STEPTIME in the UXD file ", Line_Counter);
    return Read_Status::Not_Supported;
  }
  if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmin + pat.Step, Line_Counter))
    return Read_Status::Not_Supported;

  // The separator of the first data line holds for every line.
  if (!Read_Line(p, line, Bad_UXD)) return Read_Status::Not_Supported;
  char sep = ' ';
  for (char c : {'\t', ';', ','})
    if (line.find(c) != std::string::npos) {
      sep = c;
      break;
    }
  int32_t n = 0;
  // The angle of the last point line, and its line: a point line of two
  // columns follows the one before it (a line given twice does not).
  float last_angle = 0.0f;
  int32_t last_line = 0;
  for (bool first = true;; first = false) {
    if (!first) {
      if (Next_Record(line) != records::Ok) break;
      if (line.size() > 132) {
        Stop_Reading(p, " A line of the data file is longer than 132 characters ", Line_Counter);
        return Read_Status::Not_Supported;
      }
    }
    if (!first && Ends_Data(line)) break;
    std::vector<float> values;
    vdl::strings::Line_Verdict read = vdl::strings::Line_Verdict::Read;
    if (sep != ' ') {
      for (std::string_view f : Fields(line, sep)) {
        float x = 0.0f;
        read = One_Value(p, line, f, x);
        if (read != vdl::strings::Line_Verdict::Read) break;
        values.push_back(x);
      }
    } else {
      const int32_t words = Count_Words(line);
      values.assign(static_cast<std::size_t>(words), 0.0f);
      std::vector<records::Target> t(values.begin(), values.end());
      read = Values_Read_As_Written(p, line, t, "the data line", true, line, 0, Line_Counter, Bad_UXD);
    }
    if (read == vdl::strings::Line_Verdict::Refused) return Read_Status::Not_Supported;
    if (read == vdl::strings::Line_Verdict::Short || values.empty() || (two_columns && values.size() < 2)) {
      if (first) {
        Stop_Reading(p, Bad_UXD, Line_Counter);
        return Read_Status::Not_Supported;
      }
      break;
    }
    const std::size_t from = two_columns ? 1 : 0;
    if (two_columns && last_line > 0 && !(values[0] > last_angle)) {
      console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(Line_Counter) +
                                 ": the angle of the point, " + records::Formatted_Text("(g0)", {values[0]}) +
                                 ", is not above the " + records::Formatted_Text("(g0)", {last_angle}) +
                                 " of line " + std::to_string(last_line) + ": a point line given twice?");
      Stop_Reading(p, " A point of the UXD file does not follow the point before it ", Line_Counter);
      return Read_Status::Not_Supported;
    }
    if (two_columns) {
      last_angle = values[0];
      last_line = Line_Counter;
    }
    if (!Check_Point_Room(p, n + static_cast<int32_t>(values.size() - from)))
      return Read_Status::Not_Supported;
    if (two_columns) Arr.TXV(n + 1, p) = values[0];
    for (std::size_t k = from; k < values.size(); ++k) Arr.Y(++n, p) = values[k];
  }
  npts = n;
  pat.Thmax = pat.Thmin + static_cast<float>(npts - 1) * pat.Step;
  for (int32_t j = 1; j <= npts; ++j) {
    if (cps) Arr.Y(j, p) *= step_time;
    Arr.VAR(j, p) = Arr.Y(j, p);
  }
  for (int32_t j = 1; j <= Dim.MaxPOINT; ++j)
    if (!(Arr.VAR(j, p) > 1.0e-5f)) Arr.VAR(j, p) = 1.0f;
  return Read_Status::Read;
}

namespace {

// The BANK line (after the heading, listed, of a first bank) into
// Bank_Line, its data type in dattyp and its line number in bank_line;
// false, reported, when it is missing or wrong.
bool Read_Bank_Line(int32_t p, std::string& dattyp, int32_t& bank_line) {
  constexpr std::string_view No_Bank = " => Error in the input GSAS-file: BANK not found!";
  std::string line;
  bool found = false;
  if (!Keep_Open) {
    (void)records::Write_Formatted(Listing_Unit, "(/,a)", {" => Heading of GSAS file:"});
    for (int32_t k = 1; k <= 7 && !found; ++k) {
      if (!Read_Line(p, line, No_Bank, 80)) return false;
      (void)records::Write_Formatted(Listing_Unit, "(4x,a)", {line});
      found = Starts(line, "BANK");
    }
  } else {
    if (!Read_Line(p, line, No_Bank, 80)) return false;
    found = Starts(line, "BANK");
  }
  if (!found) {
    Stop_Reading(p, No_Bank, Line_Counter);
    return false;
  }
  bank_line = Line_Counter;
  std::vector<std::string> items;
  {
    const std::string rest = line.size() > 4 ? line.substr(4, 76) : std::string();
    std::size_t k = 0;
    // The items are separated by blanks or tabs.
    while ((k = rest.find_first_not_of(" \t", k)) != std::string::npos) {
      const std::size_t e = rest.find_first_of(" \t", k);
      items.push_back(rest.substr(k, e == std::string::npos ? std::string::npos : e - k));
      k = e;
    }
  }
  (void)records::Write_Formatted(
      Listing_Unit, "(a,i2)",
      {" => Number of items read in BANK line: ", static_cast<int32_t>(items.size())});
  if (items.size() < 4) {
    Stop_Reading(p, " The BANK line of the GSAS file lacks NCHAN or BINTYP ", bank_line);
    return false;
  }
  Bank_Items& b = Bank_Line;
  // Each item one number as written ("1,5" is no count, nor a coefficient,
  // "1.5" no bank number), named by its name in the refusal.
  auto item = [&](std::size_t k, const records::Target& target, std::string_view name) {
    const std::string why = vdl::strings::Text_Values_Refusal(items[k], {target}, name);
    if (why.empty()) return true;
    console::Print_Message_Con(" => " + Data_File_Name(p) + ", line " + std::to_string(bank_line) + ": " +
                               why);
    return false;
  };
  constexpr std::array<std::string_view, 4> Coeff_Names = {"BCOEF1", "BCOEF2", "BCOEF3", "BCOEF4"};
  bool ok = item(0, records::Target(b.ibank), "IBANK") && item(1, records::Target(b.nchan), "NCHAN") &&
            item(2, records::Target(b.nrec), "NREC");
  b.bintyp = items[3].substr(0, 8);
  for (std::size_t k = 4; k < 8 && k < items.size() && ok; ++k)
    ok = item(k, records::Target(b.coeffs[k - 4]), Coeff_Names[k - 4]);
  dattyp = items.size() > 8 ? items[8].substr(0, 8) : "STD";
  if (!ok) {
    Stop_Reading(p, " Error reading the BANK line of the GSAS file ", bank_line);
    return false;
  }
  Bank_Number = b.ibank;
  (void)records::Write_Formatted(Listing_Unit, "(a,3i5)",
                                 {" -> IBANK,NCHAN,NREC: ", b.ibank, b.nchan, b.nrec});
  (void)records::Write_Formatted(Listing_Unit, "(a,a)", {" -> BINTYP          : ", vdl::Padded(b.bintyp, 8)});
  (void)records::Write_Formatted(
      Listing_Unit, "(a,4f14.3)",
      {" -> COEFFS          : ", b.coeffs[0], b.coeffs[1], b.coeffs[2], b.coeffs[3]});
  (void)records::Write_Formatted(Listing_Unit, "(a,a)", {" -> DATTYP          : ", vdl::Padded(dattyp, 8)});
  return true;
}

// The points of pattern p kept to the time-of-flight range of its
// resolution file, when it gives one.
void Keep_Time_Range(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  const float lo = Irf(p).TOFRG_Min, hi = Irf(p).TOFRG_Max;
  if (lo > 1.0f && hi > 1.0f) {
    int32_t m = 0;
    for (int32_t j = 1; j <= Points(p); ++j) {
      const float x = Arr.TXV(j, p);
      if (x < lo) continue;
      if (x > hi) break;
      ++m;
      Arr.TXV(m, p) = x;
      Arr.Y(m, p) = Arr.Y(j, p);
      Arr.VAR(m, p) = Arr.VAR(j, p);
    }
    Points(p) = m;
    if (m >= 1) {
      pat.Thmin = Arr.TXV(1, p);
      pat.Thmax = Arr.TXV(m, p);
    }
  }
}

}  // namespace

Read_Status Read_GSAS_Data(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  std::string dattyp;
  int32_t bank_line = 0;
  if (!Read_Bank_Line(p, dattyp, bank_line)) return Read_Status::Not_Supported;
  const Bank_Items& b = Bank_Line;
  const int32_t n = b.nchan;
  if (n < 2) {
    Stop_Reading(p, " Fewer than two data points in the BANK line ", bank_line);
    return Read_Status::Not_Supported;
  }
  if (!Check_Point_Room(p, n)) return Read_Status::Not_Supported;
  const bool tof_job = Pcr_Pat(p).JOBTYP < 0;
  const float s = tof_job ? 1.0f : 100.0f;
  auto refuse_bintyp = [&](std::string_view text) {
    Stop_Reading(p, text, bank_line);
    return Read_Status::Not_Supported;
  };
  // Records of per values a point, per_record points each.
  auto read_records = [&](std::string_view format, int32_t per_record, auto&& targets_of) -> bool {
    for (int32_t i = 1; i <= n; i += per_record) {
      std::vector<records::Target> t;
      for (int32_t j = i; j <= std::min(n, i + per_record - 1); ++j) targets_of(j, t);
      if (!Read_Line_Formatted(p, format, t)) return false;
    }
    return true;
  };
  float sum = 0.0f;
  if (dattyp == "STD" || dattyp == "ESD") {
    if (b.bintyp != "CONST")
      return refuse_bintyp(dattyp == "STD" ? " => Only BINTYP=CONST is allowed for standard data"
                                           : " => Only BINTYP=CONST is allowed for ESD data");
    pat.Equal_Step = 1;
    pat.Thmin = b.coeffs[0] / s;
    pat.Step = b.coeffs[1] / s;
    pat.Thmax = pat.Thmin + static_cast<float>(n - 1) * pat.Step;
    if (!Check_Range(p, pat.Thmin, pat.Step, pat.Thmax, bank_line)) return Read_Status::Not_Supported;
    if (dattyp == "STD") {
      const bool ok_read = tof_job ? read_records("(10f8.0)", 10,
                                                  [&](int32_t j, auto& t) { t.emplace_back(Arr.Y(j, p)); })
                                   : read_records("(10(i2,f6.0))", 10, [&](int32_t j, auto& t) {
                                       t.emplace_back(Arr.IWW(j, p));
                                       t.emplace_back(Arr.Y(j, p));
                                     });
      if (!ok_read) return Read_Status::Not_Supported;
      for (int32_t j = 1; j <= n; ++j) {
        if (tof_job) Arr.IWW(j, p) = 1;
        if (Arr.Y(j, p) <= 1.0e-5f) Arr.Y(j, p) = 1.0f;
        if (Arr.IWW(j, p) < 1) Arr.IWW(j, p) = 1;
        Arr.VAR(j, p) = Arr.Y(j, p) / static_cast<float>(Arr.IWW(j, p));
        Arr.TXV(j, p) = pat.Thmin + static_cast<float>(j - 1) * pat.Step;
      }
      if (tof_job)
        for (int32_t j = n + 1; j <= Dim.MaxPOINT; ++j) Arr.IWW(j, p) = 1;
      pat.Cnorm = 1.0f;
    } else {
      if (!read_records("(10f8.0)", 5, [&](int32_t j, auto& t) {
            t.emplace_back(Arr.Y(j, p));
            t.emplace_back(Arr.VAR(j, p));
          }))
        return Read_Status::Not_Supported;
      for (int32_t j = 1; j <= n; ++j) {
        Arr.VAR(j, p) = Arr.VAR(j, p) * Arr.VAR(j, p);
        Arr.TXV(j, p) = pat.Thmin + static_cast<float>(j - 1) * pat.Step;
        sum += Arr.VAR(j, p) / std::max(Arr.Y(j, p), 0.001f);
      }
      pat.Cnorm = Mean(sum, n);
    }
    Points(p) = n;
  } else if (dattyp == "ALT") {
    const bool ralf = b.bintyp == "RALF";
    if (!ralf && b.bintyp != "CONST")
      return refuse_bintyp(" => Only BINTYP=RALF or CONST is allowed for ALT data");
    if (ralf) {
      (void)records::Write_Formatted(Listing_Unit, "(a)",
                                     {" => Input Data for format RALF are internally modified"});
      (void)records::Write_Formatted(Listing_Unit, "(a,/,a)",
                                     {" => The format of the triplets TOF,Y,Sigma is read as",
                                      "                FMT = 4(F8.0,F7.4,F5.4)"});
      (void)records::Write_Formatted(Listing_Unit, "(a)", {"    The input TOF is divided by 32 and then "});
      (void)records::Write_Formatted(Listing_Unit, "(a)",
                                     {"    Intensities and Standard deviations are trasformed as:"});
      (void)records::Write_Formatted(Listing_Unit, "(a,/,a)",
                                     {"          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))",
                                      "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))"});
    }
    if (!read_records("(4(f8.0,f7.4,f5.2))", 4, [&](int32_t j, auto& t) {
          t.emplace_back(Arr.TXV(j, p));
          t.emplace_back(Arr.Y(j, p));
          t.emplace_back(Arr.VAR(j, p));
        }))
      return Read_Status::Not_Supported;
    for (int32_t j = 1; j <= n; ++j) Arr.TXV(j, p) /= 32.0f;
    int32_t kept = n;
    if (ralf) {
      pat.Equal_Step = 0;
      for (int32_t j = 1; j < n; ++j) {
        const float d = Arr.TXV(j + 1, p) - Arr.TXV(j, p);
        if (!(d > 0.0f)) {
          Stop_Reading(p, " A RALF bin of the GSAS bank has no width ", bank_line);
          return Read_Status::Not_Supported;
        }
        Arr.Y(j, p) = 1000.0f * Arr.Y(j, p) / d;
        const float sd = 1000.0f * Arr.VAR(j, p) / d;
        Arr.VAR(j, p) = sd * sd;
      }
      kept = n - 1;
      pat.Thmin = b.coeffs[0] / 32.0f;
      pat.Step = b.coeffs[1] / 32.0f;
    } else {
      pat.Equal_Step = 1;
      for (int32_t j = 1; j <= n; ++j) Arr.VAR(j, p) = Arr.VAR(j, p) * Arr.VAR(j, p);
      pat.Thmin = b.coeffs[0];
      pat.Step = b.coeffs[1];
    }
    for (int32_t j = 1; j <= kept; ++j) sum += Arr.VAR(j, p) / std::max(Arr.Y(j, p), 0.001f);
    pat.Cnorm = Mean(sum, kept);
    Points(p) = kept;
    pat.Thmax = Arr.TXV(kept, p);
  } else {
    Stop_Reading(p, " Unknown DATTYP in the BANK line of the GSAS file (STD, ESD or ALT) ", bank_line);
    return Read_Status::Not_Supported;
  }
  Keep_Time_Range(p);
  return Read_Status::Read;
}

}  // namespace qd::profile_data
