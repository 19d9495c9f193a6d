#pragma once
// Work routines that the module's files share; not interface.
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vdl/structure_factors/tables.hpp"

namespace vdl::structure_factors::detail {

// Position of atom (or operator) j of reflection i in a table of stride n.
inline std::size_t At(int32_t j, int32_t i, int32_t n) {
  return static_cast<std::size_t>(j) + static_cast<std::size_t>(n) * static_cast<std::size_t>(i);
}

// The message of a wavelength 1000 angstrom or more away from every anode line.
std::string No_Anode_Line_Message(float lambda);

// Aj_h and Bj_h of atom j (0-based) at reflections 0..nref-1 of SF_Tables,
// summed over its first nop operators (Bj_h zero when centric), with the
// anisotropic factor of an "aniso" atom.
void Fill_Atom_Terms(const vdl::atoms::Atom& a, int32_t j, int32_t nref, int32_t nop, bool centric);

// OTF(j,i) = occupancy_j exp(-Biso_j s_i^2) of SF_Tables for atoms 0..nat-1
// and reflections 0..nref-1.
void Fill_OTF_Rows(const Reflection_List& reflections, const Atom_List& atoms, int32_t nref, int32_t nat);

// Releases table and allocates it again with n zeroes; false (and the
// message) when the memory cannot be had.
template <typename V>
bool Reallocate(V& table, std::size_t n, std::string_view message) {
  V().swap(table);
  try {
    table.assign(n, typename V::value_type{});
  } catch (const std::bad_alloc&) {
    Set_Err_Structure_Factors(message);
    return false;
  } catch (const std::length_error&) {
    Set_Err_Structure_Factors(message);
    return false;
  }
  return true;
}

}  // namespace vdl::structure_factors::detail
