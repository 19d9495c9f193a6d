// The job record of gmodalis and its modalis input file.
#include "gmodalis/job/job.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <regex>
#include <span>
#include <string_view>

#include "gmodalis/irreps/irreps.hpp"
#include "modalis/analysis/analysis.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace gmodalis::job {

Smb_Job Job;

namespace {

std::string Used(std::string_view s) { return vdl::Trimmed(s, vdl::Trim::Trailing); }

// The sublattice label of an atom name: the part before its first "_",
// blank when it has none.
std::string Sublattice_Label(const std::string& name) {
  const std::size_t cut = name.find('_');
  return vdl::Padded(cut == std::string::npos ? std::string() : name.substr(0, cut), 4);
}

std::string Rest_After_First_Word(std::string line) {
  vdl::strings::Cut_First_Word(line);
  return line;
}

// A word that is wholly a finite number.
bool Number(std::string_view word, float& v) {
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(word, {records::Target(v)});
  return r.status == records::Ok && r.extra == 0 && word.find(',') == std::string_view::npos;
}

// The largest magnitudes the F9.5 and F8.4 fields of the file write.
constexpr float Most_Coordinate = 99.99999f;
constexpr float Most_K_Component = 99.9999f;

}  // namespace

void Reset_Job(Smb_Job& job) {
  job.error = false;
  job.title.clear();
  job.space_group.clear();
  job.zone_label.clear();
  job.polar = 1;
  job.in_cell = 0;
  job.k = {0, 0, 0};
  job.job_path.clear();
  job.code.clear();
  job.working_directory.clear();
  job.atom_count = 0;
  job.atoms.fill(Atom{});
  job.source_lines.clear();
  job.as_read.clear();
}

namespace {

// The parts of a job, in the order the writer gives them.
enum Part : std::size_t {
  Title_Part,
  Short_Part,
  Group_Part,
  Block_Part,
  Kvec_Part,
  Basir_Part,
  Atoms_Part,
  Part_Count,
  No_Part = Part_Count
};

using Part_Lines = std::array<std::vector<std::string>, Part_Count>;

// A line as modalis takes it: without its line end and a byte-order mark,
// tabs as blanks, left-adjusted.
std::string Clean_Line(std::string_view raw) {
  while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.remove_suffix(1);
  // A byte-order mark only ever begins a file: no line holds one as text.
  return vdl::Trimmed(vdl::strings::Free_Format_Line(raw, true), vdl::Trim::Leading);
}

// The keyword of a cleaned line: its whole first word in upper case, blank
// for a comment line.
std::string Keyword(const std::string& line) {
  if (line.empty() || line[0] == '!' || line[0] == '#') return {};
  return vdl::strings::Upper_Copy(line.substr(0, line.find(' ')));
}

// The keywords the job reads and writes, and the part each belongs to.
struct Key_Part {
  std::string_view key;
  Part part;
};
constexpr Key_Part Key_Parts[] = {{"TITLE", Title_Part},         {"SHORT_OUTPUT", Short_Part},
                                  {"SPGR", Group_Part},          {"GEN", Group_Part},
                                  {"FULL_GROUP_IR", Block_Part}, {"EXTENDED_LITTLE_GROUP", Block_Part},
                                  {"KVEC", Kvec_Part},           {"BASIR", Basir_Part},
                                  {"ATOM", Atoms_Part},          {"SUBL", Atoms_Part}};
constexpr auto Key_Words = [] {
  std::array<std::string_view, std::size(Key_Parts)> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = Key_Parts[i].key;
  return words;
}();

Part Part_Of(const std::string& key) {
  for (const Key_Part& k : Key_Parts)
    if (k.key == key) return k.part;
  return No_Part;
}

// The count of a SUBL line after its label (0 when there is none, -1 when
// it is not a whole number from 0 on).
int32_t Sublattice_Count(const std::string& line, std::string* label) {
  std::string rest = Rest_After_First_Word(line), word;
  vdl::strings::Cut_First_Word(rest, nullptr, &word, nullptr, 4);
  if (label != nullptr) *label = word;
  if (vdl::Trimmed(rest, vdl::Trim::Both).empty()) return 0;
  int32_t n = 0;
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(rest, {records::Target(n)});
  return r.status == records::Ok && r.extra == 0 && n >= 0 ? n : -1;
}

// The species word of an atom line: the name when the atom has none.
std::string Species(const Atom& a) { return Used(a.species).empty() ? Used(a.name) : Used(a.species); }

// A coordinate as the dialog shows it: equal texts are an unchanged value.
std::string Shown(float v) { return records::Formatted_Text("(f9.5)", {v}); }

bool Same_Atoms(const Smb_Job& a, const Smb_Job& b) {
  if (a.sublattices != b.sublattices || a.atom_count != b.atom_count) return false;
  for (int32_t i = 0; i < std::clamp(a.atom_count, 0, Max_Atoms); ++i) {
    const Atom& p = a.atoms[static_cast<std::size_t>(i)];
    const Atom& q = b.atoms[static_cast<std::size_t>(i)];
    if (Used(p.name) != Used(q.name) || Species(p) != Species(q) || Shown(p.x) != Shown(q.x) ||
        Shown(p.y) != Shown(q.y) || Shown(p.z) != Shown(q.z))
      return false;
  }
  return true;
}

bool Same_K(const Smb_Job& a, const Smb_Job& b) {
  for (std::size_t c = 0; c < 3; ++c)
    if (Shown(a.k[c]) != Shown(b.k[c])) return false;
  return true;
}

bool Same_Part(Part part, const Smb_Job& a, const Smb_Job& b) {
  switch (part) {
    case Title_Part: return Used(a.title) == Used(b.title);
    case Short_Part: return a.short_output == b.short_output;
    case Group_Part: return Used(a.space_group) == Used(b.space_group);
    case Block_Part:
      return a.full_pir == b.full_pir && a.extended == b.extended &&
             ((a.full_pir != 1 && a.extended != 1) ||
              (Used(a.space_group) == Used(b.space_group) && Same_K(a, b)));
    case Kvec_Part:
      return Same_K(a, b) &&
             vdl::strings::Upper_Copy(Used(a.zone_label)) == vdl::strings::Upper_Copy(Used(b.zone_label));
    case Basir_Part: return a.polar == b.polar && a.in_cell == b.in_cell;
    case Atoms_Part: return Same_Atoms(a, b);
    default: return true;
  }
}

// The lines of each part of job; the irreps block only when with_block.
Part_Lines Fresh_Lines(const Smb_Job& job, std::string_view prefix, bool& pir_loaded,
                       std::string* block_message, bool with_block) {
  Part_Lines out;
  out[Title_Part].push_back("TITLE " + Used(job.title));
  if (job.short_output == 1) out[Short_Part].emplace_back("SHORT_OUTPUT");
  const std::string group = Used(job.space_group);
  out[Group_Part].push_back((group.find(',') != std::string::npos ? "GEN  " : "SPGR  ") + group);
  if (with_block && (job.full_pir == 1 || job.extended == 1)) {
    const irreps::Block b = irreps::Write_Irreps_Block(prefix, group, {job.k[0], job.k[1], job.k[2]},
                                                       pir_loaded, job.full_pir != 1);
    if (b.ok) {
      out[Block_Part] = b.lines;
    } else {
      out[Block_Part].emplace_back(irreps::Warning_Line);
      if (block_message != nullptr) *block_message = b.message;
    }
  }
  // A blank zone label is not written: modalis would take a label word
  // that is a number as a fourth component.
  out[Kvec_Part].push_back(Used(records::Formatted_Text(
      "(a,3f8.4,a)", {"KVEC ", job.k[0], job.k[1], job.k[2], " " + vdl::Padded(job.zone_label, 2)})));
  out[Basir_Part].push_back(std::string("BASIR") + (job.polar == 0 ? " AXIAL" : "") +
                            (job.in_cell == 1 ? " CEL" : ""));
  std::vector<std::string>& atoms = out[Atoms_Part];
  const int32_t n = std::clamp(job.atom_count, 0, Max_Atoms);
  if (job.sublattices == 0) {
    for (int32_t i = 0; i < n; ++i) {
      const Atom& a = job.atoms[static_cast<std::size_t>(i)];
      atoms.push_back(records::Formatted_Text(
          "(a,a,3f9.5)",
          {"ATOM ", vdl::Padded(a.name, 4) + " " + vdl::Padded(Species(a), 4), a.x, a.y, a.z}));
    }
    return out;
  }
  // Runs of consecutive atoms with one label.
  for (int32_t first = 0; first < n;) {
    const std::string label = Sublattice_Label(job.atoms[static_cast<std::size_t>(first)].name);
    int32_t last = first + 1;
    while (last < n && Sublattice_Label(job.atoms[static_cast<std::size_t>(last)].name) == label) ++last;
    atoms.push_back(records::Formatted_Text("(a,a,i6)", {"SUBL ", label, last - first}));
    for (int32_t i = first; i < last; ++i) {
      const Atom& a = job.atoms[static_cast<std::size_t>(i)];
      atoms.push_back(records::Formatted_Text("(a,3f9.5)", {"At   ", a.x, a.y, a.z}));
    }
    first = last;
  }
  return out;
}

// The part each line of a file belongs to: an irreps block runs from its
// header to the next line of a part, a SUBL block over its position lines.
std::vector<Part> Line_Parts(const std::vector<std::string>& lines) {
  std::vector<Part> owner(lines.size(), No_Part);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Clean_Line(lines[i]);
    const std::string key = Keyword(line);
    const Part part = Part_Of(key);
    owner[i] = part;
    std::size_t body = 0;
    if (key == "SUBL") body = static_cast<std::size_t>(std::max(Sublattice_Count(line, nullptr), 0));
    if (part == Block_Part) body = lines.size();
    for (; body > 0 && i + 1 < lines.size() && Part_Of(Keyword(Clean_Line(lines[i + 1]))) == No_Part; --body)
      owner[++i] = part;
  }
  return owner;
}

// Whether the irreps block of a file (none counts as whole) has the counts
// of its operators and irreps and lines after its header: a header alone
// asks for the block of the database.
bool Whole_Block(const std::vector<std::string>& lines, const std::vector<Part>& owner) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (owner[i] != Block_Part) continue;
    std::array<float, 10> v{};
    std::array<int32_t, 10> iv{};
    int32_t n = 0;
    vdl::strings::GETNUM(Rest_After_First_Word(Clean_Line(lines[i])), v, iv, n);
    return n >= 2 && iv[0] >= 1 && iv[1] >= 1 && i + 1 < lines.size() && owner[i + 1] == Block_Part;
  }
  return true;
}

// Whether the value of a coordinate or a k component fits the F9.5 or F8.4
// field it is written back in.
bool Writable(float v, float most) { return std::isfinite(v) && std::fabs(v) <= most; }

// Reads the three components of a KVEC line and the word after them; the
// reason, empty when they read, otherwise.
// The word of text written with a decimal comma ("0,5", which a free read
// takes for two values), named; empty when there is none.
std::string Comma_Refusal(std::string_view text, std::string_view what) {
  const std::size_t at = vdl::strings::Decimal_Comma_Word(text);
  if (at == 0) return {};
  return std::string(what) + ": '" + vdl::strings::Word_At(text, at) +
         "' is written with a decimal comma (numbers are written with a decimal point)";
}

std::string Read_Kvec(const std::string& line, Smb_Job& job) {
  std::string rest = Rest_After_First_Word(line);
  if (std::string comma = Comma_Refusal(rest, "KVEC"); !comma.empty()) return comma;
  std::replace(rest.begin(), rest.end(), ',', ' ');
  std::array<std::string, 4> words;
  for (std::string& w : words) vdl::strings::Cut_First_Word(rest, nullptr, &w);
  std::array<float, 3> k{};
  for (std::size_t c = 0; c < 3; ++c) {
    if (words[c].empty()) return "KVEC: three components kx, ky, kz are needed";
    if (words[c].find_first_of("/*") != std::string::npos || !Number(words[c], k[c]))
      return vdl::strings::Not_A_Number("KVEC", c + 1, words[c]);
    if (!Writable(k[c], Most_K_Component))
      return "KVEC: component " + std::to_string(c + 1) + ", '" + words[c] + "', is beyond the " +
             records::Formatted_Text("(f7.4)", {Most_K_Component}) + " the file holds";
  }
  // A number after the three is a decimal comma ("0,5" read as 0 and 5)
  // or a fourth component, never a zone label.
  // The label is kept to its two characters, which must not read as one
  // either ("1.x" would be written back as "1.").
  const std::string label = vdl::Fit(words[3], 2);
  float fourth = 0;
  if (!words[3].empty() && (Number(words[3], fourth) || Number(label, fourth)))
    return vdl::strings::Too_Many_Values("KVEC", 3);
  job.k = k;
  job.zone_label = label;
  return {};
}

// The three coordinates of a line's text (what follows the name of an ATOM
// line, or of a position line of a SUBL block), before its comment ("!"),
// wholly numbers that the file can hold; the reason, empty when they read,
// otherwise.
std::string Read_Position(std::string_view line, std::string_view what, float& x, float& y, float& z) {
  const std::string_view text = line.substr(0, line.find('!'));
  if (std::string comma = Comma_Refusal(text, what); !comma.empty()) return comma;
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, {x, y, z});
  if (r.bad != 0) return vdl::strings::Not_A_Number(what, r.field, r.value);
  // A "!" glued to a coordinate begins the comment there: it is named.
  if (r.status != records::Ok)
    return std::string(what) + ": three coordinates x, y, z are needed" +
           vdl::strings::Glued_Comment_Note(line, "!");
  if (r.extra != 0) return vdl::strings::Too_Many_Values(what, 3);
  for (const float v : {x, y, z})
    if (!Writable(v, Most_Coordinate))
      return std::string(what) + ": a coordinate is beyond the " +
             records::Formatted_Text("(f8.5)", {Most_Coordinate}) + " the file holds";
  return {};
}

}  // namespace

std::span<const std::string_view> Job_Keywords() { return Key_Words; }

std::vector<std::string> Input_Lines(const Smb_Job& job, std::string_view prefix, bool& pir_loaded,
                                     std::string* block_message, Keep_Lines keep) {
  std::array<bool, Part_Count> changed{};
  changed.fill(true);
  if (!job.as_read.empty())
    for (std::size_t p = 0; p < Part_Count; ++p)
      changed[p] = !Same_Part(static_cast<Part>(p), job, job.as_read.front());
  const std::vector<std::string>& source = job.source_lines;
  const std::vector<Part> owner = Line_Parts(source);
  if (!job.as_read.empty() && !Whole_Block(source, owner)) changed[Block_Part] = true;
  const Part_Lines fresh = Fresh_Lines(job, prefix, pir_loaded, block_message, changed[Block_Part]);
  std::vector<std::string> out;
  if (job.as_read.empty()) {
    for (const auto& part : fresh) out.insert(out.end(), part.begin(), part.end());
    return out;
  }
  std::array<bool, Part_Count> present{}, written{};
  for (const Part p : owner)
    if (p != No_Part) present[p] = true;
  // A changed part the file did not have comes before the first part of the
  // file that follows it in the writer's order.
  const auto Write_Missing_Before = [&](std::size_t until) {
    for (std::size_t p = 0; p < until; ++p)
      if (!present[p] && !written[p] && changed[p]) {
        out.insert(out.end(), fresh[p].begin(), fresh[p].end());
        written[p] = true;
      }
  };
  // The lines of each part as read, from its first line to its last, when
  // no line of another part lies between: a changed one is merged by keep.
  constexpr std::size_t None = std::numeric_limits<std::size_t>::max();
  std::array<std::size_t, Part_Count> first{}, last{};
  first.fill(None);
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (owner[i] == No_Part) continue;
    if (first[owner[i]] == None) first[owner[i]] = i;
    last[owner[i]] = i;
  }
  std::array<bool, Part_Count> together{};
  together.fill(true);
  for (std::size_t i = 0; i < source.size(); ++i)
    for (std::size_t q = 0; q < Part_Count; ++q)
      if (owner[i] != No_Part && owner[i] != q && first[q] != None && first[q] < i && i < last[q])
        together[q] = false;
  Part_Lines then;
  if (keep != nullptr) then = Fresh_Lines(job.as_read.front(), prefix, pir_loaded, nullptr, false);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const Part p = owner[i];
    if (p == No_Part) {
      out.push_back(source[i]);
      continue;
    }
    Write_Missing_Before(p);
    if (!changed[p]) {
      out.push_back(source[i]);
    } else if (!written[p] && keep != nullptr && together[p] && p != Block_Part) {
      const std::vector<std::string> as_read(source.begin() + static_cast<std::ptrdiff_t>(i),
                                             source.begin() + static_cast<std::ptrdiff_t>(last[p]) + 1);
      const std::vector<std::string> kept = keep(as_read, then[p], fresh[p]);
      out.insert(out.end(), kept.begin(), kept.end());
      written[p] = true;
      i = last[p];
    } else if (!written[p]) {
      out.insert(out.end(), fresh[p].begin(), fresh[p].end());
      written[p] = true;
    }
  }
  Write_Missing_Before(Part_Count);
  return out;
}

bool Read_Input_Lines(const std::vector<std::string>& lines, std::string_view file, Smb_Job& job,
                      std::string& message) {
  message.clear();
  job.atom_count = 0;
  job.full_pir = 0;
  job.extended = 0;
  job.short_output = 0;
  job.source_lines = lines;
  job.as_read.clear();
  const auto Keep_Read = [&job] {
    Smb_Job read = job;
    read.source_lines.clear();
    job.as_read.assign(1, std::move(read));
  };
  const auto Add_Atom = [&](std::size_t line, const std::string& name, const std::string& species, float x,
                            float y, float z) {
    if (job.atom_count >= Max_Atoms) {
      message = std::string(file) + ", line " + std::to_string(line + 1) +
                ": more than 10 atoms; the atoms after the 10th are not read";
      return false;
    }
    job.atoms[static_cast<std::size_t>(job.atom_count++)] = {vdl::Fit(name, 4), x, y, z, species};
    return true;
  };
  // A line whose values do not read is refused with its line and field:
  // the atoms and vector before it kept.
  const auto Refuse = [&](std::size_t line, const std::string& what) {
    message = std::string(file) + ", line " + std::to_string(line + 1) + ": " + what;
    Keep_Read();
    return false;
  };
  // A keyword that sets one thing, and a site, stand once, as modalis takes
  // them: the second would replace the first and be lost on the next save,
  // or add its orbit again.
  const auto once = [](const std::string& text) { return modalis::analysis::Once_Keyword(Clean_Line(text)); };
  if (const std::string twice = vdl::strings::Repeated_Keyword(file, lines, {once}); !twice.empty()) {
    message = vdl::Trimmed(twice, vdl::Trim::Leading).substr(3);
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Clean_Line(lines[i]);
    const std::string key = Keyword(line);
    if (key == "TITLE") {
      job.title = vdl::Fit(Rest_After_First_Word(line), Title_Width);
    } else if (key == "SHORT_OUTPUT") {
      job.short_output = 1;
    } else if (key == "SPGR" || key == "GEN") {
      job.space_group = vdl::Fit(Rest_After_First_Word(line), Group_Width);
    } else if (key == "FULL_GROUP_IR") {
      job.full_pir = 1;
    } else if (key == "EXTENDED_LITTLE_GROUP") {
      job.extended = 1;
    } else if (key == "KVEC") {
      if (const std::string why = Read_Kvec(line, job); !why.empty()) return Refuse(i, why);
    } else if (key == "BASIR") {
      job.polar = line.find("AXI") == std::string::npos ? 1 : 0;
      job.in_cell = line.find("CEL") == std::string::npos ? 0 : 1;
    } else if (key == "ATOM") {
      job.sublattices = 0;
      std::string rest = Rest_After_First_Word(line), name, species;
      vdl::strings::Cut_First_Word(rest, nullptr, &name, nullptr, 4);
      vdl::strings::Cut_First_Word(rest, nullptr, &species);
      float x = 0, y = 0, z = 0;
      if (const std::string why = Read_Position(rest, "ATOM", x, y, z); !why.empty()) return Refuse(i, why);
      if (!Add_Atom(i, name, species, x, y, z)) {
        Keep_Read();
        return false;
      }
    } else if (key == "SUBL") {
      job.sublattices = 1;
      std::string label;
      const int32_t count = Sublattice_Count(line, &label);
      if (count < 0) return Refuse(i, "SUBL: the number of atoms after the label is not a whole number");
      for (int32_t j = 1; j <= count && i + 1 < lines.size(); ++j) {
        const std::string pos = Clean_Line(lines[++i]);
        float x = 0, y = 0, z = 0;
        const std::string text = modalis::analysis::Sublattice_Position_Text(pos);
        const std::string why = Read_Position(text, "SUBL position", x, y, z);
        if (!why.empty()) return Refuse(i, why);
        if (!Add_Atom(i, Used(label) + "_" + std::to_string(j), "", x, y, z)) {
          Keep_Read();
          return false;
        }
      }
    }
  }
  Keep_Read();
  return true;
}

std::string Message_As_Read(std::string_view message, const std::vector<std::string>& written,
                            const std::vector<std::string>& read) {
  // Each written line kept from the file as read is the next line as read
  // of its text.
  const auto same = [](std::string_view a, std::string_view b) {
    return vdl::Trimmed(Clean_Line(a), vdl::Trim::Trailing) ==
           vdl::Trimmed(Clean_Line(b), vdl::Trim::Trailing);
  };
  std::vector<std::size_t> as_read(written.size(), 0);
  for (std::size_t i = 0, from = 0; i < written.size(); ++i)
    for (std::size_t k = from; k < read.size(); ++k)
      if (same(written[i], read[k])) {
        as_read[i] = k + 1;
        from = k + 1;
        break;
      }
  // The line of the file as read of a written line number, 0 when none.
  const auto line_of = [&](const std::string& number) {
    std::size_t n = 0;
    for (const char d : number) n = number.size() < 10 ? n * 10 + static_cast<std::size_t>(d - '0') : 0;
    return n >= 1 && n <= as_read.size() ? as_read[n - 1] : 0;
  };
  static const std::regex Line(R"(\b(lines? )(\d+)(-(\d+))?)");
  std::string out;
  std::size_t at = 0;
  const std::string text(message);
  for (auto m = std::sregex_iterator(text.begin(), text.end(), Line); m != std::sregex_iterator(); ++m) {
    const std::size_t first = line_of((*m)[2].str()), last = (*m)[4].matched ? line_of((*m)[4].str()) : first;
    out += text.substr(at, static_cast<std::size_t>(m->position()) - at) + (*m)[1].str();
    if (first > 0 && last > 0)
      out += std::to_string(first) + ((*m)[4].matched ? "-" + std::to_string(last) : std::string());
    else
      out += (*m)[2].str() + ((*m)[4].matched ? "-" + (*m)[4].str() : std::string()) +
             " of the job written for modalis";
    at = static_cast<std::size_t>(m->position() + m->length());
  }
  return out + text.substr(at);
}

void Take_File_Name(std::string_view name, char separator, std::string& job_path, std::string& code) {
  const std::string text(name);
  std::size_t start = 0;
  for (const char c : {separator, '/'})
    if (const std::size_t at = text.rfind(c); at != std::string::npos) start = std::max(start, at + 1);
  // Only a "." of the file's own name starts its extension.
  const std::size_t dot = text.rfind('.');
  job_path = dot != std::string::npos && dot >= start && dot > 0 ? text.substr(0, dot) : text;
  code = job_path.substr(std::min(start, job_path.size()));
}

bool Code_In_Working_Folder(std::string_view code, char separator) {
  const std::string c = vdl::Trimmed(code, vdl::Trim::Both);
  return !c.empty() && c.find(separator) == std::string::npos && c.find('/') == std::string::npos &&
         c.find("..") == std::string::npos;
}

}  // namespace gmodalis::job
