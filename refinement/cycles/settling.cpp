// The lists a run formed and the model of its lowest Chi2. A model is what
// the shifts of the cycles move: the values and codes of the atoms, the
// patterns and the phase slots, the cell constants and cell records of the
// phases, their propagation vectors and the magnetic-domain populations.
#include "qd/cycles/settling.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace qd::cycles::settling {

namespace {

bool Profile_Pattern(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  return pc.Pattern_Flag != 0 && pc.IXUNIT != 10 && !pc.Int_Flag && !pc.Int_Pattern;
}

struct Saved_List {
  setup::Reflection_List list;
  std::vector<profile_cw::Factor_Place> places;
};
Saved_List Live_List(int32_t p) { return {setup::Read_Reflection_List(p), profile_cw::Factor_Places(p)}; }
void Put_List(int32_t p, const Saved_List& s) {
  setup::Put_Reflection_List(p, s.list);
  profile_cw::Put_Factor_Places(p, s.places);
}

// By pattern ([p - 1]): the lists formed (list k at [k - 1], as the
// pattern left it), the one in hand, the one held before a forming.
std::vector<std::vector<Saved_List>> Lists;
std::vector<int32_t> In_Hand;
std::vector<Saved_List> Held;

struct Model {
  int32_t cycle = 0;
  float chi2 = 0.0f;
  std::vector<std::array<float, Atom_Slots>> atom_values, atom_codes;
  std::vector<std::array<float, Pattern_Slots>> pattern_values, pattern_codes;
  std::vector<float> phase_values, phase_codes;  // (q, slot, p), q fastest
  std::vector<std::array<float, 6>> cell_constants;
  std::vector<std::array<float, 2>> cell_volumes;  // (q, p), q fastest
  std::vector<std::array<Vec3R, Max_Kvectors>> vectors;
  std::vector<vdl::cell::Cell_Type> cells;
  std::array<Magnetic_Domain_Set, Max_Dom_Sets> domains{};
  std::vector<int32_t> lists;
};
Model Best;
std::vector<Model> Settled;

int32_t Atom_Count() {
  int32_t n = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) n += Phase(q).Nat;
  return n;
}

// Every value of the model moves between the run state and m, one way or
// the other (to_state). A value put back that the state already holds, bit
// for bit, is not written: most slots of a model never change, and a
// write to a page of them the run has only read costs a fault.
template <typename T>
void Move(T& state, T& kept, bool to_state) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (!to_state)
    kept = state;
  else if (std::memcmp(&state, &kept, sizeof(T)) != 0)
    state = kept;
}

void Exchange(Model& m, bool to_state) {
  const auto na = static_cast<std::size_t>(Atom_Count());
  const auto np = static_cast<std::size_t>(Dim.NPATT), nq = static_cast<std::size_t>(Pcr.NPHASE);
  if (!to_state) {
    m.atom_values.resize(na);
    m.atom_codes.resize(na);
    m.pattern_values.resize(np);
    m.pattern_codes.resize(np);
    m.phase_values.resize(nq * Phase_Slots * np);
    m.phase_codes.resize(nq * Phase_Slots * np);
    m.cell_constants.resize(nq * np);
    m.cell_volumes.resize(nq * np);
    m.vectors.resize(nq);
    m.cells.resize(nq);
  }
  for (std::size_t a = 0; a < na; ++a) {
    Move(Atoms[a].Value, m.atom_values[a], to_state);
    Move(Atoms[a].Code, m.atom_codes[a], to_state);
  }
  for (std::size_t p = 0; p < np; ++p) {
    Move(Patterns[p].Value, m.pattern_values[p], to_state);
    Move(Patterns[p].Code, m.pattern_codes[p], to_state);
  }
  std::size_t i = 0;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    for (int32_t k = 1; k <= Phase_Slots; ++k)
      for (int32_t q = 1; q <= Pcr.NPHASE; ++q, ++i) {
        Move(Phase_Value(q, k, p), m.phase_values[i], to_state);
        Move(Phase_Code(q, k, p), m.phase_codes[i], to_state);
      }
  i = 0;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q, ++i) {
      Move(Phase_Pat(q, p).Cell_Constants, m.cell_constants[i], to_state);
      Move(Phase_Pat(q, p).Phase_Cell_Volume, m.cell_volumes[i], to_state);
    }
  for (std::size_t q = 0; q < nq; ++q) {
    Move(Phases[q].Prop_Vectors, m.vectors[q], to_state);
    Move(Phases[q].Cell, m.cells[q], to_state);
  }
  Move(MagDom_Sets, m.domains, to_state);
}

}  // namespace

void Start() {
  const auto np = static_cast<std::size_t>(Dim.NPATT);
  Lists.assign(np, {});
  In_Hand.assign(np, 0);
  Held.assign(np, {});
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Profile_Pattern(p)) continue;
    // The intensity factors of the set-up stand at the start values.
    profile_cw::Follow_Intensity_Factors(p, true);
    // The list in hand is taken as it stands when the pattern leaves it:
    // its slot holds nothing till then.
    Lists[static_cast<std::size_t>(p - 1)].emplace_back();
    In_Hand[static_cast<std::size_t>(p - 1)] = 1;
  }
  Best = Model{};
  Settled.clear();
}

void Hold_List(int32_t p) { Held[static_cast<std::size_t>(p - 1)] = {{}, profile_cw::Factor_Places(p)}; }

int32_t Formed_List(int32_t p, setup::Reflection_List left) {
  const auto u = static_cast<std::size_t>(p - 1);
  std::vector<Saved_List>& lists = Lists[u];
  Held[u].list = std::move(left);
  if (In_Hand[u] < 1) return 0;
  lists[static_cast<std::size_t>(In_Hand[u] - 1)] = Held[u];
  const setup::Reflection_List now = setup::Read_Reflection_List(p);
  for (std::size_t k = 0; k < lists.size(); ++k)
    if (setup::Same_Reflections(p, lists[k].list, now)) return static_cast<int32_t>(k + 1);
  lists.push_back({now, profile_cw::Factor_Places(p)});
  In_Hand[u] = static_cast<int32_t>(lists.size());
  return 0;
}

void Undo_Forming(int32_t p) { Put_List(p, Held[static_cast<std::size_t>(p - 1)]); }

int32_t List_In_Hand(int32_t p) {
  const auto u = static_cast<std::size_t>(p - 1);
  return u < In_Hand.size() ? In_Hand[u] : 0;
}

void Note_Cycle(int32_t n, float chi2) {
  if (Best.cycle != 0 && !(chi2 < Best.chi2)) return;
  Exchange(Best, false);
  Best.cycle = n;
  Best.chi2 = chi2;
  Best.lists = In_Hand;
}

void Forms_Changed() {
  if (Best.cycle != 0) Settled.push_back(std::move(Best));
  Best = Model{};
}

Kept_Model Lowest(int32_t from, bool settled) {
  Kept_Model k;
  if (Best.cycle != 0 && Best.cycle >= from) k = {Best.cycle, Best.chi2, -1};
  for (std::size_t i = 0; settled && i < Settled.size(); ++i)
    if (k.cycle == 0 || Settled[i].chi2 < k.chi2)
      k = {Settled[i].cycle, Settled[i].chi2, static_cast<int32_t>(i)};
  return k;
}

void Put_Model(const Kept_Model& kept) {
  if (kept.cycle == 0) return;
  Model& m = kept.settled < 0 ? Best : Settled[static_cast<std::size_t>(kept.settled)];
  Exchange(m, true);
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    const auto u = static_cast<std::size_t>(p - 1);
    const int32_t k = m.lists[u];
    if (k < 1 || k == In_Hand[u]) continue;
    // The list in hand is left as it stands for the kept one.
    Lists[u][static_cast<std::size_t>(In_Hand[u] - 1)] = Live_List(p);
    Put_List(p, Lists[u][static_cast<std::size_t>(k - 1)]);
    In_Hand[u] = k;
  }
}

}  // namespace qd::cycles::settling
