/*
 * Turns one fix or vary request into changes of the refinable-parameter vectors and of the code
 * and multiplier slots of a magnetic atom or a domain population. A request is checked before a
 * slot is touched, and for an atom it is then resolved to code-name rows and, through Slot, to
 * pointers into the atom's last set. A vary request appends parameters and writes their numbers
 * into empty slots. A fix request hands the numbers held to a removal function, which renumbers
 * the remaining codes. Both kinds share Refinable_Parameters and the error state.
 */
#include "vdl/refinement_codes/magnetic_codes.hpp"

#include <algorithm>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/removal.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Magnetic_Atom;
using vdl::atoms::Magnetic_Atom_List;
using vdl::magnetic::Magnetic_Domain;

// The code, multiplier and value of one quantity of set k of an atom.
struct Slot_Ref {
  // The pointers reach into the atom itself, so they hold only while the atom list is not resized.
  int32_t* code = nullptr;
  float* multiplier = nullptr;
  float* value = nullptr;
};

// The slot of code-name index 1 to 22 in set k (0-based). The moment rows
// 1-12 name their value by the code-name unless a frame is given.
Slot_Ref Slot(Magnetic_Atom& a, std::size_t k, int32_t index, std::optional<std::string_view> frame) {
  // Crystal and spherical names share one code slot and differ in the value alone. Index 8 (Rphi_)
  // is real with c = 7 % 3 = 1, so it uses Rk_Code[k][1], the slot of index 2 (Ry_), but takes its
  // value from Rk_Spher[k][1]. A component that holds a code under one name therefore holds it
  // under the other too.
  if (index >= 1 && index <= 12) {
    const bool real = index <= 3 || (index >= 7 && index <= 9);
    const auto c = static_cast<std::size_t>((index - 1) % 3);
    bool spherical = index >= 7;
    // The frame overrides the code-name for the value only: Rx_ with the spherical frame starts
    // from sphere[0], and the parameter is still registered as Rx_.
    if (frame) spherical = vdl::Same_Text(*frame, "Spherical_Frame");
    auto& crystal = real ? a.Rk[k] : a.Ik[k];
    auto& sphere = real ? a.Rk_Spher[k] : a.Ik_Spher[k];
    return {real ? &a.Rk_Code[k][c] : &a.Ik_Code[k][c],
            real ? &a.Rk_Multiplier[k][c] : &a.Ik_Multiplier[k][c], spherical ? &sphere[c] : &crystal[c]};
  }
  if (index == 13) return {&a.Mphask_Code[k], &a.Mphask_Multiplier[k], &a.Mphask[k]};
  // Index 14 is the first basis coefficient, so index 22 gives c = 8. The range is not checked
  // here; the caller has to refuse larger indices.
  const auto c = static_cast<std::size_t>(index - 14);
  return {&a.Basis_Coef_Code[k][c], &a.Basis_Coef_Multiplier[k][c], &a.Basis_Coef[k][c]};
}

// The code-name rows a request addresses.
std::vector<int32_t> Rows(int32_t option, int32_t code_name) {
  switch (option) {
    case 1: return {1, 2, 3};
    case 2: return {4, 5, 6};
    case 3: return {1, 2, 3, 4, 5, 6};
    // Reached with option 0 only, when code_name has already been limited to 1 to 22.
    default: return {code_name};
  }
}

// The set of the atom that receives codes (0-based), or none when the atom
// holds no set or more than there is room for.
std::optional<std::size_t> Set_Of(const Magnetic_Atom& a) {
  // Tested before the subtraction, because N_Kvec = 0 would become a huge unsigned index. N_Kvec =
  // 2 gives set 1.
  if (a.N_Kvec < 1 || a.N_Kvec > vdl::atoms::Max_Kvectors) return std::nullopt;
  return static_cast<std::size_t>(a.N_Kvec - 1);
}

bool Atom_Ok(int32_t atom, const Magnetic_Atom_List& atoms) {
  // The test for atom >= 1 comes first, so that a negative number is not cast to a large unsigned
  // one.
  if (atom >= 1 && static_cast<std::size_t>(atom) <= detail::Atoms_In(atoms)) return true;
  Set_Err_Refinement_Codes("Number of atom no defined");
  return false;
}

}  // namespace

int32_t Find_Magnetic_Code_Name(std::string_view word) {
  const auto u = word.find('_');
  if (u == std::string_view::npos) return 0;
  // The underscore takes part in the comparison, which keeps C1_ apart from C10_. The word
  // "rphi_Fe1" gives the head "RPHI_" and returns 8.
  const std::string head = vdl::strings::Upper_Copy(word.substr(0, u + 1));
  for (std::size_t i = 0; i < Magnetic_Code_Name_Table.size(); ++i)
    if (vdl::strings::Upper_Copy(Magnetic_Code_Name_Table[i]) == head) return static_cast<int32_t>(i + 1);
  return 0;
}

void Set_Magnetic_Atom_Codes(int32_t option, std::string_view kind, int32_t atom, int32_t code_name,
                             float lower, float upper, float step, int32_t condition,
                             Magnetic_Atom_List& atoms, Magnetic_Domain* domains,
                             std::optional<std::string_view> moment_frame) {
  Init_Err_Refinement_Codes();
  if (!Atom_Ok(atom, atoms)) return;
  const bool fix = vdl::Same_Text(kind, "fix");
  const bool var = vdl::Same_Text(kind, "var");
  // An unknown kind or a negative option ends silently, while the refusals below set a message.
  // The atom number was checked earlier, so a bad one is reported whatever the kind.
  if (!fix && !var) return;
  if (option < 0) return;
  if (option == 0 && code_name == 0) {
    Set_Err_Refinement_Codes("Option not defined");
    return;
  }
  if (option >= 4) {
    Set_Err_Refinement_Codes(fix ? "Incompatible information for this type of variable"
                                 : "Option Not defined by this type of variables");
    return;
  }
  // Past these tests code_name lies in 1 to 22 for both kinds, which is the range Slot can index;
  // 23 would already be C10_.
  if (option == 0) {
    if (code_name < 0) return;
    if (fix && code_name == 23) {
      Set_Err_Refinement_Codes("Option not defined for this type of variable");
      return;
    }
    if (fix && code_name > 23) return;
    if (var && code_name >= 23) {
      Set_Err_Refinement_Codes("Option Not defined by this type of variables");
      return;
    }
  }
  Magnetic_Atom& a = atoms.Atoms[static_cast<std::size_t>(atom - 1)];
  const auto set = Set_Of(a);
  if (!set) {
    Set_Err_Refinement_Codes("No set of Fourier coefficients can take codes for atom " +
                             a.Label.substr(0, a.Label.find_last_not_of(' ') + 1));
    return;
  }
  const std::vector<int32_t> rows = Rows(option, code_name);

  if (fix) {
    // Each slot is read afresh: a removal renumbers the rest.
    for (int32_t row : rows) {
      // With codes 5, 6 and 7 on three rows, removing 5 moves the others to 5 and 6, so numbers
      // noted before the loop would delete the wrong parameters.
      const Slot_Ref s = Slot(a, *set, row, std::nullopt);
      if (*s.code != 0) Delete_Magnetic_Atom_Parameter(*s.code, atoms, domains);
    }
    return;
  }

  // A vary request writes to this atom alone, so its copy and the old count are enough to undo a
  // request that fails half way.
  const Magnetic_Atom saved = a;
  const int32_t old_count = Refinable_Parameters.Count;
  for (int32_t row : rows) {
    const Slot_Ref s = Slot(a, *set, row, moment_frame);
    if (*s.code != 0) continue;
    const int32_t n = Add_Refinable_Parameter(*s.value,
                                              Magnetic_Code_Name_Table[static_cast<std::size_t>(row - 1)],
                                              a.Label, {lower, upper, step}, condition, atom);
    if (n == 0) {
      // The vectors are full: the atom and the vectors go back to how they were.
      const std::string message = Err_Refinement_Codes_Mess;
      // New numbers are appended at the end, so those above old_count belong to this request.
      // Deleting from the top, 22 and then 21 for an old count of 20, leaves no higher number to
      // be shifted.
      a = saved;
      while (Refinable_Parameters.Count > old_count) Delete_Refinable_Parameter(Refinable_Parameters.Count);
      // Set again from the copy, so that the undo steps cannot replace the message of the failure.
      Set_Err_Refinement_Codes(message);
      return;
    }
    *s.code = n;
    *s.multiplier = 1.0f;
  }
}

void Set_Domain_Codes(int32_t option, std::string_view kind, int32_t domain, int32_t chirality, float lower,
                      float upper, float step, int32_t condition, Magnetic_Domain& domains,
                      Magnetic_Atom_List* atoms) {
  Init_Err_Refinement_Codes();
  // The stored count is clamped so that the indices d and j stay inside the population arrays.
  const int32_t held = std::clamp(domains.n_domains, 0, vdl::magnetic::Max_Magnetic_Domains);
  if (domain < 1 || domain > held) {
    Set_Err_Refinement_Codes("Number of domains no defined");
    return;
  }
  if (chirality < 1 || chirality > (domains.chirality ? 2 : 1)) {
    Set_Err_Refinement_Codes("Chirality of the domain population not defined");
    return;
  }
  const bool fix = vdl::Same_Text(kind, "fix");
  const bool var = vdl::Same_Text(kind, "var");
  if (!fix && !var) return;
  if (option == 1 || option < 0) return;
  if (option != 4) {
    Set_Err_Refinement_Codes("Option not defined");
    return;
  }
  const auto d = static_cast<std::size_t>(domain - 1);
  const auto j = static_cast<std::size_t>(chirality - 1);
  int32_t& code = domains.population_code[d][j];
  if (fix) {
    if (code != 0) Delete_Domain_Parameter(code, domains, atoms);
    return;
  }
  if (code != 0) return;
  const int32_t n = Add_Refinable_Parameter(domains.population[d][j], "", domains.domain_label[d][j],
                                            {lower, upper, step}, condition, 0);
  // The slot is written only once a number has been given, so a full vector leaves the population
  // as it was and no undo is needed.
  if (n == 0) return;
  code = n;
  domains.population_multiplier[d][j] = 1.0f;
}

void Set_Domain_Codes_Indexed(int32_t option, std::string_view kind, int32_t index, float lower, float upper,
                              float step, int32_t condition, Magnetic_Domain& domains,
                              Magnetic_Atom_List* atoms) {
  // Tested here because the division below truncates towards zero: with chirality, index 0 would
  // become domain 1, chirality 0, and be refused with the chirality message instead.
  if (index < 1) {
    Init_Err_Refinement_Codes();
    Set_Err_Refinement_Codes("Number of domains no defined");
    return;
  }
  const int32_t c = domains.chirality ? 2 : 1;
  // With chirality, index 5 gives 4 / 2 + 1 = 3 and 4 % 2 + 1 = 1, so domain 3, chirality 1.
  // Without it c is 1 and the index is the domain number.
  Set_Domain_Codes(option, kind, (index - 1) / c + 1, (index - 1) % c + 1, lower, upper, step, condition,
                   domains, atoms);
}

}  // namespace vdl::refinement_codes
