#pragma once
// Reset of the refinement codes a model carries: every code and multiplier
// becomes 0; values, standard deviations and labels stay, and so does the
// vector of refinable parameters. Each model given (not null) is cleared,
// in the order of the arguments; a list with a count of 0 or less is left
// alone. Of the domains, both populations of domains 1 to n_domains are
// cleared, whatever the chirality. A molecule's codes are its _Codes and
// _Refs fields.
#include "vdl/atoms/records.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/molecules/molecule.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"

namespace vdl::refinement_codes {

void Reset_Refinement_Codes(vdl::atoms::Atom_List* atoms = nullptr,
                            vdl::atoms::Magnetic_Atom_List* magnetic_atoms = nullptr,
                            vdl::magnetic::Magnetic_Domain* domains = nullptr,
                            vdl::molecules::Molecular_Crystal* crystal = nullptr,
                            vdl::molecules::Molecule* molecule = nullptr,
                            NonAtomic_List* non_atomic = nullptr);

}  // namespace vdl::refinement_codes
