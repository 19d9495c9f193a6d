// The editor's round trip through the refinement program. In a folder of
// its own it opens a copy of the PbSO4 example, sets Pb's x to 0.19, ticks
// SyCos and clears Pb's B box on the pages (the user's acts played by the
// scripted view), and saves; qd2k then refines the saved file and the copy
// that tools/nkadix/make_editor_jobs.py changed by hand with Aut = 1, and
// the two refined files must agree. The example saved unchanged must refine
// as the example itself.
//
//     example_nkadix_round_trip <qd2k> <source tree> <work folder>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/resources.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace pg = editor::pages;

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// qd2k on the job in the folder, its screen in qd2k.screen; true when it
// ended well.
bool Refine(const std::string& qd2k, const fs::path& dir, const std::string& job) {
  std::vector<std::string> argv = {qd2k, job};
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "qd2k.screen", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return false;
  int st = 0;
  while (waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// The first difference of the numbers of two refined control files beyond
// a relative 1e-5, with the line; empty when they agree. The title and the
// job's flag line (Aut) may differ.
std::string Difference(const fs::path& a, const fs::path& b) {
  const std::vector<std::string> la = Lines(a), lb = Lines(b);
  if (la.size() != lb.size())
    return "the files have " + std::to_string(la.size()) + " and " + std::to_string(lb.size()) + " lines";
  for (std::size_t i = 1; i < la.size(); ++i) {
    if (i >= 1 && la[i - 1].rfind("!Nph", 0) == 0) continue;
    std::istringstream wa(la[i]), wb(lb[i]);
    std::string ta, tb;
    while (wa >> ta) {
      if (!(wb >> tb)) return "line " + std::to_string(i + 1) + ": " + la[i] + " | " + lb[i];
      char* ea = nullptr;
      char* eb = nullptr;
      const double x = std::strtod(ta.c_str(), &ea), y = std::strtod(tb.c_str(), &eb);
      const bool numbers = *ea == '\0' && *eb == '\0';
      if (numbers ? std::fabs(x - y) > 1e-5 * std::max(1.0, std::fabs(x)) : ta != tb)
        return "line " + std::to_string(i + 1) + ": " + la[i] + " | " + lb[i];
    }
  }
  return "";
}

// A folder with the neutron data and a control file named pbso4.pcr.
fs::path Job(const fs::path& work, const std::string& name, const fs::path& pcr, const fs::path& source) {
  const fs::path dir = work / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(source / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  fs::copy_file(pcr, dir / "pbso4.pcr");
  return dir;
}

bool Save(const fs::path& file) {
  std::string error;
  if (editor::document::Save_Document(file.string(), error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

bool Open(const fs::path& file) {
  std::string error;
  if (editor::document::Open_Document(file.string(), error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <qd2k> <source tree> <work folder>\n", argv[0]);
    return 2;
  }
  const std::string qd2k = fs::absolute(argv[1]).string();
  const fs::path source = fs::absolute(argv[2]), work = fs::absolute(argv[3]);
  const fs::path example = source / "examples/pbso4/pbso4.pcr";
  kit::Use_Resources(&pg::Editor_Resources());

  // The editor's copy: the acts on the atoms and instrumental pages.
  const fs::path edited = Job(work, "edited", example, source);
  if (!Open(edited / "pbso4.pcr")) return 1;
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
  if (!Save(edited / "pbso4.pcr")) return 1;
  const fs::path by_hand = Job(work, "by_hand", source / "examples/nkadix/pbso4_changed.pcr", source);
  // Saved unchanged, and the example as it is.
  const fs::path unchanged = Job(work, "unchanged", example, source);
  if (!Open(unchanged / "pbso4.pcr") || !Save(unchanged / "pbso4.pcr")) return 1;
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
