/*
 * Extracts one phase of a control file in separate passes over its line range, each looking for a
 * marker and taking the values near it: cell, space group, number of atoms, atoms. The range is
 * settled first, from the phase count and the start lines. The group must be built before the
 * atoms, because site multiplicities are computed from it, and the atom count limits the atom
 * loop. A missing marker raises no error: its part is left unset, and without a count or an atom
 * header the list ends empty.
 */
#include "vdl/structure_io/pcr_reader.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/internal.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::structure_io {

namespace {

struct Numbers {
  std::array<float, 30> r{};
  std::array<int32_t, 30> i{};
  int32_t n = 0;
};

Numbers Read_Numbers(std::string_view text) {
  Numbers x;
  strings::GETNUM(text, x.r, x.i, x.n);
  return x;
}

std::string Line(Lines_View lines, int32_t k) { return std::string(detail::Line_At(lines, k)); }

// The text before a "#" that stands after column 1 of the left-adjusted line.
std::string Without_Comment(std::string t) {
  if (const std::size_t h = t.find('#', 1); h != std::string::npos) t.resize(h);
  return t;
}

// The chemical symbol of a scattering type: the first letter upper-cased and
// a second letter lower-cased (FE+3 gives Fe, O-2 gives O).
std::string Symbol_Of_Type(std::string_view type) {
  std::string s;
  if (type.empty()) return s;
  s += static_cast<char>(type[0] >= 'a' && type[0] <= 'z' ? type[0] - 32 : type[0]);
  if (type.size() > 1 && ((type[1] >= 'a' && type[1] <= 'z') || (type[1] >= 'A' && type[1] <= 'Z')))
    s += static_cast<char>(type[1] >= 'A' && type[1] <= 'Z' ? type[1] + 32 : type[1]);
  return s;
}

}  // namespace

void Load_Pcr_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame, std::optional<int32_t> phase) {
  atoms = atoms::Atom_List{};
  group = symmetry::Space_Group{};
  const int32_t n = std::clamp<int32_t>(n_lines, 0, static_cast<int32_t>(lines.size()));

  const int32_t n_phases = detail::Pcr_Phase_Count(lines, n);
  if (n_phases <= 0) {
    Set_Err_Formats(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }
  if (n_phases > Max_Pcr_Phases) {
    Set_Err_Formats(" => Too many phases in this PCR file (more than 20)");
    return;
  }

  const std::vector<int32_t> starts = detail::Pcr_Phase_Starts(lines, n, n_phases);
  if (static_cast<int32_t>(starts.size()) < n_phases) {
    Set_Err_Formats(" Locating Phases failed in this PCR. Please, check it!");
    return;
  }
  const int32_t p = phase.value_or(1);
  if (p < 1 || p > Max_Pcr_Phases) {
    Set_Err_Formats(" => Phase number out of range: " + std::to_string(p));
    return;
  }
  // A number past the table gives n, which closes the last phase. With starts 10 and 80 in a file
  // of 150 lines, phase 1 runs from 10 to 80 and phase 2 from 80 to 150; the next phase's start
  // line is included.
  const auto entry = [&](int32_t k) { return k <= static_cast<int32_t>(starts.size()) ? starts[k - 1] : n; };
  const int32_t from = entry(p), last = entry(p + 1);

  // Cell.
  for (int32_t k = from; k <= last; ++k) {
    const std::string l = Line(lines, k);
    if (l.find("alpha") == std::string::npos || l.find("gamma") == std::string::npos) continue;
    for (int32_t j = k + 1; j <= last; ++j) {
      const std::string c = Line(lines, j);
      // Inactive lines between the header and the values are passed over; the first active one
      // must hold exactly six numbers, three lengths and three angles.
      if (!detail::Pcr_Active(c)) continue;
      const Numbers x = Read_Numbers(Without_Comment(detail::Left_Adjust(c)));
      if (x.n != 6) {
        Set_Err_Formats(" => Problems reading Cell Parameters on PCR file ");
        return;
      }
      cell::Set_Crystal_Cell({x.r[0], x.r[1], x.r[2]}, {x.r[3], x.r[4], x.r[5]}, cell, frame);
      if (cell::Err_Cell) {
        Set_Err_Formats(" =>" + std::string(vdl::Used(cell::Err_Cell_Mess)));
        return;
      }
      break;
    }
    break;
  }

  // Space group.
  for (int32_t k = from; k <= last; ++k) {
    const std::string l = Line(lines, k);
    const std::size_t at = l.find("<--Space");
    if (!detail::Pcr_Active(l) || at == std::string::npos) continue;
    // The symbol is what precedes the marker on the same line: "F d -3 m   <--Space group symbol"
    // gives "F d -3 m".
    const std::string symbol = vdl::Fit(strings::Single_Spaced(l.substr(0, at)), 20);
    if (symbol.empty()) {
      Set_Err_Formats(" => Problems reading Space group on PCR file ");
      return;
    }
    symmetry::Set_SpaceGroup(symbol, group);
    if (symmetry::Err_Symmetry) {
      Set_Err_Formats(" => Problems reading Space group on PCR file: " +
                      std::string(vdl::Used(symmetry::Err_Symmetry_Mess)));
      // The group is blanked again so that a failed build leaves nothing of itself behind; the
      // cell read above stays.
      group = symmetry::Space_Group{};
      return;
    }
    break;
  }

  // Number of atoms.
  int32_t n_atoms = 0;
  for (int32_t k = from; k <= last; ++k) {
    if (detail::Left_Adjust(Line(lines, k)).rfind("!Nat", 0) != 0) continue;
    for (int32_t j = k + 1; j <= last; ++j) {
      const std::string c = Line(lines, j);
      if (!detail::Pcr_Active(c)) continue;
      // Only the first five columns as written are read, so the other numbers of the line play no
      // part: "   12   0   0" is cut to "   12" and gives 12.
      const Numbers x = Read_Numbers(detail::Left_Adjust(c.substr(0, std::min<std::size_t>(5, c.size()))));
      if (x.n >= 1) n_atoms = x.i[0];
      break;
    }
    break;
  }
  if (n_atoms <= 0) return;
  atoms::Allocate_Atom_List(n_atoms, atoms);
  if (atoms.Atoms.size() != static_cast<std::size_t>(n_atoms)) return;

  // Atoms: an atom line, then its line of codes; an anisotropic atom has
  // its betas and their codes on the two lines below.
  int32_t header = 0;
  for (int32_t k = from; k <= last && header == 0; ++k) {
    const std::string l = Line(lines, k);
    if (l.find("!Atom") != std::string::npos && l.find("Typ") != std::string::npos) header = k;
  }
  if (header == 0) {
    // The list was already allocated for n_atoms entries, so it has to be emptied here.
    atoms = atoms::Atom_List{};
    return;
  }
  int32_t read = 0;
  bool skip = false;
  for (int32_t k = header + 1; k <= last && read < n_atoms; ++k) {
    const std::string l = Line(lines, k);
    if (!detail::Pcr_Active(l)) continue;
    if (skip) {
      skip = false;
      continue;
    }
    std::string rest = Without_Comment(detail::Left_Adjust(l));
    std::string label, type;
    strings::Cut_First_Word(rest, nullptr, &label, nullptr, atoms::Label_Length);
    strings::Cut_First_Word(rest, nullptr, &type, nullptr, 20);
    atoms::Atom& a = atoms.Atoms[static_cast<std::size_t>(read)];
    a.Label = label;
    a.Chem_Symbol = Symbol_Of_Type(type);
    const Numbers x = Read_Numbers(rest);
    skip = true;
    // This also passes over beta lines. Six betas lose two words to label and type, the four left
    // are fewer than five, and read does not move, so the next atom overwrites this slot. skip is
    // already set by then, which drops the line of beta codes as well.
    if (x.n < 5) continue;
    a.Coords = {x.r[0], x.r[1], x.r[2]};
    a.Multiplicity = symmetry::Get_Site_Multiplicity(a.Coords, group);
    a.Biso = x.r[3];
    a.Occ = x.r[4];
    a.Thermal_Kind = "isotr";
    a.ADP_Kind = "beta";
    // The eighth number after the type is the flag: "Fe1 FE 0.1 0.2 0.3 0.4 1 0 0 2" gives i[7] =
    // 2, an anisotropic atom.
    if (x.n >= 8 && x.i[7] == 2) {
      a.Thermal_Kind = "aniso";
      // k + 2 counts lines as written, so the codes and the betas must follow the atom line with
      // no comment line between them.
      const Numbers b = Read_Numbers(detail::Left_Adjust(Line(lines, k + 2)));
      for (std::size_t j = 0; j < 6; ++j) a.U[j] = b.r[j];
    }
    ++read;
  }
  // Atoms the file announces but does not give are not kept as blank atoms.
  atoms.N_Atoms = read;
  atoms.Atoms.resize(static_cast<std::size_t>(read));
}

}  // namespace vdl::structure_io
