#pragma once
// Scattering data given in a job file: lines "B_<symbol> br bi" (neutron
// scattering length), "DELT_<symbol> f' f''" (anomalous terms) and
// "XCOEFF_<symbol> a1 a2 a3 a4 b1 b2 b3 b4 c" (X-ray coefficients), the
// prefixes in any case. Each such line is one entry of a Scattering_Species
// that carries only its own values (the others zero).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace vdl::structure_factors {

using Xray_Form = vdl::scattering_tables::Xray_FF_Type;

inline constexpr int32_t Max_Additional_Factors = 20;

struct Scattering_Species {
  int32_t Num_Species = 0;
  std::vector<std::string> Symb;  // at most 6 characters
  std::vector<float> Br;          // Fermi length, real part, 10^-12 cm
  std::vector<float> Bi;          // imaginary part
  std::vector<float> Delta_Fprime;
  std::vector<float> Delta_Fdprime;
  std::vector<Xray_Form> Xcoef;
};

// Gives species exactly n zeroed entries (none for n <= 0).
void Allocate_Scattering_Species(int32_t n, Scattering_Species& species);

// Reads the entries of lines into add (emptied first, and left empty on a
// failure). ok tells success; mess is empty then, otherwise the message cut
// to mess_length characters.
void Read_Additional_Scatt_Factors(const vdl::structure_io::File_Lines& lines, Scattering_Species& add,
                                   bool& ok, std::string& mess, std::size_t mess_length = 150);

}  // namespace vdl::structure_factors
