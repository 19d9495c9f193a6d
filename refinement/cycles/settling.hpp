#pragma once
// What a refinement settles on: the reflection lists the run formed, so
// that a list that comes back is known for one the cycles already had, and
// the model of the lowest Chi2 the cycles reached, so that a run that does
// not converge ends with it.
#include <cstdint>
#include <vector>

#include "qd/setup/setup.hpp"

namespace qd::cycles::settling {

// The start of the cycles: every profile pattern's list of the set-up is
// the first one the run formed (list 1); no model is kept yet.
void Start();

// Before pattern p's list is formed again: the places its intensity
// factors stand at are held.
void Hold_List(int32_t p);
// After the list was formed again into another one (its intensity factors
// noted at the present place): left, the list as it stood before the
// forming, is held with those places as the one the pattern left. The
// number of the new list when the run formed it before (the list comes
// back: Undo_Forming puts the held one back), else 0 (a new list, now in
// hand).
int32_t Formed_List(int32_t p, setup::Reflection_List left);
void Undo_Forming(int32_t p);
// The number of the list pattern p holds (1 the set-up's; 0 for a pattern
// whose list is not formed again).
int32_t List_In_Hand(int32_t p);

// After the calculation of cycle n: its Chi2 (of the model of the cycle's
// start, with the lists in hand) is kept with that model when it is the
// lowest since the forms last changed.
void Note_Cycle(int32_t n, float chi2);
// What the cycles formed again changed: the model kept for the forms they
// leave is kept among the settled ones (those the forms before came to).
void Forms_Changed();

// A model kept: its cycle (0 none), its Chi2, and where it is kept.
struct Kept_Model {
  int32_t cycle = 0;
  float chi2 = 0.0f;
  int32_t settled = -1;  // -1 the one of the forms in hand, else its place among the settled
};
// The model of the lowest Chi2 among the one kept for the forms in hand, if
// of cycle from or later, and with settled also the settled ones.
Kept_Model Lowest(int32_t from, bool settled);
// The kept model in place of the present one, with the reflection lists it
// was calculated with and the places of their intensity factors.
void Put_Model(const Kept_Model& m);

}  // namespace qd::cycles::settling
