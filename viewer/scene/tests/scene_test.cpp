// The scene read from viewer files: orbits, bonds and what each display
// list holds, through the call recorder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/scene/draw.hpp"
#include "viewer/scene/elements.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/vectors.hpp"
#include "viewer/scene/view.hpp"

namespace vs = viewer::scene;

namespace {

const std::string Data = QS_TEST_DATA;

class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    vs::Set_Draw_Table(vs::Recorder_Table());
    vs::Reset_Recorder();
    vs::Forget_Lists();
  }
  static void Load(const std::vector<std::string>& lines) { vs::Load_Qst_Lines(lines); }
};

float Distance(const vs::V3& a, const vs::V3& b) {
  return vs::Vector_Norm(vs::Frac_To_Cart({a[0] - b[0], a[1] - b[1], a[2] - b[2]}));
}

// The spheres an atom's list draws: the translation before each call of
// the unit sphere.
std::vector<vs::V3> Spheres(uint32_t list) {
  std::vector<vs::V3> out;
  vs::V3 last{};
  for (const vs::Recorded& r : vs::Recorded_Calls(list)) {
    if (r.op == vs::Op::Translate) last = {float(r.v[0]), float(r.v[1]), float(r.v[2])};
    if (r.op == vs::Op::Call_List && r.v[0] == vs::Atom_Sphere_List()) out.push_back(last);
  }
  return out;
}

struct Fixture_Bonds {
  int count;
  double shortest, longest;
};

// The cctbx results for one file of pbso4_scene.txt.
void Read_Fixture(const std::string& file, std::map<std::string, int>& sites,
                  std::map<std::string, Fixture_Bonds>& bonds) {
  std::ifstream in(Data + "/pbso4_scene.txt");
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "file") s >> current;
    if (current != file) continue;
    if (key == "site") {
      std::string label;
      int m;
      s >> label >> m;
      sites[label] = m;
    } else if (key == "bonds") {
      std::string s1, s2, label;
      double dmin, dmax;
      Fixture_Bonds b{};
      s >> s1 >> s2 >> dmin >> dmax >> label >> b.count >> b.shortest >> b.longest;
      bonds[s1 + "-" + s2] = b;
    }
  }
}

// Per orbit position of the first atoms of a rule: its bonds, and the
// range of their lengths.
void Check_Rule(const vs::Scene_Bond& rule, const Fixture_Bonds& expected) {
  std::map<std::vector<float>, int> per_start;
  float lo = 1e9f, hi = 0;
  for (const vs::Bond_Set& set : rule.sets)
    for (const auto& seg : set.ends) {
      const float l = Distance(seg[0], seg[1]);
      if (l == 0) continue;
      per_start[{seg[0][0], seg[0][1], seg[0][2]}]++;
      lo = std::min(lo, l);
      hi = std::max(hi, l);
    }
  ASSERT_FALSE(per_start.empty()) << rule.name1 << "-" << rule.name2;
  for (const auto& [start, n] : per_start) EXPECT_EQ(n, expected.count) << rule.name1 << "-" << rule.name2;
  EXPECT_NEAR(lo, expected.shortest, 2e-4);
  EXPECT_NEAR(hi, expected.longest, 2e-4);
}

TEST_F(Scene, PbSO4FilesGiveTheOrbitsAndBondsOfTheOracle) {
  for (const std::string file : {"pbso41.qst", "distances_pbso4.vdf"}) {
    SCOPED_TRACE(file);
    std::map<std::string, int> sites;
    std::map<std::string, Fixture_Bonds> bonds;
    Read_Fixture(file, sites, bonds);
    ASSERT_EQ(sites.size(), 5u);
    std::ifstream in(Data + "/" + file);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    // The structure file writes its species with their charges (S+6, O-2).
    lines.push_back("CONN S O 1.3 1.6");
    lines.push_back("CONN Pb O 2.5 3.3");
    Load(lines);
    EXPECT_TRUE(vs::Load_Remarks().empty());
    ASSERT_EQ(vs::Atoms().size(), 5u);
    for (const vs::Scene_Atom& a : vs::Atoms()) {
      EXPECT_EQ(static_cast<int>(a.orbit.size()), sites[a.label]) << a.label;
      if (a.species == "S") {
        EXPECT_EQ(a.colour, vs::Element_Colour("S"));
      }
    }
    ASSERT_EQ(vs::Bonds().size(), 2u);
    Check_Rule(vs::Bonds()[0], bonds["S-O"]);
    Check_Rule(vs::Bonds()[1], bonds["Pb-O"]);
    // Three O sites: one bond set per pair of atoms.
    EXPECT_EQ(vs::Bonds()[0].sets.size(), 3u);
  }
}

TEST_F(Scene, ExampleFileOpensWithItsCellAndBonds) {
  ASSERT_TRUE(vs::Load_Qst_Scene(QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst"));
  const vs::Cell_Frame* c = vs::Scene_Cell_Frame();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->multiple);
  EXPECT_NEAR(c->volume, 8.465067 * 5.388344 * 6.947159, 1e-2);
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 8);
  ASSERT_EQ(vs::Bonds().size(), 2u);
  // The twelve edges of the cell, O-A first.
  const auto& edges = vs::Recorded_Calls(c->gl_list);
  int vertices = 0;
  for (const auto& r : edges) vertices += r.op == vs::Op::Vertex;
  EXPECT_EQ(vertices, 24);
  EXPECT_DOUBLE_EQ(edges[2].v[0], 8.465067f);
}

// Each line of the example that may stand once, given twice, is refused
// naming both lines; a comment given twice is read as before.
TEST_F(Scene, ALineOfTheExampleGivenTwiceIsRefusedNamingBothLines) {
  std::vector<std::string> lines;
  {
    std::ifstream in(QS_SOURCE_DIR "/examples/qd_studio/pbso4.qst");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  const std::string file = ::testing::TempDir() + "/qs_scene_twice.qst";
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    {
      std::ofstream out(file);
      for (std::size_t i = 0; i < lines.size(); ++i)
        out << lines[i] << "\n" << (i == k ? lines[i] + "\n" : "");
    }
    const bool comment = lines[k].empty() || lines[k][0] == '!';
    EXPECT_EQ(vs::Load_Qst_Scene(file, nullptr, false), comment);
    if (comment) continue;
    const std::string& failure = vs::Load_Failure();
    EXPECT_NE(failure.find("line " + std::to_string(k + 2) + ": "), std::string::npos) << failure;
    EXPECT_NE(failure.find("line " + std::to_string(k + 1) + " gives it already"), std::string::npos)
        << failure;
  }
  std::remove(file.c_str());
}

TEST_F(Scene, AnAtomIsDrawnAtEveryCopyInsideTheBox) {
  struct Case {
    std::vector<std::string> lines;
    std::size_t spheres;
  } cases[] = {
      // Copies at 0.05 and 1.05 on each axis.
      {{"CELL 5 5 5 90 90 90", "ATOM A C 0.05 0.05 0.05"}, 8},
      {{"CELL 5 5 5 90 90 90", "BOX 0 1 0 1 0 1", "ATOM A C 0.5 0.5 0.5"}, 1},
      // A box limit on the copy's coordinate keeps it.
      {{"CELL 5 5 5 90 90 90", "BOX 0.25 0.25 0 1 0 1", "ATOM A C 0.25 0.5 0.5"}, 1},
      // Molecule mode: one sphere, even outside the box.
      {{"MOLECULE", "ATOM A C 3.5 0.5 0.5"}, 1},
      // The cell's origin has 8 corners in the box 0..1.
      {{"CELL 5 5 5 90 90 90", "BOX 0 1 0 1 0 1", "ATOM A C 0 0 0"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    Load(c.lines);
    ASSERT_EQ(vs::Atoms().size(), 1u);
    EXPECT_EQ(Spheres(vs::Atoms()[0].gl_list).size(), c.spheres);
  }
  // The origin is raised to 1e-4 in the orbit, so only the copy at the
  // origin itself lies in 0..1.
  Load({"BOX 0 1 0 1 0 1", "ATOM A C 0 0 0"});
  EXPECT_FLOAT_EQ(vs::Atoms()[0].orbit[0][0], 1e-4f);
  EXPECT_FLOAT_EQ(vs::Atoms()[0].xyz[0], 0.0f);
  // Coordinates far below the cell are reduced into it all the same.
  const vs::V3 r = vs::Reduce_Mod1({1.25f, -0.5f, -15.25f});
  EXPECT_NEAR(r[0], 0.25f, 1e-6);
  EXPECT_NEAR(r[1], 0.5f, 1e-6);
  EXPECT_NEAR(r[2], 0.75f, 1e-6);
}

TEST_F(Scene, LinesAreReadAsTheFormatSays) {
  Load({"  cell 5.4321(3) 5.4321 5.4321 90 90 90", "! CELL 1 1 1 90 90 90",
        "ATOM Fe1 Fe 0.1(2) 0.2 0.3 COLOR 1 0 0 1 RADIUS 0.5", "ATOM Bad Fe 0.1 0.2",
        "ATOM H1 H 0.3 0.3 0.3 NODISPLAY", "BOND Fe1 H1 0.5", "BOND Fe1 H1 0.1 9.0 RADIUS 2",
        "ATOM BOX1 O 0.5 0.5 0.5"});
  ASSERT_NE(vs::Scene_Cell_Frame(), nullptr);
  EXPECT_FLOAT_EQ(vs::Scene_Cell_Frame()->lengths[0], 5.4321f);
  ASSERT_EQ(vs::Atoms().size(), 3u);
  const vs::Scene_Atom& fe = vs::Atoms()[0];
  EXPECT_NEAR(fe.xyz[0], 0.1f, 1e-6);
  EXPECT_FALSE(fe.default_colour);
  EXPECT_EQ(fe.colour, (vs::Rgba{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(fe.radius, 0.5f);
  EXPECT_TRUE(vs::Atoms()[1].hidden);
  EXPECT_FLOAT_EQ(vs::Atoms()[1].radius, 0.37f);
  // The hidden atom is left out of the master list.
  int calls = 0;
  for (const auto& r : vs::Recorded_Calls(vs::Atoms_Master_List())) calls += r.op == vs::Op::Call_List;
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(vs::Bonds().size(), 1u);
  EXPECT_FLOAT_EQ(vs::Bonds()[0].radius, 2.0f);
  // "BOX1" carries BOX: its values do not read and the box is the default.
  EXPECT_FLOAT_EQ(vs::Scene_Box()[0], -0.15f);
}

// Every number of the example's lines as its author may write it: a
// decimal comma, a word, "?", nan or infinity leaves the line's object out
// (the standard cell or box) and names the line on the status line; a plus
// sign reads as without. Each word is replaced in turn.
TEST_F(Scene, EveryNumberIsReadAsWrittenOrNamedWithItsLine) {
  const std::vector<std::string> lines = {"CELL 5.0 6.0 7.0 90 90 90 DISPLAY",
                                          "BOX -0.1 1.1 -0.1 1.1 -0.1 1.1", "ATOM Fe1 Fe 0.1 0.2 0.3",
                                          "ATOM O1 O 0.3 0.2 0.3", "CONN Fe O 0.5 2.5"};
  // What a load gives: the cell, the box, the atoms and the bond rules.
  const auto scene = [] {
    std::string t;
    if (const auto* c = vs::Scene_Cell_Frame())
      t += std::to_string(c->lengths[0]) + " " + std::to_string(c->angles[2]);
    for (float b : vs::Scene_Box()) t += " " + std::to_string(b);
    for (const vs::Scene_Atom& a : vs::Atoms()) t += " " + a.label + std::to_string(a.xyz[2]);
    for (const vs::Scene_Bond& b : vs::Bonds()) t += " " + std::to_string(b.dmax);
    return t;
  };
  Load(lines);
  ASSERT_TRUE(vs::Load_Remarks().empty());
  const std::string clean = scene();
  const struct {
    std::size_t line;  // 0-based
    int word;          // 1-based, the keyword being 1
    const char* remark;
  } fields[] = {{0, 2, "cell at line 1: "}, {0, 7, "cell at line 1: "}, {1, 3, "box at line 2: "},
                {2, 6, "atom at line 3: "}, {3, 4, "atom at line 4: "}, {4, 5, "conn at line 5: "}};
  for (const auto& f : fields) {
    std::vector<std::string> words;
    std::istringstream in(lines[f.line]);
    for (std::string w; in >> w;) words.push_back(w);
    const auto with = [&](const std::string& value) {
      std::vector<std::string> changed = lines;
      std::string l;
      for (std::size_t k = 0; k < words.size(); ++k)
        l += (k ? " " : "") + (static_cast<int>(k) + 1 == f.word ? value : words[k]);
      changed[f.line] = l;
      return changed;
    };
    for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
      SCOPED_TRACE(lines[f.line] + ": word " + std::to_string(f.word) + " written " + bad);
      Load(with(bad));
      ASSERT_EQ(vs::Load_Remarks().size(), 1u);
      EXPECT_EQ(vs::Load_Remarks()[0].rfind(f.remark, 0), 0u) << vs::Load_Remarks()[0];
      EXPECT_NE(scene(), clean);
    }
    SCOPED_TRACE(lines[f.line] + ": word " + std::to_string(f.word) + " with a plus sign");
    Load(with("+" + words[static_cast<std::size_t>(f.word - 1)]));
    EXPECT_TRUE(vs::Load_Remarks().empty());
    EXPECT_EQ(scene(), clean);
  }
  // The file saved by a Windows editor reads as the plain one.
  const std::string file = ::testing::TempDir() + "/qs_scene_windows_" + std::to_string(::getpid()) + ".qst";
  {
    std::ofstream out(file, std::ios::binary);
    out << "\xEF\xBB\xBF";
    for (const std::string& l : lines) out << l << "\r\n";
  }
  ASSERT_TRUE(vs::Load_Qst_Scene(file, nullptr, false));
  EXPECT_TRUE(vs::Load_Remarks().empty());
  EXPECT_EQ(scene(), clean);
  std::remove(file.c_str());
  // A k vector of a magnetic block is named (and kept as 0 0 0, so that
  // the later ones keep their numbers).
  Load({"CELL 4 4 4 90 90 90", "{", "LATTICE P", "K 0,5 0 0", "K 0 0.5 0", "SYMM x,y,z", "MSYM u,v,w,0.0",
        "}"});
  ASSERT_EQ(vs::Load_Remarks().size(), 1u);
  EXPECT_EQ(vs::Load_Remarks()[0], "k at line 4: more than 3 numbers (a decimal comma?), kept as 0 0 0");
}

TEST_F(Scene, SpaceGroupLinesAndWhatIsRefused) {
  // The symbol wins over later generators; a second GENR run is ignored.
  Load({"SPGR P n m a", "GENR -x,-y,z"});
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 8);
  Load({"GENR -x,-y,z", "GENR -x,-y,-z", "CELL 4 4 4 90 90 90", "GENR x+1/2,y+1/2,z"});
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 4);
  Load({"SYMM x,y,z", "SYMM -x,-y,-z"});
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 2);
  // Refused: named on the status line, P 1 kept.
  struct Case {
    std::string line;
    std::string remark;
  } cases[] = {
      {"SPGR Q 9 z", "space group"},
      {"GENR x,y,q", "generators"},
      {"CELL 5 5 5 90 90", "cell"},
      {"CELL 5 5 5 10 10 170", "cell"},
      {"CELL 1e30 1e30 1e30 90 90 90", "cell"},
      {"BOX -1e30 2 0 1 0 1", "box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Load({c.line, "ATOM A C 0.1 0.2 0.3"});
    ASSERT_EQ(vs::Load_Remarks().size(), 1u);
    EXPECT_FLOAT_EQ(vs::Scene_Box()[0], -0.15f);
    EXPECT_EQ(vs::Load_Remarks()[0].rfind(c.remark, 0), 0u) << vs::Load_Remarks()[0];
    EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 1);
  }
  EXPECT_FLOAT_EQ(vs::Scene_Cell_Frame()->lengths[0], 10.0f);
}

TEST_F(Scene, FailedOpenKeepsTheListsAndSetsP1) {
  Load({"SPGR P n m a", "ATOM A C 0.1 0.2 0.3"});
  EXPECT_FALSE(vs::Load_Qst_Scene(Data + "/no_such_file.qst", nullptr, true));
  EXPECT_EQ(vs::Atoms().size(), 1u);
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 1);
}

TEST_F(Scene, SameKindRulesPairEachAtomOnce) {
  // One O site of multiplicity 2 in P -1: each O-O bond is stored once.
  Load({"CELL 4 4 4 90 90 90", "SPGR P -1", "ATOM O1 O 0.1 0.1 0.1", "ATOM O2 O 0.3 0.1 0.1",
        "CONN O O 0.5 1.7"});
  ASSERT_EQ(vs::Bonds().size(), 1u);
  EXPECT_EQ(vs::Bonds()[0].sets.size(), 3u);  // n(n+1)/2 for two atoms
  // O1 with itself: only 0.8 A (0.1 to -0.1), once per position pair.
  const vs::Bond_Set& self = vs::Bonds()[0].sets[0];
  for (const auto& seg : self.ends) EXPECT_NEAR(Distance(seg[0], seg[1]), 1.3856, 1e-3);
  // A rule that finds nothing keeps one zero segment per pair; names that
  // match no atom make no rule.
  Load({"CELL 4 4 4 90 90 90", "ATOM A C 0.1 0.1 0.1", "ATOM B N 0.5 0.5 0.5", "BOND A B 5 6",
        "BOND A X 0 9"});
  ASSERT_EQ(vs::Bonds().size(), 1u);
  ASSERT_EQ(vs::Bonds()[0].sets[0].ends.size(), 1u);
  EXPECT_EQ(vs::Bonds()[0].sets[0].ends[0][0], (vs::V3{0, 0, 0}));
}

TEST_F(Scene, BondHalvesTakeTheColoursOfTheirAtoms) {
  Load({"CELL 4 4 4 90 90 90", "BOX 0 1 0 1 0 1", "ATOM A Fe 0.2 0.5 0.5", "ATOM B O 0.7 0.5 0.5",
        "BOND A B 1.9 2.1"});
  ASSERT_EQ(vs::Bonds().size(), 1u);
  std::vector<vs::Rgba> colours;
  std::vector<double> lengths;
  for (const auto& r : vs::Recorded_Calls(vs::Bonds()[0].gl_list)) {
    if (r.op == vs::Op::Material)
      colours.push_back({float(r.v[0]), float(r.v[1]), float(r.v[2]), float(r.v[3])});
    if (r.op == vs::Op::Scale) lengths.push_back(r.v[0]);
  }
  // One bond inside the box (A at x = 0.2 to B at 0.7), two halves.
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], vs::Element_Colour("Fe"));
  EXPECT_EQ(colours[1], vs::Element_Colour("O"));
  EXPECT_NEAR(lengths[0], 1.0, 1e-5);
}

TEST(Elements, TableLookups) {
  struct Case {
    const char* species;
    vs::Rgba colour;
    float radius;
  } cases[] = {
      {"Fe", {0.62f, 0.31f, 0.01f, 1}, 0.75f}, {"FE", {0.62f, 0.31f, 0.01f, 1}, 0.75f},
      {"fe", {0.5f, 0.5f, 0.5f, 1}, 1.0f},     {"Rb", {0.55f, 0.05f, 0.59f, 1}, 1.7f},
      {"Ne", {0.5f, 0.5f, 0.5f, 1}, 0.38f},    {"H ", {0.8f, 0.8f, 0.8f, 1}, 0.37f},
      {"D ", {0.5f, 0.5f, 0.5f, 1}, 1.0f},     {"Rn", {0.35f, 0.35f, 0.59f, 1}, 1.2f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vs::Element_Colour(c.species), c.colour) << c.species;
    EXPECT_FLOAT_EQ(vs::Element_Radius(c.species), c.radius) << c.species;
  }
  // Species written with their charge are taken by their element.
  for (auto [word, element] : std::vector<std::pair<std::string, std::string>>{{"S+6", "S"},
                                                                               {"O-2", "O"},
                                                                               {"PB+2", "Pb"},
                                                                               {"FE", "FE"},
                                                                               {"Fe3+", "Fe"},
                                                                               {"Hf", "Hf"},
                                                                               {"O", "O"},
                                                                               {"1X", "1X"}})
    EXPECT_EQ(vs::Species_Of(word), element) << word;
}

TEST(Vectors, AnglesQuaternionsAndTrackball) {
  struct Case {
    vs::V3 v, angles;
  } cases[] = {{{0, 0, 0}, {0, 0, 90}},
               {{0, 0, 2}, {2, 0, 90}},
               {{0, 0, -1}, {1, 0, -90}},
               {{1, 1, 0}, {1.4142135f, 45, 0}},
               {{-1, 0, 0}, {1, 180, 0}}};
  for (const Case& c : cases) {
    const vs::V3 a = vs::Vector_To_Angles(c.v);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], c.angles[i], 1e-4) << i;
  }
  const vs::Quat q = vs::Axis_Angle_Quaternion(90, {0, 0, 2});
  EXPECT_NEAR(q[0], std::cos(M_PI / 4), 1e-6);
  EXPECT_NEAR(q[3], std::sin(M_PI / 4), 1e-6);
  EXPECT_EQ(vs::Axis_Angle_Quaternion(33, {0, 0, 0}), (vs::Quat{1, 0, 0, 0}));
  // The matrix turns x onto y.
  const vs::Mat4 m = vs::Quaternion_To_Matrix(q);
  EXPECT_NEAR(m[0], 0, 1e-6);
  EXPECT_NEAR(m[1], 1, 1e-6);
  const vs::V3 r = vs::Rotate_By_Quaternion(q, {1, 0, 0});
  EXPECT_NEAR(r[1], 1, 1e-6);
  float angle;
  vs::V3 axis;
  vs::Quaternion_Axis_Angle({1, 0, 0, 0}, angle, axis);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(axis, (vs::V3{0, 0, 0}));
  // A drag across the whole ball turns by 225 degrees; outside the area
  // the pointer is clamped to the rim.
  const vs::Quat t = vs::Trackball_Rotation({-1, 0, 0}, {0, 0, 1});
  EXPECT_NEAR(2 * std::acos(t[0]) * 180 / M_PI, 112.5 * std::sqrt(2.0), 1e-3);
  const vs::V3 rim = vs::Map_To_Trackball(-5, 50, 100, 100);
  EXPECT_EQ(rim, (vs::V3{-1, 0, 0}));
  EXPECT_EQ(vs::Trackball_Rotation(rim, rim), (vs::Quat{1, 0, 0, 0}));
}

TEST_F(Scene, FrameViewportAndCellPasses) {
  struct Case {
    int w, h;
    std::array<int, 3> viewport;
  } cases[] = {{400, 200, {0, -100, 400}}, {200, 400, {0, -100, 400}}, {300, 300, {0, 0, 300}}};
  for (const Case& c : cases) {
    vs::View_State v;
    v.width = c.w;
    v.height = c.h;
    EXPECT_EQ(vs::Viewport(v), c.viewport);
  }
  // Multiple cells over a box of -1.5..2.5 on x: cells at i = -1, 0, 1.
  Load({"CELL 5 5 5 90 90 90 MULTIPLE", "BOX -1.5 2.5 0 1 0 1"});
  vs::Reset_Recorder();
  vs::Draw_Scene();
  int cells = 0;
  for (const auto& r : vs::Immediate_Calls())
    cells += r.op == vs::Op::Call_List && r.v[0] == vs::Scene_Cell_Frame()->gl_list;
  EXPECT_EQ(cells, 3);
  EXPECT_DOUBLE_EQ(vs::Immediate_Calls().front().v[7], 20.0);  // half width: the 4-cell box edge
  EXPECT_FALSE(vs::Flags().box_changed);
}

}  // namespace

// The stacking-fault program's viewer file of a refined stack (its labels
// made per layer, its POLY command naming a species): every atom as
// written, the CONN rule's bonds and a polyhedron around each Zn.
TEST_F(Scene, StackOfTheStackingFaultProgramGivesItsAtomsBondsAndPolyhedra) {
  std::ifstream in(Data + "/zns_refine.qst");
  std::vector<std::string> lines;
  struct Written {
    std::string label, species;
    vs::V3 xyz;
  };
  std::vector<Written> written;
  for (std::string s; std::getline(in, s);) {
    lines.push_back(s);
    std::istringstream w(s);
    std::string key;
    Written a;
    if (w >> key && key == "Atom" && w >> a.label >> a.species >> a.xyz[0] >> a.xyz[1] >> a.xyz[2])
      written.push_back(a);
  }
  ASSERT_EQ(written.size(), 12u);
  Load(lines);
  EXPECT_TRUE(vs::Load_Remarks().empty());
  const vs::Cell_Frame* c = vs::Scene_Cell_Frame();
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->lengths[2], 17.20785f, 1e-4f);
  EXPECT_NEAR(c->angles[2], 120.0f, 1e-4f);
  ASSERT_EQ(vs::Atoms().size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const vs::Scene_Atom& a = vs::Atoms()[i];
    EXPECT_EQ(a.label, written[i].label);
    EXPECT_EQ(a.species, written[i].species);
    for (int d = 0; d < 3; ++d) {
      const float x = written[i].xyz[d] - std::floor(written[i].xyz[d]);
      EXPECT_NEAR(a.xyz[d], x, 1e-5f) << a.label << " " << d;
    }
  }
  ASSERT_EQ(vs::Bonds().size(), 1u);
  ASSERT_EQ(vs::Polyhedra().size(), 1u);
  const vs::Scene_Poly& node = vs::Polyhedra()[0];
  EXPECT_EQ(node.label, "Zn");
  ASSERT_EQ(node.polyhedra.size(), 6u);
  for (const vs::Polyhedron& p : node.polyhedra) {
    std::size_t most = 0;
    for (const auto& v : p.vertices) most = std::max(most, v.size());
    EXPECT_GE(most, 3u);
  }
}
