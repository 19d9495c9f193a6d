// Every program's run against its own files: an output is never an input
// or another output under another name, an output that cannot be written
// is named and fails the run, and a read the system fails stops the run
// naming the file. Each job is run once as it comes (its outputs are the
// files that run changes) and then once per row of its table, from the
// folder that first run left:
//  - each output made a symbolic link to each input, and a hard link to
//    one of them;
//  - each input the job names in a file of its own (or on its command
//    line) named as each output, as "<output>", "./<output>" or
//    "sub/../<output>" in turn, the output holding the input's bytes;
//  - the first output and each other made links to one file, and the
//    first two hard links of each other;
//  - each output made a folder, and a read-only file;
//  - each input failing its reads from its first byte, and from its middle.
// Every row must end with a status other than 0 and say why, leave every
// input and every file it was refused as it was, and change nothing in the
// folder but the job's outputs (no temporary left behind).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/testing/failure_table.hpp"
#include "platform/records/testing/spawn_in.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path Source = QS_SOURCE_DIR;
const fs::path Programs = QS_PROGRAMS_DIR;

// An input the job names in one of its files (or on its command line,
// file empty): the text that names it, replaced by another name.
struct Named_Input {
  std::string input;
  std::string file;  // the file that names it ("" for the command line)
  std::string text;  // the name as written there
  // The length of the field of a list-directed read of the name (which a
  // "/" would end): the output's plain name only, and only one that fits.
  std::size_t field = 0;
};

struct Job {
  std::string name;
  std::vector<std::string> argv;  // argv[0] the program's path below the build's programs/
  // Files copied from the source tree into the job's folder (each under
  // its own file name, or the name after '>').
  std::vector<std::string> copies;
  std::vector<std::pair<std::string, std::string>> made = {};  // files written with their text
  // Texts changed in the files copied (a search cut short): file, text, new text.
  std::vector<std::vector<std::string>> edits = {};
  std::vector<std::string> inputs = {};  // the files it reads
  std::vector<Named_Input> named = {};
  std::vector<std::pair<const char*, const char*>> environment = {};
  std::string keyboard = "/dev/null";  // the answers the job is given, a file of the source tree
};

// A job is shown by its name.
void PrintTo(const Job& job, std::ostream* os) { *os << job.name; }

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a folder holds: each entry by name, as its kind and bytes (a link
// by its target, a folder by its entries).
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> found;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    struct stat st;
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode))
      found[name] = "link " + fs::read_symlink(e.path()).string();
    else if (S_ISDIR(st.st_mode))
      found[name] = "folder";
    else
      found[name] = "file of mode " + std::to_string(st.st_mode & 07777) + ", " +
                    std::to_string(st.st_nlink) + " name(s), " + std::to_string(st.st_size) +
                    " bytes, digest " + std::to_string(std::hash<std::string>()(Bytes(e.path())));
  }
  return found;
}

// The entry of the folder's contents, "(none)" when it holds none.
std::string Entry(const std::map<std::string, std::string>& contents, const std::string& name) {
  const auto at = contents.find(name);
  return at == contents.end() ? "(none)" : at->second;
}

void Copy_Folder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

void Replace_Text(const fs::path& file, const std::string& text, const std::string& by) {
  std::string s = Bytes(file);
  const std::size_t at = s.find(text);
  ASSERT_NE(at, std::string::npos) << text << " in " << file;
  s.replace(at, text.size(), by);
  std::ofstream(file, std::ios::binary) << s;
}

class Table {
 public:
  explicit Table(Job job) : job_(std::move(job)) {
    root_ = fs::temp_directory_path() / ("qs-run-files-" + job_.name + "-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "start");
    for (const std::string& c : job_.copies) {
      const std::size_t gt = c.find('>');
      const fs::path from = Source / c.substr(0, gt);
      const fs::path to = root_ / "start" /
                          (gt == std::string::npos ? from.filename().string() : c.substr(gt + 1));
      fs::create_directories(to.parent_path());
      fs::copy(from, to, fs::copy_options::recursive);
    }
    for (const auto& [name, text] : job_.made)
      std::ofstream(root_ / "start" / name, std::ios::binary) << text;
    for (const auto& e : job_.edits) Replace_Text(root_ / "start" / e[0], e[1], e[2]);
    job_.argv[0] = (Programs / job_.argv[0]).string();
  }
  ~Table() {
    if (!::testing::Test::HasFailure()) fs::remove_all(root_);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // The run as it comes, which must end well; its outputs are the files it
  // changed, and the rows start from the folder it leaves.
  void Run_As_It_Comes() {
    const fs::path dir = root_ / "run";
    Copy_Folder(root_ / "start", dir);
    const auto before = Contents(dir);
    std::string screen;
    ASSERT_EQ(Run(dir, job_.argv, screen), 0) << screen;
    const auto after = Contents(dir);
    for (const auto& [name, what] : after) {
      EXPECT_EQ(records::Output_Of_Temporary(fs::path(name).filename().string()), "") << name;
      const auto was = before.find(name);
      if (was == before.end() || was->second != what) outputs_.push_back(name);
    }
    for (const auto& [name, what] : before) EXPECT_TRUE(after.count(name)) << name << " removed";
    for (const std::string& in : job_.inputs) ASSERT_TRUE(before.count(in)) << in << " is no file of the job";
    ASSERT_FALSE(outputs_.empty());
    // The rows start from the job's own files beside the outputs of that
    // run, as a run again of the same job (a control file it rewrote
    // included) starts; that run must end well too, and what it changes
    // (an old file it keeps aside) is an output as well.
    Copy_Folder(dir, root_ / "done");
    for (const auto& [name, what] : before)
      if (what != "folder")
        fs::copy_file(root_ / "start" / name, root_ / "done" / name, fs::copy_options::overwrite_existing);
    Copy_Folder(root_ / "done", dir);
    const auto again = Contents(dir);
    ASSERT_EQ(Run(dir, job_.argv, screen), 0) << screen;
    for (const auto& [name, what] : Contents(dir))
      if (Entry(again, name) != what && std::count(outputs_.begin(), outputs_.end(), name) == 0)
        outputs_.push_back(name);
    Copy_Folder(dir, root_ / "done");
    for (const auto& [name, what] : before)
      if (what != "folder")
        fs::copy_file(root_ / "start" / name, root_ / "done" / name, fs::copy_options::overwrite_existing);
  }

  // Each output a symbolic link to each input, and a hard link to one of
  // them (the inputs taken in turn).
  void Outputs_As_Links_To_Inputs() {
    if (job_.inputs.empty()) return;
    std::size_t turn = 0;
    for (const std::string& out : outputs_) {
      // A file the job reads and rewrites (a control file) is no link; a
      // backup replaces no file (Backups_Replace_Nothing).
      if (Is_Input(out) || Is_Backup(out)) continue;
      const std::string& hard = job_.inputs[turn++ % job_.inputs.size()];
      for (const std::string& in : job_.inputs)
        for (const bool symbolic : {true, false}) {
          if (!symbolic && in != hard) continue;
          SCOPED_TRACE(out + (symbolic ? " a symbolic link to " : " a hard link to ") + in);
          Row([&](const fs::path& dir) {
            fs::remove(dir / out);
            if (symbolic)
              fs::create_symlink(fs::relative(dir / in, (dir / out).parent_path()), dir / out);
            else
              fs::create_hard_link(dir / in, dir / out);
            return std::vector<std::string>{out};
          });
        }
    }
  }

  // Each named input named as each output, spelled in turn "<output>",
  // "./<output>" and "sub/../<output>".
  void Inputs_Named_As_Outputs() {
    for (const Named_Input& n : job_.named) {
      std::size_t turn = 0;
      for (const std::string& out : outputs_) {
        if (Is_Input(out) || Is_Backup(out)) continue;
        const std::string spellings[] = {out, "./" + out, "sub/../" + out};
        const std::string& spelled = spellings[n.field > 0 ? 0 : turn++ % 3];
        if (n.field > 0 && spelled.size() > n.field) continue;
        {
          SCOPED_TRACE(n.input + " named " + spelled);
          Row(
              [&](const fs::path& dir) {
                fs::create_directories(dir / "sub");
                fs::remove(dir / out);
                fs::copy_file(dir / n.input, dir / out);
                if (!n.file.empty()) Replace_Text(dir / n.file, n.text, spelled);
                return std::vector<std::string>{out};
              },
              n.file.empty() ? Words_With(n.text, spelled) : job_.argv);
        }
      }
    }
  }

  // Two outputs that are one file: the first output and each other made
  // symbolic links to one file, and the first two hard links of each
  // other. Both are named, and every file is kept.
  void Outputs_As_One_File() {
    std::vector<std::string> outs;
    for (const std::string& out : outputs_)
      if (!Is_Input(out) && !Is_Backup(out)) outs.push_back(out);
    for (std::size_t k = 1; k < outs.size(); ++k)
      for (const bool symbolic : {true, false}) {
        if (!symbolic && k > 1) continue;
        SCOPED_TRACE(outs[0] + " and " + outs[k] + (symbolic ? " links to one file" : " hard links"));
        Row([&](const fs::path& dir) {
          for (const std::string& out : {outs[0], outs[k]}) fs::remove(dir / out);
          if (symbolic) {
            std::ofstream(dir / "one file", std::ios::binary) << "kept\n";
            for (const std::string& out : {outs[0], outs[k]})
              fs::create_symlink(fs::relative(dir / "one file", (dir / out).parent_path()), dir / out);
          } else {
            std::ofstream(dir / outs[0], std::ios::binary) << "kept\n";
            fs::create_hard_link(dir / outs[0], dir / outs[k]);
          }
          return std::vector<std::string>{outs[0], outs[k]};
        });
      }
  }

  void Outputs_Unwritable() {
    for (const std::string& out : outputs_)
      for (const bool folder : {true, false}) {
        if (Is_Backup(out)) continue;
        SCOPED_TRACE(out + (folder ? " a folder" : " read-only"));
        Row(
            [&](const fs::path& dir) {
              if (folder) {
                fs::remove(dir / out);
                fs::create_directories(dir / out);
              } else {
                fs::permissions(dir / out,
                                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
              }
              return std::vector<std::string>{out};
            },
            job_.argv, out);
      }
  }

  // A backup replaces no file: whatever stands in its place (a symbolic
  // link to each input, a hard link to one, a folder, a read-only file of
  // the user's) stays as it was, the run ends well, and the file it keeps
  // aside is kept under the next free name.
  void Backups_Replace_Nothing() {
    for (const std::string& out : outputs_) {
      if (!Is_Backup(out)) continue;
      const std::string file = out.substr(0, out.size() - 4), next = out + "2";
      std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> places;
      for (const std::string& in : job_.inputs)
        places.emplace_back("a symbolic link to " + in, [&out, in](const fs::path& dir) {
          fs::create_symlink(fs::relative(dir / in, (dir / out).parent_path()), dir / out);
        });
      if (!job_.inputs.empty())
        places.emplace_back("a hard link to " + job_.inputs[0], [this, &out](const fs::path& dir) {
          fs::create_hard_link(dir / job_.inputs[0], dir / out);
        });
      places.emplace_back("a folder",
                          [&out](const fs::path& dir) { fs::create_directories(dir / out / "sub"); });
      places.emplace_back("a read-only file of the user's", [&out](const fs::path& dir) {
        std::ofstream(dir / out, std::ios::binary) << "the user's own backup\n";
        fs::permissions(dir / out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      });
      for (const auto& [what, make] : places) {
        SCOPED_TRACE(out + " " + what);
        const fs::path dir = root_ / "row";
        Copy_Folder(root_ / "done", dir);
        fs::remove(dir / out);
        make(dir);
        const auto before = Contents(dir);
        std::string screen;
        EXPECT_EQ(Run(dir, job_.argv, screen), 0) << screen;
        const auto after = Contents(dir);
        EXPECT_EQ(Entry(after, out), Entry(before, out));
        EXPECT_EQ(Entry(after, next), Entry(before, file)) << screen;
        for (const std::string& in : job_.inputs)
          EXPECT_EQ(Entry(after, in), Entry(before, in)) << in << " changed";
      }
    }
  }

  void Inputs_Failing_Their_Reads() {
    for (const std::string& in : job_.inputs) {
      const auto size = fs::file_size(root_ / "done" / in);
      for (const auto from : {decltype(size){0}, size / 2}) {
        SCOPED_TRACE(in + " failing its reads from byte " + std::to_string(from));
        const std::string fault = (root_ / "row" / in).string() + "@" + std::to_string(from);
        fixture::Scoped_Variable failing("QS_READ_FAULT", fault.c_str());
        fixture::Scoped_Variable preloaded("LD_PRELOAD", QS_READ_FAULT_LIBRARY);
        Row([](const fs::path&) { return std::vector<std::string>{}; }, job_.argv, in, "could not be read");
      }
    }
  }

 private:
  Job job_;
  fs::path root_;
  std::vector<std::string> outputs_;

  int Run(const fs::path& dir, const std::vector<std::string>& argv, std::string& screen) {
    std::vector<std::unique_ptr<fixture::Scoped_Variable>> set;
    for (const auto& [name, value] : job_.environment)
      set.push_back(std::make_unique<fixture::Scoped_Variable>(name, value));
    const fs::path out = root_ / "screen.txt";
    const std::string keys = job_.keyboard == "/dev/null" ? job_.keyboard : (Source / job_.keyboard).string();
    const int st = fixture::Spawn_In(dir, argv, keys, out.string());
    screen = Bytes(out);
    return st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  bool Is_Input(const std::string& file) const {
    return std::count(job_.inputs.begin(), job_.inputs.end(), file) != 0;
  }
  static bool Is_Backup(const std::string& file) {
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".bak") == 0;
  }

  std::vector<std::string> Words_With(const std::string& word, const std::string& by) const {
    std::vector<std::string> argv = job_.argv;
    std::replace(argv.begin() + 1, argv.end(), word, by);
    return argv;
  }

  // One row: the change made to the folder the first run left (it gives
  // the files it made the row for), the run, and what it must leave.
  template <class Change>
  void Row(Change change, const std::vector<std::string>& argv = {}, const std::string& named = "",
           const std::string& said = "") {
    const fs::path dir = root_ / "row";
    Copy_Folder(root_ / "done", dir);
    const std::vector<std::string> kept = change(dir);
    const auto before = Contents(dir);
    std::string screen;
    const int status = Run(dir, argv.empty() ? job_.argv : argv, screen);
    const auto after = Contents(dir);
    EXPECT_NE(status, 0) << screen;
    for (const std::string& n : kept) {
      EXPECT_NE(screen.find(n.substr(n.rfind('/') + 1)), std::string::npos) << n << " is not named:\n"
                                                                            << screen;
      EXPECT_EQ(Entry(after, n), Entry(before, n)) << n;
    }
    if (!named.empty()) {
      EXPECT_NE(screen.find(named), std::string::npos) << named << " is not named:\n" << screen;
    }
    if (!said.empty()) {
      EXPECT_NE(screen.find(said), std::string::npos) << screen;
    }
    for (const std::string& in : job_.inputs)
      EXPECT_EQ(Entry(after, in), Entry(before, in)) << in << " changed";
    for (const auto& [name, what] : after) {
      const auto was = before.find(name);
      if (was != before.end() && was->second == what) continue;
      EXPECT_TRUE(std::count(outputs_.begin(), outputs_.end(), name) ||
                  std::any_of(outputs_.begin(), outputs_.end(),
                              [&name = name](const std::string& o) { return name.rfind(o + "/", 0) == 0; }))
          << name << " changed, and is no output of the job";
    }
    for (const auto& [name, what] : before) EXPECT_TRUE(after.count(name)) << name << " removed";
  }
};

void Expect_Table(const Job& job) {
  Table t(job);
  t.Run_As_It_Comes();
  if (::testing::Test::HasFatalFailure()) return;
  t.Outputs_As_Links_To_Inputs();
  t.Inputs_Named_As_Outputs();
  t.Outputs_As_One_File();
  t.Outputs_Unwritable();
  t.Backups_Replace_Nothing();
  t.Inputs_Failing_Their_Reads();
}

}  // namespace

// A flat pattern of the laminar refinement, the observations its example
// makes by a first run.
std::string Flat_Pattern() {
  std::string text = "! a flat pattern\n";
  for (int k = 0; k <= 533; ++k)
    text += records::Formatted_Text("(f10.4,f15.2,f13.4)", {15.0 + 0.03 * k, 100.0, 10.0}) + "\n";
  return text;
}

// The jobs of the table: every program, its example's files and the
// files it reads.
std::vector<Job> Jobs() {
  return {
      Job{.name = "qd2k_powder",
          .argv = {"qd2k/qd2k", "pbso4"},
          .copies = {"examples/pbso4/pbso4.pcr", "examples/pbso4/neutron.dat"},
          .inputs = {"pbso4.pcr", "neutron.dat"},
          .named = {{"neutron.dat", "pbso4.pcr", "neutron.dat"}}},
      Job{.name = "qd2k_single_crystal",
          .argv = {"qd2k/qd2k", "pbso4_sxtal"},
          .copies = {"examples/pbso4_sxtal/pbso4_sxtal.pcr", "examples/pbso4_sxtal/pbso4_sxtal.int"},
          .inputs = {"pbso4_sxtal.pcr", "pbso4_sxtal.int"}},
      Job{.name = "qd2k_resolution",
          .argv = {"qd2k/qd2k", "pbso4"},
          .copies = {"examples/pbso4_resolution/pbso4.pcr", "examples/pbso4_resolution/neutron_res.dat",
                     "examples/pbso4_resolution/instrument.irf"},
          // One cycle: every file of the microstructure is written.
          .edits = {{"pbso4.pcr", " 15  0.01", "  1  0.01"}},
          .inputs = {"pbso4.pcr", "neutron_res.dat", "instrument.irf"},
          .named = {{"neutron_res.dat", "pbso4.pcr", "neutron_res.dat"},
                    {"instrument.irf", "pbso4.pcr", "instrument.irf"}}},
      Job{.name = "qd2k_laue",
          .argv = {"qd2k/qd2k", "pbso4_laue"},
          .copies = {"examples/pbso4_laue/pbso4_laue.pcr", "examples/pbso4_laue/laue_a.hkl",
                     "examples/pbso4_laue/laue_b.hkl"},
          .inputs = {"pbso4_laue.pcr", "laue_a.hkl", "laue_b.hkl"},
          .named = {{"laue_a.hkl", "pbso4_laue.pcr", "laue_a.hkl"},
                    {"laue_b.hkl", "pbso4_laue.pcr", "laue_b.hkl"}}},
      Job{.name = "qd2k_domains",
          .argv = {"qd2k/qd2k", "afm_domains"},
          .copies = {"examples/afm_domains_sxtal/afm_domains.pcr",
                     "examples/afm_domains_sxtal/afm_domains.int"},
          .inputs = {"afm_domains.pcr", "afm_domains.int"}},
      // Three temperatures of two cycles: every file of the search is written.
      Job{.name = "qd2k_annealing",
          .argv = {"qd2k/qd2k", "pbso4_anneal"},
          .copies = {"examples/pbso4_anneal/pbso4_anneal.pcr", "examples/pbso4_anneal/pbso4_anneal.int"},
          .edits = {{"pbso4_anneal.pcr", "      120        3", "        3        3"},
                    {"pbso4_anneal.pcr", "      40       3", "       4       3"}},
          .inputs = {"pbso4_anneal.pcr", "pbso4_anneal.int"}},
      Job{.name = "importa",
          .argv = {"importa/importa", "titania.buf"},
          .copies = {"examples/importa/titania.buf", "examples/importa/TiO2_rutile.cif",
                     "examples/importa/TiO2_anatase.cif"},
          .inputs = {"titania.buf", "TiO2_rutile.cif", "TiO2_anatase.cif"},
          .named = {{"TiO2_rutile.cif", "titania.buf", "TiO2_rutile.cif"},
                    {"TiO2_anatase.cif", "titania.buf", "TiO2_anatase.cif"}}},
      Job{.name = "runfetch",
          .argv = {"runfetch/runfetch", "-fil", "run_alder"},
          .copies = {"examples/runfetch/run_alder", "examples/runfetch/data/000501>data/000501",
                     "examples/runfetch/data/000502>data/000502",
                     "examples/runfetch/data/000503>data/000503"},
          .inputs = {"run_alder", "data/000501", "data/000502", "data/000503"},
          .named = {{"run_alder", "", "run_alder"}}},
      Job{.name = "nanopair_fit",
          .argv = {"nanopair/nanopair", "ni_fit"},
          .copies = {"examples/nanopair_refine/ni_fit.vdf", "examples/nanopair_refine/ni_gr.dat"},
          .inputs = {"ni_fit.vdf", "ni_gr.dat"},
          .named = {{"ni_gr.dat", "ni_fit.vdf", "ni_gr.dat"}}},
      Job{.name = "nanopair_calculation",
          .argv = {"nanopair/nanopair", "ni", "calcp"},
          .copies = {"examples/nanopair_ni/ni.vdf"},
          .inputs = {"ni.vdf"}},
      Job{.name = "laminar_refinement",
          .argv = {"laminar/laminar", "zns_refine.lmnr"},
          .copies = {"examples/laminar_refine/zns_refine.lmnr"},
          .made = {{"zns_fault10.xys", Flat_Pattern()}},
          .edits = {{"zns_refine.lmnr", "MAXFUN  80", "MAXFUN  1"}},
          .inputs = {"zns_refine.lmnr", "zns_fault10.xys"},
          .named = {{"zns_fault10.xys", "zns_refine.lmnr", "zns_fault10.xys", 20}},
          .environment = {{"QUANDREL", QS_SOURCE_DIR "/data"}}},
      Job{.name = "laminar_powder",
          .argv = {"laminar/laminar", "zns_powder.lmnr"},
          .copies = {"examples/laminar_zns/zns_powder.lmnr"},
          .inputs = {"zns_powder.lmnr"},
          .environment = {{"QUANDREL", QS_SOURCE_DIR "/data"}, {"LAMINAR_SEED", "90"}}},
      Job{.name = "thermion",
          .argv = {"thermion/thermion", "pbso4"},
          .copies = {"examples/pbso4_thermion/pbso4.vdf", "examples/pbso4_thermion/pbso4.hkl"},
          // Three temperatures of four cycles: every file of the solution is written.
          .edits = {{"pbso4.vdf", "TemParM  20.0  0.9  120", "TemParM  20.0  0.9  3"},
                    {"pbso4.vdf", "Algor_T  0  1  40  3", "Algor_T  0  1  4  3"}},
          .inputs = {"pbso4.vdf", "pbso4.hkl"},
          .named = {{"pbso4.hkl", "pbso4.vdf", "pbso4.hkl"}}},
      Job{.name = "densyn",
          .argv = {"densyn/densyn", "pbso4"},
          .copies = {"maps/calculator/tests/data/pbso4.fou"},
          .made = {{"pbso4.inp",
                    "titl PbSO4\ncell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\nfour fobs\nfile fou "
                    "pbso4.fou\nend\n"}},
          .inputs = {"pbso4.inp", "pbso4.fou"},
          .named = {{"pbso4.fou", "pbso4.inp", "pbso4.fou"}}},
      Job{.name = "valenz",
          .argv = {"valenz/valenz", "rutile"},
          .copies = {"examples/valenz/rutile.vdf"},
          .inputs = {"rutile.vdf"}},
      Job{.name = "redux",
          .argv = {"redux/redux", "thpp"},
          .copies = {"examples/redux/thpp.red", "examples/redux/thpp.hkl"},
          .inputs = {"thpp.red", "thpp.hkl"},
          .named = {{"thpp.hkl", "thpp.red", "thpp.hkl"}}},
      Job{.name = "modalis",
          .argv = {"modalis/modalis", "mno"},
          .copies = {"examples/modalis/mno.smb"},
          .inputs = {"mno.smb"}},
      Job{.name = "wavefind",
          .argv = {"wavefind/wavefind", "satellites"},
          .copies = {"examples/wavefind/satellites.sat"},
          .inputs = {"satellites.sat"}},
      Job{.name = "rigidize",
          .argv = {"rigidize/rigidize", "caffeine.vdf"},
          .copies = {"examples/rigidize/caffeine.vdf"},
          .inputs = {"caffeine.vdf"},
          .named = {{"caffeine.vdf", "", "caffeine.vdf"}}},
      // The answers of its keyboard are no file it reads.
      Job{.name = "sigilor",
          .argv = {"sigilor/sigilor"},
          .copies = {},
          .environment = {{"QUANDREL", QS_SOURCE_DIR "/data"}},
          .keyboard = "examples/sigilor/keys.txt"},
  };
}

class RunFiles : public ::testing::TestWithParam<Job> {};

TEST_P(RunFiles, OfTheJob) { Expect_Table(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Every, RunFiles, ::testing::ValuesIn(Jobs()),
                         [](const ::testing::TestParamInfo<Job>& row) { return row.param.name; });

namespace {

// One run of a program in a folder made for it, and what must come of it.
struct Case {
  std::string what;
  std::vector<std::string> argv;  // argv[0] the program's path
  std::vector<std::string> copies;
  std::function<void(const fs::path&)> make = [](const fs::path&) {};  // the folder's own files and links
  std::vector<std::string> kept = {};                                  // files that keep what they were
  std::vector<std::string> shown = {};                                 // texts the screen holds
  std::vector<std::string> absent = {};                                // files the run does not leave
  bool fails = true;                                                   // a status other than 0
  std::vector<std::pair<const char*, std::string>> environment = {};
  std::string keyboard = "/dev/null";  // the answers, a file of the folder
};

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

void Edit(const fs::path& file, const std::string& text, const std::string& by) {
  Replace_Text(file, text, by);
}

std::string Program(const std::string& name) { return (Programs / name / name).string(); }

// The folder each case runs in.
fs::path Case_Folder() {
  return fs::temp_directory_path() / ("qs-run-files-cases-" + std::to_string(::getpid()));
}

void Expect_Cases(const std::vector<Case>& cases) {
  const fs::path dir = Case_Folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    for (const std::string& f : c.copies) {
      const std::size_t gt = f.find('>');
      const fs::path to = dir /
                          (gt == std::string::npos ? fs::path(f).filename().string() : f.substr(gt + 1));
      fs::create_directories(to.parent_path());
      fs::copy(Source / f.substr(0, gt), to);
    }
    c.make(dir);
    const auto before = Contents(dir);
    std::vector<std::unique_ptr<fixture::Scoped_Variable>> set;
    for (const auto& [name, value] : c.environment)
      set.push_back(std::make_unique<fixture::Scoped_Variable>(name, value.c_str()));
    const fs::path out = dir.string() + ".screen";
    const std::string keys = c.keyboard == "/dev/null" ? c.keyboard : (dir / c.keyboard).string();
    const int st = fixture::Spawn_In(dir, c.argv, keys, out.string());
    const std::string screen = Bytes(out);
    const int status = st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (c.fails)
      EXPECT_NE(status, 0) << screen;
    else
      EXPECT_EQ(status, 0) << screen;
    EXPECT_GE(status, 0) << "no exit";
    const auto after = Contents(dir);
    for (const std::string& k : c.kept) EXPECT_EQ(Entry(after, k), Entry(before, k)) << k << " changed";
    for (const std::string& s : c.shown) EXPECT_NE(screen.find(s), std::string::npos) << s << ":\n" << screen;
    for (const std::string& a : c.absent) EXPECT_EQ(Entry(after, a), "(none)") << a << " left";
    for (const auto& [name, what] : after)
      EXPECT_EQ(records::Output_Of_Temporary(fs::path(name).filename().string()), "") << name << " left";
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  fs::remove(dir.string() + ".screen");
}

const std::string Rutile = "examples/importa/TiO2_rutile.cif", Anatase = "examples/importa/TiO2_anatase.cif",
                  Buffer = "examples/importa/titania.buf";

}  // namespace

// An output that is an input under another name is refused and leaves it.
TEST(RunFilesCases, AnOutputThatIsAnInputLeavesIt) {
  const std::string nanopair = Program("nanopair"), laminar = Program("laminar");
  Expect_Cases({
      {"qd2k's profile a link to its control file",
       {Program("qd2k"), "pbso4"},
       {"examples/pbso4/pbso4.pcr", "examples/pbso4/neutron.dat"},
       [](const fs::path& d) { fs::create_symlink("pbso4.pcr", d / "pbso4.prf"); },
       {"pbso4.pcr", "pbso4.prf"},
       {"The file pbso4.prf could not be written", "pbso4.pcr is kept as it was"}},
      {"importa's control file a link to a CIF of its list",
       {Program("importa"), "titania.buf"},
       {Buffer, Rutile, Anatase},
       [](const fs::path& d) { fs::create_symlink("TiO2_anatase.cif", d / "titania.pcr"); },
       {"TiO2_anatase.cif", "titania.pcr"},
       {"it is also the input"},
       {"TiO2_anatase.cif.bak", "titania.pcr.bak"}},
      {"a CIF of importa's list named as its control file",
       {Program("importa"), "titania.buf"},
       {Buffer, Rutile + ">titania.pcr", Anatase},
       [](const fs::path& d) { Edit(d / "titania.buf", "TiO2_rutile.cif", "titania.pcr"); },
       {"titania.pcr"},
       {"it is also the input"},
       {"titania.pcr.bak"}},
      {"nanopair's refined job a link to its G(r)",
       {nanopair, "ni_fit"},
       {"examples/nanopair_refine/ni_fit.vdf", "examples/nanopair_refine/ni_gr.dat"},
       [](const fs::path& d) { fs::create_symlink("ni_gr.dat", d / "ni_fit_new.vdf"); },
       {"ni_gr.dat", "ni_fit_new.vdf"},
       {"ni_fit_new.vdf"}},
      {"laminar's refined input a link to its pattern",
       {laminar, "zns_refine.lmnr"},
       {"examples/laminar_refine/zns_refine.lmnr"},
       [](const fs::path& d) {
         Write(d / "zns_fault10.xys", Flat_Pattern());
         Edit(d / "zns_refine.lmnr", "MAXFUN  80", "MAXFUN  1");
         fs::create_symlink("zns_fault10.xys", d / "zns_refine_new.lmnr");
       },
       {"zns_fault10.xys", "zns_refine_new.lmnr"},
       {"zns_refine_new.lmnr"},
       {},
       true,
       {{"QUANDREL", std::string(QS_SOURCE_DIR) + "/data"}}},
  });
}

// An input named as an output, in any spelling of its name, is read as
// an input and not overwritten; a name that stays in the working folder
// through "sub/.." is in it.
TEST(RunFilesCases, AnInputNamedAsAnOutputIsNotOverwritten) {
  std::vector<Case> cases;
  for (const std::string spelled : {"ni_0001.xys", "./ni_0001.xys", "sub/../runfetch.log"}) {
    const std::string named = spelled.substr(spelled.rfind('/') + 1);
    cases.push_back(
        {"runfetch -fil " + spelled,
         {Program("runfetch"), "-fil", spelled},
         {"examples/runfetch/run_alder>" + named, "examples/runfetch/data/000501>data/000501",
          "examples/runfetch/data/000502>data/000502", "examples/runfetch/data/000503>data/000503"},
         [](const fs::path& d) { fs::create_directories(d / "data"); },
         {named},
         {"it is also the input"}});
  }
  for (const std::string spelled : {"ni_fit_new.vdf", "./ni_fit_new.vdf"})
    cases.push_back(
        {"nanopair's PDFGETFILE " + spelled,
         {Program("nanopair"), "ni_fit"},
         {"examples/nanopair_refine/ni_fit.vdf", "examples/nanopair_refine/ni_gr.dat>ni_fit_new.vdf"},
         [spelled](const fs::path& d) {
           Edit(d / "ni_fit.vdf", "PDFGETFILE ni_gr.dat", "PDFGETFILE " + spelled);
         },
         {"ni_fit_new.vdf"},
         {"it is also the input"}});
  cases.push_back(
      {"thermion's HKL-OBS sub/../pbso4.out",
       {Program("thermion"), "pbso4"},
       {"examples/pbso4_thermion/pbso4.vdf", "examples/pbso4_thermion/pbso4.hkl>pbso4.out"},
       [](const fs::path& d) { Edit(d / "pbso4.vdf", "HKL-OBS  pbso4.hkl", "HKL-OBS  sub/../pbso4.out"); },
       {"pbso4.out"},
       {"it is also the output pbso4.out of this run"}});
  for (const std::string spelled : {"out.svg", "./out.svg", "sub/../out.svg"})
    cases.push_back({"the plotter's picture " + spelled + " of the profile out.svg",
                     {QS_PLOTTER_EXPORT, "out.svg", spelled},
                     {"examples/plotter/pbso4.prf>out.svg"},
                     [](const fs::path&) {},
                     {"out.svg"},
                     {"out.svg could not be written"}});
  Expect_Cases(cases);
}

// A user's hidden files beside the outputs are not temporaries of the
// suite, whatever their names, and stay.
TEST(RunFilesCases, AUsersHiddenFilesStay) {
  Expect_Cases({{"qd2k beside .pbso4.pcr.backup and .pbso4.out.before",
                 {Program("qd2k"), "pbso4"},
                 {"examples/pbso4/pbso4.pcr", "examples/pbso4/neutron.dat"},
                 [](const fs::path& d) {
                   Write(d / ".pbso4.pcr.backup", "a user's");
                   Write(d / ".pbso4.out.before", "a user's");
                 },
                 {".pbso4.pcr.backup", ".pbso4.out.before"},
                 {},
                 {},
                 false}});
}

// Files that cannot be read as data are refused at once, naming them: a
// device, a file of one line of megabytes, a reflection whose index is
// not finite, CIFs that gemmi refuses and a monoclinic cell without beta.
TEST(RunFilesCases, InputsThatAreNoDataAreRefusedNamingThem) {
  const std::string nanopair = Program("nanopair"), importa = Program("importa");
  const std::vector<std::string> fit = {"examples/nanopair_refine/ni_fit.vdf",
                                        "examples/nanopair_refine/ni_gr.dat"};
  std::vector<Case> cases = {
      {"nanopair's G(r) a link to /dev/zero",
       {nanopair, "ni_fit"},
       fit,
       [](const fs::path& d) {
         fs::remove(d / "ni_gr.dat");
         fs::create_symlink("/dev/zero", d / "ni_gr.dat");
       },
       {},
       {"ni_gr.dat: it is no regular file"}},
      {"nanopair's G(r) one line of 8 MB",
       {nanopair, "ni_fit"},
       fit,
       [](const fs::path& d) { Write(d / "ni_gr.dat", std::string(8 << 20, '1')); },
       {},
       {"ni_gr.dat: line 1 is longer than 1048576 characters"}},
  };
  for (const std::string index : {"nan", "inf", "-Infinity"})
    cases.push_back({"densyn's reflection of h " + index,
                     {Program("densyn"), "pbso4"},
                     {"maps/calculator/tests/data/pbso4.fou"},
                     [index](const fs::path& d) {
                       Write(d / "pbso4.inp",
                             "titl PbSO4\ncell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\nfour fobs\n"
                             "file fou pbso4.fou\nend\n");
                       Edit(
                           d / "pbso4.fou", "   0   1   1",
                           std::string(4 - std::min<std::size_t>(index.size(), 3), ' ') + index + "   1   1");
                     },
                     {},
                     {"pbso4.fou, line 3: field 1 of the reflection, '" + index + "', is not a number"}});
  // Each fault of a CIF in importa (its line named) and valenz (file and line).
  const std::vector<std::array<std::string, 3>> faults = {
      {"an unclosed text field", "_symmetry_space_group_name_H-M",
       "_publ_section_comment\n;\nnot closed\n_symmetry_space_group_name_H-M"},
      {"a cell length given twice", "_cell_length_b", "_cell_length_a 9.9\n_cell_length_b"},
      {"a loop header given again", "loop_\n_atom_site_label",
       "loop_\n_atom_site_label\nloop_\n_atom_site_label"},
  };
  for (const auto& [what, text, by] : faults)
    cases.push_back({"importa on a CIF with " + what,
                     {importa, "TiO2_rutile.cif"},
                     {Rutile},
                     [text = text, by = by](const fs::path& d) { Edit(d / "TiO2_rutile.cif", text, by); },
                     {},
                     {"TiO2_rutile.cif, line "}});
  for (const std::string beta : {"", "0"})
    cases.push_back(
        {"importa on paracetamol with beta " + (beta.empty() ? "left out" : beta),
         {importa, "paracetamol.cif"},
         {"programs/importa/tests/data/paracetamol.cif"},
         [beta](const fs::path& d) {
           Edit(d / "paracetamol.cif", "_cell_angle_beta                 115.52(3)",
                beta.empty() ? "" : "_cell_angle_beta 0");
         },
         {},
         {beta.empty() ? "_cell_angle_beta is missing: the cell of the monoclinic group P 1 21/c 1 needs it"
                       : "_cell_angle_beta '0' is no angle"}});
  cases.push_back({"valenz on a CIF whose cell is no cell",
                   {Program("valenz"), "rutile.cif"},
                   {"library/structure_io/tests/data/cif/pmg_rutile.cif>rutile.cif"},
                   [](const fs::path& d) { Edit(d / "rutile.cif", "_cell_length_a", "_cell_length_a -4 #"); },
                   {},
                   {"rutile.cif, line "}});
  Expect_Cases(cases);
}

// The answers a console program reads from its keyboard, and the database
// its dialogue reads, failing their reads: the run stops naming the file,
// never taking the failure for the end of the answers.
TEST(RunFilesCases, AnswersAndDatabasesFailingTheirReadsStopTheRun) {
  const auto failing = [](const std::string& file, int from) {
    return std::vector<std::pair<const char*, std::string>>{
        {"QS_READ_FAULT", (Case_Folder() / file).string() + "@" + std::to_string(from)},
        {"LD_PRELOAD", QS_READ_FAULT_LIBRARY}};
  };
  const auto answers = [](const std::string& text) {
    return [text](const fs::path& d) { Write(d / "answers.txt", text); };
  };
  std::vector<Case> cases = {
      {"qd2k asking for its job",
       {Program("qd2k")},
       {"examples/pbso4/pbso4.pcr", "examples/pbso4/neutron.dat"},
       answers("pbso4\n"),
       {"pbso4.pcr"},
       {"answers.txt", "could not be read"},
       {"pbso4.out", "pbso4.sum"},
       true,
       failing("answers.txt", 0),
       "answers.txt"},
  };
  // gmodalis' dialogue, where the windowed programs are built.
  if (fs::exists(Program("gmodalis"))) {
    const std::string dialogue = "P -1\n0.5 0 0\nFI\n\n";
    cases.push_back({"gmodalis' dialogue reading its answers",
                     {Program("gmodalis"), "-dialogue"},
                     {"data/PIR_data.txt"},
                     answers(dialogue),
                     {},
                     {"answers.txt", "could not be read"},
                     {"smb_file.smb"},
                     true,
                     failing("answers.txt", 0),
                     "answers.txt"});
    auto database = failing("PIR_data.txt",
                            static_cast<int>(fs::file_size(Source / "data/PIR_data.txt") / 2));
    database.emplace_back("QUANDREL", Case_Folder().string());
    cases.push_back({"gmodalis' dialogue reading its database",
                     {Program("gmodalis"), "-dialogue"},
                     {"data/PIR_data.txt"},
                     answers(dialogue),
                     {},
                     {"PIR_data.txt", "could not be read"},
                     {"smb_file.smb"},
                     true,
                     database,
                     "answers.txt"});
  }
  Expect_Cases(cases);
}
