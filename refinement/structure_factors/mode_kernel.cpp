/*
 * Evaluates phases whose atoms are moved by mode amplitudes by first turning the amplitudes into
 * displaced positions and moments, then passing these to the general kernels. One table per phase
 * holds the displaced values and, for each coordinate, the refined amplitudes that move it with
 * their factors, so derivatives can be passed on by the chain rule. A table is built on demand and
 * reused until it is marked stale, which the start of a cycle does for all phases. The atoms' own
 * parameters are never changed here.
 */
#include "qd/structure_factors/mode_kernel.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/nucmag_joint.hpp"
#include "qd/structure_factors/object_form_factors.hpp"
#include "vdl/common/text.hpp"

namespace qd::structure_factors {
namespace {

// Displaced positions of one phase and the amplitudes each coordinate
// moves with.
struct Mode_Phase_Table {
  // Set only at the end of a build. Clearing it leaves the old vectors in place, so readers must
  // test it first.
  bool Ready = false;
  Kernel_Positions Positions;
  // Moments of the magnetic atoms (zero for the others) and the magnetic
  // amplitudes each component moves with.
  std::vector<vdl::math3d::Vec3<float>> Moments;
  // Indexed by atom within the phase, then by axis; both link tables hold refined amplitudes only.
  std::vector<std::array<std::vector<Position_Link>, 3>> Moment_Links;
};
std::array<Mode_Phase_Table, Max_Phases> Mode_Tables;

// Keeps one entry per parameter. If two records move the same coordinate through one amplitude
// with factors 0.5 and 0.25, a single link of 0.75 remains.
void Add_Link(std::vector<Position_Link>& links, int32_t param, float factor) {
  for (Position_Link& l : links)
    if (l.Param_No == param) {
      l.Factor += factor;
      return;
    }
  links.push_back({param, factor});
}

// Rebuilds the whole table from the current parameters, replacing earlier contents, so repeated
// builds do not accumulate shifts. The phase is 1-based, and a negative nat counts as no atoms.
void Build_Positions(int32_t phase, int32_t nat, int32_t atom_offset) {
  Mode_Phase_Table& t = Mode_Tables[static_cast<std::size_t>(phase - 1)];
  const std::size_t n = static_cast<std::size_t>(std::max(nat, 0));
  t.Positions.Xyz.assign(n, {});
  t.Positions.Links.assign(n, {});
  const Phase_Control& ph = Phase(phase);
  const std::vector<Polarisation_Vector>* records = static_cast<std::size_t>(phase) <= Vector_Modes.size()
                                                        ? &Vector_Modes[static_cast<std::size_t>(phase - 1)]
                                                        : nullptr;
  // Limited by both the declared count and the records actually stored; a phase without a list
  // gets 0 and keeps its plain coordinates.
  const int32_t nrec = records ? std::min(ph.N_vector_modes, static_cast<int32_t>(records->size())) : 0;
  for (std::size_t j = 0; j < n; ++j) {
    const int32_t g = atom_offset + static_cast<int32_t>(j) + 1;
    const Atom_Params& atom = Atom(g);
    vdl::math3d::Vec3<float>& r = t.Positions.Xyz[j];
    r = {atom.Value[0], atom.Value[1], atom.Value[2]};
    const std::string label = vdl::Fit(atom.Atom_Label, Label_Length);
    for (int32_t i = 0; i < nrec; ++i) {
      const Polarisation_Vector& m = (*records)[static_cast<std::size_t>(i)];
      // Records are tied to atoms by label, so one record moves each atom of the phase that
      // carries its label. Both labels pass through the same Fit to be compared in one form.
      if (!vdl::Same_Text(vdl::Fit(m.Atm, Label_Length), label)) continue;
      const int32_t k = m.Nm;
      // Records whose amplitude number lies outside the declared amplitudes or the phase's slots
      // are skipped. Amplitude 3, for instance, lives in slot 100.
      if (k < 1 || k > ph.N_amplitudes || 97 + k > Phase_Slots) continue;
      const float a = Phase_Value(phase, 97 + k, 1);
      const int32_t param = Phase_Param_No(phase, 97 + k, 1);
      const float mult = Phase_Code(phase, 97 + k, 1);
      for (std::size_t c = 0; c < 3; ++c) {
        // The shift per unit of amplitude. With Coeff 0.5, V 0.2 and amplitude 2, v is 0.1 and the
        // coordinate moves by 0.2; with a code of 1 the link factor is 0.1.
        const float v = m.Coeff * m.V[c];
        r[c] += a * v;
        // An amplitude that is not refined still moves the atom but leaves no link.
        if (param != 0) Add_Link(t.Positions.Links[j][c], param, v * mult);
      }
    }
  }
  // Moments: the atoms' own plus the magnetic modes, along the unit vectors
  // of the axes.
  t.Moments.assign(n, {});
  t.Moment_Links.assign(n, {});
  const std::vector<Polarisation_Vector>* mrec = static_cast<std::size_t>(phase) <= Magnetic_Modes.size()
                                                     ? &Magnetic_Modes[static_cast<std::size_t>(phase - 1)]
                                                     : nullptr;
  const int32_t nmrec = mrec ? std::min(ph.N_magnetic_modes, static_cast<int32_t>(mrec->size())) : 0;
  const vdl::math3d::Vec3<float> len = ph.Cell.Cell_Lengths;
  for (std::size_t j = 0; j < n; ++j) {
    const int32_t g = atom_offset + static_cast<int32_t>(j) + 1;
    const Atom_Params& atom = Atom(g);
    // Other atoms keep the zero moment and empty links assigned above.
    if (atom.N_t != 1 && atom.N_t != 3) continue;
    vdl::math3d::Vec3<float>& m = t.Moments[j];
    m = {atom.Value[5], atom.Value[6], atom.Value[7]};
    const std::string label = vdl::Fit(atom.Atom_Label, Label_Length);
    for (int32_t i = 0; i < nmrec; ++i) {
      const Polarisation_Vector& r = (*mrec)[static_cast<std::size_t>(i)];
      if (!vdl::Same_Text(vdl::Fit(r.Atm, Label_Length), label)) continue;
      const int32_t k = r.Nm;
      // Magnetic amplitudes follow the structural ones: with 4 structural amplitudes, magnetic
      // amplitude 2 is in slot 103.
      const int32_t slot = 97 + ph.N_amplitudes + k;
      if (k < 1 || k > ph.N_magnetic_amplitudes || slot > Phase_Slots) continue;
      const float b = Phase_Value(phase, slot, 1);
      const int32_t param = Phase_Param_No(phase, slot, 1);
      const float mult = Phase_Code(phase, slot, 1);
      for (std::size_t c = 0; c < 3; ++c) {
        // The cell length turns a mode component given in cell fractions into one along the unit
        // vector of the axis, the form of the atom's own moment: length 8 and V 0.1 with Coeff 1
        // give 0.8 per unit of amplitude.
        const float v = len[c] * r.V[c] * r.Coeff;
        m[c] += b * v;
        if (param != 0) Add_Link(t.Moment_Links[j][c], param, v * mult);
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
  // A changed atom count also forces a rebuild, as the table is indexed by atom. A change of
  // values alone is not noticed; the table must be marked stale for that.
  if (!t.Ready || t.Positions.Xyz.size() != static_cast<std::size_t>(std::max(nat, 0)))
    Build_Positions(phase, nat, atom_offset);
  Calc_StrFac_Displaced(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, t.Positions, f2);
}

void Calc_StrFac_NucMag_Modes(int32_t pattern, int32_t reflection, int32_t phase, int32_t nat,
                              int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                              float& f2_nuclear, float& f2_magnetic, const Magnetic_Domain_Args* domain) {
  Mode_Phase_Table& t = Mode_Tables[static_cast<std::size_t>(phase - 1)];
  if (!t.Ready || t.Positions.Xyz.size() != static_cast<std::size_t>(std::max(nat, 0)))
    Build_Positions(phase, nat, atom_offset);
  // Adds the derivative to the atom's own parameter if it has one and reports whether it did. On
  // true the callers skip the amplitudes, so a derivative goes one way or the other, not both.
  const auto own = [](int32_t g, int32_t col, float d) {
    const Atom_Params& at = Atom(g);
    const int32_t n = at.Param_No[static_cast<std::size_t>(col - 1)];
    if (n != 0) Deriv(n) += at.Code[static_cast<std::size_t>(col - 1)] * d;
    return n != 0;
  };
  // Chain rule: d is the derivative by the coordinate, and the factor already contains the
  // amplitude's code multiplier.
  const auto linked = [](const std::vector<Position_Link>& links, float d) {
    for (const Position_Link& l : links) Deriv(l.Param_No) += l.Factor * d;
  };
  Two_Result_Model model;
  model.Positions = t.Positions.Xyz;
  model.Moments = t.Moments;
  // The callback receives the global atom number g and a 1-based axis c; the link table counts
  // atoms from 0 within the phase, hence g - atom_offset - 1.
  model.Position_Derivative = [&](int32_t g, int32_t c, float d) {
    if (!own(g, c, d))
      linked(
          t.Positions.Links[static_cast<std::size_t>(g - atom_offset - 1)][static_cast<std::size_t>(c - 1)],
          d);
  };
  model.Moment_Derivative = [&](int32_t g, const Moment_Gradient& mg) {
    for (int32_t c = 1; c <= 3; ++c) {
      // Evaluating the gradient along each unit vector gives the derivative by one moment
      // component. Components 1 to 3 are parameter columns 6 to 8, the same values the moments
      // were started from.
      vdl::math3d::Vec3<float> e{};
      e[static_cast<std::size_t>(c - 1)] = 1.0f;
      const float d = mg(e);
      if (!own(g, 5 + c, d))
        linked(t.Moment_Links[static_cast<std::size_t>(g - atom_offset - 1)][static_cast<std::size_t>(c - 1)],
               d);
    }
  };
  NucMag_Two_Results(pattern, reflection, phase, nat, atom_offset, icent, h, s2, f2_nuclear, f2_magnetic,
                     domain, model);
}

// Uses the phase's own atom count and first atom, so later kernel calls must pass the same nat to
// find the table ready and not rebuild it.
void Ready_Mode_Positions(int32_t phase) {
  const Phase_Control& ph = Phase(phase);
  const Mode_Phase_Table& t = Mode_Tables[static_cast<std::size_t>(phase - 1)];
  if (!t.Ready || t.Positions.Xyz.size() != static_cast<std::size_t>(std::max(ph.Nat, 0)))
    Build_Positions(phase, ph.Nat, First_Atom(phase) - 1);
}

void Clear_Mode_Positions(int32_t phase) {
  for (int32_t q = 1; q <= Max_Phases; ++q)
    if (phase == 0 || q == phase) Mode_Tables[static_cast<std::size_t>(q - 1)].Ready = false;
}

vdl::math3d::Vec3<float> Mode_Atom_Position(int32_t phase, int32_t j) {
  const Mode_Phase_Table& t = Mode_Tables[static_cast<std::size_t>(phase - 1)];
  // Once the table is marked stale, this returns undisplaced coordinates until the next build,
  // even though the old displaced ones are still stored.
  if (t.Ready && j >= 1 && static_cast<std::size_t>(j) <= t.Positions.Xyz.size())
    return t.Positions.Xyz[static_cast<std::size_t>(j - 1)];
  const Atom_Params& atom = Atom(First_Atom(phase) + j - 1);
  return {atom.Value[0], atom.Value[1], atom.Value[2]};
}

namespace {
int32_t Current_Kernel_Cycle = 0;
}  // namespace

int32_t Kernel_Cycle() { return Current_Kernel_Cycle; }

void Start_Kernel_Cycle(int32_t cycle) {
  Current_Kernel_Cycle = cycle;
  // The default argument marks every phase stale, so the amplitudes updated by the previous cycle
  // take effect at the next build.
  Clear_Mode_Positions();
  Start_Object_Cycle(cycle);
}

}  // namespace qd::structure_factors
