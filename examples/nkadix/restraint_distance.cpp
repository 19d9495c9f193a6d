// A distance restraint typed on the editor's restraints dialog, through the
// refinement program. In a folder of its own it opens a copy of the PbSO4
// example, fixes the positions and the cell (so that the distance qd2k
// lists is that of the example's structure), types the restraint from Pb to
// O1 under rotation 1 with the centre of symmetry and translation
// "0.5 0 0.25", and saves; qd2k refines the saved file, and the distance it
// lists for the restraint must be the one python3-cctbx gave for those
// atoms and operator (programs/nkadix/tests/data/restraint_distance.txt,
// written by tools/nkadix/make_restraint_distance.py).
//
//     example_nkadix_restraint_distance <qd2k> <source tree> <work folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/document/testing/refined_files.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/resources.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace pg = editor::pages;

// The distance of the fixture's data line (-1 when there is none).
double Oracle_Distance(const fs::path& file) {
  for (const std::string& line : editor::testing::Lines(file)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string a, b, op;
    double d = -1;
    if (in >> a >> b >> op >> d) return d;
  }
  return -1;
}

// Dcalc of the last listing of the restraint from Pb to O1 (-1 when none).
double Listed_Distance(const fs::path& out) {
  double d = -1;
  for (const std::string& line : editor::testing::Lines(out)) {
    const std::size_t at = line.find("(Pb     - O1    ):");
    if (at == std::string::npos) continue;
    std::istringstream in(line.substr(at + 18));
    double obs = 0, calc = 0;
    if (in >> obs >> calc) d = calc;
  }
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  editor::testing::Round_Trip_Args args;
  if (!editor::testing::Round_Trip_Arguments(argc, argv, args)) return 2;
  const fs::path dir = editor::testing::Fresh_Job(args.work, "restrained", args.source / "examples/pbso4",
                                                  {"neutron.dat", "pbso4.pcr"});
  kit::Use_Resources(&pg::Editor_Resources());
  if (!editor::testing::Open_Or_Say(dir / "pbso4.pcr")) return 1;
  sc::Start({sc::Press(pg::Id_Fix_All), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  sc::Start({sc::Tick_Cell(pg::Grid_Cell, 2, 1, false), sc::Tick_Cell(pg::Grid_Cell, 4, 1, false),
             sc::Tick_Cell(pg::Grid_Cell, 6, 1, false), sc::Press(pg::Id_OK)});
  pg::Edit_Profile_Params(1, 1);
  sc::Start({sc::Choose(pg::Tab_Restraints, 3), sc::Type(pg::Id_Distance_Count, "1"),
             sc::Type_Cell(pg::Grid_Distances, 1, 1, "Pb"), sc::Type_Cell(pg::Grid_Distances, 2, 1, "O1"),
             sc::Choose_Cell(pg::Grid_Distances, 3, 1, 3), sc::Tick_Cell(pg::Grid_Distances, 4, 1),
             sc::Type_Cell(pg::Grid_Distances, 5, 1, "0.5 0 0.25"),
             sc::Type_Cell(pg::Grid_Distances, 6, 1, "6.7"), sc::Type_Cell(pg::Grid_Distances, 7, 1, "0.01"),
             sc::Press(pg::Id_OK)});
  pg::Edit_Restraints();
  sc::Stop();
  if (!kit::headless::Calls().empty()) {
    std::fprintf(stderr, "a page showed a message: %s\n", kit::headless::Calls().front().text.c_str());
    return 1;
  }
  if (!editor::testing::Save_Or_Say(dir / "pbso4.pcr")) return 1;
  if (!editor::testing::Refine(args.qd2k, dir, "pbso4")) {
    std::fprintf(stderr, "qd2k failed in %s\n", dir.c_str());
    return 1;
  }
  const double want = Oracle_Distance(args.source / "programs/nkadix/tests/data/restraint_distance.txt");
  const double got = Listed_Distance(dir / "pbso4.out");
  std::printf("restraint Pb - O1: qd2k lists %.5f, cctbx gives %.6f\n", got, want);
  if (want < 0 || got < 0 || std::fabs(got - want) > 2e-5) return 1;
  std::printf("restraint distance: the listed distance is cctbx's\n");
  return 0;
}
