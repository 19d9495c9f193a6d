/*
 * Builds the scene as a list of text records in one pass, in a fixed order, with the caller's
 * title, file, density, box and bonds set between constant lines. It opens no file and checks none
 * of the texts.
 */
#include "vdl/export/vesta.hpp"

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace vdl::exports {

std::vector<std::string> Vesta_Scene_Lines(const Vesta_Scene& scene) {
  std::vector<std::string> out = {"#VESTA_FORMAT_VERSION 3.1.9", " ", " ", "CRYSTAL", "TITLE"};
  out.push_back("  " + scene.title);
  out.emplace_back(" ");
  out.emplace_back("IMPORT_STRUCTURE");
  out.push_back(scene.structure_file);
  out.emplace_back(" ");
  if (scene.density_line) {
    out.emplace_back("IMPORT_DENSITY 1");
    out.push_back(*scene.density_line);
    out.emplace_back(" ");
  } else {
    out.emplace_back(" ");
  }
  out.emplace_back("BOUND");
  // A box of blanks alone counts as unset; any other text goes out untrimmed.
  out.push_back(Trimmed(scene.box, Trim::Both).empty()
                    ? "    -0.1      1.1      -0.1      1.1      -0.1     1.1 "
                    : scene.box);
  out.emplace_back("  0   0   0   0  0");
  out.emplace_back("SBOND");
  for (std::size_t j = 0; j < scene.bonds.size(); ++j) {
    const Vesta_Bond& b = scene.bonds[j];
    // Bonds are numbered from 1, and trailing blanks are dropped so the flags follow the text
    // directly.
    out.push_back(records::Formatted_Text(
        "(i3,a,5i3)", {static_cast<int32_t>(j + 1), "  " + Trimmed(b.text, Trim::Trailing), 0, 1,
                       b.polyhedron ? 1 : 0, 0, 1}));
  }
  // Closes the bond list and is written even when there are no bonds.
  out.emplace_back("  0 0 0 0");
  out.emplace_back(" ");
  out.emplace_back("STYLE");
  out.emplace_back("MODEL   2  1  0");
  out.emplace_back("SURFS   0  1  1");
  out.emplace_back("SECTS  96  0");
  out.push_back(std::string("POLYS  ") + (scene.polyhedra ? "1" : "0"));
  return out;
}

}  // namespace vdl::exports
