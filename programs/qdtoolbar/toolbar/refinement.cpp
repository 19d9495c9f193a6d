// The refinement run: the refinement program on the job, waited for, then
// the follow-ups of the settings.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "qdtoolbar/toolbar/internal.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::toolbar {

namespace fs = std::filesystem;

namespace {

Data_File_Chooser chooser = nullptr;

bool Windowed_Build(const std::string& program) {
  return !program.empty() && (program[0] == 'w' || program[0] == 'W');
}

}  // namespace

void Set_Data_File_Chooser(Data_File_Chooser c) { chooser = c; }

bool Control_File_Declares_Data(const std::string& pcr) {
  // Read whole through the records: a read the system fails is no end of
  // the file.
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(pcr, lines) != records::Ok) return false;
  for (std::size_t n = 0; n < 5 && n < lines.size(); ++n) {
    const std::string head = lines[n].substr(0, 20);
    if (head.find("NPATT") != std::string::npos) return true;
    if (head.find("!Job") != std::string::npos) {
      if (n + 1 >= lines.size()) return false;
      std::istringstream words(lines[n + 1]);
      int job = 0;
      if (words >> job && (job > 1 || job < -1)) return true;
    }
  }
  return false;
}

void Run_Refinement_Job() {
  Toolbar_Settings& s = Settings();
  const std::string program = s.refinement_program;
  const bool windowed = Windowed_Build(program);
  if (s.job_code.empty()) {
    Launch_Refinement(program, Launch_Go_On, {}, !windowed);
    return;
  }
  const std::string& j = s.job_code;
  // The refinement reads the job's code.pcr: a job chosen by a control
  // file of another name (a blank after its ending) beside it is not what
  // it would read.
  if (const std::string control = Job_File_Of_Type(".pcr");
      control != j + ".pcr" && File_Exists(j + ".pcr")) {
    detail::Report("Error Message", "The refinement of the job " + j + " reads the control file \"" + j +
                                        ".pcr\", not the job's file \"" + control +
                                        "\": the job is not refined");
    return;
  }
  if (!File_Exists(j + ".pcr")) {
    s.job_code.clear();
    Launch_Refinement(program, Launch_Go_On);
    return;
  }
  bool found = false;
  for (const char* ext : {".dat", ".xys", ".uxd", ".udf", ".csv", ".xrdml", ".int"})
    found = File_Exists(j + ext) || found;
  if (found || Control_File_Declares_Data(j + ".pcr")) {
    if (windowed)
      Launch_Refinement(program, Launch_Wait, {j});
    else
      Launch_Refinement(program, Launch_Wait, {j, j, "lprompt"}, true);
  } else {
    std::string chosen;
    if (!chooser || !chooser(chosen)) return;
    // The run stays in the working directory, where the control file is;
    // a data file of another folder is passed with its path.
    std::string here;
    os::Current_Folder(here);
    if (!s.working_directory.empty()) os::Change_Folder(s.working_directory);
    std::error_code ec;
    const fs::path data = fs::absolute(fs::path(here) / chosen, ec);
    const fs::path work = fs::current_path(ec);
    s.data_file_name = data.parent_path() == work ? data.filename().string() : data.string();
    if (windowed)
      Launch_Refinement(program, Launch_Wait, {j, s.data_file_name});
    else
      Launch_Refinement(program, Launch_Wait, {j, s.data_file_name, "lprompt"}, true);
  }
  Run_Follow_Ups();
}

}  // namespace qdtoolbar::toolbar
