// The reader of the stacking-fault program's input file on lines of any
// content: a reading either fails with a message, or leaves a model inside
// the program's fixed sizes.
#include "fuzz_input.hpp"
#include "fuzz_laminar_lines.hpp"
#include "laminar/input/input.hpp"
#include "laminar/kernel/model.hpp"

namespace li = laminar::input;
namespace lk = laminar::kernel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A refused input ends the run here; the model is checked only after a successful reading.
  if (!fuzz::Read_Laminar_Input(data, size)) return 0;
  const auto& m = li::model;
  const auto& L = m.layer;
  FUZZ_CHECK(L.n_layers >= 1 && L.n_layers <= lk::Max_Layers);
  FUZZ_CHECK(L.n_unique_layers >= 1 && L.n_unique_layers <= L.n_layers);
  // Layers are indexed from 0 but their unique-layer numbers start at 1: with 3 layers and 2
  // unique ones, each entry must be 1 or 2.
  for (int32_t i = 0; i < L.n_layers; ++i)
    FUZZ_CHECK(L.layer_equiv[i] >= 1 && L.layer_equiv[i] <= L.n_unique_layers);
  for (int32_t u = 0; u < L.n_unique_layers; ++u)
    FUZZ_CHECK(L.layer_n_atoms[u] >= 0 && L.layer_n_atoms[u] <= lk::Max_Atoms);
  FUZZ_CHECK(m.calculation.n_points <= lk::Max_Spectrum);
  FUZZ_CHECK(m.qst_commands.size() <= static_cast<std::size_t>(li::Max_Viewer_Commands));
  // l_cnt is a real number and may lie up to one half above the limit; it is checked only for an
  // explicit sequence.
  if (m.stacking.explicit_seq)
    FUZZ_CHECK(m.stacking.l_cnt >= 0.0f && m.stacking.l_cnt <= lk::Max_Sequence + 0.5f);
  FUZZ_CHECK(m.N_Cheb_Coeffs <= li::Max_Cheb_Coeffs && m.N_Bgr_Patterns <= li::Max_Bgr_Patterns);
  FUZZ_CHECK(m.n_excluded <= li::Max_Excluded && li::refined.count() <= li::Max_Refined);
  for (int32_t k = 0; k < li::refined.count(); ++k)
    FUZZ_CHECK(li::refined.numbers[k] >= 1 && li::refined.numbers[k] <= li::N_Params);
  // The size is tested first, so that dl_streak[0] is read only when it exists; the single value
  // must not be zero.
  if (m.calc_kind == li::STREAK && !m.exp_streak)
    FUZZ_CHECK(m.dl_streak.size() == 1 && m.dl_streak[0] != 0.0);
  return 0;
}
