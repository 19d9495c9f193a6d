// Writing the scene back: files that read back into the same scene and
// the moment listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/scene/draw.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/view.hpp"
#include "viewer/scene/write.hpp"

namespace vs = viewer::scene;

namespace {

// A std::string rather than the bare macro, so that Data + "/name" joins into a path.
const std::string Data = QS_TEST_DATA;

// A file that cannot be opened gives an empty list, as the first getline already fails.
std::vector<std::string> Lines_Of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string s; std::getline(in, s);) out.push_back(s);
  return out;
}

// Opened in binary so that the comparison of two saves sees the bytes as written, line ends
// included.
std::string Text_Of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a file read back must give again: every value of the scene, each
// with the tolerance of the field the file keeps it in.
struct Snapshot {
  // One compared item: a text that must match exactly and a number that must match within its
  // tolerance. Counts and flags go into the text, since they allow no rounding.
  struct Value {
    std::string what;
    double v = 0, tolerance = 0;
  };
  std::vector<Value> items;
  // An item without a number holds 0 with tolerance 0 on both sides, so only its text decides.
  void Add(const std::string& what) { items.push_back({what, 0, 0}); }
  void Add(const std::string& what, double v, double tolerance) { items.push_back({what, v, tolerance}); }
};

// Reads the global scene as it stands at the call, in a fixed order, so that two snapshots can be
// compared by index. It has to be taken before the next load replaces that scene.
Snapshot Take(const vs::Quat& view) {
  Snapshot s;
  if (const vs::Cell_Frame* c = vs::Scene_Cell_Frame()) {
    // The tolerances are half a unit of the last decimal written: CELL is f10.4, so 5.00004 comes
    // back as 5.0000, off by 4e-5 and within 5e-5.
    for (int i = 0; i < 3; ++i) s.Add("cell", c->lengths[i], 5e-5);
    for (int i = 0; i < 3; ++i) s.Add("angle", c->angles[i], 5e-5);
    s.Add(std::string("cell flags ") + (c->hidden ? "h" : "-") + (c->multiple ? "m" : "-"));
  }
  for (float b : vs::Scene_Box()) s.Add("box", b, 5e-4);
  // The file holds the view as an angle and an axis (ROTAX), not as these four numbers, so they
  // come back through Quaternion_Axis_Angle and its reverse.
  for (float q : view) s.Add("view", q, 5e-4);
  // A group read from generators may list its operators in another order.
  std::vector<std::string> ops = vs::Scene_Space_Group().Operator_Texts;
  std::sort(ops.begin(), ops.end());
  for (const std::string& t : ops) s.Add("op " + t);
  s.Add(std::string("molecule ") + (vs::Flags().molecule_mode ? "y" : "n"));
  // The file has no field for the shift, just the ARROW_DISP line when it is zero; there is no
  // rounding to allow for.
  s.Add("arrow", vs::Flags().arrow_shift, 1e-6);
  for (const vs::Scene_Atom& a : vs::Atoms()) {
    s.Add("atom " + a.label + "/" + a.species + (a.hidden ? " hidden" : "") +
          (a.default_colour ? " table" : " own") + " orbit " + std::to_string(a.orbit.size()));
    // ATOM keeps positions to five decimals (f9.5) but colours and radius to three (f6.3), hence
    // 5e-6 here and 5e-4 below.
    for (float x : a.xyz) s.Add(" x", x, 5e-6);
    for (float c : a.colour) s.Add(" c", c, 5e-4);
    s.Add(" r", a.radius, 5e-4);
  }
  for (const vs::Scene_Bond& b : vs::Bonds()) {
    std::size_t ends = 0;
    // The ends are counted over the sets of the rule, so a bond gained or lost through the
    // rounding of positions or distance limits shows up as a changed text.
    for (const vs::Bond_Set& set : b.sets) ends += set.ends.size();
    s.Add("bond " + b.name1 + "--" + b.name2 + (b.by_species ? " conn" : " bond") +
          (b.hidden ? " hidden" : "") + (b.own_colour ? " own" : "") + " sets " +
          std::to_string(b.sets.size()) + " ends " + std::to_string(ends));
    s.Add(" d", b.dmin, 5e-4);
    s.Add(" d", b.dmax, 5e-4);
    s.Add(" r", b.radius, 5e-4);
    // Without a colour of its own the rule is written with no COLOR field, so there is nothing of
    // the file to compare.
    if (b.own_colour)
      for (float c : b.sets.front().colour1) s.Add(" c", c, 5e-4);
  }
  if (const auto& m = vs::Scene_Mag_Setup()) {
    s.Add(std::string("lattice ") + m->lattice);
    for (const vs::V3& k : m->k_vectors)
      for (float x : k) s.Add(" k", x, 5e-5);
    for (std::size_t i = 0; i < m->symm.size(); ++i) {
      s.Add("symm " + m->symm[i]);
      // msym runs parallel to symm: entry i lists the MSYM texts that follow operator i in the
      // file.
      for (const std::string& t : m->msym[i]) s.Add(" msym " + t);
    }
  }
  for (const vs::Scene_Mag_Atom& a : vs::Mag_Atoms()) {
    s.Add("matom " + a.label + "/" + a.species + (a.grouped ? " group" : "") +
          (a.envelope ? " envelope" : "") + (a.edges ? " edges" : "") + " copies " +
          std::to_string(a.positions.size()));
    for (float x : a.xyz) s.Add(" x", x, 5e-6);
    // SCALE, the envelope and edge colours and the edge radius are written as f5.2, so 5e-3 is
    // their half unit.
    s.Add(" scale", a.scale, 5e-3);
    if (a.envelope)
      for (float c : a.envelope_colour) s.Add(" env", c, 5e-3);
    if (a.edges) {
      for (float c : a.edge_colour) s.Add(" edge", c, 5e-3);
      s.Add(" width", a.radius, 5e-3);
    }
    for (const vs::Moment_Term& t : a.terms) {
      s.Add(" term " + std::to_string(t.k_index) + " " + std::to_string(t.msym_set));
      s.Add(" phase", t.phase, 5e-4);
      // The file keeps the term's sk to three decimals, not these coefficients of the separate
      // copies, so they get 3e-3 instead of the 5e-4 of a single field.
      for (const auto& copy : t.coeff)
        for (const auto& c : copy) {
          s.Add("  re", c.real(), 3e-3);
          s.Add("  im", c.imag(), 3e-3);
        }
      for (float c : t.colour) s.Add(" c", c, 5e-4);
    }
  }
  for (const vs::Scene_Poly& p : vs::Polyhedra()) {
    s.Add("poly " + p.label + (p.hidden ? " hidden" : ""));
    for (const vs::Polyhedron& h : p.polyhedra) {
      s.Add(" centres " + std::to_string(h.centres.size()));
      for (float c : h.colour) s.Add(" c", c, 5e-4);
    }
  }
  return s;
}

// Gives each test the recording draw table, emptied, and a directory for its files. The scene
// itself is global and is not cleared here, so a test must load its own before it looks at
// anything.
class Write : public ::testing::Test {
 protected:
  void SetUp() override {
    vs::Set_Draw_Table(vs::Recorder_Table());
    vs::Reset_Recorder();
    vs::Forget_Lists();
    // The process number keeps test programs running at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("qs_viewer_write_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// A snapshot compared item by item, so that a failure names the item.
void Expect_Same(const Snapshot& a, const Snapshot& b, const std::string& file) {
  // A fatal failure leaves this function but not the calling test. It has to come before the loop,
  // which would otherwise index past the end of the shorter list.
  ASSERT_EQ(a.items.size(), b.items.size()) << file;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    EXPECT_EQ(a.items[i].what, b.items[i].what) << file << " item " << i;
    EXPECT_NEAR(a.items[i].v, b.items[i].v, a.items[i].tolerance) << file << " " << a.items[i].what;
  }
}

// The scene's lines written as the file, as a save writes them.
std::string Saved(const std::string& file, const vs::Quat& view) {
  {
    // The inner block ends the stream's life, which flushes and closes the file before Text_Of
    // reads it.
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : vs::Qst_Lines(view)) out << line << '\n';
  }
  return Text_Of(file);
}

TEST_F(Write, SavedFilesReadBackIntoTheSameSceneAndASecondSaveIsTheSame) {
  for (const std::string& file :
       {Data + "/pbso41.qst", Data + "/mno2.qst", std::string(QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst"),
        Data + "/keywords.qst", Data + "/operators.qst", Data + "/signs.qst", Data + "/mxmymz.qst"}) {
    // Set anew for each file, so that the view of the file before cannot stand in for one that
    // this file does not give.
    vs::Quat view{1, 0, 0, 0};
    ASSERT_TRUE(vs::Load_Qst_Scene(file, &view)) << file;
    // A first reading keeps more digits than the file is written with:
    // the values come back within the written fields.
    const std::string saved = (dir / "saved.qst").string();
    const std::string first = Saved(saved, view);
    // Taken before the saved file is loaded, as that load overwrites both the scene and the view.
    const Snapshot before = Take(view);
    ASSERT_TRUE(vs::Load_Qst_Scene(saved, &view)) << file;
    Expect_Same(before, Take(view), file);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(vs::Load_Remarks().empty()) << file << ": " << vs::Load_Remarks().front();
    // Saved again, the same bytes; except that a group given by its
    // operators, written as generators, reads back as the group of its
    // symbol, written by it from then on.
    const std::string second = Saved(saved, view);
    // The newline in front ties the keyword to the start of a line; it cannot miss the first line,
    // which is BKG.
    if (first.find("\nGENR ") != std::string::npos) {
      EXPECT_NE(second.find("\nSPACEG "), std::string::npos) << file;
      // The scene must be read from the second save before the third is made: from SPACEG on, the
      // bytes have to stay put.
      ASSERT_TRUE(vs::Load_Qst_Scene(saved, &view)) << file;
      EXPECT_EQ(Saved(saved, view), second) << file;
    } else {
      EXPECT_EQ(second, first) << file;
    }
  }
}

TEST_F(Write, TheLinesOfEveryKeywordHaveTheirFixedFields) {
  vs::Quat view{1, 0, 0, 0};
  ASSERT_TRUE(vs::Load_Qst_Scene(Data + "/keywords.qst", &view));
  const std::vector<std::string> lines = vs::Qst_Lines(view);
  // Whole lines are compared, trailing blanks too: a field that is left out still takes its width,
  // such as the ten blanks in place of " NODISPLAY".
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_EQ(lines[0], "BKG  0.900  0.900  0.900  1.000");  // the background is not read from a file
  EXPECT_TRUE(
      has("CELL     5.0000    6.0000    7.0000   90.0000  100.0000   90.0000 COLOR  0.500  0.500  0.500"
          "  1.000 MULTIPLE          "));
  EXPECT_TRUE(has("BOX  -0.100   1.100  -0.100   1.100  -0.200   1.200"));
  // The label fills ten columns and the species two, then each f9.5 number brings its own leading
  // blanks: "Fe1" and seven blanks, "Fe", "  0.10000".
  EXPECT_TRUE(has("ATOM Fe1       Fe  0.10000  0.20000  0.30000 RADIUS 0.800          "));
  EXPECT_TRUE(
      has("ATOM O1        O   0.25000  0.40000  0.45000 COLOR 1.000 0.000 0.000 1.000 RADIUS 1.260"
          " NODISPLAY"));
  // Without its own colour a rule has its distances in f6.3; the BOND below, which has one, gets
  // f7.3 and COLOR after RADIUS.
  EXPECT_TRUE(has("CONN Fe        O          1.000 2.500 RADIUS 0.500          "));
  EXPECT_TRUE(
      has("BOND Fe1       H1          0.500  3.000 RADIUS  1.000 COLOR 0.000 1.000 0.000 1.000"
          " NODISPLAY"));
  EXPECT_TRUE(has("LATTICE P"));
  EXPECT_TRUE(has("K   0.5000  0.0000  0.0000"));
  // The operator alone is padded to 80: five characters and 75 blanks.
  EXPECT_TRUE(has("SYMM " + std::string("x,y,z") + std::string(75, ' ')));
  // Here the 85 include the keyword: "MSYM " and the eleven characters of the text make 16, and 69
  // blanks follow.
  EXPECT_TRUE(has("MSYM -u,v,w,0.25" + std::string(69, ' ')));
  // Read at 1.1, written reduced with the phase made good.
  EXPECT_TRUE(
      has("MATOM Fe1       Fe  0.10000  0.20000  0.30000 SCALE  1.50 GROUP ENVELOP ENVELOPCOL "
          " 0.10 0.20 0.30 0.40 EDGE EDGECOL  0.00 0.00 1.00 1.00 RADIUS  2.00          "));
  // After the k and MSYM numbers come three real parts, three imaginary parts and the phase: (1,
  // 0.5, 0) + i(0, 0.2, 0) with phase -0.4.
  EXPECT_TRUE(
      has("SKP   1  1    1.000    0.500    0.000    0.000    0.200    0.000   -0.400 COLOR  1.000 0.000"
          " 0.000 1.000"));
  EXPECT_TRUE(has("POLY Fe1        COLOR 0.200 0.300 0.400 0.500          "));
  EXPECT_TRUE(has("ARROW_DISP"));
  // Polyhedra are the last section, after the closing brace of the magnetic block.
  EXPECT_EQ(lines.back(), "POLY Fe1        COLOR 0.200 0.300 0.400 0.500          ");
}

// A label that fills its ten characters is followed by a blank, so that
// the atom, magnetic atom and bond read back with their names.
TEST_F(Write, TenCharacterLabelsReadBackApartFromWhatFollows) {
  vs::Load_Qst_Lines({"CELL 5 5 5 90 90 90", "ATOM Fe12345678 Fe 0.1 0.2 0.3",
                      "ATOM O123456789 O 0.2 0.2 0.3", "BOND Fe12345678 O123456789 0.1 2.0", "{",
                      "SYMM x,y,z", "MSYM u,v,w,0.0", "MATOM Fe12345678 Fe 0.1 0.2 0.3",
                      "SKP 1 1 1 0 0 0 0 0 0", "}"});
  ASSERT_EQ(vs::Atoms().size(), 2u);
  const std::vector<std::string> lines = vs::Qst_Lines({1, 0, 0, 0});
  // The label takes all ten columns, so Name adds one blank and the rest of the line moves a
  // column to the right.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "ATOM Fe12345678 Fe  0.10000  0.20000  0.30000 RADIUS 0.750          "),
            lines.end());
  vs::Load_Qst_Lines(lines);
  ASSERT_EQ(vs::Atoms().size(), 2u);
  EXPECT_EQ(vs::Atoms()[0].label, "Fe12345678");
  EXPECT_EQ(vs::Atoms()[0].species, "Fe");
  EXPECT_EQ(vs::Atoms()[1].label, "O123456789");
  ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
  EXPECT_EQ(vs::Mag_Atoms()[0].label, "Fe12345678");
  ASSERT_EQ(vs::Bonds().size(), 1u);
  EXPECT_EQ(vs::Bonds()[0].name2, "O123456789");
  // The extra blank must not grow either: writing the scene read back gives the same lines.
  EXPECT_EQ(vs::Qst_Lines({1, 0, 0, 0}), lines);
}

// Names that hold a keyword (or a blank, or, in the magnetic block, a K)
// are written in quotes: unquoted, every save would read back one more
// bond rule, magnetic atom or k vector from them.
TEST_F(Write, NamesThatHoldAKeywordAreQuotedAndReadBackAsThemselves) {
  // An operator text of the full 80 characters keeps its closing quote.
  const std::string symm = "x,y,z SKP " + std::string(70, 'q');
  vs::Load_Qst_Lines({"CELL 5 5 5 90 90 90", "ATOM \"CONNS\" S 0.1 0.2 0.3", "ATOM \"O 1\" O 0.2 0.2 0.3",
                      "BOND \"CONNS\" \"O 1\" 0.1 2.0", "POLY \"CONNS\"", "{", "K 0.5 0 0",
                      "SYMM \"" + symm + "\"", "MSYM u,v,w,0.0", "MATOM \"Mk1\" \"K\" 0.1 0.2 0.3",
                      "SKP 1 1 1 0 0 0 0 0 0", "}"});
  ASSERT_EQ(vs::Atoms().size(), 2u);
  const std::vector<std::string> lines = vs::Qst_Lines({1, 0, 0, 0});
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // The quotes count towards the ten columns: "CONNS" with its quotes is seven characters, so
  // three blanks follow.
  EXPECT_TRUE(has("ATOM \"CONNS\"   S   0.10000  0.20000  0.30000 RADIUS 1.840          "));
  // The text is 10 + 70 = 80 characters and 82 with its quotes. Pad_To only lengthens, so the
  // closing quote survives where a cut at 80 would drop it.
  EXPECT_TRUE(has("SYMM \"" + symm + "\""));
  // In the block K is a keyword as well, so the species is quoted here; a quoted species is
  // followed by a blank instead of being held to two columns.
  EXPECT_TRUE(has("MATOM \"Mk1\"     \"K\"   0.10000  0.20000  0.30000 SCALE  1.00                "));
  // The same lines are loaded over the scene they came from, twice, so a load that added to the
  // old lists would show in the counts.
  for (int cycle = 0; cycle < 2; ++cycle) {
    vs::Load_Qst_Lines(lines);
    ASSERT_EQ(vs::Atoms().size(), 2u);
    EXPECT_EQ(vs::Atoms()[0].label, "CONNS");
    EXPECT_EQ(vs::Atoms()[1].label, "O 1");
    ASSERT_EQ(vs::Bonds().size(), 1u);
    EXPECT_EQ(vs::Bonds()[0].name1, "CONNS");
    EXPECT_EQ(vs::Bonds()[0].name2, "O 1");
    ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
    EXPECT_EQ(vs::Mag_Atoms()[0].species, "K");
    ASSERT_TRUE(vs::Scene_Mag_Setup().has_value());
    EXPECT_EQ(vs::Scene_Mag_Setup()->k_vectors.size(), 1u);
    EXPECT_EQ(vs::Scene_Mag_Setup()->symm, std::vector<std::string>{symm});
    EXPECT_EQ(vs::Qst_Lines({1, 0, 0, 0}), lines);
  }
}

TEST_F(Write, PolyhedraAroundALabelOfSeveralAtomsDoNotMultiply) {
  // Both S atoms reach oxygens between 0.5 and 1.6: with the edge of 8, the first is 0.1 * 8 = 0.8
  // from the first O, the second 0.05 * 8 * sqrt(3) = 0.69. One rule thus gives two polyhedra.
  const std::vector<std::string> file{
      "CELL 8 8 8 90 90 90",  "ATOM S S 0.1 0.1 0.1", "ATOM S S 0.15 0.15 0.15",
      "ATOM O O 0.2 0.1 0.1", "ATOM O O 0.1 0.2 0.1", "ATOM O O 0.1 0.1 0.2",
      "ATOM O O 0.0 0.0 0.0", "CONN S O 0.5 1.6",     "POLY S"};
  vs::Load_Qst_Lines(file);
  ASSERT_EQ(vs::Polyhedra().size(), 1u);
  ASSERT_EQ(vs::Polyhedra()[0].polyhedra.size(), 2u);
  std::vector<std::string> lines = vs::Qst_Lines({1, 0, 0, 0});
  for (int cycle = 0; cycle < 2; ++cycle) {
    vs::Load_Qst_Lines(lines);
    // A POLY line for each polyhedron would read back as two rules here, both around the two
    // atoms.
    ASSERT_EQ(vs::Polyhedra().size(), 1u);
    EXPECT_EQ(vs::Polyhedra()[0].polyhedra.size(), 2u);
    EXPECT_EQ(vs::Qst_Lines({1, 0, 0, 0}), lines);
  }
}

TEST_F(Write, AnEmptySceneGivesItsFixedLinesAndAnEmptyMagneticBlock) {
  vs::Load_Qst_Lines({});
  std::vector<std::string> lines = vs::Qst_Lines({1, 0, 0, 0});
  // A load keeps the cell of the scene before.
  if (lines.size() > 1 && lines[1].rfind("CELL", 0) == 0) lines.erase(lines.begin() + 1);
  // The identity view has w = 1, so its angle is 0 and its axis the zero vector part. With no
  // magnetic setup not even LATTICE stands between the braces.
  const std::vector<std::string> expected{"BKG  0.900  0.900  0.900  1.000",
                                          "BOX  -0.150   1.150  -0.150   1.150  -0.150   1.150",
                                          "ROTAX     0.000  0.00000  0.00000  0.00000",
                                          "SPACEG P 1                 ",
                                          "{",
                                          "}"};
  EXPECT_EQ(lines, expected);
}

TEST_F(Write, TheMomentListingOfMnOIsTheOneNumpyGives) {
  ASSERT_TRUE(vs::Load_Qst_Scene(Data + "/mno2.qst"));
  std::vector<std::string> expected = Lines_Of(Data + "/mno2_listing.txt");
  expected.erase(expected.begin());  // its header
  const std::vector<std::string> listing = vs::Moment_Listing();
  // Fatal, because the loop below indexes both lists by the length of one.
  ASSERT_EQ(listing.size(), expected.size());
  for (std::size_t i = 0; i < listing.size(); ++i) EXPECT_EQ(listing[i], expected[i]) << "line " << i + 1;
}

TEST_F(Write, TheMomentListingOfSmallScenes) {
  vs::Load_Qst_Lines({});
  EXPECT_EQ(vs::Moment_Listing(), std::vector<std::string>{"No moments found"});
  // Two terms along a and b at (0.05, 0.5, 0.5): the copy at x = 1.05 is
  // listed too; the second term's k and MSYM numbers end in columns 51
  // and 56.
  vs::Load_Qst_Lines({"CELL 4 4 4 90 90 90", "{", "K 0 0 0", "K 0 0 0", "SYMM x,y,z", "MSYM u,v,w,0.0",
                      "MSYM u,v,w,0.0", "MSYM u,v,w,0.0", "MATOM Fe1 Fe 0.05 0.5 0.5",
                      "SKP 1 1 1 0 0 0 0 0 0", "SKP 2 3 0 1 0 0 0 0 0", "}"});
  const std::vector<std::string> l = vs::Moment_Listing();
  ASSERT_GE(l.size(), 12u);
  // If the heading is not found, start equals the size and the next assertion stops the test
  // before any line is read.
  const std::size_t start = std::find(l.begin(), l.end(), "Atom : Fe1       Fe") - l.begin();
  ASSERT_LT(start + 11, l.size());
  EXPECT_EQ(l[start + 3], "    0.050    0.500    0.500");
  // The translation is 1 + 4 + 1 + 4 + 1 + 4 + 1 = 16 characters wide and padded to 80, which
  // leaves 64 blanks.
  EXPECT_EQ(l[start + 4], std::string(30, ' ') + "(   0,   0,   0)" + std::string(64, ' '));
  EXPECT_EQ(l[start + 6].substr(46), "    2    3    0.000    1.000    0.000");
  // The two terms add up to (1, 1, 0); with a and b at right angles the length is sqrt(2) = 1.414.
  EXPECT_EQ(l[start + 8], std::string(56, ' ') + "    1.000    1.000    0.000    1.414");
  EXPECT_EQ(l[start + 9].substr(30, 16), "(   1,   0,   0)");
  // Three heading lines and the position, then five lines for each of the two copies: translation,
  // two terms, rule and sum.
  EXPECT_EQ(l.size(), start + 14);
}

TEST_F(Write, AMomentWhoseKVectorWasDeletedDrawsNothing) {
  vs::Load_Qst_Lines({"CELL 4 4 4 90 90 90", "{", "K 0 0 0", "K 0 0 0.5", "SYMM x,y,z", "MSYM u,v,w,0.0",
                      "MATOM Fe1 Fe 0.5 0.5 0.5", "SKP 2 1 1 0 0 0 0 0 0", "}"});
  // The term still names k vector 2 when only one is left. It must neither read past the list nor
  // fall back on the first.
  vs::Delete_K_Vector_N(2);
  const std::vector<vs::Moment_Copy> copies = vs::Moment_Copies(vs::Mag_Atoms().front());
  // The atom's copy stays, with a zero moment; its neighbours at -0.5 and 1.5 lie outside the box.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].moments[0], (vs::V3{0, 0, 0}));
}

}  // namespace
