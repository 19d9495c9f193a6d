#pragma once
// Equality relations of an atom list: "equal" directives that tie atom
// parameters to one leading parameter.
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/molecules/molecule.hpp"

namespace vdl::refinement_codes {

// text: the directive after its first word, "<lead> <dependent> [factor]
// <dependent> [factor] ...", names as code-name and atom label (X_Cu1,
// Bns_Fe). Each dependent gives up its own parameter and follows the
// leading one with its factor (by default the leading multiplier); a Bns_
// dependent ties its six betas to the leading atom's six. Each tie adds to
// Constraint_Relations. Clears the error state first; a failure sets it and
// leaves the ties made before the failing word.
void Read_Atom_Equal(std::string_view text, vdl::atoms::Atom_List& atoms);

// The same grammar on one molecule: an atom quantity by code-name and atom
// label (X_C1, B_C1, Occ_C1; labels of more than six characters cannot be
// named), the centre and orientation by Xc_ ... Chi_ alone. Anisotropic
// code-names are refused. Also met as Read_Molecule_Equal_Line.
void Read_Molecule_Equal(std::string_view text, vdl::molecules::Molecule& molecule);

// The same grammar on a molecular crystal. Atom quantities (code-names X_
// to Bns_) name a free atom, or else the atom of the last molecule holding
// the label; molecule quantities (Xc_ to Chi_) carry MOLn for molecule n, or
// MOL alone: molecule 1 as the father, every molecule as a dependent. A
// dependent Bns_ ties the six betas of a free atom to the father atom's.
// Refused: a MOL number that is no integer or names no molecule of the
// crystal, anisotropic names on molecule atoms ("Option no valid"), a Bns_
// dependent whose father is no free atom. A dependent that already follows
// the father's parameter keeps it. Also met as Read_Molecular_Crystal_Equal.
void Read_Molcrys_Equal_Line(std::string_view text, vdl::molecules::Molecular_Crystal& crystal);

}  // namespace vdl::refinement_codes
