// The editor's round trip through the refinement program. In a folder of
// its own it opens a copy of the PbSO4 example, sets Pb's x to 0.19, ticks
// SyCos and clears Pb's B box on the pages (the user's acts played by the
// scripted view), and saves; qd2k then refines the saved file and the copy
// that tools/nkadix/make_editor_jobs.py changed by hand with Aut = 1, and
// the two refined files must agree. The example saved unchanged must refine
// as the example itself.
//
//     example_nkadix_round_trip <qd2k> <source tree> <work folder>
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

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace pg = editor::pages;
using editor::testing::Difference;
using editor::testing::Refine;

// A folder with the neutron data and a control file named pbso4.pcr.
fs::path Job(const fs::path& work, const std::string& name, const fs::path& pcr, const fs::path& source) {
  const fs::path dir = work / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(source / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  fs::copy_file(pcr, dir / "pbso4.pcr");
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  editor::testing::Round_Trip_Args args;
  if (!editor::testing::Round_Trip_Arguments(argc, argv, args)) return 2;
  const std::string& qd2k = args.qd2k;
  const fs::path &source = args.source, &work = args.work;
  const fs::path example = source / "examples/pbso4/pbso4.pcr";
  kit::Use_Resources(&pg::Editor_Resources());

  // The editor's copy: the acts on the atoms and instrumental pages.
  const fs::path edited = Job(work, "edited", example, source);
  if (!editor::testing::Open_Or_Say(edited / "pbso4.pcr")) return 1;
  sc::Start({sc::Type_Cell(pg::Grid_Atoms, 3, 1, "0.19"), sc::Tick_Cell(pg::Grid_Atoms, 10, 1, false),
             sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  sc::Start({sc::Tick_Cell(pg::Grid_Instrument, 4, 1, true), sc::Press(pg::Id_OK)});
  pg::Edit_Instrumental_Params(1);
  sc::Stop();
  if (!kit::headless::Calls().empty()) {
    std::fprintf(stderr, "a page showed a message: %s\n", kit::headless::Calls().front().text.c_str());
    return 1;
  }
  if (!editor::testing::Save_Or_Say(edited / "pbso4.pcr")) return 1;
  const fs::path by_hand = Job(work, "by_hand", source / "programs/nkadix/tests/data/pbso4_changed.pcr",
                               source);
  // Saved unchanged, and the example as it is.
  const fs::path unchanged = Job(work, "unchanged", example, source);
  if (!editor::testing::Open_Or_Say(unchanged / "pbso4.pcr") ||
      !editor::testing::Save_Or_Say(unchanged / "pbso4.pcr"))
    return 1;
  const fs::path original = Job(work, "original", example, source);

  for (const fs::path& dir : {edited, by_hand, unchanged, original})
    if (!Refine(qd2k, dir, "pbso4")) {
      std::fprintf(stderr, "qd2k failed in %s\n", dir.c_str());
      return 1;
    }
  const std::string changed = Difference(edited / "pbso4.pcr", by_hand / "pbso4.pcr");
  const std::string same = Difference(unchanged / "pbso4.pcr", original / "pbso4.pcr");
  if (!changed.empty()) std::printf("edited and changed by hand differ: %s\n", changed.c_str());
  if (!same.empty()) std::printf("saved unchanged and the example differ: %s\n", same.c_str());
  if (!changed.empty() || !same.empty()) return 1;
  std::printf(
      "round trip: the edited file refines as the copy changed by hand, the unchanged one as the example\n");
  return 0;
}
