// Each block Rigidize writes, pasted into a rigid-body phase as a user
// does (the labels renamed into one group, M1, M2, ...), is read by the
// refinement program's control-file reader and placed by its rigid-body
// set-up: the atoms land where the molecule's fractional coordinates put
// them, to the digits the block's columns carry.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "qd/console/output.hpp"
#include "qd/run_job/run_job.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace {

namespace fs = std::filesystem;
namespace msg = vdl::messages;
using Vec = std::array<double, 3>;

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
  const std::size_t at = text.find(key);
  return at == std::string::npos ? text : text.replace(at, key.size(), value);
}

struct Molecule_Case {
  const char* name;
  const char* group;
  const char* cell;
};

struct Block_Case {
  const char* title;
  double tolerance;  // A: what the block's columns carry
};

class Read_Back_Test : public fixture::Program_Test {
 protected:
  Read_Back_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
  fs::path home;
  void SetUp() override {
    Program_Test::SetUp();
    home = fs::current_path();
    fs::current_path(dir);
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
  }
  void TearDown() override {
    records::Close_All();
    qd::Deallocate_Refinement_Arrays();
    fs::current_path(home);
    Program_Test::TearDown();
  }
};

TEST_F(Read_Back_Test, EveryBlockPlacesTheMoleculeWhereItsCoordinatesAre) {
  const std::string template_text = [&] {
    std::ifstream in(dir / "rigid_job_template.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/rigid_body/cimetidine.dat", dir / "job.dat");
  // The Cartesian block gives yc and zc with three decimals (up to 6.4e-4 A
  // here); the angles of the spherical block and the Z-matrix (three
  // decimals of a degree) move the far atoms by about 1e-4 A.
  const std::vector<Block_Case> blocks = {{" => Spherical internal coordinates r,the,phi", 1e-4},
                                          {" => Cartesian internal coordinates xc,yc,zc", 9e-4},
                                          {" => Z-matrix type: distance - bond angle - torsion angle", 2e-4}};
  for (const Molecule_Case& m :
       {Molecule_Case{"caffeine", "R 3 c",
                      "  14.937200  14.937200   6.898000  90.000000  90.000000 120.000000"},
        Molecule_Case{"paracetamol", "P 1 21/c 1",
                      "   7.630000  17.209000   7.371000  90.000000 115.520000  90.000000"}}) {
    const std::string name = m.name;
    SCOPED_TRACE(name);
    std::string screen;
    std::vector<std::string> args(1, name + ".vdf");
    ASSERT_EQ(Run(args, screen), 0) << screen;
    // The molecule's own fractional coordinates, by the block's four-character labels.
    std::map<std::string, Vec> where;
    for (const std::string& l : Lines(dir / (name + ".vdf"))) {
      std::istringstream w(l);
      std::string label, type;
      Vec x{};
      if (l.empty() || l[0] == '!' || !(w >> label >> type >> x[0] >> x[1] >> x[2])) continue;
      if (label == "CELL" || label == "MOLE" || label == "TITLE" || label == "xyz_frame") continue;
      where[(label + "    ").substr(0, 4)] = x;
    }
    const std::vector<std::string> out = Lines(dir / (name + ".tpcr"));
    for (const Block_Case& b : blocks) {
      SCOPED_TRACE(b.title);
      std::size_t at = 0;
      while (at < out.size() && out[at] != b.title) ++at;
      ASSERT_LT(at + 4, out.size());
      std::string atoms;
      std::vector<std::string> labels;
      for (std::size_t line = at + 4; line + 3 < out.size() && out[line].rfind("!", 0) != 0 &&
                                      !out[line].empty() && out[line].rfind(" =>", 0) != 0;
           line += 4) {
        labels.push_back(out[line].substr(0, 4));
        std::string head = out[line];
        head.replace(0, 4, ("M" + std::to_string(labels.size()) + "    ").substr(0, 4));
        atoms += head + "\n" + out[line + 1] + "\n" + out[line + 2] + "\n" + out[line + 3] + "\n";
      }
      ASSERT_EQ(labels.size(), where.size());
      atoms.pop_back();
      std::string pcr = Replaced(template_text, "@NAT@",
                                 records::Formatted_Text("(i4)", {int(labels.size())}));
      pcr = Replaced(pcr, "@GROUP@", m.group);
      pcr = Replaced(pcr, "@CELL@", m.cell);
      pcr = Replaced(pcr, "@ATOMS@", atoms);
      std::ofstream(dir / "job.pcr") << pcr;
      qd::Deallocate_Refinement_Arrays();
      qd::Pcr.File_Names[0] = "job";
      ASSERT_TRUE(qd::run_job::Run_Pcr_Job(0)) << msg::Recorded().screen;
      const auto& cr = qd::Phase(1).Cell.Cr_Orth_cel;
      for (std::size_t a = 0; a < labels.size(); ++a) {
        ASSERT_EQ(where.count(labels[a]), 1u) << labels[a];
        const Vec& x = where[labels[a]];
        Vec d{};
        for (int k = 0; k < 3; ++k) d[k] = qd::Atom_Value(static_cast<int32_t>(a + 1), k + 1) - x[k];
        double s = 0.0;
        for (int r = 0; r < 3; ++r) {
          double c = 0.0;
          for (int k = 0; k < 3; ++k) c += cr[r][k] * d[k];
          s += c * c;
        }
        EXPECT_LT(std::sqrt(s), b.tolerance) << labels[a];
      }
    }
  }
}

}  // namespace
