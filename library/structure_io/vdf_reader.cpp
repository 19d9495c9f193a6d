#include "vdl/structure_io/vdf_reader.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/internal.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::structure_io {

namespace {

constexpr std::string_view Mess_No_Group = " Problems reading the Space Group symbol/number";

std::string Lower_Left(std::string_view line) { return strings::Lower_Copy(detail::Left_Adjust(line)); }

// The first n characters of the line, left-adjusted and lower-cased: the
// keyword a line opens with.
std::string Lower_First(std::string_view line, std::size_t n) { return vdl::Fit(Lower_Left(line), n); }

// The number (from 1) of the word of text that holds position at.
std::size_t Word_Of(std::string_view text, std::size_t at) {
  std::size_t words = 0;
  for (std::size_t k = 0; k <= at && k < text.size(); ++k)
    if (text[k] != ' ' && text[k] != '\t' && (k == 0 || text[k - 1] == ' ' || text[k - 1] == '\t')) ++words;
  return words;
}

// A group that the builder refused is reported here, with the builder's
// message and the line of the group's symbol when it had one (0: built
// from its SYMM or GEN lines), and left in its initial state: atoms
// completed in a broken group would get wrong multiplicities and
// occupancies.
bool Group_Refused(symmetry::Space_Group& group, int32_t line, std::string_view symbol = {}) {
  if (!symmetry::Err_Symmetry) return false;
  // A NUL in the symbol is named first, by its place: a text shown up to it
  // would stop there.
  const std::size_t nul = symbol.find('\0');
  Set_Err_Formats(
      " => " + (line > 0 ? "Line " + std::to_string(line) + ": " : std::string()) +
      "Space group not built: " +
      (nul == std::string_view::npos ? std::string()
                                     : "character " + std::to_string(nul + 1) + " of the symbol (word " +
                                           std::to_string(Word_Of(symbol, nul)) + ") is a NUL; ") +
      std::string(vdl::Used(symmetry::Err_Symmetry_Mess)) +
      (symbol.empty() ? std::string() : " (the symbol '" + std::string(vdl::Used(symbol)) + "')"));
  group = symmetry::Space_Group{};
  return true;
}

// The first word of a line, upper-cased; "" for a blank line.
std::string First_Word_Upper(std::string_view line) {
  const std::string text = detail::Left_Adjust(line);
  return strings::Upper_Copy(text.substr(0, text.find_first_of(" \t")));
}

// The lines first .. last of a phase that may not stand as written: a
// keyword glued to a character where a blank must stand; an atom's label
// given twice, the second atom
// would be added on its own site; a U_IJ, B_IJ or BETA line that does not
// follow its ATOM line, which would be passed over. Labels are compared as
// written, letters and all. GEN and SYMM lines may repeat (the group
// builder takes an operator once). CELL and SPGR given twice are left to
// the callers: a job file may list several cells (the first one is the
// structure's).
bool Phase_Lines_Refused(Lines_View lines, int32_t first, int32_t last) {
  std::map<std::string, int32_t> labels;
  std::string before;
  for (int32_t i = first; i <= last; ++i) {
    const std::string_view line = lines[static_cast<std::size_t>(i - 1)];
    const std::string word = First_Word_Upper(line);
    // A keyword followed by a character that shows as a blank (a no-break
    // space), never read as another word or a line without values.
    static constexpr std::array<std::string_view, 11> Keywords = {
        "TITLE", "CELL", "SPGR", "SPACEG", "SYMM", "GEN", "ATOM", "U_IJ", "B_IJ", "BETA", "TITL"};
    if (!strings::Glued_Keyword(word, Keywords).empty()) {
      Set_Err_Formats(" => Line " + std::to_string(i) + ": unknown keyword " +
                      strings::Unknown_Word_Text(word, Keywords));
      return true;
    }
    // An ATOM line is read only when its keyword starts in the first column.
    const bool read_atom = strings::Upper_Copy(detail::Left_Adjust(line.substr(0, 4))) == "ATOM";
    const std::string key = word == "ATOM" && !read_atom ? "" : word;
    if (key == "U_IJ" || key == "B_IJ" || key == "BETA") {
      if (before != "ATOM") {
        Set_Err_Formats(" => Line " + std::to_string(i) + ": the " + key +
                        " line follows no ATOM line; it stands on the line after its atom's");
        return true;
      }
    }
    if (key == "ATOM") {
      const std::string text = detail::Left_Adjust(line);
      const std::size_t from = text.find_first_not_of(" \t", text.find_first_of(" \t"));
      const std::string label = from == std::string::npos
                                    ? std::string()
                                    : text.substr(from, text.find_first_of(" \t", from) - from);
      if (!label.empty()) {
        const auto [at, fresh] = labels.emplace(label, i);
        if (!fresh) {
          Set_Err_Formats(" => Line " + std::to_string(i) + ": the atom label '" + label +
                          "' stands twice (line " + std::to_string(at->second) +
                          " gives it already); an atom's label may stand once in a phase");
          return true;
        }
      }
    }
    before = key;
  }
  return false;
}

}  // namespace

bool VDF_Phase_Range(Lines_View lines, int32_t phase, int32_t& first, int32_t& last) {
  // Phase table: start of phase k in entry k-1, the last line after the last.
  const auto n = static_cast<int32_t>(lines.size());
  std::vector<int32_t> starts;
  for (int32_t i = 1; i <= n; ++i) {
    if (Lower_First(lines[static_cast<std::size_t>(i - 1)], 6) != "phase_") continue;
    if (static_cast<int32_t>(starts.size()) == Max_VDF_Phases) {
      Set_Err_Formats(" => Too many phases in this file (more than 20)");
      return false;
    }
    starts.push_back(i);
  }
  if (starts.empty()) starts.push_back(1);
  if (phase < 1 || phase > Max_VDF_Phases) {
    Set_Err_Formats(" => Phase number out of range: " + std::to_string(phase));
    return false;
  }
  const auto entry = [&](int32_t k) { return k <= static_cast<int32_t>(starts.size()) ? starts[k - 1] : n; };
  first = std::max(entry(phase), 1);  // an empty file has no line 0
  last = entry(phase + 1);
  return true;
}

void Load_VDF_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame, std::optional<int32_t> phase, Job_Info* job) {
  group = symmetry::Space_Group{};
  atoms = atoms::Atom_List{};
  if (job) *job = Job_Info{};
  const int32_t n = std::clamp<int32_t>(n_lines, 0, static_cast<int32_t>(lines.size()));
  const Lines_View all = lines.first(static_cast<std::size_t>(n));

  int32_t first = 0, last = 0;
  if (!VDF_Phase_Range(all, phase.value_or(1), first, last)) return;

  if (Phase_Lines_Refused(all, first, last)) return;
  if (job) Read_Job_Info(all, first, last, *job);

  Parse_VDF_Cell_Line(all, first, last, cell, frame);
  if (Err_Formats) return;

  Init_Err_Formats();
  std::string symbol;
  int32_t symbol_line = first;
  strings::Find_Key_Text(all, symbol_line, last, "spgr", symbol);
  if (symbol.empty()) {
    symbol_line = first;
    strings::Find_Key_Text(all, symbol_line, last, "spaceg", symbol);
  }
  if (!symbol.empty()) {
    // A tab parts the symbol's words as a blank does, and several blanks
    // as one, in the phase's symbol as in its group: the symbol is taken
    // so from the whole line, then held in its 20 characters.
    symbol = vdl::Fit(strings::Single_Spaced(symbol), 20);
    symmetry::Set_SpaceGroup(symbol, group);
    if (Group_Refused(group, symbol_line, symbol)) return;
  } else {
    Set_Err_Formats(Mess_No_Group);
    std::vector<std::string> gens, symms;
    for (int32_t i = first; i <= last; ++i) {
      const std::string low = Lower_Left(all[static_cast<std::size_t>(i - 1)]);
      const bool is_symm = low.substr(0, 4) == "symm", is_gen = low.substr(0, 3) == "gen";
      if (!is_symm && !is_gen) continue;
      auto& table = is_gen ? gens : symms;
      if (static_cast<int32_t>(table.size()) == Max_Symmetry_Texts) {
        Set_Err_Formats(" => Too many GEN or SYMM lines in this phase (more than 192)");
        return;
      }
      table.push_back(detail::Left_Adjust(low.substr(std::min<std::size_t>(low.size(), is_gen ? 4 : 5))));
    }
    if (!gens.empty()) {
      symmetry::Set_SpaceGroup("", group, gens, static_cast<int32_t>(gens.size()), "gen");
    } else if (!symms.empty()) {
      symmetry::Set_SpaceGroup("", group, symms, static_cast<int32_t>(symms.size()), "fix");
    } else {
      return;
    }
    if (Group_Refused(group, 0)) return;
  }

  int32_t counted = 0;
  for (int32_t i = first; i <= last; ++i)
    if (Lower_First(all[static_cast<std::size_t>(i - 1)], 4) == "atom") ++counted;
  if (counted == 0) return;
  atoms::Allocate_Atom_List(counted, atoms);

  std::size_t stored = 0;
  atoms::Atom work;
  for (int32_t i = first; i <= last;) {
    const std::string_view line = all[static_cast<std::size_t>(i - 1)];
    if (strings::Upper_Copy(detail::Left_Adjust(line.substr(0, 4))) != "ATOM") {
      ++i;
      continue;
    }
    Parse_VDF_Atom_Line(detail::Left_Adjust(line), work);
    if (Err_Formats) {
      // A bad atom line stops the reading: the structure is never taken
      // without the atom.
      Set_Err_Formats(" => Line " + std::to_string(i) + ": " + std::string(vdl::Used(Err_Formats_Mess)));
      atoms.Atoms.resize(stored);
      atoms.N_Atoms = static_cast<int32_t>(stored);
      return;
    }
    ++i;
    if (i <= n) {
      const std::string next = detail::Left_Adjust(all[static_cast<std::size_t>(i - 1)]);
      const std::string key = strings::Upper_Copy(next.substr(0, std::min<std::size_t>(4, next.size())));
      const std::string_view kind = key == "U_IJ"   ? "u_ij"
                                    : key == "B_IJ" ? "b_ij"
                                    : key == "BETA" ? "beta"
                                                    : "";
      if (!kind.empty()) {
        Parse_VDF_Aniso_Line(next, work, kind);
        if (Err_Formats) {
          Set_Err_Formats(" => Line " + std::to_string(i) + ": " + std::string(vdl::Used(Err_Formats_Mess)));
          atoms.Atoms.resize(stored);
          atoms.N_Atoms = static_cast<int32_t>(stored);
          return;
        }
      }
    }
    if (stored < atoms.Atoms.size()) atoms.Atoms[stored++] = work;
  }
  atoms.N_Atoms = static_cast<int32_t>(stored);
  atoms.Atoms.resize(stored);
  if (Err_Formats || stored == 0) return;

  const float general = static_cast<float>(std::max<int32_t>(group.General_Multiplicity, 1));
  for (auto& a : atoms.Atoms) {
    a.Multiplicity = symmetry::Get_Site_Multiplicity(a.Coords, group);
    if (a.Occ < 1.0e-5f) a.Occ = static_cast<float>(a.Multiplicity) / general;
    if (a.Thermal_Kind == "aniso") {
      // The standard deviations go with their values.
      if (a.ADP_Kind == "u_ij") {
        a.U = cell::Convert_U_Betas(a.U, cell);
        a.U_Sigma = cell::Convert_U_Betas(a.U_Sigma, cell);
      }
      if (a.ADP_Kind == "b_ij") {
        a.U = cell::Convert_B_Betas(a.U, cell);
        a.U_Sigma = cell::Convert_B_Betas(a.U_Sigma, cell);
      }
      a.ADP_Kind = "beta";
    }
  }
}

}  // namespace vdl::structure_io
