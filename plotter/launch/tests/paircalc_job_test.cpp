// The pair-distribution job: the panels read back into a structure (last
// line without a line end, keywords in any case, anisotropic lines, the
// panel's limits), the job of the PbSO4 example against its golden copy and
// read back by the library's VDF reader, and the dialog writing the job
// into the working folder.
#include "plotter/launch/paircalc_job.hpp"

#include <cmath>
#include <sstream>

#include "launch_fixture.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"

namespace {

namespace sc = kit::scripted;
namespace launch = plotter::launch;
namespace sio = vdl::structure_io;
using launch_fixture::Bytes;
namespace fs = std::filesystem;
using fs::path;

struct Structure {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
};

TEST(Paircalc_Panels, AtomLinesAreReadWithTheirAnisotropicLines) {
  const std::string cell = "  5.0 5.0 5.0 90 90 90";
  struct Case {
    const char* text;
    int atoms;  // -1: refused
    bool first_aniso;
  };
  const Case cases[] = {
      {"Atom Ni1  NI  0.0 0.0 0.0 0.5 1.0\r\nU_ij    0.01 0.01 0.01 0 0 0\r\nAtom O1 O 0.5 0.5 0.5 0.6 1.0\r\n",
       2, true},
      // The last line without a line end, lower-case and indented keywords,
      // bare line feeds and blank lines.
      {"  atom Ni1 NI 0 0 0 0.5 1\n\n   ATOM O1 O 0.5 0.5 0.5 0.6 1", 2, false},
      // A line that does not begin with the keyword is not an atom.
      {"Ni1 NI 0 0 0 0.5 1\r\nAtom O1 O 0.5 0.5 0.5 0.6 1\r\n", 1, false},
      {"Atom O1 O 0.5 x 0.5 0.6 1\r\n", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Structure s;
    std::string message;
    const bool ok = launch::Panel_To_Structure(cell, "F m -3 m", c.text, s.cell, s.group, s.atoms, message);
    ASSERT_EQ(ok, c.atoms >= 0) << message;
    if (!ok) {
      EXPECT_EQ(message, "Error reading the atoms panel!");
      continue;
    }
    ASSERT_EQ(s.atoms.N_Atoms, c.atoms);
    EXPECT_EQ(s.atoms.Atoms[0].Thermal_Kind == "aniso", c.first_aniso);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[static_cast<std::size_t>(c.atoms - 1)].Coords[0], 0.5f);
  }
  // Bad cell and group texts, and panels past their limits, are refused.
  Structure s;
  std::string message;
  const std::string one = "Atom O1 O 0.5 0.5 0.5 0.6 1\r\n";
  EXPECT_FALSE(launch::Panel_To_Structure("5 5 5 90", "P 1", one, s.cell, s.group, s.atoms, message));
  EXPECT_FALSE(launch::Panel_To_Structure(cell, "Q 9 z", one, s.cell, s.group, s.atoms, message));
  // The cell as written: a decimal comma, a word or a seventh number is
  // named; a plus sign reads.
  for (const auto& [text, refusal] : std::initializer_list<std::pair<const char*, const char*>>{
           {"5,0 5,0 5,0 90 90 90", "'5,0' is written with a decimal comma"},
           {"5 5 5 90 x 90", "field 5 of The cell panel (a b c alpha beta gamma), 'x', is not a number"},
           {"5 5 5 90 90 90 7", "takes 6 values and the line holds more"},
           {"+5 5 5 90 90 +90", ""}}) {
    EXPECT_EQ(launch::Panel_To_Structure(text, "P 1", one, s.cell, s.group, s.atoms, message), !*refusal);
    if (*refusal) {
      EXPECT_NE(message.find(refusal), std::string::npos) << message;
    }
  }
  EXPECT_EQ(s.cell.Cell_Angles[2], 90.0f);
  std::string many;
  for (int i = 0; i < 401; ++i) many += "\n";
  EXPECT_FALSE(launch::Panel_To_Structure(cell, "P 1", many + one, s.cell, s.group, s.atoms, message));
  EXPECT_NE(message.find("400 lines"), std::string::npos);
  EXPECT_FALSE(launch::Panel_To_Structure(cell, "P 1", std::string(8001, ' ') + one, s.cell, s.group, s.atoms,
                                          message));
}

class Paircalc_Job : public launch_fixture::Launch_Test {};

// The example's structure as a job: the lines of the job's table and the
// structure block, against the golden copy, and read back to the same
// cell, group and atoms.
TEST_F(Paircalc_Job, ExampleJobMatchesItsGoldenAndReadsBack) {
  Structure pcr;
  sio::Read_Crystal_Structure((path(QS_EXAMPLES_DIR) / "pbso4/pbso4.pcr").string(), pcr.cell, pcr.group,
                              pcr.atoms, "PCR");
  ASSERT_FALSE(sio::Err_Formats) << sio::Err_Formats_Mess;
  std::string message;
  ASSERT_TRUE(launch::Write_Paircalc_Job("pbso4_job.vdf", launch::Paircalc_Numbers{}, true, nullptr, pcr.cell,
                                         pcr.group, pcr.atoms, message))
      << message;
  const std::string job = Bytes("pbso4_job.vdf");
  const path golden = path(QS_TEST_DATA) / "pbso4_job.vdf";
  if (std::getenv("QS_WRITE_GOLDEN") != nullptr)
    std::ofstream(golden, std::ios::binary)
        << "! Golden copy of the job plotter/launch writes for examples/pbso4/pbso4.pcr (a snapshot)\n"
        << job;
  std::string expected = Bytes(golden);
  expected = expected.substr(expected.find('\n') + 1);
  EXPECT_EQ(job, expected);
  std::vector<std::string> lines;
  std::istringstream in(job);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 15u);
  const std::vector<std::string> head = {"PATTERN_1   1.00",
                                         "Title   VDF-file created by Spectrel-2006:",
                                         "!           Rmin    Rstep     Rmax ",
                                         "PDF_RANGE    0.5000   0.0100  20.0000",
                                         "QMAX    30.0000",
                                         "DAMP     0.0120",
                                         "BROAD    0.0200",
                                         "JOBTYPE Neutrons",
                                         "PHASE_01   1.00"};
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i + 1;
  EXPECT_EQ(lines[9].rfind("!  Automatically generated VDF file", 0), 0u);
  EXPECT_EQ(lines.back(), "DELTAS   0.1000   0.2000");

  Structure back;
  sio::Read_Crystal_Structure("pbso4_job.vdf", back.cell, back.group, back.atoms, "VDF");
  ASSERT_FALSE(sio::Err_Formats) << sio::Err_Formats_Mess;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(back.cell.Cell_Lengths[i], pcr.cell.Cell_Lengths[i], 1e-4);
    EXPECT_NEAR(back.cell.Cell_Angles[i], pcr.cell.Cell_Angles[i], 1e-4);
  }
  EXPECT_EQ(back.group.Group_Number, 62);
  EXPECT_EQ(back.group.HM_Symbol, pcr.group.HM_Symbol);
  ASSERT_EQ(back.atoms.N_Atoms, pcr.atoms.N_Atoms);
  ASSERT_EQ(back.atoms.N_Atoms, 5);
  for (std::size_t i = 0; i < 5; ++i) {
    const auto &a = back.atoms.Atoms[i], &b = pcr.atoms.Atoms[i];
    EXPECT_EQ(a.Label, b.Label);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.Coords[k], b.Coords[k], 1e-5) << a.Label;
    EXPECT_NEAR(a.Biso, b.Biso, 1e-4) << a.Label;
    EXPECT_NEAR(a.Occ, b.Occ, 1e-4) << a.Label;
  }
}

// The dialog: an import fills the panels, Run writes the job into the
// working folder under the bare name typed and asks for the run; the
// next opening shows the structure again, Cancel writes nothing.
TEST_F(Paircalc_Job, DialogImportsAndWritesTheJobInTheWorkingFolder) {
  const std::string pcr = (path(QS_EXAMPLES_DIR) / "pbso4/pbso4.pcr").string();
  sc::Start({sc::Press(1685), sc::Answer_File(pcr), sc::Tick(1701), sc::Type(1707, "elsewhere/pb job.vdf"),
             sc::Press(1708)});
  std::string job;
  bool run = false;
  launch::Prepare_Paircalc_VDF(job, run);
  EXPECT_TRUE(run);
  EXPECT_EQ(job, "pb job.vdf");
  const std::string text = Bytes("pb job.vdf");
  EXPECT_NE(text.find("Title   VDF-file imported from file:" + pcr + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("JOBTYPE X-rays\n"), std::string::npos);
  EXPECT_NE(text.find("Spgr  P n m a"), std::string::npos);
  EXPECT_FALSE(fs::exists("elsewhere"));
  EXPECT_EQ(launch::Paircalc().atoms.N_Atoms, 5);

  // An atoms panel that cannot be read keeps the dialog open; Cancel then
  // leaves without a job.
  sc::Start({sc::Type(1687, "Atom O1 O 0.5 x\r\n"), sc::Press(1706), sc::Answer_Box(kit::Button::OK),
             sc::Press(2)});
  launch::Prepare_Paircalc_VDF(job, run);
  EXPECT_FALSE(run);
  EXPECT_TRUE(job.empty());
  EXPECT_TRUE(Box_Shown("Error reading the atoms panel!"));
}

}  // namespace
