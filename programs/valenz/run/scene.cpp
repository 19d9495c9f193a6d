// The VESTA scene of a Valenz map run: the generated CIF, the map grid and
// what the QST_CMD lines ask for (BOX, CONN, POLY).
#include <algorithm>

#include "valenz/run/run.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/vesta.hpp"
#include "vdl/strings/text.hpp"

namespace valenz::run {

namespace {

// The text of a bond rule from what follows CONN: the centre element in two
// columns, two blanks, the second word with its blank, two blanks, the rest.
std::string Bond_Rule(std::string_view after) {
  const std::string text = vdl::Trimmed(after, vdl::Trim::Leading);
  const std::size_t blank = text.find(' ');
  // With one word after CONN, blank is npos: substr takes the whole text here, and rest must be
  // guarded because substr(npos) would throw.
  const std::string element = vdl::Padded(vdl::Fit(text.substr(0, blank), 2), 2);
  const std::string rest = blank == std::string::npos ? std::string()
                                                      : vdl::Trimmed(text.substr(blank), vdl::Trim::Leading);
  // "Na Cl 0.0 3.0" leaves "Cl 0.0 3.0" here, split into "Cl " and "0.0 3.0", giving "Na  Cl   0.0
  // 3.0". A lone second word goes into last.
  const std::size_t j = rest.find(' ');
  const std::string first = j == std::string::npos ? std::string() : rest.substr(0, j + 1);
  const std::string last = j == std::string::npos ? rest : rest.substr(j + 1);
  return vdl::Fit(element + "  " + first + "  " + last, User_Line_Length);
}

}  // namespace

std::vector<std::string> Vesta_Scene_Lines(const Job_Settings& job, std::string_view code, int32_t n_atoms,
                                           std::vector<std::string>& warnings) {
  vdl::exports::Vesta_Scene scene;
  scene.title = job.title.size() > 4 ? vdl::Trimmed(job.title.substr(4), vdl::Trim::Trailing) : std::string();
  scene.structure_file = std::string(code) + "_gen.cif";
  scene.density_line = "+1.000000E+000 " + std::string(code) + (job.bvs_map ? "_bvs.pgrid" : "_bvel.pgrid");
  std::vector<std::string> rules, centres;
  bool box_found = false;
  for (const std::string& command : job.viewer_commands) {
    // Keywords are sought in the upper-case copy but values are cut from the command itself, so
    // "conn Na Cl" keeps the case of its symbols.
    const std::string up = vdl::strings::Upper_Copy(command);
    // The first BOX wins; later ones are ignored.
    if (const std::size_t at = up.find("BOX"); !box_found && at != std::string::npos) {
      scene.box = vdl::Trimmed(command.substr(at + 3), vdl::Trim::Trailing);
      box_found = true;
    }
    if (const std::size_t c = up.find("CONN"); c != std::string::npos) {
      rules.push_back(Bond_Rule(std::string_view(command).substr(c + 4)));
    } else if (const std::size_t p = up.find("POLY"); p != std::string::npos) {
      // Trailing blanks go, so that "O 1" gives "O" and can equal the element taken from a rule
      // below.
      centres.push_back(
          vdl::Trimmed(vdl::Fit(vdl::Trimmed(std::string_view(command).substr(p + 4), vdl::Trim::Leading), 2),
                       vdl::Trim::Trailing));
      scene.polyhedra = true;
    }
  }
  // A negative count cast directly would become a huge limit.
  const auto room = static_cast<std::size_t>(std::max(n_atoms, 0));
  if (rules.size() > room || centres.size() > room) {
    warnings.push_back(" => More CONN or POLY commands than atoms: only the first " + std::to_string(room) +
                       " of each are used in the VESTA file");
    // The min keeps resize from padding the shorter list with empty strings: with room 2, three
    // rules and one centre become two and one.
    rules.resize(std::min(rules.size(), room));
    centres.resize(std::min(centres.size(), room));
  }
  for (const std::string& rule : rules) {
    const std::string element = rule.substr(0, rule.find(' '));
    // A bond is flagged when its first element is a POLY centre; the comparison is case-sensitive,
    // so "poly na" does not match "Na".
    scene.bonds.push_back({rule, std::find(centres.begin(), centres.end(), element) != centres.end()});
  }
  return vdl::exports::Vesta_Scene_Lines(scene);
}

}  // namespace valenz::run
