// Rigidize on caffeine and paracetamol (VDF files written from the CIFs that
// python3-pyobjcryst ships, tools/rigidize/make_fixtures.py): the frame and
// the internal Cartesian coordinates equal numpy's, and the Z-matrix block's
// distances, angles and torsions are those of the Cartesian positions; the
// names, the limits of the reader and the runs that stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_program.hpp"
#include "rigidize/convert/convert.hpp"

namespace {

namespace fs = std::filesystem;
using Vec = std::array<double, 3>;

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

double Field(const std::string& line, std::size_t from, std::size_t width) {
  return std::stod(line.substr(from, width));
}

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Degrees(double r) { return r * 180.0 / M_PI; }
double Angle(const Vec& a, const Vec& b) {
  return Degrees(std::acos(Dot(a, b) / std::sqrt(Dot(a, a) * Dot(b, b))));
}

class Rigidize_Test : public fixture::Program_Test {
 protected:
  Rigidize_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
};

TEST_F(Rigidize_Test, FrameAndInternalCoordinatesEqualNumpys) {
  for (const std::string name : {"caffeine", "paracetamol"}) {
    SCOPED_TRACE(name);
    std::string screen;
    ASSERT_EQ(Run({name + ".vdf"}, screen), 0) << screen;
    EXPECT_NE(screen.find(" => Program finished ... see output file: " + name + ".tpcr"), std::string::npos);
    std::vector<std::array<double, 3>> euler;
    std::vector<std::string> labels;
    std::vector<Vec> cart;
    for (const std::string& l : Lines(dir / (name + "_expected.txt"))) {
      std::istringstream w(l);
      std::string kind, label;
      w >> kind;
      Vec v{};
      if (kind == "euler") {
        w >> v[0] >> v[1] >> v[2];
        euler.push_back(v);
      } else if (kind == "atom") {
        w >> label >> v[0] >> v[1] >> v[2];
        labels.push_back(label);
        cart.push_back(v);
      }
    }
    const std::vector<std::string> out = Lines(dir / (name + ".tpcr"));
    std::size_t at = 0;
    while (at < out.size() && out[at].rfind(" => Euler Matrix (get_euler_from_fract)", 0) != 0) ++at;
    ASSERT_LT(at + 3, out.size());
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(Field(out[at + 1 + r], 10 + 10 * c, 10), euler[r][c], 2e-5);
    // The Cartesian block: line 3 of each atom holds xc (f9.5), yc, zc (f9.3).
    while (at < out.size() && out[at] != " => Cartesian internal coordinates xc,yc,zc") ++at;
    std::size_t line = at + 4;
    for (std::size_t a = 0; a < cart.size(); ++a, line += 4) {
      ASSERT_LT(line + 2, out.size());
      EXPECT_EQ(out[line].substr(0, 4), (labels[a] + "    ").substr(0, 4));
      EXPECT_NEAR(Field(out[line + 2], 2, 9), cart[a][0], 1e-4) << labels[a];
      EXPECT_NEAR(Field(out[line + 2], 11, 9), cart[a][1], 1e-3) << labels[a];
      EXPECT_NEAR(Field(out[line + 2], 20, 9), cart[a][2], 1e-3) << labels[a];
    }
    // The Z-matrix block: each atom from its references, as the positions give them.
    while (at < out.size() && out[at] != " => Z-matrix type: distance - bond angle - torsion angle") ++at;
    line = at + 4;
    for (std::size_t a = 0; a < cart.size(); ++a, line += 4) {
      ASSERT_LT(line + 2, out.size());
      if (a < 3) continue;  // the first atoms have the fixed references of the frame
      const auto n1 = static_cast<std::size_t>(std::stoi(out[line].substr(64, 4)));
      const auto n2 = static_cast<std::size_t>(std::stoi(out[line].substr(68, 4)));
      const auto n3 = static_cast<std::size_t>(std::stoi(out[line].substr(72, 4)));
      ASSERT_TRUE(n1 >= 1 && n2 >= 1 && n3 >= 1 && n1 <= cart.size() && n2 <= cart.size() &&
                  n3 <= cart.size());
      // The labels of the block say which atom each line is (the Z-matrix
      // may order the atoms anew).
      const std::string label = out[line].substr(0, 4);
      std::size_t k = 0;
      while (k < labels.size() && (labels[k] + "    ").substr(0, 4) != label) ++k;
      ASSERT_LT(k, labels.size()) << label;
      auto position = [&](std::size_t ref) {
        const std::string lab = out[at + 4 + 4 * (ref - 1)].substr(0, 4);
        std::size_t j = 0;
        while (j < labels.size() && (labels[j] + "    ").substr(0, 4) != lab) ++j;
        return cart[j];
      };
      const Vec p = cart[k], q1 = position(n1), q2 = position(n2), q3 = position(n3);
      const Vec d = Sub(p, q1);
      EXPECT_NEAR(Field(out[line + 2], 2, 9), std::sqrt(Dot(d, d)), 2e-4) << label;
      EXPECT_NEAR(Field(out[line + 2], 11, 9), Angle(Sub(p, q1), Sub(q2, q1)), 2e-2) << label;
      const Vec b1 = Sub(q1, p), b2 = Sub(q2, q1), b3 = Sub(q3, q2);
      const Vec m1 = Cross(b1, b2), m2 = Cross(b2, b3);
      // The library's torsions turn the other way from the IUPAC sense.
      const double torsion = -Degrees(
          std::atan2(Dot(Cross(m1, m2), b2) / std::sqrt(Dot(b2, b2)), Dot(m1, m2)));
      const double diff = std::remainder(Field(out[line + 2], 20, 9) - torsion, 360.0);
      EXPECT_NEAR(diff, 0.0, 5e-2) << label;
    }
  }
}

TEST_F(Rigidize_Test, NamesLimitsAndStops) {
  EXPECT_EQ(rigidize::convert::Output_Name("mol.vdf", ""), "mol.tpcr");
  EXPECT_EQ(rigidize::convert::Output_Name("mol.vdf", "out.txt"), "out.tpcr");
  EXPECT_EQ(rigidize::convert::Output_Name("mol.vdf", "a.b.c"), "a.b.tpcr");
  EXPECT_EQ(rigidize::convert::Output_Name("./mol.vdf", ""), "./mol.tpcr");
  EXPECT_EQ(rigidize::convert::Output_Name("data.old/mol", ""), "data.old/mol.tpcr");
  EXPECT_EQ(rigidize::convert::Output_Name("mol", ""), "mol.tpcr");
  // Twelve molecules: ten are read; a frame in capitals is taken; no cell
  // line. The run did not do all it was asked: nothing is written.
  std::ofstream many(dir / "many.vdf");
  for (int m = 1; m <= 12; ++m) {
    many << "MOLE 3 m" << m << " Z\nO1 O 0 0 0 0 0 0\nH1 H 0.96 0 0 1 0 0\nH2 H 0.96 104.5 0 1 2 0\n";
    if (m == 1) many << "XYZ_FRAME 0 0 0.1 0.1 0 0 0 0 0\n";
  }
  many.close();
  std::string screen;
  ASSERT_EQ(Run({"many"}, screen), 1) << screen;
  EXPECT_NE(screen.find(" => Molecule #2: no xyz_frame line"), std::string::npos);
  EXPECT_NE(
      screen.find(" => 10 of the 10 molecules have no complete rigid-body blocks: many.tpcr is not written"),
      std::string::npos);
  EXPECT_EQ(screen.find("Program finished"), std::string::npos);
  EXPECT_NE(screen.find(" => Number of molecules read: 10"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => No cell given! ... program interrupted!"), std::string::npos);
  EXPECT_NE(screen.find("Only the first 10 molecules"), std::string::npos);
  EXPECT_NE(screen.find("a frame needs the cell of the file"), std::string::npos);
  EXPECT_NE(screen.find(" => No XYZ_Frame instruction has been given for molecule #           2"),
            std::string::npos)
      << screen;
  EXPECT_FALSE(fs::exists(dir / "many.tpcr"));
  // A frame of four numbers stops the run at its line, naming the field.
  std::ofstream(dir / "short.vdf")
      << "MOLE 3 m1 Z\nO1 O 0 0 0 0 0 0\nH1 H 0.96 0 0 1 0 0\nH2 H 0.96 104.5 0 1 2 0\n"
         "xyz_frame 0 0 0.1 0.1\n";
  ASSERT_EQ(Run({"short"}, screen), 1) << screen;
  EXPECT_NE(
      screen.find(" => Molecule #1: its xyz_frame line needs nine numbers: xyz_frame 0 0 0.1 0.1 (line 5)"),
      std::string::npos)
      << screen;
  EXPECT_FALSE(fs::exists(dir / "short.tpcr"));
  // No molecule: the stop, status 1; three arguments are refused.
  std::ofstream(dir / "empty.vdf") << "CELL 5 5 5 90 90 90\n";
  EXPECT_EQ(Run({"empty.vdf"}, screen), 1);
  EXPECT_NE(screen.find(" => No molecule is loaded!... program interrupted!"), std::string::npos) << screen;
  EXPECT_EQ(Run({"a", "b", "c"}, screen), 2);
  EXPECT_NE(screen.find("rigidize: too many arguments (3): c is not taken"), std::string::npos) << screen;
  // Without arguments both names are asked; the end of the input gives none.
  EXPECT_EQ(Run({}, screen), 1);
  EXPECT_NE(screen.find(" =>  Input Data File (.vdf ): "), std::string::npos) << screen;
}

// A frame of three points on one line is refused, naming its molecule:
// the run did not do all it was asked, and writes nothing; the other
// molecule alone is converted.
TEST_F(Rigidize_Test, CollinearFramePointsAreRefusedNamingTheirMolecule) {
  const std::string good =
      "MOLE 3 good F\nO1 O 0 0 0\nH1 H 0.096 0 0\nH2 H -0.024 0.093 0\n"
      "xyz_frame 0.096 0 0 -0.024 0.093 0 0 0 0\n";
  std::ofstream(dir / "line.vdf") << "CELL 10 10 10 90 90 90\n"
                                     "MOLE 3 bent F\nO1 O 0 0 0\nH1 H 0.096 0 0\nH2 H -0.024 0.093 0\n"
                                     "xyz_frame 0.1 0 0 0.2 0 0 0 0 0\n" +
                                         good;
  std::string screen;
  ASSERT_EQ(Run({"line.vdf"}, screen), 1) << screen;
  EXPECT_NE(
      screen.find(" => 1 of the 2 molecules have no complete rigid-body blocks: line.tpcr is not written"),
      std::string::npos);
  EXPECT_NE(screen.find("Molecule #1: the three points of its frame coincide or lie on one line"),
            std::string::npos)
      << screen;
  EXPECT_FALSE(fs::exists(dir / "line.tpcr"));
  std::ofstream(dir / "good.vdf") << "CELL 10 10 10 90 90 90\n" + good;
  ASSERT_EQ(Run({"good.vdf"}, screen), 0) << screen;
  const std::string out = [&] {
    std::ifstream in(dir / "good.tpcr");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_NE(out.find(" => INPUT MOLECULE # 1"), std::string::npos);
  EXPECT_NE(out.find(" => Z-matrix type: distance - bond angle - torsion angle"), std::string::npos);
}

// The caffeine file as an editor may leave it: a byte-order mark before its
// cell line, tabs where blanks were; read as the plain file is. A decimal comma
// in the cell is refused with its line, and so are a blank line among the
// atoms and an atom given twice, which would take the place of the last one.
TEST_F(Rigidize_Test, MarksTabsAndDecimalCommas) {
  const std::string plain = [&] {
    std::ifstream in(dir / "caffeine.vdf");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const auto read = [&](const std::string& name) {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string screen;
  ASSERT_EQ(Run({"caffeine.vdf"}, screen), 0) << screen;
  const std::string expected = read("caffeine.tpcr");
  std::string tabs = plain;
  std::replace(tabs.begin() + static_cast<long>(plain.find('\n')), tabs.end(), ' ', '\t');
  std::string comma = plain;
  comma.replace(comma.find("CELL 14.93720 14.93720 6.89800"), 30, "CELL 14,93720 14,93720 6,89800");
  const std::size_t c5 = plain.find("C5 C"), c4 = plain.find("C4 C");
  const std::string blank = plain.substr(0, c5) + "\n" + plain.substr(c5);
  const std::string twice = plain.substr(0, c4) + plain.substr(c5, c4 - c5) + plain.substr(c4);
  const std::size_t cell_at = plain.find("CELL");
  const std::string cell_twice = plain + "CELL 15.93720 14.93720 6.89800 90.0000 90.0000 120.0000\n";
  std::string no_break = plain;
  no_break.replace(cell_at, 5, "CELL\xC2\xA0");
  const struct {
    const char* name;
    std::string text;
    int status;
    const char* message;
  } cases[] = {
      {"mark", "\xEF\xBB\xBF" + plain.substr(plain.find("CELL")), 0, " => Program finished"},
      {"tabs", tabs, 0, " => Program finished"},
      {"comma", comma, 1,
       " => comma.vdf, line 3: CELL takes 6 values and the line holds more (numbers are written with a decimal "
       "point, not a comma)\n 'CELL 14,93720 14,93720 6,89800 90.0000 90.0000 120.0000'\n --------^"},
      {"blank", blank, 1,
       "Error reading the atoms in the molecule: caffeine: a blank line stands where atom 1 of 24 is expected "
       "(blank.vdf, line 5)"},
      {"twice", twice, 1,
       "Error reading the atoms in the molecule: caffeine: the label 'C5' stands twice (atom 1 gives it "
       "already) (twice.vdf, line 6)"},
      // The cell stands once: a second would replace it without a word.
      {"cell_twice", cell_twice, 1,
       " => cell_twice.vdf, line 30: CELL stands twice (line 3 gives it already); it may stand once"},
      {"no_break", no_break, 1, "(it holds U+00A0 (a no-break space)), is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / (std::string(c.name) + ".vdf")) << c.text;
    ASSERT_EQ(Run({std::string(c.name) + ".vdf"}, screen), c.status) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    if (c.status == 0) {
      EXPECT_EQ(read(std::string(c.name) + ".tpcr"), expected);
    }
  }
}

}  // namespace

// A run that stops on its input replaces no result of an earlier one: an
// empty input, the control file of another program, a decimal comma in a
// coordinate and a letter glued to the last value of the frame each end
// with status 1, and the last good caffeine.tpcr keeps every byte.
TEST_F(Rigidize_Test, ARunThatStopsOnItsInputKeepsTheEarlierResult) {
  std::string screen;
  ASSERT_EQ(Run({"caffeine.vdf"}, screen), 0) << screen;
  const auto bytes = [&](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string good = bytes(dir / "caffeine.vdf"), result = bytes(dir / "caffeine.tpcr");
  ASSERT_FALSE(result.empty());
  std::string comma = good;
  const std::size_t at = comma.find("-0.066130");
  ASSERT_NE(at, std::string::npos);
  comma.replace(at, 9, "-0,066130");
  std::string glued = good;
  const std::size_t frame = glued.find('\n', glued.find("xyz_frame"));
  ASSERT_NE(frame, std::string::npos);
  glued.insert(frame, "A");
  const struct {
    const char* what;
    std::string text;
  } inputs[] = {
      {"an empty input", ""},
      {"another program's control file", bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr")},
      {"a decimal comma on line 5", comma},
      {"a letter glued to the frame's last value", glued},
  };
  for (const auto& in : inputs) {
    SCOPED_TRACE(in.what);
    std::ofstream(dir / "caffeine.vdf", std::ios::binary) << in.text;
    EXPECT_EQ(Run({"caffeine.vdf"}, screen), 1) << screen;
    EXPECT_EQ(bytes(dir / "caffeine.tpcr"), result);
  }
}
