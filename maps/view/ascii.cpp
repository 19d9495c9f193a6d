#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include "maps/view/internal.hpp"
#include "maps/view/view.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/density_maps/grid.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace maps::view {

using map_files::Fourier_Map;

namespace {

// The lines of titles a text map opens with: its name and its title.
constexpr std::size_t Title_Lines = 2;

constexpr int Ascii_Unit = 31;

// The numbers of a free-format text, one by one, each as a number of a
// file is read (a sign, D and E exponents; a word, nan and infinity are no
// numbers).
bool Next_Number(std::string_view text, std::size_t& at, float& value) {
  while (at < text.size() && (text[at] == ' ' || text[at] == ',' || text[at] == '\t')) ++at;
  if (at >= text.size()) return false;
  std::size_t end = at;
  while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '\t') ++end;
  const std::string_view word = text.substr(at, end - at);
  at = end;
  return vdl::strings::Read_One_Value(word, records::Target(value));
}

// Whether a number follows in the lines from (line, at) on: values beyond
// the ones a map takes, most often a decimal comma's halves.
bool Number_Follows(const std::vector<std::string>& lines, std::size_t line, std::size_t at) {
  for (; line < lines.size(); ++line, at = 0) {
    float value = 0.0f;
    std::size_t p = at;
    if (Next_Number(lines[line], p, value)) return true;
  }
  return false;
}

// The head's cell or group given twice (the structure reader takes the
// first, a second would be passed over without a word), named with both
// lines: "<file>, line <n>: CELL stands twice ..."; empty when neither is.
// The head runs from the line after the titles to the GRID line.
std::string Head_Keyword_Twice(const std::string& name, const std::vector<std::string>& lines,
                               std::size_t grid_line) {
  const auto once = [](const std::string& line) {
    std::string word = vdl::Trimmed(line, vdl::Trim::Leading);
    word = vdl::strings::Upper_Copy(word.substr(0, word.find_first_of(" \t")));
    return word == "CELL" ? word : word == "SPGR" || word == "SPACEG" ? std::string("SPGR") : std::string();
  };
  if (lines.size() <= Title_Lines) return {};
  const std::span<const std::string> head(lines.begin() + Title_Lines,
                                          std::min(grid_line, lines.size()) - Title_Lines);
  const std::string twice = vdl::strings::Repeated_Keyword(std::filesystem::path(name).filename().string(),
                                                           head, {once}, Title_Lines + 1);
  return twice.empty() ? twice : vdl::Trimmed(twice, vdl::Trim::Leading).substr(3);
}

}  // namespace

bool Import_Map_File(std::string_view map_file, std::string_view bin_file,
                     const map_files::Fourier_Control& control, std::string& message) {
  const std::string name(map_file);
  map_files::Fourier_Control c = control;
  vdl::structure_io::Read_Crystal_Structure(map_file, c.Cell, c.SpG, c.Atoms, "VDF");
  if (vdl::structure_io::Err_Formats) {
    // The reader's refusal of the map's head (with its line where it has
    // one), named by the file.
    std::string text = vdl::Trimmed(vdl::Used(vdl::structure_io::Err_Formats_Mess), vdl::Trim::Both);
    if (text.rfind("=>", 0) == 0) text = vdl::Trimmed(text.substr(2), vdl::Trim::Leading);
    // The reader names the file (without its folders) as it names its line.
    const std::string file = std::filesystem::path(name).filename().string();
    message = "Opening the Ascii File in MAP format (structure): " +
              (text.rfind(file, 0) == 0 ? text : name + ": " + text);
    return false;
  }
  // Read whole through the records: a read the system fails is no end of
  // the map.
  std::vector<std::string> lines;
  if (const std::string why = records::Read_Text_Lines_Reason(name, lines); !why.empty()) {
    message = "Opening the Ascii File: " + name + ": " + why;
    return false;
  }
  for (std::string& line : lines) line = vdl::strings::Free_Format_Line(line);
  if (lines.size() >= 2) c.Title = vdl::Fit(lines[1], 80);
  std::size_t grid_line = 2;
  while (grid_line < lines.size() && vdl::Trimmed(lines[grid_line], vdl::Trim::Leading).rfind("GRID", 0) != 0)
    ++grid_line;
  if (const std::string twice = Head_Keyword_Twice(name, lines, grid_line); !twice.empty()) {
    message = "Opening the Ascii File in MAP format (structure): " + twice;
    return false;
  }
  const std::string where = name + ", line " + std::to_string(grid_line + 1);
  if (grid_line >= lines.size()) {
    message = "Opening the Ascii File in MAP format (Grid Dimensions): " + name + " has no GRID line";
    return false;
  }
  const std::string grid_text = vdl::Trimmed(lines[grid_line], vdl::Trim::Leading).substr(4);
  std::array<int64_t, 9> g{};
  std::size_t at = 0;
  for (std::size_t k = 0; k < g.size(); ++k) {
    float value = 0.0f;
    if (!Next_Number(grid_text, at, value) || value != std::trunc(value) || std::fabs(value) > 1.0e9f) {
      message = "Opening the Ascii File in MAP format (Grid Dimensions): " + where + ", field " +
                std::to_string(k + 1) + ": nine integers expected";
      return false;
    }
    g[k] = static_cast<int64_t>(value);
  }
  if (Number_Follows({grid_text}, 0, at)) {
    // A decimal comma is named as the word written ("8,5" read as 8 and 5
    // makes a value too many), else the value too many.
    const std::size_t comma = vdl::strings::Decimal_Comma_Word(grid_text);
    const std::string extra = vdl::strings::Word_At(grid_text, grid_text.find_first_not_of(" ,\t", at) + 1);
    message = "Opening the Ascii File in MAP format (Grid Dimensions): " + where + ": " +
              (comma > 0 ? "GRID: '" + vdl::strings::Word_At(grid_text, comma) +
                               "' is written with a decimal comma (numbers are written with a decimal point)"
                         : vdl::strings::Too_Many_Values("GRID", g.size()) + ": value " +
                               std::to_string(g.size() + 1) + ", '" + extra + "'");
    return false;
  }
  if (g[0] < 1 || g[1] < 1 || g[2] < 1 || g[0] * g[1] * g[2] > map_files::Max_Grid_Points) {
    message = "Opening the Ascii File in MAP format (Grid Dimensions): " + where;
    return false;
  }
  if (grid_line + 1 >= lines.size() || lines[grid_line + 1].substr(0, 11) != "DENSITY_MAP") {
    message = "Keyword DENSITY_MAP not provided! (" + name + ", line " + std::to_string(grid_line + 2) + ")";
    return false;
  }
  map_files::Map_Grid grid;
  grid.Grid_Dims = {static_cast<int32_t>(g[0]), static_cast<int32_t>(g[1]), static_cast<int32_t>(g[2])};
  const auto points = static_cast<std::size_t>(g[0] * g[1] * g[2]);
  vdl::density_maps::Density_Grid rho;
  rho.N1 = grid.Grid_Dims[0];
  rho.N2 = grid.Grid_Dims[1];
  rho.N3 = grid.Grid_Dims[2];
  rho.Values.reserve(points);
  // The values run over the lines, each line read as a list of values is:
  // a value that is no number or is written with a decimal comma is named
  // with its line, never read as another value or two.
  const auto Data_Fault = [&](std::size_t n, std::string_view what) {
    message = "Error reading the Ascii File in MAP format (data): " + name + ", line " +
              std::to_string(n + 1) + ", " + std::string(what);
    return false;
  };
  rho.Values.resize(points);
  std::size_t filled = 0, n = grid_line + 2;
  for (; n < lines.size() && filled < points; ++n) {
    const std::string_view line = lines[n];
    // Room for the values a line can hold, and for all the map still takes
    // when a repeat count ("8*0.0") holds more.
    for (std::size_t room = std::min(points - filled, line.size() + 1);; room = points - filled) {
      std::vector<records::Target> targets;
      targets.reserve(room);
      for (std::size_t k = 0; k < room; ++k) targets.emplace_back(rho.Values[filled + k]);
      std::size_t read = 0;
      bool ended = false;
      const vdl::strings::Values_Read r = vdl::strings::Read_List_Line(line, targets, read, ended);
      if (r.status != records::Ok) {
        const std::string value = vdl::strings::Word_At(line, r.bad);
        return Data_Fault(
            n, "value " + std::to_string(filled + r.field) + ", '" + value + "', " +
                   (vdl::strings::Decimal_Comma_Word(value) > 0
                        ? "is written with a decimal comma (numbers are written with a decimal point)"
                        : "is not a number"));
      }
      if (r.extra > 0 && room < points - filled) continue;
      if (r.extra > 0)
        return Data_Fault(n, "value " + std::to_string(points + 1) + ": the file holds more than the " +
                                 std::to_string(points) + " values of its grid");
      filled += read;
      break;
    }
  }
  // A number after the last value the grid takes, on a later line.
  const auto number_on = [&](std::size_t k) {
    std::size_t from = 0;
    float value = 0.0f;
    return Next_Number(lines[k], from, value);
  };
  for (; filled == points && n < lines.size(); ++n)
    if (number_on(n))
      return Data_Fault(n, "the file holds more than the " + std::to_string(points) + " values of its grid");
  if (filled < points) {
    message = "Error reading the Ascii File in MAP format (data): " + name + " holds " +
              std::to_string(filled) + " of the " + std::to_string(points) + " values";
    return false;
  }
  vdl::density_maps::Calc_Map_Statistics(rho, grid.Rho_Max, grid.Rho_Min, grid.Rho_Mean, grid.Rho_Sigma);
  grid.Map_Limits = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  for (std::size_t a = 0; a < 3; ++a) grid.Grid_Step[a] = 1.0f / static_cast<float>(grid.Grid_Dims[a]);
  c.Input_File.clear();
  c.Refl_File.clear();
  c.Bin_File = std::string(bin_file);
  c.F000 = 0.0f;
  c.Scale = 1.0f;
  c.Fourier_Type = 1;
  c.N_Peaks = 0;
  return map_files::Write_Binary_Map(c, grid, rho.Values, nullptr, bin_file, Ascii_Unit, message);
}

bool Write_Ascii_View(const Fourier_Map& map, const Map_View& v, std::string_view file,
                      std::string& message) {
  const auto& g = map.Grid.Grid_Dims;
  const std::size_t display = static_cast<std::size_t>(g[0] + 1) * static_cast<std::size_t>(g[1] + 1) *
                              static_cast<std::size_t>(g[2] + 1);
  if (map_files::Grid_Points(g) <= 0 || map.Rho_Display.size() < display) {
    message = "Opening the Ascii File: no map is loaded";
    return false;
  }
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(Ascii_Unit, file, o) != records::Ok) {
    message = "Opening the Ascii File: " + std::string(file);
    return false;
  }
  const auto& cell = map.Map_Cell;
  bool ok = records::Write_Formatted(Ascii_Unit, "(A)", {vdl::Padded(map.Title, 80)}) == records::Ok;
  ok = ok && records::Write_Formatted(
                 Ascii_Unit, "(A,6F12.5)",
                 {"CELL ", cell.Cell_Lengths[0], cell.Cell_Lengths[1], cell.Cell_Lengths[2],
                  cell.Cell_Angles[0], cell.Cell_Angles[1], cell.Cell_Angles[2]}) == records::Ok;
  const auto ax = detail::Frame_Axes(v.View_Axis);
  const auto dims = Frame_Dims(map, v.View_Axis);
  Map_View frame = v;
  frame.Plane_Mode = false;
  Set_Section_Frame(map, frame);
  const auto l = static_cast<std::size_t>(ax[2]);
  const auto layer = static_cast<std::size_t>(std::clamp(v.Layer_Index[l], 1, g[l] + 1) - 1);
  for (int32_t i = 0; ok && i <= dims[0]; ++i)
    for (int32_t j = 0; ok && j <= dims[1]; ++j) {
      std::array<std::size_t, 3> at{};
      at[static_cast<std::size_t>(ax[0])] = static_cast<std::size_t>(i);
      at[static_cast<std::size_t>(ax[1])] = static_cast<std::size_t>(j);
      at[l] = layer;
      const float value = map.Rho_Display[at[0] + static_cast<std::size_t>(g[0] + 1) *
                                                      (at[1] + static_cast<std::size_t>(g[1] + 1) * at[2])];
      ok = records::Write_Formatted(
               Ascii_Unit, "(2F10.4,3X,F15.3)",
               {frame.Section_Min[0] + static_cast<float>(i) * frame.Section_Step[0],
                frame.Section_Min[1] + static_cast<float>(j) * frame.Section_Step[1], value}) == records::Ok;
    }
  if (!ok) {
    records::Close(Ascii_Unit, true);
    message = "Writing the Ascii File: " + std::string(file);
    return false;
  }
  records::Close(Ascii_Unit);
  return true;
}

}  // namespace maps::view
