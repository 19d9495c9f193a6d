// The scene file of the 3D viewer: the run's structure and density files
// with the box, bonds and polyhedra asked for in the texts of phase 1.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/report_cif.hpp"
#include "qd/final_output/viewer_files.hpp"
#include "qd/intensities/int_reader.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/vesta.hpp"

namespace qd::final_output {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The text after a keyword at 0-based position at, within the first 80
// characters of the stored text.
std::string After(const std::string& text, std::size_t at, std::size_t length) {
  const std::string t = text.substr(0, std::min<std::size_t>(text.size(), 80));
  return at + length < t.size() ? t.substr(at + length) : std::string();
}

std::string Pattern_Suffix(int32_t n) { return "_" + std::to_string(n); }

}  // namespace

std::string Structure_Cif_Name(int32_t n) {
  const std::string job = vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing);
  if (Pcr.ICRYG != 0) return job + ".cif";
  const std::string base = Pcr.JCIL == -4 || Pcr.JCIL == -5 ? Data_File_Base(n) : job;
  return Dim.NPATT == 1 ? base + ".cif" : base + Pattern_Suffix(n) + ".cif";
}

std::string Data_File_Base(int32_t n) {
  const std::string name = vdl::Trimmed(Pcr.File_Names[static_cast<std::size_t>(n)], vdl::Trim::Trailing);
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::vector<std::string> Vesta_Lines(int32_t phase) {
  const std::string job = vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing);
  const bool magnetic = phase > 0;
  const std::string base = magnetic ? job + std::to_string(phase) : job;
  const int32_t n = std::max(Pcr.Plot_Pattern, 1);
  vdl::exports::Vesta_Scene scene;
  scene.title = Title_Without_Keyword();
  // The files this run writes: the magnetic CIF of the phase, or the
  // structure report of the pattern to plot.
  scene.structure_file = magnetic ? base + ".mcif" : Structure_Cif_Name(std::min(n, std::max(Dim.NPATT, 1)));
  // The spin-density grid when phase 1 is refined against flipping ratios
  // of pattern 1.
  const bool several = Dim.NPATT > 1;
  if (Pcr.NPHASE >= 1 && intensities::Int_Data(1, 1).Itypdata == 2)
    scene.density_line = "+1.000000E+000 " + job + "_dens.pgrid";
  else
    scene.density_line = "+1.000000E+000 " + (several ? job + Pattern_Suffix(n) : job) + ".pgrid";

  const Phase_Control& p1 = Phase(1);
  const std::string cell_info = Upper(p1.Cell_Info);
  const std::size_t box = cell_info.find("BOX");
  if (box != std::string::npos && box < 80) scene.box = After(p1.Cell_Info, box, 3);

  // Bonds (CONN) and polyhedra (POLY) asked for in the atom texts of
  // phase 1.
  std::vector<std::string> bonds, polys;
  const int32_t first = First_Atom(1);
  for (int32_t a = first; a < first + p1.Nat; ++a) {
    const std::string& text = Atom(a).Atom_Info;
    if (vdl::Trimmed(text, vdl::Trim::Trailing).empty()) continue;
    const std::string u = Upper(text);
    if (const std::size_t c = u.find("CONN"); c != std::string::npos && c < 80) {
      std::string rest = vdl::Trimmed(After(text, c, 4), vdl::Trim::Leading);
      const std::size_t w = rest.find(' ');
      std::string species = rest.substr(0, std::min<std::size_t>(std::min(w, rest.size()), 2));
      species.resize(2, ' ');
      const std::string remainder = vdl::Trimmed(w == std::string::npos ? std::string() : rest.substr(w),
                                                 vdl::Trim::Leading);
      const std::size_t q = remainder.find(' ');
      const std::string head = q == std::string::npos ? remainder : remainder.substr(0, q + 1);
      const std::string tail = q == std::string::npos ? std::string() : remainder.substr(q + 1);
      bonds.push_back(species + "  " + head + "  " + tail);
    }
    if (const std::size_t p = u.find("POLY"); p != std::string::npos && p < 80) {
      polys.push_back(vdl::Trimmed(After(text, p, 4), vdl::Trim::Leading).substr(0, 2));
      scene.polyhedra = true;
    }
  }
  for (const std::string& bond : bonds) {
    const std::string word = vdl::Trimmed(bond.substr(0, bond.find(' ')), vdl::Trim::Trailing);
    const bool poly = std::any_of(polys.begin(), polys.end(), [&](const std::string& s) {
      return !word.empty() && vdl::Trimmed(s, vdl::Trim::Trailing) == word;
    });
    scene.bonds.push_back({bond, poly});
  }
  return vdl::exports::Vesta_Scene_Lines(scene);
}

bool Write_Vesta_File(int32_t phase) {
  const std::string job = vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing);
  const std::string name = (phase > 0 ? job + std::to_string(phase) : job) + ".vesta";
  return Write_Lines_File(name, Vesta_Lines(phase));
}

}  // namespace qd::final_output
