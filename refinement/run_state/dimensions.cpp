#include "qd/run_state/dimensions.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/records/records.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"

#ifndef QD_PLATFORM_TAG
#define QD_PLATFORM_TAG "LIN"
#endif

namespace qd {

const std::string_view Platform_Tag = QD_PLATFORM_TAG;

namespace {

constexpr std::size_t Line_Length = 80;
constexpr std::size_t Path_Length = 256;

struct Dimension_Line {
  int32_t Run_Dimensions::*field;
  int32_t standard;
  const char* warning;
  const char* adopted;
};

// The MaxPOINT warning has one blank before "in", the others two.
constexpr std::array<Dimension_Line, 4> Lines{{
    {&Run_Dimensions::MaxPOINT, Std_MaxPOINT, "=>       WARNING: error reading MaxPOINT in file quandrel.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {&Run_Dimensions::MaxREFLX, Std_MaxREFLX,
     "=>       WARNING: error reading MaxREFLX  in file quandrel.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {&Run_Dimensions::MaxPARAM, Std_MaxPARAM,
     "=>       WARNING: error reading MaxPARAM  in file quandrel.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {&Run_Dimensions::MaxOVERL, Std_MaxOVERL,
     "=>       WARNING: error reading MaxOVERL  in file quandrel.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
}};

void Set_Standard_Dimensions() {
  for (const Dimension_Line& line : Lines) Dim.*line.field = line.standard;
}

// The value of one line: the integer between the first "=" and the first
// "!" of its first 80 characters, if that text holds one.
bool Line_Value(std::string_view record, int32_t& value) {
  std::string_view text = record.substr(0, Line_Length);
  std::size_t e = text.find('=');
  std::size_t b = text.find('!');
  std::size_t first = e == std::string_view::npos ? 0 : e + 1;
  if (b == std::string_view::npos || b <= first) return false;
  std::string_view field = text.substr(first, b - first);
  if (vdl::Used(field).empty()) return false;
  int32_t read = 0;
  if (records::Read_List(field, {records::Target(read)}) != records::Ok) return false;
  value = read;
  return true;
}

// The key of one line, upper-cased: the first word before its first "="
// (before its first "!" on a line without "=", or of the whole line).
std::string Line_Key(std::string_view record) {
  std::string_view text = record.substr(0, Line_Length);
  const std::size_t e = text.find('=');
  const std::size_t b = text.find('!');
  if (e != std::string_view::npos && (b == std::string_view::npos || e < b))
    text = text.substr(0, e);
  else if (b != std::string_view::npos)
    text = text.substr(0, b);
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  text = text.substr(start);
  std::string key(text.substr(0, text.find(' ')));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

constexpr std::array<std::string_view, 4> Keys{"MAXPOINT", "MAXREFLX", "MAXPARAM", "MAXOVERL"};

// The dimension file the last Read_Dim_File read, empty when it read none.
std::string Dim_File_Read;

}  // namespace

std::string Dim_File_In_Folder(std::string_view folder, std::string_view platform_tag) {
  std::string path(vdl::Used(folder));
  char separator = '\0';
  if (platform_tag == "WIN") {
    separator = '\\';
  } else if (platform_tag == "LIN" || platform_tag == "SOL" || platform_tag == "MAC") {
    separator = '/';
  }
  if (separator != '\0' && (path.empty() || path.back() != separator)) path += separator;
  path += Dim_File_Name;
  if (path.size() > Path_Length) path.resize(Path_Length);
  return path;
}

std::string Find_Dim_File(std::string_view platform_tag, std::string_view working_folder) {
  if (!working_folder.empty()) {
    std::string path(working_folder);
    if (path.back() != '/') path += '/';
    path += Dim_File_Name;
    if (records::File_Exists(path)) return path;
  } else if (records::File_Exists(Dim_File_Name)) {
    return std::string(Dim_File_Name);
  }
  const char* env = std::getenv("QUANDREL");
  if (env == nullptr) return {};
  std::string_view folder(env);
  if (folder.size() > Path_Length) folder = folder.substr(0, Path_Length);
  if (vdl::Used(folder).empty()) return {};
  std::string path = Dim_File_In_Folder(folder, platform_tag);
  return records::File_Exists(path) ? path : std::string{};
}

void Read_Dim_File(std::string_view working_folder) {
  std::string path = Find_Dim_File(Platform_Tag, working_folder);
  Dim_File_Read = path;
  if (path.empty()) {
    Set_Standard_Dimensions();
    return;
  }
  int32_t unit = vdl::strings::Get_Free_Unit();
  records::Open_Options options;
  options.status = records::Open_Status::Old;
  options.action = records::Open_Action::Read;
  if (unit < 0 || records::Open(unit, path, options) != records::Ok) {
    Print_Message("=>       WARNING: error opening file quandrel.dim");
    Print_Message("                  Standard dimensions are adopted");
    Set_Standard_Dimensions();
    return;
  }
  // Each dimension is read from the first line of its key, in any order;
  // other lines (comments, the toolbar's "shorten") are not read here. A
  // key that no line gives takes the standard value; a value that cannot
  // be read, or one below 1 that would leave the run without room (or
  // divide by zero for MaxOVERL), takes it with a warning.
  Set_Standard_Dimensions();
  std::array<bool, Keys.size()> seen{};
  std::array<bool, Keys.size()> bad{};
  std::string record;
  while (records::Read_Record(unit, record) == records::Ok) {
    const std::string key = Line_Key(record);
    for (std::size_t k = 0; k < Keys.size(); ++k) {
      if (seen[k] || key != Keys[k]) continue;
      seen[k] = true;
      int32_t value = 0;
      if (Line_Value(record, value) && value >= 1)
        Dim.*Lines[k].field = value;
      else
        bad[k] = true;
    }
  }
  for (std::size_t k = 0; k < Keys.size(); ++k) {
    if (!bad[k]) continue;
    Print_Message(Lines[k].warning);
    Print_Message(Lines[k].adopted);
  }
  records::Close(unit);
}

std::string Raise_Dimension_Advice(std::string_view key, int32_t value) {
  const int64_t raised = 2 * static_cast<int64_t>(std::max(value, 1));
  const std::string line = std::string(key) + " = " + std::to_string(std::min<int64_t>(raised, INT32_MAX));
  if (Dim_File_Read.empty())
    return " Raise " + std::string(key) + " (now " + std::to_string(value) + "): put the line \"" + line +
           "\" in a file " + std::string(Dim_File_Name) + " of the working folder";
  return " Raise " + std::string(key) + " (now " + std::to_string(value) + ") on its line of " +
         Dim_File_Read + ", e.g. \"" + line + "\"";
}

}  // namespace qd
