// The layer-stacking kernel's scattering-factor reader on a file written to
// a scratch folder: the first byte picks the radiation, the next text holds
// the atom labels of two layers (blank separated), the rest is the file. A
// reading either fails with a message or gives every atom a species of the
// table.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_input.hpp"
#include "laminar/kernel/kernel.hpp"

namespace lk = laminar::kernel;

namespace {

const std::string& File() {
  static const std::string f = "qs_fuzz_laminar.sfc";
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t pick = in.Byte();
  const std::string labels = in.Text(400);
  {
    std::ofstream out(File(), std::ios::binary);
    out << in.Rest();
  }
  lk::Reset_Model();
  lk::diffraction.radiation_type = pick % 4;  // 3 is no radiation at all
  lk::stacking.recursive = true;
  lk::layer.n_layers = lk::layer.n_unique_layers = 2;
  lk::layer.layer_equiv = {1, 2};
  std::istringstream words(labels);
  int32_t count = 0;
  for (std::string w; words >> w && count < 2 * lk::Max_Atoms;) {
    const int32_t i = count % 2, j = lk::layer.layer_n_atoms[i]++;
    lk::layer.atom_name[i][j] = w.substr(0, 4);
    ++count;
  }
  if (!lk::Check_Model_Capacities()) return 0;
  lk::sfc_name = File();
  if (lk::Read_Sfc_File()) {
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t j = 0; j < lk::layer.layer_n_atoms[i]; ++j)
        FUZZ_CHECK(lk::layer.atom_type[i][j] >= 1 && lk::layer.atom_type[i][j] <= lk::layer.n_atom_types);
  }
  return 0;
}
