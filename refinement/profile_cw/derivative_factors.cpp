// Factors that turn the stored derivative of a reflection quantity (its
// position, a width, a shape or asymmetry parameter, its intensity) into
// the derivative of the profile at a point.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_cw/internal.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::profile_cw {

namespace {

namespace ps = qd::peak_shapes;

// What a refined parameter acts on in one phase of a pattern, one bit per
// group of slots the factors tell apart.
enum Role : uint32_t {
  R_Uvw = 1u << 0,       // slots 3-5
  R_Uvw2 = 1u << 1,      // 43-45
  R_Right = 1u << 2,     // 46-48
  R_Strain = 1u << 3,    // 18-32
  R_GauSiz = 1u << 4,    // 34
  R_S41 = 1u << 5,       // 41
  R_S42 = 1u << 6,       // 42
  R_Position = 1u << 7,  // the zero, displacements, wavelength, 95-97, 38-40, 64-84 of a Sol phase
  R_AsyA = 1u << 8,      // 14 and 36
  R_AsyB = 1u << 9,      // 35 and 37
  R_Cell = 1u << 10,     // 6-11 and the propagation vectors
  R_S15 = 1u << 11,
  R_S16 = 1u << 12,
  R_S17 = 1u << 13,
  R_S33 = 1u << 14,
  R_Eta_Right = 1u << 15,  // 49 and 50
  R_Size = 1u << 16,       // 51-59
  R_Width2 = R_Uvw | R_Strain | R_GauSiz | R_Uvw2,
};

// The roles of parameters 1..npar of phase ph in pattern p, at [j - 1].
void Build_Roles(int32_t ph, int32_t p, int32_t npar, std::vector<uint32_t>& roles) {
  roles.assign(static_cast<std::size_t>(std::max(npar, 0)), 0u);
  auto mark = [&](int32_t j, uint32_t bit) {
    if (j >= 1 && j <= npar) roles[static_cast<std::size_t>(j - 1)] |= bit;
  };
  auto slots = [&](int32_t lo, int32_t hi, uint32_t bit) {
    for (int32_t s = lo; s <= hi; ++s) mark(Phase_Param_No(ph, s, p), bit);
  };
  // Slots lo..hi and the role they give.
  struct Slot_Role {
    int32_t lo, hi;
    uint32_t bit;
  };
  constexpr Slot_Role Slot_Roles[] = {
      {3, 5, R_Uvw},    {43, 45, R_Uvw2}, {46, 48, R_Right},    {18, 32, R_Strain},    {34, 34, R_GauSiz},
      {41, 41, R_S41},  {42, 42, R_S42},  {95, 97, R_Position}, {38, 40, R_Position},  {14, 14, R_AsyA},
      {36, 36, R_AsyA}, {35, 35, R_AsyB}, {37, 37, R_AsyB},     {6, 11, R_Cell},       {15, 15, R_S15},
      {16, 16, R_S16},  {17, 17, R_S17},  {33, 33, R_S33},      {49, 50, R_Eta_Right}, {51, 59, R_Size},
  };
  for (const Slot_Role& r : Slot_Roles) slots(r.lo, r.hi, r.bit);
  for (int32_t s : {Pat_Zero, Pat_SyCos, Pat_SySin, Pat_Lambda}) mark(Pattern_Param_No(s, p), R_Position);
  const Phase_Control& phc = Phase(ph);
  if (phc.Sol != 0) slots(64, 84, R_Position);
  for (int32_t m = 0; m < std::min(phc.Nvk, Max_Kvectors); ++m)
    for (int32_t c = 0; c < 3; ++c)
      mark(phc.Prop_Vector_Param_No[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)], R_Cell);
}

void Clear_Plain_Tables();

// The role tables of the phases of the pattern in hand, built once per
// pattern pass; outside a pass they are built again at every call, since
// the parameter numbers may have changed in between.
struct Role_Tables {
  bool held = false;
  int32_t pattern = 0, npar = -1;
  std::vector<std::vector<uint32_t>> by_phase;  // phase q at [q - 1]
  std::vector<uint8_t> built;
};
Role_Tables Roles;

const std::vector<uint32_t>& Roles_Of(int32_t ph, int32_t p, int32_t npar) {
  Role_Tables& t = Roles;
  const std::size_t q = static_cast<std::size_t>(ph - 1);
  if (!t.held || t.pattern != p || t.npar != npar) {
    t.pattern = p;
    t.npar = npar;
    t.built.assign(t.built.size(), 0);
    Clear_Plain_Tables();
  }
  if (t.by_phase.size() <= q) {
    t.by_phase.resize(q + 1);
    t.built.resize(q + 1, 0);
  }
  if (!t.held || t.built[q] == 0) {
    Build_Roles(ph, p, npar, t.by_phase[q]);
    t.built[q] = 1;
  }
  return t.by_phase[q];
}

// The special reflection's own parameter numbers (slots csp .. csp + 4),
// all 0 for another reflection.
struct Own_Numbers {
  std::array<int32_t, 5> no{};
  Own_Numbers(int32_t csp, int32_t ph, int32_t p) {
    if (csp == 0) return;
    for (int32_t k = 0; k < 5; ++k) no[static_cast<std::size_t>(k)] = Phase_Param_No(ph, csp + k, p);
  }
  bool operator()(int32_t j, int32_t k) const { return no[static_cast<std::size_t>(k)] == j; }
};

// The factors of the profiles without axial divergence, by the index that
// Plain_Index gives each parameter.
enum Plain : uint8_t {
  F_One,
  F_Dh2,
  F_Zero,
  F_Pos,
  F_AsyA,
  F_AsyB,
  F_Cell,
  F_Shape,  // the shape derivative of profiles 5, 6 and 11
  F_Tri1,   // profile 4: the three-component derivatives of kinds 1, 2, 3, 4 and 3 again
  F_Tri2,
  F_Tri3,
  F_Tri4,
  F_Tri5,
  F_Count
};

// What the factor of a parameter with roles m depends on besides them: the
// asymmetry applies, the point lies left of the peak (delta < 0), at or left
// of it (delta <= 0), and the peak lies at or below 90 degrees.
enum Plain_Case : uint32_t { C_Asym = 1, C_Left = 2, C_Not_Right = 4, C_Low = 8 };

uint32_t Plain_Case_Of(const Factor_Inputs& in) {
  uint32_t c = ps::Peak_Point.ASYM_ON ? C_Asym : 0u;
  if (in.npr == 11) {
    if (in.delta < 0.0f) c |= C_Left;
    if (in.delta <= 0.0f) c |= C_Not_Right;
    if (in.peak <= 90.0f) c |= C_Low;
  }
  return c;
}

// The factor of a parameter with roles m on profile npr in case c; the later
// kinds take precedence over the earlier ones.
Plain Plain_Index(int32_t npr, uint32_t m, uint32_t c) {
  Plain f = F_One;
  if (npr != 11) {
    if (m & R_Width2) f = F_Dh2;
  } else {
    const bool left = (c & C_Left) != 0;
    if (m & R_Uvw) f = left ? F_Dh2 : F_Zero;
    if (m & (R_Uvw2 | R_Right)) f = left ? F_Zero : F_Dh2;
    if (m & (R_Strain | R_GauSiz)) f = F_Dh2;
    if (m & R_S41) f = (c & C_Low) ? F_Dh2 : F_Zero;
    if (m & R_S42) f = (c & C_Low) ? F_Zero : F_Dh2;
  }
  if (m & R_Position) f = F_Pos;
  if (c & C_Asym) {
    if (m & R_AsyA) f = F_AsyA;
    if (m & R_AsyB) f = F_AsyB;
  }
  if (m & R_Cell) f = F_Cell;
  switch (npr) {
    case 5:
      if (m & (R_S17 | R_S15 | R_S33)) f = F_Shape;
      break;
    case 11:
      if ((c & C_Not_Right) ? (m & (R_S17 | R_S15)) != 0 : (m & R_Eta_Right) != 0) f = F_Shape;
      break;
    case 6:
      if (m & (R_S17 | R_S15 | R_S16)) f = F_Shape;
      break;
    case 4:
      if (m & R_S17)
        f = F_Tri1;
      else if (m & R_S15)
        f = F_Tri2;
      else if (m & R_S16)
        f = F_Tri3;
      else if (m & R_S41)
        f = F_Tri4;
      else if (m & R_S42)
        f = F_Tri5;
      break;
    default: break;
  }
  return f;
}

// The factor indices of one phase for each case, built on first use with
// the role table, and the factors they use.
struct Plain_Table {
  bool built = false;
  std::vector<uint8_t> index;  // parameter j at [j - 1]
  uint32_t used = 0;           // bit f set when some parameter takes factor f
};
std::vector<std::array<Plain_Table, 16>> Plain_Tables;  // phase q at [q - 1]

const Plain_Table& Plain_Table_Of(int32_t phase, int32_t npr, uint32_t c, const std::vector<uint32_t>& roles,
                                  int32_t npar) {
  const std::size_t q = static_cast<std::size_t>(phase - 1);
  if (Plain_Tables.size() <= q) Plain_Tables.resize(q + 1);
  Plain_Table& t = Plain_Tables[q][c];
  if (!Roles.held || !t.built) {
    t.index.assign(static_cast<std::size_t>(std::max(npar, 0)), F_One);
    t.used = 1u << F_One;
    for (std::size_t u = 0; u < t.index.size(); ++u) {
      t.index[u] = Plain_Index(npr, roles[u], c);
      t.used |= 1u << t.index[u];
    }
    t.built = true;
  }
  return t;
}

void Clear_Plain_Tables() {
  for (std::array<Plain_Table, 16>& cases : Plain_Tables)
    for (Plain_Table& t : cases) t.built = false;
}

// The values of the factors a table uses.
std::array<float, F_Count> Plain_Values(const Factor_Inputs& in, uint32_t used, float dh2, float pos,
                                        float cell) {
  const ps::Peak_Point_State& s = ps::Peak_Point;
  std::array<float, F_Count> v{};
  v[F_One] = 1.0f;
  v[F_Dh2] = dh2;
  v[F_Zero] = 0.0f;
  v[F_Pos] = pos;
  if (used & (1u << F_AsyA)) v[F_AsyA] = in.fa / in.asym;
  if (used & (1u << F_AsyB)) v[F_AsyB] = in.fb / in.asym;
  v[F_Cell] = cell;
  if (used & (1u << F_Shape)) {
    if (in.npr == 5) {
      v[F_Shape] = ps::PseudoVoigt_dEta(in.x) / (s.PEAK_FWHM * in.omega);
    } else if (in.npr == 11) {
      const float h = ps::PseudoVoigt_Peak_dEta(in.x);
      v[F_Shape] = (h / in.omega - 0.2531646f * in.hs) / in.n4;
    } else if (in.npr == 6) {
      const ps::Phase_Shape& sh = ps::Shape(in.phase, in.pattern);
      const float l = 1.0f + sh.PVII_K * in.x;
      v[F_Shape] = sh.PVII_DLNC - std::log(l) + sh.PVII_A * in.x / l;
    }
  }
  const int32_t kinds[5] = {1, 2, 3, 4, 3};
  for (int32_t t = 0; t < 5; ++t) {
    if (!(used & (1u << (F_Tri1 + t)))) continue;
    float r = 0.0f;
    ps::Calc_Triple_PV_Deriv(in.pattern, kinds[t], r);
    if (t == 3) r = 57.29578f * Arr.TANN(in.slot) * r;
    if (t == 4) r = Arr.TANN(in.slot) * r;
    v[static_cast<std::size_t>(F_Tri1 + t)] = r;
  }
  return v;
}

// The axial and low-angle asymmetry parameters of profiles 7 and 12 (only
// where the asymmetry applies); f otherwise.
float Axial_Asymmetry_Factor(const Factor_Inputs& in, uint32_t m, float f) {
  const ps::Peak_Point_State& s = ps::Peak_Point;
  if (!s.ASYM_ON) return f;
  if (m & R_S41) f = s.DAX_SL / in.omega;
  if (m & R_S42) f = s.DAX_DL / in.omega;
  if (m & R_AsyA) f = in.fa / in.asym;
  if (m & R_AsyB) f = in.fb / in.asym;
  return f;
}

// DERIV(j) += DERSTO(o, j) c_k f(j) for j = 1..npar.
template <class Factor>
void Add_Factors(int32_t o, float ck, int32_t npar, Factor&& factor) {
  float* deriv = detail::Point_Deriv();
  if (const float* row = detail::Stored_Row(o)) {
    for (int32_t j = 1; j <= npar; ++j) {
      const std::size_t u = static_cast<std::size_t>(j - 1);
      deriv[u] += row[u] * ck * factor(j, u);
    }
    return;
  }
  const float* stored = &Arr.DERSTO(o, 1);
  const std::size_t stride = static_cast<std::size_t>(Arr.DERSTO.Extent[0]);
  for (int32_t j = 1; j <= npar; ++j) {
    const std::size_t u = static_cast<std::size_t>(j - 1);
    deriv[u] += stored[u * stride] * ck * factor(j, u);
  }
}

}  // namespace

void detail::Build_Factor_Tables(int32_t p, int32_t npar) {
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    const std::vector<uint32_t>& roles = Roles_Of(q, p, npar);
    const int32_t npr = Phase_Pat(q, p).Npr;
    if (npr == 7 || npr == 12) continue;
    for (uint32_t c = 0; c < 16; ++c) (void)Plain_Table_Of(q, npr, c, roles, npar);
  }
}

void detail::Hold_Parameter_Roles(bool hold) {
  Roles.held = hold;
  Roles.built.assign(Roles.built.size(), 0);
  Clear_Plain_Tables();
}

void Add_Profile_Derivatives(const Factor_Inputs& in, int32_t npar) {
  const ps::Peak_Point_State& s = ps::Peak_Point;
  const std::vector<uint32_t>& role_table = Roles_Of(in.phase, in.pattern, npar);
  const uint32_t* roles = role_table.data();
  // The asymmetry factor moves with the peak: d ln A/d(position), half of it
  // for the cell (whose stored derivatives are twice d(2theta)/dQ).
  const float asym_pos = s.ASYM_ON ? in.dasym_pos : 0.0f;
  const float asym_h = s.ASYM_ON ? in.dasym_h : 0.0f;
  if (in.npr != 7 && in.npr != 12) {
    const float d = s.PEAK_DLNX;
    const float hs2 = in.hs * in.hs;
    float w = 2.0f * d * in.x - 1.0f;
    if (in.npr == 11) w = 2.0f * d * in.x - 0.25f * in.hs * (1.0126586f * in.eta_s + 2.128934f) / in.n4;
    // (The asymmetry factor takes z from the left width, which the right
    // half of the split pseudo-Voigt does not change.)
    const float dh2 = 0.5f * w / hs2 + (in.npr == 11 ? 0.0f : 0.5f * asym_h / s.PEAK_FWHM);
    const float pos = d * 2.0f * in.delta / hs2 + asym_pos;
    const float cell = 0.5f * pos;
    const Plain_Table& table = Plain_Table_Of(in.phase, in.npr, Plain_Case_Of(in), role_table, npar);
    const std::array<float, F_Count> v = Plain_Values(in, table.used, dh2, pos, cell);
    const uint8_t* index = table.index.data();
    Add_Factors(in.slot, in.ck, npar, [&](int32_t, std::size_t u) { return v[index[u]]; });
    return;
  }
  // Axial divergence: the axial derivatives are those of the peak value, and
  // c_k already holds the asymmetry factor, so they are divided by the peak
  // value alone. A far tail adds nothing.
  if (in.omega * in.asym <= 1.0e-10f) return;
  const float om = in.omega;
  const Own_Numbers own(in.csp, in.phase, in.pattern);
  if (in.npr == 12) {
    const float g_h2 = 0.5f * (s.DAX_FWHM / om + asym_h) / s.PEAK_FWHM;
    const float g_e = s.DAX_SHAPE / om;
    const float p_a = s.DAX_POS / om + asym_pos;
    Add_Factors(in.slot, in.ck, npar, [&](int32_t j, std::size_t u) {
      const uint32_t m = roles[u];
      float f = 1.0f;
      if (m & R_Width2) f = g_h2;
      if (m & R_Cell) f = 0.5f * p_a;
      if (m & (R_S17 | R_S15 | R_S33)) f = g_e;
      if (m & R_Position) f = p_a;
      if (own(j, 0) || own(j, 3)) f = g_h2;
      if (own(j, 1) || own(j, 4)) f = g_e;
      if (own(j, 2)) f = p_a;
      return Axial_Asymmetry_Factor(in, m, f);
    });
    return;
  }
  Add_Point_Derivs_TCH(in, npar);
}

namespace {

// The derivatives of H and eta with respect to the Gaussian and Lorentzian
// widths of the peak in ring slot o, kept per thread for the widths they
// were formed from (bit for bit): the points of a peak ask for them again
// and again.
struct Width_Derivatives {
  std::array<uint32_t, 3> of{};  // the bits of HG, HL and H
  bool held = false;
  float dh_g = 0.0f, dh_l = 0.0f, de_g = 0.0f, de_l = 0.0f;
};

const Width_Derivatives& Width_Derivatives_Of(int32_t o, float hg, float hl, float h) {
  thread_local std::vector<Width_Derivatives> kept;
  const std::size_t u = static_cast<std::size_t>(std::max(o, 0));
  if (kept.size() <= u) kept.resize(u + 1);
  Width_Derivatives& w = kept[u];
  const std::array<uint32_t, 3> of{std::bit_cast<uint32_t>(hg), std::bit_cast<uint32_t>(hl),
                                   std::bit_cast<uint32_t>(h)};
  if (!w.held || w.of != of) {
    ps::Calc_FWHM_Eta_Deriv(hg, hl, h, w.dh_g, w.dh_l, w.de_g, w.de_l);
    w.of = of;
    w.held = true;
  }
  return w;
}

}  // namespace

void Add_Point_Derivs_TCH(const Factor_Inputs& in, int32_t npar) {
  const ps::Peak_Point_State& s = ps::Peak_Point;
  const float asym_pos = s.ASYM_ON ? in.dasym_pos : 0.0f;
  const float asym_h = s.ASYM_ON ? in.dasym_h : 0.0f;
  if (in.omega * in.asym <= 1.0e-10f) return;
  const uint32_t* roles = Roles_Of(in.phase, in.pattern, npar).data();
  const float om = in.omega;
  const Own_Numbers own(in.csp, in.phase, in.pattern);
  // H and eta follow from the Gaussian and Lorentzian widths.
  const float hg = Arr.HALFG(in.reflection, in.pattern), hl = Arr.HALFL(in.reflection, in.pattern);
  const Width_Derivatives& w = Width_Derivatives_Of(in.slot, hg, hl, s.PEAK_FWHM);
  const float dh_g = w.dh_g, dh_l = w.dh_l, de_g = w.de_g, de_l = w.de_l;
  const float om_g = s.DAX_SHAPE * de_g + (s.DAX_FWHM + asym_h * om) * dh_g;
  const float om_l = s.DAX_SHAPE * de_l + (s.DAX_FWHM + asym_h * om) * dh_l;
  const int32_t o = in.slot;
  const float hss = Arr.HSS(o);
  const float g_g = (hg > 0.0f ? om_g / hg : 0.0f) / om;
  const float g_s = (hss > 0.0f ? om_l / hss : 0.0f) / om;
  const float g_l = om_l / om;
  const float g_p = s.DAX_POS / om + asym_pos;
  const float t = Arr.TANN(o);
  const float xi = Phase_Value(in.phase, Ph_LorStr, in.pattern);
  const Phase_Control& phc = Phase(in.phase);
  const bool size_terms = !(phc.Size_Model == 0 && phc.Str < 2);
  Add_Factors(o, in.ck, npar, [&](int32_t j, std::size_t u) {
    const uint32_t m = roles[u];
    float f = 1.0f;
    if (m & R_Uvw) f = 0.5f * g_g;
    // HG^2 takes (1 - xi)^2 S tan^2 and HL xi sqrt|S| tan of the strain S.
    if (m & R_Strain) f = xi * g_s + (1.0f - xi) * (1.0f - xi) * t * g_g;
    if (m & (R_GauSiz | R_Uvw2)) f = 0.5f * g_g;
    if (m & R_S15) f = g_l * t;
    if (m & R_S16) f = g_l;
    if (size_terms && (m & R_Size)) f = g_l;
    if (m & R_Cell) f = 0.5f * g_p;
    if (m & R_S33) f = g_l + (xi - 1.0f) * hss * g_g * t;
    if (m & R_Position) f = g_p;
    if (own(j, 0) || own(j, 3)) f = 0.5f * g_g;
    if (own(j, 1) || own(j, 4)) f = g_l;
    if (own(j, 2)) f = g_p;
    return Axial_Asymmetry_Factor(in, m, f);
  });
}

}  // namespace qd::profile_cw
