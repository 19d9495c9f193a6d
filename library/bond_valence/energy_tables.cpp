/*
 * Fills the symmetric pair tables with the Morse and bond-valence values of the cation-anion pairs
 * in a species list. Set_BVEL_Table sizes and zeroes the tables, then hands over to Soft_Mode,
 * which derives Rmin and D0, or to Plain_Mode, which copies ready values. Both rely on the list
 * holding its cations first, at 1 to Num_Cations, with the anions after them, and both write
 * through Store. A cation without a table row goes to Missing_Cation, which may read the user
 * lines. A failure sets the module error and ends the run at that pair.
 */
#include "vdl/bond_valence/energy_tables.hpp"

#include <array>
#include <cmath>

#include "vdl/bond_valence/internal.hpp"
#include "vdl/bond_valence/tables.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::bond_valence {

namespace {

// The pointer refers into BV_Ion_Table and holds only until that table is freed or rebuilt; null
// means the ion is not in it.
const BV_Ion* Ion_Row(const std::string& symbol) {
  for (const BV_Ion& row : BV_Ion_Table)
    if (symbol == row.Symb) return &row;
  return nullptr;
}

// Stores the six values and the reference of pair (i, j) in both orders.
void Store(int32_t i, int32_t j, const std::array<float, 6>& v, int32_t ref) {
  auto& t = BVEL_Pair_Table;
  // This order must match the order of v in the callers and of the six numbers on a user line:
  // v[3], for instance, is D0.
  Square_Table<float>* fields[] = {&t.Av_Coord, &t.R0, &t.R_Cutoff, &t.D0, &t.Rmin, &t.Alpha};
  for (int f = 0; f < 6; ++f) (*fields[f])(i, j) = (*fields[f])(j, i) = v[f];
  BV_Pair_Ref(i, j) = BV_Pair_Ref(j, i) = ref;
}

// A cation without parameters: the user lines when there are any (false
// when they fail), else the error.
bool Missing_Cation(const Atom_Species_List& list, const std::string& s, std::optional<int32_t> n,
                    std::span<const std::string> lines) {
  if (n) {
    // All the lines are stored, not just those that name s, so a line for a cation handled earlier
    // replaces its table values.
    Set_BVEL_User_Pars(list, *n, lines);
    return !Err_Bond_Valence;
  }
  Set_Err_Bond_Valence(" Cation not found on the internal list: " + vdl::Padded(s, 4));
  return false;
}

void Soft_Mode(const Atom_Species_List& list, std::optional<int32_t> n, std::span<const std::string> lines) {
  Set_BV_Ion_Table();
  Set_BVEL_Par_Table();
  for (int32_t c = 1; c <= list.Num_Cations; ++c) {
    const std::string& s = list.Species[c - 1];
    const BVEL_Par* row = nullptr;
    for (const BVEL_Par& r : BVEL_Par_Table)
      if (s == r.Symb) {
        row = &r;
        break;
      }
    const BV_Ion* cation = Ion_Row(s);
    if (row == nullptr || cation == nullptr) {
      if (!Missing_Cation(list, s, n, lines)) return;
      continue;
    }
    for (int32_t a = 1; a <= list.Num_Anions; ++a) {
      const int32_t e = list.Num_Cations + a;
      const std::string& anion_symbol = list.Species[e - 1];
      // k is a 1-based column of the parameter row, and 0 marks an anion without a column.
      const int32_t k = BV_Anion_Index(anion_symbol);
      const BV_Ion* anion = Ion_Row(anion_symbol);
      if (k == 0 || anion == nullptr) {
        Set_Err_Bond_Valence(" Anion not found on the internal list: " + vdl::Padded(anion_symbol, 4));
        return;
      }
      const float r0 = row->R0[k - 1], b0 = row->B0[k - 1];
      float nc = row->Av_Coord[k - 1];
      if (r0 + b0 < 1.0e-5f) {
        Set_Err_Bond_Valence(" Bond-Valence parameters not found for pair: " + s + "-" +
                             vdl::Padded(anion_symbol, 4));
        return;
      }
      // Nc divides inside the logarithm below, so a value near zero is replaced by 6, which is
      // also what gets stored.
      if (nc < 0.1f) nc = 6.0f;
      const int32_t vv = cation->Charge * std::abs(anion->Charge);
      const int32_t nn = cation->Principal_N * anion->Principal_N;
      const float alpha = 1.0f / b0;
      // With R0 = 1.6, b = 0.4, charge 2, Nc = 6 and equal softness this is 0.9185 * 1.6 + 0.4 *
      // ln 3, about 1.909.
      const float rmin = (0.9185f + 0.2285f * std::fabs(cation->Softness - anion->Softness)) * r0 -
                         b0 * std::log(static_cast<float>(cation->Charge) / nc);
      // The two forms differ in the charge factor, vv / 2 against sqrt(vv): they agree at vv = 4,
      // while vv = 2 gives 1 against 1.414.
      const float d0 = cation->Block <= 1 ? 14.4f * static_cast<float>(vv) * b0 * b0 /
                                                (std::sqrt(static_cast<float>(nn)) * 2.0f * rmin)
                                          : 14.4f * std::sqrt(static_cast<float>(vv)) * b0 * b0 /
                                                (std::sqrt(static_cast<float>(nn)) * rmin);
      Store(c, e, {nc, r0, row->R_Cutoff[k - 1], d0, rmin, alpha}, row->Ref[k - 1]);
    }
  }
  // Freed after the last pair, because row, cation and anion point into these tables.
  Free_BVEL_Par_Table();
  Free_BV_Ion_Table();
}

void Plain_Mode(const Atom_Species_List& list, std::optional<int32_t> n, std::span<const std::string> lines) {
  Set_BVEL_Cation_Table();
  for (int32_t c = 1; c <= list.Num_Cations; ++c) {
    const std::string& s = list.Species[c - 1];
    const BVEL_Cation* row = nullptr;
    for (const BVEL_Cation& r : BVEL_Cation_Table)
      if (s == r.Symb) {  // a five-character key never equals a species
        row = &r;
        break;
      }
    if (row == nullptr) {
      if (!Missing_Cation(list, s, n, lines)) return;
      continue;
    }
    for (int32_t a = 1; a <= list.Num_Anions; ++a) {
      const int32_t e = list.Num_Cations + a;
      if (list.Species[e - 1] != "O-2") {
        Set_Err_Bond_Valence(" Anion not found on the internal list: " + vdl::Padded(list.Species[e - 1], 4));
        return;
      }
      Store(c, e, {row->Av_Coord, row->R0, row->R_Cutoff, row->D0, row->Rmin, row->Alpha}, row->Ref);
    }
  }
  Free_BVEL_Cation_Table();
}

}  // namespace

// Writes into the pair tables without sizing them, so they must already be set up for this list.
// Lines stored before a failing one stay stored.
void Set_BVEL_User_Pars(const Atom_Species_List& list, int32_t Num_User_Pars,
                        std::span<const std::string> User_Pars) {
  const int32_t lines = std::min<int32_t>(Num_User_Pars, static_cast<int32_t>(User_Pars.size()));
  for (int32_t l = 0; l < lines; ++l) {
    std::array<std::string, 9> words;
    int32_t count = 0;
    strings::Split_Words(User_Pars[l], words, count, 12);
    if (count <= 0) continue;
    // Two species names and six values make the eight words; a ninth is not read.
    if (count < 8) {
      Set_Err_Bond_Valence("Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
      return;
    }
    int32_t p = 0, q = 0;
    if (!detail::Species_Pair_Of_Line(list, words[0], words[1], p, q)) return;
    std::array<float, 6> v{};
    for (int w = 0; w < 6; ++w)
      if (!detail::Read_Real(words[2 + w], v[w])) {
        Set_Err_Bond_Valence("The energy-landscape parameters of the line \"" +
                             std::string(vdl::Used(User_Pars[l])) + "\" are not numbers");
        return;
      }
    // Reference 0 marks the pair as coming from a user line.
    Store(p, q, v, 0);
  }
}

void Set_BVEL_Table(const Atom_Species_List& list, std::optional<int32_t> Num_User_Pars,
                    std::span<const std::string> User_Pars, bool Soft_BVS) {
  // This return comes before the Reset calls, so the tables of an earlier list stay as they were.
  if (list.Num_Species == 0) {
    Set_Err_Bond_Valence(" The number of different species is zero, tables cannot be set");
    return;
  }
  const int32_t ns = list.Num_Species;
  auto& t = BVEL_Pair_Table;
  for (Square_Table<float>* f : {&t.Av_Coord, &t.R0, &t.R_Cutoff, &t.D0, &t.Rmin, &t.Alpha})
    f->Reset(ns, 0.0f);
  BV_Pair_Ref.Reset(ns, 0);
  if (Soft_BVS)
    Soft_Mode(list, Num_User_Pars, User_Pars);
  else
    Plain_Mode(list, Num_User_Pars, User_Pars);
}

}  // namespace vdl::bond_valence
