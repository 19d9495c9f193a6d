// The scattering-factor data file: the species of the layers, their X-ray
// coefficients, neutron lengths and atomic numbers.
#include <cstdlib>
#include <filesystem>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

// The key is exactly four characters, cut or blank-padded, so "Si" and "SI" both become "SI  " and
// compare equal. Layer atom names and file lines both go through here, which is what makes them
// match.
std::string Upper4(std::string_view text) {
  std::string out(text.substr(0, 4));
  out.resize(4, ' ');
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Shown_Name() { return sfc_name.substr(0, sfc_name.find(' ')); }

void Say(const std::string& text) { records::Write_Formatted(6, "(1X,A)", {text}); }

}  // namespace

// A variable that is unset, empty or all blanks counts as absent, and the bare name is then looked
// up in the working directory.
std::string Sfc_File_Name() {
  const char* root = std::getenv("QUANDREL");
  if (root != nullptr && std::string_view(root).find_first_not_of(' ') != std::string_view::npos)
    return (std::filesystem::path(root) / "data.sfc").string();
  return "data.sfc";
}

bool Read_Sfc_File() {
  records::Write_Formatted(6, "(A)", {" => Reading scattering factor datafile'" + Shown_Name() + "'. . ."});
  std::array<bool, Max_Species> found{};
  std::array<std::string, Max_Species> names{};
  int32_t types = 0;
  for (int32_t i = 0; i < layer.n_unique_layers; ++i) {
    for (int32_t j = 0; j < layer.layer_n_atoms[i]; ++j) {
      const std::string name = Upper4(layer.atom_name[i][j]);
      // Linear search over the names met so far, with t == types meaning a new one. Atoms "Si",
      // "O", "SI" get types 1, 2, 1: atom_type is 1-based, while names, found and the coefficient
      // tables use t from 0.
      int32_t t = 0;
      while (t < types && names[t] != name) ++t;
      if (t == types) {
        // The table is full only when one more new name turns up, so exactly Max_Species types are
        // still accepted.
        if (types == Max_Species) {
          records::Write_Formatted(6, "(1X,A,I2)",
                                   {" => There are too many types of atoms in layer ", i + 1});
          records::Write_Formatted(6, "(A)", {" => Atoms recorded so far are:"});
          for (int32_t k = 0; k < Max_Species; ++k)
            records::Write_Formatted(6, "(1X,A,I2,3X,A)", {"       Atom type ", k + 1, names[k]});
          records::Write_Formatted(6, "(1X,A,I2)", {" => Maximum number of types allowed is ", Max_Species});
          return false;
        }
        names[types++] = name;
      }
      layer.atom_type[i][j] = t + 1;
    }
  }
  layer.n_atom_types = types;
  for (int32_t t = 0; t < types; ++t) layer.atom_type_name[t] = names[t];

  std::vector<std::string> lines;
  if (records::Read_Text_Lines(sfc_name, lines) != records::Ok) {
    Say(" => Scattering factor file '" + Shown_Name() + "' cannot be opened.");
    return false;
  }
  int32_t still_missing = types;
  // The scan ends as soon as every type has its data, and with no atoms at all no line is
  // examined.
  for (std::size_t k = 0; still_missing > 0 && k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const std::string key = Upper4(line);
    int32_t t = 0;
    while (t < types && names[t] != key) ++t;
    // The first line for a species wins; later lines with the same key are skipped and do not
    // lower still_missing a second time.
    if (t == types || found[t]) continue;
    found[t] = true;
    --still_missing;
    auto& c = layer.xray_coeffs[t];
    int status = records::Ok;
    if (diffraction.radiation_type == X_RAY) {
      status = records::Read_Formatted("(4X,9F11.6)", line,
                                       {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]});
    } else if (diffraction.radiation_type == NEUTRON) {
      // The neutron length follows the 4-character name and nine 11-wide coefficients: 4 + 9 * 11
      // = 103 columns to skip.
      status = records::Read_Formatted("(103X,F11.6)", line, {layer.neutron_length[t]});
    } else if (diffraction.radiation_type == ELECTRON) {
      // This is the column the neutron branch reads. Here it is only stepped over, to reach the
      // three-digit atomic number behind it.
      double discarded = 0.0;
      status = records::Read_Formatted(
          "(4X,9F11.6,F11.6,I3)", line,
          {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], discarded, layer.atom_Z[t]});
    }
    if (status != records::Ok) {
      Say("=> ERROR reading scattering factor data.");
      return false;
    }
  }
  bool all = true;
  for (int32_t t = 0; t < types; ++t) {
    // The loop goes on after a missing species, so one run names each of them.
    if (found[t]) continue;
    all = false;
    Say("=> ERROR: Data for atom '" + names[t] + "' NOT FOUND IN FILE '" + Shown_Name() + "'");
    ATOMS();
  }
  if (all) records::Write_Formatted(6, "(A)", {" => Scattering factor data read in."});
  return all;
}

void ATOMS() {
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(sfc_name, lines) != records::Ok) return;
  Say("Legal atom types are: ");
  bool species = false;
  std::string entries;
  int32_t count = 0;
  for (const std::string& line : lines) {
    // Listing starts at the hydrogen line and everything above it is passed over. From there on
    // each line counts as an entry.
    if (!species && Upper4(line) == "H   " && line.substr(0, 4) == "H   ") species = true;
    if (!species) continue;
    std::string name = line.substr(0, 4);
    name.resize(4, ' ');
    entries += "'" + name + "' ";
    // Names are printed ten to a row; 23 entries give two full rows, and the last three are
    // printed after the loop.
    if (++count == 10) {
      records::Write_Formatted(6, "(2X,A)", {entries});
      entries.clear();
      count = 0;
    }
  }
  if (count > 0) records::Write_Formatted(6, "(2X,A)", {entries});
}

}  // namespace laminar::kernel
