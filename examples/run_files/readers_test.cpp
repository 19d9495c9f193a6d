// Every reader of a user's file that the programs call takes a read the
// system fails for what it is, never for the end of the file: each is given
// a file whose first read fails with an input/output error (a link to the
// test process's own memory, which the system refuses to read from byte
// 0) and must tell the run's stop of failed reads of it, naming the file
// and the reason, and must not give the reading as done. A reader that
// reads through the records tells the stop at the read itself; one that
// reads a whole text says the reason in its refusal too. The readers of
// the programs' windows that no library gives (a window's own scans) are
// tried through their programs (scripts/tests/windows_inputs_test.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gmodalis/pir/pir.hpp"
#include "maps/view/view.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "plotter/graphs/gdf.hpp"
#include "plotter/peakfit/irf.hpp"
#include "plotter/peakfit/pik.hpp"
#include "qd/run_state/dimensions.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace {

namespace fs = std::filesystem;

// The failures told to the stop, in order.
std::vector<std::string>& Told() {
  static std::vector<std::string> told;
  return told;
}

void Record_Failure(const std::string& failure) { Told().push_back(failure); }

// One reader: the name of the file it is given (in a folder of its own)
// and its run on that file, true when it gives the reading as done; the
// message it gives back, if any.
struct Reader {
  const char* what;
  const char* file;
  std::function<bool(const fs::path& file, std::string& message)> read;
};

TEST(Readers, EveryReaderTakesAFailedReadForAFailure) {
  const Reader readers[] = {
      {"the plotter's IRF file", "x.irf",
       [](const fs::path& f, std::string& m) { return plotter::peakfit::Read_Fit_IRF_File(f.string(), m); }},
      {"the plotter's peak file", "x.pik",
       [](const fs::path& f, std::string& m) { return plotter::peakfit::Read_Pik_File(f.string(), m); }},
      {"the plotter's generic graph", "x.gdf",
       [](const fs::path& f, std::string& m) { return plotter::graphs::Read_Gdf_File(f.string(), m); }},
      {"the plotter's sequential results", "x.seq",
       [](const fs::path& f, std::string& m) { return plotter::graphs::Read_Seq_File(f.string(), m); }},
      {"mapdens' text map", "x.map",
       [](const fs::path& f, std::string& m) {
         return maps::view::Import_Map_File(f.string(), (f.parent_path() / "x.bin").string(), {}, m);
       }},
      {"gmodalis' irreps database", "PIR_data.txt",
       [](const fs::path& f, std::string& m) {
         const bool read = gmodalis::pir::Read_Data(f.parent_path().string() + "/");
         m = gmodalis::pir::Err_Pir_Mess;
         return read;
       }},
      {"the toolbar's check of a job's data file", "x.pcr",
       [](const fs::path& f, std::string&) {
         // True would say the job needs no data file: the check read it.
         (void)qdtoolbar::toolbar::Control_File_Declares_Data(f.string());
         return false;
       }},
      {"a listing printed", "x.out",
       [](const fs::path& f, std::string&) {
         return graphics::Text_File_To_Pdf(f.string(), (f.parent_path() / "x.pdf").string());
       }},
      {"a structure file", "x.vdf",
       [](const fs::path& f, std::string& m) {
         vdl::cell::Cell_Type cell;
         vdl::symmetry::Space_Group group;
         vdl::atoms::Atom_List atoms;
         vdl::structure_io::Read_Crystal_Structure(f.string(), cell, group, atoms, "vdf");
         m = vdl::structure_io::Err_Formats_Mess;
         return !vdl::structure_io::Err_Formats;
       }},
      {"qd2k's dimension file", "quandrel.dim",
       [](const fs::path& f, std::string&) {
         (void)qd::Read_Dim_File(f.parent_path().string());
         return false;
       }},
  };
  const records::Read_Failure_Stop was = records::Set_Read_Failure_Stop(Record_Failure);
  int folder = 0;
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    const fs::path dir = fs::path(fixture::Scratch_Dir()) / ("reader" + std::to_string(++folder));
    fs::create_directories(dir);
    const fs::path file = dir / r.file;
    fs::create_symlink("/proc/self/mem", file);
    Told().clear();
    std::string message;
    EXPECT_FALSE(r.read(file, message)) << message;
    ASSERT_FALSE(Told().empty()) << "no failed read was told: " << message;
    EXPECT_EQ(Told()[0], file.string() + ": input/output error");
    if (!message.empty()) {
      EXPECT_NE(message.find(r.file), std::string::npos) << message;
    }
    // Nothing is made of a file that was not read.
    for (const char* made : {"x.bin", "x.pdf"}) EXPECT_FALSE(fs::exists(dir / made)) << made;
  }
  records::Set_Read_Failure_Stop(was);
}

}  // namespace
