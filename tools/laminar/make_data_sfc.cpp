// Writes the suite's scattering-factor file data/data.sfc for the layer-
// stacking program: every row of the library's X-ray form-factor table with
// its atomic number and the coherent neutron scattering length of its
// element. Built with the project (target laminar_make_data_sfc); a test
// writes the file again and compares it byte for byte with the committed one.
//
//   build-release/programs/laminar/laminar_make_data_sfc data/data.sfc
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"

namespace st = vdl::scattering_tables;

namespace {

std::string Letters(const std::string& key) {
  std::string letters;
  for (std::size_t i = 0; i < key.size() && std::isalpha(static_cast<unsigned char>(key[i])); ++i)
    letters += static_cast<char>(std::toupper(static_cast<unsigned char>(key[i])));
  return letters;
}

// The label as the layer input writes it: upper case, the charge after its
// count ("fe+3" gives FE3+, "o-2" O2-).
std::string Label(const std::string& key) {
  const std::string letters = Letters(key);
  const std::size_t i = letters.size();
  if (i < key.size() && (key[i] == '+' || key[i] == '-')) return letters + key.substr(i + 1) + key[i];
  return letters;
}

// The coherent length of a row's element: the element named by the row's
// letters ("d" deuterium, "ze" the zero scatterer), else the element of its
// atomic number ("cv", "siv").
float Fermi_Length(const st::Xray_FF_Type& row) {
  const std::string letters = Letters(row.Symbol);
  for (const auto& element : st::Chem_Table)
    if (element.Symbol == letters) return element.Fermi_Length;
  for (const auto& element : st::Chem_Table)
    if (element.Atomic_Number == row.Z) return element.Fermi_Length;
  return 0.0f;
}

// A table value as the decimal it was tabled with (the shortest text that
// gives the same float), not the float's binary expansion.
double Tabled(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: laminar_make_data_sfc <output file>\n");
    return 2;
  }
  st::Set_Xray_FF_Table();
  st::Set_Chem_Table();
  const int unit = 30;
  records::Open_Options options;
  options.status = records::Open_Status::Replace;
  options.action = records::Open_Action::Write;
  if (records::Open(unit, argv[1], options) != records::Ok) {
    std::fprintf(stderr, "laminar_make_data_sfc: cannot write %s\n", argv[1]);
    return 1;
  }
  const char* heading[] = {
      "! Scattering factors of the Laminar stacking program, one species a line.",
      "! Columns 1-4 species, then a1 b1 a2 b2 a3 b3 a4 b4 c of the X-ray form factor",
      "! f(s) = sum ai exp(-bi s^2) + c, s = sin(theta)/lambda (bi in square angstrom),",
      "! the coherent neutron scattering length (10^-12 cm) and the atomic number Z.",
      "! Fields are 11 columns wide (9F11.6, F11.6, I3).",
  };
  int status = records::Ok;
  for (const char* line : heading) status |= records::Write_Formatted(unit, "(A)", {line});
  for (const auto& row : st::Xray_FF_Table) {
    std::string label = Label(row.Symbol);
    label.resize(4, ' ');
    const std::vector<records::Item> items = {label,
                                              Tabled(row.a[0]),
                                              Tabled(row.b[0]),
                                              Tabled(row.a[1]),
                                              Tabled(row.b[1]),
                                              Tabled(row.a[2]),
                                              Tabled(row.b[2]),
                                              Tabled(row.a[3]),
                                              Tabled(row.b[3]),
                                              Tabled(row.c),
                                              Tabled(Fermi_Length(row)),
                                              row.Z};
    status |= records::Write_Formatted(unit, "(A4,10F11.6,I3)", items);
  }
  status |= records::Close(unit);
  return status == records::Ok ? 0 : 1;
}
