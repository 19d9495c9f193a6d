// The editor's round-trip table through the refinement program, one row per
// atoms page: a magnetic phase (MnO, Jbt 1), a rigid block (the TLS
// sulphate, 4), a user magnetic model (MnO given Jbt 5), symmetry modes
// (the perovskite, 6), a crystal and magnetic phase (MnO, 10) and a
// modulated phase (15). For each row, in folders of its own: the file
// opened, one value changed on its atoms page (the user's acts played by
// the scripted view) and saved refines as the copy that
// tools/nkadix/make_round_trip_jobs.py changed; the file opened and saved
// unchanged refines as the file itself.
//
//     example_nkadix_round_trip_table <qd2k> <source tree> <work folder>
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

struct Row {
  const char* name;   // the row, and its changed copy <name>_changed.pcr
  const char* model;  // the control file, from the source tree
  const char* data;   // its data file
  const char* job;    // the job's name
  int phase;
  int grid, column, row;  // the cell changed on the atoms page
  const char* value;
};

const Row Rows[] = {
    {"mno", "examples/mno_magnetic/mno.pcr", "examples/mno_magnetic/mno.dat", "mno", 2, pg::Grid_Mag_Atoms,
     11, 1, "0.6"},
    {"tls_so4", "examples/rigid_body/tls_so4.pcr", "examples/rigid_body/tls_so4.dat", "tls_so4", 1,
     pg::Grid_Block_Atoms, 2, 2, "1.46"},
    {"mno_jbt5", "programs/nkadix/tests/data/round_trip/mno_jbt5.pcr", "examples/mno_magnetic/mno.dat", "mno",
     2, pg::Grid_User_Atoms, 9, 1, "0.6"},
    {"perovskite", "examples/perovskite_modes/perovskite.pcr", "examples/perovskite_modes/perovskite.dat",
     "perovskite", 1, pg::Grid_Amplitudes, 2, 1, "0.13"},
    {"mno_jbt10", "programs/qd2k/tests/data/mno_jbt10.pcr", "examples/mno_magnetic/mno.dat", "mno", 1,
     pg::Grid_Cm_Atoms, 11, 1, "0.6"},
    {"modulated", "examples/modulated_third/modulated.pcr", "examples/modulated_third/modulated.dat",
     "modulated", 1, pg::Grid_Mod_Terms, 1, 1, "0.13"},
};

// A folder with the row's data and a control file named after its job.
fs::path Job(const fs::path& work, const Row& r, const std::string& folder, const fs::path& pcr,
             const fs::path& source) {
  const fs::path dir = work / r.name / folder;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(source / r.data, dir / fs::path(r.data).filename());
  fs::copy_file(pcr, dir / (std::string(r.job) + ".pcr"));
  return dir;
}

// The row's four jobs made and refined; false with what differs.
bool Run_Row(const Row& r, const std::string& qd2k, const fs::path& source, const fs::path& work) {
  const std::string pcr = std::string(r.job) + ".pcr";
  const fs::path model = source / r.model;
  const fs::path edited = Job(work, r, "edited", model, source);
  kit::headless::Reset();
  kit::Use_Resources(&pg::Editor_Resources());
  if (!editor::testing::Open_Or_Say(edited / pcr)) return false;
  sc::Start({sc::Type_Cell(r.grid, r.column, r.row, r.value), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms(r.phase);
  sc::Stop();
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) {
      std::printf("%s: the page showed a message: %s\n", r.name, c.text.c_str());
      return false;
    }
  if (!editor::testing::Save_Or_Say(edited / pcr)) return false;
  const fs::path changed = Job(
      work, r, "changed",
      source / "programs/nkadix/tests/data/round_trip" / (std::string(r.name) + "_changed.pcr"), source);
  const fs::path unchanged = Job(work, r, "unchanged", model, source);
  if (!editor::testing::Open_Or_Say(unchanged / pcr) || !editor::testing::Save_Or_Say(unchanged / pcr))
    return false;
  // The saved files as the editor wrote them, beside the refined ones.
  for (const fs::path& dir : {edited, unchanged}) fs::copy_file(dir / pcr, dir / "saved.pcr");
  const fs::path original = Job(work, r, "original", model, source);
  for (const fs::path& dir : {edited, changed, unchanged, original})
    if (!Refine(qd2k, dir, r.job)) {
      std::printf("%s: qd2k failed in %s\n", r.name, dir.c_str());
      return false;
    }
  // The refined control file: the job's .new when the run wrote one beside
  // its control file, else the control file rewritten.
  auto refined = [&](const fs::path& dir) {
    const fs::path next = dir / (std::string(r.job) + ".new");
    return fs::exists(next) ? next : dir / pcr;
  };
  const std::string by_page = Difference(refined(edited), refined(changed));
  const std::string same = Difference(refined(unchanged), refined(original));
  if (!by_page.empty())
    std::printf("%s: edited and changed by the script differ: %s\n", r.name, by_page.c_str());
  if (!same.empty()) std::printf("%s: saved unchanged and the file differ: %s\n", r.name, same.c_str());
  return by_page.empty() && same.empty();
}

}  // namespace

int main(int argc, char** argv) {
  editor::testing::Round_Trip_Args args;
  if (!editor::testing::Round_Trip_Arguments(argc, argv, args)) return 2;
  bool ok = true;
  for (const Row& r : Rows) {
    const bool row = Run_Row(r, args.qd2k, args.source, args.work);
    std::printf("%s: %s\n", r.name, row ? "refines as the script's copy" : "FAILED");
    ok = ok && row;
  }
  if (!ok) return 1;
  std::printf("round-trip table: every atoms page's saved file refines as the script's copy\n");
  return 0;
}
