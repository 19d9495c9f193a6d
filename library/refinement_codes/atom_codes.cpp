#include "vdl/refinement_codes/atom_codes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/removal.hpp"
#include "vdl/refinement_codes/site_symmetry.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Atom;
using vdl::atoms::Atom_List;
using vdl::molecules::Molecular_Crystal;

enum class Item { X, Y, Z, Occ, Biso, Beta_Set, B11, B22, B33, B12, B13, B23 };

struct Request {
  float lower, upper, step;
  int32_t condition;
  int32_t owner;
};

using detail::Atoms_In;

// Every code of an atom, in the order coordinates, Biso, occupancy, betas.
std::vector<int32_t*> Codes_Of(Atom& a) {
  std::vector<int32_t*> c{&a.Coords_Code[0], &a.Coords_Code[1], &a.Coords_Code[2], &a.Biso_Code, &a.Occ_Code};
  for (auto& u : a.U_Code) c.push_back(&u);
  return c;
}

// Whether some code of the model holds number n.
bool Held(Atom_List& list, int32_t n) {
  for (std::size_t i = 0; i < Atoms_In(list); ++i)
    for (int32_t* c : Codes_Of(list.Atoms[i]))
      if (*c == n) return true;
  return false;
}

bool Held(Molecular_Crystal& crystal, int32_t n) {
  bool held = false;
  detail::For_Each_Crystal_Code(crystal, [&](int32_t& code, float&) { held = held || code == n; });
  return held;
}

void Remove(int32_t n, Atom_List& list) { Delete_Atom_Parameter(n, list); }
void Remove(int32_t n, Molecular_Crystal& crystal) { Delete_Molecular_Crystal_Parameter(n, crystal); }

// Gives the codes above old_count that a constraint routine handed out the
// numbers old_count + 1, ... in the order of their leading component (the
// first one that follows the parameter with a multiplier of size 1) and
// registers one parameter for each, named after its leading component.
// Returns false when the vectors are full (the error state is then set).
template <std::size_t N>
bool Register_New(std::string_view label, std::array<int32_t, N>& codes, const std::array<float, N>& mult,
                  const std::array<float, N>& values, int32_t first_name, int32_t old_count,
                  const Request& r) {
  std::vector<std::pair<std::size_t, int32_t>> leaders;  // component, code handed out
  std::set<int32_t> seen;
  for (std::size_t k = 0; k < N; ++k) {
    const int32_t c = codes[k];
    if (c <= old_count || seen.count(c)) continue;
    seen.insert(c);
    std::size_t lead = k;
    for (std::size_t j = 0; j < N; ++j)
      if (codes[j] == c && std::fabs(mult[j]) == 1.0f) {
        lead = j;
        break;
      }
    leaders.emplace_back(lead, c);
  }
  std::sort(leaders.begin(), leaders.end());
  std::array<int32_t, N> renumbered = codes;
  int32_t next = old_count;
  for (const auto& [lead, c] : leaders) {
    ++next;
    for (std::size_t k = 0; k < N; ++k)
      if (codes[k] == c) renumbered[k] = next;
    const float value = values[lead] / mult[lead];
    const int32_t n = Add_Refinable_Parameter(
        value, Code_Name_Table[static_cast<std::size_t>(first_name) + lead - 1], label,
        {r.lower, r.upper, r.step}, r.condition, r.owner);
    if (n == 0) return false;
  }
  codes = renumbered;
  return true;
}

bool Vary_Position(vdl::atoms::Vec3R& x, vdl::atoms::Vec3I& codes, vdl::atoms::Vec3R& mult,
                   std::string_view label, std::size_t i, const vdl::symmetry::Space_Group& group,
                   const Request& r) {
  if (codes[i] != 0) return true;
  mult[i] = 1.0f;
  // Only this coordinate asks for a number: the others that are not
  // refined carry no multiplier into the constraint routine.
  for (std::size_t j = 0; j < 3; ++j)
    if (j != i && codes[j] == 0) mult[j] = 0.0f;
  const int32_t old_count = Refinable_Parameters.Count;
  int32_t np = old_count;
  Get_Position_Constraints(x, group, np, codes, mult);
  return Register_New(label, codes, mult, x, 1, old_count, r);
}

bool Vary_Coordinate(Atom& a, std::size_t i, const vdl::symmetry::Space_Group& group, const Request& r) {
  return Vary_Position(a.Coords, a.Coords_Code, a.Coords_Multiplier, a.Label, i, group, r);
}

bool Vary_Single(Atom& a, int32_t& code, float& mult, float value, int32_t name, const Request& r) {
  if (code != 0) return true;
  const int32_t n = Add_Refinable_Parameter(value, Code_Name_Table[static_cast<std::size_t>(name - 1)],
                                            a.Label, {r.lower, r.upper, r.step}, r.condition, r.owner);
  if (n == 0) return false;
  mult = 1.0f;
  code = n;
  return true;
}

// k: one beta (0-5), or -1 for the six as a set.
bool Vary_Betas(Atom& a, int k, const vdl::symmetry::Space_Group& group, const Request& r) {
  if (k >= 0) {
    const auto kk = static_cast<std::size_t>(k);
    if (a.U_Code[kk] != 0) return true;
    for (std::size_t j = 0; j < 6; ++j)
      if (a.U_Code[j] == 0) a.U_Multiplier[j] = j == kk ? 1.0f : 0.0f;
  } else {
    a.U_Multiplier.fill(1.0f);
  }
  const int32_t old_count = Refinable_Parameters.Count;
  int32_t np = old_count;
  Get_Beta_Constraints(a.Coords, a.U, group, np, a.U_Code, a.U_Multiplier);
  return Register_New(a.Label, a.U_Code, a.U_Multiplier, a.U, 6, old_count, r);
}

// Number n lost its last holder: it leaves the vector and the codes above
// it come down by one.
void Drop_Unheld(Atom_List& list, int32_t n) {
  for (std::size_t i = 0; i < Atoms_In(list); ++i)
    for (int32_t* c : Codes_Of(list.Atoms[i]))
      if (*c > n) --*c;
  Delete_Refinable_Parameter(n);
}

void Drop_Unheld(Molecular_Crystal& crystal, int32_t n) {
  detail::For_Each_Crystal_Code(crystal, [&](int32_t& code, float&) {
    if (code > n) --code;
  });
  Delete_Refinable_Parameter(n);
}

std::vector<Item> Chosen(int32_t option, int32_t index) {
  switch (option) {
    case 1: return {Item::X, Item::Y, Item::Z};
    case 2: return {Item::Occ};
    case 3: return {Item::Biso};
    case 4: return {Item::Beta_Set};
    case 5: return {Item::X, Item::Y, Item::Z, Item::Occ, Item::Biso, Item::Beta_Set};
    default: break;
  }
  if (index >= 1 && index <= 3) return {static_cast<Item>(index - 1)};
  if (index == 4) return {Item::Biso};
  if (index == 5) return {Item::Occ};
  if (index >= 6 && index <= 11) return {static_cast<Item>(static_cast<int>(Item::B11) + index - 6)};
  if (index == 12) return {Item::Beta_Set};
  return {};
}

// The request on atom a (number atom_index) of a model whose codes are
// renumbered together: an atom list or a molecular crystal.
template <typename Model>
void Atom_Codes(int32_t option, std::string_view kind, Atom& a, int32_t atom_index, int32_t code_name_index,
                float lower, float upper, float step, int32_t condition, Model& model,
                const vdl::symmetry::Space_Group& group) {
  const bool fix = vdl::Same_Text(kind, "fix");
  const bool var = vdl::Same_Text(kind, "var");
  if (!fix && !var) return;
  if (option == 0 && code_name_index == 0) {
    Set_Err_Refinement_Codes("Option not defined");
    return;
  }
  if (option >= 6) {
    Set_Err_Refinement_Codes(fix ? "Incompatible information for this type of variable"
                                 : "Option Not defined by this type of variables");
    return;
  }
  if (option == 0 && code_name_index >= 13) {
    Set_Err_Refinement_Codes(fix ? "Option not defined for this type of variable"
                                 : "Option Not defined by this type of variables");
    return;
  }
  if (option < 0 || (option == 0 && code_name_index < 0)) return;

  const std::vector<Item> items = Chosen(option, code_name_index);

  if (fix) {
    // Codes are read afresh: each removal renumbers the rest.
    for (Item it : items) {
      std::vector<int32_t*> codes;
      switch (it) {
        case Item::X:
        case Item::Y:
        case Item::Z: codes = {&a.Coords_Code[static_cast<std::size_t>(it)]}; break;
        case Item::Occ: codes = {&a.Occ_Code}; break;
        case Item::Biso: codes = {&a.Biso_Code}; break;
        case Item::Beta_Set:
          for (auto& c : a.U_Code) codes.push_back(&c);
          break;
        default:
          codes = {&a.U_Code[static_cast<std::size_t>(static_cast<int>(it) - static_cast<int>(Item::B11))]};
          break;
      }
      for (int32_t* c : codes)
        if (*c != 0) Remove(*c, model);
    }
    return;
  }

  const Atom saved = a;
  const int32_t old_count = Refinable_Parameters.Count;
  std::set<int32_t> held_before;
  for (int32_t* c : Codes_Of(a))
    if (*c != 0) held_before.insert(*c);
  const Request r{lower, upper, step, condition, atom_index};
  bool ok = true;
  for (Item it : items) {
    switch (it) {
      case Item::X:
      case Item::Y:
      case Item::Z: ok = Vary_Coordinate(a, static_cast<std::size_t>(it), group, r); break;
      case Item::Occ: ok = Vary_Single(a, a.Occ_Code, a.Occ_Multiplier, a.Occ, 5, r); break;
      case Item::Biso: ok = Vary_Single(a, a.Biso_Code, a.Biso_Multiplier, a.Biso, 4, r); break;
      case Item::Beta_Set: ok = Vary_Betas(a, -1, group, r); break;
      default: ok = Vary_Betas(a, static_cast<int>(it) - static_cast<int>(Item::B11), group, r); break;
    }
    if (!ok) break;
  }
  if (!ok) {
    // The vectors are full: the atom and the vectors go back to how they were.
    const std::string message = Err_Refinement_Codes_Mess;
    a = saved;
    while (Refinable_Parameters.Count > old_count) Delete_Refinable_Parameter(Refinable_Parameters.Count);
    Set_Err_Refinement_Codes(message);
    return;
  }
  // A parameter of this atom that the symmetry ties re-pointed elsewhere and
  // that no code holds any more leaves the vector.
  for (auto n = held_before.rbegin(); n != held_before.rend(); ++n)
    if (!Held(model, *n)) Drop_Unheld(model, *n);
}

}  // namespace

void Set_Atom_Codes(int32_t option, std::string_view kind, int32_t atom_index, int32_t code_name_index,
                    float lower, float upper, float step, int32_t condition, Atom_List& atoms,
                    const vdl::symmetry::Space_Group& group) {
  Init_Err_Refinement_Codes();
  if (atom_index < 1 || static_cast<std::size_t>(atom_index) > Atoms_In(atoms)) {
    Set_Err_Refinement_Codes("Number of atom no defined");
    return;
  }
  Atom_Codes(option, kind, atoms.Atoms[static_cast<std::size_t>(atom_index - 1)], atom_index, code_name_index,
             lower, upper, step, condition, atoms, group);
}

namespace detail {

void Set_Free_Atom_Codes(int32_t option, std::string_view kind, int32_t atom_index, int32_t code_name_index,
                         float lower, float upper, float step, int32_t condition,
                         vdl::molecules::Molecular_Crystal& crystal) {
  Atom_Codes(option, kind, crystal.Free_Atoms[static_cast<std::size_t>(atom_index - 1)], atom_index,
             code_name_index, lower, upper, step, condition, crystal, crystal.Spg);
}

bool Vary_Constrained_Coordinate(vdl::atoms::Vec3R& x, vdl::atoms::Vec3I& codes,
                                 vdl::atoms::Vec3R& multipliers, std::string_view label, std::size_t i,
                                 float lower, float upper, float step, int32_t condition, int32_t owner,
                                 const vdl::symmetry::Space_Group& group) {
  return Vary_Position(x, codes, multipliers, label, i, group, Request{lower, upper, step, condition, owner});
}

}  // namespace detail

}  // namespace vdl::refinement_codes
