// The solution list of the global searches and its moves to and from the
// model.
#include "qd/global_search/solutions.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "vdl/random/uniform.hpp"

namespace qd::global_search {

namespace {

constexpr int32_t Listing_Unit = 7;

// The highest parameter number the walks and the list rows cover.
int32_t Last_Param() { return std::min(Pcr.NREFPAR, Dim.MaxPARAM); }

// The number of solutions kept, within the list's capacity.
int32_t Kept() { return std::clamp(Pcr.Nsolu, 0, NSOL); }

// The limits line (1-based) of each parameter number, 0 for a parameter no
// limits line names; the first line counts when two name one parameter.
std::vector<int32_t> Lines_Of_Params() {
  std::vector<int32_t> line(static_cast<std::size_t>(Last_Param()) + 1, 0);
  for (int32_t i = Pcr.NRELL; i >= 1; --i) {
    const int32_t p = Arr.ILI(i);
    if (p >= 1 && p <= Last_Param()) line[static_cast<std::size_t>(p)] = i;
  }
  return line;
}

// A boxed parameter number that the list can hold, else 0.
int32_t Boxed(int32_t p) { return p >= 1 && p <= Last_Param() && Arr.NUMPAR(p) != 0 ? p : 0; }

// Calls f(value, parameter number, multiplier) for every place of the
// phase in walk order: its atoms with slots 1-64, the phase slots 1-1800 of
// the pattern, then (with domains) both populations of every domain of the
// phase's magnetic-domain set.
template <typename F>
void Walk_Places(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t n_atoms, bool domains, F f) {
  for (int32_t a = atom_offset + 1; a <= atom_offset + n_atoms; ++a) {
    if (a < 1 || a > Max_Atoms) continue;
    Atom_Params& at = Atom(a);
    for (std::size_t k = 0; k < static_cast<std::size_t>(Atom_Slots); ++k)
      f(at.Value[k], at.Param_No[k], at.Code[k]);
  }
  for (int32_t k = 1; k <= Phase_Slots; ++k)
    f(Phase_Value(phase, k, pattern), Phase_Param_No(phase, k, pattern), Phase_Code(phase, k, pattern));
  if (!domains) return;
  const int32_t set = Phase(phase).Dom_Set;
  if (set < 1 || set > Max_Dom_Sets) return;
  Magnetic_Domain_Set& ds = MagDom(set);
  for (std::size_t e = 0; e < static_cast<std::size_t>(std::clamp(ds.N_Dom, 0, Max_Domains)); ++e)
    for (std::size_t c = 0; c < 2; ++c) f(ds.Dom_Pop[e][c], ds.Dom_Pop_Param[e][c], ds.Dom_Pop_Code[e][c]);
}

void Clear_Marks() {
  for (int32_t p = 1; p <= Last_Param(); ++p) Arr.IANA(p) = 0;
}

// Sets X of every parameter with a place in the phase to a new value and
// moves its places by the multiplier times the change; new_value(p, old)
// gives the value when the parameter's first place is met.
template <typename G>
void Move_Configuration(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t n_atoms, bool domains,
                        std::span<float> x, G new_value) {
  const std::vector<int32_t> line = Lines_Of_Params();
  Clear_Marks();
  Walk_Places(pattern, phase, atom_offset, n_atoms, domains, [&](float& value, int32_t no, float m) {
    const int32_t p = Boxed(no);
    const int32_t i = p != 0 ? line[static_cast<std::size_t>(p)] : 0;
    if (i == 0 || static_cast<std::size_t>(i) > x.size()) return;
    float& xi = x[static_cast<std::size_t>(i - 1)];
    if (Arr.IANA(p) == 0) {
      const float v = new_value(p);
      Arr.SHF(p) = v - xi;
      xi = v;
      Arr.IANA(p) = 1;
    }
    value += m * Arr.SHF(p);
  });
}

void Screen_And_Listing(const std::string& text) {
  console::Print_Message_Con(text);
  if (records::Is_Connected(Listing_Unit)) records::Write_Record(Listing_Unit, text);
}

// The stored parameters of a rank on the screen: rows of at most eight
// parameter numbers of the limits lines, each followed by their values.
void Show_Solution(int32_t place) {
  for (int32_t first = 1; first <= Pcr.NRELL; first += 8) {
    std::vector<records::Item> numbers, values;
    for (int32_t m = first; m <= std::min(first + 7, Pcr.NRELL); ++m) {
      const int32_t p = Arr.ILI(m);
      numbers.emplace_back(p);
      values.emplace_back(p >= 1 && p <= Dim.MaxPARAM ? Arr.SOLUC(p, place) : 0.0f);
    }
    for (const std::string& s : records::Write_Formatted("(8i9)", numbers)) console::Print_Message_Con(s);
    for (const std::string& s : records::Write_Formatted("(8f9.4)", values)) console::Print_Message_Con(s);
  }
}

}  // namespace

void Reset_Solution_List(float cost) {
  Unfilled_Cost = cost;
  for (int32_t j = 0; j < Kept(); ++j) SOLCOST[static_cast<std::size_t>(j)] = cost;
  Solution_Phase.fill(0);
}

void Store_MC_Solution(int32_t pattern, int32_t place, int32_t config, int32_t phase, int32_t atom_offset,
                       int32_t n_atoms, float cost, int32_t show, std::span<const float> x) {
  if (place < 1 || place > NSOL) return;
  Clear_Marks();
  for (int32_t m = Kept(); m > place; --m) {
    const auto um = static_cast<std::size_t>(m - 1);
    SOLCOST[um] = SOLCOST[um - 1];
    Solution_Phase[um] = Solution_Phase[um - 1];
    for (int32_t p = 1; p <= Last_Param(); ++p) Arr.SOLUC(p, m) = Arr.SOLUC(p, m - 1);
  }
  SOLCOST[static_cast<std::size_t>(place - 1)] = cost;
  Solution_Phase[static_cast<std::size_t>(place - 1)] = phase;

  const std::vector<int32_t> line = Lines_Of_Params();
  Walk_Places(pattern, phase, atom_offset, n_atoms, true, [&](float&, int32_t no, float) {
    const int32_t p = Boxed(no);
    if (p == 0 || Arr.IANA(p) != 0) return;
    const int32_t i = line[static_cast<std::size_t>(p)];
    if (i >= 1 && static_cast<std::size_t>(i) <= x.size())
      Arr.SOLUC(p, place) = x[static_cast<std::size_t>(i - 1)];
    Arr.IANA(p) = 1;
  });

  if (show == 0) return;
  if (config != 1)
    console::Print_Message_Number_Con(" -> Parameters of configuration no.: ", config, 0.0f, 1);
  Show_Solution(place);
}

bool Restore_Best_Solution(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t n_atoms,
                           std::span<float> x) {
  if (Solution_Phase[0] != phase) {
    Screen_And_Listing(" => Warning! No configuration of phase " + std::to_string(phase) +
                       " was stored: the phase keeps its model");
    return false;
  }
  Move_Configuration(pattern, phase, atom_offset, n_atoms, true, x,
                     [](int32_t p) { return Arr.SOLUC(p, 1); });
  return true;
}

void Draw_MC_Configuration(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t n_atoms,
                           std::span<float> x) {
  Move_Configuration(pattern, phase, atom_offset, n_atoms, false, x, [](int32_t p) {
    const float r = vdl::random::Random_Uniform();
    return Arr.VLIM1(p) + (Arr.VLIM2(p) - Arr.VLIM1(p)) * r;
  });
}

bool Rf2_Percent(float numerator, float denominator, int32_t phase, float& rf2) {
  if (denominator > 0.0f) {
    rf2 = 100.0f * numerator / denominator;
    return true;
  }
  Screen_And_Listing(" => No observed intensity in phase " + std::to_string(phase) +
                     " (sum of observations 0): its RF2-factor is not computed");
  return false;
}

}  // namespace qd::global_search
