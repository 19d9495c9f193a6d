/*
 * Parses restraint directives and appends the result to the module's restraint lists. The three
 * public readers differ only in their Kind and in the group size G; Read_Restraints does the work
 * for all of them. It reads the numbers, resolves each group of atom names to positions in the
 * atom list, and collects the records locally. The lists change only after the last group has
 * passed, so an error on the way leaves them as they were.
 */
#include "vdl/refinement_codes/restraints.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::refinement_codes {

namespace {

// What sets one directive apart: its name for messages, the room for words, the sigma used when
// none is written, the smallest sigma accepted, and the openings of two messages.
struct Kind {
  std::string_view key;
  std::size_t max_words;
  float default_sigma, min_sigma;
  std::string_view first_atom_message, not_found_message;
};

using detail::One_Number;

template <std::size_t G, typename Record>
void Read_Restraints(std::string_view text, const vdl::atoms::Atom_List& atoms, const Kind& kind,
                     Restraint_List<Record>& list) {
  std::string line(text);
  line.erase(line.find_last_not_of(' ') == std::string::npos ? 0 : line.find_last_not_of(' ') + 1);
  if (line.find_first_not_of(' ') == std::string::npos || list.Items.empty()) return;
  std::vector<std::string> words(kind.max_words);
  int32_t n = 0;
  vdl::strings::Split_Words(line, words, n, 30);
  vdl::strings::Init_Err_Strings();
  const std::string key(kind.key);
  float target = 0.0f, sigma = kind.default_sigma;
  if (n < 1 || !One_Number(words[0], target)) {
    Set_Err_Refinement_Codes("Error in " + key + " line: " + line);
    return;
  }
  std::size_t first = 1;
  float s = 0.0f;
  // The second word is a sigma only if it reads as a number; otherwise it is already the first
  // atom. "1.5 C1 O1" as DFIX keeps sigma 0.02, while "1.5 0 C1 O1" raises the written 0 to
  // 0.0001.
  if (n >= 2 && One_Number(words[1], s)) {
    sigma = std::max(s, kind.min_sigma);
    first = 2;
  }
  if (static_cast<std::size_t>(n) <= first) {
    Set_Err_Refinement_Codes("Illegal " + key + " command  " + line);
    return;
  }
  const auto n_atoms = std::min(atoms.Atoms.size(), static_cast<std::size_t>(std::max(atoms.N_Atoms, 0)));
  std::vector<Record> kept;
  for (std::size_t w = first; w < static_cast<std::size_t>(n); w += G) {
    Record r;
    r.Obs = target;
    r.Sigma = sigma;
    std::array<std::string, G> names;
    std::array<std::string, G> codes;
    // A last group that is too short is filled with empty names. These match no atom, so the
    // directive fails with the not-found message.
    for (std::size_t k = 0; k < G; ++k) names[k] = w + k < static_cast<std::size_t>(n) ? words[w + k] : "";
    if (names[0].find('_') != std::string::npos) {
      Set_Err_Refinement_Codes(std::string(kind.first_atom_message) + line);
      return;
    }
    for (std::size_t k = 1; k < G; ++k) {
      // "O1_2.101" splits into the label "O1" and the code "_2.101"; the underscore stays with the
      // code, which is cut at Sym_Code_Length characters.
      const auto u = names[k].find('_');
      if (u == std::string::npos) continue;
      codes[k] = names[k].substr(u, Sym_Code_Length);
      names[k].resize(u);
    }
    for (std::size_t k = 0; k < G; ++k) {
      const std::string wanted = vdl::strings::Upper_Copy(names[k]);
      // Case is ignored, and the first atom wins when labels repeat. Positions are stored from 1,
      // which lets 0 mean not found in the check below.
      for (std::size_t i = 0; i < n_atoms && !wanted.empty(); ++i)
        if (vdl::strings::Upper_Copy(atoms.Atoms[i].Label) == wanted) {
          r.Atoms[k] = static_cast<int32_t>(i + 1);
          break;
        }
      if (r.Atoms[k] == 0) {
        Set_Err_Refinement_Codes(std::string(kind.not_found_message) + line +
                                 " not found in the asymmetric unit");
        return;
      }
    }
    // A pair record has a single code field, for its second atom; larger groups hold one code for
    // each atom after the first, shifted down by one.
    if constexpr (G == 2) {
      r.Sym_Code = codes[1];
    } else {
      for (std::size_t k = 1; k < G; ++k) r.Sym_Codes[k - 1] = codes[k];
    }
    kept.push_back(r);
  }
  // Items is allocated beforehand and Count tells how much is in use. With 10 places and 8 used, a
  // directive of three groups is refused whole.
  if (list.Count < 0 || static_cast<std::size_t>(list.Count) + kept.size() > list.Items.size()) {
    Set_Err_Refinement_Codes("No room left in the " + key + " restraint list for " + line);
    return;
  }
  for (const auto& r : kept) list.Items[static_cast<std::size_t>(list.Count++)] = r;
}

}  // namespace

void Read_Distance_Restraints(std::string_view text, const vdl::atoms::Atom_List& atoms) {
  // Twenty words are a target, a sigma and nine pairs.
  static const Kind kind{"DFIX",
                         20,
                         0.02f,
                         0.0001f,
                         " The first atom in DFIX command must belong to the asymmetric unit: ",
                         "  Some atom names in"};
  Read_Restraints<2>(text, atoms, kind, Distance_Restraints);
}

void Read_Angle_Restraints(std::string_view text, const vdl::atoms::Atom_List& atoms) {
  static const Kind kind{"AFIX",
                         30,
                         0.2f,
                         0.001f,
                         " The first atom in AFIX command must belong to the asymmetric unit: ",
                         "  Some atom names in "};
  Read_Restraints<3>(text, atoms, kind, Angle_Restraints);
}

void Read_Torsion_Restraints(std::string_view text, const vdl::atoms::Atom_List& atoms) {
  // Thirty words are a target, a sigma and seven groups of four.
  static const Kind kind{"TFIX",
                         30,
                         0.5f,
                         0.02f,
                         " The first atom in TFIX must belong to the asymmetric unit: ",
                         "  Some atom names in"};
  Read_Restraints<4>(text, atoms, kind, Torsion_Restraints);
}

}  // namespace vdl::refinement_codes
