/*
 * Computes squared structure factors of single-crystal reflections from form factors tabulated
 * beforehand. Prepare_Sxtal_Work fills the table for one range of reflections and empties the
 * memo; both Calc functions then go through Sum_Atoms, one with the atoms' own positions and one
 * with displaced ones. Table, memo, operator copy and displaced positions are shared by the whole
 * module, so evaluation must use the ir_top and nat of the last preparation, or entries would
 * belong to other atoms. Before reflections are spread over threads, Ready_Sxtal_Kernels must be
 * called with the same operators and centre, so that no thread changes what the others read.
 */
#include "qd/single_crystal/sxtal_kernels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/common/text.hpp"

namespace qd::single_crystal {
namespace {

constexpr float Two_Pi = 6.2831855f;

// Displaced atom positions of one phase, usable only while Done is set and the length equals the
// atom count asked for.
struct Mode_Positions {
  bool Done = false;
  std::vector<vdl::math3d::Vec3<float>> Xyz;
};
std::array<Mode_Positions, Max_Phases> Modes;

// The work table, two columns of the same length.
std::array<std::vector<float>, 2> Work;

// Both arguments count from 1 and are not checked here, unlike in Sxtal_Work.
float& Work_At(int32_t j, int32_t column) {
  return Work[static_cast<std::size_t>(column - 1)][static_cast<std::size_t>(j - 1)];
}

// Entries run through all atoms of ir_top, then those of the slot below: with ir_top 40 and 3
// atoms, atom 2 of reflection 38 has entry (40 - 38) * 3 + 2 = 8.
int32_t Work_Entry(int32_t ir_top, int32_t ir, int32_t nat, int32_t i) { return (ir_top - ir) * nat + i; }

void Unpack(int32_t v, int32_t& h, int32_t& k, int32_t& l) {
  v = std::abs(v);
  h = (v / 65536) % 256 - 128;
  k = (v / 256) % 256 - 128;
  l = v % 256 - 128;
}

// The operators' rows for one reflection, formed once for all its atoms:
// h R and the products h_m t_m of the phase. Scratch of the thread that
// evaluates the reflection.
struct Operator_Row {
  std::array<float, 3> hr{}, ht{};
};
thread_local std::vector<Operator_Row> Rows;
thread_local std::vector<float> Phases, Cosines, Sines;  // of one atom, per operator

void Form_Rows(const vdl::symmetry::Sym_Op* ops, std::size_t n_ops, const vdl::math3d::Vec3<float>& h) {
  // The scratch vectors grow together and never shrink, so the size of Rows speaks for all four,
  // and loops must run to n_ops rather than to the size.
  if (Rows.size() < n_ops) {
    Rows.resize(n_ops);
    Phases.resize(n_ops);
    Cosines.resize(n_ops);
    Sines.resize(n_ops);
  }
  for (std::size_t k = 0; k < n_ops; ++k) {
    const vdl::symmetry::Sym_Op& op = ops[k];
    Operator_Row& row = Rows[k];
    for (std::size_t m = 0; m < 3; ++m) {
      // h multiplies from the left, so it runs over the rows of R: h = (1, 2, 0) with rows (0, -1,
      // 0), (1, 0, 0), (0, 0, 1) gives (2, -1, 0).
      row.hr[m] = h[0] * static_cast<float>(op.Rotation[0][m]) +
                  h[1] * static_cast<float>(op.Rotation[1][m]) + h[2] * static_cast<float>(op.Rotation[2][m]);
      row.ht[m] = h[m] * op.Translation[m];
    }
  }
}

// What each entry of the work table last gave, with the values it was
// formed from: the operator sums of the atom (from h, its position and its
// betas, under the operators of Memo_Operators) and its temperature factor
// (from B, the occupancy and s2). A search moves one parameter at a time,
// so most atoms give the same sums as at the previous cost; an entry is
// reused only when every value it came from is the same to the bit.
struct Entry_Memo {
  std::array<float, 12> Sums_Key{};  // h, x y z, beta11 ... beta23
  float C = 0.0f, S = 0.0f;
  uint64_t Generation = 0;             // of the operators; 0 never formed
  std::array<float, 3> Thermal_Key{};  // B, occupancy, s2
  float T = 0.0f;
  bool Thermal_Set = false;
};
// Indexed like the work table, entry j at j - 1, and resized only together with it.
std::vector<Entry_Memo> Memo;
std::vector<vdl::symmetry::Sym_Op> Memo_Operators;
bool Memo_Acentric = false;
// Starts at 1 so that a fresh entry, whose generation is 0, can never match.
uint64_t Memo_Generation = 1;

// Twelve four-byte values leave no room for padding, whose bytes could make equal operators
// compare as different.
static_assert(sizeof(vdl::symmetry::Sym_Op) == 12 * sizeof(int32_t), "operators compared bytewise");

// Starts a new generation of the memo when the operators or the centre
// differ from the ones its sums were formed with.
void Use_Operators(const vdl::symmetry::Sym_Op* ops, std::size_t n_ops, bool acentric) {
  // The count of zero is tested before memcmp, since an empty vector may give a null pointer.
  if (acentric == Memo_Acentric && n_ops == Memo_Operators.size() &&
      (n_ops == 0 || std::memcmp(ops, Memo_Operators.data(), n_ops * sizeof(vdl::symmetry::Sym_Op)) == 0))
    return;
  Memo_Operators.assign(ops, ops + n_ops);
  Memo_Acentric = acentric;
  // Raising the number outdates all stored sums at once without visiting the entries; temperature
  // factors do not depend on the operators and stay valid.
  ++Memo_Generation;
}

// Compares bits rather than values: 0.0 and -0.0 count as different, which costs a new evaluation
// but never a wrong reuse.
template <std::size_t N>
bool Same_Bits(const std::array<float, N>& a, const std::array<float, N>& b) {
  return std::memcmp(a.data(), b.data(), N * sizeof(float)) == 0;
}

// The cosine and sine sums of one atom over the operators (Rows formed):
// the phases first, then their cosines and sines, then the sums in the
// order of the operators.
void Operator_Sums(std::size_t n_ops, const vdl::math3d::Vec3<float>& r, const float* beta, bool acentric,
                   float& c, float& s) {
  for (std::size_t k = 0; k < n_ops; ++k) {
    const Operator_Row& row = Rows[k];
    const auto& hr = row.hr;
    // The phase is 2 pi (hR.r + h.t): hR.r = 0.25 and h.t = 0.5 give three quarters of a turn,
    // cosine 0 and sine -1.
    Phases[k] = Two_Pi * (hr[0] * r[0] + hr[1] * r[1] + hr[2] * r[2] + row.ht[0] + row.ht[1] + row.ht[2]);
  }
  // A centric phase sums the cosines only.
  if (acentric)
    for (std::size_t k = 0; k < n_ops; ++k) ::sincosf(Phases[k], &Sines[k], &Cosines[k]);
  else
    for (std::size_t k = 0; k < n_ops; ++k) Cosines[k] = std::cos(Phases[k]);
  c = 0.0f;
  s = 0.0f;
  // Without betas every operator's exp(-arg) is exp(0) = 1.
  const bool isotropic = beta[0] == 0.0f && beta[1] == 0.0f && beta[2] == 0.0f && beta[3] == 0.0f &&
                         beta[4] == 0.0f && beta[5] == 0.0f;
  for (std::size_t k = 0; k < n_ops; ++k) {
    float tk = 1.0f;
    if (!isotropic) {
      const auto& hr = Rows[k].hr;
      // The mixed betas count twice because the tensor is symmetric. With beta11 = 0.01 alone and
      // hR = (2, 0, 0), arg is 0.04 and the factor about 0.961.
      const float arg = beta[0] * hr[0] * hr[0] + beta[1] * hr[1] * hr[1] + beta[2] * hr[2] * hr[2] +
                        2.0f * (beta[3] * hr[0] * hr[1] + beta[4] * hr[0] * hr[2] + beta[5] * hr[1] * hr[2]);
      tk = std::exp(-arg);
    }
    c += tk * Cosines[k];
    // In a centric phase Sines is not filled and must not be read; s stays 0.
    if (acentric) s += tk * Sines[k];
  }
}

// The operator sums of one reflection over the given positions.
void Sum_Atoms(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
               int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
               const std::vector<vdl::math3d::Vec3<float>>* positions, float& f2) {
  const Phase_Control& ph = Phase(iph);
  const Phase_Pattern& pp = Phase_Pat(iph, ip);
  const bool acentric = icent == 1;
  const std::size_t n_ops = static_cast<std::size_t>(std::max(nsym, 0));
  const vdl::symmetry::Sym_Op* ops = ph.Spg.Operators.data();
  // Changes nothing when Ready_Sxtal_Kernels has already set the same operators, which is what
  // lets threads run this function together.
  Use_Operators(ops, n_ops, acentric);
  // The rows are formed at the first atom whose sums must be computed; if the memo serves every
  // atom, they are not formed at all.
  bool rows_formed = false;
  // A and B collect the cosine and sine sums weighted by the tabulated factor f, A2 and B2 the
  // same sums weighted by f''.
  float A = 0.0f, B = 0.0f, A2 = 0.0f, B2 = 0.0f;
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t g = atom_offset + i;
    const auto& par = Atom(g).Value;
    const int32_t j = Work_Entry(ir_top, ir, nat, i);
    // An atom beyond the table has no memo entry, so its sums are computed anew at each call.
    Entry_Memo* memo = j >= 1 && static_cast<std::size_t>(j) <= Memo.size()
                           ? &Memo[static_cast<std::size_t>(j - 1)]
                           : nullptr;
    float t = 0.0f;
    const std::array<float, 3> thermal_key = {par[3], par[4], s2};
    if (memo && memo->Thermal_Set && Same_Bits(memo->Thermal_Key, thermal_key)) {
      t = memo->T;
    } else {
      // Occupancy times exp(-B s2): B = 0.3, occupancy 1 and s2 = 0.25 give about 0.928.
      t = par[4] * std::exp(-par[3] * s2);
      if (memo) {
        memo->Thermal_Key = thermal_key;
        memo->T = t;
        memo->Thermal_Set = true;
      }
    }
    const float f = Sxtal_Work(j, 1);
    const int32_t q = std::abs(Atom_Species(g, 1, ip));
    const float fpp = q >= 1 ? Scatt(ip, q).Scat_Val2 : 0.0f;
    const vdl::math3d::Vec3<float> r = positions ? (*positions)[static_cast<std::size_t>(i - 1)]
                                                 : vdl::math3d::Vec3<float>{par[0], par[1], par[2]};
    const std::array<float, 12> sums_key = {h[0],    h[1],    h[2],    r[0],    r[1],    r[2],
                                            par[12], par[13], par[14], par[15], par[16], par[17]};
    float c = 0.0f, s = 0.0f;
    if (memo && memo->Generation == Memo_Generation && Same_Bits(memo->Sums_Key, sums_key)) {
      c = memo->C;
      s = memo->S;
    } else {
      if (!rows_formed) {
        Form_Rows(ops, n_ops, h);
        rows_formed = true;
      }
      Operator_Sums(n_ops, r, &par[12], acentric, c, s);
      // The entry belongs to this atom of this reflection, so threads on different reflections
      // write to different entries.
      if (memo) {
        memo->Sums_Key = sums_key;
        memo->C = c;
        memo->S = s;
        memo->Generation = Memo_Generation;
      }
    }
    A += f * t * c;
    B += f * t * s;
    A2 += fpp * t * c;
    B2 += fpp * t * s;
  }
  // The stored part carries Sf_Mult, which is divided out because f2 is scaled at the end. It is
  // only read here, so repeated calls do not add it up.
  if (pp.Irf == 3 || pp.Irf == -4) {
    A += Arr.ASFA(ir, ip) / ph.Sf_Mult;
    B += Arr.BSFA(ir, ip) / ph.Sf_Mult;
  } else {
    Arr.ASFA(ir, ip) = ph.Sf_Mult * (A - B2);
    Arr.BSFA(ir, ip) = ph.Sf_Mult * (B + A2);
  }
  // F is (A - B2) + i (B + A2); its square is these four squares plus the cross term below, whose
  // sign flips for -h. With A = 3, B = 1, A2 = 0.5 and B2 = 0.2 the squares give 10.29, the mean
  // of the pair, and the cross term -0.2 gives 10.09 for h itself.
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
  // A phase without records gets nrec 0, and its atoms keep their plain positions.
  const int32_t nrec = records ? std::min(ph.N_vector_modes, static_cast<int32_t>(records->size())) : 0;
  for (int32_t i = 1; i <= nat; ++i) {
    const Atom_Params& atom = Atom(atom_offset + i);
    vdl::math3d::Vec3<float>& r = m.Xyz[static_cast<std::size_t>(i - 1)];
    // Starting from the undisplaced position keeps repeated builds from adding up.
    r = {atom.Value[0], atom.Value[1], atom.Value[2]};
    const std::string label = vdl::Fit(atom.Atom_Label, Label_Length);
    for (int32_t e = 0; e < nrec; ++e) {
      const Polarisation_Vector& v = (*records)[static_cast<std::size_t>(e)];
      if (!vdl::Same_Text(vdl::Fit(v.Atm, Label_Length), label)) continue;
      // Mode Nm has its amplitude in phase value 97 + Nm, so mode 1 reads 98; a record whose
      // number falls outside the table is passed over.
      if (v.Nm < 1 || 97 + v.Nm > Phase_Slots) continue;
      const float a = Phase_Value(iph, 97 + v.Nm, 1);
      // Several records on one atom add up: x = 0.25 with Coeff 0.5, V 1 and amplitude 0.02 moves
      // to 0.26.
      for (std::size_t c = 0; c < 3; ++c) r[c] += v.Coeff * v.V[c] * a;
    }
  }
  m.Done = true;
}

}  // namespace

float Stl2_Of(const vdl::math3d::Vec3<float>& h, const std::array<float, 6>& g) {
  // s2 is 1 / (4 d^2). The mixed coefficients already contain their factor of 2. For a cubic cell
  // of edge 4, g[0] is 0.0625 and (2, 0, 0) gives 0.0625, as d = 2 requires.
  return 0.25f * (g[0] * h[0] * h[0] + g[1] * h[1] * h[1] + g[2] * h[2] * h[2] + g[3] * h[1] * h[2] +
                  g[4] * h[0] * h[2] + g[5] * h[0] * h[1]);
}

vdl::math3d::Vec3<float> Reflection_Vector(int32_t ip, int32_t ir, int32_t iph) {
  int32_t h = 0, k = 0, l = 0;
  Unpack(Arr.IREFS(ir, ip), h, k, l);
  vdl::math3d::Vec3<float> v{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
  const int32_t n = Arr.IHKL(ir, ip);
  // A number outside 1 to Max_Kvectors, 0 included, leaves the plain indices.
  if (n >= 1 && n <= Max_Kvectors) {
    const Vec3R& q = Phase(iph).Prop_Vectors[static_cast<std::size_t>(n - 1)];
    for (std::size_t c = 0; c < 3; ++c) v[c] += q[c];
  }
  return v;
}

void Prepare_Sxtal_Work(int32_t ip, int32_t iph, int32_t atom_offset, int32_t ir_top, int32_t ir_bottom,
                        const std::array<std::array<float, 3>, 3>& metric) {
  const int32_t nat = Phase(iph).Nat;
  // Formed in 64 bits, since the product of reflections and atoms can exceed 32.
  const int64_t n = static_cast<int64_t>(ir_top - ir_bottom + 1) * nat;
  if (n > Dim.MaxPOINT) {
    console::Print_Message_Number_Con(" W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =",
                                      static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)), 0.0f, 1);
    console::Warning_Message_Con(
        " To overcome this problem increase MaxPOINT above NATM x NREF in quandrel.dim", 0);
  }
  // Too many pairs cut the table at MaxPOINT instead of stopping the run; an empty range gives an
  // empty table.
  const auto entries = static_cast<std::size_t>(std::clamp<int64_t>(n, 0, std::max(Dim.MaxPOINT, 0)));
  for (auto& column : Work) column.resize(entries, 0.0f);
  // Entries now stand for other atoms and reflections, and Sum_Atoms uses the same j for memo and
  // table, so both must have one length.
  Memo.assign(entries, Entry_Memo{});
  // Reorders the matrix to A, B, C, D, E, F as Stl2_Of expects: D from (2,3), E from (1,3), F from
  // (1,2).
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
      // j rises by one at each step, so once it passes the limit no later atom or reflection can
      // fit either.
      if (j > Dim.MaxPOINT) return;
      const int32_t g1 = atom_offset + i;
      const int32_t q = Atom_Species(g1, 1, ip);
      float f = 0.0f, fpp = 0.0f;
      // Only f is kept from this call; Sum_Atoms takes f'' from the species table.
      if (q >= 1) structure_factors::Species_Form_Factor(ip, q, std::abs(pp.Jtyp), s2, f, fpp);
      Work_At(j, 1) = f;
      const int32_t m = Atom_Species(g1, 2, ip);
      if (m == 0) continue;
      const int32_t am = std::abs(m);
      // A negative NSCAT makes the first -NSCAT species tabulated ones: with -3, species 2 is
      // interpolated and species 4 uses the exponentials below.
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

void Ready_Sxtal_Kernels(int32_t iph, int32_t nsym, int32_t nat, int32_t atom_offset, int32_t icent,
                         bool modes) {
  const std::size_t n_ops = static_cast<std::size_t>(std::max(nsym, 0));
  Use_Operators(Phase(iph).Spg.Operators.data(), n_ops, icent == 1);
  if (!modes) return;
  const Mode_Positions& m = Modes[static_cast<std::size_t>(iph - 1)];
  // The same test as in Calc_StrFac_Modes_Sxtal, so after this call the kernel finds the positions
  // ready and does not rebuild them inside a thread.
  if (!m.Done || m.Xyz.size() != static_cast<std::size_t>(std::max(nat, 0)))
    Build_Mode_Positions(iph, nat, atom_offset);
}

void Calc_StrFac_Crystal_Sxtal(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                               int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h,
                               float s2, float& f2) {
  // The null pointer makes Sum_Atoms read each atom's own coordinates.
  Sum_Atoms(ip, ir_top, ir, iph, nsym, nat, atom_offset, icent, h, s2, nullptr, f2);
}

void Calc_StrFac_Modes_Sxtal(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                             int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                             float& f2) {
  Mode_Positions& m = Modes[static_cast<std::size_t>(iph - 1)];
  // Only the flag and the atom count are tested. After a change of amplitudes or coordinates
  // Clear_Sxtal_Modes must be called, or the old positions are used.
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
  // The old positions stay in memory until the next build replaces them.
  for (int32_t q = 1; q <= Max_Phases; ++q)
    if (iph == 0 || q == iph) Modes[static_cast<std::size_t>(q - 1)].Done = false;
}

}  // namespace qd::single_crystal
