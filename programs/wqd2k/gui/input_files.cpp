// The windowed program's choice of the job's files.
#include "wqd2k/gui/input_files.hpp"

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "wqd2k/gui/front_end.hpp"
#include "wqd2k/gui/messages_gui.hpp"

namespace wqd2k::gui {

namespace {

constexpr const char* Pcr_Filter = "PCR files|*.pcr;*.new|";
constexpr const char* Data_Filter = "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";

void Name_Box(const char* head, const std::string& name) {
  Error_Box_Gui(head + vdl::Trimmed(name, vdl::Trim::Trailing) + " file !");
}

// The header of a chosen control file: its title passed over, then the
// first line that is no comment, no NPATT and no W_PAT line gives the job
// type; an NPATT line marks a multi-pattern file. A file that cannot be
// opened or read is named in the error box and leaves the job type as it
// was. The file is read whole through the records: a read the system
// fails is no end of it.
void Scan_Header(const std::string& name) {
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(name, lines) != records::Ok) {
    // Opened as an old or new file: a missing one is made, empty, as every
    // output is (a link to nothing replaced, never followed).
    if (records::File_Exists(name) || records::Write_Text_File(name, {}) != records::Ok) {
      Name_Box("! error opening the ", name);
      return;
    }
    lines.clear();
  }
  for (std::size_t n = 1;; ++n) {
    if (n >= lines.size()) {
      Name_Box("! Error reading the ", name);
      return;
    }
    const std::string& line = lines[n];
    const std::string head = line.substr(0, 5);
    if (head == "NPATT") Multi_Pattern = true;
    if ((!line.empty() && line[0] == '!') || head == "NPATT" || head == "W_PAT") continue;
    int32_t job = 0;
    if (records::Read_List(line, {records::Target(job)}) != 0)
      Name_Box("! Error reading the ", name);
    else
      Job_Files.Job_Type = job;
    return;
  }
}

bool Exists(const std::string& name) { return records::File_Exists(name); }

}  // namespace

void Split_Path_Gui(const std::string& full, std::string& file, std::string& folder) {
  const std::size_t p = full.rfind(kit::IOsPathSeparator());
  const std::string dir = p == std::string::npos ? std::string() : full.substr(0, p + 1);
  std::string rest = p == std::string::npos ? full : full.substr(p + 1);
  folder = dir;
  file = vdl::Trimmed(rest, vdl::Trim::Trailing);
}

bool Search_Data_File_Gui() {
  static const std::array<std::pair<const char*, const char*>, 8> tried = {{{".dat", ".dat"},
                                                                            {".uxd", ".uxd"},
                                                                            {".int", ".int"},
                                                                            {"1.int", ".int"},
                                                                            {".udf", ".udf"},
                                                                            {".csv", ".csv"},
                                                                            {".xrdml", ".xrdml"},
                                                                            {".xys", ".xys"}}};
  const std::string code = vdl::Trimmed(Job_Files.Job_Code, vdl::Trim::Trailing);
  for (const auto& [suffix, ext] : tried)
    if (Exists(code + suffix)) {
      Job_Files.Data_File = code;
      Job_Files.Data_Ext = ext;
      return false;
    }
  std::string name = Job_Files.Data_File;
  kit::WSelectFile(Data_Filter, kit::Load_Dialog | kit::Dir_Change, name, "Select data file");
  if (kit::WInfoCommonDialog() != kit::Common_OK) {
    Job_Files.Data_File.clear();
    Job_Files.Data_Ext.clear();
    return true;
  }
  std::string file;
  Split_Path_Gui(name, file, Job_Files.Last_Directory);
  if (const std::size_t dot = file.rfind('.'); dot != std::string::npos) {
    Job_Files.Data_Ext = file.substr(dot, 6);
    file.resize(dot);
  }
  Job_Files.Data_File = file;
  return false;
}

bool Select_Input_Files_Gui() {
  Sequential_Mode = 0;
  Job_Files.Data_File.clear();
  std::string name = vdl::Trimmed(Job_Files.Last_Directory, vdl::Trim::Trailing);
  Job_Files.Job_Code = name;
  kit::WSelectFile(Pcr_Filter, kit::Load_Dialog | kit::Dir_Change, name, "Select input PCR file");
  if (kit::WInfoCommonDialog() != kit::Common_OK) return true;
  Split_Path_Gui(name, Job_Files.Job_Code, Job_Files.Last_Directory);
  std::string& code = Job_Files.Job_Code;
  if (const std::size_t dot = code.rfind('.'); dot != std::string::npos) {
    const std::string ext = code.substr(dot + 1);
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
      const std::string pcr = code.substr(0, dot + 1) + "pcr";
      kit::IOsCopyFile(code, pcr);
      code = pcr;
    }
  }
  Multi_Pattern = false;
  Scan_Header(code);
  if (const std::size_t dot = code.rfind('.'); dot != std::string::npos) code.resize(dot);
  if (Job_Files.Job_Type == 2 || std::abs(Job_Files.Job_Type) == 3 || Multi_Pattern) {
    Job_Files.Data_File = code;
    Job_Files.Data_Ext.clear();
    return false;
  }
  return Search_Data_File_Gui();
}

}  // namespace wqd2k::gui
