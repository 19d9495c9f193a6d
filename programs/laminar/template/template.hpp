#pragma once
// A first stacking model made from a crystal structure: the conventional
// cell of a CIF cut into slabs along c, each slab a layer whose atoms sit
// relative to its lowest atom, the layers stacked one after another with
// probability 1, and fixed starting values for the instrument and a powder
// simulation. The result is the input model, ready to be written as an
// input file and edited.
#include <cstdint>
#include <string>

namespace laminar::input_template {

// Fills the input model from cif_name cut into n slabs of thickness t (a
// fraction of c). False with message set when the CIF cannot be read or
// gives no atoms, n is outside 1..20, t is not positive, a slab holds more
// than 200 atoms or none.
bool Build_Model_From_Cif(const std::string& cif_name, int32_t n, float t, std::string& message);

}  // namespace laminar::input_template
