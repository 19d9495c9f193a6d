// The capacity check through which a model enters the kernel.
#include <cmath>

#include "laminar/kernel/model.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

// Guards the fixed-size model arrays against counts and indices that do not fit, and resets the
// shared records between models. Check_Model_Capacities stops at the first violation and passes on
// the false that Refuse returns after writing its message. The order of the checks matters,
// because each count is bounded before a loop uses it as a limit.
bool Refuse(const std::string& field, int32_t value, int32_t low, int32_t high) {
  records::Write_Formatted(
      6, "(1X,A,A,A,I0,A,I0,A,I0)",
      {" => ERROR in the layer model: ", field, " = ", value, " is outside ", low, "..", high});
  return false;
}

}  // namespace

bool Check_Model_Capacities() {
  const int32_t n = layer.n_layers;
  if (n < 1 || n > Max_Layers) return Refuse("n_layers", n, 1, Max_Layers);
  if (layer.n_unique_layers < 1 || layer.n_unique_layers > n)
    return Refuse("n_unique_layers", layer.n_unique_layers, 1, n);
  // OPTIMZ uses these values, less one, as array indices, so 0 is refused as well as anything
  // above the number of unique layers.
  for (int32_t i = 0; i < n; ++i)
    if (layer.layer_equiv[i] < 1 || layer.layer_equiv[i] > layer.n_unique_layers)
      return Refuse("layer_equiv(" + std::to_string(i + 1) + ")", layer.layer_equiv[i], 1,
                    layer.n_unique_layers);
  for (int32_t i = 0; i < layer.n_unique_layers; ++i) {
    if (layer.layer_n_atoms[i] < 0 || layer.layer_n_atoms[i] > Max_Atoms)
      return Refuse("layer_n_atoms(" + std::to_string(i + 1) + ")", layer.layer_n_atoms[i], 0, Max_Atoms);
    for (int32_t j = 0; j < layer.layer_n_atoms[i]; ++j)
      if (layer.atom_name[i][j].size() > 4)
        return Refuse("length of atom_name(" + std::to_string(j + 1) + "," + std::to_string(i + 1) + ")",
                      static_cast<int32_t>(layer.atom_name[i][j].size()), 0, 4);
  }
  // Bounding l_cnt first keeps the rounding and the cast to int32_t below within range.
  if (!std::isfinite(stacking.l_cnt) || std::fabs(stacking.l_cnt) > 1.0e6f) {
    records::Write_Formatted(6, "(1X,A)", {" => ERROR in the layer model: l_cnt is not a layer count"});
    return false;
  }
  // A stacking that is not recursive is its explicit sequence. A random or
  // semi-random one is drawn later (GETLAY): its free positions are 0 until
  // then, and only the layers the input fixed are checked here.
  if (stacking.explicit_seq || !stacking.recursive) {
    // The rounded count is what is limited: 4999.6 becomes 5000 and passes, 5000.6 becomes 5001
    // and is refused.
    const auto count = static_cast<int32_t>(std::lround(stacking.l_cnt));
    if (count < 1 || count > Max_Sequence) return Refuse("nint(l_cnt)", count, 1, Max_Sequence);
    for (int32_t k = 0; k < count; ++k)
      if (!(stacking.generate_sequence && stacking.layer_sequence[k] == 0) &&
          (stacking.layer_sequence[k] < 1 || stacking.layer_sequence[k] > n))
        return Refuse("layer_sequence(" + std::to_string(k + 1) + ")", stacking.layer_sequence[k], 1, n);
  }
  return true;
}

std::string Width_Law_Source() {
  const std::string& at = diffraction.broadening_source;
  return at.empty() ? std::string() : " (" + at + ", fields 1 to 3: u, v, w)";
}

// Assigning fresh records brings back the member defaults, such as a point_group_no of -1 and a
// tolerance of 0.01, not plain zeros. Clearing setup along with layer keeps atoms_scaled in step
// with atom_pos and makes OPTIMZ evaluate the symmetry again.
void Reset_Model() {
  layer = Layer_Model{};
  stacking = Stacking_Model{};
  diffraction = Diffraction_Setup{};
  calculation = Calculation_Setup{};
  constants = Kernel_Constants{};
  setup = Setup_State{};
}

}  // namespace laminar::kernel
