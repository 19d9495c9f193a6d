/*
 * Keeps one table of magnetic form factors for a single block of reflections and hands a
 * reflection's row to the table-based magnetic evaluation. The block is prepared first; each
 * reflection then finds its row by pattern, phase, block top, atom count and s2. The table is
 * file-wide state that the next preparation replaces whole, so a lookup whose key no longer
 * matches comes back empty.
 */
#include "qd/structure_factors/magnetic_sxtal.hpp"

#include <algorithm>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace qd::structure_factors {
namespace {

struct Magnetic_Work {
  int32_t ip = 0, iph = 0, ir_top = 0, nref = 0, nat = 0;
  std::vector<float> s2;  // [ir_top - ir], the value the entries were made for
  std::vector<float> ff;  // [(ir_top - ir) nat + j - 1]
};
Magnetic_Work Work;

}  // namespace

void Prepare_Magnetic_Sxtal_Work(int32_t ip, int32_t iph, int32_t atom_offset, int32_t ir_top,
                                 std::span<const float> s2) {
  const int32_t nat = std::max(Phase(iph).Nat, 0);
  const int32_t nref = static_cast<int32_t>(s2.size());
  Work = Magnetic_Work{ip, iph, ir_top, nref, nat, {s2.begin(), s2.end()}, {}};
  Work.ff.resize(static_cast<std::size_t>(nat) * s2.size());
  for (std::size_t i = 0; i < s2.size(); ++i)
    for (int32_t j = 1; j <= nat; ++j)
      Work.ff[i * static_cast<std::size_t>(nat) + static_cast<std::size_t>(j - 1)] = Magnetic_Form_Factor(
          ip, atom_offset + j, s2[i]);
}

std::span<const float> Magnetic_Sxtal_Form_Factors(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph,
                                                   int32_t nat, float s2) {
  const int32_t i = ir_top - ir;
  // The s2 test is an exact float comparison, so the caller must pass the very value given at
  // preparation. With ir_top 10 and nat 3, reflection 8 gives i = 2 and the row is elements 6 to
  // 8.
  if (Work.ip == ip && Work.iph == iph && Work.ir_top == ir_top && Work.nat == nat && i >= 0 &&
      i < Work.nref && Work.s2[static_cast<std::size_t>(i)] == s2)
    return std::span<const float>(Work.ff).subspan(
        static_cast<std::size_t>(i) * static_cast<std::size_t>(nat), static_cast<std::size_t>(nat));
  return {};
}

void Calc_StrFac_Magnetic_Sxtal(int32_t ip, int32_t ir_top, int32_t ir, int32_t iph, int32_t nsym,
                                int32_t nat, int32_t atom_offset, int32_t icent,
                                const vdl::math3d::Vec3<float>& h, float s2, float& f2,
                                const Magnetic_Domain_Args* domain) {
  const std::span<const float> ff = Magnetic_Sxtal_Form_Factors(ip, ir_top, ir, iph, nat, s2);
  Magnetic_Domain_Args args;
  if (domain != nullptr) {
    // The caller's arguments are const, so Kvec is emptied on a copy.
    args = *domain;
    args.Kvec.reset();
  }
  Magnetic_Value_From_Table(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2, ff,
                            domain != nullptr ? &args : nullptr);
}

}  // namespace qd::structure_factors
