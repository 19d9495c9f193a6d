/*
 * Numbers the unordered pairs of a phase's asymmetric-unit atoms and gives each a label, its two
 * scattering weights and a normalised amplitude. One function does this for a single pattern and
 * phase; the other runs it over their combinations and stops at the first failure. Inputs are
 * checked before any table is sized, so a refused combination leaves an empty record and a
 * message.
 */
#include "nanopair/pdf/kinds.hpp"

#include <cmath>

#include "nanopair/job/job_file.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"

namespace nanopair::pdf {

namespace {

// The atoms of a chunk of the kinds' rows: fixed by the work alone.
constexpr int32_t Atoms_Per_Kind_Chunk = 8;

}  // namespace

bool Build_Pair_Kinds(const job::PDF_Pattern& pattern, int32_t pattern_index, const job::PDF_Phase& phase,
                      int32_t phase_index, Pair_Kinds& kinds, std::string& message) {
  kinds = {};
  const std::string where = " for pattern " + std::to_string(pattern_index + 1) + " and phase " +
                            std::to_string(phase_index + 1);
  if (pattern.Radiation != 0 && pattern.Radiation != 1) {
    message = " => Don't understand the radiation type" + where;
    return false;
  }
  // An index past the end of Mean_Weight reads as 0, which the next test turns into a message.
  const float mean = static_cast<std::size_t>(pattern_index) < phase.Mean_Weight.size()
                         ? phase.Mean_Weight[static_cast<std::size_t>(pattern_index)]
                         : 0.0f;
  // The negated comparison also catches NaN; a negative mean passes.
  if (!(std::fabs(mean) > 0.0f) || !std::isfinite(mean)) {
    message = " => The mean scattering weight <b> of the formula " + phase.Formula + " is zero" + where;
    return false;
  }
  const auto& atoms = phase.Atoms.Atoms;
  const int32_t m = static_cast<int32_t>(atoms.size());
  kinds.Atoms = m;
  kinds.Mean_Weight = mean;
  kinds.Kind_Table.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(m), -1);
  std::vector<float> w;
  for (const auto& a : atoms) w.push_back(job::Get_Scattering_Weight(pattern.Radiation, a.Chem_Symbol));
  // The kinds of the atoms a and b >= a, numbered row by row: those of row
  // a start after the m - a' of each row a' before it. The rows are formed
  // on the pool, each into its own kinds.
  const auto row_start = [m](int64_t a) { return a * m - a * (a - 1) / 2; };
  // row_start(m) is m(m + 1) / 2: for m = 3 the rows start at 0, 3 and 5, and count is 6.
  const std::size_t count = static_cast<std::size_t>(row_start(m));
  kinds.Kind_Label.assign(count, {});
  kinds.Kind_Weights.assign(count, {});
  kinds.Kind_Amp.assign(count, 0.0f);
  // The chunks need no lock: the vectors already have their final size, and a pair's elements, the
  // mirrored table entry included, are written only by the chunk holding its smaller index.
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(m, Atoms_Per_Kind_Chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range rows = vdl::threads::Chunk_Of(c, m, Atoms_Per_Kind_Chunk);
    for (int32_t a = rows.first; a < rows.last; ++a) {
      const std::size_t ua = static_cast<std::size_t>(a);
      const std::string first = vdl::Trimmed(atoms[ua].Label, vdl::Trim::Trailing) + "-";
      for (int32_t b = a; b < m; ++b) {
        const std::size_t ub = static_cast<std::size_t>(b);
        const int32_t n = static_cast<int32_t>(row_start(a) + (b - a));
        const std::size_t un = static_cast<std::size_t>(n);
        kinds.Kind_Table[ua * static_cast<std::size_t>(m) + ub] = n;
        kinds.Kind_Table[ub * static_cast<std::size_t>(m) + ua] = n;
        kinds.Kind_Label[un] = vdl::Fit(first + vdl::Trimmed(atoms[ub].Label, vdl::Trim::Trailing), 20);
        kinds.Kind_Weights[un] = {w[ua], w[ub]};
        // Weights 2 and 3 with mean 2.5 give 0.96. Dividing twice avoids forming mean * mean,
        // which could underflow to zero.
        kinds.Kind_Amp[un] = w[ua] * w[ub] / mean / mean;
      }
    }
  });
  kinds.Kind_Work.assign(kinds.Kind_Amp.size(), {});
  return true;
}

bool Set_Pair_Kinds(const job::Job_State& job, std::vector<std::vector<Pair_Kinds>>& kinds,
                    std::string& message) {
  // After a failure the combinations not yet reached stay default records with Atoms 0 and an
  // empty Kind_Table, so Kind must not be called on them.
  kinds.assign(job.Patterns.size(), std::vector<Pair_Kinds>(job.Phases.size()));
  for (std::size_t j = 0; j < job.Patterns.size(); ++j)
    for (std::size_t i = 0; i < job.Phases.size(); ++i)
      if (!Build_Pair_Kinds(job.Patterns[j], static_cast<int32_t>(j), job.Phases[i], static_cast<int32_t>(i),
                            kinds[j][i], message))
        return false;
  return true;
}

}  // namespace nanopair::pdf
