// The core of sequential refinement.
#include "qd/sequential/sequential.hpp"

#include <filesystem>
#include <system_error>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "qd/final_output/profile_files.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"

namespace qd::sequential {

namespace fs = std::filesystem;

namespace {

// The word before the first blank, taken off the text (the rest
// left-adjusted); false when the text has no blank.
bool Take_Word(std::string& text, std::string& word) {
  // Leading blanks go first, so a word taken is never empty. When no blank follows, the word is
  // left as it was and the text stays in place.
  text = vdl::Trimmed(text, vdl::Trim::Leading);
  const auto blank = text.find(' ');
  if (blank == std::string::npos) return false;
  word = text.substr(0, blank);
  text = vdl::Trimmed(text.substr(blank), vdl::Trim::Leading);
  return true;
}

bool Exists(const std::string& name) {
  // With an error code, a name that cannot be examined counts as absent instead of throwing. A
  // directory does not count as a file.
  std::error_code ec;
  return fs::is_regular_file(name, ec);
}

void Log(std::string_view line) { records::Write_Record(Log_Unit, line); }

// Text placed in a blank line buffer from column col (1-based), over what
// was there.
void Put(std::string& buffer, std::size_t col, std::string_view text) {
  if (buffer.size() < col - 1 + text.size()) buffer.resize(col - 1 + text.size(), ' ');
  buffer.replace(col - 1, text.size(), text);
}

}  // namespace

// Works from left to right and shortens the text as it goes. What was stored in the options before
// a failed step stays there.
Text_Read Parse_Command_Text(std::string& text, Options& o, bool console, bool& close_prompt) {
  std::string data, word;
  if (!Take_Word(text, o.Job_Code)) return Text_Read::No_Job_Word;
  // The job is its control file with or without its extension, as a job
  // given alone is: "s.pcr" is the job s.
  o.Job_Code = vdl::strings::Without_Extension(o.Job_Code);
  if (!Take_Word(text, data)) return Text_Read::Bad_Rest;
  // Both numbers are read here, before their words are taken off the text below.
  if (records::Read_List(text, {o.First, o.Last}) != records::Ok) return Text_Read::Bad_Rest;
  pcr_reader::Split_Data_File_Name(data, o.Data_Code, o.Data_Ext);
  if (o.Data_Ext.empty()) o.Data_Ext = ".dat";
  // In "s d 1 20" no blank follows 20, so the second call fails: the text is cleared and the
  // options keep their earlier values. This is a complete command, not an error.
  if (!Take_Word(text, word) || !Take_Word(text, word)) {
    text.clear();
    return Text_Read::Read;
  }
  // Every character uses up one option, whatever it is, while blanks between them do not count: "y
  // n y" sets options 0 and 2. Anything but y leaves its option as it was.
  for (int k = 0; k < 5 && !text.empty(); ++k) {
    if (text[0] == 'y' || text[0] == 'Y') o.Save[static_cast<std::size_t>(k)] = true;
    text = vdl::Trimmed(text.substr(1), vdl::Trim::Leading);
  }
  if (console && !text.empty()) {
    if (text[0] == 'n' || text[0] == 'N') close_prompt = false;
    text = vdl::Trimmed(text.substr(1), vdl::Trim::Leading);
  }
  // An empty text leaves the start count alone; one that does not begin with an integer, such as
  // "-temp t.dat", sets it to 0.
  if (!text.empty() && records::Read_List(text, {o.Start_Count}) != records::Ok) o.Start_Count = 0;
  if (const auto at = text.find("-temp"); at != std::string::npos) {
    // The 5 skips the length of "-temp".
    o.Temperature_File = vdl::Trimmed(text.substr(at + 5), vdl::Trim::Both);
    o.Temperature_Given = true;
  }
  return Text_Read::Read;
}

Int_Format Get_Int_Format(int32_t n) {
  Int_Format f;
  int32_t width = 9;
  // For 120 the division loop runs twice and gives width 3, so "(a,i3)". Zero, negative numbers
  // and those above 99999999 keep width 9.
  if (n >= 1 && n <= 99999999) {
    width = 1;
    for (int32_t v = n; v >= 10; v /= 10) ++width;
  }
  f.Width = width;
  f.Format = "(a,i" + std::to_string(width) + ")";
  return f;
}

std::string Get_Int_Format_B(int32_t n) { return Get_Int_Format(n).Format; }

std::string Plain_Number(int32_t n) {
  const auto r = records::Write_Formatted(Get_Int_Format(n).Format, {"", n});
  return r.empty() ? std::string() : r[0];
}

std::string Zero_Filled(int32_t n, int32_t digits) {
  std::string t = std::to_string(n);
  // 7 in three digits gives "007"; 1234 in three digits stays "1234".
  if (static_cast<int32_t>(t.size()) < digits) t.insert(0, static_cast<std::size_t>(digits) - t.size(), '0');
  return t;
}

bool Stays_In_Working_Directory(std::string_view name) { return records::Name_In_Working_Folder(name); }

// Tries the plain name first, then zero-filled ones from the widest down, so the plain name wins
// when both exist. A multi-pattern series takes the plain scheme without looking for a file.
Naming Choose_Naming(const std::string& code, const std::string& ext, int32_t m, bool multi) {
  Naming n;
  const Int_Format f = Get_Int_Format(m);
  const std::string c = vdl::Trimmed(code, vdl::Trim::Both);
  n.Plain_Name = c + Plain_Number(m);
  if (multi || Exists(n.Plain_Name + ext)) {
    n.Found = true;
    return n;
  }
  n.Probe = c + "00000000";
  // A number of eight digits or more leaves no room for a leading zero.
  if (f.Width >= 8) return n;
  const std::string digits = Plain_Number(m);
  std::size_t len = n.Probe.size();
  // For code d and m = 12 the names tried are d00000012, d0000012 and so on to d012: 8 - 2 = 6
  // attempts. Each one drops the last character and writes the digits over the new end.
  for (int32_t attempt = 0; attempt < 8 - f.Width; ++attempt) {
    n.Probe.replace(len - static_cast<std::size_t>(f.Width), static_cast<std::size_t>(f.Width), digits);
    if (Exists(n.Probe.substr(0, len) + ext)) {
      n.Found = true;
      // The length without the code is the digit count: d012 gives 4 - 1 = 3.
      n.Digits = static_cast<int32_t>(len - c.size());
      n.Probe.resize(len);
      return n;
    }
    --len;
    n.Probe.resize(len);
  }
  return n;
}

std::string Data_Name(const std::string& code, int32_t n, int32_t digits) {
  // The digit count is fixed for a series, so with 3 digits number 99 becomes "099" and 100 stays
  // "100".
  return vdl::Trimmed(code, vdl::Trim::Both) + (digits > 0 ? Zero_Filled(n, digits) : Plain_Number(n));
}

// Only builds pairs of names and touches no file; Run_Series checks each source before copying.
// Save_Calc has no pairs here.
std::vector<Copy> Result_Copies(const std::array<bool, 5>& save, bool multi, const std::string& job,
                                std::span<const std::string> data, int32_t nphase, int32_t npatt) {
  std::vector<Copy> c;
  const std::string code = vdl::Trimmed(job, vdl::Trim::Both);
  const std::string d1 = data.empty() ? std::string() : vdl::Trimmed(data[0], vdl::Trim::Both);
  auto pattern_name = [&](int32_t k) {
    // A pattern without a name in data falls back to the first name.
    return static_cast<std::size_t>(k) <= data.size()
               ? vdl::Trimmed(data[static_cast<std::size_t>(k - 1)], vdl::Trim::Both)
               : d1;
  };
  if (save[Save_Prf]) {
    if (multi)
      for (int32_t k = 1; k <= npatt; ++k)
        c.push_back({code + "_" + std::to_string(k) + ".prf", pattern_name(k) + ".prf"});
    else
      c.push_back({code + ".prf", d1 + ".prf"});
  }
  if (save[Save_Hkl]) {
    // Phase and pattern change places between the names: phase 2 of pattern 1 goes from job2_1.hkl
    // to the first data name plus _2.hkl.
    if (multi) {
      for (int32_t k = 1; k <= npatt; ++k)
        for (int32_t j = 1; j <= nphase; ++j)
          c.push_back({code + std::to_string(j) + "_" + std::to_string(k) + ".hkl",
                       pattern_name(k) + "_" + std::to_string(j) + ".hkl"});
    } else {
      for (int32_t j = 1; j <= nphase; ++j)
        c.push_back({code + std::to_string(j) + ".hkl", d1 + "_" + std::to_string(j) + ".hkl"});
    }
  }
  // These files, like the .dis files below, are named by phase alone, so a multi-pattern series
  // also puts them under the first data name.
  for (int32_t j = 1; j <= nphase && save[Save_Mic]; ++j) {
    const std::string n = std::to_string(j);
    c.push_back({code + n + ".mic", d1 + "_" + n + ".mic"});
    c.push_back({code + "_strain_" + n + ".str", d1 + "_strain_" + n + ".str"});
    c.push_back({code + "_size_" + n + ".siz", d1 + "_size_" + n + ".siz"});
  }
  for (int32_t j = 1; j <= nphase && save[Save_Dis]; ++j)
    c.push_back({code + "_" + std::to_string(j) + ".dis", d1 + "_" + std::to_string(j) + ".dis"});
  return c;
}

std::string Chi2_Field(float chi2) {
  const auto r = records::Write_Formatted("(g12.3)", {chi2});
  std::string f = r.empty() ? std::string() : r[0];
  // Keeps the field at twelve characters even when nothing was written, so the report line does
  // not change its layout.
  f.resize(12, ' ');
  return f;
}

std::string Report_Line(bool multi, std::string_view data_file, int32_t count, float chi2) {
  std::string line;
  if (multi) {
    const std::string text = " ## Quandrel processing sequential multi_pattern file number: ";
    Put(line, 6, text);
    const auto n = records::Write_Formatted("(i3)", {count});
    // The text is 62 characters long from column 6, so the count takes columns 68 to 70.
    Put(line, 6 + text.size(), n.empty() ? "***" : n[0]);
    Put(line, 72, ": Chi2 = ");
    Put(line, 81, Chi2_Field(chi2));
  } else {
    Put(line, 6, " ## Quandrel processing " + std::string(data_file));
    // Placed after the file name, so it overwrites a long one: the name starts in column 30 and
    // has 30 columns before this.
    Put(line, 60, ": Chi2 = ");
    Put(line, 69, Chi2_Field(chi2));
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string Copy_File(const std::string& from, const std::string& to) {
  // Through a temporary: a file replaced keeps its mode and access rules.
  std::string reason;
  return records::Copy_File(from, to, &reason) ? std::string() : reason;
}

std::string Remove_File(const std::string& name) {
  std::error_code ec;
  // Removing a file that does not exist sets no error and so counts as success.
  fs::remove(name, ec);
  return ec ? ec.message() : std::string();
}

bool Start_Log(const Options& o, const Front_End& fe, std::string& error) {
  records::Open_Options opt;
  opt.status = records::Open_Status::Unknown;
  opt.action = records::Open_Action::Write;
  opt.position = records::Open_Position::Rewind;
  const std::string name = vdl::Trimmed(o.Job_Code, vdl::Trim::Both) + ".log";
  // Run_Series leaves the unit open, so an earlier series may still hold it.
  if (records::Is_Connected(Log_Unit)) records::Close(Log_Unit);
  if (records::Open(Log_Unit, name, opt) != 0) {
    error = " => Error opening the log file: " + name;
    return false;
  }
  // The log holds the messages of the runs: a run that stops puts it in
  // place ending with what stopped it.
  records::Mark_Listing(Log_Unit);
  for (const std::string& l : fe.Log_Header) Log(l);
  Log(" => Analysis of data files of code: " + vdl::Trimmed(o.Data_Code, vdl::Trim::Both));
  const auto between = records::Write_Formatted("(a,i4,a,i4)",
                                                {"    between  numbers ", o.First, " and ", o.Last});
  Log(between.empty() ? std::string() : between[0]);
  Log(" => The code of the starting *.pcr file is:" + vdl::Trimmed(o.Job_Code, vdl::Trim::Both));
  return true;
}

// Needs Start_Log to have succeeded, as its messages go to the log unit. For each number it sets
// the names, runs the job, reports, removes the listings and copies the results.
bool Run_Series(const Options& o, const Naming& naming, const Front_End& fe) {
  const int32_t step = o.Last < o.First ? -1 : 1;
  // Counts both ends in either direction: 3 to 5 gives (2 + 1) / 1 = 3, 5 to 3 gives (-2 - 1) / -1
  // = 3, and equal numbers give one run.
  const int32_t count = (o.Last - o.First + step) / step;
  const std::string job = vdl::Trimmed(o.Job_Code, vdl::Trim::Both);
  pcr_reader::Caller.Sequential_Mode = true;
  pcr_reader::Caller.Multi_Pattern_Seq = o.Multi_Pattern;
  if (o.Temperature_Given) {
    Temp_File_Request = true;
    Temp_File_Name = o.Temperature_File;
  }
  Msg.Unit = Log_Unit;
  // This option is handed on before the runs start, as it has no copy step afterwards.
  final_output::Save_Calc_Files = o.Save[Save_Calc];
  bool all_ran = true;
  for (int32_t i = 0, n = o.First; i < count; ++i, n += step) {
    const std::string data = Data_Name(o.Data_Code, n, naming.Digits);
    Pcr.File_Names[1] = data;
    // A missing number is passed over before the run: it is not counted, reported or treated as a
    // failure.
    if (!o.Multi_Pattern && !Exists(data + o.Data_Ext)) continue;
    // Set again for each number, so a run starts from the job's own name whatever the last one
    // left there.
    Pcr.File_Names[0] = job;
    Pcr_Pat(1).Data_Ext = o.Data_Ext;
    Msg.Unit = Log_Unit;
    // Run stands to the left of &&, so the series goes on after a failed run; the other way round,
    // one failure would skip all later runs.
    all_ran = fe.Run() && all_ran;
    // The count goes on from the value it had on entry; it is not reset here.
    ++Seq_File_Count;
    // The unit is 6 just for the report line, then returns to the log so that later messages land
    // there.
    Msg.Unit = 6;
    fe.Screen(Report_Line(o.Multi_Pattern, data + o.Data_Ext, Seq_File_Count, fe.Chi2()));
    Msg.Unit = Log_Unit;
    for (const char* ext : {".out", ".sum"}) {
      const std::string name = job + ext;
      if (!Exists(name)) continue;
      if (const std::string why = Remove_File(name); !why.empty())
        Log(" => The file " + name + " could not be removed: " + why);
    }
    std::vector<std::string> names;
    // Entry 0 is the job, so the pattern names start at 1. A single-pattern series replaces them
    // with the data name built above, whatever the run left in the table.
    for (int32_t k = 1; k <= Dim.NPATT; ++k) names.push_back(Pcr.File_Names[static_cast<std::size_t>(k)]);
    if (!o.Multi_Pattern) names.assign(1, data);
    for (const Copy& c : Result_Copies(o.Save, o.Multi_Pattern, job, names, Pcr.NPHASE, Dim.NPATT)) {
      if (!Exists(c.From)) continue;
      // The target name comes from the data code or a pattern's name, so it is checked before the
      // copy; a refusal skips just this pair.
      if (!Stays_In_Working_Directory(c.To)) {
        Log(" => The copy " + c.To + " would leave the working directory: not made");
        continue;
      }
      // A failed copy is logged but does not change the result, which reflects the runs alone.
      if (const std::string why = Copy_File(c.From, c.To); !why.empty())
        Log(" => The file " + c.From + " could not be copied to " + c.To + ": " + why);
    }
    Log(std::string(80, '-'));
  }
  Msg.Unit = 6;
  return all_ran;
}

}  // namespace qd::sequential
