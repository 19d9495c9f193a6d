#pragma once
// The cost of one configuration of a phase in the annealing: the squared
// structure factor of every reflection of a range from the current model,
// compared with the observations as an agreement factor in percent or, when
// the control file asks for it (Accept given negative), a reduced
// chi-square. Observations are integrated intensities, with overlapping
// groups (a negative Fobs belongs to the group closed by the next reflection
// down with Fobs >= 0), or the profile points of the single-crystal profile
// file when the pattern's Ipr is -1 or -2.
#include <cstdint>
#include <string>
#include <string_view>

namespace qd::global_search {

// Reflections ir_top down to ir_bottom of phase p in pattern pat (atoms
// atom_offset + 1 ..); sum_obs the sum of the observations used. FF, CORR
// (through the extinction, from the previous FF), ASFA and BSFA of the range
// and, with Nscalef non-zero, the scale factors of the phase take the
// configuration's values. The option "plot" also puts the observed and
// calculated values (per group, or per profile point) into Y, YC and TXV of
// the pattern and sets its point count. The tables of the range must have
// been prepared (Prepare_SA_Tables).
void Calc_SA_Cost(int32_t pat, int32_t p, int32_t atom_offset, int32_t ir_top, int32_t ir_bottom,
                  float sum_obs, float& cost, std::string_view option = {});

// The divisor of the chi-square: observations of the phase less its refined
// parameters, or profile points less the search parameters.
int32_t SA_Chi2_Divisor(int32_t pat, int32_t p);

// What the cost cannot be formed for, checked before a search: a chi-square
// divisor of 0 or less, a phase kind without a kernel here. false with the
// message.
bool Check_SA_Cost(int32_t pat, int32_t p, std::string& error);

}  // namespace qd::global_search
