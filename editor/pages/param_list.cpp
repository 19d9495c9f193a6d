/*
 * Collects the codes that carry a parameter number by walking the patterns, then the phases, and
 * indexes them by group. Each slot points at the live code, so a write through it changes the run
 * state, while names and membership are a snapshot that needs a new Refinable call after codes
 * change.
 */
#include "editor/pages/param_list.hpp"

#include <algorithm>
#include <cmath>

#include "editor/document/document.hpp"
#include "qd/param_names/param_names.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages::params {

namespace doc = editor::document;

int32_t Number_Of(float code) {
  int32_t n = 0;
  float m = 0.0f;
  doc::Split_Code(code, n, m);
  return n;
}

float Factor_Of(float code) {
  int32_t n = 0;
  float m = 0.0f;
  doc::Split_Code(code, n, m);
  return m;
}

List Refinable() {
  using namespace qd;
  List out;
  // A negative count becomes 0 and skips its loops.
  const int32_t npatt = std::clamp(Dim.NPATT, 0, doc::Max_Patterns);
  const int32_t nphase = std::clamp(Pcr.NPHASE, 0, doc::Max_Phases);
  auto add = [&out](Group g, float& code, auto&& name) {
    // The name is built only for codes that pass; near-zero ones drop out whatever number the
    // split gives.
    if (Number_Of(code) < 1 || std::fabs(code) <= 0.001f) return;
    std::string text;
    name(text);
    out.slots.push_back({g, text, &code});
  };
  for (int32_t p = 1; p <= npatt; ++p) {
    for (int32_t j = 1; j <= nphase; ++j)
      for (int32_t k = 1; k <= Phase_Slots; ++k)
        add(Profile, Phase_Code(j, k, p),
            [&](std::string& t) { param_names::Name_Phase_Pattern_Params(j, k, p, t); });
    for (int32_t k = 1; k <= Pattern_Slots; ++k)
      add(Global, Pattern_Code(k, p), [&](std::string& t) { param_names::Name_Global_Params(k, p, t); });
  }
  for (int32_t j = 1; j <= nphase; ++j) {
    Phase_Control& ph = Phase(j);
    const int32_t first = First_Atom(j);
    // With first 5 and Nat 3 this visits atoms 5, 6 and 7, stopping early at Max_Atoms.
    for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a)
      for (int32_t k = 1; k <= Atom_Slots; ++k)
        add(Atomic, Atom_Code(a, k), [&](std::string& t) { param_names::Name_Atom_Params(a, k, j, t); });
    // Storage counts from 0, names from 1.
    for (int32_t r = 0; r < std::clamp(ph.Nvk, 0, Max_Kvectors); ++r)
      for (int32_t q = 0; q < 3; ++q)
        add(Kvectors, ph.Prop_Vector_Codes[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)],
            [&](std::string& t) { param_names::Name_Kvector_Params(j, r + 1, q + 1, t); });
  }
  // The group lists in the group's own order: patterns before their
  // phases for the profile slots as for the members, which is the order
  // the slots were taken in.
  for (int i = 0; i < static_cast<int>(out.slots.size()); ++i)
    out.lists[static_cast<std::size_t>(out.slots[static_cast<std::size_t>(i)].group)].push_back(i);
  // The lists hold positions in slots, so reordering or erasing slots would break them.
  return out;
}

}  // namespace editor::pages::params
