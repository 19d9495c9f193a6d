/*
 * Ties each limits line of the annealing to the model values its parameter number controls, and
 * moves those values together. Build_SA_Place_Lists fills the shared SA_Places for one phase and
 * must run first, because the initial configuration and the shifts take their phase, pattern and
 * places from it. Initial_SA_Configuration then sets the starting values, and Apply_SA_Shift makes
 * or undoes one move. The lists hold where the values are, not the values, so each call reads and
 * writes the model itself.
 */
#include "qd/global_search/anneal_params.hpp"

#include <algorithm>
#include <cstdlib>

#include "qd/run_state/run_state.hpp"
#include "vdl/random/uniform.hpp"

namespace qd::global_search {

SA_Place_Lists SA_Places;

namespace {

// Gives nullptr when the phase's set number or the set's domain count is out of range, so such a
// phase is handled as one without domain populations.
Magnetic_Domain_Set* Domain_Set(int32_t phase) {
  const int32_t s = Phase(phase).Dom_Set;
  if (s < 1 || s > Max_Dom_Sets) return nullptr;
  Magnetic_Domain_Set& set = MagDom(s);
  if (set.N_Dom < 1 || set.N_Dom > Max_Domains) return nullptr;
  return &set;
}

std::size_t U(int32_t v) { return static_cast<std::size_t>(v); }

}  // namespace

float* Dependent_Population(int32_t phase) {
  Magnetic_Domain_Set* set = Domain_Set(phase);
  if (!set) return nullptr;
  return &set->Dom_Pop[U(set->N_Dom - 1)][set->Dom_Chiral ? 1 : 0];
}

// Returns a reference into the model, so += on the result changes the model. The domain case uses
// the set without a null test: a parameter gets that kind only when Build_SA_Place_Lists found a
// set, which must stay valid while the lists are in use.
float& Place_Value(const Param_Places& p, std::size_t k) {
  const Param_Place& q = p.Places[k];
  switch (p.Kind) {
    case Place_Kind::Atom: return Atom_Value(q.Index, q.Slot);
    case Place_Kind::Phase: return Phase_Value(SA_Places.Phase, q.Slot, SA_Places.Pattern);
    case Place_Kind::Domain: break;
  }
  return Domain_Set(SA_Places.Phase)->Dom_Pop[U(q.Index - 1)][U(q.Slot - 1)];
}

float Place_Multiplier(const Param_Places& p, std::size_t k) {
  const Param_Place& q = p.Places[k];
  switch (p.Kind) {
    case Place_Kind::Atom: return Atom_Code(q.Index, q.Slot);
    case Place_Kind::Phase: return Phase_Code(SA_Places.Phase, q.Slot, SA_Places.Pattern);
    case Place_Kind::Domain: break;
  }
  return Domain_Set(SA_Places.Phase)->Dom_Pop_Code[U(q.Index - 1)][U(q.Slot - 1)];
}

bool Build_SA_Place_Lists(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t n,
                          std::string& error) {
  // Emptied first because Params is filled by push_back and read as [i - 1]; after a refusal it
  // holds just the lines before the refused one.
  SA_Places = {};
  SA_Places.Pattern = pattern;
  SA_Places.Phase = phase;
  const int32_t nat = Phase(phase).Nat;
  Magnetic_Domain_Set* set = Domain_Set(phase);
  int32_t atom_total = 0, phase_total = 0, domain_total = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t p = Arr.ILI(i);
    if (p < 1 || p > Dim.MaxPARAM) {
      error = " => Limits line " + std::to_string(i) + ": parameter number " + std::to_string(p) +
              " outside 1.." + std::to_string(Dim.MaxPARAM);
      return false;
    }
    Param_Places pl;
    for (int32_t a = atom_offset + 1; a <= atom_offset + nat; ++a)
      for (int32_t k = 1; k <= Atom_Slots; ++k)
        if (Atom_Param_No(a, k) == p) pl.Places.push_back({a, k});
    // The first kind with a match wins: a number found on two atoms and on a phase slot gets the
    // two atom places alone.
    if (pl.Places.empty()) {
      pl.Kind = Place_Kind::Phase;
      for (int32_t k = 1; k <= Phase_Slots; ++k)
        if (Phase_Param_No(phase, k, pattern) == p) pl.Places.push_back({0, k});
    }
    if (pl.Places.empty() && set) {
      pl.Kind = Place_Kind::Domain;
      for (int32_t e = 1; e <= set->N_Dom; ++e)
        for (int32_t c = 1; c <= 2; ++c)
          if (set->Dom_Pop_Param[U(e - 1)][U(c - 1)] == p) pl.Places.push_back({e, c});
    }
    if (pl.Places.empty()) {
      error = " => Limits line " + std::to_string(i) + ": parameter " + std::to_string(p) + " (" +
              Arr.NAMPAR(p) + ") has no place in phase " + std::to_string(phase);
      return false;
    }
    const auto count = static_cast<int32_t>(pl.Places.size());
    int32_t& total = pl.Kind == Place_Kind::Atom    ? atom_total
                     : pl.Kind == Place_Kind::Phase ? phase_total
                                                    : domain_total;
    total += count;
    const int32_t cap = pl.Kind == Place_Kind::Atom ? Max_Atom_Places : Max_Other_Places;
    if (total > cap) {
      error = " => Too many places of the annealing parameters in phase " + std::to_string(phase) +
              ": more than " + std::to_string(cap) + (pl.Kind == Place_Kind::Atom ? " atom" : "") + " places";
      return false;
    }
    pl.Count = pl.Kind == Place_Kind::Atom ? count : -count;
    SA_Places.Params.push_back(std::move(pl));
  }
  return true;
}

void Apply_SA_Shift(int32_t i, float& d, bool& reduced, bool exact) {
  reduced = false;
  const Param_Places& p = SA_Places.Params[U(i - 1)];
  if (p.Kind != Place_Kind::Domain) {
    for (std::size_t k = 0; k < p.Places.size(); ++k) Place_Value(p, k) += Place_Multiplier(p, k) * d;
    return;
  }
  float* dep = Dependent_Population(SA_Places.Phase);
  float m = 0.0f;
  for (std::size_t k = 0; k < p.Places.size(); ++k) m += Place_Multiplier(p, k);
  if (!exact) {
    const float l = dep ? *dep : 0.0f;
    const auto outside = [&](float w) { return l - w < 0.0f || l - w > 1.0f; };
    if (l < 0.0f || l > 1.0f) {
      d = 0.0f;
      reduced = true;
    }
    // Example with m = 1, dependent population 0.3 and d = 0.8: 0.3 - 0.8 is negative, so d
    // becomes 0.4, then 0.2, which leaves 0.1. After 40 halvings without success d is set to 0,
    // which ends the loop.
    for (int halvings = 0; d != 0.0f && outside(m * d); ++halvings) {
      d = halvings < 40 ? 0.5f * d : 0.0f;
      reduced = true;
    }
  }
  // An exact shift arrives here unhalved: shortening an undo would leave the populations away from
  // the X(i) the search keeps.
  for (std::size_t k = 0; k < p.Places.size(); ++k) Place_Value(p, k) += Place_Multiplier(p, k) * d;
  if (dep) *dep -= m * d;
}

void Initial_SA_Configuration(int32_t n, std::vector<float>& x) {
  x.assign(U(n), 0.0f);
  for (int32_t i = 1; i <= n; ++i) x[U(i - 1)] = Place_Value(SA_Places.Params[U(i - 1)], 0);
  if (Pcr.InitConf == 1) return;
  const auto lo = [](int32_t i) { return Arr.VLIM1(Arr.ILI(i)); };
  const auto hi = [](int32_t i) { return Arr.VLIM2(Arr.ILI(i)); };
  const auto flagged = [](int32_t i) { return Arr.VX(i) > 0.01f; };
  std::vector<float> start = x;
  float* dep = Dependent_Population(SA_Places.Phase);
  float extra = 0.0f;
  bool domains_drawn = false;
  if (dep) {
    float sum = 0.0f;
    int32_t last = 0;
    for (int32_t i = 1; i <= n; ++i)
      if (flagged(i)) {
        start[U(i - 1)] = lo(i) + vdl::random::Random_Uniform() * (hi(i) - lo(i));
        sum += start[U(i - 1)];
        last = i;
      }
    if (last > 0) {
      extra = lo(last) + vdl::random::Random_Uniform() * (hi(last) - lo(last));
      sum += extra;
      // Draws of 0.6 and 0.6 with an extra draw of 0.8 add up to 2.0 and become 0.3, 0.3 and 0.4.
      // A sum of 0 or below is not divided by.
      if (sum > 0.0f) {
        for (int32_t i = 1; i <= n; ++i)
          if (flagged(i)) start[U(i - 1)] /= sum;
        extra /= sum;
      }
      domains_drawn = true;
    }
  }
  for (int32_t i = 1; i <= n; ++i)
    if (!flagged(i)) start[U(i - 1)] = lo(i) + vdl::random::Random_Uniform() * (hi(i) - lo(i));
  for (int32_t i = 1; i <= n; ++i) {
    const Param_Places& p = SA_Places.Params[U(i - 1)];
    if (flagged(i) && !(domains_drawn && p.Kind == Place_Kind::Domain)) continue;
    // The change is measured from the first place's value and scaled by each multiplier. With 0.2
    // read, 0.5 drawn and a multiplier of 0.5, the place becomes 0.35 while X(i) becomes 0.5.
    const float d = start[U(i - 1)] - x[U(i - 1)];
    for (std::size_t k = 0; k < p.Places.size(); ++k) Place_Value(p, k) += Place_Multiplier(p, k) * d;
    x[U(i - 1)] = start[U(i - 1)];
  }
  // Set directly, because the loop above does not go through Apply_SA_Shift and so takes nothing
  // off the dependent population.
  if (domains_drawn) *dep = extra;
}

}  // namespace qd::global_search
