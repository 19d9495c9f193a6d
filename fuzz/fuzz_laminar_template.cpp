// The input template of the stacking-fault program from CIFs of any
// content: the first byte picks the number of layers (1 to 4), the second
// the layer thickness, the rest is the file. A template is refused with a
// message, or each of its layers holds 1 to 200 atoms placed relative to
// the layer's lowest one and is followed by the next with probability 1.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "laminar/input/input.hpp"
#include "laminar/kernel/model.hpp"
#include "laminar/template/template.hpp"

namespace li = laminar::input;
namespace lk = laminar::kernel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const auto n = static_cast<std::int32_t>(1 + in.Below(4));
  const float t = static_cast<float>(1 + in.Below(100)) / 100.0f;
  const std::string path = "qs-fuzz-lmnr-cif.cif";
  std::ofstream(path, std::ios::binary) << in.Rest();
  std::string message;
  const bool built = laminar::input_template::Build_Model_From_Cif(path, n, t, message);
  ::unlink(path.c_str());
  if (!built) {
    FUZZ_CHECK(!message.empty());
    return 0;
  }
  const auto& L = li::model.layer;
  FUZZ_CHECK(L.n_layers == n && L.n_unique_layers == n);
  for (std::int32_t j = 0; j < n; ++j) {
    FUZZ_CHECK(L.layer_n_atoms[j] >= 1 && L.layer_n_atoms[j] <= lk::Max_Atoms);
    FUZZ_CHECK(li::model.stacking.alpha[j][(j + 1) % n] == 1.0);
    double lowest = 1.0;
    for (std::int32_t a = 0; a < L.layer_n_atoms[j]; ++a) lowest = std::min(lowest, L.atom_pos[j][a][2]);
    FUZZ_CHECK(lowest == 0.0);
  }
  return 0;
}
