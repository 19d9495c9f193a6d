#include "qd/run_state/dimensions.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/values.hpp"

#ifndef QD_PLATFORM_TAG
#define QD_PLATFORM_TAG "LIN"
#endif

namespace qd {

const std::string_view Platform_Tag = QD_PLATFORM_TAG;

namespace {

constexpr std::size_t Path_Length = 256;

struct Dimension_Line {
  int32_t Run_Dimensions::*field;
  int32_t standard;
};

constexpr std::array<Dimension_Line, 4> Lines{{
    {&Run_Dimensions::MaxPOINT, Std_MaxPOINT},
    {&Run_Dimensions::MaxREFLX, Std_MaxREFLX},
    {&Run_Dimensions::MaxPARAM, Std_MaxPARAM},
    {&Run_Dimensions::MaxOVERL, Std_MaxOVERL},
}};

void Set_Standard_Dimensions() {
  for (const Dimension_Line& line : Lines) Dim.*line.field = line.standard;
}

constexpr std::array<std::string_view, 4> Keys{"MAXPOINT", "MAXREFLX", "MAXPARAM", "MAXOVERL"};
// The keys as the file and its messages write them.
constexpr std::array<std::string_view, 4> Key_Names{"MaxPOINT", "MaxREFLX", "MaxPARAM", "MaxOVERL"};
// The key of the toolbar's line, which the windowed program reads.
constexpr std::string_view Toolbar_Key = "SHORTEN";

std::string Upper(std::string_view text) {
  std::string u(text);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// The key of a line (upper-cased): the word before its "=", or its first
// word on a line without one; "" for a blank or comment line. at receives
// where the key begins, equals the position of the "=" (npos for none).
std::string Line_Key(std::string_view line, std::size_t& at, std::size_t& equals) {
  const std::size_t bang = std::min(line.find('!'), line.size());
  const std::string_view text = line.substr(0, bang);
  at = text.find_first_not_of(' ');
  equals = text.find('=');
  if (at == std::string_view::npos) return {};
  const std::size_t end = std::min({text.find(' ', at), equals, text.size()});
  return Upper(text.substr(at, end - at));
}

// The refusal of one line of the file (line_number of file), "" when it
// reads: a dimension's key, "=" and one whole number of 1 or more, a
// comment after "!"; the toolbar's line, others' lines and comments pass.
std::string Read_Line(const std::string& file, int32_t line_number, const std::string& line,
                      std::array<int32_t, 4>& first_line) {
  std::size_t at = 0, equals = 0;
  const std::string key = Line_Key(line, at, equals);
  if (key.empty() || key == Toolbar_Key) return {};
  const auto known = std::find(Keys.begin(), Keys.end(), key);
  if (known == Keys.end()) {
    const std::string where = " => " + file + ", line " + std::to_string(line_number) + ": ";
    // A key one letter away from a dimension's is that key misspelt, and
    // a number has no key: neither is passed over.
    if (const std::string_view glued = vdl::strings::Glued_Keyword(key, Keys); !glued.empty())
      return where + "unknown keyword " +
             std::string(Key_Names[static_cast<std::size_t>(std::find(Keys.begin(), Keys.end(), glued) -
                                                            Keys.begin())]) +
             " followed by " + vdl::strings::Character_Name(key, glued.size()) + ", where a blank must stand";
    if (const std::string_view near = vdl::strings::Near_Keyword(key, Keys); !near.empty())
      return where + "unknown keyword " + line.substr(at, key.size()) + " (" +
             std::string(Key_Names[static_cast<std::size_t>(std::find(Keys.begin(), Keys.end(), near) -
                                                            Keys.begin())]) +
             "?)";
    if (vdl::strings::Number_After(line, 0) > 0)
      return where + "a value without its key (MaxPOINT, MaxREFLX, MaxPARAM or MaxOVERL, and \"=\")";
    return {};
  }
  const auto k = static_cast<std::size_t>(known - Keys.begin());
  const std::string name(Key_Names[k]);
  if (first_line[k] > 0) return vdl::strings::Twice_Message(file, name, first_line[k], line_number);
  first_line[k] = line_number;
  if (equals == std::string::npos || equals > line.find('!'))
    return vdl::strings::Joined_Lines(vdl::strings::Field_Message(
        file, line_number, line, at + key.size() + 1, name + " takes \"= value\" after it"));
  int32_t value = 0;
  vdl::strings::Values_Read r;
  // The comment opens at the first "!", glued to the value or not.
  const std::string_view text = std::string_view(line).substr(0, line.find('!'));
  if (vdl::strings::Judge_Line_Values(text.substr(equals + 1), {value}, true, r) !=
      vdl::strings::Line_Verdict::Read)
    return vdl::strings::Joined_Lines(
        vdl::strings::Values_Message(file, line_number, line, equals + 1, r, name, 1));
  if (value < 1)
    return vdl::strings::Joined_Lines(vdl::strings::Field_Message(
        file, line_number, line, equals + 2, name + " must be 1 or more, not " + std::to_string(value)));
  Dim.*Lines[k].field = value;
  return {};
}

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

std::string Read_Dim_File(std::string_view working_folder) {
  std::string path = Find_Dim_File(Platform_Tag, working_folder);
  Dim_File_Read = path;
  Set_Standard_Dimensions();
  if (path.empty()) return {};
  std::vector<std::string> lines;
  const int status = records::Read_Text_Lines(path, lines);
  if (status == records::Err_Open) {
    Print_Message("=>       WARNING: error opening file quandrel.dim");
    Print_Message("                  Standard dimensions are adopted");
    return {};
  }
  if (status != records::Ok)
    return " => " + path + ", line " + std::to_string(lines.size() + 1) + ": " +
           std::string(records::Status_Text(status));
  // Each dimension stands on one line of its key, in any order, read as
  // the lines of the control file are; other lines (comments, the
  // toolbar's "shorten") are not read here. A key no line gives takes the
  // standard value.
  std::array<int32_t, 4> first_line{};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string line = vdl::strings::Free_Format_Line(lines[k], k == 0);
    if (std::string why = Read_Line(path, static_cast<int32_t>(k + 1), line, first_line); !why.empty()) {
      Set_Standard_Dimensions();
      return why;
    }
  }
  return {};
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
