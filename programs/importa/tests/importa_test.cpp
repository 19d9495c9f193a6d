// Importa on real structure files: the control file it writes, read back by
// the refinement program's control-file reader, holds the structures as
// python3-gemmi and python3-cctbx read them (tools/importa/make_fixtures.py);
// the arguments it refuses, the labels of mode F and the phases it cannot
// read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "importa/convert/convert.hpp"
#include "platform/records/testing/size_limit.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Importa_Test : public fixture::Program_Test {
 protected:
  Importa_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
};

bool Near(double a, double b, double tol) { return std::abs(a - b) <= tol * std::max(1.0, std::abs(b)); }

TEST_F(Importa_Test, ControlFileHoldsTheStructuresAsGemmiAndCctbxReadThem) {
  std::ifstream fixture(fs::path(QS_TEST_DATA) / "importa_readings.txt");
  std::vector<std::string> files;
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(fixture, line);) {
    if (line.rfind("file ", 0) == 0) {
      std::istringstream w(line.substr(5));
      std::string name;
      w >> name;
      files.push_back(name);
      lines.emplace_back();
    } else if (!files.empty()) {
      lines.back().push_back(line);
    }
  }
  ASSERT_EQ(files.size(), 8U);
  std::ofstream list(dir / "set.buf");
  for (const std::string& f : files) list << f << "\n";
  list.close();
  std::string screen;
  ASSERT_EQ(Run({"set.buf"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => Phase #  3  file: CaF2_fluorite.cif\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => TOTAL number of phases:   8\n"), std::string::npos);
  std::string error;
  ASSERT_TRUE(editor::document::Open_Document((dir / "set.pcr").string(), error)) << error;
  ASSERT_EQ(qd::Pcr.NPHASE, 8);
  EXPECT_EQ(qd::Pcr.Pcr_Title, "COMM  Phases extracted from file: set.buf");
  std::int32_t atom = 0;
  for (std::size_t j = 1; j <= files.size(); ++j) {
    SCOPED_TRACE(files[j - 1]);
    const auto& ph = qd::Phase(static_cast<std::int32_t>(j));
    std::istringstream c(lines[j - 1][0].substr(5));
    for (std::size_t i = 0; i < 6; ++i) {
      double v = 0;
      c >> v;
      EXPECT_TRUE(Near(qd::Phase_Pat(static_cast<std::int32_t>(j), 1).Cell_Constants[i], v, 1e-5)) << i;
    }
    ASSERT_EQ(static_cast<std::size_t>(ph.Nat), lines[j - 1].size() - 1);
    for (std::size_t k = 1; k < lines[j - 1].size(); ++k) {
      ++atom;
      std::istringstream a(lines[j - 1][k].substr(5));
      std::string label, kind;
      double x, y, z, occ;
      a >> label >> x >> y >> z >> occ >> kind;
      SCOPED_TRACE(label);
      // SHELX labels have no case; cctbx gives them in capitals.
      std::string ours = qd::Atom(atom).Atom_Label;
      for (char& ch : ours) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      for (char& ch : label) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(ours, label);
      EXPECT_TRUE(Near(qd::Atom_Value(atom, qd::At_X), x, 1e-5));
      EXPECT_TRUE(Near(qd::Atom_Value(atom, qd::At_Y), y, 1e-5));
      EXPECT_TRUE(Near(qd::Atom_Value(atom, qd::At_Z), z, 1e-5));
      EXPECT_TRUE(Near(qd::Atom_Value(atom, qd::At_Occ), occ, 2e-4)) << qd::Atom_Value(atom, qd::At_Occ);
      if (kind == "biso") {
        double b = 0;
        a >> b;
        EXPECT_EQ(qd::Atom(atom).N_t, 0);
        EXPECT_TRUE(Near(qd::Atom_Value(atom, qd::At_Biso), b, 2e-3)) << qd::Atom_Value(atom, qd::At_Biso);
      } else {
        EXPECT_EQ(qd::Atom(atom).N_t, 2);
        EXPECT_EQ(qd::Atom_Value(atom, qd::At_Biso), 0.0f);
        for (std::int32_t i = 0; i < 6; ++i) {
          double beta = 0;
          a >> beta;
          EXPECT_NEAR(qd::Atom_Value(atom, qd::At_Beta11 + i), beta, 2e-3 * std::abs(beta) + 6e-6)
              << i;  // five decimals in the file
        }
      }
    }
  }
}

TEST_F(Importa_Test, ArgumentsThatAreRefusedWriteNothing) {
  const struct {
    std::vector<std::string> args;
    const char* screen;
  } cases[] = {
      {{}, " => The program should be invoked with the name of a CIF file or a buffer file!"},
      {{"data.BUF"}, " => The program should be invoked with the name of a CIF file or a buffer file!"},
      {{"TiO2_rutile.cif", "abc"}, " => Bad number for the IRF file !"},
      {{"TiO2_rutile.cif", " "}, " => Bad number for the IRF file !"},
      // Not wholly a number: "4,5" is no 4.
      {{"TiO2_rutile.cif", "4,5"}, " => Bad number for the IRF file !"},
      {{"TiO2_rutile.cif", "4 x"}, " => Bad number for the IRF file !"},
  };
  for (const auto& c : cases) {
    std::string screen;
    EXPECT_EQ(Run(c.args, screen), 1);
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Press <enter> to finish"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "TiO2_rutile.pcr"));
  }
  // With an IRF type and file: no default widths, the resolution file named.
  std::ofstream(dir / "inst.irf") << "! resolution\n";
  std::string screen;
  ASSERT_EQ(Run({"TiO2_rutile.cif", "4", "inst.irf"}, screen), 0) << screen;
  const std::string pcr = Bytes(dir / "TiO2_rutile.pcr");
  EXPECT_EQ(pcr.rfind("COMM  Phases extracted from file: TiO2_rutile\n", 0), 0U) << pcr.substr(0, 200);
  EXPECT_NE(pcr.find("!  Resolution file for Pattern#   1\ninst.irf\n"), std::string::npos);
  EXPECT_EQ(pcr.find("0.004133"), std::string::npos);
  // A CIF in another folder: the control file goes to the working folder.
  fs::create_directories(dir / "in.d");
  fs::copy_file(dir / "TiO2_anatase.cif", dir / "in.d" / "a.b.cif");
  ASSERT_EQ(Run({"in.d/a.b.cif"}, screen), 0) << screen;
  EXPECT_TRUE(fs::exists(dir / "a.b.pcr"));
  EXPECT_NE(Bytes(dir / "a.b.pcr").find("! Files => DAT-file: a.b.dat,  PCR-file: a.b\n"), std::string::npos);
}

TEST_F(Importa_Test, PhasesThatCannotBeReadAreReportedAndTheOthersWritten) {
  std::ofstream(dir / "odd.buf")
      << "TiO2_rutile.cif\n\nnone.cif\ndir.ab/structure\nx.cif2\nTiO2_anatase.cif\n";
  fs::copy_file(dir / "TiO2_rutile.cif", dir / "x.cif2");
  std::string screen;
  ASSERT_EQ(Run({"odd.buf"}, screen), 1) << screen;
  EXPECT_NE(
      screen.find(" => ERROR: 3 of the 6 phases could not be read: their phases in odd.pcr hold no cell"),
      std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" => ERROR: Impossible to detect the type of atoms data"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" => ERROR: The file none.cif cannot be read: no such file or directory"),
            std::string::npos)
      << screen;
  // The phases that failed have no atoms and no group: the file names them
  // for the user to fill in.
  std::istringstream pcr(Bytes(dir / "odd.pcr"));
  std::vector<int> nat;
  for (std::string line; std::getline(pcr, line);)
    if (line.rfind("!Nat Dis Ang", 0) == 0 && std::getline(pcr, line)) nat.push_back(std::stoi(line));
  EXPECT_EQ(nat, (std::vector<int>{2, 0, 0, 0, 2, 2}));
}

TEST_F(Importa_Test, MoreAtomsThanTheControlFileHoldsWriteNoFile) {
  std::ofstream list(dir / "big.buf");
  for (int k = 0; k < 10; ++k) list << "sucrose_p1.res\n";  // 10 x 90 atoms
  list.close();
  std::string screen;
  EXPECT_EQ(Run({"big.buf"}, screen), 1);
  EXPECT_NE(screen.find(" => ERROR: More than 830 atoms in all phases"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(dir / "big.pcr"));
}

TEST_F(Importa_Test, TheControlFileRunsInTheRefinementProgramAsACalculation) {
  std::string screen;
  ASSERT_EQ(Run({"TiO2_rutile.cif"}, screen), 0) << screen;
  // Job 2: the pattern calculated from the phase, no data file needed.
  std::string pcr = Bytes(dir / "TiO2_rutile.pcr");
  const std::size_t head = pcr.find("!Job Npr");
  ASSERT_NE(head, std::string::npos);
  const std::size_t values = pcr.find('\n', head) + 1;
  ASSERT_EQ(pcr.substr(values, 4), "   0");
  pcr.replace(values, 4, "   2");
  std::ofstream(dir / "TiO2_rutile.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(fixture::Run_Program(dir, {QD2K_PATH, "TiO2_rutile"}, screen), 0) << screen;
  EXPECT_TRUE(fs::exists(dir / "TiO2_rutile.prf"));
  EXPECT_NE(Bytes(dir / "TiO2_rutile.out").find(" => Direct cell parameters:    4.5930   4.5930   2.9590"),
            std::string::npos);
}

TEST_F(Importa_Test, NoRunEndsWithAControlFileThatLooksRight) {
  // The structures of a buffer file are found beside it; an old control file
  // is kept.
  fs::create_directories(dir / "in.d");
  fs::copy_file(dir / "TiO2_rutile.cif", dir / "in.d" / "r.cif");
  std::ofstream(dir / "in.d" / "set.buf") << "r.cif\n";
  std::ofstream(dir / "set.pcr") << "refined\n";
  std::string screen;
  ASSERT_EQ(Run({"in.d/set.buf"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => The existing set.pcr is kept as set.pcr.bak"), std::string::npos) << screen;
  EXPECT_EQ(Bytes(dir / "set.pcr.bak"), "refined\n");
  EXPECT_NE(Bytes(dir / "set.pcr").find("4.5930"), std::string::npos);
  // Where the new control file cannot be written whole (files may not grow
  // past 1 kB, the signal ignored as on a full disk), the one there stays
  // with its backup, and the failure says why.
  const std::string kept = Bytes(dir / "set.pcr");
  std::ofstream(dir / "set.pcr.bak") << "first\n";
  fixture::Under_File_Size_Limit(1024, [&] { EXPECT_EQ(Run({"in.d/set.buf"}, screen), 1) << screen; });
  EXPECT_NE(screen.find("Error writing file: set.pcr: file too large"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("is kept as set.pcr.bak"), std::string::npos) << screen;
  EXPECT_TRUE(Bytes(dir / "set.pcr") == kept);
  EXPECT_EQ(Bytes(dir / "set.pcr.bak"), "first\n");
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  // A backup replaces no file: with the user's own set.pcr.bak there, each
  // import keeps the control file it replaces under the next free name, and
  // says which.
  ASSERT_EQ(Run({"in.d/set.buf"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => The existing set.pcr is kept as set.pcr.bak2\n"), std::string::npos) << screen;
  EXPECT_TRUE(Bytes(dir / "set.pcr.bak2") == kept);
  ASSERT_EQ(Run({"in.d/set.buf"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => The existing set.pcr is kept as set.pcr.bak3\n"), std::string::npos) << screen;
  EXPECT_EQ(Bytes(dir / "set.pcr.bak"), "first\n");
  EXPECT_TRUE(Bytes(dir / "set.pcr.bak2") == kept);
  // A structure file that is not there is said so, and nothing is written:
  // the control file of that name and its backups stay as they are.
  const std::string before = Bytes(dir / "set.pcr");
  EXPECT_EQ(Run({"set.cif"}, screen), 1);
  EXPECT_NE(screen.find(" => ERROR: The file set.cif cannot be read: no such file or directory"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" => ERROR: no control file is written"), std::string::npos) << screen;
  EXPECT_TRUE(Bytes(dir / "set.pcr") == before);
  EXPECT_FALSE(fs::exists(dir / "set.pcr.bak4"));
  // A byte-order mark is no part of the first name of a buffer file.
  std::ofstream(dir / "in.d" / "mark.buf") << "\xEF\xBB\xBFr.cif\n";
  ASSERT_EQ(Run({"in.d/mark.buf"}, screen), 0) << screen;
  EXPECT_NE(Bytes(dir / "mark.pcr").find("4.5930"), std::string::npos);

  std::string cif = Bytes(dir / "TiO2_rutile.cif");
  const std::size_t a = cif.find("_cell_length_a");
  ASSERT_NE(a, std::string::npos);
  const std::string rutile = cif;
  cif.erase(a, cif.find('\n', a) - a);
  std::ofstream(dir / "noa.cif") << cif;
  std::ofstream(dir / "empty.buf") << "";
  // A decimal comma makes the length no number; a D exponent is one.
  const std::size_t line_a =
      static_cast<std::size_t>(std::count(rutile.begin(), rutile.begin() + static_cast<long>(a), '\n')) + 1;
  std::string comma = rutile, fortran = rutile;
  comma.replace(comma.find("4.593", a), 5, "4,593");
  fortran.replace(fortran.find("4.593", a), 5, "4.593D0");
  std::ofstream(dir / "comma.cif") << comma;
  std::ofstream(dir / "fortran.cif") << fortran;
  ASSERT_EQ(Run({"fortran.cif"}, screen), 0) << screen;
  EXPECT_NE(Bytes(dir / "fortran.pcr").find("   4.593000   4.593000   2.959000"), std::string::npos);
  const std::string comma_message = " => ERROR: comma.cif, line " + std::to_string(line_a) +
                                    ": the value 4,593 of _cell_length_a is not a number";
  const struct {
    const char* arg;
    const char* screen;
  } cases[] = {
      {"noa.cif", " => ERROR: noa.cif: _cell_length_a is missing: the cell is unknown"},
      {"comma.cif", comma_message.c_str()},
      {"empty.buf",
       " => ERROR: the buffer file empty.buf names no structure file: no control file is written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(Run({c.arg}, screen), 1);
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
  }
  EXPECT_TRUE(fs::exists(dir / "noa.pcr"));
  EXPECT_FALSE(fs::exists(dir / "empty.pcr"));
}

// One block of a CIF fixture and the atoms of its unit cell as gemmi reads
// them (tools/importa/make_round_trip_fixture.py).
struct Round_Trip_Block {
  std::string file, name, setting;
  int number = 0;
  std::vector<std::pair<std::string, std::array<double, 3>>> sites;
};

std::vector<Round_Trip_Block> Round_Trip_Blocks() {
  std::ifstream in(fs::path(QS_TEST_DATA) / "round_trip_sites.txt");
  std::vector<Round_Trip_Block> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    if (line.rfind("block ", 0) == 0) {
      std::string key;
      out.emplace_back();
      w >> key >> out.back().file >> out.back().number >> out.back().name >> out.back().setting;
      continue;
    }
    std::pair<std::string, std::array<double, 3>> site;
    w >> site.first >> site.second[0] >> site.second[1] >> site.second[2];
    out.back().sites.push_back(site);
  }
  return out;
}

// Block number (1-based, a leading data_global not counted) of a CIF.
std::string Cif_Block(const std::string& text, int number) {
  std::istringstream in(text);
  std::string out;
  int at = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("data_", 0) == 0 && line.rfind("data_global", 0) != 0) ++at;
    if (at == number) out += line + "\n";
  }
  return out;
}

// The atoms of the unit cell of block phase of a CIF as the library reads
// it, each with its element.
std::vector<std::pair<std::string, std::array<double, 3>>> Cell_Atoms(const fs::path& cif, int phase) {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  vdl::structure_io::Read_Crystal_Structure(cif.string(), cell, group, atoms, "CIF", phase);
  EXPECT_FALSE(vdl::structure_io::Err_Formats) << vdl::structure_io::Err_Formats_Mess;
  std::vector<std::pair<std::string, std::array<double, 3>>> out;
  for (int32_t i = 0; i < atoms.N_Atoms; ++i) {
    const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
    int32_t mult = 0;
    std::vector<vdl::atoms::Vec3R> orbit;
    vdl::symmetry::Get_Orbit(a.Coords, group, mult, orbit);
    for (int32_t k = 0; k < mult && k < static_cast<int32_t>(orbit.size()); ++k)
      out.push_back({std::string(vdl::Used(a.Chem_Symbol)),
                     {orbit[static_cast<std::size_t>(k)][0], orbit[static_cast<std::size_t>(k)][1],
                      orbit[static_cast<std::size_t>(k)][2]}});
  }
  return out;
}

// Every atom of one list has its own partner of the same element in the
// other, at the same place in the cell.
bool Same_Cell(std::vector<std::pair<std::string, std::array<double, 3>>> got,
               const std::vector<std::pair<std::string, std::array<double, 3>>>& want) {
  if (got.size() != want.size()) return false;
  for (const auto& w : want) {
    const auto near = [&](const auto& g) {
      if (g.first != w.first) return false;
      for (std::size_t i = 0; i < 3; ++i) {
        const double d = g.second[i] - w.second[i];
        if (std::fabs(d - std::nearbyint(d)) > 2e-4) return false;
      }
      return true;
    };
    const auto found = std::find_if(got.begin(), got.end(), near);
    if (found == got.end()) return false;
    got.erase(found);
  }
  return true;
}

// Every CIF fixture of a group with two origin choices, through importa's
// control file, a calculation of the refinement program and the CIF it
// writes, gives the atoms of the unit cell that gemmi reads from the input:
// the control file names the setting of the file's operators. Fifteen
// blocks go in one control file.
TEST_F(Importa_Test, CifsOfGroupsWithTwoOriginsComeBackThroughTheRefinementProgram) {
  const std::vector<Round_Trip_Block> blocks = Round_Trip_Blocks();
  ASSERT_EQ(blocks.size(), 75U);
  constexpr std::size_t Per_File = 15;
  for (std::size_t first = 0; first < blocks.size(); first += Per_File) {
    const std::size_t last = std::min(blocks.size(), first + Per_File);
    const std::string job = "trip" + std::to_string(first / Per_File + 1);
    std::ofstream list(dir / (job + ".buf"));
    for (std::size_t b = first; b < last; ++b) {
      const std::string name = "rt" + std::to_string(b + 1) + ".cif";
      std::ofstream(dir / name) << Cif_Block(Bytes(fs::path(QS_SOURCE_DIR) / blocks[b].file),
                                             blocks[b].number);
      list << name << "\n";
    }
    list.close();
    std::string screen;
    ASSERT_EQ(Run({job + ".buf"}, screen), 0) << screen;
    // Job 2, the pattern calculated; Rpa -1, the structures written as CIF.
    std::istringstream in(Bytes(dir / (job + ".pcr")));
    std::string pcr;
    bool job_line = false, rpa_line = false;
    for (std::string line; std::getline(in, line);) {
      if (job_line) line.replace(0, 4, "   2");
      if (rpa_line) line.replace(44, 4, "  -1");
      job_line = line.rfind("!Job Npr", 0) == 0;
      rpa_line = line.rfind("!Ipr Ppl", 0) == 0;
      pcr += line + "\n";
    }
    std::ofstream(dir / ("out_" + job + ".pcr"), std::ios::binary) << pcr;
    ASSERT_EQ(fixture::Run_Program(dir, {QD2K_PATH, "out_" + job}, screen), 0) << screen;
    for (std::size_t b = first; b < last; ++b) {
      SCOPED_TRACE(blocks[b].file + " block " + blocks[b].name + " " + blocks[b].setting);
      EXPECT_TRUE(Same_Cell(Cell_Atoms(dir / ("out_" + job + ".cif"), static_cast<int>(b - first + 1)),
                            blocks[b].sites));
    }
  }
}

TEST(Importa_Labels, ModeFTakesTheDigitsOneToNineOut) {
  const std::pair<const char*, const char*> cases[] = {{"O12", "O"},  {"C11", "C1"},
                                                       {"O10", "O0"}, {"Oxygen_site1", "Oxygen"},
                                                       {"N8", "N"},   {"H123456789X", "HX"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(importa::convert::Label_Without_Digits(in), out) << in;
}

}  // namespace

namespace {

// The text with every from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// Each number of an atom row written otherwise than a CIF writes it: a
// decimal comma, a word or "?" (a coordinate or a displacement unknown) is
// refused naming its data name, atom and line; a leading "+" reads as the number. A row one value short is a
// loop of part rows. DDLm names as cctbx writes them read as their aliases.
TEST_F(Importa_Test, AtomNumbersAreCifNumbersOrRefused) {
  const std::string rutile = Bytes(dir / "TiO2_rutile.cif");
  const std::string row = "O   0.30510   0.30510   0.00000   0.00760";
  ASSERT_NE(rutile.find(row), std::string::npos);
  const int line = static_cast<int>(std::count(rutile.begin(),
                                               rutile.begin() + static_cast<long>(rutile.find(row)), '\n')) +
                   1;
  std::string screen;
  std::ofstream(dir / "clean.cif") << rutile;
  ASSERT_EQ(Run({"clean.cif"}, screen), 0) << screen;
  const std::string clean = Bytes(dir / "clean.pcr");
  const struct {
    std::size_t column;
    std::string value, tag;
  } fields[] = {{4, "0.30510", "_atom_site_fract_x"},
                {14, "0.30510", "_atom_site_fract_y"},
                {24, "0.00000", "_atom_site_fract_z"},
                {34, "0.00760", "_atom_site_u_iso_or_equiv"}};
  for (const auto& [column, value, tag] : fields) {
    const std::size_t at = rutile.find(row) + column;
    ASSERT_EQ(rutile.compare(at, value.size(), value), 0) << tag;
    for (const std::string& bad : {"0," + value.substr(2), std::string("abc"), std::string("?")}) {
      SCOPED_TRACE(tag + " " + bad);
      std::string t = rutile;
      t.replace(at, value.size(), bad);
      std::ofstream(dir / "bad.cif") << t;
      EXPECT_EQ(Run({"bad.cif"}, screen), 1) << screen;
      EXPECT_NE(screen.find(" => ERROR: bad.cif, line " + std::to_string(line) + ": the value " + bad +
                            " of " + tag + " (atom O) is " + (bad == "?" ? "unknown" : "not a number")),
                std::string::npos)
          << screen;
    }
    std::string t = rutile;
    t.replace(at, value.size(), "+" + value);
    std::ofstream(dir / "plus.cif") << t;
    ASSERT_EQ(Run({"plus.cif"}, screen), 0) << screen;
    EXPECT_EQ(Replaced(Bytes(dir / "plus.pcr"), "plus", "clean"), clean) << tag;
  }
  std::string cut = Bytes(dir / "BaTiO3.cif");
  const std::size_t o2 = cut.find("O2 O 0.0000 0.5000 0.533(13)");
  ASSERT_NE(o2, std::string::npos);
  cut.erase(o2, cut.find('\n', o2) - o2);
  cut.insert(o2, "O2 O 0.0000 0.5000 0.533(13) 0.007(6) Uiso 1 4 d");
  std::ofstream(dir / "cut.cif") << cut;
  EXPECT_EQ(Run({"cut.cif"}, screen), 1) << screen;
  EXPECT_NE(screen.find("Wrong number of values in the loop of _atom_site_label"), std::string::npos)
      << screen;

  const fs::path cif = fs::path(QS_SOURCE_DIR) / "library/structure_io/tests/data/cif";
  for (const char* name : {"cctbx_rutile.cif", "cctbx_rutile_dotted.cif", "cctbx_p21c_xmz_hall.cif"}) {
    SCOPED_TRACE(name);
    fs::copy_file(cif / name, dir / name);
    ASSERT_EQ(Run({name}, screen), 0) << screen;
    const std::string pcr = Bytes(dir / (std::string(name).substr(0, std::string(name).size() - 4) + ".pcr"));
    EXPECT_NE(pcr.find(std::string(name).find("rutile") != std::string::npos ? "P 42/m n m" : "P 1 21/n 1"),
              std::string::npos)
        << pcr;
  }
}
