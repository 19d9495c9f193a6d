// Job files of a refinement run by option number.
#include "qd/console/job_files.hpp"

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "platform/records/run_files.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"

namespace qd::console {

namespace {

enum class Mode {
  Old_Read,
  Old_Read_Rewind,
  Replace_Write,
  Replace_Read_Write,
  Append_Or_New,  // appends to an existing file, else writes a new one
};

// Longer messages than the 132 characters they are formed in keep their
// names whole, up to the length of the run's message text.
// Why the opens of one call failed: the first reason other than a missing
// file (a file there that cannot be opened says more), else the first one.
std::string Failure_Reason;

void Set_Open_Error(std::string_view text) {
  Msg.Open_Error = true;
  Msg.Text = vdl::Fit(text, Message_Length);
  Msg.Reason = Failure_Reason;
}

std::string Unit_Text(int32_t unit) {
  std::vector<std::string> s = records::Write_Formatted("(a,i2)", {" Unit:", unit});
  return s.empty() ? std::string() : s.front();
}

// The names of the run (see the table of the header).
std::string Job_Code() { return std::string(vdl::Used(Pcr.File_Names[0])); }
bool Pattern_Number(int32_t ipat) { return ipat >= 1 && ipat <= Max_Patterns; }
std::string Data_Name(int32_t ipat) {
  return Pattern_Number(ipat) ? std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(ipat)])) : "";
}
std::string Data_Ext(int32_t ipat) {
  return Pattern_Number(ipat) ? std::string(vdl::Used(Pcr_Pat(ipat).Data_Ext)) : "";
}
void Store_Data_Ext(int32_t ipat, std::string_view ext) {
  if (Pattern_Number(ipat)) Pcr_Pat(ipat).Data_Ext = std::string(ext);
}
bool Hkl_From_Data_File(int32_t ipat) { return Pattern_Number(ipat) && Pcr_Pat(ipat).Int_Flag; }
std::string Resolution_File_Name(int32_t ipat) {
  return Pattern_Number(ipat) ? std::string(vdl::Used(Pcr_Pat(ipat).Irf_File_Names)) : "";
}
// A file the job names (its data, reflections, background, resolution):
// beside the control file first, then from the working folder.
std::string Named(const std::string& name) {
  return vdl::strings::Beside_Job(vdl::strings::Split_File_Name(Job_Code()).folder, name);
}
// A phase or pattern number as its digits ("1" to "16"); nothing below 1.
std::string Number_Text(int32_t iph) { return iph >= 1 ? std::to_string(iph) : std::string(); }

const std::string Missing = "no such file or directory";

bool Try_Open(int32_t unit, const std::string& name, Mode mode) {
  Job_Unit = unit;
  Open_File_Name = name;
  records::Open_Options o;
  switch (mode) {
    case Mode::Old_Read:
    case Mode::Old_Read_Rewind:
      o.status = records::Open_Status::Old;
      o.action = records::Open_Action::Read;
      if (mode == Mode::Old_Read_Rewind) o.position = records::Open_Position::Rewind;
      break;
    case Mode::Replace_Write:
      o.status = records::Open_Status::Replace;
      o.action = records::Open_Action::Write;
      break;
    case Mode::Replace_Read_Write:
      o.status = records::Open_Status::Replace;
      o.action = records::Open_Action::Read_Write;
      break;
    case Mode::Append_Or_New:
      o.action = records::Open_Action::Write;
      if (records::File_Exists(name)) {
        o.status = records::Open_Status::Old;
        o.position = records::Open_Position::Append;
      } else {
        o.status = records::Open_Status::Replace;
      }
      break;
  }
  if (records::Open(unit, name, o) == records::Ok) return true;
  const std::string reason = records::Open_Failure_Reason();
  if (Failure_Reason.empty() || (Failure_Reason == Missing && !reason.empty())) Failure_Reason = reason;
  return false;
}

// Opens the first name that opens; false when none does.
bool Try_Names(int32_t unit, std::initializer_list<std::string> names, Mode mode) {
  for (const std::string& name : names)
    if (Try_Open(unit, name, mode)) return true;
  return false;
}

// A row whose failure is the plain open-error report with the last name.
void Open_Plain(int32_t unit, std::initializer_list<std::string> names, Mode mode) {
  if (!Try_Names(unit, names, mode)) Report_Open_Error(unit);
}

void Open_Data_File(int32_t ipat, const std::string& data) {
  constexpr int32_t unit = 4;
  std::string ext = Data_Ext(ipat);
  if (ext.empty()) {
    ext = ".dat";
    Store_Data_Ext(ipat, ext);
  }
  if (Try_Open(unit, Named(data + ext), Mode::Old_Read_Rewind)) return;
  for (const char* next : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
    Store_Data_Ext(ipat, next);
    if (Try_Open(unit, Named(data + next), Mode::Old_Read_Rewind)) return;
  }
  Set_Open_Error(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
                 (data.empty() ? std::string(" ") : data) + Unit_Text(unit));
}

// Where the opener looks for one of Input_Names.
std::string Looked_For(const Input_Name& n) { return n.beside_job ? Named(n.name) : n.name; }

void Open_Reflection_Input(int32_t ipat, const std::string& code, const std::string& data,
                           const std::string& sfx, int32_t iph) {
  constexpr int32_t unit = 15;
  const std::string ph = Number_Text(iph);
  const std::vector<Input_Name> names = Input_Names(6, ipat, iph, code, data, Multi_Pattern_Names);
  // Names after the first are those of reflections an earlier run wrote.
  Hkl_Out_Names = false;
  for (const Input_Name& n : names) {
    if (Try_Open(unit, Looked_For(n), Mode::Old_Read)) return;
    Hkl_Out_Names = true;
  }
  Set_Open_Error(" => Error opening a (hkl)-file: " + code + ph + ".hkl" + "," + "hkl" + ph + ".hkl" + "," +
                 data + sfx + ".int" + Unit_Text(unit));
}

void Open_Background_Input(int32_t ipat, const std::string& code, const std::string& data,
                           const std::string& sfx) {
  constexpr int32_t unit = 12;
  const std::vector<Input_Name> names = Input_Names(12, ipat, 0, code, data, Multi_Pattern_Names);
  bool opened = false, there = false;
  for (const Input_Name& n : names) {
    const std::string name = Looked_For(n);
    if (!records::File_Exists(name)) continue;
    there = true;
    opened = Try_Open(unit, name, Mode::Old_Read);
    break;
  }
  if (!there) {
    Job_Unit = unit;
    Open_File_Name = Looked_For(names.back());
    Failure_Reason = Missing;
  }
  if (!opened)
    Set_Open_Error(" => Error opening a BAC-file: " + code + sfx + ".bac   - or - " + data + ".bac");
}

// An input of fixed names (the profile shape, the corrections): the first
// that opens, else the plain open-error report.
void Open_Named_Input(int32_t nopf, int32_t unit, int32_t ipat, const std::string& code,
                      const std::string& data) {
  for (const Input_Name& n : Input_Names(nopf, ipat, 0, code, data, Multi_Pattern_Names))
    if (Try_Open(unit, Looked_For(n), Mode::Old_Read)) return;
  Report_Open_Error(unit);
}

}  // namespace

void Report_Open_Error(int32_t unit) {
  Set_Open_Error(" => Error opening file: " + std::string(vdl::Used(Open_File_Name)) + Unit_Text(unit));
}

void Open_Error_Message_Con(int32_t stop) {
  const auto say = [stop](std::string_view text, int32_t end) {
    if (stop != 0)
      Warning_Message_Con(text, end);
    else
      Print_Message_Con(text);
  };
  if (Msg.Reason.empty()) return say(Msg.Text, stop);
  say(Msg.Text, 0);
  say("    Reason: " + Msg.Reason, stop);
}

void Start_Run_Names() {
  Multi_Pattern_Names = false;
  Pattern_Suffix.clear();
}

std::vector<Input_Name> Input_Names(int32_t nopf, int32_t ipat, int32_t iph, const std::string& code,
                                    const std::string& data, bool multi) {
  const std::string sfx = multi ? "_" + Number_Text(ipat) : std::string();
  const std::string ph = Number_Text(iph);
  switch (nopf) {
    case 6: {
      std::vector<Input_Name> names;
      if (Hkl_From_Data_File(ipat))
        names.push_back({data + Data_Ext(ipat), Name_Of::Data, true});
      else
        names.push_back({code + ph + sfx + ".hkl", Name_Of::Code, false});
      names.push_back({data + sfx + ".int", Name_Of::Data, true});
      names.push_back({"hkl" + ph + sfx + ".hkl", Name_Of::Fixed, true});
      names.push_back({code + ph + sfx + ".int", Name_Of::Code, false});
      return names;
    }
    case 12: return {{code + sfx + ".bac", Name_Of::Code, false}, {data + ".bac", Name_Of::Data, true}};
    case 20: return {{code + ".shp", Name_Of::Code, false}, {"global.shp", Name_Of::Fixed, false}};
    case 21:
      return {{code + sfx + ".cor", Name_Of::Code, false}, {"cor" + sfx + ".cor", Name_Of::Fixed, false}};
    default: return {};
  }
}

void Open_Job_Files_Con(int32_t nopf, int32_t ipat, int32_t iph) {
  Failure_Reason.clear();
  if (nopf == 1000) {
    Multi_Pattern_Names = true;
    return;
  }
  Pattern_Suffix = Multi_Pattern_Names ? "_" + Number_Text(ipat) : std::string();
  const std::string code = Job_Code();
  const std::string data = Data_Name(ipat);
  const std::string& sfx = Pattern_Suffix;
  const std::string ph = Number_Text(iph);

  switch (nopf) {
    case -12: {
      // The file written falls back to the data file's base name in the
      // working directory, never beside the data file.
      constexpr int32_t unit = 12;
      const std::string base = data.substr(
          data.find_last_of('/') == std::string::npos ? 0 : data.find_last_of('/') + 1);
      // Written whole from its start: through a temporary, never in place.
      if (!Try_Names(unit, {code + sfx + ".bac", base + ".bac"}, Mode::Replace_Write))
        Set_Open_Error(" => Error opening a BAC-file: " + base + ".bac");
      break;
    }
    case -1:
    case 1:
      Start_Run_Names();
      Open_Plain(1, {code + (nopf == 1 ? ".pcr" : ".new")}, Mode::Old_Read);
      break;
    case 2:
      if (!Try_Open(7, code + ".out", Mode::Replace_Write)) {
        Report_Open_Error(7);
        break;
      }
      Open_Plain(8, {code + ".sum"}, Mode::Replace_Write);
      // The listing is the job's account: a job that stops ends it with
      // what stopped it. The summary is one once the job reaches it.
      records::Mark_Listing(7);
      // Read by a person from its start: a number too wide for its field
      // goes out wider there too.
      records::Mark_Report(8);
      break;
    case 3: Open_Plain(3, {code + ".sym"}, Mode::Replace_Write); break;
    case 4: Open_Plain(2, {code + ".rpa"}, Mode::Append_Or_New); break;
    case 5: Open_Data_File(ipat, data); break;
    case 6: Open_Reflection_Input(ipat, code, data, sfx, iph); break;
    case 7: Open_Plain(9, {code + sfx + ".fou"}, Mode::Replace_Read_Write); break;
    case 8: Open_Plain(10, {code + sfx + ".hkl"}, Mode::Replace_Write); break;
    case 9: Open_Plain(11, {code + ".sav"}, Mode::Append_Or_New); break;
    case 10: {
      // The reflections a phase read from the file an earlier run wrote are
      // written there again.
      const std::string name = (Hkl_Out_Names ? "hkl_out" : code) + ph + sfx + ".hkl";
      records::Forget_Input(name);
      Open_Plain(16, {name}, Mode::Replace_Write);
      break;
    }
    case 11:
      Open_Plain(17, {code + sfx + (iph < -1 ? Number_Text(-iph) : std::string()) + ".prf"},
                 Mode::Replace_Write);
      break;
    case 12: Open_Background_Input(ipat, code, data, sfx); break;
    case 13: {
      constexpr int32_t unit = 13;
      const std::string name = Named(Resolution_File_Name(ipat));
      if (!Try_Open(unit, name, Mode::Old_Read))
        Set_Open_Error("Error opening Instrumental Resolution File: " + name);
      break;
    }
    case 14: Open_Plain(14, {code + ".sim"}, Mode::Replace_Write); break;
    case 15: Open_Plain(18, {code + ph + ".sch"}, Mode::Replace_Write); break;
    case 16: Open_Plain(19, {code + ".new"}, Mode::Replace_Write); break;
    case 17: Open_Plain(21, {ipat != 0 ? code + sfx + ".inp" : code + ".ins"}, Mode::Replace_Write); break;
    case 18: Open_Plain(22, {code + ph + ".atm"}, Mode::Replace_Write); break;
    case 19: Open_Plain(23, {code + ph + sfx + ".sub"}, Mode::Replace_Write); break;
    case 20: Open_Named_Input(20, 24, ipat, code, data); break;
    case 21: Open_Named_Input(21, 25, ipat, code, data); break;
    case 22:
      Open_Plain(26, {code + ph + (ipat < 2 ? std::string() : sfx) + "_cltr.int"}, Mode::Replace_Write);
      break;
    case 24: Open_Plain(29, {code + ph + sfx + ".mic"}, Mode::Replace_Write); break;
    case 25: Open_Plain(31, {code + ".spf"}, Mode::Replace_Write); break;
    case 26: Open_Plain(32, {"edma.input"}, Mode::Replace_Write); break;
    default: Set_Open_Error(" => Illegal option nopf:" + std::to_string(nopf)); break;
  }
}

namespace {

// An output of the job named by its code: the code, digits or "_" (pattern
// and phase numbers), then a dot and an extension without dots.
bool Job_Output(std::string_view name, std::string_view code) {
  if (name == "edma.input") return true;
  if (code.empty() || name.substr(0, code.size()) != code) return false;
  std::size_t k = code.size();
  while (k < name.size() && (std::isdigit(static_cast<unsigned char>(name[k])) != 0 || name[k] == '_')) ++k;
  if (k >= name.size() || name[k] != '.' || k + 1 == name.size()) return false;
  return name.find('.', k + 1) == std::string_view::npos;
}

}  // namespace

void Remove_Earlier_Temporaries() {
  namespace fs = std::filesystem;
  const fs::path code(Job_Code());
  const std::string stem = code.filename().string();
  records::Remove_Earlier_Temporaries(code.has_parent_path() ? code.parent_path().string() : std::string(),
                                      [&](std::string_view output) { return Job_Output(output, stem); });
}

}  // namespace qd::console
