/*
 * Builds the symmetric d0/B0 tables of the current species list and the texts that describe them.
 * Set_BVS_Table sizes the tables, loads the built-in parameter rows, copies one row per cation and
 * then empties those rows again; cations without a row are left to Set_BVS_User_Pars. That routine
 * overwrites single pairs, so the tables must already have the size of the same list. Pairs are
 * addressed by species index from 1, cations before anions.
 */
#include "vdl/bond_valence/pair_tables.hpp"

#include <array>
#include <string_view>

#include "platform/records/records.hpp"
#include "vdl/bond_valence/internal.hpp"
#include "vdl/bond_valence/tables.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::bond_valence {

namespace detail {

// Returns the index from 1, with 0 for no match. The search stops at the shorter of Num_Species
// and the vector, so a count that runs ahead of Species reads nothing past its end.
int32_t Find_Species(const Atom_Species_List& list, const std::string& word) {
  const std::string key = strings::Upper_Copy(vdl::Fit(word, 4));
  const int32_t n = std::min<int32_t>(list.Num_Species, static_cast<int32_t>(list.Species.size()));
  for (int32_t k = 0; k < n; ++k)
    if (vdl::Same_Text(list.Species[k], key)) return k + 1;
  return 0;
}

bool Read_Real(const std::string& word, float& value) {
  return records::Read_List(word, {records::Target(value)}) == records::Ok;
}

// Cations hold the low indices, so checking the smaller one is enough to refuse a pair of two
// anions. With two cations, indices 3 and 1 give p = 1, q = 3; indices 3 and 4 give p = 3, above
// Num_Cations, and fail.
bool Species_Pair_Of_Line(const Atom_Species_List& list, const std::string& first, const std::string& second,
                          int32_t& p, int32_t& q) {
  const int32_t i = Find_Species(list, first);
  const int32_t j = Find_Species(list, second);
  if (i == 0 || j == 0) {
    Set_Err_Bond_Valence("The given Cation or Anion cannot be found in the atom list");
    return false;
  }
  p = std::min(i, j);
  q = std::max(i, j);
  if (p > list.Num_Cations) {
    Set_Err_Bond_Valence("One of the given cations is not found in the atom list");
    return false;
  }
  return true;
}

std::string Reference_Text(int32_t i, int32_t j) {
  // Reference numbers index BV_References from 0, unlike species indices; a number outside it
  // yields an empty text.
  const int32_t ref = BV_Pair_Ref(i, j);
  return ref >= 0 && ref < static_cast<int32_t>(BV_References.size()) ? std::string(BV_References[ref]) : "";
}

// Expects a cation in k1 and an anion in k2, since the second record labels them that way, and
// pair tables already set for this list.
void Write_BVS_Pair_Lines(int32_t unit, const Atom_Species_List& list, int32_t k1, int32_t k2) {
  const std::string s1 = vdl::Padded(list.Species[k1 - 1], 4), s2 = vdl::Padded(list.Species[k2 - 1], 4);
  records::Write_Formatted(unit, "(a,i3,a,a4,a,i3,a,a4,a,f6.3,a,f6.3,a)",
                           {"   Type", k1, ": ", s1, " with type", k2, ": ", s2,
                            " d0=", BVS_Pair_Table.d0(k1, k2), "    B0=", BVS_Pair_Table.B0(k1, k2),
                            "   => Reference: " + std::string(vdl::Used(Reference_Text(k1, k2)))});
  records::Write_Formatted(unit, "(a,a,a,f6.3,a,a,a,a,f6.3,a,/)",
                           {"   Cation (Eff. radius): ", s1, "(", list.Radii[k1 - 1], ")   ",
                            "   Anion  (Eff. radius): ", s2, "(", list.Radii[k2 - 1], ")"});
}

}  // namespace detail

using detail::Read_Real;

// Lines take effect in order: a later line for the same pair wins, and a failing line ends the
// call with the earlier ones already stored.
void Set_BVS_User_Pars(const Atom_Species_List& list, int32_t Num_User_Pars,
                       std::span<const std::string> User_Pars) {
  const int32_t lines = std::min<int32_t>(Num_User_Pars, static_cast<int32_t>(User_Pars.size()));
  for (int32_t l = 0; l < lines; ++l) {
    std::array<std::string, 5> words;
    int32_t count = 0;
    strings::Split_Words(User_Pars[l], words, count, 10);
    if (count <= 0) continue;
    if (count < 3) {
      Set_Err_Bond_Valence("Cation-Anion D0,b parameters must be provided");
      return;
    }
    int32_t p = 0, q = 0;
    if (!detail::Species_Pair_Of_Line(list, words[0], words[1], p, q)) return;
    // B0 starts from the value in the table, so a line of three words changes d0 only. On a
    // freshly reset pair, "FE+3 O-2 1.759" gives d0 1.759 and B0 0.37.
    float d0 = 0.0f, b0 = BVS_Pair_Table.B0(p, q);
    if (!Read_Real(words[2], d0) || (count > 3 && !Read_Real(words[3], b0))) {
      Set_Err_Bond_Valence("The bond-valence parameters of the line \"" +
                           std::string(vdl::Used(User_Pars[l])) + "\" are not numbers");
      return;
    }
    // Both orders are written because readers index the tables without sorting the pair.
    BVS_Pair_Table.d0(p, q) = BVS_Pair_Table.d0(q, p) = d0;
    BVS_Pair_Table.B0(p, q) = BVS_Pair_Table.B0(q, p) = b0;
    BV_Pair_Ref(p, q) = BV_Pair_Ref(q, p) = 0;
  }
}

void Set_BVS_Table(const Atom_Species_List& list, std::optional<int32_t> Num_User_Pars,
                   std::span<const std::string> User_Pars, bool Soft_BVS) {
  if (list.Num_Species == 0) {
    Set_Err_Bond_Valence(" The number of different species is zero, tables cannot be set");
    return;
  }
  const int32_t ns = list.Num_Species;
  BVS_Pair_Table.d0.Reset(ns, 0.0f);
  BVS_Pair_Table.B0.Reset(ns, 0.37f);
  BV_Pair_Ref.Reset(ns, 0);
  Set_BVS_Par_Table();
  // The ordinary table is loaded as well, because a cation missing from the soft one falls back to
  // it.
  if (Soft_BVS) Set_BVEL_Par_Table();

  for (int32_t c = 1; c <= list.Num_Cations; ++c) {
    const std::string& s = list.Species[c - 1];
    const float* d0 = nullptr;
    const float* b0 = nullptr;
    const int32_t* ref = nullptr;
    if (Soft_BVS) {
      for (const BVEL_Par& row : BVEL_Par_Table)
        if (s == row.Symb) {
          d0 = row.R0.data(), b0 = row.B0.data(), ref = row.Ref.data();
          break;
        }
    }
    if (d0 == nullptr) {
      for (const BVS_Par& row : BVS_Par_Table)
        if (s == row.Symb) {
          d0 = row.d0.data(), b0 = row.B0.data(), ref = row.Ref.data();
          break;
        }
    }
    // A null d0 means that neither search found the cation.
    if (d0 == nullptr) {
      if (Num_User_Pars) {
        Set_BVS_User_Pars(list, *Num_User_Pars, User_Pars);
        if (Err_Bond_Valence) return;
        // Skips the anion loop, which would read through the null pointers. Pairs that no user
        // line names keep d0 = 0.
        continue;
      }
      Set_Err_Bond_Valence(" Cation not found on the internal list: " + vdl::Padded(s, 4));
      return;
    }
    for (int32_t a = 1; a <= list.Num_Anions; ++a) {
      const int32_t e = list.Num_Cations + a;
      const std::string& anion = list.Species[e - 1];
      const int32_t k = BV_Anion_Index(anion);
      if (k == 0) {
        Set_Err_Bond_Valence(" Anion not found on the internal list: " + vdl::Padded(anion, 4));
        return;
      }
      // The anion's column is counted from 1: F-1 has k = 2 and reads element 1 of the cation's
      // row.
      BVS_Pair_Table.d0(c, e) = BVS_Pair_Table.d0(e, c) = d0[k - 1];
      BVS_Pair_Table.B0(c, e) = BVS_Pair_Table.B0(e, c) = b0[k - 1];
      BV_Pair_Ref(c, e) = BV_Pair_Ref(e, c) = ref[k - 1];
    }
  }
  // Released only after the loop, since d0, b0 and ref point into the rows of these tables.
  Free_BVS_Par_Table();
  if (Soft_BVS) Free_BVEL_Par_Table();
}

}  // namespace vdl::bond_valence
