#pragma once
// Equality relations of an atom list: "equal" directives that tie atom
// parameters to one leading parameter.
#include <string_view>

#include "atoms/records.hpp"

namespace vdl::refinement_codes {

// text: the directive after its first word, "<lead> <dependent> [factor]
// <dependent> [factor] ...", names as code-name and atom label (X_Cu1,
// Bns_Fe). Each dependent gives up its own parameter and follows the
// leading one with its factor (by default the leading multiplier); a Bns_
// dependent ties its six betas to the leading atom's six. Each tie adds to
// Constraint_Relations. Clears the error state first; a failure sets it and
// leaves the ties made before the failing word.
void Read_Atom_Equal(std::string_view text, vdl::atoms::Atom_List& atoms);

}  // namespace vdl::refinement_codes
