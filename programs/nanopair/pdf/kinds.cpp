#include "nanopair/pdf/kinds.hpp"

#include <cmath>

#include "nanopair/job/job_file.hpp"
#include "vdl/common/text.hpp"

namespace nanopair::pdf {

bool Build_Pair_Kinds(const job::PDF_Pattern& pattern, int32_t pattern_index, const job::PDF_Phase& phase,
                      int32_t phase_index, Pair_Kinds& kinds, std::string& message) {
  kinds = {};
  const std::string where = " for pattern " + std::to_string(pattern_index + 1) + " and phase " +
                            std::to_string(phase_index + 1);
  if (pattern.Radiation != 0 && pattern.Radiation != 1) {
    message = " => Don't understand the radiation type" + where;
    return false;
  }
  const float mean = static_cast<std::size_t>(pattern_index) < phase.Mean_Weight.size()
                         ? phase.Mean_Weight[static_cast<std::size_t>(pattern_index)]
                         : 0.0f;
  if (!(std::fabs(mean) > 0.0f) || !std::isfinite(mean)) {
    message = " => The mean scattering weight <b> of the formula " + phase.Formula + " is zero" + where;
    return false;
  }
  const auto& atoms = phase.Atoms.Atoms;
  const int32_t m = static_cast<int32_t>(atoms.size());
  kinds.Atoms = m;
  kinds.Kind_Table.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(m), -1);
  std::vector<float> w;
  for (const auto& a : atoms) w.push_back(job::Get_Scattering_Weight(pattern.Radiation, a.Chem_Symbol));
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b) {
      const std::size_t ab = static_cast<std::size_t>(a * m + b);
      if (kinds.Kind_Table[ab] >= 0) continue;
      const int32_t n = static_cast<int32_t>(kinds.Kind_Amp.size());
      kinds.Kind_Table[ab] = n;
      kinds.Kind_Table[static_cast<std::size_t>(b * m + a)] = n;
      const std::size_t ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
      kinds.Kind_Label.push_back(vdl::Fit(vdl::Trimmed(atoms[ua].Label, vdl::Trim::Trailing) + "-" +
                                              vdl::Trimmed(atoms[ub].Label, vdl::Trim::Trailing),
                                          20));
      kinds.Kind_Weights.push_back({w[ua], w[ub]});
      kinds.Kind_Amp.push_back(w[ua] * w[ub] / mean / mean);
    }
  kinds.Kind_Work.assign(kinds.Kind_Amp.size(), {});
  return true;
}

bool Set_Pair_Kinds(const job::Job_State& job, std::vector<std::vector<Pair_Kinds>>& kinds,
                    std::string& message) {
  kinds.assign(job.Patterns.size(), std::vector<Pair_Kinds>(job.Phases.size()));
  for (std::size_t j = 0; j < job.Patterns.size(); ++j)
    for (std::size_t i = 0; i < job.Phases.size(); ++i)
      if (!Build_Pair_Kinds(job.Patterns[j], static_cast<int32_t>(j), job.Phases[i], static_cast<int32_t>(i),
                            kinds[j][i], message))
        return false;
  return true;
}

}  // namespace nanopair::pdf
