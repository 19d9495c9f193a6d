// The refinable quantities: numbering of the codes, the refined list with
// the names of its entries, and the one table of names through which
// refined values reach the input tables and the kernel's records.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "laminar/kernel/model.hpp"

namespace laminar::input {
namespace {

// Turns refinement codes into numbered parameters and carries refined values back to where they
// are used. Number_Refinement_Codes checks the codes, splits them into number and multiplier,
// numbers the free ones and builds the global list refined; these steps work in place on the
// model's code and number tables and depend on that order. Later, Apply_Parameter_Shifts moves the
// list's values, holds probabilities in bounds and stores them through Apply_Refined_Values, which
// finds each place again by its name. Quantity_Name and Find_Quantity must therefore stay inverse
// to each other.
constexpr std::array<const char*, Gen_Fixed> Gen_Names = {
    "Scale_Factor", "zero_shift", "sycos",  "sysin",  "U",      "V",          "W",          "x",
    "Dg",           "Dl",         "cell_a", "cell_b", "cell_c", "cell_gamma", "diameter_a", "diameter_b",
    "num_layers"};
constexpr std::array<const char*, 5> Atom_Names = {"pos_x", "pos_y", "pos_z", "Biso", "Occ"};
// The index is the slot used in the tables and in Store, so the order here and the cases there
// must change together; FW_31 in slot 8 goes to C13.
constexpr std::array<const char*, 10> Trans_Names = {"alpha", "tx",    "ty",    "tz",    "FW_11",
                                                     "FW_22", "FW_33", "FW_12", "FW_31", "FW_23"};

std::string Two(int32_t k) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", k);
  return b;
}

// Visits every refinable quantity in the fixed order (general, atoms layer
// by layer, transitions from i to j) with its code, number and value.
void For_Each_Quantity(const std::function<void(const Quantity_Place&, float& code, int32_t& number)>& f) {
  auto& m = model;
  // Code and number are passed by reference, so a visitor may rewrite them in place. Atoms are
  // visited per unique layer, transitions for every pair of all layers; this order decides which
  // free code gets the lower number.
  for (int32_t e = 0; e < m.N_Gen_Params; ++e) f({0, 0, 0, e}, m.gen_codes[e], m.gen_numbers[e]);
  for (int32_t u = 0; u < m.layer.n_unique_layers; ++u)
    for (int32_t a = 0; a < m.layer.layer_n_atoms[u]; ++a)
      for (int32_t s = 0; s < 5; ++s) f({1, u, a, s}, m.atom_codes[u][a][s], m.atom_numbers[u][a][s]);
  for (int32_t i = 0; i < m.layer.n_layers; ++i)
    for (int32_t j = 0; j < m.layer.n_layers; ++j)
      for (int32_t s = 0; s < 10; ++s) f({2, i, j, s}, m.trans_codes[i][j][s], m.trans_numbers[i][j][s]);
}

// Refers to the input table, not to the kernel's record. A family other than 0 or 1 is taken as a
// transition, so a place that was not found must be sorted out before the call.
float& Value_Of(const Quantity_Place& p) {
  auto& m = model;
  if (p.family == 0) return m.gen_values[p.slot];
  if (p.family == 1) return m.atom_values[p.a][p.b][p.slot];
  return m.trans_values[p.a][p.b][p.slot];
}

// Meaningful only after Split_Refinement_Codes, when code holds the bare multiplier.
bool Is_Free(float code, int32_t number) { return number == 0 && std::fabs(code) > 0.001f; }

// The value of one quantity into one set of records; atom coordinates are
// kept 2 pi times when scaled.
void Store(const Quantity_Place& p, double v, kernel::Layer_Model& L, kernel::Stacking_Model& S,
           kernel::Diffraction_Setup& D, kernel::Calculation_Setup& C, bool scaled) {
  if (p.family == 1) {
    if (p.slot < 3)
      L.atom_pos[p.a][p.b][p.slot] = scaled ? v * kernel::constants.pi2 : v;
    else if (p.slot == 3)
      L.Biso[p.a][p.b] = v;
    else
      L.Occ[p.a][p.b] = v;
    return;
  }
  if (p.family == 2) {
    const int32_t i = p.a, j = p.b;
    switch (p.slot) {
      case 0: S.alpha[i][j] = v; break;
      case 1:
      case 2:
      case 3: S.R_ij[i][j][p.slot - 1] = v; break;
      case 4: S.C11[i][j] = v; break;
      case 5: S.C22[i][j] = v; break;
      case 6: S.C33[i][j] = v; break;
      case 7: S.C12[i][j] = v; break;
      case 8: S.C13[i][j] = v; break;
      default: S.C23[i][j] = v; break;
    }
    return;
  }
  // Background values, the zero shift, sycos and sysin live in the input model alone, so they are
  // written there whichever records were passed in.
  auto& m = model;
  const int32_t e = p.slot;
  // General slots run fixed entries, Chebyshev coefficients, pattern scales: with 3 coefficients,
  // slots 17 to 19 are theirs and 20 is the first scale. The scales are tested first because their
  // slots also pass the next test.
  if (e >= Gen_Fixed + m.N_Cheb_Coeffs) {
    m.Bgr_Scales[e - Gen_Fixed - m.N_Cheb_Coeffs] = static_cast<float>(v);
    return;
  }
  if (e >= Gen_Fixed) {
    m.Cheb_Coeffs[e - Gen_Fixed] = static_cast<float>(v);
    return;
  }
  switch (e) {
    case 0: m.scale_factor = static_cast<float>(v), C.Scale_Factor = static_cast<float>(v); break;
    case 1: m.zero_shift = static_cast<float>(v); break;
    case 2: m.sycos = static_cast<float>(v); break;
    case 3: m.sysin = static_cast<float>(v); break;
    case 4: D.broad_u = v; break;
    case 5: D.broad_v = v; break;
    case 6: D.broad_w = v; break;
    case 7: D.broad_x = static_cast<float>(v); break;
    case 8: D.broad_Dg = static_cast<float>(v); break;
    case 9: D.broad_Dl = static_cast<float>(v); break;
    case 10: L.cell_a = v; break;
    case 11: L.cell_b = v; break;
    case 12: L.cell_c = v; break;
    // The input gives this angle in degrees; the record holds radians.
    case 13: L.cell_gamma = v * kernel::constants.pi / 180.0; break;
    case 14: L.diameter_a = v; break;
    case 15: L.diameter_b = v; break;
    default: S.l_cnt = static_cast<float>(v); break;
  }
}

}  // namespace

// An atom's name puts the atom before the layer: pos_x0203 is atom 2 of layer 3. A transition's
// puts from before to: tx0102 leads from layer 1 to layer 2.
std::string Quantity_Name(const Quantity_Place& p) {
  if (p.family == 0) {
    if (p.slot < Gen_Fixed) return Gen_Names[p.slot];
    if (p.slot < Gen_Fixed + model.N_Cheb_Coeffs) return "ChebCoeff_" + Two(p.slot - Gen_Fixed + 1);
    return "Bkg_Scale_" + Two(p.slot - Gen_Fixed - model.N_Cheb_Coeffs + 1);
  }
  if (p.family == 1) return Atom_Names[p.slot] + Two(p.b + 1) + Two(p.a + 1);
  return Trans_Names[p.slot] + Two(p.a + 1) + Two(p.b + 1);
}

Quantity_Place Find_Quantity(const std::string& name) {
  const auto& m = model;
  for (int32_t e = 0; e < Gen_Fixed; ++e)
    if (name == Gen_Names[e]) return {0, 0, 0, e};
  // Two two-digit numbers after a prefix.
  auto numbers = [&](std::size_t prefix, int32_t& first, int32_t& second) {
    if (name.size() != prefix + 4) return false;
    for (std::size_t c = prefix; c < name.size(); ++c)
      if (name[c] < '0' || name[c] > '9') return false;
    first = std::stoi(name.substr(prefix, 2));
    second = std::stoi(name.substr(prefix + 2, 2));
    return true;
  };
  auto one = [&](const std::string& prefix, int32_t count) {
    if (name.rfind(prefix, 0) != 0 || name.size() != prefix.size() + 2) return 0;
    const int32_t k = std::atoi(name.c_str() + prefix.size());
    return k >= 1 && k <= count ? k : 0;
  };
  if (const int32_t k = one("ChebCoeff_", m.N_Cheb_Coeffs)) return {0, 0, 0, Gen_Fixed + k - 1};
  if (const int32_t k = one("Bkg_Scale_", m.N_Bgr_Patterns))
    return {0, 0, 0, Gen_Fixed + m.N_Cheb_Coeffs + k - 1};
  int32_t first = 0, second = 0;
  for (int32_t s = 0; s < 5; ++s) {
    // Here first is the atom and second the layer. The layer's range is tested before it indexes
    // layer_n_atoms.
    const std::string prefix = Atom_Names[s];
    if (name.rfind(prefix, 0) == 0 && numbers(prefix.size(), first, second) && second >= 1 &&
        second <= m.layer.n_unique_layers && first >= 1 && first <= m.layer.layer_n_atoms[second - 1])
      return {1, second - 1, first - 1, s};
  }
  for (int32_t s = 0; s < 10; ++s) {
    const std::string prefix = Trans_Names[s];
    if (name.rfind(prefix, 0) == 0 && numbers(prefix.size(), first, second) && first >= 1 &&
        first <= m.layer.n_layers && second >= 1 && second <= m.layer.n_layers)
      return {2, first - 1, second - 1, s};
  }
  return {};
}

// Code 21.0 becomes number 2 with multiplier 1.0, and -21.5 number 2 with -1.5; 0.5 keeps number
// 0. The code is overwritten by its multiplier, so a second run on the same tables would lose the
// numbers.
int32_t Split_Refinement_Codes() {
  int32_t highest = 0;
  For_Each_Quantity([&](const Quantity_Place&, float& code, int32_t& number) {
    const float c = std::fabs(code);
    number = static_cast<int32_t>(c / 10.0f);
    const float mult = c - 10.0f * static_cast<float>(number);
    code = code < 0.0f ? -mult : mult;
    highest = std::max(highest, number);
  });
  return highest;
}

// Makes the numbers run from 1 without gaps and returns how many there are. Free codes take the
// unused numbers up to highest first, then go beyond it. With codes 11, 51 and 1.0 the numbers 1
// and 5 are used, and the free code gets 2.
int32_t Number_Free_Codes(int32_t highest) {
  std::vector<bool> carried(highest + 1, false);
  For_Each_Quantity([&](const Quantity_Place&, float&, int32_t& number) {
    if (number > 0) carried[number] = true;
  });
  std::vector<int32_t> free_numbers;
  int32_t used_count = 0;
  for (int32_t n = 1; n <= highest; ++n) carried[n] ? ++used_count : (free_numbers.push_back(n), 0);
  std::size_t next_free = 0;
  int32_t beyond = highest, last_given = 0, free_codes = 0;
  For_Each_Quantity([&](const Quantity_Place&, float& code, int32_t& number) {
    if (!Is_Free(code, number)) return;
    // A free code larger than 1 loses 1 from its size and keeps its sign: 1.5 becomes 0.5, -1.5
    // becomes -0.5, while 1.0 stays.
    if (std::fabs(code) > 1.001f) code = code < 0.0f ? -(std::fabs(code) - 1.0f) : code - 1.0f;
    number = next_free < free_numbers.size() ? free_numbers[next_free++] : ++beyond;
    last_given = number;
    ++free_codes;
  });
  if (next_free >= free_numbers.size()) return std::max(highest, last_given);
  const int32_t n = used_count + free_codes;
  // Gaps are left, so the numbers above the final count move down into them. In the example above
  // n is 2 + 1 = 3, and 5 becomes 3. All entries with number j move together, which keeps shared
  // parameters shared.
  for (int32_t j = highest; j > n; --j) {
    bool carried_now = false;
    For_Each_Quantity([&](const Quantity_Place&, float&, int32_t& number) { carried_now |= number == j; });
    if (!carried_now) continue;
    const int32_t target = free_numbers[next_free++];
    For_Each_Quantity([&](const Quantity_Place&, float&, int32_t& number) {
      if (number == j) number = target;
    });
  }
  return n;
}

bool Number_Refinement_Codes() {
  // A code is 10 x its parameter's number plus the multiplier: numbers past
  // 99999 (or a code that is not a number) are refused, not turned into an
  // integer they do not fit or a table of that many parameters.
  std::string bad;
  For_Each_Quantity([&](const Quantity_Place& place, float& code, int32_t&) {
    if (bad.empty() && !(std::fabs(code) < Most_Code)) bad = Quantity_Name(place);
  });
  if (!bad.empty()) return Fail("ERROR: the refinement code of " + bad + " is not below 1000000");
  N_Params = Number_Free_Codes(Split_Refinement_Codes());
  return Build_Refined_List(N_Params);
}

// The outer loop over p groups the entries by parameter number, in visiting order within each. The
// limit counts entries, not parameters, and is tested only once the list is filled.
bool Build_Refined_List(int32_t n) {
  refined = Refined_List{};
  refined.param_values.assign(n, 0.0f);
  for (int32_t p = 1; p <= n; ++p) {
    For_Each_Quantity([&](const Quantity_Place& place, float& code, int32_t& number) {
      if (number != p) return;
      refined.values.push_back(Value_Of(place));
      refined.numbers.push_back(p);
      refined.multipliers.push_back(code);
      refined.names.push_back(Quantity_Name(place));
      // When several entries share p, the last one visited gives the parameter its value.
      refined.param_values[p - 1] = Value_Of(place);
    });
  }
  if (refined.count() > Max_Refined)
    return Fail("ERROR: " + std::to_string(refined.count()) + " refined quantities; at most " +
                std::to_string(Max_Refined) + " can be refined");
  return true;
}

void Apply_Refined_Values(const std::vector<float>& values) {
  auto& m = model;
  for (std::size_t k = 0; k < values.size() && k < refined.names.size(); ++k) {
    const Quantity_Place p = Find_Quantity(refined.names[k]);
    if (p.family < 0) continue;
    Value_Of(p) = values[k];
    // The input model keeps atom coordinates unscaled; the kernel's copy follows its own
    // atoms_scaled state.
    Store(p, values[k], m.layer, m.stacking, m.diffraction, m.calculation, false);
    Store(p, values[k], kernel::layer, kernel::stacking, kernel::diffraction, kernel::calculation,
          kernel::setup.atoms_scaled);
  }
}

namespace {

bool Is_Probability(const std::string& name) {
  const Quantity_Place p = Find_Quantity(name);
  return p.family == 2 && p.slot == 0;
}

}  // namespace

// Returns the value before it was held: 1.2 is set to 1 and -0.1 to 0, each reported as it was. A
// nan fails the range test as well and becomes 0.
std::vector<Held_Probability> Keep_Probabilities_In_Bounds(std::vector<float>& values) {
  std::vector<Held_Probability> held;
  for (std::size_t k = 0; k < values.size() && k < refined.names.size(); ++k) {
    if ((values[k] >= 0.0f && values[k] <= 1.0f) || !Is_Probability(refined.names[k])) continue;
    held.push_back({static_cast<int32_t>(k), values[k]});
    values[k] = values[k] > 0.5f ? 1.0f : 0.0f;
  }
  return held;
}

void Reflect_Probabilities(std::vector<float>& values) {
  for (std::size_t k = 0; k < values.size() && k < refined.names.size(); ++k) {
    if ((values[k] >= 0.0f && values[k] <= 1.0f) || !Is_Probability(refined.names[k])) continue;
    // Folding has period 2: 1.2 gives 0.8, -0.1 gives 0.1 and 2.3 gives 0.3.
    const float folded = std::fmod(std::fabs(values[k]), 2.0f);
    values[k] = folded > 1.0f ? 2.0f - folded : folded;
  }
}

// Both vectors are indexed by parameter number - 1 and need an element for each number in the
// list. With multiplier 0.5, a parameter going from 1.0 to 1.2 raises its entry by 0.1. The shifts
// add up in refined.values, so a probability held at a bound starts the next shift from that
// bound.
std::vector<Held_Probability> Apply_Parameter_Shifts(const std::vector<float>& new_values,
                                                     const std::vector<float>& old_values) {
  for (int32_t k = 0; k < refined.count(); ++k) {
    const int32_t p = refined.numbers[k] - 1;
    refined.values[k] += refined.multipliers[k] * (new_values[p] - old_values[p]);
  }
  // The bounds come before the store, so that neither the input tables nor the kernel receive a
  // probability outside [0, 1].
  std::vector<Held_Probability> held = Keep_Probabilities_In_Bounds(refined.values);
  Apply_Refined_Values(refined.values);
  return held;
}

}  // namespace laminar::input
