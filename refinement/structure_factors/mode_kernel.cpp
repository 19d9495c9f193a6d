#include "structure_factors/mode_kernel.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "run_state/run_state.hpp"
#include "structure_factors/crystal_kernel.hpp"
#include "structure_factors/object_form_factors.hpp"

namespace qd::structure_factors {
namespace {

// Displaced positions of one phase and the amplitudes each coordinate
// moves with.
struct Mode_Phase_Table {
  bool Ready = false;
  Kernel_Positions Positions;
};
std::array<Mode_Phase_Table, Max_Phases> Mode_Tables;

void Add_Link(std::vector<Position_Link>& links, int32_t param, float factor) {
  for (Position_Link& l : links)
    if (l.Param_No == param) {
      l.Factor += factor;
      return;
    }
  links.push_back({param, factor});
}

void Build_Positions(int32_t phase, int32_t nat, int32_t atom_offset) {
  Mode_Phase_Table& t = Mode_Tables[static_cast<std::size_t>(phase - 1)];
  const std::size_t n = static_cast<std::size_t>(std::max(nat, 0));
  t.Positions.Xyz.assign(n, {});
  t.Positions.Links.assign(n, {});
  const Phase_Control& ph = Phase(phase);
  const std::vector<Polarisation_Vector>* records = static_cast<std::size_t>(phase) <= Vector_Modes.size()
                                                        ? &Vector_Modes[static_cast<std::size_t>(phase - 1)]
                                                        : nullptr;
  const int32_t nrec = records ? std::min(ph.N_vector_modes, static_cast<int32_t>(records->size())) : 0;
  for (std::size_t j = 0; j < n; ++j) {
    const int32_t g = atom_offset + static_cast<int32_t>(j) + 1;
    const Atom_Params& atom = Atom(g);
    vdl::math3d::Vec3<float>& r = t.Positions.Xyz[j];
    r = {atom.Value[0], atom.Value[1], atom.Value[2]};
    const std::string label = vdl::Fit(atom.Atom_Label, Label_Length);
    for (int32_t i = 0; i < nrec; ++i) {
      const Polarisation_Vector& m = (*records)[static_cast<std::size_t>(i)];
      if (!vdl::Same_Text(vdl::Fit(m.Atm, Label_Length), label)) continue;
      const int32_t k = m.Nm;
      if (k < 1 || k > ph.N_amplitudes || 97 + k > Phase_Slots) continue;
      const float a = Phase_Value(phase, 97 + k, 1);
      const int32_t param = Phase_Param_No(phase, 97 + k, 1);
      const float mult = Phase_Code(phase, 97 + k, 1);
      for (std::size_t c = 0; c < 3; ++c) {
        const float v = m.Coeff * m.V[c];
        r[c] += a * v;
        if (param != 0) Add_Link(t.Positions.Links[j][c], param, v * mult);
      }
    }
  }
  t.Ready = true;
}

}  // namespace

void Calc_StrFac_Modes(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                       int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                       float& f2) {
  Mode_Phase_Table& t = Mode_Tables[static_cast<std::size_t>(phase - 1)];
  if (!t.Ready || t.Positions.Xyz.size() != static_cast<std::size_t>(std::max(nat, 0)))
    Build_Positions(phase, nat, atom_offset);
  Calc_StrFac_Displaced(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, t.Positions, f2);
}

void Clear_Mode_Positions(int32_t phase) {
  for (int32_t q = 1; q <= Max_Phases; ++q)
    if (phase == 0 || q == phase) Mode_Tables[static_cast<std::size_t>(q - 1)].Ready = false;
}

vdl::math3d::Vec3<float> Mode_Atom_Position(int32_t phase, int32_t j) {
  const Mode_Phase_Table& t = Mode_Tables[static_cast<std::size_t>(phase - 1)];
  if (t.Ready && j >= 1 && static_cast<std::size_t>(j) <= t.Positions.Xyz.size())
    return t.Positions.Xyz[static_cast<std::size_t>(j - 1)];
  const Atom_Params& atom = Atom(First_Atom(phase) + j - 1);
  return {atom.Value[0], atom.Value[1], atom.Value[2]};
}

void Start_Kernel_Cycle(int32_t cycle) {
  Clear_Mode_Positions();
  Start_Object_Cycle(cycle);
}

}  // namespace qd::structure_factors
