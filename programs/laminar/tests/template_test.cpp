// The input template of a CIF (python3-pyobjcryst's wurtzite ZnS and
// graphite): laminar writes it, it reads back as the slabs of the cell
// stacked with probability 1, and, its occupancies filled in, the unfaulted
// template gives the crystal's powder pattern (python3-cctbx). Bad
// arguments and unreadable CIFs stop the run with a message and no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/kernel/kernel.hpp"
#include "laminar/powder/powder.hpp"
#include "laminar/run/run.hpp"
#include "laminar/template/template.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "wurtzite_oracle.hpp"

namespace {

namespace fs = std::filesystem;
namespace li = laminar::input;
namespace lk = laminar::kernel;

class Template_Test : public fixture::Program_Test {
 protected:
  Template_Test() : Program_Test(QS_PROGRAM_PATH, std::string(QS_TEST_DATA) + "/cif") {}
};

TEST_F(Template_Test, CifsGiveTemplatesThatReadBack) {
  struct Case {
    std::string cif;
    int n;
    std::string t;
    std::vector<int> atoms;           // per layer
    std::vector<std::string> names;   // of layer 1
    std::array<double, 3> forward{};  // stacking vector of layer 1 to the next
  };
  const std::vector<Case> cases = {
      {"ZnS_wurtzite", 2, "0.5", {2, 2}, {"Zn", "S"}, {1.0 / 3.0, -1.0 / 3.0, 0.5}},
      {"C_graphite_hex", 2, "0.5", {2, 2}, {"C", "C"}, {1.0 / 3.0, -1.0 / 3.0, 0.5}},
      // Atoms above n t fall into no layer; the single layer follows itself.
      {"ZnS_wurtzite", 1, "0.5", {2}, {"Zn", "S"}, {0.0, 0.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cif + " " + std::to_string(c.n));
    std::string screen;
    ASSERT_EQ(Run({c.cif + ".cif", std::to_string(c.n), c.t}, screen), 0) << screen;
    EXPECT_NE(screen.find(" => Laminar input file is written: " + c.cif + ".lmnr"), std::string::npos)
        << screen;
    lk::Reset_Model();
    ASSERT_TRUE(li::Read_Lmnr_File((dir / (c.cif + ".lmnr")).string())) << li::Err_Lmnr_Mess;
    fs::remove(dir / (c.cif + ".lmnr"));
    const auto& L = li::model.layer;
    ASSERT_EQ(L.n_layers, c.n);
    for (int j = 0; j < c.n; ++j) {
      EXPECT_EQ(L.layer_n_atoms[j], c.atoms[j]) << j;
      EXPECT_EQ(L.layer_equiv[j], j + 1);
      for (int a = 0; a < c.atoms[j]; ++a) EXPECT_EQ(L.Occ[j][a], 0.0);
      EXPECT_EQ(li::model.stacking.alpha[j][(j + 1) % c.n], 1.0);
    }
    for (std::size_t a = 0; a < c.names.size(); ++a)
      EXPECT_EQ(L.atom_name[0][a].substr(0, c.names[a].size()), c.names[a]);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(li::model.stacking.R_ij[0][1 % c.n][d], c.forward[d], 1e-4) << d;
    EXPECT_EQ(li::model.run_mode, li::SIMULATION);
    EXPECT_EQ(li::model.calc_kind, li::POWDER);
  }
}

// A CIF named with a folder, dotted or relative: read as a CIF (the
// extension is the file name's own), the template written in the working
// folder after the CIF's name.
TEST_F(Template_Test, CifsInOtherFoldersAreCifs) {
  fs::create_directories(dir / "sub.d");
  fs::create_directories(dir / "sub");
  fs::create_directories(dir / "work");
  fs::copy_file(dir / "ZnS_wurtzite.cif", dir / "sub.d" / "zns.cif");
  fs::copy_file(dir / "ZnS_wurtzite.cif", dir / "sub" / "zns.v2.cif");
  struct Case {
    std::string cif, written;
    fs::path folder;  // the working folder, under dir
  };
  for (const Case& c : {Case{"sub.d/zns.cif", "zns.lmnr", ""}, Case{"./sub/zns.v2.cif", "zns.v2.lmnr", ""},
                        Case{"../ZnS_wurtzite.cif", "ZnS_wurtzite.lmnr", "work"}}) {
    SCOPED_TRACE(c.cif);
    std::string screen;
    ASSERT_EQ(fixture::Run_Program(dir / c.folder, {program, c.cif, "2", "0.5"}, screen), 0) << screen;
    EXPECT_NE(screen.find(" => Laminar input file is written: " + c.written), std::string::npos) << screen;
    ASSERT_TRUE(li::Read_Lmnr_File((dir / c.folder / c.written).string())) << li::Err_Lmnr_Mess;
    EXPECT_EQ(li::model.layer.n_layers, 2);
  }
}

TEST_F(Template_Test, BadArgumentsAndCifsWriteNoTemplate) {
  std::ofstream(dir / "garbage.cif") << "this is no structure\n";
  std::ofstream(dir / "comma.cif") << "data_x\n_cell_length_a 3.8\n_cell_length_b 3.8\n_cell_length_c 6.2\n"
                                      "_cell_angle_gamma 120\n_symmetry_space_group_name_H-M 'P 63 m c'\n"
                                      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                      "_atom_site_fract_z\nZn 0,3333 0.6667 0.0\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"ZnS_wurtzite.cif"}, "needs the number of layers and the thickness"},
      {{"ZnS_wurtzite.cif", "2", "half"}, "needs the number of layers and the thickness"},
      // A thickness or count not wholly a number is no 0 and no first digits.
      {{"ZnS_wurtzite.cif", "2", "0,5"}, "needs the number of layers and the thickness"},
      {{"ZnS_wurtzite.cif", "2", "nan"}, "needs the number of layers and the thickness"},
      {{"ZnS_wurtzite.cif", "2,5", "0.5"}, "needs the number of layers and the thickness"},
      {{"ZnS_wurtzite.cif", "21", "0.05"}, "The number of layers must be 1 to 20, not 21"},
      {{"ZnS_wurtzite.cif", "2", "-0.5"}, "The thickness of a layer must be positive"},
      {{"ZnS_wurtzite.cif", "4", "0.2"}, "Layer 4 of the template holds no atom"},
      {{"none.cif", "2", "0.5"}, "The CIF file none.cif does not exist"},
      {{"garbage.cif", "2", "0.5"}, "The CIF file garbage.cif"},
      // The reader's reason follows the file's name on one line, its arrow
      // left out.
      {{"comma.cif", "2", "0.5"},
       " => The CIF file comma.cif cannot be read: line 12: the value 0,3333 of _atom_site_fract_x (atom Zn) "
       "is not a number: no template is written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string screen;
    EXPECT_EQ(Run(c.args, screen), 1) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(dir / "ZnS_wurtzite.lmnr"));
    EXPECT_FALSE(fs::exists(dir / "garbage.lmnr"));
    EXPECT_FALSE(fs::exists(dir / "comma.lmnr"));
  }
}

// The template's lines with every occupancy 1, the tests' broadening and
// the oracle's range.
std::vector<std::string> Filled_Template(const std::string& cif) {
  std::string message;
  EXPECT_TRUE(laminar::input_template::Build_Model_From_Cif(cif, 2, 0.5f, message)) << message;
  li::Copy_Model_To_Kernel();
  const std::string name = "l3_template_" + std::to_string(getpid()) + ".txt";
  EXPECT_EQ(records::Open(35, name, {records::Open_Status::Replace, records::Open_Action::Write}),
            records::Ok);
  EXPECT_TRUE(li::Write_Lmnr_File(35));
  records::Close(35);
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(" Atom ", 0) == 0) l = l.substr(0, l.size() - 7) + "1.00000";
    if (l.rfind(" Pseudo-Voigt", 0) == 0) l = "PSEUDO-VOIGT  0.01 -0.005 0.005 0.01 100000 100000";
    if (l.rfind("POWDER", 0) == 0) l = "POWDER 20 100 0.01";
    lines.push_back(l);
  }
  std::remove(name.c_str());
  return lines;
}

// The unfaulted spectrum of a CIF's filled template, set up afresh.
std::vector<double> Unfaulted_Spectrum(const std::string& cif) {
  const std::vector<std::string> lines = Filled_Template(std::string(QS_TEST_DATA) + "/cif/" + cif + ".cif");
  lk::Reset_Model();
  lk::sfc_name = std::string(QS_SOURCE_DIR) + "/data/data.sfc";
  bool prepared = false;
  if (!li::Read_Lmnr_Lines(lines) || !laminar::run::Set_Up_Kernel("template.lmnr", -1, prepared) || !prepared)
    return {};
  for (auto& row : lk::stacking.phase_damping) row.fill(0.9999);
  if (!laminar::powder::GETSPC(lk::AGLQ16)) return {};
  return {laminar::powder::spectrum.begin(), laminar::powder::spectrum.begin() + lk::calculation.n_points};
}

// A second model set up in one process gives the pattern it gives alone.
TEST(Template, SecondSetUpGivesThePatternOfAFreshOne) {
  const std::vector<double> alone = Unfaulted_Spectrum("C_graphite_hex");
  ASSERT_FALSE(Unfaulted_Spectrum("ZnS_wurtzite").empty());
  const std::vector<double> after = Unfaulted_Spectrum("C_graphite_hex");
  ASSERT_EQ(after.size(), alone.size());
  ASSERT_FALSE(alone.empty());
  double worst = 0.0, top = *std::max_element(alone.begin(), alone.end());
  for (std::size_t i = 0; i < alone.size(); ++i) worst = std::max(worst, std::fabs(after[i] - alone[i]));
  EXPECT_LE(worst, 1e-9 * top) << "largest difference " << worst << " of " << top;
}

TEST(Template, UnfaultedTemplatesGiveTheCrystalsPatterns) {
  struct Case {
    std::string cif, oracle;
    std::size_t min_peaks;
  };
  const std::vector<Case> cases = {
      {"ZnS_wurtzite", "wurtzite_powder.txt", 15},
      // Set up after wurtzite: a second model of one process.
      {"C_graphite_hex", "graphite_powder.txt", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cif);
    const zns::Oracle o = zns::Read_Oracle(c.oracle).at("xray");
    ASSERT_FALSE(Unfaulted_Spectrum(c.cif).empty());
    // Every reflection of the crystal is a Bragg position of the template
    // (l of the whole cell); the kernel lists the extinct ones too, and the
    // peak areas show they stay empty.
    std::set<long> kernel_positions, crystal_positions;
    for (const auto& r : laminar::powder::reflections)
      if (r.two_theta >= 20.0f && r.two_theta <= 100.0f)
        kernel_positions.insert(std::lround(r.two_theta * 1000.0));
    for (double t : o.all) crystal_positions.insert(std::lround(t * 1000.0));
    EXPECT_TRUE(std::includes(kernel_positions.begin(), kernel_positions.end(), crystal_positions.begin(),
                              crystal_positions.end()));
    const std::vector<double> ratios = zns::Peak_Area_Ratios(o, lk::calculation.n_points);
    ASSERT_GE(ratios.size(), c.min_peaks);
    for (std::size_t j = 0; j < ratios.size(); ++j) EXPECT_NEAR(ratios[j], 1.0, 0.01) << "peak " << j;
  }
}

}  // namespace
