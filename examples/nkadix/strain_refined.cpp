// A strain model chosen on the editor's size and strain page, through the
// refinement program. In a folder of its own it refines a copy of the PbSO4
// example, opens the refined file, chooses the general strain formulation
// with the quartic form of class mmm, gives its six coefficients with their
// refine boxes ticked, and saves; qd2k refines the saved file, and the file
// it writes back must carry the model and six more refined parameters than
// the example's 31.
//
//     example_nkadix_strain_refined <qd2k> <source tree> <work folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/document/testing/refined_files.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/resources.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace pg = editor::pages;

int main(int argc, char** argv) {
  editor::testing::Round_Trip_Args args;
  if (!editor::testing::Round_Trip_Arguments(argc, argv, args)) return 2;
  const fs::path dir = editor::testing::Fresh_Job(args.work, "strained", args.source / "examples/pbso4",
                                                  {"neutron.dat", "pbso4.pcr"});
  // Strain is added to the refined model, as a user would: refined from
  // the example's start together with the profile's own widths, the
  // coefficients wander with them and the cycles end on a chance.
  if (!editor::testing::Refine(args.qd2k, dir, "pbso4")) {
    std::fprintf(stderr, "qd2k failed on the example in %s\n", dir.c_str());
    return 1;
  }
  kit::Use_Resources(&pg::Editor_Resources());
  if (!editor::testing::Open_Or_Say(dir / "pbso4.pcr")) return 1;
  std::vector<sc::Act> acts = {sc::Choose(pg::Id_Formulation, 2), sc::Choose(pg::Id_Strain_Model, 4),
                               sc::Choose(pg::Id_Strain_Class, 4)};
  for (int i = 0; i < 6; ++i) {
    acts.push_back(sc::Type_Cell(pg::Grid_Quartic, 2 * i + 1, 1, "0.001"));
    acts.push_back(sc::Tick_Cell(pg::Grid_Quartic, 2 * i + 2, 1));
  }
  acts.push_back(sc::Press(pg::Id_OK));
  sc::Start(acts);
  pg::Edit_Size_Strain(1, 1);
  sc::Stop();
  if (!kit::headless::Calls().empty()) {
    std::fprintf(stderr, "the page showed a message: %s\n", kit::headless::Calls().front().text.c_str());
    return 1;
  }
  if (!editor::testing::Save_Or_Say(dir / "pbso4.pcr")) return 1;
  if (!editor::testing::Refine(args.qd2k, dir, "pbso4")) {
    std::fprintf(stderr, "qd2k failed in %s\n", dir.c_str());
    return 1;
  }
  // The refined file, read back: the model kept, its six coefficients
  // refined as parameters of their own.
  if (!editor::testing::Open_Or_Say(dir / "pbso4.pcr")) return 1;
  const qd::Phase_Control& ph = qd::Phase(1);
  int refined = 0;
  for (int k = 0; k < 6; ++k) refined += qd::Phase_Code(1, qd::Ph_Str1 + k, 1) != 0.0f ? 1 : 0;
  std::printf("refined file: Str %d, strain model %d, %d coefficients refined, %d parameters\n", ph.Str,
              ph.Strain_Model, refined, qd::Pcr.NREFPAR);
  if (ph.Str != 1 || ph.Strain_Model != 3 || refined != 6 || qd::Pcr.NREFPAR != 37) return 1;
  std::printf("strain refined: the six mmm coefficients are refined\n");
  return 0;
}
