#include "single_crystal/sxtal_kernels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "console/output.hpp"
#include "intensities/extinction.hpp"
#include "intensities/int_reader.hpp"
#include "run_state/run_state.hpp"
#include "structure_factors/crystal_kernel.hpp"
#include "structure_factors/scatt_coeffs.hpp"

namespace qd::single_crystal {
namespace {

constexpr float Two_Pi = 6.2831855f;

struct Mode_Positions {
  bool Done = false;
  std::vector<vdl::math3d::Vec3<float>> Xyz;
};
std::array<Mode_Positions, Max_Phases> Modes;

// The work table, two columns of the same length.
std::array<std::vector<float>, 2> Work;

float& Work_At(int32_t j, int32_t column) {
  return Work[static_cast<std::size_t>(column - 1)][static_cast<std::size_t>(j - 1)];
}

int32_t Work_Entry(int32_t ir_top, int32_t ir, int32_t nat, int32_t i) { return (ir_top - ir) * nat + i; }

void Unpack(int32_t v, int32_t& h, int32_t& k, int32_t& l) {
  v = std::abs(v);
  h = (v / 65536) % 256 - 128;
  k = (v / 256) % 256 - 128;
  l = v % 256 - 128;
}

// The operator sums of one reflection over the given positions.
void Sum_Atoms(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
               int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
               const std::vector<vdl::math3d::Vec3<float>>* positions, float& f2) {
  const Phase_Control& ph = Phase(iph);
  const Phase_Pattern& pp = Phase_Pat(iph, ip);
  const bool acentric = icent == 1;
  float A = 0.0f, B = 0.0f, A2 = 0.0f, B2 = 0.0f;
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t g = atom_offset + i;
    const auto& par = Atom(g).Value;
    const float t = par[4] * std::exp(-par[3] * s2);
    const int32_t j = Work_Entry(ir_top, ir, nat, i);
    const float f = Sxtal_Work(j, 1);
    const int32_t q = std::abs(Atom_Species(g, 1, ip));
    const float fpp = q >= 1 ? Scatt(ip, q).Scat_Val2 : 0.0f;
    const vdl::math3d::Vec3<float> r = positions ? (*positions)[static_cast<std::size_t>(i - 1)]
                                                 : vdl::math3d::Vec3<float>{par[0], par[1], par[2]};
    float c = 0.0f, s = 0.0f;
    for (int32_t k = 1; k <= nsym; ++k) {
      const vdl::symmetry::Sym_Op& op = ph.Spg.Operators[static_cast<std::size_t>(k - 1)];
      std::array<float, 3> hr{};
      for (int m = 0; m < 3; ++m)
        hr[m] = h[0] * static_cast<float>(op.Rotation[0][m]) + h[1] * static_cast<float>(op.Rotation[1][m]) +
                h[2] * static_cast<float>(op.Rotation[2][m]);
      const float arg = par[12] * hr[0] * hr[0] + par[13] * hr[1] * hr[1] + par[14] * hr[2] * hr[2] +
                        2.0f * (par[15] * hr[0] * hr[1] + par[16] * hr[0] * hr[2] + par[17] * hr[1] * hr[2]);
      const float tk = std::exp(-arg);
      const float phi = Two_Pi * (hr[0] * r[0] + hr[1] * r[1] + hr[2] * r[2] + h[0] * op.Translation[0] +
                                  h[1] * op.Translation[1] + h[2] * op.Translation[2]);
      c += tk * std::cos(phi);
      if (acentric) s += tk * std::sin(phi);
    }
    A += f * t * c;
    B += f * t * s;
    A2 += fpp * t * c;
    B2 += fpp * t * s;
  }
  if (pp.Irf == 3 || pp.Irf == -4) {
    A += Arr.ASFA(ir, ip) / ph.Sf_Mult;
    B += Arr.BSFA(ir, ip) / ph.Sf_Mult;
  } else {
    Arr.ASFA(ir, ip) = ph.Sf_Mult * (A - B2);
    Arr.BSFA(ir, ip) = ph.Sf_Mult * (B + A2);
  }
  float sq = A * A + B * B + A2 * A2 + B2 * B2;
  if (std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2) sq += 2.0f * (A2 * B - B2 * A);
  f2 = static_cast<float>(ph.Sf_Mult_Sq) * sq;
}

void Build_Mode_Positions(int32_t iph, int32_t nat, int32_t atom_offset) {
  Mode_Positions& m = Modes[static_cast<std::size_t>(iph - 1)];
  const Phase_Control& ph = Phase(iph);
  m.Xyz.assign(static_cast<std::size_t>(std::max(nat, 0)), {});
  const std::vector<Polarisation_Vector>* records = static_cast<std::size_t>(iph) <= Vector_Modes.size()
                                                        ? &Vector_Modes[static_cast<std::size_t>(iph - 1)]
                                                        : nullptr;
  const int32_t nrec = records ? std::min(ph.N_vector_modes, static_cast<int32_t>(records->size())) : 0;
  for (int32_t i = 1; i <= nat; ++i) {
    const Atom_Params& atom = Atom(atom_offset + i);
    vdl::math3d::Vec3<float>& r = m.Xyz[static_cast<std::size_t>(i - 1)];
    r = {atom.Value[0], atom.Value[1], atom.Value[2]};
    const std::string label = vdl::Fit(atom.Atom_Label, Label_Length);
    for (int32_t e = 0; e < nrec; ++e) {
      const Polarisation_Vector& v = (*records)[static_cast<std::size_t>(e)];
      if (!vdl::Same_Text(vdl::Fit(v.Atm, Label_Length), label)) continue;
      if (v.Nm < 1 || 97 + v.Nm > Phase_Slots) continue;
      const float a = Phase_Value(iph, 97 + v.Nm, 1);
      for (std::size_t c = 0; c < 3; ++c) r[c] += v.Coeff * v.V[c] * a;
    }
  }
  m.Done = true;
}

}  // namespace

float Stl2_Of(const vdl::math3d::Vec3<float>& h, const std::array<float, 6>& g) {
  return 0.25f * (g[0] * h[0] * h[0] + g[1] * h[1] * h[1] + g[2] * h[2] * h[2] + g[3] * h[1] * h[2] +
                  g[4] * h[0] * h[2] + g[5] * h[0] * h[1]);
}

vdl::math3d::Vec3<float> Reflection_Vector(int32_t ip, int32_t ir, int32_t iph) {
  int32_t h = 0, k = 0, l = 0;
  Unpack(Arr.IREFS(ir, ip), h, k, l);
  vdl::math3d::Vec3<float> v{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
  const int32_t n = Arr.IHKL(ir, ip);
  if (n >= 1 && n <= Max_Kvectors) {
    const Vec3R& q = Phase(iph).Prop_Vectors[static_cast<std::size_t>(n - 1)];
    for (std::size_t c = 0; c < 3; ++c) v[c] += q[c];
  }
  return v;
}

void Prepare_Sxtal_Work(int32_t ip, int32_t iph, int32_t atom_offset, int32_t ir_top, int32_t ir_bottom,
                        const std::array<std::array<float, 3>, 3>& metric) {
  const int32_t nat = Phase(iph).Nat;
  const int64_t n = static_cast<int64_t>(ir_top - ir_bottom + 1) * nat;
  if (n > Dim.MaxPOINT) {
    console::Print_Message_Number_Con(" W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =",
                                      static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)), 0.0f, 1);
    console::Warning_Message_Con(
        " To overcome this problem increase MaxPOINT above NATM x NREF in quandrel.dim", 0);
  }
  const auto entries = static_cast<std::size_t>(std::clamp<int64_t>(n, 0, std::max(Dim.MaxPOINT, 0)));
  for (auto& column : Work) column.resize(entries, 0.0f);
  const std::array<float, 6> g = {metric[0][0], metric[1][1], metric[2][2],
                                  metric[1][2], metric[0][2], metric[0][1]};
  const Phase_Pattern& pp = Phase_Pat(iph, ip);
  const int32_t nscat = Pcr_Pat(ip).NSCAT;
  for (int32_t ir = ir_top; ir >= ir_bottom; --ir) {
    const vdl::math3d::Vec3<float> h = Reflection_Vector(ip, ir, iph);
    const float s2 = Stl2_Of(h, g);
    const float lambda = pp.Jtyp == -1 ? Arr.REFS(ir, 5, ip) : intensities::Int_Data(iph, ip).Lambda;
    const float hv[3] = {h[0], h[1], h[2]};
    intensities::Calc_Extinction(ip, ir, iph, hv, s2, lambda);
    for (int32_t i = 1; i <= nat; ++i) {
      const int32_t j = Work_Entry(ir_top, ir, nat, i);
      if (j > Dim.MaxPOINT) return;
      const int32_t g1 = atom_offset + i;
      const int32_t q = Atom_Species(g1, 1, ip);
      float f = 0.0f, fpp = 0.0f;
      if (q >= 1) structure_factors::Species_Form_Factor(ip, q, std::abs(pp.Jtyp), s2, f, fpp);
      Work_At(j, 1) = f;
      const int32_t m = Atom_Species(g1, 2, ip);
      if (m == 0) continue;
      const int32_t am = std::abs(m);
      if (nscat < 0 && am <= -nscat) {
        float v = 0.0f;
        structure_factors::Interp_Scatt_Factor(ip, 2000.0f * std::sqrt(s2), am, v);
        Work_At(j, 2) = v;
      } else {
        const auto& c = Scatt(ip, am).Scat_Table_Value;
        Work_At(j, 2) = c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) +
                        c[4] * std::exp(-c[5] * s2) + c[6];
      }
    }
  }
}

void Calc_StrFac_Crystal_Sxtal(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                               int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h,
                               float s2, float& f2) {
  Sum_Atoms(ip, ir_top, ir, iph, nsym, nat, atom_offset, icent, h, s2, nullptr, f2);
}

void Calc_StrFac_Modes_Sxtal(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                             int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                             float& f2) {
  Mode_Positions& m = Modes[static_cast<std::size_t>(iph - 1)];
  if (!m.Done || m.Xyz.size() != static_cast<std::size_t>(std::max(nat, 0)))
    Build_Mode_Positions(iph, nat, atom_offset);
  Sum_Atoms(ip, ir_top, ir, iph, nsym, nat, atom_offset, icent, h, s2, &m.Xyz, f2);
}

float Sxtal_Work(int32_t j, int32_t column) {
  if (column < 1 || column > 2 || j < 1) return 0.0f;
  const auto& w = Work[static_cast<std::size_t>(column - 1)];
  return static_cast<std::size_t>(j) <= w.size() ? w[static_cast<std::size_t>(j - 1)] : 0.0f;
}

void Clear_Sxtal_Modes(int32_t iph) {
  for (int32_t q = 1; q <= Max_Phases; ++q)
    if (iph == 0 || q == iph) Modes[static_cast<std::size_t>(q - 1)].Done = false;
}

}  // namespace qd::single_crystal
