// The job file: the structure part through the library's VDF reader, the
// visualiser's keywords, and the side files of reflections, spots, angles
// and electron-diffraction planes.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "orbilat/job/internal.hpp"
#include "orbilat/job/job.hpp"
#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/structure_factors/single_factors.hpp"
#include "vdl/structure_factors/state.hpp"
#include "vdl/structure_factors/tables.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace orbilat::job {

namespace {

namespace fs = std::filesystem;

using detail::Lower;
using detail::Trim;

// The numbers of a free-format text (blanks or commas between them) before
// a "!" comment, or the value that is not a number and its field (1-based),
// the count then 0.
struct Line_Numbers {
  std::array<float, 20> reals{};
  int32_t count = 0;
  std::size_t bad_field = 0;
  std::string bad_value;
};

Line_Numbers Numbers(std::string_view text) {
  // The comment begins at the first "!", glued to a value or not.
  text = text.substr(0, std::min(vdl::strings::Comment_Start(text, "!"), text.size()));
  Line_Numbers n;
  // Digits with one comma between them are a decimal comma, not two values.
  if (const std::size_t at = vdl::strings::Decimal_Comma_Word(text); at > 0) {
    n.bad_field = static_cast<std::size_t>(Numbers(text.substr(0, at - 1)).count) + 1;
    n.bad_value = std::string(text.substr(at - 1, text.find_first_of(" \t", at - 1) - (at - 1)));
    return n;
  }
  std::string t(text);
  std::replace(t.begin(), t.end(), ',', ' ');
  std::array<int32_t, 20> ints{};
  vdl::strings::GETNUM(t, n.reals, ints, n.count);
  if (vdl::strings::Err_Strings) {
    n.bad_field = static_cast<std::size_t>(n.count) + 1;
    n.bad_value = vdl::strings::Failed_Word(t, n.count);
    n.count = 0;
  }
  return n;
}

// The message of a value of a file's line that is not a number.
std::string Not_A_Number(std::string_view file, std::size_t line, std::string_view what,
                         const Line_Numbers& n) {
  return std::string(file) + ", line " + std::to_string(line) + ": " +
         vdl::strings::Not_A_Number(what, n.bad_field, n.bad_value);
}

// The numbers of line i (0-based) of a side file, or false with the value
// that is not a number named.
bool Side_Numbers(Job_Data& job, const std::string& name, std::size_t i, std::string_view line,
                  std::string_view what, Line_Numbers& numbers) {
  numbers = Numbers(line);
  if (numbers.bad_field == 0) return true;
  Error_Message(job, Not_A_Number(name, i + 1, what, numbers));
  return false;
}

// A keyword line: its 1-based number (0 when absent), the text after the
// word the key begins, and its numbers.
struct Key_Hit {
  int32_t line = 0;
  std::string text;
  Line_Numbers numbers;
};

Key_Hit Find_Key(const std::vector<std::string>& lines, std::string_view key, int32_t from = 1) {
  Key_Hit hit;
  const std::string k = Lower(std::string(key));
  for (auto i = static_cast<std::size_t>(std::max(from, 1) - 1); i < lines.size(); ++i) {
    const std::string t = Trim(lines[i]);
    if (t.empty() || t[0] == '!') continue;
    const std::string low = Lower(lines[i]);
    const auto at = low.find(k);
    if (at == std::string::npos) continue;
    hit.line = static_cast<int32_t>(i + 1);
    const auto end = lines[i].find(' ', at);
    hit.text = end == std::string::npos ? std::string() : Trim(std::string_view(lines[i]).substr(end));
    hit.numbers = Numbers(hit.text);
    return hit;
  }
  return hit;
}

// Whether the numbers of a keyword's line read: a value that is not a
// number, or more values than the keyword takes (most, 0 for any), is
// refused naming the line.
bool Numbers_Read(Job_Data& job, const Key_Hit& hit, std::string_view keyword, int32_t most = 0) {
  const std::size_t line = static_cast<std::size_t>(hit.line);
  if (hit.numbers.bad_field > 0) {
    Error_Message(job, Not_A_Number(job.input_file, line, keyword, hit.numbers));
    return false;
  }
  if (most > 0 && hit.numbers.count > most) {
    Error_Message(job, job.input_file + ", line " + std::to_string(line) + ": " +
                           vdl::strings::Too_Many_Values(keyword, static_cast<std::size_t>(most)));
    return false;
  }
  return true;
}

// The file name of a keyword, blank when absent: its first word.
std::string Key_File(const std::vector<std::string>& lines, std::string_view key) {
  const Key_Hit hit = Find_Key(lines, key);
  if (hit.line == 0) return {};
  return hit.text.substr(0, hit.text.find(' '));
}

// A side file's path in the job's folder, or empty (with the error shown)
// for a name that would leave it.
std::string Side_Path(Job_Data& job, const std::string& name) {
  const fs::path p(name);
  bool leaves = p.is_absolute() || p.has_root_name();
  for (const auto& part : p)
    if (part == "..") leaves = true;
  if (leaves) {
    Error_Message(job, job.input_file + ": the side file " + name + " is not in the job's folder");
    return {};
  }
  return (fs::path(job.input_file).parent_path() / p).string();
}

// The lines of a side file, or false with the error shown.
bool Side_Lines(Job_Data& job, const std::string& name, std::string_view missing,
                std::vector<std::string>& out) {
  const std::string path = Side_Path(job, name);
  if (path.empty()) return false;
  if (!records::File_Exists(path)) {
    Error_Message(job, missing);
    return false;
  }
  vdl::structure_io::File_Lines fl;
  vdl::structure_io::Read_File_Lines(path, fl);
  if (fl.N_Lines <= 0) {
    Error_Message(job, "No lines could be read for " + name);
    return false;
  }
  out.assign(fl.Lines.begin(), fl.Lines.begin() + fl.N_Lines);
  return true;
}

constexpr std::string_view Not_Found = "Reflection file not found. Please check it!";

bool Read_Reflections(Job_Data& job, const std::vector<std::string>& lines, int32_t& last_count) {
  const std::string name = Key_File(lines, "HKLFIL");
  last_count = 0;
  if (name.empty()) return true;
  std::vector<std::string> rl;
  if (!Side_Lines(job, name, Not_Found, rl)) return false;
  auto& list = job.reflections;
  vdl::reflections::Allocate_Reflection_List(list, static_cast<int32_t>(rl.size()));
  list.Num_Refl = static_cast<int32_t>(rl.size());
  for (std::size_t i = 0; i < rl.size(); ++i) {
    Line_Numbers numbers;
    if (!Side_Numbers(job, name, i, rl[i], "the reflection", numbers)) return false;
    const auto& v = numbers.reals;
    const int32_t n = numbers.count;
    auto& r = list.Refl[i];
    r = vdl::reflections::Reflection{};
    if (n == 5 || n == 6) {
      for (std::size_t k = 0; k < 3; ++k) r.Hkl[k] = static_cast<int32_t>(std::lround(v[k]));
      r.Fobs = v[3];
      r.Fcalc = n == 6 ? v[4] : 0.0f;
      r.SFobs = n == 6 ? v[5] : v[4];
    }
    r.Stl = vdl::reflections::Get_Hkl_S(r.Hkl, job.cells[0]);
    last_count = n;
  }
  return true;
}

void Structure_Factors(Job_Data& job, bool from_file) {
  if (job.atoms.N_Atoms < 1) return;
  vdl::structure_factors::Init_Err_Structure_Factors();
  const std::string code = Radiation_Code(job.radiation);
  if (from_file) {
    vdl::structure_factors::Setup_Single_SF_Tables(
        job.atoms, code, code == "XRA" ? std::optional<float>(job.lambda) : std::nullopt);
    for (int32_t i = 0; i < job.reflections.Num_Refl; ++i) {
      auto& r = job.reflections.Refl[static_cast<std::size_t>(i)];
      float sf2 = 0.0f;
      vdl::structure_factors::Calc_Single_Structure_Factor("S", code, r.Hkl, r.Stl * r.Stl, job.atoms,
                                                           job.spg, sf2);
      r.Fcalc = sf2;
    }
    return;
  }
  int32_t count = 0;
  vdl::reflections::Reflection_List list;
  vdl::reflections::Gen_Reflection_List_Range(job.cells[0], job.spg, 1.0e-4f, 1.0f / job.d_min, count, list);
  list.Num_Refl = count;
  const auto wave = code == "XRA" ? std::optional<float>(job.lambda) : std::nullopt;
  vdl::structure_factors::Setup_Structure_Factor_Tables(list, job.atoms, job.spg, code, wave);
  vdl::structure_factors::Calc_List_Structure_Factors(job.atoms, job.spg, list, code, wave);
  if (vdl::structure_factors::Err_Structure_Factors)
    Console(" => Structure factors: " + vdl::structure_factors::Err_Structure_Factors_Mess);
  job.reflections = std::move(list);
}

bool Read_Spots(Job_Data& job, const std::vector<std::string>& lines) {
  const std::string name = Key_File(lines, "REFFIL");
  if (name.empty()) return true;
  std::vector<std::string> sl;
  if (!Side_Lines(job, name, Not_Found, sl)) return false;
  job.spots.clear();
  for (std::size_t i = 0; i < sl.size(); ++i) {
    Line_Numbers numbers;
    if (!Side_Numbers(job, name, i, sl[i], "the spot", numbers)) return false;
    const auto& v = numbers.reals;
    if (numbers.count == 4) job.spots.push_back({{v[0], v[1], v[2]}, v[3]});
  }
  if (job.spots.empty()) {
    Error_Message(job, "No valid reflections information could be read for " + name);
    return false;
  }
  return true;
}

bool Read_Angles(Job_Data& job, const std::vector<std::string>& lines) {
  const std::string name = Key_File(lines, "ANGFIL");
  if (name.empty()) return true;
  std::vector<std::string> al;
  if (!Side_Lines(job, name, Not_Found, al)) return false;
  job.angles.assign(al.size(), Angle_Record{});
  static constexpr std::array<int32_t, 5> Count = {3, 4, 6, 3, 5};
  static constexpr std::array<std::string_view, 5> Name = {"bisecting geometry", "4C+0D", "4C+2D", "NB+0D",
                                                           "NB+2D"};
  if (job.geometry == 5) {
    job.angles_read = true;
    return true;
  }
  if (job.geometry < 0 || job.geometry > 5) {
    Error_Message(job, "Diffractometer Geometry not known!");
    return false;
  }
  const auto g = static_cast<std::size_t>(job.geometry);
  for (std::size_t i = 0; i < al.size(); ++i) {
    Line_Numbers numbers;
    if (!Side_Numbers(job, name, i, al[i], "the angles", numbers)) return false;
    const auto& v = numbers.reals;
    if (numbers.count != Count[g]) {
      Error_Message(job, "Error reading the angles for (" + std::string(Name[g]) + ")");
      return false;
    }
    Angle_Record& a = job.angles[i];
    switch (g) {
      case 0: a.omega = v[0], a.chi = v[1], a.phi = v[2]; break;
      case 1: a.gamma = v[0], a.omega = v[1], a.chi = v[2], a.phi = v[3]; break;
      case 2:
        a.gamma = v[0], a.omega = v[1], a.chi = v[2], a.phi = v[3], a.det_x = v[4], a.det_z = v[5];
        break;
      case 3: a.gamma = v[0], a.nu = v[1], a.omega = v[2]; break;
      default: a.gamma = v[0], a.nu = v[1], a.omega = v[2], a.det_x = v[3], a.det_z = v[4]; break;
    }
  }
  job.angles_read = true;
  return true;
}

bool Read_ED_File(Job_Data& job, const std::vector<std::string>& lines) {
  const std::string name = Key_File(lines, "ELDFIL");
  if (name.empty()) return true;
  const std::string path = Side_Path(job, name);
  if (path.empty()) return false;
  if (!records::File_Exists(path)) {
    Error_Message(job, "Electron diffraction file not found. Please check it!");
    return false;
  }
  vdl::structure_io::File_Lines fl;
  vdl::structure_io::Read_File_Lines(path, fl);
  std::string error;
  const std::vector<std::string> el(fl.Lines.begin(), fl.Lines.begin() + std::max(fl.N_Lines, 0));
  if (!Read_ED_Block(el, name, job, error)) {
    Error_Message(job, error);
    return false;
  }
  List_ED_Planes(job);
  job.ed_read = true;
  job.geometry = 5;
  return true;
}

}  // namespace

std::string Radiation_Code(std::string_view radiation) {
  const std::string r = Lower(std::string(radiation));
  if (r.find("neu") != std::string::npos) return "NUC";
  if (r.find("elec") != std::string::npos) return "ELE";
  return "XRA";
}

std::span<const std::string_view> Job_File_Keywords() {
  static constexpr std::string_view Keywords[] = {"TITLE",   "CELL",   "RADIATION", "D_MIN",  "DMIN",
                                                  "WAVE",    "LAMBDA", "HKLFIL",    "REFFIL", "DETSAMP",
                                                  "DIFGEOM", "ELDFIL", "ANGFIL"};
  return Keywords;
}

namespace {

// The resolution d_min (D_MIN or DMIN, 1 A by default) and d_max; false
// with the error said when it does not read or gives no finite results.
bool Read_D_Min(Job_Data& job, const std::vector<std::string>& lines) {
  job.d_max = 50.0f;
  job.d_min = 1.0f;
  Key_Hit dmin = Find_Key(lines, "D_MIN");
  if (dmin.line == 0) dmin = Find_Key(lines, "DMIN");
  if (dmin.line != 0) {
    if (!Numbers_Read(job, dmin, "D_MIN", 1)) return false;
    if (dmin.numbers.count == 0) {
      Error_Message(job, job.input_file + ", line " + std::to_string(dmin.line) + ": D_MIN takes 1 value");
      return false;
    }
    job.d_min = dmin.numbers.reals[0];
  }
  // A resolution too fine for its inverse to be squared gives no cell.
  if (!(job.d_min >= records::Smallest_Input_Length)) {
    Error_Message(job, job.input_file + ", line " + std::to_string(dmin.line) +
                           ": the resolution d_min must be positive, at least 5.4E-20: field 1, '" +
                           vdl::strings::Failed_Word(dmin.text, 0) + "'");
    return false;
  }
  return true;
}

}  // namespace

void Read_Job_File(Job_Data& job) {
  job.input_error = false;
  job.angles_read = false;
  job.ed_read = false;
  Console("");
  Console("-------------------------------------------------");
  Console("-----  Output screen of the program Orbilat  -----");
  Console("-------------------------------------------------");
  Console("");
  if (Trim(job.input_file).empty()) {
    job.input_error = true;
    return;
  }
  // A file that is not there is said so, not read as an empty job.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(job.input_file, ec)) {
    Error_Message(
        job, job.input_file + (std::filesystem::exists(job.input_file, ec) ? ": not a file that can be read"
                                                                           : ": the file does not exist"));
    return;
  }
  vdl::structure_io::File_Lines fl;
  vdl::structure_io::Read_File_Lines(job.input_file, fl);
  const std::vector<std::string> lines(fl.Lines.begin(), fl.Lines.begin() + std::max(fl.N_Lines, 0));
  vdl::structure_io::Read_Crystal_Structure(job.input_file, job.cells[0], job.spg, job.atoms, "VDF",
                                            std::nullopt, nullptr, &fl);
  // A cell or an atom line that does not read stops the reading, named by
  // the reader with its file, line and field; a job without a space group
  // is read as before, without its symmetry.
  if (vdl::structure_io::Err_Formats &&
      std::string_view(vdl::structure_io::Err_Formats_Mess).find("Space Group symbol") ==
          std::string_view::npos) {
    std::string mess = Trim(vdl::structure_io::Err_Formats_Mess);
    if (mess.rfind("=>", 0) == 0) mess = Trim(mess.substr(2));
    Error_Message(job, mess);
    return;
  }

  // A keyword followed by a character that shows as a blank (a no-break
  // space) is refused naming it, never read as a line without values.
  static constexpr std::array<std::string_view, 15> Keywords = {
      "TITLE",  "CELL",    "SPGR",    "ATOM",   "D_MIN",  "DMIN",   "RADIATION", "WAVE",
      "LAMBDA", "DETSAMP", "DIFGEOM", "ANGFIL", "ELDFIL", "HKLFIL", "REFFIL"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string t = Trim(lines[i]);
    std::string word = t.substr(0, t.find_first_of(" \t"));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!vdl::strings::Glued_Keyword(word, Keywords).empty()) {
      Error_Message(job, job.input_file + ", line " + std::to_string(i + 1) + ": unknown keyword " +
                             vdl::strings::Unknown_Word_Text(word, Keywords));
      return;
    }
  }

  job.title = Find_Key(lines, "TITLE").text;
  job.n_cells = 0;
  for (int32_t from = 1;;) {
    const Key_Hit hit = Find_Key(lines, "CELL", from);
    if (hit.line == 0) break;
    if (!Numbers_Read(job, hit, "CELL")) return;
    if (hit.numbers.count != 6) {
      // A short line (its comment may begin at a "!" glued to a value) is
      // told by the first value it lacks.
      constexpr std::array<std::string_view, 6> Fields = {"a", "b", "c", "alpha", "beta", "gamma"};
      const std::string missing = hit.numbers.count < 6
                                      ? ": the " +
                                            std::string(Fields[static_cast<std::size_t>(hit.numbers.count)]) +
                                            " is missing"
                                      : "";
      Error_Message(job, job.input_file + ", line " + std::to_string(hit.line) +
                             ": The number of items for defining the Cell Parameters is wrong (CELL takes "
                             "a b c alpha beta gamma, the line holds " +
                             std::to_string(hit.numbers.count) + " values" + missing + ")");
      return;
    }
    ++job.n_cells;
    if (job.n_cells >= 2) {
      const auto& v = hit.numbers.reals;
      vdl::cell::Set_Crystal_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]},
                                  job.cells[static_cast<std::size_t>(job.n_cells - 1)]);
    }
    if (hit.line == static_cast<int32_t>(lines.size()) || job.n_cells == 3) break;
    from = hit.line + 1;
  }

  job.radiation = Lower(Find_Key(lines, "RADIATION").text.substr(0, 10));

  if (!Read_D_Min(job, lines)) return;
  for (std::size_t k = 0; k < 3; ++k) {
    job.limits[k] = -1.0f / job.d_min;
    job.limits[k + 3] = 1.0f / job.d_min;
  }

  job.lambda = 1.54056f;
  if (const Key_Hit wave = Find_Key(lines, "WAVE"); wave.line != 0) {
    if (!Numbers_Read(job, wave, "WAVE")) return;
    if (wave.numbers.count > 1) {
      Error_Message(job, "Error reading the Wavelength");
      return;
    }
    if (wave.numbers.count == 1) job.lambda = wave.numbers.reals[0];
  } else if (const Key_Hit lam = Find_Key(lines, "LAMBDA"); lam.line != 0) {
    if (!Numbers_Read(job, lam, "LAMBDA")) return;
    if (lam.numbers.count >= 1) job.lambda = lam.numbers.reals[0];
  }

  int32_t last_count = 0;
  if (!Read_Reflections(job, lines, last_count)) return;
  const bool from_file = job.reflections.Num_Refl > 0 && last_count == 5;
  Structure_Factors(job, from_file);

  if (!Read_Spots(job, lines)) return;

  job.det_distance = 0.0f;
  if (const Key_Hit d = Find_Key(lines, "DETSAMP"); d.line != 0) {
    if (!Numbers_Read(job, d, "DETSAMP")) return;
    if (d.numbers.count != 1) {
      Error_Message(job, "Error reading the Distance between Detector and Sample");
      return;
    }
    job.det_distance = d.numbers.reals[0];
  }
  job.geometry = -1;
  if (const Key_Hit g = Find_Key(lines, "DIFGEOM"); g.line != 0) {
    if (!Numbers_Read(job, g, "DIFGEOM")) return;
    if (g.numbers.count != 1) {
      Error_Message(job, "Error reading the Diffractometer Geometry");
      return;
    }
    job.geometry = static_cast<int32_t>(g.numbers.reals[0]);
  }
  if (!Read_ED_File(job, lines)) return;
  Read_Angles(job, lines);
}

}  // namespace orbilat::job
