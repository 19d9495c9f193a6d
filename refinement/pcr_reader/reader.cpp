// The frame of the control-file reader: title, header, dimensioning, global
// switches, file names and output options, then the sections in file order
// and the plot line.
#include "qd/pcr_reader/pcr_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "qd/irf/irf.hpp"
#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/phase_symmetry/phase_symmetry.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/defaults.hpp"
#include "qd/run_state/dimensions.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/run_state/values_read.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace qd::pcr_reader {

namespace fmt = vdl::strings;
using namespace detail;

namespace detail {

namespace {

// The reals of a line read again in double, each noted with the float it
// gave (values_read.hpp); the other targets are read into stand-ins.
void Note_Reals_Read(const std::string& format, const std::string& line,
                     std::span<const records::Target> targets) {
  const std::size_t n = targets.size();
  std::vector<double> reals(n, 0.0);
  std::vector<std::int32_t> integers(n, 0);
  std::vector<std::string> texts(n);
  const std::unique_ptr<bool[]> logicals(new bool[n]());
  std::vector<records::Target> again;
  again.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const records::Target& t = targets[i];
    if (std::holds_alternative<float*>(t.where) || std::holds_alternative<double*>(t.where))
      again.emplace_back(reals[i]);
    else if (std::holds_alternative<std::int32_t*>(t.where))
      again.emplace_back(integers[i]);
    else if (std::holds_alternative<std::string*>(t.where))
      again.emplace_back(texts[i], t.length);
    else
      again.emplace_back(logicals[i]);
  }
  if (records::Read_Formatted(format, line, again) != records::Ok) return;
  for (std::size_t i = 0; i < n; ++i)
    if (const auto* f = std::get_if<float*>(&targets[i].where)) Note_Value_Read(**f, reals[i]);
}

}  // namespace

std::string I_Field(std::int32_t value, int width) {
  const auto out = records::Write_Formatted("(i" + std::to_string(width) + ")", {value});
  return out.empty() ? std::string() : out.front();
}

bool Read_Data_Span(std::string_view mask, std::span<const records::Target> targets, std::string* line_out) {
  std::string line, read_format;
  // A line of its place holds the mask's values alone: a number more is a
  // line of another place (a line given twice, or one missing, shifts the
  // lines after it), refused naming its line, never read on. The lines
  // whose layout carries values the reader passes over say so
  // (Values_Passed_Over), and a line that ends in a text (a name cut to
  // its width) is not checked after it; nor is the count of values short
  // of the mask, since a line may end before its last, optional, values.
  const bool ends_in_number = !mask.empty() &&
                              std::string_view("iIfF").find(mask.back()) != std::string_view::npos;
  const bool was_whole = fmt::FindFMT_Whole_Line;
  fmt::FindFMT_Whole_Line = ends_in_number && !Now.Values_Passed_Over;
  Next_Data_Line(mask, line, read_format);
  fmt::FindFMT_Whole_Line = was_whole;
  if (line_out) *line_out = line;
  if (fmt::FindFMT_Error != 0) return false;
  const int status = records::Read_Formatted(read_format, line, targets);
  if (status != records::Ok && status != records::End_Of_File) {
    fmt::FindFMT_Error = -100 - status;
    fmt::Set_FindFMT_Message(line, 0);
    Append_Line_Number();
    return false;
  }
  // The most negative integer has no magnitude: every count and switch of
  // the file lies far inside the range.
  for (const records::Target& t : targets) {
    const auto* v = std::get_if<std::int32_t*>(&t.where);
    if (v && **v == std::numeric_limits<std::int32_t>::min()) {
      Reader_Error(100, " Integer out of range in the line: " + vdl::Fit(line, 90));
      return false;
    }
  }
  Note_Reals_Read(read_format, line, targets);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const auto field = static_cast<std::int32_t>(i + 1);
    if (const auto* f = std::get_if<float*>(&targets[i].where)) Note_Place_Read(*f, fmt::FindFMT_Line, field);
    if (const auto* n = std::get_if<std::int32_t*>(&targets[i].where))
      Note_Place_Read(*n, fmt::FindFMT_Line, field);
  }
  return true;
}

bool Read_Data(std::string_view mask, std::initializer_list<records::Target> targets, std::string* line_out) {
  return Read_Data_Span(mask, std::span<const records::Target>(targets.begin(), targets.size()), line_out);
}

Free_Refusal Last_Free_Refusal;

bool Read_Free(std::string_view text, std::span<const records::Target> targets) {
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, targets);
  Last_Free_Refusal = Free_Refusal{};
  if (r.status == records::Ok && !vdl::strings::Extra_After_Comma(text, r)) {
    // A real not zero below the smallest a data line may give, as the
    // checked lines refuse it.
    std::size_t field = 0, at = 0;
    for (const records::Target& t : targets) {
      at = text.find_first_not_of(" \t,", at);
      if (at == std::string_view::npos) break;
      const std::size_t end = std::min(text.find_first_of(" \t,", at), text.size());
      ++field;
      const auto* f = std::get_if<float*>(&t.where);
      if (f && **f != 0.0f && std::abs(**f) < vdl::strings::FindFMT_Smallest_Real) {
        Last_Free_Refusal = {vdl::strings::FindFMT_Line,
                             "field " + std::to_string(field) + ", '" +
                                 std::string(text.substr(at, end - at)) +
                                 "', is too small a number to give results (below 5.4E-20)"};
        return false;
      }
      at = end;
    }
    return true;
  }
  // A value that does not read as written, for the message of the line.
  if (r.bad > 0) {
    Last_Free_Refusal = {vdl::strings::FindFMT_Line,
                         "field " + std::to_string(r.field) + ", '" + r.value + "', is not a number"};
  } else if (r.status == records::Ok) {
    const std::size_t at = text.find_last_of(" \t", r.extra - 1) + 1;
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    Last_Free_Refusal = {vdl::strings::FindFMT_Line,
                         "'" + std::string(text.substr(at, end - at)) +
                             "' is written with a decimal comma (numbers are written "
                             "with a decimal point)"};
  } else {
    // The line ran out: the first value missing.
    std::size_t words = 0;
    for (std::size_t at = text.find_first_not_of(" \t,"); at != std::string_view::npos;
         at = text.find_first_not_of(" \t,", std::min(text.find_first_of(" \t,", at), text.size())))
      ++words;
    Last_Free_Refusal = {vdl::strings::FindFMT_Line,
                         "field " + std::to_string(words + 1) + " is missing: the line holds " +
                             std::to_string(words) + " of the " + std::to_string(targets.size()) +
                             " values it takes there"};
  }
  return false;
}

bool Read_Op_Number(std::string_view text, std::string_view what, float& number) {
  std::string components, written;
  const bool split = vdl::symmetry::Split_Trailing_Number(text, components, written);
  if (split && vdl::strings::Read_One_Value(written, number)) return true;
  Last_Free_Refusal = {vdl::strings::FindFMT_Line,
                       split ? "the " + std::string(what) + " of '" + std::string(vdl::Used(text)) + "', '" +
                                   written + "', is not one number"
                             : "'" + std::string(vdl::Used(text)) + "' holds no " + std::string(what) +
                                   " after its three components"};
  return false;
}

}  // namespace detail

void Split_Data_File_Name(const std::string& text, std::string& name, std::string& ext) {
  const vdl::strings::File_Name_Parts parts = vdl::strings::Split_File_Name(vdl::Used(text));
  name = parts.folder + parts.code;
  ext = vdl::Fit(parts.extension, Data_Ext_Length);
}

namespace {

constexpr std::string_view Chi2_Key = "! Current global Chi2 (Bragg contrib.) = ";
constexpr std::int32_t Max_Bck_Read = 277;

// The values the file gives before the state is reset.
struct Opening {
  std::string Title;
  std::int32_t Npatt = 1;
  std::vector<std::int32_t> Flags;
  std::vector<float> Weights;
  float Chi2 = 1.0e8f;
};

bool Read_Title(Opening& o) {
  std::string line;
  if (Take_Line(line) != records::Ok) {
    fmt::FindFMT_Line = 1;
    Reader_Error(-2, "  Error reading the *.PCR at the first line");
    return false;
  }
  // The title holds its characters whole: a longer one is refused, never cut.
  if (const std::size_t used = vdl::Used(line).size(); used > Title_Length) {
    fmt::FindFMT_Line = 1;
    Reader_Error(-2, "  The title, the first line of the *.PCR, is " + std::to_string(used) +
                         " characters long: a title holds at most " + std::to_string(Title_Length));
    return false;
  }
  o.Title = vdl::Fit(line, Title_Length);
  if (Has(vdl::strings::Lower_Copy(o.Title), "print_pcr")) Open_Echo(o.Title);
  return true;
}

// Comment block and the pattern header; false on a failure (set).
bool Read_Header(Opening& o) {
  std::string line;
  for (;;) {
    const int status = Take_Line(line);
    if (status != records::Ok) {
      Report_Read_Failure(status, line);
      return false;
    }
    line = Left_Adjusted(line);
    if (line.empty() || line[0] != '!') break;
    const std::size_t at = line.find(Chi2_Key);
    if (at != std::string::npos) {
      float chi2 = 0.0f;
      if (Read_Free(std::string_view(line).substr(at + Chi2_Key.size()), {chi2})) o.Chi2 = chi2;
    }
  }
  const std::string head = line.substr(0, std::min<std::size_t>(5, line.size()));
  if (head != "NPATT" && head != "npatt") {
    Give_Back();
    Now.Single_File = true;
    o.Npatt = 1;
    o.Flags.assign(1, 1);
    o.Weights.assign(1, 1.0f);
    return true;
  }
  Now.Single_File = false;
  // The count is the first word after the keyword and the flags follow it,
  // in whatever columns blanks or tabs put them.
  const std::string_view rest = std::string_view(line).substr(5);
  const std::size_t count_at = std::min(rest.find_first_not_of(" \t"), rest.size());
  const std::size_t count_end = std::min(rest.find_first_of(" \t", count_at), rest.size());
  const std::string_view count_word = rest.substr(count_at, count_end - count_at);
  std::int32_t npatt = 0;
  if (!Read_Free(count_word, {npatt}) || npatt < 1 || npatt > Max_Patterns) {
    Reader_Error(100, " The number of patterns after NPATT, '" + std::string(count_word) +
                          "', must be a number from 1 to 80");
    return false;
  }
  const std::size_t flags_at = 5 + count_end;
  o.Npatt = npatt;
  o.Flags.assign(static_cast<std::size_t>(npatt), 1);
  {
    std::vector<std::int32_t> flags(static_cast<std::size_t>(npatt), 0);
    std::vector<records::Target> t(flags.begin(), flags.end());
    const std::string_view flags_text = std::string_view(line).substr(flags_at);
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(flags_text, t);
    if (r.bad > 0) {
      Reader_Error(100, " The flag '" + r.value + "' of the NPATT line is not a number");
      return false;
    }
    if (vdl::strings::Extra_After_Comma(flags_text, r)) {
      Reader_Error(100, " The flag '" + vdl::strings::Word_At(flags_text, r.extra) +
                            "' of the NPATT line is written with a decimal comma");
      return false;
    }
    const auto quoted = [&](std::size_t at) {
      return vdl::strings::Quoted_With_Caret(line, static_cast<std::int32_t>(flags_at + at));
    };
    // A flag after those of the patterns counted: the patterns the file
    // holds are more than its count, and their lines would be read as
    // others' (the job line of pattern 2 for a data file's name).
    if (r.status == records::Ok && r.extra > 0) {
      const std::vector<std::string> q = quoted(r.extra);
      Reader_Error(100,
                   " The NPATT line gives more flags than its " + std::to_string(npatt) + " pattern" +
                       (npatt == 1 ? "" : "s") + ": '" + vdl::strings::Word_At(flags_text, r.extra) +
                       "' (the first number counts the patterns, a flag 0 or 1 follows for each)",
                   q.empty() ? std::string() : q[0], q.size() < 2 ? std::string() : q[1]);
      return false;
    }
    // Each flag switches its pattern off (0) or on (1).
    for (std::size_t k = 0; r.status == records::Ok && k < flags.size(); ++k)
      if (flags[k] != 0 && flags[k] != 1) {
        Reader_Error(100, " The flag of pattern " + std::to_string(k + 1) + " on the NPATT line, " +
                              std::to_string(flags[k]) + ", must be 0 (left out) or 1 (refined)");
        return false;
      }
    if (r.status == records::Ok) o.Flags = flags;
  }
  o.Weights.assign(static_cast<std::size_t>(npatt), 1.0f);
  std::string wline;
  if (Take_Line(wline) == records::Ok) {
    std::vector<float> w(static_cast<std::size_t>(npatt), 0.0f);
    std::vector<records::Target> t;
    for (float& v : w) t.emplace_back(v);
    const std::string_view from6 = wline.size() > 5 ? std::string_view(wline).substr(5) : std::string_view();
    // A weight that is no number, or a number more than the patterns take
    // (a decimal comma), is refused: the default weight would hide it.
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(from6, t);
    if (r.status == records::Ok && r.extra == 0) {
      // A weight below what a real resolves, as a free-read value.
      if (!Read_Free(from6, t)) {
        Reader_Error(100, " A weight of the W_PAT line cannot give results");
        return false;
      }
      o.Weights = w;
    }
    if (r.bad > 0 || (r.status == records::Ok && r.extra > 0)) {
      const std::vector<std::string> quoted = vdl::strings::Quoted_With_Caret(
          wline, static_cast<std::int32_t>(5 + (r.bad > 0 ? r.bad : r.extra)));
      Reader_Error(100,
                   r.bad > 0 ? " The weight '" + r.value + "' of the W_PAT line is not a number"
                             : std::string(" The W_PAT line holds more weights than the patterns (numbers "
                                           "are written with a decimal point, not a comma)"),
                   quoted.empty() ? std::string() : quoted[0], quoted.size() < 2 ? std::string() : quoted[1]);
      return false;
    }
  }
  return true;
}

// Asks for the data file of a single-pattern file when the caller named none.
void Ask_Data_File() {
  std::string& name = Pcr.File_Names[1];
  if (!vdl::Used(name).empty()) return;
  Print_Message("==> Give the name of data file (yy for yy.dat)  ");
  Print_Message("                           (yy.uxd, or yy.acq)  ");
  Print_Message("                 (<cr> =" + std::string(vdl::Used(Pcr.File_Names[0])) + "): ");
  std::string answer;
  if (Caller.Ask_Keyboard && records::Read_Record(5, answer) != records::Ok) answer.clear();
  answer = Left_Adjusted(answer);
  if (answer.empty()) {
    name = Pcr.File_Names[0];
    Pcr_Pat(1).Data_Ext.clear();
    return;
  }
  Split_Data_File_Name(answer, name, Pcr_Pat(1).Data_Ext);
}

// False, with the reader's error naming its field, for a job type of the
// pattern line just read beyond -4 to 4.
bool Job_Type_Ok(const Pcr_Pattern& p) {
  if (std::abs(p.JOBTYP) <= 4) return true;
  Reader_Error(100, " The job type (Job, field 1 of the line), " + std::to_string(p.JOBTYP) +
                        ", must be a number from -4 to 4");
  return false;
}

// The global header lines.
bool Read_Global_Header() {
  std::int32_t opt = 0, aut = 0;
  const std::int32_t npatt = Dim.NPATT;
  if (Now.Single_File) {
    Pcr_Pattern& p = Pcr_Pat(1);
    std::int32_t nph = 0;
    if (!Read_Data(std::string(19, 'i'),
                   {p.JOBTYP, p.NPROF, nph, p.NBCKGD, p.NEXCRG, p.NSCAT, p.NORI, Pcr.IDUM, p.IWGT, p.ILOR,
                    Pcr.IASG, p.IRESO, p.ISTEP, Pcr.NRELL, Pcr.ICRYG, p.IXUNIT, p.ICORR, opt, aut}) ||
        !Job_Type_Ok(p))
      return false;
    Pcr.NPHASE = nph;
  } else {
    std::int32_t nph = 0;
    if (!Read_Data("iiiiiii", {nph, Pcr.IDUM, Pcr.IASG, Pcr.NRELL, Pcr.ICRYG, opt, aut})) return false;
    Pcr.NPHASE = nph;
    for (std::int32_t ip = 1; ip <= npatt; ++ip) {
      Pcr_Pattern& p = Pcr_Pat(ip);
      std::int32_t int_flag = 0;
      if (!Read_Data(std::string(14, 'i'), {p.JOBTYP, p.NPROF, p.NBCKGD, p.NEXCRG, p.NSCAT, p.NORI, p.IWGT,
                                            p.ILOR, p.IRESO, p.ISTEP, p.IXUNIT, p.ICORR, p.Anm, int_flag}) ||
          !Job_Type_Ok(p))
        return false;
      p.Int_Flag = int_flag != 0;
    }
  }
  if (Pcr.NPHASE < 0 || Pcr.NPHASE > Max_Phases) {
    Reader_Error(
        100, " The number of phases (Nph) must be a number from 0 to 16, not: " + std::to_string(Pcr.NPHASE));
    return false;
  }
  Pcr.Opt = opt == 1;
  Pcr.Aut = aut == 1;
  if (Now.Single_File && Pcr_Pat(1).IXUNIT == 10 && Pcr.ICRYG == 0) Pcr.ICRYG = 1;
  for (std::int32_t ip = 1; ip <= npatt; ++ip) {
    Pcr_Pattern& p = Pcr_Pat(ip);
    p.Perp_Displacement = p.JOBTYP == 1 || p.JOBTYP == 3 || p.ILOR == 3 || p.ILOR == -2;
  }
  if (Pcr.ICRYG > 0) Pcr_Pat(1).Int_Flag = true;
  // A pattern of integrated intensities has no profile to read or write
  // (the annealing, Cry 3, keeps its own; the Monte Carlo search scores
  // integrated intensities only).
  if (Pcr.ICRYG != 3)
    for (std::int32_t ip = 1; ip <= npatt; ++ip) Pcr_Pat(ip).Int_Pattern = Pcr_Pat(ip).Int_Flag;
  if (Pcr.ICRYG == 3) Allocate_SimAnneal_Arrays();
  return true;
}

void Read_Weighting_Lines() {
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    if (Pcr_Pat(ip).IWGT != 3) continue;
    Wght_Record& w = Arr.WGHT(ip);
    for (;;) {
      std::string line;
      if (Take_Line(line) != records::Ok) break;
      if (!line.empty() && line[0] == '!') continue;
      const std::string head = line.substr(0, std::min<std::size_t>(4, line.size()));
      if (head != "WGHT" && head != "Wght" && head != "wght") {
        Give_Back();
        break;
      }
      std::array<float, 6> c{};
      std::string word;
      const std::string_view rest = line.size() > 4 ? std::string_view(line).substr(4) : std::string_view();
      if (Read_Free(rest, {c[0], c[1], c[2], c[3], c[4], c[5], records::Target(word, 6)})) {
        w.Wght_Coeff = c;
        w.Wght_Refine = word == "refine";
      } else {
        w.Wght_Coeff = {Now.Single_File ? 0.1f : 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.33333334f};
        w.Wght_Refine = false;
      }
    }
  }
}

// A data file named on the command line gives way to the names of the
// control file: the run says so, and which files it reads.
void Say_Data_Files_Used() {
  const std::string& given = Caller.Data_File_Given;
  if (given.empty() || Caller.Sequential_Mode) return;
  std::string name, ext;
  Split_Data_File_Name(given, name, ext);
  const std::string first(vdl::Used(Pcr.File_Names[1]));
  if (name == first && (ext.empty() || ext == Pcr_Pat(1).Data_Ext)) return;
  Print_Message(" => The data file given on the command line, " + given +
                ", is not read: this control file names the data file of each pattern (the lines after " +
                "its NPATT line)");
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip)
    Print_Message(" => Data file of pattern " + std::to_string(ip) + ": " +
                  std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(ip)])) +
                  std::string(vdl::Used(Pcr_Pat(ip).Data_Ext)));
}

bool Read_Data_File_Names() {
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    std::string line;
    if (const int status = Take_Significant(line); status != records::Ok) {
      Report_Read_Failure(status, line);
      return false;
    }
    // A pattern's job line where a data file's name stands: the file gives
    // more patterns than its NPATT line counts.
    if (line.find("!-> Patt#") != std::string::npos) {
      Reader_Error(100, " A pattern's job line (" + line.substr(line.find("Patt#")) +
                            ") stands where the data file of pattern " + std::to_string(ip) +
                            " is named: the file gives more patterns than NPATT " +
                            std::to_string(Dim.NPATT));
      return false;
    }
    std::string& name = Pcr.File_Names[static_cast<std::size_t>(ip)];
    std::string& ext = Pcr_Pat(ip).Data_Ext;
    if (Caller.Sequential_Mode && !Caller.Multi_Pattern_Seq) {
      name = Pcr.File_Names[1];
      ext = Pcr_Pat(1).Data_Ext;
    } else {
      if (!Fits_Text(line, File_Name_Length, "name of the data file of pattern " + std::to_string(ip)))
        return false;
      Split_Data_File_Name(vdl::Fit(line, File_Name_Length), name, ext);
      // A data file is looked for beside the control file first, then in
      // the working folder.
      const std::string folder = vdl::strings::Split_File_Name(vdl::Used(Pcr.File_Names[0])).folder;
      const auto beside = [&folder](const std::string& file) {
        return !folder.empty() && !file.empty() && file[0] != '/' && records::File_Exists(folder + file);
      };
      if (ext.empty())
        ext = beside(name + ".dat") || records::File_Exists(vdl::strings::Beside_Job({}, name + ".dat"))
                  ? ".dat"
                  : ".int";
      // The name stays as the control file gives it (the rewritten file
      // keeps it): the run opens the file beside the control file.
      if (beside(std::string(vdl::Used(name)) + std::string(vdl::Used(ext)))) continue;
    }
    const std::string file = std::string(vdl::Used(name)) + std::string(vdl::Used(ext));
    // Or in the folder the run started in, when a front end moved from it.
    if (!records::File_Exists(vdl::strings::Beside_Job({}, file))) {
      Reader_Error(100, " The data file: " + file + " does not exist! -> Pattern#" + I_Field(ip, 3));
      return false;
    }
  }
  Say_Data_Files_Used();
  return true;
}

bool Read_Output_Options() {
  if (Now.Single_File) {
    Pcr_Pattern& p = Pcr_Pat(1);
    if (!Read_Data(std::string(17, 'i'),
                   {p.IOT, p.IPL, p.IPC, Pcr.MAT, Pcr.NXT, p.LST1, p.LST2, p.LST3, Pcr.NLIN, p.PL_PRF,
                    p.INSTR, Pcr.JCIL, Pcr.JSY, p.JLKH, p.JFOU, Pcr.ISHOR, p.IANALY}))
      return false;
  } else {
    if (!Read_Data("iiiiii", {Pcr.MAT, Pcr.NXT, Pcr.NLIN, Pcr.JCIL, Pcr.JSY, Pcr.ISHOR})) return false;
    for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
      Pcr_Pattern& p = Pcr_Pat(ip);
      if (!Read_Data(std::string(11, 'i'), {p.IOT, p.IPL, p.IPC, p.LST1, p.LST2, p.LST3, p.PL_PRF, p.INSTR,
                                            p.JLKH, p.JFOU, p.IANALY}))
        return false;
    }
  }
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    Pcr_Pattern& p = Pcr_Pat(ip);
    if (p.IRESO != 0 && p.IPC == 0) p.IPC = 1;
    if (p.IOT == -2) {
      std::string line;
      if (Take_Significant(line) != records::Ok) {
        Reader_Error(100, " Error reading the name of *.spr file of pattern " + I_Field(ip, 3));
        return false;
      }
      if (!Fits_Text(line, File_Name_Length, "name of the *.spr file of pattern " + std::to_string(ip)))
        return false;
      p.Spr_File_Names = vdl::Fit(line, File_Name_Length);
    } else if (p.IOT == -1) {
      p.Spr_File_Names = Pcr.File_Names[0];
    }
  }
  return true;
}

void Apply_Overrides() {
  const std::int32_t npatt = Dim.NPATT;
  if (Now.Has_Plot_Request) {
    bool any = false;
    for (std::int32_t ip = 1; ip <= npatt; ++ip) any = any || std::abs(Pcr_Pat(ip).LST2) == 4;
    if (!any && Now.Plot_Request == 1) Pcr_Pat(1).LST2 = 4;
  }
  if (std::abs(Pcr.ICRYG) >= 2) {
    for (std::int32_t ip = 1; ip <= npatt; ++ip) {
      Pcr_Pattern& p = Pcr_Pat(ip);
      p.IPL = 0;
      p.IPC = 1;
      p.LST1 = 0;
      p.LST3 = 0;
      p.JLKH = 0;
      p.IANALY = 0;
    }
    Pcr.MAT = 0;
    Pcr.ISHOR = 0;
    if (Pcr.ICRYG == 4) {
      Pcr.NPHASE = 1;
      std::int32_t& job = Pcr_Pat(1).JOBTYP;
      if (job == 0)
        job = 2;
      else if (job == 1)
        job = 3;
      else if (job == 4)
        job = -4;
    }
  }
  if (Caller.Sequential_Mode) {
    if (Pcr.JCIL == 0)
      Pcr.JCIL = -2;
    else if (Pcr.JCIL == -1)
      Pcr.JCIL = -4;
    Pcr.JSY = 0;
    Pcr.MAT = 0;
    Pcr.NXT = 1;
    Pcr.ISHOR = 1;
    for (std::int32_t ip = 1; ip <= npatt; ++ip) {
      Pcr_Pattern& p = Pcr_Pat(ip);
      p.IOT = p.IPL = p.LST1 = p.LST3 = p.JLKH = p.JFOU = p.IANALY = 0;
      p.IPC = 1;
    }
  }
}

// The plot line, searched for after the sections (its absence is no error).
void Read_Plot_Line() {
  Pattern(1).Plot_Range = {Pattern(1).Thmin, Pattern(1).Thmax};
  std::string line;
  while (Take_Line(line) == records::Ok) {
    if (!Has(line, "Pattern to plot")) continue;
    if (Take_Line(line) != records::Ok) break;
    float low = 0.0f, high = 0.0f;
    std::int32_t ip = 0;
    // The line given is read as written: a value that is no number stops
    // the read, never leaves the range of the data in its place.
    if (!Read_Free(line, {low, high, ip})) {
      Reader_Error(100, " The plot line (2Th1/TOF1, 2Th2/TOF2 and the pattern to plot) does not read");
      return;
    }
    if (ip >= 1 && ip <= Dim.NPATT) {
      Pattern(ip).Plot_Range = {low, high};
      Pcr.Plot_Pattern = ip;
    }
    break;
  }
  if (Now.Single_File) {
    Pcr.Plot_Pattern = 1;
    if (Pcr.ICRYG != 0 && Phase_Pat(1, 1).Irf == 0) Phase_Pat(1, 1).Irf = 4;
  }
  if (Pcr.Plot_Pattern == 0) Pcr.Plot_Pattern = 1;
  if (!Caller.Keep_Plot_Flag && Pcr_Pat(Pcr.Plot_Pattern).LST2 == 0) Pcr_Pat(Pcr.Plot_Pattern).LST2 = 4;
}

}  // namespace

bool Open_Control_File(const std::string& control_file) {
  if (records::Is_Connected(Pcr_Unit)) (void)records::Close(Pcr_Unit);
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  // A pipe or a device in the control file's place would be waited on
  // for ever.
  const bool regular = !records::File_Exists(control_file) || records::Regular_File(control_file);
  if (regular && records::Open(Pcr_Unit, control_file, o) == records::Ok) return true;
  Msg.Open_Error = true;
  Msg.Text = vdl::Fit(
      " => Error opening file: " + control_file + records::Formatted_Text("(a,i2)", {" Unit:", Pcr_Unit}),
      Message_Length);
  Msg.Reason = regular ? records::Open_Failure_Reason() : std::string("it is not a regular file");
  fmt::FindFMT_Error = 100;
  fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
  Append_Message(Msg.Text);
  if (!Msg.Reason.empty()) Append_Message("    Reason: " + Msg.Reason);
  return false;
}

void Read_Pcr(const std::string& control_file, std::optional<std::int32_t> plot_request) {
  fmt::FindFMT_Error = 0;
  fmt::Init_FindFMT(0);
  Close_Echo();
  Replaced_Spc.clear();
  Given_Weights.clear();
  if (!Open_Control_File(control_file)) return;
  Start_Source(Pcr_Unit);
  Now = Reading{};
  Now.Has_Plot_Request = plot_request.has_value();
  Now.Plot_Request = plot_request.value_or(0);

  Opening o;
  if (!Read_Title(o) || !Read_Header(o)) return Close_Echo();
  if (Now.Single_File) Ask_Data_File();

  // Every reading starts from freshly sized, default-filled arrays; the
  // values read so far are put back after the reset.
  Dim.NPATT = o.Npatt;
  const std::array<std::string, Max_Patterns + 1> names = Pcr.File_Names;
  const std::string ext1 = Pcr_Pat(1).Data_Ext;
  Deallocate_Refinement_Arrays();
  if (const std::string why = Read_Dim_File(Caller.Working_Folder); !why.empty()) {
    // The dimension file's own line is named, not one of the control file.
    fmt::FindFMT_Error = 100;
    fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
    for (std::size_t at = 0; at <= why.size();) {
      const std::size_t end = std::min(why.find('\n', at), why.size());
      Append_Message(why.substr(at, end - at));
      at = end + 1;
    }
    return Close_Echo();
  }
  Allocate_Refinement_Arrays();
  Init_Pcr_Defaults();
  Forget_Values_Read();
  Note_Places_File(control_file);
  Pcr.File_Names = names;
  Pcr_Pat(1).Data_Ext = ext1;
  Pcr.Pcr_Title = o.Title;
  Pcr.Chi2_Read = o.Chi2;
  Pcr.Single_Pattern_Layout = Now.Single_File;
  float sum = 0.0f;
  for (std::int32_t ip = 1; ip <= o.Npatt; ++ip) {
    Pcr_Pat(ip).Pattern_Flag = o.Flags[static_cast<std::size_t>(ip - 1)];
    if (Pcr_Pat(ip).Pattern_Flag != 0) sum += o.Weights[static_cast<std::size_t>(ip - 1)];
  }
  if (sum == 0.0f || !std::isfinite(sum)) {
    Reader_Error(100, " The weights (W_PAT) of the refined patterns add up to zero");
    return Close_Echo();
  }
  for (std::int32_t ip = 1; ip <= o.Npatt; ++ip)
    Pcr_Pat(ip).Pattern_Weight = o.Weights[static_cast<std::size_t>(ip - 1)] / sum;
  Given_Weights = o.Weights;
  fmt::Init_FindFMT(fmt::FindFMT_Line);

  const bool ok = Read_Global_Header() && (Read_Weighting_Lines(), true) &&
                  (Now.Single_File || Read_Data_File_Names());
  if (!ok) return Close_Echo();
  vdl::space_group_tables::Set_Settings_Table();

  if (Pcr.ICRYG != 0) {
    Dim.NPATT = 1;
    for (Pcr_Pattern& p : Pcr.Pat) p.NPROF = p.NBCKGD = p.NEXCRG = p.IRESO = p.ISTEP = 0;
    Pcr.IDUM = 0;
  }
  if (Pcr.NPHASE == 0) Pcr.NPHASE = 1;

  // The names of the resolution files, then the files: a file stays open
  // for the next pattern only when that pattern reads the same file.
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    irf::Irf_Pat(ip) = irf::Irf_Pattern{};
    if (Pcr_Pat(ip).IRESO == 0) continue;
    std::string line;
    if (Take_Significant(line) != records::Ok) {
      Reader_Error(100, " Error reading the name of resolution file of pattern " + I_Field(ip, 3));
      return Close_Echo();
    }
    const std::size_t first = line.find_first_not_of(' ');
    const std::string name = first == std::string::npos ? std::string() : line.substr(first);
    if (!Fits_Text(name, File_Name_Length, "name of the resolution file of pattern " + std::to_string(ip)))
      return Close_Echo();
    Pcr_Pat(ip).Irf_File_Names = name;
  }
  (void)records::Close(irf::Irf_Unit);
  irf::Irf_Shared = false;
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    if (Pcr_Pat(ip).IRESO == 0) continue;
    if (irf::Read_IRF_File(ip, Source.Echo ? &Echo_Line : nullptr) < 0) {
      // A refused value is told in three lines: the file, line and field,
      // the line quoted, the caret under the field.
      std::array<std::string, 3> text;
      std::size_t k = 0;
      for (std::size_t at = 0; at <= Msg.Text.size() && k < text.size(); ++k) {
        const std::size_t end = std::min(Msg.Text.find('\n', at), Msg.Text.size());
        text[k] = Msg.Text.substr(at, end - at);
        at = end + 1;
      }
      if (!Msg.Reason.empty()) text[std::min<std::size_t>(k, 2)] = "    Reason: " + Msg.Reason;
      Reader_Error(100, text[0], text[1], text[2]);
      return Close_Echo();
    }
  }
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    Pcr_Pattern& p = Pcr_Pat(ip);
    p.Nba_Sign = p.NBCKGD < 0 ? -1 : 1;
    p.NBCKGD = std::abs(p.NBCKGD);
    if (p.NBCKGD > Max_Bck_Read) {
      Reader_Error(100, "         Number of backg. points/pattern:" + I_Field(p.NBCKGD, 4),
                   " Maximum Number of backg. points/pattern:" + I_Field(Max_Bck_Read, 4),
                   " Too many background points ");
      return Close_Echo();
    }
    if (p.NEXCRG > Max_Excluded || p.NEXCRG < 0) {
      Reader_Error(100, "          Number of excl. regions/pattern: " + I_Field(p.NEXCRG, 4),
                   "  Maximum number of excl. regions/pattern: " + I_Field(Max_Excluded, 4),
                   " Too many excluded regions ");
      return Close_Echo();
    }
  }
  if (!Read_Output_Options()) return Close_Echo();
  Apply_Overrides();

  Read_Instrument_Lines();
  if (fmt::FindFMT_Error != 0) return Close_Echo();
  Read_Pattern_Sections();
  if (fmt::FindFMT_Error != 0) return Close_Echo();
  phase_symmetry::Set_Phase_Symmetry();
  if (fmt::FindFMT_Error != 0) return Close_Echo();
  Read_Plot_Line();
  Close_Echo();
}

void Read_Vary_Commands(std::int32_t ip) {
  Pcr_Pattern& p = Pcr_Pat(ip);
  auto scan = [&](std::string_view key, std::string& stored, bool& given) {
    std::string line;
    for (;;) {
      if (Take_Line(line) != records::Ok) return;
      if (!line.empty() && line[0] == '!') continue;
      break;
    }
    if (Has(line, key)) {
      stored = line;  // whole: its keywords are looked for all along it
      given = true;
    } else {
      Give_Back();
    }
  };
  scan("VARY", p.Vary_Line, p.Vary_Given);
  scan("FIX", p.Fix_Line, p.Fix_Given);
}

}  // namespace qd::pcr_reader
