// The working directory and the current job.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/os/os.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::toolbar {

namespace {

// The job code is the name less its last extension: st0.1.pcr is the job
// st0.1, never st0.
void Split_Name(const std::string& name, bool upper) {
  Toolbar_Settings& s = Settings();
  const auto dot = name.rfind('.');
  // A name without a dot is the job code as a whole, with no type.
  if (dot == std::string::npos) {
    s.job_code = name;
    s.job_type.clear();
  } else {
    s.job_code = name.substr(0, dot);
    // At most five characters of the ending are kept: "st0.backup" has the type "backu".
    s.job_type = name.substr(dot + 1, 5);
  }
  if (upper)
    for (char& c : s.job_type)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

std::string Shorten_Directory(std::string_view folder) {
  while (!folder.empty() && folder.back() == ' ') folder.remove_suffix(1);
  if (folder.size() <= 75) return std::string(folder);
  // 5 + 3 + 67 characters make exactly the 75 allowed; the end is favoured because it names the
  // folder itself.
  return std::string(folder.substr(0, 5)) + "..." + std::string(folder.substr(folder.size() - 67));
}

// Sets the job and the working directory from the first argument, and makes that directory
// current, since job files are looked up by bare name.
void Read_Command_Line_Job(const std::vector<std::string>& args, const std::string& start_folder) {
  Toolbar_Settings& s = Settings();
  s.working_directory.clear();
  s.job_file_name.clear();
  s.job_code.clear();
  s.job_type.clear();
  // A second argument is accepted but not read here; with any other count there is no job.
  if (args.size() == 1 || args.size() == 2) {
    s.job_file_name = args[0];
    const auto sep = s.job_file_name.rfind(s.separator);
    if (sep != std::string::npos) {
      s.working_directory = s.job_file_name.substr(0, sep + 1);
      s.job_file_name = s.job_file_name.substr(sep + 1);
    }
    // A job named by a relative name is one of the folder the toolbar was
    // started in, not of the folder the settings remember.
    if (!start_folder.empty() &&
        (s.working_directory.empty() || s.working_directory.front() != s.separator)) {
      // Started in "/data" with "sub/st0.pcr", the working directory becomes "/data/sub/".
      std::string folder = start_folder;
      if (folder.back() != s.separator) folder += s.separator;
      s.working_directory = folder + s.working_directory;
    }
  }
  if (s.working_directory.empty()) {
    std::string here;
    os::Current_Folder(here);
    s.working_directory = here + s.separator;
  } else {
    os::Change_Folder(s.working_directory);
  }
  // The type keeps its case here, while Set_Job_From_Path puts it in capitals.
  if (!s.job_file_name.empty()) Split_Name(s.job_file_name, false);
}

// Needs a path with a separator; a bare name returns false before any setting is changed.
bool Set_Job_From_Path(std::string_view path) {
  Toolbar_Settings& s = Settings();
  const std::string p(path);
  const auto sep = p.rfind(s.separator);
  if (sep == std::string::npos) return false;
  s.working_directory = p.substr(0, sep + 1);
  os::Change_Folder(s.working_directory);
  s.job_file_name = p.substr(sep + 1);
  Split_Name(s.job_file_name, true);
  return true;
}

// The job's file name for a type: with "st0.PCR" chosen, ".pcr" gives "st0.PCR" and ".dat" gives
// "st0.dat". The file need not exist.
std::string Job_File_Of_Type(std::string_view type) {
  const Toolbar_Settings& s = Settings();
  const std::string& name = s.job_file_name;
  // The dot is dropped for the comparison alone; the name built at the end takes the type as
  // given, so callers pass the dot.
  const std::string wanted(type.substr(type.empty() || type.front() != '.' ? 0 : 1));
  const auto dot = name.rfind('.');
  // The chosen name counts only while it still belongs to the job code, which may have been
  // cleared since.
  if (!s.job_code.empty() && dot != std::string::npos && name.compare(0, dot, s.job_code) == 0) {
    std::string ending = name.substr(dot + 1);
    while (!ending.empty() && ending.back() == ' ') ending.pop_back();
    const auto same = [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    if (ending.size() == wanted.size() && std::equal(ending.begin(), ending.end(), wanted.begin(), same))
      return name;
  }
  return s.job_code + std::string(type);
}

// The file name and the working directory stay; the empty code is what marks that there is no job.
void Clear_Job() {
  Settings().job_code.clear();
  Settings().job_type.clear();
}

}  // namespace qdtoolbar::toolbar
