// A caller of the layer-stacking kernel: a two-layer graphite-like model
// with stacking faults, set up in the order the program's driver uses, and
// the integrated intensities of its 00l row, one period of l at a time.
//
//   example_laminar_kernel <folder of data.sfc>
#include <cstdlib>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace lk = laminar::kernel;

int main(int argc, char** argv) {
  if (argc != 2) {
    records::Write_Formatted(6, "(A)", {"usage: example_laminar_kernel <folder of data.sfc>"});
    return 2;
  }
  setenv("QUANDREL", argv[1], 1);
  lk::sfc_name = lk::Sfc_File_Name();

  // Two carbon layers, A at (0, 0) and B shifted by (1/3, 2/3); A follows B
  // and B follows A with probability 0.9 (an hexagonal stacking), the rest
  // are faults that repeat a layer.
  auto& layer = lk::layer;
  layer.n_layers = 2;
  layer.n_unique_layers = 1;
  layer.layer_equiv = {1, 1};
  layer.layer_n_atoms[0] = 2;
  for (int j = 0; j < 2; ++j) {
    layer.atom_name[0][j] = "C";
    layer.Biso[0][j] = 0.5;
    layer.Occ[0][j] = 1.0;
  }
  layer.atom_pos[0][0] = {0.0, 0.0, 0.0};
  layer.atom_pos[0][1] = {1.0 / 3.0, 2.0 / 3.0, 0.0};
  layer.cell_a = layer.cell_b = 2.46;
  layer.cell_c = 3.35;
  layer.cell_gamma = 120.0 * lk::constants.deg2rad;
  auto& stacking = lk::stacking;
  stacking.recursive = stacking.infinite_stack = true;
  stacking.alpha[0] = {0.1, 0.9};
  stacking.alpha[1] = {0.9, 0.1};
  stacking.R_ij[0][0] = {0.0, 0.0, 1.0};
  stacking.R_ij[0][1] = {1.0 / 3.0, 2.0 / 3.0, 1.0};
  stacking.R_ij[1][0] = {2.0 / 3.0, 1.0 / 3.0, 1.0};
  stacking.R_ij[1][1] = {0.0, 0.0, 1.0};
  lk::diffraction.radiation_type = lk::X_RAY;
  lk::diffraction.lambda = 1.5406;
  lk::diffraction.point_group_no = -1;  // found from the intensities

  bool ok = lk::Check_Model_Capacities() && lk::Read_Sfc_File() && lk::GET_G();
  if (!ok) return 1;
  lk::Set_Reciprocal_Metric();
  lk::Init_Phase_Damping();
  lk::OPTIMZ(ok);
  if (!ok) return 1;
  lk::Scale_Layer_Atoms();

  records::Write_Formatted(6, "(A)", {" 00l row: intensity per layer integrated over l-0.5 .. l+0.5"});
  lk::Prepare_Row(0, 0);
  for (int32_t l = 1; l <= 4; ++l) {
    const double value = lk::AGLQ16(0, 0, l - 0.5, l + 0.5, ok);
    if (!ok) return 1;
    records::Write_Formatted(6, "(A,I2,A,F12.4)", {"   0 0", l, "  ", value});
  }
  return 0;
}
