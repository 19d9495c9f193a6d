/*
 * Writes density grids and structures to the temporary folder through the export routines, then
 * reads the files back and checks them as text lines or as numbers at fixed byte offsets. Small
 * builders turn literal values into the cells and atom lists the writers take. Structures are
 * compared with stored snapshots and, through coordinates that gemmi read from those snapshots,
 * with the orbits of the symmetry code. File names carry the process id, so test processes running
 * at once do not overwrite each other's output. The error state is shared by the whole module, so
 * the tests that check it clear it first.
 */
#include "vdl/export/exports.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/testing/test_group.hpp"

namespace {

using namespace vdl::exports;
using vdl::atoms::Atom_List;
using vdl::cell::Cell_Type;
using vdl::cell::Vec3R;
using vdl::symmetry::Space_Group;

using symmetry_testing::Group;

Cell_Type Cell(Vec3R l, Vec3R a, const char* frame = "C") {
  Cell_Type c;
  vdl::cell::Set_Crystal_Cell(l, a, c, frame);
  return c;
}

Atom_List Atoms(const std::vector<std::pair<std::string, Vec3R>>& sites) {
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(sites.size()), list);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    list.Atoms[i].Label = sites[i].first;
    // The element is cut from the label: two characters if the second is a lower-case letter,
    // otherwise one. "Zn" stays "Zn", while a label such as "O1" would give "O".
    list.Atoms[i].Chem_Symbol = sites[i].first.substr(
        0, sites[i].first.size() > 1 && std::islower(sites[i].first[1]) ? 2 : 1);
    list.Atoms[i].Coords = sites[i].second;
  }
  return list;
}

// A file that cannot be opened gives an empty string, so missing output shows up as a failed size
// or text check in the caller.
std::string Read_All(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A line end at the very end of the text adds no empty entry, so the size is the number of
// records.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

// Copied byte by byte because offsets in a ".vts" file follow text of varying length and need not
// be aligned. Four bytes must remain from the offset on; they are taken in the machine's byte
// order.
int32_t I32_At(const std::string& b, std::size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

float R32_At(const std::string& b, std::size_t at) {
  float v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

struct Structure {
  const char* name;
  const char* symbol;
  Vec3R l, a;
  const char* frame;
  std::vector<std::pair<std::string, Vec3R>> sites;
};

const std::vector<Structure>& Structures() {
  static const std::vector<Structure> s = {
      {"zno",
       "P 63 m c",
       {3.2496f, 3.2496f, 5.2065f},
       {90, 90, 120},
       "A",
       {{"Zn", {1.0f / 3, 2.0f / 3, 0}}, {"O", {1.0f / 3, 2.0f / 3, 0.3819f}}}},
      {"pbso4",
       "P n m a",
       {8.482f, 5.398f, 6.959f},
       {90, 90, 90},
       "C",
       {{"Pb", {0.1879f, 0.25f, 0.1667f}},
        {"S", {0.0654f, 0.25f, 0.6841f}},
        {"O", {0.9080f, 0.25f, 0.5953f}},
        {"O", {0.0811f, 0.0272f, 0.8086f}}}},
      {"monoclinic",
       "P 1 21/c 1",
       {7.1f, 9.3f, 6.2f},
       {90, 101.3f, 90},
       "C",
       {{"C", {0.1234f, 0.3456f, 0.7891f}}, {"Fe", {0, 0, 0.5f}}}},
  };
  return s;
}

// The PDB files of three structures (one in frame A, one monoclinic in
// frame C) against their snapshots; gemmi, reading the snapshots, gives
// back the fractional coordinates of every symmetry image.
TEST(ExportPdb, SnapshotsAndGemmiReadBack) {
  const char* snapshot =
      "# Snapshot written by the library itself (QS_WRITE_GOLDEN=1 rewrites it), not an oracle result.";
  std::ifstream fx(std::string(QS_TEST_DATA) + "/pdb_gemmi.txt");
  // When the variable is set, the snapshots are rewritten instead of compared, so only then may
  // the gemmi file be absent.
  const bool golden_mode = std::getenv("QS_WRITE_GOLDEN") != nullptr;
  ASSERT_TRUE(fx || golden_mode);
  std::vector<std::string> gemmi_lines;
  for (std::string l; std::getline(fx, l);)
    if (!l.empty() && l[0] != '#') gemmi_lines.push_back(l);
  // Runs on across the structures: the gemmi file must hold, in the order of Structures(), a head
  // line with name and image count, then one line of three coordinates per image.
  std::size_t at = 0;
  for (const Structure& s : Structures()) {
    SCOPED_TRACE(s.name);
    const Space_Group g = Group(s.symbol);
    const Cell_Type cell = Cell(s.l, s.a, s.frame);
    const Atom_List atoms = Atoms(s.sites);
    const std::string out = ::testing::TempDir() + std::to_string(::getpid()) + "_" + s.name;
    Init_Err_Export();
    Write_Atoms_PDB(cell, g, atoms, out);
    ASSERT_FALSE(Err_Export) << Err_Export_Mess;
    const std::string written = Read_All(out + ".pdb");
    const std::string golden = std::string(QS_TEST_DATA) + "/" + s.name + ".pdb";
    if (golden_mode) {
      std::ofstream(golden) << snapshot << "\n" << written;
      continue;
    }
    std::string expected = Read_All(golden);
    ASSERT_EQ(expected.substr(0, expected.find('\n')), snapshot);
    EXPECT_EQ(written, expected.substr(expected.find('\n') + 1));
    // gemmi's fractional coordinates, ATOM by ATOM, against the orbit.
    std::vector<Vec3R> ours;
    // The comparison below goes by position, so the writer must list the images site by site in
    // the order Get_Orbit returns them.
    for (const auto& site : s.sites) {
      int32_t mult = 0;
      std::vector<Vec3R> orbit;
      vdl::symmetry::Get_Orbit(site.second, g, mult, orbit);
      ours.insert(ours.end(), orbit.begin(), orbit.end());
    }
    ASSERT_LT(at, gemmi_lines.size());
    std::istringstream head(gemmi_lines[at++]);
    std::string key, name;
    std::size_t n = 0;
    head >> key >> name >> n;
    ASSERT_EQ(name, s.name);
    ASSERT_EQ(n, ours.size());
    for (std::size_t k = 0; k < n; ++k) {
      std::istringstream p(gemmi_lines[at++]);
      Vec3R f{};
      p >> f[0] >> f[1] >> f[2];
      for (int m = 0; m < 3; ++m) {
        const float d = f[m] - ours[k][m];
        // Whole cells are removed first, so 0.9999 against 0 counts as -0.0001. The tolerance
        // covers the three decimals of PDB coordinates: for the ZnO cell an error of 0.0005 in
        // both x and y shifts the first fraction by up to 0.0005 * (0.3077 + 0.1777) = 0.00024.
        EXPECT_NEAR(d - std::round(d), 0.0f, 3e-4f) << k << " " << m;
      }
    }
  }
}

TEST(ExportPdb, ImagesAndScaleRows) {
  const Cell_Type hex = Cell({4, 4, 6}, {90, 90, 120}, "A");
  const std::string out = ::testing::TempDir() + std::to_string(::getpid()) + "_pbar1";
  Write_Atoms_PDB(hex, Group("P -1"), Atoms({{"Si", {0.1f, 0.2f, 0.3f}}}), out);
  const auto l = Lines(Read_All(out + ".pdb"));
  // The atom lies off the inversion centres, so P -1 gives two images, which fill the last two
  // lines.
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[1], "CRYST1    4.000    4.000    6.000  90.00  90.00 120.00        P -1   2");
  // With a = 4 and gamma = 120 in frame A the first fraction is x/4 + y/(4 sqrt 3), hence 0.25 and
  // 0.144338. The text match also fixes the sign of the printed zeros.
  EXPECT_EQ(l[5], "SCALE1      0.250000  0.144338 -0.000000        0.00000");
  EXPECT_EQ(l[6], "SCALE2      0.000000  0.288675 -0.000000        0.00000");
  EXPECT_EQ(l[8].substr(0, 30), "ATOM      1   Si              ");
  EXPECT_EQ(l[9].substr(76), "Si");
  // The second image at (0.9, 0.8, 0.7) in Cartesian coordinates.
  const float x = std::stof(l[9].substr(30, 8)), y = std::stof(l[9].substr(38, 8));
  // The inversion takes 0.1, 0.2 to -0.1, -0.2, wrapped to 0.9, 0.8. That is y = 0.8/0.288675 =
  // 2.771 and x = (0.9 - 0.4)/0.25 = 2.
  EXPECT_NEAR(0.25f * x + 0.144338f * y, 0.9f, 2e-4);
  EXPECT_NEAR(0.288675f * y, 0.8f, 2e-4);
}

TEST(ExportVtk, HeadAndAppendedBlock) {
  const Cell_Type cubic = Cell({10, 10, 10}, {90, 90, 90});
  std::vector<float> rho(8);
  for (std::size_t i = 0; i < 8; ++i) rho[i] = static_cast<float>(i);
  const std::string out = ::testing::TempDir() + std::to_string(::getpid()) + "_grid";
  Write_Grid_VTK(rho, {2, 2, 2}, cubic, 0, 1, 0, 1, 0, 1, out);
  const std::string b = Read_All(out + ".vts");
  const auto l = Lines(b);
  EXPECT_EQ(l[2], "<StructuredGrid WholeExtent=\"0 1 0 1 0 1\">");
  EXPECT_EQ(
      l[8],
      "<DataArray NumberOfComponents=\"1\" offset=\"100\" type=\"Float32\" Name=\"density\" format=\"appended\"/>");
  const std::size_t u = b.find("<AppendedData encoding=\"raw\">\n_") + 31;
  const std::string tail = "\n</AppendedData>\n</VTKFile>\n";
  // Each block is a four-byte length and its data: 4 + 8 * 3 * 4 = 100 bytes of points, then 4 + 8
  // * 4 = 36 of densities. The first sum is also the offset announced for "density".
  ASSERT_EQ(b.size() - u - tail.size(), 136u);
  EXPECT_EQ(b.substr(b.size() - tail.size()), tail);
  EXPECT_EQ(I32_At(b, u), 96);
  EXPECT_EQ(R32_At(b, u + 4 + 12), 5.0f);  // node (2,1,1) at x = 0.5
  EXPECT_EQ(I32_At(b, u + 100), 32);
  EXPECT_EQ(R32_At(b, u + 104 + 4 * 7), 7.0f);

  Write_Grid_VTK(std::vector<float>(4), {4, 1, 1}, cubic, 0, 1, 0, 1, 0, 1, out);
  const std::string c = Read_All(out + ".vts");
  const std::size_t v = c.find("raw\">\n_") + 7;
  // Four nodes on a 10 edge stand 10/4 = 2.5 apart; dividing by the three gaps between them would
  // give 3.33.
  EXPECT_EQ(R32_At(c, v + 4 + 12), 2.5f);
}

TEST(ExportGridBin, KindsTitleAndData) {
  const Cell_Type cell = Cell({5, 6, 7}, {90, 100, 90});
  const std::string out = ::testing::TempDir() + std::to_string(::getpid()) + "_density";
  const std::vector<float> rho{1.5f, -2.0f, 3.25f, 4.0f, 5.0f, 6.0f};
  for (auto [kind, ext, flag] :
       std::vector<std::tuple<const char*, const char*, int32_t>>{{"p", ".pgrid", 1},
                                                                  {"P", ".pgrid", 1},
                                                                  {"G", ".ggrid", 0},
                                                                  {"x", ".ggrid", 0},
                                                                  {" ", ".ggrid", 0}}) {
    // Several kinds share an extension, so the file of an earlier round must go or it could
    // satisfy the checks of this one.
    std::filesystem::remove(out + ext);
    Write_Grid_Bin(rho, {3, 2, 1}, cell, "Spin Density Gen", out, kind);
    const std::string b = Read_All(out + ext);
    ASSERT_EQ(b.size(), 152u + 24u) << kind;
    EXPECT_EQ(I32_At(b, 0), 3);
    // The title field is 80 bytes: 16 characters, 63 blanks up to 79, and a line end.
    EXPECT_EQ(b.substr(16, 80), "Spin Density Gen" + std::string(63, ' ') + "\n");
    EXPECT_EQ(I32_At(b, 96), flag);
    EXPECT_EQ(I32_At(b, 108), 3);
    EXPECT_EQ(I32_At(b, 112), 3);
    EXPECT_EQ(I32_At(b, 120), 1);
    // The number of values, 3 * 2 * 1.
    EXPECT_EQ(I32_At(b, 124), 6);
    // Lengths 5, 6, 7 and a single angle other than 90 make a shifted or swapped cell value
    // visible.
    EXPECT_EQ(R32_At(b, 132), 6.0f);
    EXPECT_EQ(R32_At(b, 144), 100.0f);
    EXPECT_EQ(R32_At(b, 152 + 8), 3.25f);
  }
  Write_Grid_Bin_dp(std::vector<double>{1.0, 2.0}, {2, 1, 1}, cell, std::string(200, 'T'), out, "g");
  const std::string d = Read_All(out + ".ggrid");
  // The head keeps its 152 bytes in the double version; only the values widen, two of 8 bytes
  // here, so the second starts at 160.
  ASSERT_EQ(d.size(), 152u + 16u);
  EXPECT_EQ(d.substr(16, 80), std::string(79, 'T') + "\n");
  double v = 0;
  std::memcpy(&v, d.data() + 160, 8);
  EXPECT_EQ(v, 2.0);
}

TEST(Export, MissingFolderSetsTheErrorAndWritesNothing) {
  const std::string dir = ::testing::TempDir() + std::to_string(::getpid()) + "_no_such_folder_here/";
  const Cell_Type cell = Cell({5, 5, 5}, {90, 90, 90});
  Init_Err_Export();
  Write_Grid_Bin(std::vector<float>(1), {1, 1, 1}, cell, "t", dir + "x", "P");
  EXPECT_TRUE(Err_Export);
  EXPECT_EQ(Err_Export_Mess, "Error opening the file: " + dir + "x.pgrid: no such file or directory");
  // Cleared again so that the flag checked next can only come from the PDB writer.
  Init_Err_Export();
  Write_Atoms_PDB(cell, Group("P 1"), Atom_List{}, dir + "x");
  EXPECT_TRUE(Err_Export);
  EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
