#include "qd/global_search/anneal_cost.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qd/global_search/anneal_cost_magnetic.hpp"
#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/rigid_body/rigid_body.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/sxtal_kernels.hpp"
#include "qd/spr_file/spr_file.hpp"
#include "qd/structure_factors/kernel_notes.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::global_search {
namespace {

bool Profile_Observations(int32_t pat) { return Pcr_Pat(pat).IOT == -1 || Pcr_Pat(pat).IOT == -2; }

float& Scale(int32_t p, int32_t pat, int32_t n) {
  return Phase_Value(p, intensities::Scale_Slot_Table[static_cast<std::size_t>(n)], pat);
}

// The squared structure factor of one reflection by the phase's kind.
float Kernel_F2(int32_t pat, int32_t p, int32_t atom_offset, int32_t ir_top, int32_t ir,
                const vdl::math3d::Vec3<float>& h, float s2) {
  const Phase_Control& ph = Phase(p);
  float f2 = 0.0f;
  switch (std::abs(ph.Jbt)) {
    case Jbt_Crystal:
      single_crystal::Calc_StrFac_Crystal_Sxtal(pat, ir_top, ir, p, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h,
                                                s2, f2);
      break;
    case Abs_Jbt_Rigid_Body:
      structure_factors::Calc_StrFac_Rigid_Sxtal(pat, ir, p, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, f2);
      break;
    case Abs_Jbt_Modes:
      single_crystal::Calc_StrFac_Modes_Sxtal(pat, ir_top, ir, p, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2,
                                              f2);
      break;
    default: f2 = SA_Magnetic_F2(pat, p, atom_offset, ir_top, ir, h, s2); break;
  }
  return f2;
}

// Variance and weight factor q of one compared value by the weighting
// scheme; stl the sin(theta)/lambda of the reflection, 0 for points.
struct Weighting {
  float d = 1.0f, q = 1.0f;
};
Weighting Weigh(int32_t pat, float yo, float yc, float var, float mean_var, float stl, bool point) {
  Weighting w;
  w.d = var;
  switch (Pcr_Pat(pat).IWGT) {
    case 1: w.d = mean_var; break;
    case 2: {
      const float m = (yo + 2.0f * yc) / 3.0f;
      w.d = var + 0.04f * m * m;
      break;
    }
    case 3: {
      const auto& c = Arr.WGHT(pat).Wght_Coeff;  // a b c d e f
      const float pv = c[5] * yo + (1.0f - c[5]) * yc;
      w.d = var + c[3] + (point ? 0.0f : c[4] * stl) + (c[0] * pv) * (c[0] * pv) + c[1] * pv;
      if (!point) {
        const float e = c[2] * stl * stl;
        if (c[2] < -1.0e-4f)
          w.q = 1.0f - std::exp(e);
        else if (c[2] > 1.0e-4f)
          w.q = std::exp(e);
      }
      break;
    }
    default: break;
  }
  return w;
}

// Reflections per chunk of the cost's structure factors on the threads, of
// some tens of microseconds each. A search moves one atom at a time, and
// the crystal and mode kernels form again only the sums of what moved: a
// reflection costs little more than one atom's terms. The rigid-body and
// magnetic kernels sum every atom again.
int32_t Reflection_Chunk(int32_t kind) {
  return kind == Abs_Jbt_Rigid_Body || SA_Magnetic_Kind(kind) ? 16 : 96;
}

float Divided(float sum, int32_t divisor) { return divisor > 0 ? sum / static_cast<float>(divisor) : sum; }

void Reflection_Cost(int32_t pat, int32_t p, int32_t ir_top, int32_t ir_bottom, float sum_obs, float& cost,
                     bool plot) {
  const auto g_of = [&](int32_t ir) {
    return Scale(p, pat, std::abs(Arr.ICOD(ir, pat))) * Arr.CORR(ir, pat) * Arr.FF(ir, pat);
  };
  if (Pcr.Nscalef != 0) {
    float total = 0.0f;
    for (int32_t ir = ir_top; ir >= ir_bottom; --ir)
      if (Arr.ICOD(ir, pat) != 0) total += g_of(ir);
    // Nothing calculated: the scale factors stay as they are.
    if (total != 0.0f) {
      const float factor = sum_obs / total;
      for (int32_t n = 1; n <= 24; ++n) Scale(p, pat, n) *= factor;
    }
  }
  const float mean_var = intensities::Int_Data(p, pat).MeanVariance;
  float sum = 0.0f, group = 0.0f;
  int32_t npts = 0;
  for (int32_t ir = ir_top; ir >= ir_bottom; --ir) {
    if (Arr.ICOD(ir, pat) == 0) continue;
    group += g_of(ir);
    const float fo = Arr.FOBS(ir, pat);
    if (fo < 0.0f) continue;
    if (Pcr.Acc_Negative) {
      const float sg = Arr.SIGM(ir, pat);
      const Weighting w = Weigh(pat, fo, group, sg * sg, mean_var, Arr.REFS(ir, 4, pat), false);
      sum += w.q * (fo - group) * (fo - group) / w.d;
    } else {
      sum += std::abs(fo - group);
    }
    if (plot && npts < Dim.MaxPOINT) {
      ++npts;
      Arr.Y(npts, pat) = fo;
      Arr.YC(npts, pat) = group;
      Arr.TXV(npts, pat) = Arr.REFS(ir, 4, pat);
    }
    group = 0.0f;
  }
  if (plot) Dim.NPTS[static_cast<std::size_t>(pat - 1)] = npts;
  cost = Pcr.Acc_Negative ? Divided(sum, SA_Chi2_Divisor(pat, p)) : 100.0f * sum / sum_obs;
}

void Point_Cost(int32_t pat, int32_t p, float& cost, bool plot) {
  auto& points = spr_file::Spr_Records;
  const int32_t npts = std::min(spr_file::Spr_Count, static_cast<int32_t>(points.size()));
  const auto calc = [&](const spr_file::Spr_Record& r) {
    float s = 0.0f;
    const auto n = static_cast<int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(r.n, 0)), r.profile.size()));
    for (int32_t i = 0; i < n; ++i)
      s += r.profile[static_cast<std::size_t>(n - 1 - i)] * Arr.FF(r.j2 + i, pat);
    return Scale(p, pat, 1) * s;
  };
  for (int32_t e = 0; e < npts; ++e)
    points[static_cast<std::size_t>(e)].V3 = calc(points[static_cast<std::size_t>(e)]);
  if (Pcr.Nscalef != 0) {
    float total = 0.0f;
    for (int32_t e = 0; e < npts; ++e) total += points[static_cast<std::size_t>(e)].V3;
    if (total != 0.0f) {
      const float factor = spr_file::Spr_Sum_V1 / total;
      Scale(p, pat, 1) *= factor;
      for (int32_t e = 0; e < npts; ++e)
        points[static_cast<std::size_t>(e)].V3 = calc(points[static_cast<std::size_t>(e)]);
    }
  }
  float sum = 0.0f;
  for (int32_t e = 0; e < npts; ++e) {
    const spr_file::Spr_Record& r = points[static_cast<std::size_t>(e)];
    if (Pcr.Acc_Negative) {
      const Weighting w = Weigh(pat, r.V1, r.V3, r.V2, spr_file::Spr_Mean_V2, 0.0f, true);
      sum += (r.V1 - r.V3) * (r.V1 - r.V3) / w.d;
    } else {
      sum += std::abs(r.V1 - r.V3);
    }
    if (plot && e < Dim.MaxPOINT) {
      Arr.Y(e + 1, pat) = r.V1;
      Arr.YC(e + 1, pat) = r.V3;
      Arr.TXV(e + 1, pat) = r.V5;
    }
  }
  if (plot) Dim.NPTS[static_cast<std::size_t>(pat - 1)] = std::min(npts, Dim.MaxPOINT);
  cost = Pcr.Acc_Negative ? Divided(sum, SA_Chi2_Divisor(pat, p)) : 100.0f * sum / spr_file::Spr_Sum_V1;
}

}  // namespace

int32_t SA_Chi2_Divisor(int32_t pat, int32_t p) {
  if (Profile_Observations(pat)) return spr_file::Spr_Count - Pcr.NRELL;
  return intensities::Int_Data(p, pat).Nobserv - Phase(p).NPAR_ATOMS;
}

bool Check_SA_Cost(int32_t pat, int32_t p, std::string& error) {
  const int32_t kind = std::abs(Phase(p).Jbt);
  if (kind != Jbt_Crystal && kind != Abs_Jbt_Rigid_Body && kind != Abs_Jbt_Modes && !SA_Magnetic_Kind(kind)) {
    error = " => Not yet supported: the annealing of phase " + std::to_string(p) + " (Jbt " +
            std::to_string(Phase(p).Jbt) + ")";
    return false;
  }
  if (Pcr.Acc_Negative && SA_Chi2_Divisor(pat, p) <= 0) {
    error = " => The chi-square of phase " + std::to_string(p) +
            " cannot be formed: " + (Profile_Observations(pat) ? "profile points" : "observations") +
            " less parameters = " + std::to_string(SA_Chi2_Divisor(pat, p));
    return false;
  }
  return true;
}

void Calc_SA_Cost(int32_t pat, int32_t p, int32_t atom_offset, int32_t ir_top, int32_t ir_bottom,
                  float sum_obs, float& cost, std::string_view option) {
  single_crystal::Clear_Sxtal_Modes(p);
  structure_factors::Clear_Moments_Ready(p);  // moments and cone axes of the trial model
  if (std::abs(Phase(p).Jbt) == Abs_Jbt_Rigid_Body) rigid_body::Model_Changed();
  const Phase_Pattern& pp = Phase_Pat(p, pat);
  const intensities::Int_Phase_Data& data = intensities::Int_Data(p, pat);
  const bool extinction = data.Itypdata != 2 && pp.iPow == 0;
  const auto s2_of = [&](int32_t ir) {
    const float stl = Arr.REFS(ir, 4, pat);
    return stl * stl;
  };
  const auto extinguish = [&](int32_t ir, const vdl::math3d::Vec3<float>& h) {
    const float hv[3] = {h[0], h[1], h[2]};
    intensities::Calc_Extinction(pat, ir, p, hv, s2_of(ir), data.Lambda);
  };
  const Phase_Control& ph = Phase(p);
  const int32_t kind = std::abs(ph.Jbt);
  const bool magnetic = SA_Magnetic_Kind(kind);
  if (!magnetic || SA_Magnetic_On_Threads()) {
    // The extinction of a reflection reads only its own previous FF, and the
    // kernel reads nothing the extinction writes: the corrections first, on
    // this thread (they may warn and move a parameter), then what the
    // kernels share between reflections, and the structure factors on the
    // threads, each reflection on its own. The magnetic kernels form the
    // moments of the trial model at their first call: the reflections up to
    // the one that forms them run here first, each with its extinction, as
    // one thread runs them; so do those of flipping ratios up to the one
    // that sets up the shapes of the objects and reduces the phases of the
    // orbitals.
    int32_t ir_first = ir_top;
    if (magnetic)
      for (; ir_first >= ir_bottom && !SA_Magnetic_Ready(pat, p, atom_offset); --ir_first) {
        const vdl::math3d::Vec3<float> h = single_crystal::Reflection_Vector(pat, ir_first, p);
        if (extinction) extinguish(ir_first, h);
        Arr.FF(ir_first, pat) = Kernel_F2(pat, p, atom_offset, ir_top, ir_first, h, s2_of(ir_first));
      }
    if (extinction)
      for (int32_t ir = ir_first; ir >= ir_bottom; --ir)
        extinguish(ir, single_crystal::Reflection_Vector(pat, ir, p));
    if (kind == Abs_Jbt_Rigid_Body)
      structure_factors::Ready_Rigid_Sxtal(pat, p, ph.Nat, atom_offset);
    else
      single_crystal::Ready_Sxtal_Kernels(p, ph.Nsym, ph.Nat, atom_offset, ph.Cen, kind == Abs_Jbt_Modes);
    if (magnetic) (void)structure_factors::Magnetic_Part(1, pat);  // the store sized here
    const int32_t n = ir_first - ir_bottom + 1;
    const int32_t chunk = Reflection_Chunk(kind);
    // The warnings of the magnetic kernels and their form factors (a scale
    // selector above 6, an orbital of zero norm, an extinction fixed to 1),
    // noted per reflection on the threads and given here after them, in the
    // order of the reflections.
    const bool noted = magnetic;
    static std::vector<structure_factors::Kernel_Notes> notes;
    if (noted) notes.assign(static_cast<std::size_t>(std::max(n, 0)), {});
    vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, chunk), [&](int32_t c) {
      const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, n, chunk);
      for (int32_t k = range.first; k < range.last; ++k) {
        const int32_t ir = ir_first - k;
        const structure_factors::Scoped_Kernel_Notes own(noted ? &notes[static_cast<std::size_t>(k)]
                                                               : nullptr);
        Arr.FF(ir, pat) = Kernel_F2(pat, p, atom_offset, ir_top, ir,
                                    single_crystal::Reflection_Vector(pat, ir, p), s2_of(ir));
      }
    });
    if (noted)
      for (structure_factors::Kernel_Notes& kept : notes) structure_factors::Give_Kernel_Notes(kept);
  } else {
    for (int32_t ir = ir_top; ir >= ir_bottom; --ir) {
      const vdl::math3d::Vec3<float> h = single_crystal::Reflection_Vector(pat, ir, p);
      if (extinction) extinguish(ir, h);
      Arr.FF(ir, pat) = Kernel_F2(pat, p, atom_offset, ir_top, ir, h, s2_of(ir));
    }
  }
  const bool plot = option == "plot";
  if (Profile_Observations(pat))
    Point_Cost(pat, p, cost, plot);
  else
    Reflection_Cost(pat, p, ir_top, ir_bottom, sum_obs, cost, plot);
}

}  // namespace qd::global_search
