#pragma once
// Codes of magnetic atoms and magnetic domains: a fix or vary request on one
// quantity set of a magnetic atom (the Fourier-coefficient components, the
// phase, the basis-function coefficients of its last propagation-vector set,
// k = N_Kvec) or on one domain population.
//
// A var request gives each quantity that holds no parameter yet the next
// number, with multiplier 1, and registers it (value, name, bounds and step,
// condition, owner: the atom number, 0 for a population); a quantity that
// already holds a number is left as it is, bounds included. A fix request
// removes the parameters the quantities hold; the removal renumbers the codes
// of the atoms and, when given, of the domains (and the other way round).
//
// Requests that address no existing slot (an atom beyond N_Atoms, an atom
// with no set or more than twelve, a domain beyond n_domains, chirality 2 of
// domains without chirality) are refused with a message and change nothing.
//
// Other spellings met for these: Moment_Re/Moment_Im (Rk/Ik), Phase
// (Mphask), Coeff (Basis_Coef), Num_K or Nvk (N_Kvec), Pop/Pop_Code/Pop_Mult
// (population, population_code, population_multiplier), Nd (n_domains),
// Chir (chirality).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/refinement_codes/directives.hpp"

namespace vdl::refinement_codes {

// The magnetic code-names, index 1 to 25 (Magnetic_Code_Name_Table[i-1]):
// Rx_ Ry_ Rz_ (real part), Ix_ Iy_ Iz_ (imaginary part), Rm_ Rphi_ Rth_ and
// Im_ Iphi_ Ith_ (the same slots in spherical form), MagPh_ (phase), C1_ to
// C12_ (basis-function coefficients; only C1_ to C9_ can be refined).
inline constexpr int32_t N_Magnetic_Code_Names = 25;
inline constexpr std::array<std::string_view, N_Magnetic_Code_Names> Magnetic_Code_Name_Table = {
    "Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_", "Rm_", "Rphi_", "Rth_", "Im_",  "Iphi_", "Ith_", "MagPh_",
    "C1_", "C2_", "C3_", "C4_", "C5_", "C6_", "C7_", "C8_",   "C9_",  "C10_", "C11_",  "C12_"};

// Option words of the magnetic fix and vary directives: rxyz 1 (real parts),
// ixyz 2 (imaginary parts), mxyz 3 (both), magd 4 (domain populations); a
// group without option word is option 0 (labels carry code-names).
inline constexpr std::array<std::string_view, 4> Magnetic_Option_Word_Table = {"RXYZ", "IXYZ", "MXYZ",
                                                                               "MAGD"};

// Split_Option_Groups with the magnetic option words.
inline void Split_Magnetic_Option_Groups(std::string_view text, int32_t& count,
                                         std::span<std::string> groups) {
  Split_Option_Groups(text, count, groups, Magnetic_Option_Word_Table);
}

// The code-name index (1 to 25) of the part of the word up to and including
// its first underscore, any case; 0 when none matches.
int32_t Find_Magnetic_Code_Name(std::string_view word);

// option 0 to 3 as Magnetic_Option_Word_Table (0: code_name decides, an
// index of Magnetic_Code_Name_Table); kind "fix" or "var" (anything else
// does nothing); atom counts from 1. Without moment_frame a new moment
// parameter takes its value from the form its code-name names (Rx_ the
// crystal components, Rm_ the spherical ones); with it, from the form that
// frame holds ("Spherical_Frame": the spherical components, any other frame
// the crystal ones), whichever code-name made it, so that the copy back to
// the model finds the value it started from. Clears the error state first; a
// refused request, or a var request that would pass the capacity of the
// vectors, sets it and changes nothing.
void Set_Magnetic_Atom_Codes(int32_t option, std::string_view kind, int32_t atom, int32_t code_name,
                             float lower, float upper, float step, int32_t condition,
                             vdl::atoms::Magnetic_Atom_List& atoms,
                             vdl::magnetic::Magnetic_Domain* domains = nullptr,
                             std::optional<std::string_view> moment_frame = std::nullopt);

// The population (chirality 1 or 2, domain from 1) of the domains; only
// option 4 acts (1 and negative options do nothing, others are refused). The
// parameter is named by the population's label.
void Set_Domain_Codes(int32_t option, std::string_view kind, int32_t domain, int32_t chirality, float lower,
                      float upper, float step, int32_t condition, vdl::magnetic::Magnetic_Domain& domains,
                      vdl::atoms::Magnetic_Atom_List* atoms = nullptr);

// The same by a running index over the populations, domain by domain,
// chirality 1 before chirality 2 when the domains carry chirality.
void Set_Domain_Codes_Indexed(int32_t option, std::string_view kind, int32_t index, float lower, float upper,
                              float step, int32_t condition, vdl::magnetic::Magnetic_Domain& domains,
                              vdl::atoms::Magnetic_Atom_List* atoms = nullptr);

// An EQUAL text (after its keyword) on magnetic atoms: "Rx_Fe1 Rx_Fe2 Ry_Fe2
// -1.0" ties each dependent to the leading name's parameter, with the factor
// that follows it or else the leading multiplier; the parameter a dependent
// held goes. All slots lie in the leading atom's last set k; a dependent
// atom with fewer sets than k is refused. Clears the error state first; an
// error ends the text, the ties made before it stay.
void Read_Magnetic_Atom_Equal(std::string_view text, vdl::atoms::Magnetic_Atom_List& atoms,
                              vdl::magnetic::Magnetic_Domain* domains = nullptr);

// An EQUAL text (after its keyword) on domain populations, named by their
// labels: "dom1 dom2 -1 dom3" ties each later population to the first one's
// parameter, with the factor that follows it or else the first one's
// multiplier; the parameter a tied population held goes (renumbering the
// atoms too, when given). A label is found from the first lower-case "d" of
// the name on, as far as eight characters after it, any case; with chirality
// both populations of a domain are compared, the first match of each domain
// counting, the last domain matched winning. A first name that matches no
// population releases the later ones (code 0); a later name that matches
// none is refused. Clears the error state first; an error ends the text,
// the ties made before it stay.
void Read_Domain_Equal(std::string_view text, vdl::magnetic::Magnetic_Domain& domains,
                       vdl::atoms::Magnetic_Atom_List* atoms = nullptr);

}  // namespace vdl::refinement_codes
