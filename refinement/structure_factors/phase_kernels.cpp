/*
 * Sends a reflection to the structure-factor kernel that its phase's Jbt selects, and keeps the
 * magnetic share of the result in one table indexed by reflection slot and pattern. For threaded
 * work the calling thread runs Ready_Kind_On_Threads first, which also sizes that table, then asks
 * Kind_Pending before handing reflections out, and Calc_StrFac_By_Kind does the computing. The
 * phase number is not part of the table index, so slots must be distinct across the phases of a
 * pattern.
 */
#include "qd/structure_factors/phase_kernels.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"
#include "qd/structure_factors/nucmag_joint.hpp"
#include "qd/structure_factors/object_form_factors.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"

namespace qd::structure_factors {
namespace {

// Stored pattern after pattern, Dim.MaxREFLX entries each.
std::vector<float> Magnetic_Parts;
float Magnetic_Sink = 0.0f;

// The magnetic kernel of a +-1 phase (and of the satellites of +-10).
float Magnetic_Choice(int32_t p, int32_t r, int32_t q, const vdl::math3d::Vec3<float>& h, float s2) {
  const Phase_Control& ph = Phase(q);
  const int32_t offset = First_Atom(q) - 1;
  float f = 0.0f;
  // The helix test comes first, so a phase with Hel 2 takes the helix kernel even when its Isy is
  // -2.
  if (ph.Hel == 2)
    Calc_StrFac_Magnetic_Helix(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f);
  else if (ph.Isy == -2)
    Calc_StrFac_Magnetic_Irreps(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f);
  else
    Calc_StrFac_Magnetic(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f);
  return f;
}

// The magnetic kinds +-1, +-5 and +-10.
bool Magnetic_Kind(int32_t phase) {
  const int32_t jbt = std::abs(Phase(phase).Jbt);
  return jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic || jbt == Abs_Jbt_Crystal_Magnetic;
}

}  // namespace

float& Magnetic_Part(int32_t r, int32_t p) {
  const std::size_t n = static_cast<std::size_t>(std::max(Dim.MaxREFLX, 0)) *
                        static_cast<std::size_t>(std::max(Dim.NPATT, 1));
  // A change of dimensions clears all entries and may move the storage, so no reference from an
  // earlier call may be held across it.
  if (Magnetic_Parts.size() != n) Magnetic_Parts.assign(n, 0.0f);
  // Indices out of range get the sink, zeroed again at each such request, so a value written there
  // is not read back by the next one.
  if (r < 1 || r > Dim.MaxREFLX || p < 1 || p > std::max(Dim.NPATT, 1)) return Magnetic_Sink = 0.0f;
  // With MaxREFLX 1000, slot 5 of pattern 2 is element 4 + 1000 = 1004.
  return Magnetic_Parts[static_cast<std::size_t>(r - 1) +
                        static_cast<std::size_t>(Dim.MaxREFLX) * static_cast<std::size_t>(p - 1)];
}

bool Kind_Has_Kernel(int32_t phase) {
  const Phase_Control& ph = Phase(phase);
  const int32_t jbt = std::abs(ph.Jbt);
  if (ph.Jbt == Jbt_Crystal || ph.Jbt == Jbt_Structural_Modes || ph.Jbt == Jbt_Magnetic_Modes ||
      jbt == Abs_Jbt_Modulated || jbt == Abs_Jbt_Rigid_Body)
    return true;
  if (jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_Crystal_Magnetic || jbt == Abs_Jbt_User_Magnetic) return true;
  return false;
}

// Accepts the same kinds as Kind_Has_Kernel; a kind added to one list has to be considered for the
// other.
bool Kind_On_Threads(int32_t phase) {
  const int32_t jbt = Phase(phase).Jbt;
  return jbt == Jbt_Crystal || jbt == Jbt_Structural_Modes || jbt == Jbt_Magnetic_Modes ||
         std::abs(jbt) == Abs_Jbt_Rigid_Body || std::abs(jbt) == Abs_Jbt_Modulated || Magnetic_Kind(phase);
}

void Ready_Kind_On_Threads(int32_t pattern, int32_t phase) {
  const Phase_Control& ph = Phase(phase);
  const int32_t jbt = std::abs(ph.Jbt);
  if (ph.Jbt == Jbt_Crystal) Ready_Crystal_Atoms(pattern, phase);
  if (ph.Jbt == Jbt_Structural_Modes || ph.Jbt == Jbt_Magnetic_Modes) Ready_Mode_Positions(phase);
  if (jbt == Abs_Jbt_Rigid_Body) Ready_Rigid_Body(pattern, phase, ph.Nat, First_Atom(phase) - 1);
  if (jbt == Abs_Jbt_Modulated) Ready_Modulated(phase);
  // The table is sized here, then only written on the threads.
  if (Magnetic_Kind(phase) || ph.Jbt == Jbt_Magnetic_Modes || jbt == Abs_Jbt_Modulated)
    (void)Magnetic_Part(1, pattern);
}

bool Kind_Pending(int32_t pattern, int32_t phase) {
  const Phase_Control& ph = Phase(phase);
  const int32_t jbt = std::abs(ph.Jbt);
  // The first form factor of a shaped object in a cycle sets it up.
  if (Object_Shapes_Pending(pattern, First_Atom(phase), ph.Nat, false)) return true;
  // Also pending while the phase's orientation file is still unwritten, not only after a model
  // change.
  if (jbt == Abs_Jbt_Rigid_Body) return !Rigid_Body_Ready(phase);
  // Moments matter here only with magnetic matrices, the same condition under which the modulated
  // branch calls the magnetic kernel.
  if (jbt == Abs_Jbt_Modulated) return ph.MagMat > 0 && Moments_Pending(pattern, phase);
  return Magnetic_Kind(phase) && Moments_Pending(pattern, phase);
}

void Calc_StrFac_By_Kind(int32_t p, int32_t r, int32_t q, const vdl::math3d::Vec3<float>& h, float s2,
                         float& f2) {
  const Phase_Control& ph = Phase(q);
  const int32_t jbt = std::abs(ph.Jbt);
  const int32_t offset = First_Atom(q) - 1;
  if (ph.Jbt == Jbt_Crystal) {
    Calc_StrFac_Crystal(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
    return;
  }
  if (ph.Jbt == Jbt_Structural_Modes) {
    Calc_StrFac_Modes(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
    return;
  }
  if (jbt == Abs_Jbt_Modulated) {
    Calc_StrFac_Modulated(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
    // A reflection whose vector carries moments adds its magnetic part.
    const int32_t m = Arr.IHKL(r, p);
    // The flags are indexed by m itself, element 0 serving reflections without a vector, whereas
    // Prop_Vectors below starts at vector 1.
    if (m >= 0 && m <= Max_Kvectors && ph.Kvec_Mag_Flags[static_cast<std::size_t>(m)] == 1 && ph.MagMat > 0) {
      float fm = 0.0f;
      Calc_StrFac_Magnetic(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, fm);
      Magnetic_Part(r, p) = fm;
      f2 += fm;
    }
    return;
  }
  if (jbt == Abs_Jbt_Rigid_Body) {
    Calc_StrFac_Rigid_Body(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
    return;
  }
  // An unsupported kind leaves f2 as it came in and its table entry untouched. Past this point
  // only -6, +-1, +-5 and +-10 remain.
  if (!Kind_Has_Kernel(q)) return;
  float& mag = Magnetic_Part(r, p);
  if (jbt == Abs_Jbt_User_Magnetic) {
    // The user model takes the integer indices of the reflection.
    const int32_t kv = Arr.IHKL(r, p);
    std::array<int32_t, 3> hint{};
    for (std::size_t i = 0; i < 3; ++i) {
      const float k = kv >= 1 && kv <= Max_Kvectors ? ph.Prop_Vectors[static_cast<std::size_t>(kv - 1)][i]
                                                    : 0.0f;
      // h includes the propagation vector: h 1.25 with k 0.25 gives 1. Rounding rather than
      // truncating keeps 0.9999999 from becoming 0.
      hint[i] = static_cast<int32_t>(std::lround(h[i] - k));
    }
    Calc_StrFac_Magnetic_User(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, hint, h, s2, f2);
    mag = f2;
    return;
  }
  if (jbt == Abs_Jbt_Magnetic) {
    f2 = Magnetic_Choice(p, r, q, h, s2);
    mag = f2;
    return;
  }
  if (ph.Jbt == Jbt_Magnetic_Modes) {
    float fn = 0.0f, fm = 0.0f;
    Calc_StrFac_NucMag_Modes(p, r, q, ph.Nat, offset, ph.Cen, h, s2, fn, fm);
    mag = fm;
    f2 = fn + fm;
    return;
  }
  // +-10
  if (ph.Isy == 2) {
    float fn = 0.0f, fm = 0.0f;
    Calc_StrFac_NucMag_Joint(p, r, q, ph.Nat, offset, ph.Cen, h, s2, fn, fm);
    mag = fm;
    f2 = fn + fm;
    return;
  }
  // Tested after Isy 2, whose joint kernel takes satellites as well.
  if (Arr.IHKL(r, p) != 0) {
    f2 = Magnetic_Choice(p, r, q, h, s2);
    mag = f2;
    return;
  }
  float fn = 0.0f;
  Calc_StrFac_Crystal(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, fn);
  float fm = 0.0f;
  // Otherwise fm stays 0 and is still stored, replacing whatever the slot held.
  if (ph.MagMat > 0 && ph.Nvk == 0) {
    if (ph.Isy == -2)
      Calc_StrFac_Magnetic_Irreps(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, fm);
    else
      Calc_StrFac_Magnetic(p, r, q, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, fm);
  }
  mag = fm;
  // Nuclear and magnetic parts add as squared values, with no cross term formed here.
  f2 = fn + fm;
}

}  // namespace qd::structure_factors
