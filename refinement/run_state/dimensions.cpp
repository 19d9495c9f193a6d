#include "qd/run_state/dimensions.hpp"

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

std::string Find_Dim_File(std::string_view platform_tag) {
  if (records::File_Exists(Dim_File_Name)) return std::string(Dim_File_Name);
  const char* env = std::getenv("QUANDREL");
  if (env == nullptr) return {};
  std::string_view folder(env);
  if (folder.size() > Path_Length) folder = folder.substr(0, Path_Length);
  if (vdl::Used(folder).empty()) return {};
  std::string path = Dim_File_In_Folder(folder, platform_tag);
  return records::File_Exists(path) ? path : std::string{};
}

void Read_Dim_File() {
  std::string path = Find_Dim_File();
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
  // A line past the end of the file gives no value, like a line without
  // one; a value below 1 would leave the run without room (or divide by
  // zero for MaxOVERL), so it takes the standard value as well.
  bool at_end = false;
  for (const Dimension_Line& line : Lines) {
    std::string record;
    int32_t value = 0;
    if (!at_end && records::Read_Record(unit, record) != records::Ok) at_end = true;
    if (!at_end && Line_Value(record, value) && value >= 1) {
      Dim.*line.field = value;
    } else {
      Print_Message(line.warning);
      Print_Message(line.adopted);
      Dim.*line.field = line.standard;
    }
  }
  records::Close(unit);
}

}  // namespace qd
