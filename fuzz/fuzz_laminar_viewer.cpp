// The stack of the stacking-fault program's viewer commands, from input
// files of any content: a stack is refused with a message, or it holds one
// labelled atom per atom of its layers, each layer one of the model's, and
// a cell of positive height.
#include "fuzz_input.hpp"
#include "fuzz_laminar_lines.hpp"
#include "laminar/input/input.hpp"
#include "laminar/kernel/model.hpp"
#include "laminar/viewer/viewer.hpp"

namespace li = laminar::input;
namespace lk = laminar::kernel;
namespace lv = laminar::viewer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::Read_Laminar_Input(data, size)) return 0;
  li::Copy_Model_To_Kernel();
  lv::Stack s;
  if (!lv::Build_Stack(li::model.qst_commands, s)) return 0;
  FUZZ_CHECK(!s.sequence.empty() && s.sequence.size() <= static_cast<std::size_t>(lv::Max_Stack_Layers));
  std::size_t atoms = 0;
  for (const int32_t L : s.sequence) {
    FUZZ_CHECK(L >= 1 && L <= lk::layer.n_layers);
    const int32_t u = lk::layer.layer_equiv[L - 1] - 1;
    atoms += static_cast<std::size_t>(lk::layer.layer_n_atoms[u]) *
             (lk::layer.layer_symmetry[u] == lk::CENTROSYMMETRIC ? 2 : 1);
  }
  FUZZ_CHECK(s.positions.size() == atoms && s.labels.size() == atoms);
  FUZZ_CHECK(s.cell[2] > 0.0 || !(lk::layer.cell_c > 0.0));
  for (const auto& label : s.labels) FUZZ_CHECK(label.size() == 18);
  return 0;
}
