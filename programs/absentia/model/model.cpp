// absentia's model: keyword file, reflection readers, selection and report.
#include "absentia/model/model.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/reflection.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/cif_items.hpp"
#include "vdl/structure_io/cif_reader.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/operators.hpp"
#include "vdl/symmetry/state.hpp"

namespace absentia::model {

namespace {

namespace sgt = vdl::space_group_tables;

std::string Trim(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

std::string Left_Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : Trim(text.substr(first));
}

// Columns from (1-based) to width of a record, padded to width; to the end
// of the record, whole however long, without a width.
std::string Columns(std::string_view line, std::size_t from, std::size_t width = std::string_view::npos) {
  if (width == std::string_view::npos) return from <= line.size() ? std::string(line.substr(from - 1)) : "";
  std::string padded(line.substr(0, std::min(line.size(), width)));
  padded.resize(width, ' ');
  return padded.substr(from - 1);
}

std::string Pad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

void Screen_Line(std::string_view text) {
  Screen_Open = true;
  Screen.push_back(Trim(text).empty() ? std::string(text)
                                      : std::string(text.substr(0, text.find_last_not_of(' ') + 1)));
}

std::string Format(std::string_view format, std::initializer_list<records::Item> items) {
  int status = 0;
  const auto lines = records::Write_Formatted_Records(
      format, std::span<const records::Item>(items.begin(), items.size()), &status, false);
  return lines.empty() ? std::string() : lines.front();
}

struct System_Range {
  char letter;
  const char* name;
  int32_t first, last;
};
constexpr System_Range System_Ranges[] = {{'M', "Monoclinic", 15, 162},  {'O', "Orthorhombic", 163, 409},
                                          {'T', "Tetragonal", 410, 494}, {'R', "Trigonal", 495, 526},
                                          {'H', "Hexagonal", 527, 553},  {'C', "Cubic", 554, 612}};

bool Starts_With(std::string_view text, std::string_view prefix) {
  return text.substr(0, std::min(text.size(), prefix.size())) == prefix;
}

}  // namespace

bool Read_Lines(std::string_view file, std::vector<std::string>& lines, std::string* reason) {
  const std::string why = records::Read_Text_Lines_Reason(file, lines);
  if (reason) *reason = why;
  if (!why.empty()) return false;
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = vdl::strings::Free_Format_Line(lines[k], k == 0);
  return true;
}

void Init_Run_Settings() {
  Settings = Run_Settings{};
  Messages.clear();
  Screen.clear();
  Screen_Open = false;
  Ranked.clear();
  sgt::Set_Settings_Table();
}

std::string Take_Command_Argument(std::string_view argument) {
  // The name as given, its blanks and bytes the file's.
  std::string rest(argument);
  std::string folder;
  if (const auto sep = rest.rfind('/'); sep != std::string::npos) {
    folder = rest.substr(0, sep + 1);
    rest = rest.substr(sep + 1);
  }
  // The job code is the name less its last extension.
  const vdl::strings::File_Name_Parts parts = vdl::strings::Split_File_Name(rest);
  Settings.Code = parts.code;
  Settings.Input_File = parts.extension.empty() ? rest + ".vdf" : rest;
  return folder;
}

namespace {

// The keywords of the job file, by the four columns that name them.
constexpr std::string_view Keywords[] = {"TITL", "FILE", "SYST", "CENT", "THRE", "NSIG", "HKL_",
                                         "LAMB", "WAVE", "CELL", "POWD", "ANGM", "DFWH"};

}  // namespace

std::span<const std::string_view> Job_Keywords() { return Keywords; }

std::vector<std::string> Take_Keyword_Line(std::string_view line, std::string_view file, int32_t number) {
  const std::string key = vdl::strings::Upper_Copy(Columns(line, 1).substr(0, 4));
  const std::string from5 = Columns(line, 5), from6 = Columns(line, 6);
  auto first_char = [&](char& target) {
    const std::string value = Left_Trim(from5);
    target = value.empty() ? ' ' : value.front();
  };
  // The values from column (1-based) on: a blank value keeps the setting it
  // would have replaced; one that is not a number, or a number more than
  // the keyword takes (a decimal comma), refuses the line.
  std::vector<std::string> refused;
  // A keyword followed by a character that shows as a blank (a no-break
  // space) is named with it, never read into its value.
  if (const std::string first = vdl::strings::Upper_Copy(
          Left_Trim(line).substr(0, Left_Trim(line).find(' ')));
      !vdl::strings::Glued_Keyword(first, Keywords).empty())
    return {vdl::strings::Unknown_Keyword(file, number, first, Keywords)};
  auto values = [&](std::size_t column, std::span<const records::Target> targets) {
    const std::string text = Columns(line, column);
    if (Trim(text).empty()) return false;
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, targets);
    if (r.status == records::Ok && r.extra == 0) return true;
    if (r.status != records::Ok && r.bad == 0) return false;
    refused = vdl::strings::Values_Message(file, number, line, column - 1, r, Trim(line.substr(0, 4)),
                                           targets.size());
    return false;
  };
  auto real = [&](float& target, std::size_t column) {
    float value = target;
    const records::Target t[] = {value};
    if (values(column, t)) target = value;
  };
  if (key == "TITL") {
    Settings.Title = Left_Trim(from6).substr(0, 80);
    Settings.Title = Trim(Settings.Title);
  } else if (key == "FILE") {
    Settings.Hkl_File = Left_Trim(from6);
  } else if (key == "SYST") {
    first_char(Settings.System);
  } else if (key == "CENT") {
    first_char(Settings.Centring);
  } else if (key == "THRE") {
    real(Settings.Threshold, 5);
  } else if (key == "NSIG") {
    real(Settings.N_Sigma, 5);
  } else if (key == "HKL_") {
    int32_t value = Settings.Layout;
    const records::Target t[] = {value};
    if (values(6, t)) Settings.Layout = value;
  } else if (key == "LAMB" || key == "WAVE") {
    real(Settings.Lambda, 5);
  } else if (key == "CELL") {
    float c[6];
    std::copy(std::begin(Settings.Cell), std::end(Settings.Cell), c);
    const records::Target t[] = {c[0], c[1], c[2], c[3], c[4], c[5]};
    if (values(5, t)) {
      // A length below 0 or an angle below 0 or of 180 degrees or more is
      // no cell's: refused naming its value, never shown in the dialog as a
      // cell that does not read back (zeros stand for a cell not given).
      constexpr float Flat_Angle = 180.0f;
      const std::string text = Columns(line, 5);
      std::size_t at = 0;
      for (std::size_t v = 0; v < 6; ++v) {
        // Fewer words than values ("5,5,5*90" repeats one): the last
        // values have no word of their own.
        at = std::min(text.find_first_not_of(" \t,", at), text.size());
        const std::size_t end = std::min(text.find_first_of(" \t,", at), text.size());
        const bool angle = v >= 3;
        if (angle ? !(c[v] >= 0.0f && c[v] < Flat_Angle) : !(c[v] >= 0.0f)) {
          refused = vdl::strings::Field_Message(
              file, number, line, at + 5,
              "CELL value " + std::to_string(v + 1) +
                  (end > at ? " '" + text.substr(at, end - at) + "'" : std::string()) + " is no cell " +
                  (angle ? "angle (from 0 to below 180 degrees)" : "length (0 or above)"));
          return refused;
        }
        at = end;
      }
      std::copy(c, c + 6, Settings.Cell);
    }
  } else if (key == "POWD") {
    Settings.Powder = true;
  } else if (key == "ANGM") {
    real(Settings.Max_Angle, 5);
  } else if (key == "DFWH") {
    real(Settings.N_Fwhm, 5);
  } else if (const std::string word = Left_Trim(line).substr(0, Left_Trim(line).find(' '));
             !word.empty() && word[0] != '!' && word[0] != '#') {
    refused = {vdl::strings::Unknown_Keyword(file, number, word, Keywords)};
  }
  return refused;
}

void Read_Input_Data() {
  std::vector<std::string> lines;
  std::string reason;
  if (!records::File_Exists(Settings.Input_File) || !Read_Lines(Settings.Input_File, lines, &reason)) {
    Messages.push_back({Box::Error, "Error opening the file: " + Settings.Input_File +
                                        (reason.empty() ? "" : ": " + reason)});
    Settings.Error = 1;
    return;
  }
  if (lines.empty()) {
    Messages.push_back({Box::Error, "The job file " + Settings.Input_File + " is empty"});
    Settings.Error = 1;
    return;
  }
  // Every keyword sets one thing: given twice, the second would replace the
  // first without a word.
  const std::string twice = vdl::strings::Repeated_Keyword(
      Settings.Input_File, lines, {[](const std::string& line) {
        const std::string key = vdl::strings::Upper_Copy(Columns(line, 1).substr(0, 4));
        if (key == "WAVE") return std::string("LAMB");
        return std::find(std::begin(Keywords), std::end(Keywords), key) != std::end(Keywords) ? key
                                                                                              : std::string();
      }});
  if (!twice.empty()) {
    Messages.push_back({Box::Error, twice});
    Settings.Error = 1;
    return;
  }
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> refused = Take_Keyword_Line(lines[n], Settings.Input_File,
                                                               static_cast<int32_t>(n + 1));
    if (refused.empty()) continue;
    Messages.push_back({Box::Error, vdl::strings::Joined_Lines(refused)});
    Settings.Error = 1;
    return;
  }
  if (Settings.System == ' ') {
    Messages.push_back({Box::Note, "Crystallographic system was undefined!"});
    Settings.Error = 1;
    return;
  }
  Settings.System = static_cast<char>(std::toupper(static_cast<unsigned char>(Settings.System)));
  if (std::string_view("MOTRHC").find(Settings.System) == std::string_view::npos) {
    Messages.push_back({Box::Note, std::string("Illegal crystal system: ") + Settings.System});
    Settings.Error = 1;
    return;
  }
  if (Settings.Centring == ' ') Settings.Centring = 'Y';
  Settings.Centring = static_cast<char>(std::toupper(static_cast<unsigned char>(Settings.Centring)));
  if (Settings.Centring == 'N') {
    Settings.Centred_Test = false;
  } else {
    Settings.Centring = 'Y';
  }
  if (const auto sep = Settings.Hkl_File.rfind('/'); sep != std::string::npos)
    Settings.Hkl_File = Settings.Hkl_File.substr(sep + 1);
}

void Find_Cif_Value(const std::vector<std::string>& lines, std::string_view tag, std::string& value,
                    bool& found, std::size_t* line_after) {
  found = false;
  const std::string key = Trim(tag);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Left_Trim(lines[i]);
    if (!Starts_With(line, key)) continue;
    if (line_after) *line_after = i + 1;
    value = Left_Trim(line.substr(key.size()));
    if (value.empty() || value.front() == '?') return;
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
      value = value.substr(1, value.size() - 2);
    // An empty quoted value ('') gives nothing, as a missing one does.
    found = !value.empty();
    return;
  }
}

std::string Get_Cif_Value(const std::vector<std::string>& lines, std::string_view key) {
  const std::string k = vdl::strings::Lower_Copy(Trim(key));
  std::string value;
  bool found = false;
  if (k == "symmetry") {
    Find_Cif_Value(lines, "_symmetry_cell_setting", value, found);
    return found ? value.substr(0, 64) : std::string();
  }
  if (k != "wave") return {};
  std::size_t next = lines.size();
  Find_Cif_Value(lines, "_diffrn_radiation_wavelength", value, found, &next);
  if (found) return value.substr(0, 64);
  // The loop form: the item name, then a row whose first item is the value.
  if (next >= lines.size()) return {};
  const std::string id = vdl::strings::Lower_Copy(Left_Trim(lines[next]));
  if (!Starts_With(id, "_diffrn_radiation_wavelength_id") || next + 1 >= lines.size()) return {};
  std::string item;
  if (records::Read_List(lines[next + 1], {records::Target(item, 64)}) != records::Ok) return {};
  return item;
}

namespace {

// The 1-based line whose text, left-adjusted, begins with one of the data
// names (letters blind to case), with the name as written; 0 when none.
std::size_t Line_Of_Item(const std::vector<std::string>& lines, std::initializer_list<std::string_view> names,
                         std::string* written) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Left_Trim(lines[i]);
    const std::string lower = vdl::strings::Lower_Copy(line);
    for (const std::string_view name : names) {
      if (!Starts_With(lower, vdl::strings::Lower_Copy(name))) continue;
      if (written) *written = line.substr(0, std::min(line.find(' '), line.size()));
      return i + 1;
    }
  }
  return 0;
}

std::string Line_Text(std::size_t line) { return "line " + std::to_string(line); }

}  // namespace

Cif_Header Read_Cif_Header(std::string_view file, const std::vector<std::string>& lines) {
  namespace sio = vdl::structure_io;
  Cif_Header h;
  const std::string name = Trim(file);
  std::vector<std::string> clean(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) clean[i] = sio::Clean_Line(lines[i], i == 0);
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  std::array<bool, 6> read{};
  sio::Init_Err_Formats();
  sio::Read_Cif_Cell_Group(clean, static_cast<int32_t>(clean.size()), cell, group, &read);
  const bool group_error = sio::Err_Formats;
  const std::string group_message = Trim(sio::Err_Formats_Mess);
  const bool cell_error = vdl::cell::Err_Cell;
  const std::string cell_message = Trim(vdl::cell::Err_Cell_Mess);

  static constexpr std::array<std::string_view, 6> items = {"_cell_length_a",   "_cell_length_b",
                                                            "_cell_length_c",   "_cell_angle_alpha",
                                                            "_cell_angle_beta", "_cell_angle_gamma"};
  std::vector<std::string> faults;
  for (std::size_t k = 0; k < 6; ++k) {
    if (read[k]) continue;
    const std::size_t at = Line_Of_Item(clean, {items[k]}, nullptr);
    faults.push_back(at == 0 ? std::string(items[k]) + " is missing"
                             : std::string(items[k]) + ", " + Line_Text(at) + ", holds no single number");
  }
  if (!faults.empty()) {
    std::string text = "File " + name + ": the cell is not taken:";
    for (const auto& f : faults) text += "\r\n  " + f;
    Messages.push_back({Box::Warning, text});
  } else if (cell_error) {
    Messages.push_back({Box::Warning, "File " + name +
                                          ": the cell of _cell_length_a ... _cell_angle_gamma (" +
                                          Line_Text(Line_Of_Item(clean, {items[0]}, nullptr)) +
                                          ") is not taken: " + cell_message});
  } else {
    h.cell_read = true;
    for (std::size_t k = 0; k < 3; ++k) {
      h.cell[k] = cell.Cell_Lengths[k];
      h.cell[k + 3] = cell.Cell_Angles[k];
    }
  }

  if (!group_error) {
    h.crystal_system = Trim(group.Crystal_System);
  } else {
    std::string item;
    const std::size_t at = Line_Of_Item(
        clean,
        {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt", "_symmetry_space_group_name_Hall",
         "_space_group_name_Hall", "_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"},
        &item);
    // A CIF of reflections may hold no symmetry at all: the cell setting
    // then names the system, and nothing is wrong.
    std::string why = group_message;
    if (why.rfind("=>", 0) == 0) why = Left_Trim(why.substr(2));
    if (at > 0)
      Messages.push_back(
          {Box::Warning, "File " + name + ", " + Line_Text(at) + ", " + item + ": no space group: " + why});
  }
  h.cell_setting = Get_Cif_Value(clean, "symmetry");
  h.wave = Get_Cif_Value(clean, "wave");
  return h;
}

namespace {

// The data names of the reflection loop of a CIF, in the order h, k, l, the
// intensity and its sigma.
constexpr std::array<std::string_view, 5> Reflection_Names = {
    "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas", "_refln_F_squared_sigma"};

// The reflections of a CIF (the CIF layout) into refl: the rows of the loop
// that holds _refln_F_squared_sigma, each value taken by its data name
// wherever the file puts the names and the values (other columns, the
// direction cosines of a diffractometer's loop among them, passed over),
// up to a row 0 0 0. A loop that does not read, a loop without one of the
// five names, and a value that is no number of its kind (an index no whole
// number) are refused naming the file and the line (false, said).
bool Read_Cif_Reflections(const std::vector<std::string>& lines, Reflections& refl) {
  namespace sio = vdl::structure_io;
  const std::string file = Trim(Settings.Hkl_File);
  std::vector<std::string> clean(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) clean[i] = sio::Clean_Line(lines[i], i == 0);
  sio::Cif_Loop loop;
  std::string why;
  const auto refuse = [](const std::string& text) {
    Messages.push_back({Box::Error, text});
    return false;
  };
  if (!sio::Read_Cif_Loop(clean, static_cast<int32_t>(clean.size()), Reflection_Names[4], loop, why,
                          std::nullopt, file))
    return why.empty() ? refuse(" => " + file + ": no loop of the reflections (" +
                                std::string(Reflection_Names[4]) + ")")
                       : refuse(why);
  std::array<int32_t, 5> column{};
  for (std::size_t k = 0; k < Reflection_Names.size(); ++k) {
    column[k] = loop.Column(vdl::strings::Lower_Copy(Reflection_Names[k]));
    if (column[k] < 0)
      return refuse(" => " + file + ", line " + std::to_string(loop.line) +
                    ": the loop of the reflections has no " + std::string(Reflection_Names[k]));
  }
  for (std::size_t r = 0; r < loop.rows.size(); ++r) {
    const std::vector<std::string>& row = loop.rows[r];
    const std::string where = " => " + file + ", line " + std::to_string(loop.row_lines[r]) + ": ";
    std::array<int32_t, 3> hkl{};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string& v = row[static_cast<std::size_t>(column[k])];
      if (!vdl::strings::Read_One_Value(v, records::Target(hkl[k])))
        return refuse(where + std::string(Reflection_Names[k]) + " '" + v + "' is no whole number");
    }
    std::array<float, 2> x{};
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string& v = row[static_cast<std::size_t>(column[k + 3])];
      float sigma = 0.0f;
      if (!sio::Read_Cif_Number(v, x[k], sigma))
        return refuse(where + std::string(Reflection_Names[k + 3]) + " '" + v + "' is no number");
    }
    if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) break;
    refl.hkl.push_back(hkl);
    refl.intensity.push_back(x[0]);
    refl.sigma.push_back(x[1]);
    refl.two_theta.push_back(0.0f);
    refl.fwhm.push_back(0.0f);
    refl.good.push_back(0);
    refl.Imax = std::max(refl.Imax, x[0]);
  }
  return true;
}

}  // namespace

bool Read_Reflections(const std::vector<std::string>& lines, Reflections& refl) {
  refl = Reflections{};
  auto keep = [&](int32_t h, int32_t k, int32_t l, float in, float sg, float tt = 0, float fw = 0) {
    refl.hkl.push_back({h, k, l});
    refl.intensity.push_back(in);
    refl.sigma.push_back(sg);
    refl.two_theta.push_back(tt);
    refl.fwhm.push_back(fw);
    refl.good.push_back(0);
  };
  // The line at (0-based) that does not read: false when it is a reflection
  // written wrongly (said), true when it ends the list.
  auto ends_list = [&](std::size_t at, const vdl::strings::Values_Read* free,
                       const std::function<bool(const std::string&)>& reads) {
    const std::string why = vdl::strings::List_Line_Refusal(Trim(Settings.Hkl_File), lines, at, free,
                                                            "the reflection", reads);
    if (why.empty()) return true;
    Messages.push_back({Box::Error, why});
    return false;
  };
  if (Settings.Powder) {
    if (!lines.empty()) Settings.Title = Trim(Columns(lines[0], 1, 80));
    int32_t n = 0;
    if (lines.size() < 2 || records::Read_List(lines[1], {n}) != records::Ok) {
      Messages.push_back(
          {Box::Error, "Error reading the number of reflections in file " + Trim(Settings.Hkl_File)});
      return false;
    }
    if (n < 5) {
      Messages.push_back(
          {Box::Error, "The number of reflections read " + Format("(i2)", {n}) + " is too low!"});
      return false;
    }
    for (int32_t j = 0; j < n; ++j) {
      int32_t h = 0, k = 0, l = 0, unused = 0;
      float in = 0, sg = 0, tt = 0, fw = 0;
      const std::size_t at = static_cast<std::size_t>(j) + 2;
      vdl::strings::Values_Read r;
      r.status = records::End_Of_File;
      if (at < lines.size()) r = vdl::strings::Read_Line_Values(lines[at], {h, k, l, unused, in, sg, tt, fw});
      refl.Imax = std::max(refl.Imax, in);
      if (r.status != records::Ok || vdl::strings::Decimal_Comma_Word(lines[at]) > 0) {
        if (at < lines.size() && !ends_list(at, &r, [](const std::string& line) {
              int32_t i[4];
              float x[4];
              return vdl::strings::Read_Line_Values(line, {i[0], i[1], i[2], i[3], x[0], x[1], x[2], x[3]})
                         .status == records::Ok;
            }))
          return false;
        break;
      }
      if (tt > Settings.Max_Angle + Settings.N_Fwhm * fw) break;
      keep(h, k, l, in, sg, tt, fw);
    }
    return true;
  }
  if (Settings.Layout == 2) return Read_Cif_Reflections(lines, refl);
  const char* format = "(3i4,2f8.2)";
  // Each number as written in its columns: "1,5", a blank among digits,
  // nan, a word are no reflection's (the field told in fault).
  records::Field_Fault fault;
  auto fixed_read = [&](const std::string& line, int32_t& h, int32_t& k, int32_t& l, float& in, float& sg) {
    return records::Read_Formatted_As_Written(format, line, {h, k, l, in, sg}, fault) == records::Ok;
  };
  auto fixed_reads = [&](const std::string& line) {
    int32_t i[3];
    float x[2];
    return fixed_read(line, i[0], i[1], i[2], x[0], x[1]);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int32_t h = 0, k = 0, l = 0;
    float in = 0, sg = 0;
    if (Settings.Layout == 1) {
      const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(lines[i], {h, k, l, in, sg});
      if (r.status != records::Ok || vdl::strings::Decimal_Comma_Word(lines[i]) > 0) {
        if (!ends_list(i, &r, [](const std::string& line) {
              int32_t n[3];
              float x[2];
              return vdl::strings::Read_Line_Values(line, {n[0], n[1], n[2], x[0], x[1]}).status ==
                     records::Ok;
            }))
          return false;
        break;
      }
    } else {
      // A blank line reads as zeros in fixed columns: it is no reflection
      // 0 0 0, but the list's end or a blank before more reflections.
      const bool blank = lines[i].find_first_not_of(" \t\r") == std::string::npos;
      if (blank || !fixed_read(lines[i], h, k, l, in, sg)) {
        const records::Field_Fault at = fault;
        const std::string why = vdl::strings::List_Line_Refusal(Trim(Settings.Hkl_File), lines, i, at,
                                                                "the reflection", fixed_reads);
        if (!why.empty()) {
          Messages.push_back({Box::Error, why});
          return false;
        }
        break;
      }
    }
    keep(h, k, l, in, sg);
    refl.Imax = std::max(refl.Imax, in);
  }
  return true;
}

namespace {

// The banner and the conditions of the run, on the screen and in the report.
void Write_Headings(int unit, const std::string& file, const std::string& system_name) {
  auto report = [&](std::string_view text) { records::Write_Record(unit, text); };
  const std::string dash = "   " + std::string(71, '-') + " ";
  const std::vector<std::string> banner = {
      dash,
      Pad("     PROGRAM ABSENTIA: attempt to select the possible space groups from ", 75),
      "                          an experimental Powder Diffraction Pattern       ",
      "                          or a single crystal list of structure factors    ",
      dash,
      Pad("     Author: Quandrel Suite developers (version 0.01, based on Vardelo)", 75),
      dash};
  std::vector<std::string> conditions = {
      "                Input hkl-file      : " + file, "                Crystal System      : " + system_name,
      std::string("                Check centred cells?: ") + Settings.Centring};
  if (Settings.Powder) {
    conditions.push_back(Format("(a,f8.4)", {"                Maximum angle       : ", Settings.Max_Angle}));
    conditions.push_back(Format("(a,f8.4)", {"                Number of FWHMs     : ", Settings.N_Fwhm}));
  }
  conditions.push_back(Format("(a,f8.2)", {"                Threshold in %      : ", Settings.Threshold}));

  Screen_Line("    ");
  for (const auto& b : banner) Screen_Line(b);
  Screen_Line("    ");
  Screen_Line("   Conditions: ");
  for (const auto& c : conditions) Screen_Line(c);
  Screen_Line("    ");
  Screen_Line(" => Title of the hkl file: " + Trim(Settings.Title));
  Screen_Line("    ");

  for (const auto& b : banner) report(b);
  report("    ");
  report("   Conditions: ");
  for (const auto& c : conditions) report(c);
  report("    ");
  report(" => Title of the hkl file: " + Trim(Settings.Title));
  report("");
  report(" => List of read reflections:");
  report("");
}

// Marks the good reflections (powder: resolved from their neighbours;
// single crystal: above N_Sigma sigma) and lists them in the report;
// returns their count.
int32_t Mark_Good_Reflections(int unit, Reflections& refl) {
  auto report = [&](std::string_view text) { records::Write_Record(unit, text); };
  const std::size_t n = refl.size();
  int32_t good_count = 0;
  if (Settings.Powder) {
    report("       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
    auto row = [&](std::size_t j) {
      report(Format("(a,3i4,4f12.4,i4)",
                    {"    ", refl.hkl[j][0], refl.hkl[j][1], refl.hkl[j][2], refl.intensity[j], refl.sigma[j],
                     refl.two_theta[j], refl.fwhm[j], static_cast<int32_t>(refl.good[j])}));
    };
    if (n > 0) {
      row(0);
      good_count = 1;
    }
    for (std::size_t j = 1; j + 1 < n; ++j) {
      const float w = (refl.fwhm[j - 1] + refl.fwhm[j] + refl.fwhm[j + 1]) * Settings.N_Fwhm / 3.0f;
      if (refl.two_theta[j] - w > refl.two_theta[j - 1] && refl.two_theta[j + 1] - w > refl.two_theta[j]) {
        refl.good[j] = 1;
        ++good_count;
      }
      row(j);
    }
  } else {
    report("       h   k   l   Intensity       Sigma    Goodness(1: good) ");
    for (std::size_t j = 0; j < n; ++j) {
      if (Settings.N_Sigma * refl.sigma[j] < refl.intensity[j]) {
        refl.good[j] = 1;
        ++good_count;
      }
      report(Format("(a,3i4,2f12.4,i4)",
                    {"    ", refl.hkl[j][0], refl.hkl[j][1], refl.hkl[j][2], refl.intensity[j], refl.sigma[j],
                     static_cast<int32_t>(refl.good[j])}));
    }
  }
  return good_count;
}

// A setting of the table that the reflections allow: its row, the count of
// its absent reflections found weak, and (powder) its reflection positions.
struct Accepted {
  int32_t row, count, positions;
};

// The group comes from the whole Hall symbol: those of P 32 1 2 and
// P 64 2 2 fill all 16 characters, and their origin shift cut at 15 is
// no symbol. Only the printed column holds 15.
void Build_Group(int32_t row, vdl::symmetry::Space_Group& group) {
  vdl::symmetry::Init_Err_Symmetry();
  const std::string& hall = sgt::Settings_Table[static_cast<std::size_t>(row - 1)].Hall_Symbol;
  vdl::symmetry::Set_SpaceGroup(Trim(hall), group, std::nullopt, std::nullopt, "HAL");
}

// The settings of rows first to last, one per space-group number, whose
// absent reflections are all below the threshold.
std::vector<Accepted> Test_Space_Groups(const Reflections& refl, int32_t first, int32_t last,
                                        float threshold) {
  const std::size_t n = refl.size();
  std::vector<Accepted> accepted;
  for (int32_t r = first; r <= last; ++r) {
    const auto& setting = sgt::Settings_Table[static_cast<std::size_t>(r - 1)];
    if (std::any_of(accepted.begin(), accepted.end(), [&](const Accepted& a) {
          return sgt::Settings_Table[static_cast<std::size_t>(a.row - 1)].Number == setting.Number;
        }))
      continue;
    const std::string hm = Left_Trim(setting.HM_Symbol);
    if (!hm.empty() && hm.front() != 'P' && !Settings.Centred_Test) continue;
    vdl::symmetry::Space_Group group;
    Build_Group(r, group);
    int32_t c = 0;
    bool rejected = false;
    for (std::size_t j = 0; j < n && !rejected; ++j) {
      if (Settings.Powder && refl.good[j] != 1) continue;
      if (!vdl::reflections::Is_Hkl_Absent(refl.hkl[j], group)) continue;
      const float in = refl.intensity[j];
      if (Settings.Powder) {
        if (in > threshold)
          rejected = true;
        else if (threshold > in)
          ++c;
      } else {
        if (refl.good[j] == 0 || threshold > in) ++c;
        if (in > threshold && refl.good[j] == 1) rejected = true;
      }
    }
    if (!rejected) accepted.push_back({r, c, 0});
  }
  return accepted;
}

// The order in which the accepted groups are listed: powder by the merit
// of their reflection positions up to the maximum angle (merit filled),
// single crystal by their count of absences, most first.
std::vector<int32_t> Rank_Groups(std::vector<Accepted>& accepted, const vdl::cell::Cell_Type& cell,
                                 std::vector<float>& merit) {
  std::vector<int32_t> index(accepted.size());
  std::vector<int32_t> keys(accepted.size());
  std::vector<int32_t> order;
  merit.assign(accepted.size(), 0.0f);
  if (Settings.Powder) {
    const float smax = vdl::numerics::Sind_sp(Settings.Max_Angle * 0.5f) / Settings.Lambda;
    int32_t pmax = 0;
    for (std::size_t g = 0; g < accepted.size(); ++g) {
      vdl::symmetry::Space_Group group;
      Build_Group(accepted[g].row, group);
      const int32_t size = vdl::reflections::Get_Num_Refl_Estimate(smax + 0.1f, cell.Direct_Volume,
                                                                   std::nullopt, group.General_Multiplicity);
      std::vector<vdl::reflections::Reflection_Basic> list(static_cast<std::size_t>(std::max(size, 1)));
      int32_t count = 0;
      vdl::reflections::Gen_Unique_Hkl_Sorted(cell, group, true, 0.01f, smax, "s", count, list);
      int32_t p = 1;
      for (int32_t i = 1; i < count; ++i)
        if (std::fabs(list[static_cast<std::size_t>(i)].Stl - list[static_cast<std::size_t>(i - 1)].Stl) >=
            1.0e-4f)
          ++p;
      accepted[g].positions = p;
      keys[g] = p;
      pmax = std::max(pmax, p);
    }
    vdl::numerics::SORT_I(keys, static_cast<int32_t>(keys.size()), index);
    for (std::size_t g = 0; g < accepted.size(); ++g)
      merit[g] = static_cast<float>(pmax) / static_cast<float>(keys[g]);
    for (std::size_t i = 0; i < index.size(); ++i) order.push_back(index[i] - 1);
  } else {
    for (std::size_t g = 0; g < accepted.size(); ++g) keys[g] = accepted[g].count;
    vdl::numerics::SORT_I(keys, static_cast<int32_t>(keys.size()), index);
    for (std::size_t i = index.size(); i-- > 0;) order.push_back(index[i] - 1);
  }
  return order;
}

// The table of the possible groups in their order, on the screen and in the
// report; each is kept in Ranked.
void Write_Possible_Groups(int unit, std::vector<Accepted>& accepted, const vdl::cell::Cell_Type& cell) {
  auto report = [&](std::string_view text) { records::Write_Record(unit, text); };
  const std::string t1 = "     " + std::string(69, '-');
  const std::string t2 = Settings.Powder
                             ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit "
                             : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences";
  for (const auto& t : {t1, t2, t1}) {
    Screen_Line(t);
    report(t);
  }
  std::vector<float> merit;
  const std::vector<int32_t> order = Rank_Groups(accepted, cell, merit);
  for (const int32_t g : order) {
    const auto& a = accepted[static_cast<std::size_t>(g)];
    const auto& setting = sgt::Settings_Table[static_cast<std::size_t>(a.row - 1)];
    const std::string hm = Pad(setting.HM_Symbol, 12);
    const std::string hm_shown = hm.substr(0, 1) + vdl::strings::Lower_Copy(hm.substr(1));
    const std::string hall = Pad(setting.Hall_Symbol, 15);
    const std::string text = Settings.Powder
                                 ? Format("(i10,4a,f8.2)",
                                          {setting.Number, std::string(19, ' '), hm_shown,
                                           std::string(10, ' '), hall, merit[static_cast<std::size_t>(g)]})
                                 : Format("(i10,4a,i8)", {setting.Number, std::string(19, ' '), hm_shown,
                                                          std::string(10, ' '), hall, a.count});
    Screen_Line(text);
    report(text);
    Ranked.push_back({a.row, a.count, merit[static_cast<std::size_t>(g)]});
  }
}

// Closes the report: false, with its error box, when it could not be
// written whole (a full disk); its old content then stays.
bool Close_Report(int unit) {
  (void)records::Close(unit);
  const std::vector<std::string> failed = records::Write_Failures(true);
  for (const std::string& f : failed) Messages.push_back({Box::Error, records::Write_Failure_Text(f)});
  if (failed.empty()) return true;
  Report_Failed = true;
  return false;
}

}  // namespace

int32_t Select_Space_Groups() {
  // The report is no file the selection reads: not its job, its reflections
  // nor its script.
  const records::Calculation_Guard guard({Settings.Input_File});
  Ranked.clear();
  // The report is written beside the data under the job code: a code that
  // would name a file elsewhere is refused.
  const std::string code = Trim(Settings.Code);
  if (code.empty() || code.find('/') != std::string::npos || code.find('\\') != std::string::npos ||
      code.find("..") != std::string::npos) {
    Messages.push_back({Box::Error, "The job code \"" + code +
                                        "\" cannot name the report: give a name without a folder or \"..\""});
    return -1;
  }
  std::string file = Settings.Hkl_File;
  if (!Settings.Cif && vdl::strings::Split_File_Name(file).extension.empty()) file += ".hkl";
  if (!records::File_Exists(file)) {
    Messages.push_back({Box::Error, "Sorry, not found the reflection file " + file});
    return -1;
  }
  vdl::cell::Cell_Type cell;
  if (Settings.Powder) {
    // The merit counts reflection positions up to the maximum angle: it
    // needs a wavelength and a cell.
    vdl::cell::Init_Err_Cell();
    vdl::cell::Set_Crystal_Cell({Settings.Cell[0], Settings.Cell[1], Settings.Cell[2]},
                                {Settings.Cell[3], Settings.Cell[4], Settings.Cell[5]}, cell);
    if (!(Settings.Lambda > 0.0f) || vdl::cell::Err_Cell || !(cell.Direct_Volume > 0.0f)) {
      Messages.push_back(
          {Box::Error,
           "The powder merit needs a positive wavelength and a valid cell: give Lambda and the "
           "six cell parameters"});
      return -1;
    }
  }
  // A reflection file that cannot be read whole (a pipe, a device, a
  // folder, a line without end) gives no report.
  std::vector<std::string> lines;
  if (std::string reason; !Read_Lines(file, lines, &reason)) {
    Messages.push_back({Box::Error, "The reflection file " + file + " cannot be read" +
                                        (reason.empty() ? "" : ": " + reason)});
    return -1;
  }
  // The report is opened once its reflections are read: a run that stops
  // on them leaves the last one as it was.
  Reflections refl;
  if (!Read_Reflections(lines, refl)) return -1;
  if (refl.size() == 0) {
    Messages.push_back({Box::Error, "The reflection file " + file + " holds no reflection" +
                                        (std::all_of(lines.begin(), lines.end(),
                                                     [](const std::string& l) { return Trim(l).empty(); })
                                             ? ": it is empty"
                                             : "")});
    return -1;
  }
  const int unit = vdl::strings::Get_Free_Unit();
  if (unit < 0 ||
      records::Open(unit, code + ".spg", {records::Open_Status::Replace, records::Open_Action::Write}) !=
          records::Ok) {
    Messages.push_back(
        {Box::Error, "The report " + code + ".spg cannot be written: " +
                         (unit < 0 ? std::string("no unit is free") : records::Open_Failure_Reason())});
    Report_Failed = true;
    return -1;
  }
  auto report = [&](std::string_view text) { records::Write_Record(unit, text); };
  const System_Range* range = nullptr;
  for (const auto& r : System_Ranges)
    if (r.letter == Settings.System) range = &r;
  const std::string system_name = Pad(range ? range->name : "", 12);
  if (refl.size() > 0) refl.good[0] = 1;

  Write_Headings(unit, file, system_name);
  const int32_t good_count = Mark_Good_Reflections(unit, refl);
  if (good_count < 5) {
    // Reported, and the dialog stays for another try.
    Messages.push_back(
        {Box::Note, "Too few GOOD reflections! \r\n" +
                        (Settings.Powder ? Format("(a,f8.4)", {"... diminish de value of DFW, now DFW= ",
                                                               Settings.N_Fwhm})
                                         : std::string("Humm..., re-measure your crystal! "))});
    // No selection was made: the last report stays.
    (void)records::Close(unit, true);
    return -1;
  }

  const float threshold = (refl.Imax * 0.01f) * Settings.Threshold;
  Settings.Threshold = threshold;
  const int32_t first = range ? range->first : 1, last = range ? range->last : 0;
  std::vector<Accepted> accepted = Test_Space_Groups(refl, first, last, threshold);

  const int32_t tested = last - first + 1;
  const int32_t total = static_cast<int32_t>(accepted.size());
  const std::vector<std::string> counts = {
      Format("(a,i5)", {" => Number of good reflections  : ", good_count}),
      Format("(a,f12.4)", {"    Maximum intensity           : ", refl.Imax}),
      Format("(a,f12.4)", {"    Minimum (for observed)      : ", threshold}),
      Format("(a,i3)", {"    Number of Space Group tested: ", tested})};
  const std::string list_line = Format(
      "(a,i3,a)", {" => LIST OF POSSIBLE SPACE GROUPS, a total of ", total, " groups are possible"});
  Screen_Line("   ");
  for (const auto& c : counts) Screen_Line(c);
  Screen_Line("   ");
  Screen_Line("   ");
  Screen_Line(list_line);
  report("");
  for (const auto& c : counts) report(c);
  report("");
  report(list_line);
  Write_Possible_Groups(unit, accepted, cell);
  return Close_Report(unit) ? total : -1;
}

}  // namespace absentia::model
