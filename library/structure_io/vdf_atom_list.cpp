/*
 * Reads a cell or a run of atoms straight from text lines, leaving the parsing of each atom and
 * anisotropic line to the shared line readers. Both functions return nothing and report failure
 * through Err_Formats, so a caller has to check it before using the result.
 */
#include "vdl/structure_io/vdf_atom_list.hpp"

#include <algorithm>

#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/state.hpp"

namespace vdl::structure_io {

namespace {

std::string Left_Adjusted(std::string_view text) {
  const std::size_t p = text.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(text.substr(p));
}

}  // namespace

void Parse_Cell_Keyword_Line(std::string& line, std::array<float, 6>& cell) {
  Init_Err_Formats();
  std::string word;
  strings::Cut_First_Word(line, nullptr, &word, nullptr, 4);
  if (strings::Upper_Copy(word) != "CELL") {
    Set_Err_Formats(" Error reading the CELL keyword");
    return;
  }
  // Room for one number more than a cell has, so that seven are seen as seven.
  std::array<float, 7> values{};
  std::array<int32_t, 7> integers{};
  int32_t count = 0;
  strings::GETNUM(line, values, integers, count);
  if (count != 6) {
    Set_Err_Formats(" Error reading the Cell Parameters");
    return;
  }
  std::copy(values.begin(), values.begin() + 6, cell.begin());
}

void Read_VDF_Atom_List(Lines_View lines, int32_t first, int32_t last, atoms::Atom_List& atoms) {
  const int32_t n_lines = static_cast<int32_t>(lines.size());
  int32_t stored = 0;
  auto head = [&](int32_t i) {
    // The line is cut to four characters before blanks are removed, so " ATOM" becomes "ATO" and
    // is passed over.
    return strings::Upper_Copy(vdl::Used(Left_Adjusted(vdl::Fit(lines[static_cast<std::size_t>(i - 1)], 4))));
  };
  for (int32_t i = std::max(first, 1); i <= std::min(last, n_lines); ++i) {
    if (head(i) != "ATOM") continue;
    atoms::Atom atom;
    Parse_VDF_Atom_Line(Left_Adjusted(lines[static_cast<std::size_t>(i - 1)]), atom);
    if (Err_Formats) break;
    // As i counts from 1, lines[i] is the line after the atom. The bound is n_lines rather than
    // last, so an anisotropic line just past the range still reaches its atom.
    if (i < n_lines) {
      const std::string next = Left_Adjusted(lines[static_cast<std::size_t>(i)]);
      const std::string key = strings::Upper_Copy(vdl::Fit(next, 4));
      const char* kind = key == "U_IJ" ? "u_ij" : key == "B_IJ" ? "b_ij" : key == "BETA" ? "beta" : nullptr;
      if (kind) {
        Parse_VDF_Aniso_Line(next, atom, kind);
        if (Err_Formats) break;
      }
    }
    // Places are reused and the list never shrinks: three atoms read into five places leave five
    // entries, and N_Atoms = 3 tells which are valid.
    if (stored >= static_cast<int32_t>(atoms.Atoms.size()))
      atoms.Atoms.resize(static_cast<std::size_t>(stored) + 1);
    atoms.Atoms[static_cast<std::size_t>(stored++)] = atom;
  }
  atoms.N_Atoms = stored;
}

}  // namespace vdl::structure_io
