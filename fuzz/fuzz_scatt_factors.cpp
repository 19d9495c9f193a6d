// User scattering lines of a job file: the first byte sets the length of the
// message text (65 to 150), the rest is the file. A read that succeeds holds
// at most 20 entries with symbols of at most 4 characters and arrays of its
// count; one that fails is empty and says why within the message length. The
// entries then override the tabulated data of an iron and oxygen structure.
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "vdl/structure_factors/additional_factors.hpp"
#include "vdl/structure_factors/listings.hpp"

namespace sf = vdl::structure_factors;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::size_t mess_length = 65 + in.Below(86);
  vdl::structure_io::File_Lines lines;
  std::istringstream text(in.Rest());
  for (std::string line; std::getline(text, line);) lines.Lines.push_back(line.substr(0, 256));
  lines.N_Lines = static_cast<std::int32_t>(lines.Lines.size());
  sf::Scattering_Species add;
  bool ok = false;
  std::string mess;
  sf::Read_Additional_Scatt_Factors(lines, add, ok, mess, mess_length);
  FUZZ_CHECK(mess.size() <= mess_length);
  const auto n = static_cast<std::size_t>(add.Num_Species);
  if (!ok) {
    FUZZ_CHECK(!mess.empty());
    FUZZ_CHECK(add.Num_Species == 0 && add.Symb.empty() && add.Xcoef.empty());
    return 0;
  }
  FUZZ_CHECK(mess.empty());
  FUZZ_CHECK(add.Num_Species >= 0 && add.Num_Species <= sf::Max_Additional_Factors);
  FUZZ_CHECK(add.Num_Species <= lines.N_Lines);
  FUZZ_CHECK(add.Symb.size() == n && add.Br.size() == n && add.Bi.size() == n &&
             add.Delta_Fprime.size() == n && add.Delta_Fdprime.size() == n && add.Xcoef.size() == n);
  for (std::size_t k = 0; k < n; ++k)
    FUZZ_CHECK(add.Symb[k].size() <= 4 && add.Xcoef[k].Symbol == add.Symb[k]);

  sf::Atom_List atoms;
  atoms.Allocated = true;
  for (const char* symbol : {"Fe", "O"}) {
    vdl::atoms::Atom a;
    a.Label = a.Chem_Symbol = a.Scatt_Symbol = symbol;
    atoms.Atoms.push_back(a);
  }
  atoms.N_Atoms = 2;
  sf::Scattering_Species species;
  sf::Write_Scattering_Info(atoms, species, ok, mess, 1.54f, std::nullopt, &add);
  FUZZ_CHECK(ok && species.Num_Species == 2);
  return 0;
}
