// Magnetic atoms read from viewer files: their copies and the moment of
// every copy in the box, against numpy's evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "viewer/scene/draw.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/vectors.hpp"
#include "viewer/scene/view.hpp"

namespace vs = viewer::scene;

namespace {

struct Expected_Atom {
  std::string label;
  std::vector<std::vector<double>> copies;  // h, p, then the moments
};

std::vector<Expected_Atom> Read_Moments(const std::string& file) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/moments.txt");
  std::vector<Expected_Atom> out;
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "file") s >> current;
    if (current != file) continue;
    if (key == "atom") {
      out.emplace_back();
      s >> out.back().label;
    } else if (key == "copy") {
      std::vector<double> v;
      for (double x; s >> x;) v.push_back(x);
      out.back().copies.push_back(v);
    }
  }
  return out;
}

class Moments : public ::testing::Test {
 protected:
  void SetUp() override {
    vs::Set_Draw_Table(vs::Recorder_Table());
    vs::Reset_Recorder();
    vs::Forget_Lists();
  }
};

TEST_F(Moments, EqualNumpyCopyByCopy) {
  for (const std::string file : {"mno2.qst", "helix.qst"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(vs::Load_Qst_Scene(std::string(QS_TEST_DATA) + "/" + file));
    const std::vector<Expected_Atom> expected = Read_Moments(file);
    ASSERT_EQ(vs::Mag_Atoms().size(), expected.size());
    for (std::size_t a = 0; a < expected.size(); ++a) {
      const vs::Scene_Mag_Atom& atom = vs::Mag_Atoms()[a];
      SCOPED_TRACE(atom.label);
      EXPECT_EQ(atom.label, expected[a].label);
      const std::vector<vs::Moment_Copy> copies = vs::Moment_Copies(atom);
      ASSERT_EQ(copies.size(), expected[a].copies.size());
      for (std::size_t c = 0; c < copies.size(); ++c) {
        const std::vector<double>& e = expected[a].copies[c];
        ASSERT_EQ(e.size(), 4 + 3 * copies[c].moments.size());
        EXPECT_EQ(copies[c].position, static_cast<std::size_t>(e[0]));
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(copies[c].p[k], e[1 + k], 1e-5);
        for (std::size_t m = 0; m < copies[c].moments.size(); ++m)
          for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(copies[c].moments[m][k], e[4 + 3 * m + k], 2e-5) << c;
      }
    }
  }
  // The helix: one arrow list per atom, and an envelope list per copy of
  // the grouped atom with ENVELOP; its plain atoms stand for the scene.
  const vs::Scene_Mag_Atom& fe1 = vs::Mag_Atoms()[0];
  EXPECT_EQ(fe1.list_count, 3);
  EXPECT_FLOAT_EQ(fe1.xyz[0], 0.25f);
  EXPECT_EQ(vs::Atoms().size(), 2u);
  int fans = 0;
  for (const auto& r : vs::Recorded_Calls(fe1.gl_list + 1))
    fans += r.op == vs::Op::Begin && r.v[0] == static_cast<double>(vs::Prim::Triangle_Fan);
  EXPECT_EQ(fans, 1);
}

// Every viewer file of the tree, drawn: no list is begun while another is
// compiled (OpenGL refuses it, and the picture loses what the lists hold),
// and every magnetic atom's list draws the unit arrow once a copy whose
// moment is not nil.
TEST_F(Moments, EveryFileIsDrawnWithEachListCompiledOnItsOwn) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {QS_TEST_DATA, QS_SOURCE_DIR "/examples/qd_studio"})
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().extension() == ".qst" || e.path().extension() == ".vdf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    vs::Reset_Recorder();
    vs::Forget_Lists();
    ASSERT_TRUE(vs::Load_Qst_Scene(file.string()));
    vs::Draw_Scene();
    EXPECT_EQ(vs::Recorder_Faults(), 0);
    for (const vs::Scene_Mag_Atom& atom : vs::Mag_Atoms()) {
      std::size_t drawn = 0, arrows = 0;
      for (const vs::Moment_Copy& copy : vs::Moment_Copies(atom))
        for (const vs::V3& m : copy.moments) drawn += vs::Vector_Norm(m) > 1e-4f;
      for (const vs::Recorded& r : vs::Recorded_Calls(atom.gl_list))
        arrows += r.op == vs::Op::Call_List && r.v[0] == static_cast<double>(vs::Moment_Arrow_List());
      EXPECT_EQ(arrows, drawn) << atom.label;
    }
  }
}

TEST_F(Moments, TermsAndAtomsWithoutTheirSetUpAreLeftOut) {
  // A term naming the second k vector of a block that has one, and one
  // naming a second MSYM set: neither draws.
  vs::Load_Qst_Lines({"CELL 4 4 4 90 90 90", "{", "LATTICE P", "K 0 0 0", "SYMM x,y,z", "MSYM u,v,w,0.0",
                      "MATOM Fe1 Fe 0.1 0.1 0.1", "SKP 2 1 1 0 0 0 0 0 0", "SKP 1 2 1 0 0 0 0 0 0",
                      "SKP 1 1 0 0 3 0 0 0 0", "}"});
  ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
  EXPECT_EQ(vs::Mag_Atoms()[0].terms.size(), 1u);
  ASSERT_FALSE(vs::Load_Remarks().empty());
  EXPECT_NE(vs::Load_Remarks()[0].find("names no k vector or MSYM set"), std::string::npos);
  // A set that only the first operator carries is no set of the atom.
  vs::Load_Qst_Lines({"{", "K 0 0 0", "SYMM x,y,z", "MSYM u,v,w,0.0", "MSYM -u,-v,-w,0.0", "SYMM -x,-y,-z",
                      "MSYM u,v,w,0.0", "MATOM Fe1 Fe 0.1 0.1 0.1", "SKP 1 2 1 0 0 0 0 0 0", "}"});
  ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
  EXPECT_TRUE(vs::Mag_Atoms()[0].terms.empty());
  // A set whose phase is written as a number that does not read (below the
  // smallest float, letters after it) is no set of the atom either; one of
  // the moment's parts alone has no phase, 0.
  for (const char* phase : {"1e-400", "0.5x", "+-0.5"}) {
    SCOPED_TRACE(phase);
    vs::Load_Qst_Lines({"{", "K 0 0 0", "SYMM x,y,z", std::string("MSYM u,v,w,") + phase,
                        "MATOM Fe1 Fe 0.1 0.1 0.1", "SKP 1 1 1 0 0 0 0 0 0", "}"});
    ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
    EXPECT_TRUE(vs::Mag_Atoms()[0].terms.empty());
    ASSERT_FALSE(vs::Load_Remarks().empty());
    EXPECT_NE(vs::Load_Remarks()[0].find("is not a number: left out"), std::string::npos)
        << vs::Load_Remarks()[0];
  }
  for (const char* msym : {"u,v,w", "u,v,w,0.25"}) {
    vs::Load_Qst_Lines({"{", "K 0 0 0", "SYMM x,y,z", std::string("MSYM ") + msym, "MATOM Fe1 Fe 0.1 0.1 0.1",
                        "SKP 1 1 1 0 0 0 0 0 0", "}"});
    ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
    EXPECT_EQ(vs::Mag_Atoms()[0].terms.size(), 1u) << msym;
  }
  // A magnetic atom before any magnetic operator is refused and named.
  vs::Load_Qst_Lines({"{", "K 0 0 0", "MATOM Fe1 Fe 0.1 0.1 0.1", "SKP 1 1 1 0 0 0 0 0 0", "}"});
  EXPECT_TRUE(vs::Mag_Atoms().empty());
  ASSERT_EQ(vs::Load_Remarks().size(), 1u);
  EXPECT_NE(vs::Load_Remarks()[0].find("before any magnetic operator"), std::string::npos);
  // "MATOM K1 K ..." inside a block is a k-vector line; LATTICE -P doubles
  // the operators by the inversion.
  vs::Load_Qst_Lines({"{", "LATTICE -P", "K 0.5 0 0", "SYMM x,y,z", "MSYM u,v,w,0.0",
                      "MATOM K1 K 0.1 0.2 0.3", "MATOM Fe1 Fe 0.1 0.2 0.3", "SKP 1 1 1 0 0 0 0 0 0", "}"});
  ASSERT_TRUE(vs::Scene_Mag_Setup().has_value());
  EXPECT_EQ(vs::Scene_Mag_Setup()->k_vectors.size(), 2u);
  EXPECT_EQ(vs::Scene_Mag_Setup()->symm.size(), 2u);
  ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
  EXPECT_EQ(vs::Mag_Atoms()[0].positions.size(), 2u);
}

// SPHERICAL: the triples of every SKP line are modulus, azimuth and polar
// angle, turned into components along a, b, c; drawn, they point as given.
TEST_F(Moments, SphericalTermsPointAsTheirAnglesSay) {
  vs::Load_Qst_Lines({"CELL 5 5 7 90 90 120", "{", "SPHERICAL", "K 0 0 0", "SYMM x,y,z", "MSYM u,v,w,0.0",
                      "MATOM Fe1 Fe 0.1 0.1 0.1", "SKP 1 1 2 0 90 0 0 0 0", "SKP 1 1 2 90 90 0 0 0 0",
                      "SKP 1 1 3 0 0 1 0 90 0", "}"});
  ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
  const vs::Scene_Mag_Atom& a = vs::Mag_Atoms()[0];
  ASSERT_EQ(a.terms.size(), 3u);
  const vs::Cell_Frame& c = *vs::Scene_Cell_Frame();
  auto cartesian = [&](const vs::V3& s) {
    vs::V3 out{0, 0, 0};
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) out[i] += c.direction_matrix[j][i] * s[j];
    return out;
  };
  const vs::V3 expected[3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  for (std::size_t j = 0; j < 3; ++j) {
    const vs::V3 m = cartesian({a.terms[j].sk[0].real(), a.terms[j].sk[1].real(), a.terms[j].sk[2].real()});
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m[i], expected[j][i], 1e-5) << j;
  }
  // The imaginary triple of the third term: modulus 1 along x.
  EXPECT_NEAR(cartesian({a.terms[2].sk[0].imag(), a.terms[2].sk[1].imag(), a.terms[2].sk[2].imag()})[0], 1,
              1e-5);
}

// Operator lines: the moment part as u,v,w, as mx,my,mz or as a sign.
TEST_F(Moments, OperatorLinesGiveTheMagneticOperators) {
  vs::Load_Qst_Lines({"CELL 5 5 5 90 90 90", "{", "K 0 0 0", "SYMOP x,y,z u,v,w", "! a remark",
                      "SYMOP -x,y,-z -mx,my,-mz ! a twofold axis", "MATOM Fe1 Fe 0.1 0.2 0.3",
                      "SKP 1 1 1 0 0 0 0 0 0", "}"});
  ASSERT_TRUE(vs::Scene_Mag_Setup().has_value());
  const vs::Mag_Setup& s = *vs::Scene_Mag_Setup();
  ASSERT_EQ(s.symm.size(), 2u);
  EXPECT_EQ(s.symm[1], "-x,y,-z");
  EXPECT_EQ(s.msym[0][0], "u,v,w,0.0");
  EXPECT_EQ(s.msym[1][0], "-u,v,-w,0.0");
  // The operators are the space group when no ATOM line came before.
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 2);
  ASSERT_EQ(vs::Mag_Atoms().size(), 1u);
  EXPECT_EQ(vs::Mag_Atoms()[0].positions.size(), 2u);
  // A time-reversal sign: the moment part is sign x det(R) x R (the
  // inversion with time reversal turns the moment over).
  vs::Load_Qst_Lines({"{", "K 0 0 0", "OP x,y,z +1 SHUB", "OP -x,-y,-z -1", "MATOM Fe1 Fe 0.1 0.2 0.3",
                      "SKP 1 1 1 0 0 0 0 0 0", "}"});
  ASSERT_TRUE(vs::Scene_Mag_Setup().has_value());
  EXPECT_EQ(vs::Scene_Mag_Setup()->msym[0][0], "u,v,w,0.0");
  EXPECT_EQ(vs::Scene_Mag_Setup()->msym[1][0], "-u,-v,-w,0.0");
  // A sign that is neither +1 nor -1 leaves its operator out, said: never a
  // moment turned to 0 (a word) or taken as +1 (a fraction).
  for (const char* sign : {"0.5", "1.5", "abc", "2"}) {
    SCOPED_TRACE(sign);
    vs::Load_Qst_Lines({"{", "K 0 0 0", "OP x,y,z +1 SHUB", std::string("OP -x,-y,-z ") + sign,
                        "MATOM Fe1 Fe 0.1 0.2 0.3", "SKP 1 1 1 0 0 0 0 0 0", "}"});
    ASSERT_TRUE(vs::Scene_Mag_Setup().has_value());
    EXPECT_EQ(vs::Scene_Mag_Setup()->symm.size(), 1u);
    ASSERT_FALSE(vs::Load_Remarks().empty());
    EXPECT_NE(vs::Load_Remarks()[0].find("is neither +1 nor -1, the operator left out"), std::string::npos)
        << vs::Load_Remarks()[0];
  }
  // A marked MATOM line opens no operator lines, and the read ends.
  vs::Load_Qst_Lines({"{", "MATOM Fe1 Fe 0.1 0.2 0.3 SHUB", "}", "ATOM A C 0 0 0"});
  EXPECT_EQ(vs::Atoms().size(), 2u);
}

// A magnetic-domain file of qd2k: its block carries the control file's
// description of the magnetic space group (its names read as no keyword),
// the group's labelled operators (SYMM_1 x,y,z,+1) and the other atoms
// without a species. The group stays the SPACEG one, every atom is read and
// the moments are those of domain 2, -v,u,w of domain 1's along a.
TEST_F(Moments, DomainFileOfTheRefinementGivesItsMomentsAndAtoms) {
  ASSERT_TRUE(vs::Load_Qst_Scene(std::string(QS_TEST_DATA) + "/afm_domains_ph1_dom2.qst"));
  // Only the empty moment terms of the oxygens (set 0) are left out.
  for (const std::string& r : vs::Load_Remarks())
    EXPECT_NE(r.find("moment term 1 0 of O"), std::string::npos) << r;
  EXPECT_EQ(vs::Scene_Space_Group().General_Multiplicity, 2);
  ASSERT_TRUE(vs::Scene_Mag_Setup().has_value());
  EXPECT_EQ(vs::Scene_Mag_Setup()->symm, std::vector<std::string>{"x,y,z"});
  ASSERT_EQ(vs::Scene_Mag_Setup()->msym.size(), 1u);
  EXPECT_EQ(vs::Scene_Mag_Setup()->msym[0], std::vector<std::string>{"u,v,w,0.0"});
  struct Atom {
    const char* label;
    const char* species;
    float z, my;
  };
  const Atom expected[] = {{"Fe1", "Fe", 0.0f, 4.0f},
                           {"Fe2", "Fe", 0.5f, -4.0f},
                           {"O1", "", 0.33f, 0.0f},
                           {"O2", "", 0.83f, 0.0f}};
  ASSERT_EQ(vs::Mag_Atoms().size(), 4u);
  ASSERT_EQ(vs::Atoms().size(), 4u);
  for (std::size_t a = 0; a < 4; ++a) {
    const vs::Scene_Mag_Atom& m = vs::Mag_Atoms()[a];
    EXPECT_EQ(m.label, expected[a].label);
    EXPECT_EQ(m.species, expected[a].species);
    EXPECT_EQ(vs::Atoms()[a].label, expected[a].label);
    EXPECT_FLOAT_EQ(m.xyz[2], expected[a].z);
    if (expected[a].my == 0.0f) continue;
    ASSERT_EQ(m.terms.size(), 1u) << m.label;
    EXPECT_FLOAT_EQ(m.terms[0].sk[0].real(), 0.0f);
    EXPECT_FLOAT_EQ(m.terms[0].sk[1].real(), expected[a].my);
  }
}

// The labelled operators of a magnetic space group in each of the control
// file's layouts, also with the blank between operator and moment part
// removed as the domain files write them.
TEST_F(Moments, LabelledOperatorsGiveTheirMomentParts) {
  const std::pair<const char*, const char*> cases[] = {
      {"SYMM_2 -x,-y,-z,+1", "u,v,w,0.0"},           {"SYMM_2 -x,-y,-z,-1", "-u,-v,-w,0.0"},
      {"SYMM_2 -x,y,-z,-1", "u,-v,w,0.0"},           {"SYMM_2 -x,-y,-z u,v,w", "u,v,w,0.0"},
      {"SYMM_2 -x,-y,-zu,v,w", "u,v,w,0.0"},         {"SYMM_2 -x,y,-z -mx,my,-mz", "-u,v,-w,0.0"},
      {"SYMM_2 -x,y,-z-mx,my,-mz,+1", "-u,v,-w,0.0"}};
  for (const auto& [line, msym] : cases) {
    SCOPED_TRACE(line);
    vs::Load_Qst_Lines({"CELL 5 5 5 90 90 90", "{", "K 0 0 0", "SYMM_1 x,y,z,+1", line,
                        "MATOM Fe1 Fe 0.1 0.2 0.3", "SKP 1 1 1 0 0 0 0 0 0", "}"});
    ASSERT_TRUE(vs::Scene_Mag_Setup().has_value());
    const vs::Mag_Setup& s = *vs::Scene_Mag_Setup();
    ASSERT_EQ(s.symm.size(), 2u);
    EXPECT_EQ(s.symm[1], std::string(line).find("-x,y,-z") != std::string::npos ? "-x,y,-z" : "-x,-y,-z");
    ASSERT_EQ(s.msym[1].size(), 1u);
    EXPECT_EQ(s.msym[1][0], msym);
  }
}

}  // namespace
