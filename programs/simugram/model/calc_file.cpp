// The calculation file: keyword lines over the library's structure lines.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/text_line.hpp"
#include "simugram/model/internal.hpp"
#include "simugram/model/model.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace simugram::model {

namespace {

using vdl::Trim;
using vdl::Trimmed;

constexpr int kUnit = 61;

// The keyword of a line: its first seven characters after upper-casing and
// removal of leading blanks, without trailing blanks.
std::string Keyword_Of(std::string_view line) {
  const std::string up = Trimmed(vdl::strings::Upper_Copy(line), Trim::Leading);
  return Trimmed(std::string_view(up).substr(0, 7), Trim::Trailing);
}

// The line from 1-based column `from` to column 80.
std::string Columns(std::string_view line, std::size_t from) {
  if (line.size() < from) return {};
  return std::string(line.substr(from - 1, 81 - from));
}

// The keywords of numbers: the column their values start in and how many
// they take.
struct Number_Keyword {
  std::string_view key;
  std::size_t column, count;
};
constexpr Number_Keyword Number_Keywords[] = {{"UVWX", 7, 4},   {"RANDOMB", 8, 1}, {"LAMBDA", 7, 1},
                                              {"BACKGD", 7, 1}, {"PATTERN", 8, 3}, {"SIZE_LG", 8, 2}};

// The message of a keyword line whose values are not numbers or leave a
// number over (a decimal comma, "1,56" read as 1 and 56), empty for any
// other line.
std::string Extra_Number(const std::string& file, std::size_t i, const std::string& line,
                         std::string_view key) {
  for (const Number_Keyword& k : Number_Keywords) {
    if (k.key != key) continue;
    const std::string written = Trimmed(line, Trim::Leading).substr(0, key.size());
    return vdl::strings::Joined_Lines(vdl::strings::Number_Line_Message(
        file, static_cast<std::int32_t>(i + 1), line, k.column - 1, k.count, written));
  }
  return {};
}

bool Read_Values(std::string_view text, std::initializer_list<records::Target> targets) {
  return vdl::strings::Read_Line_Values(text, targets).status == records::Ok;
}

// The refusal of a keyword's line that holds fewer values than it takes.
std::string Fewer_Values(const std::string& file, std::size_t i, std::string_view key, std::size_t count) {
  return " => " + file + ", line " + std::to_string(i + 1) + ": " + std::string(key) + " takes " +
         std::to_string(count) + (count == 1 ? " value" : " values") + " and the line holds fewer";
}

bool File_Exists(const std::string& name) { return records::File_Exists(name); }

// A decimal text of v in width w that reads back as v: two decimals when
// they suffice, more otherwise.
std::string Exact_F(float v, int w) {
  for (int d = 2; d <= 9; ++d) {
    const std::string t = records::Formatted_Text("(F" + std::to_string(w) + "." + std::to_string(d) + ")",
                                                  {v});
    double back = 0.0;
    if (records::Read_Whole_Real(t, back, true) && static_cast<float>(back) == v) return t;
  }
  return records::Formatted_Text("(1PE16.8)", {v});
}

// The keyword lines of the file as an editor shows them: a tab reaches the
// next tab stop, so that a value after it stands in the columns its keyword
// reads (the lines the structure reader took have each tab as one blank).
std::vector<std::string> Keyword_Lines(const std::string& name, const std::vector<std::string>& cleaned) {
  std::vector<std::string> lines;
  (void)records::Read_Text_Lines(name, lines);
  for (std::size_t k = 0; k < lines.size(); ++k)
    lines[k] = std::string(vdl::Used(vdl::strings::Free_Format_Line(lines[k], k == 0, true)));
  return lines.size() == cleaned.size() ? lines : cleaned;
}

// The refusal of a keyword of a calculation file that stands twice (a
// second line would replace the first one's values), "" when none does:
// the cell, the group and every keyword of values.
std::string Repeated_Calc_Keyword(const std::string& name, const std::vector<std::string>& lines) {
  const vdl::strings::Once_Keywords once = {[](const std::string& line) {
    const std::string up = Trimmed(vdl::strings::Upper_Copy(line), Trim::Leading);
    const std::string word = up.substr(0, up.find_first_of(" \t"));
    if (word == "CELL") return word;
    if (word == "SPGR" || word == "SPACEG") return std::string("SPGR");
    const std::string key = Keyword_Of(line);
    const std::span<const std::string_view> taken = Calc_File_Keywords();
    return key != "REFLIST" && std::find(taken.begin(), taken.end(), key) != taken.end() ? key
                                                                                         : std::string();
  }};
  return vdl::strings::Repeated_Keyword(name, lines, once);
}

}  // namespace

void Set_Default_Settings(Simugram_State& st) {
  Powder_Calc_Settings& s = st.settings;
  s = Powder_Calc_Settings{};
  s.title = "Default Powder Pattern (neutrons)";
  s.stlmax = vdl::numerics::Sind_sp(75.0f) / 1.56f;
  st.file_name.clear();
  st.job_code.clear();
  st.pattern_file.clear();
  st.work_dir.clear();
}

float Reflection_Limit(float thmax, float lambda) {
  return vdl::numerics::Sind_sp(std::min(0.5f * (thmax + 10.0f), 90.0f)) / lambda;
}

std::string Bare_File_Name(std::string_view path) {
  const auto k = path.find_last_of("/\\");
  return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

std::string Job_Code_Of(std::string_view file_name) {
  const auto k = file_name.rfind('.');
  return std::string(k == std::string_view::npos ? file_name : file_name.substr(0, k));
}

std::string Output_File_Name(std::string_view field, std::string_view job_code) {
  std::string name = Trimmed(field, Trim::Both);
  if (name.empty()) name = Trimmed(job_code, Trim::Trailing) + "_simugram";
  if (name.find(".dat") == std::string::npos) name += ".dat";
  return name;
}

bool Bare_Name(std::string_view name) {
  return !name.empty() && name.find_first_of("/\\") == std::string_view::npos && name != "." &&
         name.find("..") == std::string_view::npos;
}

void Fail(Simugram_State& st, std::string_view message) {
  st.run_state = 1;
  st.message = std::string(message);
}

std::span<const std::string_view> Calc_File_Keywords() {
  static constexpr std::string_view Keywords[] = {"TITLE",   "SUPCEL",  "UVWX",   "REFLIST",
                                                  "RANDOMB", "LAMBDA",  "BACKGD", "JOBTYPE",
                                                  "PATTERN", "SIZE_LG", "POWFILE"};
  return Keywords;
}

void Read_Powder_Calc_File(Simugram_State& st) {
  st.run_state = 0;
  std::string name = st.file_name;
  if (Trimmed(name, Trim::Both).empty()) {
    st.run_state = -1;
    return;
  }
  std::string kind;
  const std::string extension = vdl::strings::Split_File_Name(name).extension;
  if (!extension.empty()) {
    const std::string ext = vdl::strings::Upper_Copy(std::string_view(extension).substr(1, 3));
    if (ext == "CIF" || ext == "VDF") kind = ext;
  } else if (File_Exists(name + ".cif")) {
    kind = "CIF", name += ".cif";
  } else if (File_Exists(name + ".vdf")) {
    kind = "VDF", name += ".vdf";
  }
  if (kind.empty()) return Fail(st, "Extention file unknown!");
  st.file_name = name;
  if (!File_Exists(name)) return Fail(st, "The file " + name + " does not exist!");
  // A pipe would be waited on for ever, a device read without end.
  if (!records::Regular_File(name))
    return Fail(st, "The file " + name + " is no regular file (a pipe or a device): it is not read");
  vdl::structure_io::File_Lines lines;
  vdl::structure_io::Read_Crystal_Structure(name, st.cell, st.group, st.atoms, kind == "CIF" ? "CIF" : "VDF",
                                            std::nullopt, nullptr, kind == "VDF" ? &lines : nullptr);
  if (vdl::structure_io::Err_Formats) return Fail(st, vdl::structure_io::Err_Formats_Mess);
  if (st.atoms.N_Atoms <= 0)
    return Fail(st, "The file " + name + " holds no atoms: no pattern can be calculated");
  Powder_Calc_Settings& s = st.settings;
  st.keyword_lines.clear();
  const std::vector<std::string> keyword_lines = Keyword_Lines(name, lines.Lines);
  if (kind == "VDF")
    if (const std::string twice = Repeated_Calc_Keyword(name, keyword_lines); !twice.empty())
      return Fail(st, twice);
  for (std::size_t i = 0; i < keyword_lines.size(); ++i) {
    const std::string& line = keyword_lines[i];
    const std::string up = Trimmed(vdl::strings::Upper_Copy(line), Trim::Leading);
    if (up.rfind("ATOM", 0) == 0) break;
    const std::string key = Keyword_Of(line);
    const std::span<const std::string_view> taken = Calc_File_Keywords();
    // A keyword followed by a character that shows as a blank (a no-break
    // space) is named with it, never passed over as a line of no keyword.
    if (const std::string word = up.substr(0, up.find_first_of(" \t"));
        !vdl::strings::Glued_Keyword(word, taken).empty())
      return Fail(st, vdl::strings::Unknown_Keyword(name, static_cast<std::int32_t>(i + 1), word, taken));
    if (std::find(taken.begin(), taken.end(), key) == taken.end()) continue;
    if (const std::string extra = Extra_Number(name, i, line, key); !extra.empty()) return Fail(st, extra);
    if (key == "TITLE") {
      s.title = Trimmed(Columns(line, 6), Trim::Both).substr(0, 140);
    } else if (key == "SUPCEL") {
      int32_t n1 = 0, n2 = 0, n3 = 0;
      std::string letter;
      // Three multiples, then the letter of the atom list (N when absent).
      if (!Read_Values(Columns(line, 7), {n1, n2, n3})) {
        const std::string why = vdl::strings::Joined_Lines(
            vdl::strings::Number_Line_Message(name, static_cast<std::int32_t>(i + 1), line, 6, 3, "SupCel"));
        return Fail(st, why.empty() ? Fewer_Values(name, i, "SupCel", 3) : why);
      }
      (void)Read_Values(Columns(line, 7), {n1, n2, n3, records::Target(letter, 1)});
      st.N1 = n1, st.N2 = n2, st.N3 = n3;
      st.supercell = true;
      if (letter == "Y") st.atom_list = true;
    } else if (key == "UVWX") {
      if (!Read_Values(Columns(line, 7), {s.U, s.V, s.W, s.X}))
        return Fail(st, Fewer_Values(name, i, "UVWX", 4));
      st.keyword_lines.push_back({"UVWX", static_cast<int32_t>(i + 1), {s.U, s.V, s.W, s.X}});
    } else if (key == "REFLIST") {
      st.refl_list = true;
    } else if (key == "RANDOMB") {
      if (!Read_Values(Columns(line, 8), {st.box})) return Fail(st, Fewer_Values(name, i, "RandomB", 1));
    } else if (key == "LAMBDA") {
      if (!Read_Values(Columns(line, 7), {s.lambda})) return Fail(st, Fewer_Values(name, i, "Lambda", 1));
      st.keyword_lines.push_back({"Lambda", static_cast<int32_t>(i + 1), {s.lambda}});
    } else if (key == "BACKGD") {
      if (!Read_Values(Columns(line, 7), {s.bkg})) return Fail(st, Fewer_Values(name, i, "Backgd", 1));
    } else if (key == "JOBTYPE") {
      const std::string t = Trimmed(Columns(line, 8), Trim::Both);
      s.kind = !t.empty() && (t[0] == 'N' || t[0] == 'n') ? 1 : 0;
    } else if (key == "PATTERN") {
      if (!Read_Values(Columns(line, 8), {s.thmin, s.step, s.thmax}))
        return Fail(st, Fewer_Values(name, i, "Pattern", 3));
      st.keyword_lines.push_back({"Pattern", static_cast<int32_t>(i + 1), {s.thmin, s.step, s.thmax}});
    } else if (key == "SIZE_LG") {
      if (!Read_Values(Columns(line, 8), {s.Ls, s.Gs})) return Fail(st, Fewer_Values(name, i, "Size_LG", 2));
      st.keyword_lines.push_back({"Size_LG", static_cast<int32_t>(i + 1), {s.Ls, s.Gs}});
    } else if (key == "POWFILE") {
      const std::string pf = Trimmed(Columns(line, 8), Trim::Both).substr(0, 80);
      // The pattern file stays in the working directory.
      if (!pf.empty() && !Bare_Name(pf))
        return Fail(st, "The pattern file name " + pf + " of " + name + " is not a bare file name");
      st.pattern_file = pf.empty() ? st.job_code + "_simugram.dat" : pf;
    }
  }
  s.stlmax = Reflection_Limit(s.thmax, s.lambda);
}

// The keyword lines shared by the file and the template.
std::vector<std::string> Instrument_Lines(const Powder_Calc_Settings& s) {
  return {records::Formatted_Text("(A,F12.5)", {"Lambda ", s.lambda}),
          records::Formatted_Text("(A,4F15.5)", {"UVWX ", s.U, s.V, s.W, s.X}),
          "Pattern " + Exact_F(s.thmin, 12) + Exact_F(s.step, 12) + Exact_F(s.thmax, 12),
          records::Formatted_Text("(A,F12.3)", {"Backgd ", s.bkg}),
          records::Formatted_Text("(A,2F10.2)", {"Size_LG ", s.Ls, s.Gs})};
}

void Write_Lines(int unit, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) records::Write_Record(unit, line);
}

bool Open_For_Writing(Simugram_State& st, int unit, const std::string& name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, name, o) == 0) return true;
  Fail(st, "The file " + name + " cannot be written: " + records::Open_Failure_Reason());
  st.write_failure = st.message;
  return false;
}

void Close_Written(Simugram_State& st, int unit, const std::string& name) {
  if (records::Close(unit) == 0) return;
  // The reason of the failed write, as the records list it ("name: reason").
  const std::vector<std::string> failed = records::Write_Failures(true);
  const std::size_t colon = failed.empty() ? std::string::npos : failed.back().find(": ");
  Fail(st, "The file " + name + " could not be completed" +
               (colon == std::string::npos ? std::string() : ": " + failed.back().substr(colon + 2)));
  st.write_failure = st.message;
}

std::vector<std::string> Powder_Calc_Lines(const Simugram_State& st) {
  const Powder_Calc_Settings& s = st.settings;
  std::vector<std::string> lines;
  lines.push_back("Title  " + s.title);
  const auto& c = st.cell;
  lines.push_back(records::Formatted_Text("(A,3F10.4,3F10.2)",
                                          {"Cell ", c.Cell_Lengths[0], c.Cell_Lengths[1], c.Cell_Lengths[2],
                                           c.Cell_Angles[0], c.Cell_Angles[1], c.Cell_Angles[2]}));
  lines.push_back("Spgr " + st.group.HM_Symbol);
  lines.emplace_back(s.kind == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  for (std::string& line : Instrument_Lines(s)) lines.push_back(std::move(line));
  if (st.refl_list) lines.emplace_back("Reflist ");
  if (st.supercell) {
    lines.push_back(records::Formatted_Text(
        "(A,3I4,A)", {"SupCel ", st.N1, st.N2, st.N3, st.atom_list ? "    Y" : "    N"}));
    lines.push_back(records::Formatted_Text("(A,F12.3)", {"RandomB ", st.box}));
  }
  for (int32_t i = 0; i < st.atoms.N_Atoms; ++i) {
    const auto& a = st.atoms.Atoms[i];
    const std::string sym = Trimmed(a.Chem_Symbol, Trim::Both).substr(0, 4);
    lines.push_back(records::Formatted_Text(
        "(A,A8,A4,3F14.4,2F12.4)",
        {"Atom ", vdl::Padded(a.Label, 8).substr(0, 8), std::string(4 - sym.size(), ' ') + sym, a.Coords[0],
         a.Coords[1], a.Coords[2], a.Biso, a.Occ}));
    // An anisotropic atom (of a CIF) keeps its betas in the structure
    // file's anisotropic line.
    if (a.Thermal_Kind == "aniso" && a.ADP_Kind == "beta")
      lines.push_back(
          records::Formatted_Text("(A,6ES16.7)", {"Beta ", a.U[0], a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]}));
  }
  return lines;
}

std::string Calc_Line_Key(std::string_view line) {
  const std::string key = Keyword_Of(records::Line_Keyword(line));
  if (key.rfind("ATOM", 0) != 0) return key;
  std::istringstream words{std::string(line)};
  std::string keyword, label;
  words >> keyword >> label;
  return "ATOM " + label;
}

std::string Calc_File_Name(Simugram_State& st) {
  // A calculation file read keeps its name whole ("job.vdf " is its own
  // file); any other file of the job (its CIF) is saved as the job's .vdf.
  const std::string ending = st.file_name.substr(std::min(st.job_code.size(), st.file_name.size()));
  const bool read_vdf = !st.job_code.empty() && Job_Code_Of(st.file_name) == st.job_code &&
                        vdl::strings::Upper_Copy(ending.substr(0, 4)) == ".VDF";
  if (!Trimmed(st.job_code, Trim::Both).empty() && !read_vdf) st.file_name = st.job_code + ".vdf";
  return Trimmed(st.file_name, Trim::Both).empty() ? std::string() : st.file_name;
}

void Write_Powder_Calc_File(Simugram_State& st) {
  st.run_state = 0;
  if (Calc_File_Name(st).empty()) return;
  if (!Open_For_Writing(st, kUnit, st.file_name)) return;
  Write_Lines(kUnit, Powder_Calc_Lines(st));
  Close_Written(st, kUnit, st.file_name);
}

void Write_Powder_Calc_Template(Simugram_State& st, std::string_view chosen_path,
                                const std::string& written_to) {
  st.run_state = 0;
  st.file_name = Bare_File_Name(chosen_path);
  const vdl::strings::File_Name_Parts parts = vdl::strings::Split_File_Name(st.file_name);
  st.job_code = parts.extension.empty() ? std::string() : parts.code;
  st.pattern_file = st.job_code + "_simugram.dat";
  const std::string file = written_to.empty() ? st.file_name : written_to;
  if (!Open_For_Writing(st, kUnit, file)) return;
  records::Write_Record(kUnit, "Title  Powder diffraction pattern calculation for SrTiO3");
  records::Write_Record(kUnit, "Cell     3.900   3.900  3.900   90.0  90.0  90.0");
  records::Write_Record(kUnit, "Spgr  P m -3 m");
  records::Write_Record(kUnit, "Jobtype   neutrons");
  Write_Lines(kUnit, Instrument_Lines(st.settings));
  records::Write_Record(kUnit, "POWfile " + st.pattern_file);
  // Occupancies are the structure files' own: the site's share of the
  // general position (Sr on 1b, 1/48 of the 48 operators of P m -3 m; O on
  // 3c, 3/48), as a CIF of the same atoms reads; one structure gives one
  // pattern by either file.
  records::Write_Record(kUnit, "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   0.0208333");
  records::Write_Record(kUnit, "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   0.0208333");
  records::Write_Record(kUnit, "Atom   O    O    0.5000  0.0000  0.0000  0.5300   0.0625000");
  Close_Written(st, kUnit, file);
}

}  // namespace simugram::model
