#pragma once
// Symbolic names of the refined parameters: stem, atom label or number and
// the phase and pattern suffixes joined without blanks ("X_Fe1_ph1",
// "Scale_ph1_pat2", "Zero_pat2"), and the naming of every parameter number
// of the run in NAMPAR after the first item that carries it.
//
// Every builder writes a name of at most length characters (20 in NAMPAR),
// kept without trailing blanks; a slot without a name gives an empty text.
// A name longer than the field keeps the pieces placed before the first one
// that does not fit and gets " ..?" after them, as far as the field holds
// it. Names of further phase parameters are cut at the field's end instead.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qd::param_names {

inline constexpr std::size_t Name_Length = 20;

// Names NAMPAR(n) for n = 1..n_refined (at most MaxPARAM) after the first
// item carrying parameter n: the atoms, propagation vectors and domain
// populations of each phase, then per pattern the phase slots of every
// phase and the pattern's own slots. Entries no item claims are unchanged.
void Set_Param_Names(int32_t n_refined);

// atom through all phases, slot 1..64 of the atom, phase of the atom.
void Name_Atom_Params(int32_t atom, int32_t slot, int32_t phase, std::string& name,
                      std::size_t length = Name_Length);
void Name_Kvector_Params(int32_t phase, int32_t kvec, int32_t component, std::string& name,
                         std::size_t length = Name_Length);
// value 1 the population of the domain, 2 that of its chirality partner.
void Name_MagDomain_Params(int32_t phase, int32_t value, int32_t domain, std::string& name,
                           std::size_t length = Name_Length);
void Name_Phase_Pattern_Params(int32_t phase, int32_t slot, int32_t pattern, std::string& name,
                               std::size_t length = Name_Length);
void Name_Global_Params(int32_t slot, int32_t pattern, std::string& name, std::size_t length = Name_Length);

}  // namespace qd::param_names
