// Magnetic and modulated phases, propagation vectors, special reflections,
// further parameters and the search-control lines: fixtures read to their
// state, the moment constraints against the magnetic site symmetry, and
// malformed lines refused at their line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "magnetic_dump.hpp"
#include "reader_fixture.hpp"
#include "strings/findfmt.hpp"

namespace {

namespace fmt = vdl::strings;
using namespace qd;

std::string Message() {
  std::string m;
  for (int k = 0; k < fmt::FindFMT_Message.count; ++k) m += fmt::FindFMT_Message.lines[k] + "\n";
  return m;
}

void Read_Fixture(const std::string& name) {
  fixture::Read_Text(fixture::Fixture_Text(name));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << name << "\n" << Message();
}

// The fixtures read to the state their lines describe.
TEST(MagneticPhases, FixturesReadToTheirState) {
  Read_Fixture("mno_k.pcr");
  {
    const Phase_Control& ph = Phase(2);
    EXPECT_EQ(ph.Spg_Input, 2);
    EXPECT_EQ(ph.Nsym, 1);
    EXPECT_EQ(ph.Cen, 2);
    EXPECT_EQ(ph.MagMat, 1);
    EXPECT_EQ(ph.Mag_Rot_Num[0][0], 1);
    EXPECT_TRUE(ph.Ops_Fixed);
    EXPECT_EQ(ph.Nvk, 1);
    EXPECT_FLOAT_EQ(ph.Prop_Vectors[0][2], 0.5f);
    // k is equivalent to -k: no chiral fractions, Irf becomes -1.
    EXPECT_FALSE(ph.Chirality_Flag);
    EXPECT_EQ(Phase_Pat(2, 1).Irf, -1);
    EXPECT_EQ(ph.Kvec_Mag_Flags[1], 1);
    const Atom_Params& mn = Atom(3);
    EXPECT_EQ(mn.Atom_Type, "MMN2");
    EXPECT_FLOAT_EQ(mn.Value[7], -5.0f);
    EXPECT_FLOAT_EQ(mn.Code[5], 71.0f);
  }
  Read_Fixture("mno_shubnikov.pcr");
  {
    const Phase_Control& ph = Phase(2);
    EXPECT_TRUE(ph.Shubnikov_Phase);
    EXPECT_EQ(ph.N_Sym_Lines, 16);
    EXPECT_EQ(ph.Mag_Spg.Multip, 16);
    EXPECT_EQ(ph.Spg.General_Multiplicity, 16);
    EXPECT_EQ(ph.Spg.Operators.size(), 16u);
    EXPECT_EQ(ph.Spg.Group_Number, 225);
    EXPECT_EQ(ph.Spg.Num_Centring_Vectors, 4);
    EXPECT_EQ(ph.Cen, 1);
    EXPECT_FLOAT_EQ(ph.Sf_Mult, 4.0f);
    EXPECT_EQ(ph.Sf_Mult_Sq, 16);
    const Atom_Params& mn = Atom(3);
    EXPECT_EQ(mn.N_t, 1);
    EXPECT_FLOAT_EQ(mn.Value[5], 4.5f);
    EXPECT_FLOAT_EQ(mn.Code[7], 81.0f);
  }
  Read_Fixture("helix_basis.pcr");
  {
    const Phase_Control& ph = Phase(1);
    EXPECT_EQ(ph.Ireps, -1);
    EXPECT_EQ(ph.N_Bas, 2);
    EXPECT_EQ(ph.Ri_Indicator[1], 1);
    EXPECT_EQ(Irreps_Total, 1);
    ASSERT_EQ(Basr.size(), pcr_reader::Basis_Table_Size);
    EXPECT_FLOAT_EQ(Basr[pcr_reader::Basis_Index(1, 2, 1)][1], 1.0f);
    EXPECT_FLOAT_EQ(Basi[pcr_reader::Basis_Index(1, 2, 1)][1], 0.0f);
    // A vector not equivalent to its opposite, given with Nvk = -1: the
    // chiral fraction is read, and the opposite vector is added.
    EXPECT_TRUE(ph.Chirality_Flag);
    EXPECT_FLOAT_EQ(Phase_Value(1, 39, 1), 0.75f);
    EXPECT_EQ(ph.Nvk, 2);
    EXPECT_FLOAT_EQ(ph.Prop_Vectors[1][2], -0.15f);
  }
}

// The moment codes of a magnetic site follow its site symmetry in the
// magnetic group: the fixture lists, for four groups, every operator and
// the moment allowed at each Wyckoff position (pymatgen).
struct Oracle_Group {
  std::string number;
  std::vector<std::string> ops;
  std::vector<std::string> sites;  // "x,y,z"
  std::vector<std::string> forms;  // "1mx,0,1mz"
};

std::vector<Oracle_Group> Oracle_Groups() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/moment_constraints.txt");
  std::vector<Oracle_Group> groups;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string kind, a, b, c;
    w >> kind >> a;
    if (kind == "group") groups.push_back({a, {}, {}, {}});
    if (kind == "op") groups.back().ops.push_back(a);
    if (kind == "site") {
      w >> b >> c;
      groups.back().sites.push_back(b);
      groups.back().forms.push_back(c);
    }
  }
  return groups;
}

std::string Shubnikov_File(const Oracle_Group& g) {
  std::string t = "COMM moment constraints of group " + g.number +
                  "\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
                  "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n"
                  "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
                  "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
                  " 2.426000 2.426000  0.00000   70.000  8.0000  0.0000  0.0000   30.00    0.0000  0.0000\n"
                  " 10  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   120.0000   0.000   0.000\n"
                  "      0    !Number of refined parameters\n"
                  "  0.00000    0.0  0.00000    0.0  0.00000    0.0 2.426000    0.00   0\n"
                  "     100.000       0.000       0.000       0.000       0.000       0.000\n"
                  "       0.00        0.00        0.00        0.00        0.00        0.00\n"
                  "Magnetic sites\n";
  t += std::to_string(g.sites.size()) + " 0 0 0.0 0.0 1.0  10   0   2   0   0   0.000   0   5   0\n";
  t += g.number + " number: " + g.number + "  <--Magnetic Space Group (BNS symbol & number)\n";
  t += "   Nsym   Cen  N_Clat  N_Ant\n " + std::to_string(g.ops.size()) + " 1 0 0\n";
  for (std::size_t k = 0; k < g.ops.size(); ++k)
    t += "SYMM_" + std::to_string(k + 1) + "  " + g.ops[k] + "\n";
  t += "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc\n";
  for (std::size_t s = 0; s < g.sites.size(); ++s) {
    std::string xyz = g.sites[s];
    for (char& ch : xyz)
      if (ch == ',') ch = ' ';
    t += "M" + std::to_string(s + 1) + " MFE3 1 0 " + xyz + " 0.5 1.0 1 0\n 0 0 0 0 0\n";
    t += " 1.1 1.3 1.7 0 0 0 0\n 1.0 1.0 1.0 0 0 0 0\n";
  }
  const bool hexagonal = g.number.rfind("191.", 0) == 0;
  t += "1.0 0.5 0 0 0 0 0\n 0 0 0 0 0 0\n 0.15 -0.4 0.35 0 0 0 0 0\n 0 0 0 0 0 0 0\n";
  t += hexagonal ? "5.0 5.0 4.0 90 90 120\n" : "5.0 6.0 7.0 90 90 90\n";
  t += " 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n";
  return t;
}

TEST(MagneticPhases, MomentCodesFollowTheMagneticSiteSymmetry) {
  const std::vector<Oracle_Group> groups = Oracle_Groups();
  ASSERT_EQ(groups.size(), 4u);
  for (const Oracle_Group& g : groups) {
    SCOPED_TRACE(g.number);
    fixture::Read_Text(Shubnikov_File(g));
    ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
    for (std::size_t s = 0; s < g.sites.size(); ++s) {
      SCOPED_TRACE(g.sites[s] + " " + g.forms[s]);
      const Atom_Params& at = Atom(static_cast<int32_t>(s) + 1);
      std::map<std::string, std::pair<int, float>> seen;  // component: number, multiplier / factor
      std::stringstream forms(g.forms[s]);
      for (int k = 0; k < 3; ++k) {
        std::string term;
        std::getline(forms, term, ',');
        const float c = at.Code[static_cast<std::size_t>(5 + k)];
        if (term == "0") {
          EXPECT_EQ(c, 0.0f) << "component " << k + 1;
          continue;
        }
        const float factor = std::stof(term.substr(0, term.size() - 2));
        const std::string comp = term.substr(term.size() - 2);
        const int number = static_cast<int>(std::trunc(std::fabs(c) / 10.0f));
        const float mult = c - 10.0f * std::trunc(c / 10.0f);
        ASSERT_GT(number, 0) << "component " << k + 1 << " code " << c;
        const auto it = seen.find(comp);
        if (it == seen.end()) {
          seen[comp] = {number, mult / factor};
        } else {
          EXPECT_EQ(number, it->second.first) << "component " << k + 1;
          EXPECT_NEAR(mult / factor, it->second.second, 1.0e-4f) << "component " << k + 1;
        }
      }
      // Components tied to different oracle components have numbers of their own.
      if (seen.size() == 2) {
        EXPECT_NE(seen.begin()->second.first, std::next(seen.begin())->second.first);
      }
    }
  }
}

}  // namespace
