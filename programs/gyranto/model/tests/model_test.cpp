// Gyranto's groups and listings on the suite's magnetic-group database: the
// orbits with their moments and the cell metrics against cctbx, the
// listings' layouts, the checks of each command and the output file.
#include "gyranto/model/model.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/text/text.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace {

namespace gm = gyranto::model;
namespace ct = calculators::text;
namespace fs = std::filesystem;

// A line always gives at least one field: without a separator the whole line comes back, and two
// separators in a row give an empty field. "Pnma | a,b,c;0,0,0" gives "Pnma" and "a,b,c;0,0,0".
// Callers index the result directly, so a data line must hold the fields they expect.
std::vector<std::string> Parts(const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (auto bar = line.find(" | "); bar != std::string::npos; bar = line.find(" | ", at)) {
    out.push_back(line.substr(at, bar - at));
    at = bar + 3;
  }
  out.push_back(line.substr(at));
  return out;
}

// Reading ends silently at the first token that is not a number, so "0.1 0.2 x 3" gives two values
// and a blank text gives none. Callers must remove any label standing between numbers first.
std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

class Gyranto_Model : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
    ASSERT_TRUE(gm::Load_Database());
  }
  // The model keeps its group, cell, messages and file state in globals of the process, so each
  // test starts from a reset. The database loaded for the suite is not loaded again here.
  void SetUp() override { gm::Reset(); }
};

// The members of an orbit listing: position and moment of each line.
std::vector<std::vector<double>> Listed_Members() {
  std::vector<std::vector<double>> out;
  // The member number is right-aligned in three columns, which puts the first ": " at index 3, as
  // in "  1:   0.100000". That and the "M=" label keep headings out.
  for (const auto& l : ct::Output_Lines())
    if (const auto colon = l.find(": "); colon == 3 && l.find("M=") != std::string::npos) {
      std::string rest = l.substr(colon + 2);
      // Blanking the label lets the stream read through all six values; with "M=" left in, it
      // would stop after the three coordinates.
      rest.replace(rest.find("M="), 2, "  ");
      out.push_back(Numbers(rest));
    }
  return out;
}

// Each case in the data is a line "case: group | setting | position | moment | count", followed by
// count lines of six numbers, the position and the moment of one member.
TEST_F(Gyranto_Model, OrbitsWithMomentsEqualCctbx) {
  std::ifstream in(QS_TEST_DATA "/orbits.txt");
  ASSERT_TRUE(in);
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    // rfind with start 0 can match only at index 0, so this is a prefix test. Other lines between
    // cases are skipped.
    if (line.rfind("case: ", 0) != 0) continue;
    const auto p = Parts(line.substr(6));
    SCOPED_TRACE(line);
    const std::size_t n = std::stoul(p[4]);
    std::vector<std::vector<double>> expected(n);
    // Takes exactly the n member lines from the same stream, so the outer loop resumes after them.
    for (auto& e : expected) {
      std::getline(in, line);
      e = Numbers(line);
    }
    ++cases;
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list after a success.
    ASSERT_TRUE(gm::Build_Group(p[0], p[1])) << gm::Errors.front();
    ASSERT_TRUE(gm::List_Magnetic_Orbit(p[2] + " " + p[3]));
    std::vector<std::vector<double>> got;
    for (std::size_t i = 0; i < gm::Last_Orbit.positions.size(); ++i) {
      const auto &x = gm::Last_Orbit.positions[i], &m = gm::Last_Orbit.moments[i];
      got.push_back({x[0], x[1], x[2], m[0], m[1], m[2]});
    }
    ASSERT_EQ(got.size(), n);
    // The listing shows the members in the order of the orbit, until the
    // text is full.
    const auto listed = Listed_Members();
    // The text has room for 907 member lines. An orbit of 1000 members would thus list 907 while
    // Last_Orbit still holds all 1000, which is why the comparison with cctbx below uses
    // Last_Orbit. The template argument is needed because n and 907 differ in type.
    ASSERT_EQ(listed.size(), std::min<std::size_t>(n, 907));
    // The listing prints six decimals, so a printed value may differ from the stored one by half a
    // unit of the last place, 5e-7.
    for (std::size_t i = 0; i < listed.size(); ++i)
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(listed[i][k], got[i][k], 5e-7);
    if (n > 907) {
      EXPECT_EQ(ct::Output_Text.size(), ct::Output_Capacity);
    }
    // Every member of cctbx's orbit is listed once, with cctbx's moment.
    for (const auto& e : expected) {
      int found = 0;
      for (const auto& g : got) {
        bool same = true;
        for (int k = 0; k < 3; ++k) {
          // Coordinates are compared modulo one cell: 0.999999 and 0.000001 differ by 0.999998,
          // but 1 - d is 0.000002, so they count as the same place. This relies on the two values
          // being no more than one cell apart.
          const double d = std::fabs(e[k] - g[k]);
          same = same && std::min(d, 1.0 - d) < 1e-5;
        }
        if (!same) continue;
        ++found;
        for (int k = 3; k < 6; ++k) EXPECT_NEAR(g[k], e[k], 1e-5) << e[0] << " " << e[1] << " " << e[2];
      }
      // The inner loop does not stop at the first match, so a position produced twice gives a
      // count of 2 and fails. With the equal sizes checked above, this pairs the two orbits member
      // by member.
      EXPECT_EQ(found, 1) << e[0] << " " << e[1] << " " << e[2];
    }
  }
  // Without the count, a data file with no readable case would let the test pass with nothing
  // compared.
  EXPECT_EQ(cases, 4);
}

// A record in the data is "group: number or symbol | BNS symbol", then "ops: n" with n lines
// "rotation | translation | time inversion", then "orbit: n" with n lines "position | moment". The
// parts are read in that order from one stream.
TEST_F(Gyranto_Model, OperatorsAndOrbitsEqualPymatgen) {
  std::ifstream in(QS_TEST_DATA "/pymatgen_groups.txt");
  ASSERT_TRUE(in);
  std::string line;
  int groups = 0;
  // Moves the stream on by one line, overwriting the shared line, and returns the number behind
  // the given label. It must be called exactly where the data has that heading.
  auto count = [&](const char* what) {
    std::getline(in, line);
    EXPECT_EQ(line.rfind(what, 0), 0u);
    return std::stoul(line.substr(std::string(what).size()));
  };
  while (std::getline(in, line)) {
    if (line.rfind("group: ", 0) != 0) continue;
    const auto head = Parts(line.substr(7));
    // The trace keeps its own copy of the text, so it still names the group after line has been
    // overwritten by the reads below.
    SCOPED_TRACE(line);
    // An operator as its rotation, its translation in 24ths and its time
    // inversion.
    std::multiset<std::vector<long>> expected, got;
    // The operator list's texts: the operator and its time inversion.
    std::multiset<std::string> listed_expected, listed;
    // The heading is read once, in the loop's initialiser; the body then reads one line per
    // operator.
    for (std::size_t n = count("ops: "); n > 0; --n) {
      std::getline(in, line);
      const auto p = Parts(line);
      std::vector<long> key;
      for (double v : Numbers(p[0])) key.push_back(std::lround(v));
      std::istringstream t(p[1]);
      vdl::symmetry::Vec3R translation{};
      for (std::string f; t >> f;) {
        const auto slash = f.find('/');
        const double x = slash == std::string::npos
                             ? std::stod(f)
                             : std::stod(f.substr(0, slash)) / std::stod(f.substr(slash + 1));
        // The key holds nine rotation entries when the first translation component arrives, so
        // key.size() - 9 runs 0, 1, 2. The component must be stored before the key grows on the
        // next line.
        translation[key.size() - 9] = static_cast<float>(x);
        // Translations are reduced to 0..23 so that equal ones modulo a lattice vector compare
        // equal. The remainder keeps the sign of its left operand, hence the added 24: -1/3 gives
        // -8, then 16, the same as 2/3, and a full 1 gives 0.
        key.push_back((std::lround(x * 24) % 24 + 24) % 24);
      }
      key.push_back(std::stol(p[2]));
      expected.insert(key);
      // Rebuilds the matrix from the first nine key entries, row by row, so that the expected text
      // comes from the same formatter whatever spelling the data uses. The time inversion is two
      // characters wide, "-1" or " 1".
      vdl::symmetry::Rot3 rotation{};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          rotation[r][c] = static_cast<int32_t>(key[static_cast<std::size_t>(3 * r + c)]);
      listed_expected.insert(vdl::symmetry::Get_Op_Text(rotation, translation) +
                             (key.back() < 0 ? ",-1" : ", 1"));
    }
    std::vector<std::vector<double>> orbit(count("orbit: "));
    for (auto& m : orbit) {
      std::getline(in, line);
      const auto p = Parts(line);
      m = Numbers(p[0] + " " + p[1]);
    }
    ++groups;
    ASSERT_TRUE(gm::Build_Group(head[0], "a,b,c;0,0,0")) << gm::Errors.front();
    EXPECT_EQ(vdl::Trimmed(gm::Current_Group.BNS_Symbol, vdl::Trim::Trailing), head[1]);
    const auto& g = gm::Current_Group;
    // The operator list holds every operator of the group, the 1' copies
    // of a grey group among them.
    gm::List_Group_Operators();
    // The operator text starts at column 13, after "SymmOp   1:  ", and is padded to 31
    // characters, up to column 44 where the symbol begins. The padding is trimmed before
    // comparing.
    for (const auto& l : ct::Output_Lines())
      if (l.rfind("SymmOp", 0) == 0) listed.insert(vdl::Trimmed(l.substr(13, 31), vdl::Trim::Trailing));
    EXPECT_EQ(listed, listed_expected);
    // A grey group is built with its operators without time inversion
    // alone, and allows no moment: pymatgen lists the 1' copies too, and
    // its orbit carries the moment given unconstrained.
    const bool grey = g.Magnetic_Type == 2;
    if (grey) {
      std::multiset<std::vector<long>> unprimed;
      for (const auto& k : expected)
        if (k.back() == 1) unprimed.insert(k);
      expected = unprimed;
      // The 1' operation leaves every position in place but turns m into -m, so only a zero moment
      // is compatible with a grey group.
      for (auto& m : orbit) m[3] = m[4] = m[5] = 0.0;
    }
    // Sym_Ops and Mag_Ops run in parallel: entry i of one holds the rotation and translation,
    // entry i of the other the time inversion of the same operator. The key has the layout of the
    // expected one, nine, three and one entries.
    for (int i = 0; i < g.Multip; ++i) {
      const auto& op = g.Sym_Ops[static_cast<std::size_t>(i)];
      std::vector<long> key;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) key.push_back(op.Rotation[r][c]);
      // Rounding after the multiplication absorbs the float error of thirds and sixths: 1/3 times
      // 24 becomes exactly 8.
      for (int k = 0; k < 3; ++k) key.push_back((std::lround(op.Translation[k] * 24.0f) % 24 + 24) % 24);
      key.push_back(std::lround(g.Mag_Ops[static_cast<std::size_t>(i)].Time_Inversion));
      got.insert(key);
    }
    EXPECT_EQ(got, expected);
    ASSERT_TRUE(gm::List_Magnetic_Orbit("0.1234 0.2345 0.3456 1 2 3"));
    // The equal sizes are needed because the search below only shows that each expected member is
    // present; a surplus one would go unnoticed there.
    ASSERT_EQ(gm::Last_Orbit.positions.size(), orbit.size());
    for (const auto& e : orbit) {
      bool found = false;
      for (std::size_t i = 0; i < gm::Last_Orbit.positions.size() && !found; ++i) {
        const auto &x = gm::Last_Orbit.positions[i], &m = gm::Last_Orbit.moments[i];
        bool same = true;
        for (int k = 0; k < 3; ++k) {
          const double d = std::fabs(e[k] - x[k]);
          same = same && std::min(d, 1.0 - d) < 1e-5;
        }
        if (!same) continue;
        found = true;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], e[k + 3], 1e-5) << e[0] << " " << e[1] << " " << e[2];
      }
      EXPECT_TRUE(found) << e[0] << " " << e[1] << " " << e[2];
    }
  }
  EXPECT_EQ(groups, 25);
}

// The fields of a data line are the given cell, the setting, the direct and the reciprocal cell
// after the transformation, the two volumes, and the direct and reciprocal metric tensors as nine
// numbers each.
TEST_F(Gyranto_Model, CellMetricsEqualCctbx) {
  std::ifstream in(QS_TEST_DATA "/metrics.txt");
  ASSERT_TRUE(in);
  std::string line;
  int cells = 0;
  // The tolerance is absolute and follows the size of the quantity: 2e-5 for a length at scale 10,
  // 2e-4 for an angle at scale 100, 2e-8 for a reciprocal volume at scale 0.01.
  auto near = [](double ours, double theirs, double scale) { EXPECT_NEAR(ours, theirs, 2e-6 * scale); };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    const auto p = Parts(line);
    const auto given = Numbers(p[0]);
    // Axes are joined with blanks and angles with commas, so both separators are exercised. The
    // streams write six significant digits, which limits the precision of the cell passed on.
    std::ostringstream axes, angles;
    axes << given[0] << " " << given[1] << " " << given[2];
    angles << given[3] << "," << given[4] << "," << given[5];
    // A modifiable copy is needed, since Cell_Metrics takes the setting by reference and may write
    // to it.
    std::string setting = p[1];
    ASSERT_TRUE(gm::Cell_Metrics(axes.str(), angles.str(), setting));
    EXPECT_TRUE(gm::Errors.empty());
    const auto& c = gm::Current_Cell;
    const auto direct = Numbers(p[2]), reciprocal = Numbers(p[3]), g = Numbers(p[6]), gr = Numbers(p[7]);
    for (int i = 0; i < 3; ++i) {
      near(c.Cell_Lengths[i], direct[i], 10);
      near(c.Cell_Angles[i], direct[i + 3], 100);
      near(c.Rec_Lengths[i], reciprocal[i], 1);
      near(c.Rec_Angles[i], reciprocal[i + 3], 100);
      for (int j = 0; j < 3; ++j) {
        near(c.GD[i][j], g[3 * i + j], 100);
        near(c.GR[i][j], gr[3 * i + j], 0.1);
      }
    }
    near(c.Direct_Volume, Numbers(p[4])[0], 1000);
    near(c.Rec_Volume, Numbers(p[5])[0], 0.01);
    ++cells;
  }
  EXPECT_EQ(cells, 5);
}

TEST_F(Gyranto_Model, MetricsListingAndItsChecks) {
  std::string setting = "  ";
  ASSERT_TRUE(gm::Cell_Metrics("10 10 10", "90 90 90", setting));
  EXPECT_EQ(setting, "a,b,c;0,0,0");  // a blank setting becomes the standard one
  const auto l = ct::Output_Lines();
  ASSERT_GE(l.size(), 28u);
  EXPECT_EQ(l[0], " => Direct cell parameters:");
  EXPECT_EQ(l[1], "         a =      10.0000      b =      10.0000      c =      10.0000");
  EXPECT_EQ(l[3], "                        Direct Cell Volume =    1000.0000");
  EXPECT_EQ(l[6], "         a*=     0.100000      b*=     0.100000      c*=     0.100000");
  EXPECT_EQ(l[8], "                    Reciprocal Cell Volume =   0.00100000");
  EXPECT_EQ(l[12], "    100.0000      0.0000      0.0000          0.010000    0.000000    0.000000");
  EXPECT_EQ(l[16], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z");
  EXPECT_EQ(l[24], "                BL_M                                      BL_Minv");

  // A cell length past F12.4 shows as asterisks.
  ASSERT_TRUE(gm::Cell_Metrics("1e7 10 10", "90 90 90", setting));
  // The value starts at column 13, behind "         a = ", in a field of 12. 1e7 with four
  // decimals is 10000000.0000, 13 characters, and does not fit.
  EXPECT_EQ(ct::Output_Lines()[1].substr(13, 12), std::string(12, '*'));

  // A refused cell must leave the previous listing on display, so the text is saved here and
  // compared after each bad input.
  const std::string kept = ct::Output_Text;
  const struct {
    const char *axes, *angles, *message;
  } bad[] = {
      {"", "90 90 90", "The unit cell parameters must be given"},
      {"5.43 5.43", "90 90 90", "Bad unit cell parameters!\nCell axes takes 3 values and holds fewer"},
      {"5,43 5.43 5.43", "90 90 90",
       "Bad unit cell parameters!\nCell axes: '5,43' is written with a decimal comma (numbers are "
       "written with a decimal point)"},
      {"5 5 5 5", "90 90 90",
       "Bad unit cell parameters!\nCell axes takes 3 values and the line holds more (numbers are written "
       "with a decimal point, not a comma)"},
      {"5 abc 5", "90 90 90", "Bad unit cell parameters!\nfield 2 of Cell axes, 'abc', is not a number"},
      {"5 5 5", "90 90", "Bad unit cell angles!\nCell angles takes 3 values and holds fewer"},
      {"5 5 5", "", "Bad unit cell angles!\nCell angles takes 3 values and holds fewer"},
      {"5 5 5", "90 ? 90", "Bad unit cell angles!\nfield 2 of Cell angles, '?', is not a number"},
      {"5 5 5", "90 90 190", " Bad cell parameters: impossible cell angles"}};
  for (const auto& b : bad) {
    // Clearing before each input ensures that the single message checked belongs to this row and
    // not to the one before.
    gm::Errors.clear();
    EXPECT_FALSE(gm::Cell_Metrics(b.axes, b.angles, setting)) << b.axes << " / " << b.angles;
    ASSERT_EQ(gm::Errors.size(), 1u);
    EXPECT_EQ(gm::Errors[0], vdl::Trimmed(b.message, vdl::Trim::Trailing));
    EXPECT_EQ(ct::Output_Text, kept);
  }
  // A plus sign, D exponents, ".5" and "1." read as a file's numbers do.
  ASSERT_TRUE(gm::Cell_Metrics("+10 1D1 10.", "90 90 9.D1", setting));
  // 1D1 is 10 and 9.D1 is 90, so the input is the 10 10 10 cell with right angles and must print
  // the same line as before.
  EXPECT_EQ(ct::Output_Lines()[1], "         a =      10.0000      b =      10.0000      c =      10.0000");
  // An unreadable setting is reported and the cell listed as typed.
  gm::Errors.clear();
  setting = "a,b,c 0,0,0x";
  ASSERT_TRUE(gm::Cell_Metrics("4 5 6", "90 90 90", setting));
  // An unreadable setting is the case where the call returns true and still leaves a message, so
  // success alone does not mean that Errors is empty.
  ASSERT_EQ(gm::Errors.size(), 1u);
  EXPECT_FLOAT_EQ(gm::Current_Cell.Cell_Lengths[0], 4.0f);
}

TEST_F(Gyranto_Model, FamilyAndCrystalSystemListings) {
  gm::List_Family_Groups("10", false);
  auto l = ct::Output_Lines();
  ASSERT_GT(l.size(), 5u);
  EXPECT_EQ(l[1], " List of the BNS Family of Magnetic Space Group: 10");
  EXPECT_EQ(l[2], " " + std::string(56, '='));
  EXPECT_EQ(l[4].substr(0, 25), "  #   1 -> Group Number: ");
  EXPECT_EQ(l[4].substr(29, 6), " BNS: ");
  EXPECT_EQ(l[4].substr(62, 6), "  OG: ");
  // The comparison starts at the first group line because the heading repeats the text typed,
  // which differs between "10", "P2/m" and "P2'/m".
  const std::string by_number = ct::Output_Text.substr(ct::Output_Text.find("  #"));
  // The family of a type-1 symbol and of a primed one of it are the same.
  gm::List_Family_Groups("P2/m", false);
  EXPECT_EQ(ct::Output_Text.substr(ct::Output_Text.find("  #")), by_number);
  gm::List_Family_Groups("P2'/m", false);
  EXPECT_EQ(ct::Output_Text.substr(ct::Output_Text.find("  #")), by_number);
  // A symbol in another case, or no parent number, gives the heading alone.
  for (const char* none : {"p2/m", "999"}) {
    gm::List_Family_Groups(none, false);
    EXPECT_EQ(ct::Output_Lines().size(), 5u) << none;
  }
  // The OG family lists by the OG numbers; type-4 lines carry the
  // transformation.
  gm::List_Family_Groups("Pnma", true);
  EXPECT_NE(ct::Output_Text.find(" List of the OG Family of Magnetic Space Group: Pnma\r\n"),
            std::string::npos);
  EXPECT_NE(ct::Output_Text.find("OG: 62.1.502     Pnma              Type:1"), std::string::npos);

  gm::List_Groups_Of_System(1, 1);
  l = ct::Output_Lines();
  EXPECT_EQ(l[1], " List of Magnetic Space Group of all types for Crystal System: Triclinic");
  int groups = 0;
  for (const auto& x : l)
    if (x.rfind("  #", 0) == 0) {
      ++groups;
      // The triclinic range starts at group 1, so the running count equals the database number on
      // each line; for any other system the two would differ.
      EXPECT_EQ(std::stoi(x.substr(19, 4)), groups);
      EXPECT_EQ(x.find("  Type:"), 89u);
    }
  EXPECT_EQ(groups, 7);

  // Position 1 stands for all types, so position 5 selects type 4.
  gm::List_Groups_Of_System(7, 5);
  l = ct::Output_Lines();
  EXPECT_EQ(l[1], " List of Magnetic Space Group of type: 4 for Crystal System: Cubic");
  groups = 0;
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i].rfind("  #", 0) == 0) {
      ++groups;
      const int g = std::stoi(l[i].substr(19, 4));
      EXPECT_TRUE(g >= 1503 && g <= 1651);
      EXPECT_EQ(l[i].back(), '4');
      // Stops the test before the next line is indexed if a group line were the last one. Each
      // type-4 group must be followed by its transformation.
      ASSERT_LT(i + 1, l.size());
      EXPECT_EQ(l[i + 1].rfind("           OG-BNS transformation: (", 0), 0u) << l[i + 1];
    }
  EXPECT_GT(groups, 10);
}

TEST_F(Gyranto_Model, CrystalSystemRangesHoldTheirParentsAsSpglibNumbersThem) {
  // The BNS parent numbers of each crystal system, and spglib's BNS number
  // of every group in database order.
  const int parents[7][2] = {{1, 2}, {3, 15}, {16, 74}, {75, 142}, {143, 167}, {168, 194}, {195, 230}};
  std::ifstream in(QS_SOURCE_DIR "/programs/sigilor/menu/tests/data/magnetic_groups.txt");
  ASSERT_TRUE(in);
  // A dummy entry at index 0 makes the index equal to the 1-based database number, so 1651 groups
  // give a size of 1652.
  std::vector<int> parent(1, 0);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') parent.push_back(std::stoi(Parts(line)[2]));
  ASSERT_EQ(parent.size(), 1652u);
  for (int s = 0; s < 7; ++s) {
    SCOPED_TRACE(gm::System_Names[s]);
    // Only the two ends of each range are compared with the parent numbers; the check further down
    // makes the ranges follow each other without gap or overlap.
    EXPECT_EQ(parent[static_cast<std::size_t>(gm::System_First[s])], parents[s][0]);
    EXPECT_EQ(parent[static_cast<std::size_t>(gm::System_Last[s])], parents[s][1]);
    // Cubic, the last system, has no successor to compare with.
    if (s < 6) {
      EXPECT_EQ(gm::System_Last[s] + 1, gm::System_First[s + 1]);
    }
  }
}

TEST_F(Gyranto_Model, GroupSettingAndOperators) {
  // The empty record before any group: the setting line alone, the
  // operator heading alone.
  gm::Show_Group_Setting();
  EXPECT_EQ(ct::Output_Text, "\r\nSetting:\r\n\r\n");
  gm::List_Group_Operators();
  EXPECT_EQ(ct::Output_Lines().size(), 5u);

  ASSERT_TRUE(gm::Build_Group("Pnma", "a,b,c;0,0,0"));
  // Build_Group writes the setting listing itself, so no call of Show_Group_Setting is needed.
  EXPECT_EQ(ct::Output_Text, "\r\nSetting: a,b,c;0,0,0\r\n\r\n");

  // Anti-centring vectors are numbered from 1 after the centring vectors.
  ASSERT_TRUE(gm::Build_Group("C_cmcm", ""));
  EXPECT_NE(ct::Output_Text.find("   Lattice centring vector #   1   (1/2,1/2,0)\r\n"), std::string::npos)
      << ct::Output_Text;
  EXPECT_NE(ct::Output_Text.find("   Anti-centring vector #   1   (0,0,1/2)\r\n"), std::string::npos)
      << ct::Output_Text;

  ASSERT_TRUE(gm::Build_Group("Pn'ma", ""));
  gm::List_Group_Operators();
  const auto l = ct::Output_Lines();
  EXPECT_EQ(l[1], " Full List of Symmetry Operators and Symbols of Group: Pn'ma");
  EXPECT_EQ(l[2], " " + std::string(66, '='));
  EXPECT_EQ(l[5].substr(0, 44), "SymmOp   1:  x,y,z, 1                       ");
  EXPECT_EQ(l[5].substr(44), "Symbol: 1");
  // Line ends stand between the lines of the operator listing, with none after the last operator.
  EXPECT_EQ(ct::Output_Text.substr(ct::Output_Text.size() - 2) == "\r\n", false);
  int primed = 0;
  for (const auto& x : l)
    if (x.find(",-1 ") != std::string::npos) {
      ++primed;
      EXPECT_NE(x.find("' "), std::string::npos) << x;
    }
  // Pn'ma has eight operators, and half of them carry time inversion.
  EXPECT_EQ(primed, 4);
  EXPECT_NE(
      ct::Output_Text.find("SymmOp   3:  -x,y+1/2,-z,-1                 Symbol: 2' (0,1/2,0) 0,y,0\r\n"),
      std::string::npos)
      << ct::Output_Text;
  EXPECT_NE(ct::Output_Text.find("Symbol: -1' 0,0,0"), std::string::npos);

  // A rejected group keeps the one before and shows it again.
  gm::Errors.clear();
  EXPECT_FALSE(gm::Build_Group("Qxyz", ""));
  ASSERT_EQ(gm::Errors.size(), 1u);
  EXPECT_EQ(gm::Current_Group.BNS_Symbol, "Pn'ma");
  // The failed call still writes the setting listing, here that of Pn'ma, which the blank setting
  // had put in the standard one.
  EXPECT_EQ(ct::Output_Text, "\r\nSetting: a,b,c;0,0,0\r\n\r\n");
  gm::Errors.clear();
  EXPECT_FALSE(gm::Build_Group("   ", ""));
  EXPECT_EQ(gm::Errors.at(0), "The symbol or the number of a group must be given");
}

TEST_F(Gyranto_Model, OrbitInputAndSiteConstraints) {
  ASSERT_TRUE(gm::Build_Group("Pnma", ""));
  ASSERT_TRUE(gm::List_Magnetic_Orbit("0.1,0.2,0.3, 1,0,0"));
  const std::string commas = ct::Output_Text;
  ASSERT_TRUE(gm::List_Magnetic_Orbit("0.1 0.2 0.3 1 0 0"));
  EXPECT_EQ(ct::Output_Text, commas);
  auto l = ct::Output_Lines();
  EXPECT_EQ(l[1], "  Equivalent positions and moments of the atom provided in Orbit of an Atom");
  EXPECT_EQ(l[4], "  1:   0.100000  0.200000  0.300000  M=   1.000000  0.000000  0.000000");
  // The general position of Pnma has eight members, one for each operator of the group.
  EXPECT_EQ(Listed_Members().size(), 8u);
  // On the mirror y = 1/4 of Pnma the moment lies along b alone.
  ASSERT_TRUE(gm::List_Magnetic_Orbit("0.1 0.25 0.3 1 2 3"));
  // A moment is an axial vector: a mirror perpendicular to b keeps its b component and reverses
  // the other two. The input 1 2 3 therefore becomes 0 2 0 on the mirror, and the other members
  // carry 2 or -2 along b.
  for (const auto& m : Listed_Members()) {
    EXPECT_EQ(m[3], 0.0);
    EXPECT_EQ(m[5], 0.0);
    EXPECT_EQ(std::fabs(m[4]), 2.0);
  }
  for (const char* bad : {"0.1 0.2 0.3 1 2", "Enter coordinates & moments in this field as 6 real numbers"}) {
    gm::Errors.clear();
    const std::string before = ct::Output_Text;
    EXPECT_FALSE(gm::List_Magnetic_Orbit(bad));
    // Only the first line of the message is common to both inputs; the detail after the line break
    // depends on what was wrong.
    EXPECT_EQ(gm::Errors.at(0).substr(0, gm::Errors.at(0).find('\n')),
              "The coordinates in (x,y,z)-field are not correct!");
    EXPECT_EQ(ct::Output_Text, before);
  }  // Decimal commas: six numbers to a free-format read, but not as written.
  gm::Errors.clear();
  const std::string before = ct::Output_Text;
  // Split at commas and blanks, this text would give 0, 1, 0, 25, 0 and 3, so counting the values
  // alone would not reveal the mistake.
  EXPECT_FALSE(gm::List_Magnetic_Orbit("0,1 0,25 0,3"));
  EXPECT_EQ(
      gm::Errors.at(0),
      "The coordinates in (x,y,z)-field are not correct!\nx  y  z    mx  my mz: '0,1' is written with a "
      "decimal comma (numbers are written with a decimal point)");
  EXPECT_EQ(ct::Output_Text, before);
}

TEST_F(Gyranto_Model, FullInformationAndItsChecks) {
  // The two numbers just outside the valid range of 1 to 1651.
  for (int n : {0, 1652}) {
    gm::Errors.clear();
    EXPECT_FALSE(gm::Full_Info(n, false, "a,b,c;0,0,0"));
    EXPECT_EQ(gm::Errors.at(0), "Bad Magnetic Space Group Number");
  }
  // Text after a blank behind the setting does not make the call fail.
  ASSERT_TRUE(gm::Full_Info(1, false, "a,b,c;0,0,0 whatever follows"));
  EXPECT_EQ(ct::Output_Lines()[1], " Full information on Magnetic Space Group: 1.1");
  ASSERT_TRUE(gm::Full_Info(1651, false, "a,b,c;0,0,0"));
  // A type-4 group: the OG description on request.
  ASSERT_TRUE(gm::Full_Info(444, false, "a,b,c;0,0,0"));
  EXPECT_NE(ct::Output_Text.find("Belov-Neronova-Smirnova Description"), std::string::npos);
  ASSERT_TRUE(gm::Full_Info(444, true, "a,b,c;0,0,0"));
  EXPECT_NE(ct::Output_Text.find("Opechowski-Guccione Description"), std::string::npos) << ct::Output_Text;
  // A setting: the positions in it.
  ASSERT_TRUE(gm::Full_Info(444, false, "c,a,b;0,0,0"));
  EXPECT_NE(ct::Output_Text.find("transformed from the standard setting to: (c,a,b; 0,0,0)"),
            std::string::npos);
  // A blank setting is not the standard one here: it is refused.
  gm::Errors.clear();
  // Build_Group and Cell_Metrics take a blank setting as the standard one, so a caller of
  // Full_Info has to fill it in beforehand.
  EXPECT_FALSE(gm::Full_Info(444, false, ""));
  EXPECT_EQ(gm::Errors.size(), 1u);
}

TEST_F(Gyranto_Model, OutputFileKeepsWhatWasWrittenWhileFirstTicked) {
  // The process number in the name keeps test runs going on at the same time out of each other's
  // directory.
  const fs::path dir = fs::temp_directory_path() / ("qs-gyranto-file-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path back = fs::current_path();
  // Output_File is a bare file name, so it lands in the current directory; the old directory is
  // saved first to be restored later.
  fs::current_path(dir);
  // The temporary stream is closed at the end of the statement, so the old content is on disk
  // before the model opens the file.
  std::ofstream(gm::Output_File.data()) << "old\n";
  gm::See_File_Box(true);
  ASSERT_TRUE(gm::Writing_To_File());
  ASSERT_TRUE(gm::Build_Group("Pnma", ""));
  gm::Write_Output();
  gm::See_File_Box(false);
  EXPECT_FALSE(gm::Writing_To_File());
  gm::See_File_Box(true);  // not opened again
  EXPECT_FALSE(gm::Writing_To_File());
  // The file is closed by now, so this call must add nothing.
  gm::Write_Output();
  gm::Close_Output_File();
  std::ifstream in(gm::Output_File.data());
  // The file is read whole before the directory is changed back, as its name is relative to it.
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::current_path(back);
  fs::remove_all(dir);
  // The banner and one copy of the listing show that the old content was replaced and the second
  // write left out. The listing keeps its own "\r\n" line ends, and the single "\n" at the end
  // closes the record.
  EXPECT_EQ(text,
            "  ---------------------------------------------\n        Output of the program Gyranto\n\n"
            "  ---------------------------------------------\n\n\r\nSetting: a,b,c;0,0,0\r\n\r\n\n");
}

}  // namespace
