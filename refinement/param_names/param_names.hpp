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
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qd::param_names {

inline constexpr std::size_t Name_Length = 20;

// Names NAMPAR(n) for n = 1..n_refined (at most MaxPARAM) after the first
// item carrying parameter n with a positive multiplier, or the first when
// none does (the item whose value the cycles record), in the order the
// cycles shift them: phase by phase its atoms, propagation vectors, domain
// populations and its slots of every pattern, then the patterns' own slots.
// Entries no item claims are unchanged.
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

// ------------------------------------------- all names and their decoding
// Names of the list and of the decoder are 30 characters long.
inline constexpr std::size_t Long_Name_Length = 30;

// The names of List_All_Param_Names, from entry 0.
inline std::vector<std::string> Param_Name_List;

// Fills Param_Name_List with the name of every slot the job's patterns,
// phases and atoms can have, refined or not, blank names included: with
// Cry 0 or less, per pattern its slots 1 to 13 and its background slots;
// per phase the slots of each atom (5, 15 for |Jbt| 4, 12, 18 or 32 by N_t;
// another N_t repeats the previous atom's count), then with Cry 0 or less
// its propagation-vector components; then per pattern and phase the 1800
// phase slots, or with Cry above 0 slots 1 to 19 of each phase with pattern
// 1. The list is made to the exact count, which count receives (0 when it
// cannot be made).
void List_All_Param_Names(int32_t& count);

// What a name stands for: kind 1 pattern slot, 2 atom slot, 3 phase slot of
// a pattern, 4 propagation-vector component; the slot (the component for
// kind 4); the atom through all phases (kind 2); the vector (kind 4); the
// phase (kinds 2 to 4); the pattern (kinds 1 and 3).
using Param_Identity = std::array<int32_t, 6>;

// Decodes a name as the builders make it: a stem, an atom label or number,
// then "_ph<phase>" and/or "_pat<pattern>" at its end, the phase and
// pattern within the job. A name the builders give for the job's phases,
// atoms and patterns decodes to the slot it was built for; otherwise the
// stem (compared in upper case) is looked up among the stems of every kind
// of phase and pattern and the atom label (compared as written) among the
// atoms of the phase. status 0 on success; 1, with a zero identity, for a
// name that matches nothing.
void Decode_Param_Name(std::string_view name, Param_Identity& identity, int32_t& status);

}  // namespace qd::param_names
