// Magnetic and modulated phases, propagation vectors, special reflections,
// further parameters and the search-control lines: fixtures read to their
// state, the moment constraints against the magnetic site symmetry, and
// malformed lines refused at their line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "magnetic_dump.hpp"
#include "qd/spr_file/spr_file.hpp"
#include "reader_fixture.hpp"
#include "vdl/strings/findfmt.hpp"

namespace {

namespace fmt = vdl::strings;
using namespace qd;

// Joins the stored message lines, up to their count, into one text. It serves as failure output
// and also as the text searched when a test looks for a word anywhere in the message.
std::string Message() {
  std::string m;
  for (int k = 0; k < fmt::FindFMT_Message.count; ++k) m += fmt::FindFMT_Message.lines[k] + "\n";
  return m;
}

// Reads an unedited fixture into the global state. The fatal assertion ends only this helper, so
// after a failed reading the calling test goes on and its own checks run against whatever state
// was left.
void Read_Fixture(const std::string& name) {
  fixture::Read_Text(fixture::Fixture_Text(name));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << name << "\n" << Message();
}

// The fixtures read to the state their lines describe.
TEST(MagneticPhases, FixturesReadToTheirState) {
  // A reading replaces the global state, so the checks of one fixture must come before the next is
  // read. The braces keep the references into that state from being used after it has changed.
  Read_Fixture("mno_k.pcr");
  {
    const Phase_Control& ph = Phase(2);
    EXPECT_EQ(ph.Spg_Input, 2);
    EXPECT_EQ(ph.Nsym, 1);
    EXPECT_EQ(ph.Cen, 2);
    EXPECT_EQ(ph.MagMat, 1);
    // The first index is the matrix set and the second the operator, both from 0; this is set 1 of
    // operator 1.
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
    // Entries 5 to 7 of Value and Code belong to the three moment components, so this is the third
    // component, and the code checked next is that of the first.
    EXPECT_FLOAT_EQ(mn.Value[7], -5.0f);
    EXPECT_FLOAT_EQ(mn.Code[5], 71.0f);
  }
  Read_Fixture("mno_shubnikov.pcr");
  {
    const Phase_Control& ph = Phase(2);
    EXPECT_TRUE(ph.Shubnikov_Phase);
    // The symmetry lines, the multiplicity and the operator list must agree on 16: the operators
    // are all written out, and none is added to or dropped from those given.
    EXPECT_EQ(ph.N_Sym_Lines, 16);
    EXPECT_EQ(ph.Mag_Spg.Multip, 16);
    EXPECT_EQ(ph.Spg.General_Multiplicity, 16);
    EXPECT_EQ(ph.Spg.Operators.size(), 16u);
    EXPECT_EQ(ph.Spg.Group_Number, 225);
    EXPECT_EQ(ph.Spg.Num_Centring_Vectors, 4);
    EXPECT_EQ(ph.Cen, 1);
    EXPECT_FLOAT_EQ(ph.Sf_Mult, 4.0f);
    // The square of Sf_Mult, 4 times 4; the two fields have to change together.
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
    // Fatal, because the index computed from Basis_Index on the next lines would run past a table
    // of another size.
    ASSERT_EQ(Basr.size(), pcr_reader::Basis_Table_Size);
    EXPECT_FLOAT_EQ(Basr[pcr_reader::Basis_Index(1, 2, 1)][1], 1.0f);
    EXPECT_FLOAT_EQ(Basi[pcr_reader::Basis_Index(1, 2, 1)][1], 0.0f);
    // A vector not equivalent to its opposite, given with Nvk = -1: the
    // chiral fraction is read, and the opposite vector is added.
    EXPECT_TRUE(ph.Chirality_Flag);
    // The arguments are phase, slot and pattern, in that order; slot 39 holds the chiral fraction.
    EXPECT_FLOAT_EQ(Phase_Value(1, 39, 1), 0.75f);
    // One vector was given and two are held. The second is the first with its sign turned, so its
    // third component is -0.15.
    EXPECT_EQ(ph.Nvk, 2);
    EXPECT_FLOAT_EQ(ph.Prop_Vectors[1][2], -0.15f);
  }
}

// Every line of modulated, form-factor and rigid-body phases.
TEST(MagneticPhases, EveryLineKindReads) {
  // One fixture holds three phases: modulated, form-factor and rigid-body. Atom numbers run on
  // through them, so atoms 1 and 2 are in the first phase and atoms 3 to 6 in the second.
  Read_Fixture("every_line.pcr");
  const Phase_Control& mod = Phase(1);
  EXPECT_EQ(mod.DepMat, 1);
  // Set 1 of operator 2, since the set index comes first. The two phases that follow are for the
  // same operator, one from the displacement matrix and one from the magnetic one.
  EXPECT_EQ(mod.Dep_Rot_Num[0][1], -1);
  EXPECT_FLOAT_EQ(mod.Dep_Phase[0][1], 0.25f);
  EXPECT_FLOAT_EQ(mod.Mag_Phase[0][1], 0.5f);
  // (0.6, 0, 0) lies outside the first zone: it is kept as (-0.4, 0, 0).
  EXPECT_FLOAT_EQ(mod.Prop_Vectors[0][0], -0.4f);
  // Entry 0 is a flag of its own: a modulation line may name vector 0 as well as vector 1, and
  // both are marked here.
  EXPECT_EQ(mod.Kvec_Mod_Flags[0], 1);
  EXPECT_EQ(mod.Kvec_Mod_Flags[1], 1);
  const Atom_Params& fe = Atom(1);
  EXPECT_EQ(fe.Nki, 1);
  EXPECT_EQ(fe.Dvek[0], 1);
  EXPECT_FLOAT_EQ(fe.Value[18], 0.5f);  // first modulation value, slot 19
  EXPECT_FLOAT_EQ(fe.Value[24], 0.25f);
  EXPECT_FLOAT_EQ(Atom(2).Value[15], 0.001f);  // beta12 of the N_t = 2 atom
  // The special reflection's five parameters follow the further slots.
  ASSERT_EQ(Phase_Pat(1, 1).Special_Refl_HKL.size(), 1u);
  // The fourth integer of the line, after the three indices.
  EXPECT_EQ(Phase_Pat(1, 1).Special_Refl_HKL[0][3], 1);
  // The line gives each parameter as a value and a code. With no further parameters before it, the
  // reflection takes slots 98 to 102, so its first value is in 98 and its third in 100.
  EXPECT_FLOAT_EQ(Phase_Value(1, 98, 1), 0.01f);
  EXPECT_FLOAT_EQ(Phase_Value(1, 100, 1), 0.03f);
  // Form-factor phase: SASH frame by columns, local frames by atoms and by
  // an angle with a null axis.
  ASSERT_EQ(Sash_Objects.size(), 1u);
  EXPECT_EQ(Sash_Objects[0].Kind, "ylmp");
  // The nine numbers of the frame are three column vectors. The first, 0 1 0, puts its 1 at row 1
  // of column 0; the second, -1 0 0, puts its -1 at row 0 of column 1. A frame stored by rows
  // would fail both checks.
  EXPECT_FLOAT_EQ(Sash_Objects[0].Frame[1][0], 1.0f);
  EXPECT_FLOAT_EQ(Sash_Objects[0].Frame[0][1], -1.0f);
  // The first number of the second harmonic, its degree l.
  EXPECT_EQ(Sash_Objects[0].Triples[1][0], 4);
  EXPECT_EQ(Atom(4).Spc, 1);
  ASSERT_EQ(Ff_Objects.size(), 2u);
  EXPECT_TRUE(Ff_Objects[0].Local_Frame_By_Atoms);
  EXPECT_EQ(Ff_Objects[0].Local_Frame_Text, "1  2   Cu1   Sh1   Mu1   Cu1");
  EXPECT_FLOAT_EQ(Ff_Objects[1].Local_Frame_Angle, 30.0f);
  // The axis was given as null, yet its third component is 1 after the reading, so the frame still
  // has a direction to turn about.
  EXPECT_FLOAT_EQ(Ff_Objects[1].Local_Frame_Axis[2], 1.0f);
  EXPECT_EQ(Atom(5).Spc, 1);
  EXPECT_EQ(Atom(6).Spc, 2);
  EXPECT_FLOAT_EQ(Atom(5).Value[49], 4.4f);   // slot 50 of the multipole lines
  EXPECT_FLOAT_EQ(Atom(5).Value[12], 0.02f);  // and its betas after the frame
  EXPECT_EQ(Atom(3).Vek, 0);                  // no propagation vectors in the phase
  // Rigid-body phase: further parameters in slots 98 and 99.
  EXPECT_EQ(Phase(3).Last_Further_Slot, 99);
  // Slot 99 seen from an index that starts at 0. Phase_Code below takes the slot number itself, so
  // the same parameter is 98 here and 99 there.
  EXPECT_EQ(Phase(3).Further_Labels[98], "L33");
  EXPECT_FLOAT_EQ(Phase_Code(3, 99, 1), 51.0f);
}

// The moment codes of a magnetic site follow its site symmetry in the
// magnetic group: the fixture lists, for four groups, every operator and
// the moment allowed at each Wyckoff position (pymatgen).
struct Oracle_Group {
  // The number serves as the group's symbol as well as its number in the file built from it. Entry
  // s of sites and entry s of forms describe the same position, so the two lists must stay equally
  // long.
  std::string number;
  std::vector<std::string> ops;
  std::vector<std::string> sites;  // "x,y,z"
  std::vector<std::string> forms;  // "1mx,0,1mz"
};

// Reads one record per line, with the kind as first word. An op or site line is added to the
// latest group, so a group line must come before them. If the data file cannot be opened the
// result is empty, which the count check in the test catches.
std::vector<Oracle_Group> Oracle_Groups() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/moment_constraints.txt");
  std::vector<Oracle_Group> groups;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string kind, a, b, c;
    // Words are split at blanks, so an operator must be written without any, as its second word is
    // all that is kept.
    w >> kind >> a;
    if (kind == "group") groups.push_back({a, {}, {}, {}});
    if (kind == "op") groups.back().ops.push_back(a);
    if (kind == "site") {
      // The word after site is read into a and not used; the coordinates and the allowed moment
      // are the two after it.
      w >> b >> c;
      groups.back().sites.push_back(b);
      groups.back().forms.push_back(c);
    }
  }
  return groups;
}

// Writes a complete control file with one magnetic phase whose atoms are the group's sites in
// their order. The order of the lines is the format itself: a line more or less would make the
// reader take the rest for something else.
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
  // The number of atoms comes from the site list and must match the atom blocks written further
  // down.
  t += std::to_string(g.sites.size()) + " 0 0 0.0 0.0 1.0  10   0   2   0   0   0.000   0   5   0\n";
  t += g.number + " number: " + g.number + "  <--Magnetic Space Group (BNS symbol & number)\n";
  // The counts announce as many operators as are listed, with 1 for Cen and no centring or
  // anti-translations of their own, because the oracle already lists every operator of the group.
  t += "   Nsym   Cen  N_Clat  N_Ant\n " + std::to_string(g.ops.size()) + " 1 0 0\n";
  for (std::size_t k = 0; k < g.ops.size(); ++k)
    t += "SYMM_" + std::to_string(k + 1) + "  " + g.ops[k] + "\n";
  t += "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc\n";
  // Each site becomes one atom named M1, M2 and so on, with its coordinates separated by blanks as
  // the atom line wants them.
  for (std::size_t s = 0; s < g.sites.size(); ++s) {
    std::string xyz = g.sites[s];
    for (char& ch : xyz)
      if (ch == ',') ch = ' ';
    t += "M" + std::to_string(s + 1) + " MFE3 1 0 " + xyz + " 0.5 1.0 1 0\n 0 0 0 0 0\n";
    // The three moment values differ and all three codes are the same 1.0. A zero code, a shared
    // number or another multiplier found after the reading therefore comes from the site symmetry
    // and not from the input.
    t += " 1.1 1.3 1.7 0 0 0 0\n 1.0 1.0 1.0 0 0 0 0\n";
  }
  // rfind with position 0 tests only the start of the text, so this holds for numbers that begin
  // with 191. and not for one that has those characters further on.
  const bool hexagonal = g.number.rfind("191.", 0) == 0;
  t += "1.0 0.5 0 0 0 0 0\n 0 0 0 0 0 0\n 0.15 -0.4 0.35 0 0 0 0 0\n 0 0 0 0 0 0 0\n";
  // The cell has to fit the group: a equal to b with 120 degrees for the hexagonal one, and right
  // angles with three different lengths for the others.
  t += hexagonal ? "5.0 5.0 4.0 90 90 120\n" : "5.0 6.0 7.0 90 90 90\n";
  t += " 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n";
  return t;
}

TEST(MagneticPhases, MomentCodesFollowTheMagneticSiteSymmetry) {
  const std::vector<Oracle_Group> groups = Oracle_Groups();
  // Without this an empty or unread data file would let the loop run zero times and the test pass.
  ASSERT_EQ(groups.size(), 4u);
  for (const Oracle_Group& g : groups) {
    SCOPED_TRACE(g.number);
    fixture::Read_Text(Shubnikov_File(g));
    ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
    for (std::size_t s = 0; s < g.sites.size(); ++s) {
      SCOPED_TRACE(g.sites[s] + " " + g.forms[s]);
      // The file was written with one atom per site in the same order, so site s, counted from 0,
      // is atom s + 1.
      const Atom_Params& at = Atom(static_cast<int32_t>(s) + 1);
      // Keeps, for each free component named by the oracle, the refinement number and scale found
      // at its first use, so that later terms with the same name can be held against them. It
      // starts empty for every site.
      std::map<std::string, std::pair<int, float>> seen;  // component: number, multiplier / factor
      std::stringstream forms(g.forms[s]);
      for (int k = 0; k < 3; ++k) {
        std::string term;
        std::getline(forms, term, ',');
        // The codes of the moment are entries 5, 6 and 7.
        const float c = at.Code[static_cast<std::size_t>(5 + k)];
        // A component the symmetry forbids must have no code at all, or the refinement could move
        // it.
        if (term == "0") {
          EXPECT_EQ(c, 0.0f) << "component " << k + 1;
          continue;
        }
        // A term is a factor followed by a two-letter component: 2mx splits into 2 and mx. The
        // factor must always be written, since an empty text would make stof throw.
        const float factor = std::stof(term.substr(0, term.size() - 2));
        const std::string comp = term.substr(term.size() - 2);
        // A code is ten times the parameter number plus a multiplier, and its sign goes with the
        // multiplier. Taking trunc and not floor keeps this right below zero: -21 gives number 2
        // and multiplier -1.
        const int number = static_cast<int>(std::trunc(std::fabs(c) / 10.0f));
        const float mult = c - 10.0f * std::trunc(c / 10.0f);
        ASSERT_GT(number, 0) << "component " << k + 1 << " code " << c;
        const auto it = seen.find(comp);
        if (it == seen.end()) {
          // Dividing by the oracle's factor leaves a scale that all terms of one component must
          // share. For 1mx,2mx,0 the codes 10.5 and 11 would agree: both have number 1, and 0.5 /
          // 1 equals 1 / 2.
          seen[comp] = {number, mult / factor};
        } else {
          EXPECT_EQ(number, it->second.first) << "component " << k + 1;
          // Compared with a tolerance because both the code and the factor are rounded floats.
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

// An annealing schedule that cannot run is refused where it is read.
TEST(MagneticPhases, AnnealingScheduleThatCannotRunIsRefused) {
  const std::string sa = fixture::Fixture_Text("search_sa.pcr");
  struct Case {
    std::string line40, line42, says;
  };
  // Each case spoils one value and keeps the rest fit to run: a starting temperature of 0, a
  // negative cooling factor, and a cycle count no larger than the thermalisation count.
  const std::vector<Case> cases = {
      {"  0.00000   0.9000 -0.50000       50       10        1        12345",
       "     100       3       0       1       0", "T_ini"},
      {"  2.00000  -0.9000 -0.50000       50       10        1        12345",
       "     100       3       0       1       0", "Anneal"},
      {"  2.00000   0.9000 -0.50000       50       10        1        12345",
       "      10       3       0       1       0", "NCyclM = 10, NumThCyc = 10"},
  };
  for (const Case& c : cases) {
    fixture::Read_Text(fixture::Edited(sa, {{40, 1, {c.line40}}, {42, 1, {c.line42}}}));
    EXPECT_EQ(fmt::FindFMT_Error, 100) << c.says;
    EXPECT_NE(Message().find(c.says), std::string::npos) << Message();
  }
  // The other side of the limit: 11 cycles against NumThCyc 10 leaves one cycle and is accepted,
  // where 10 against 10 was refused.
  fixture::Read_Text(fixture::Edited(sa, {{42, 1, {"      11       3       0       1       0"}}}));
  EXPECT_EQ(fmt::FindFMT_Error, 0) << Message();
}

// The search-control and single-crystal lines after the phases, for each
// kind of run.
TEST(MagneticPhases, SearchAndSingleCrystalControls) {
  Read_Fixture("search_sa.pcr");
  EXPECT_EQ(Pcr.NREFPAR, 2);  // the largest parameter of the limits lines
  EXPECT_FLOAT_EQ(Pcr.T_ini, 2.0f);
  // The field is negative in the file; its size goes to Accept and its sign to Acc_Negative, so
  // both must be looked at to know what was given.
  EXPECT_FLOAT_EQ(Pcr.Accept, 0.5f);
  EXPECT_TRUE(Pcr.Acc_Negative);
  EXPECT_EQ(Pcr.SA_Seed, 12345);
  EXPECT_EQ(Pcr.NCyclM, 100);
  EXPECT_EQ(Pcr.Nscalef, 1);
  EXPECT_FLOAT_EQ(Arr.DVX(2), 0.2f);
  EXPECT_FLOAT_EQ(static_cast<float>(Arr.VX(2)), 1.0f);
  // The later runs edit this unchanged text, so their line numbers do not depend on one another.
  const std::string sa = fixture::Fixture_Text("search_sa.pcr");
  // Monte Carlo: one line of four integers.
  fixture::Read_Text(
      fixture::Edited(sa, {{3, 1, {"   0   0   1   0   0   0   0   0   0   0   0   0   0   2   2"}},
                           {39, 6, {"  500  4  7  1"}}}));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The four integers are 500, 4, 7 and 1, of which the first is the cycle count and the third the
  // number of reflections. They take the place of the six lines of the annealing run.
  EXPECT_EQ(Pcr.NCyclM, 500);
  EXPECT_EQ(Pcr.Num_Ref, 7);
  // The limits lines come before the edited ones and are still read, so the largest parameter
  // stays 2.
  EXPECT_EQ(Pcr.NREFPAR, 2);
  // Single-crystal calculation: the controls and the rows of UB.
  fixture::Read_Text(fixture::Edited(
      sa, {{3, 1, {"   0   0   1   0   0   0   0   0   0   0   0   0   0   0   4"}},
           {36, 9, {" 0.7100  1  0  0.0  0.0  1", " 0.1 0.0 0.0", " 0.0 0.2 0.0", " 0.0 0.0 0.3"}}}));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_FLOAT_EQ(Pcr.SX_Lambda, 0.71f);
  // The controls line ends in 1 and three rows follow. The two elements checked are in different
  // rows, so a row skipped or read twice would show.
  EXPECT_TRUE(Pcr.UB_Given);
  EXPECT_FLOAT_EQ(Pcr.UB_Matrix[1][1], 0.2f);
  EXPECT_FLOAT_EQ(Pcr.UB_Matrix[2][2], 0.3f);
  // An annealing run on profile intensities (Ipr -1) reads <job>.spr after
  // the search lines; its reflection count stands in for Num_Ref 0.
  const std::string spr =
      "Profile intensities of a test crystal\n    2   300\n  grp  n   i1   i2   V1   V2\n  ----\n"
      "1 1 1 2 10.5 2.0 0 0 0\n" +
      std::string(30, ' ') + "0.4000      0.6000\n2 1 3 3 4.25 1.0 0 0 0\n" + std::string(30, ' ') +
      "1.0000\n";
  fixture::Read_Text(
      fixture::Edited(sa, {{6, 1, {"  -1   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0"}}}),
      {"neutron.dat"}, {{"job.spr", spr}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The text holds two groups of profiles; the sum checked next is 10.5 + 4.25 = 14.75, one V1
  // from each.
  EXPECT_EQ(qd::spr_file::Spr_Count, 2);
  EXPECT_FLOAT_EQ(qd::spr_file::Spr_Sum_V1, 14.75f);
  // The 300 is the second number on the second line of the profile file. It is used because the
  // annealing line gives 0 for the number of reflections.
  EXPECT_EQ(Pcr.Num_Ref, 300);
}

// Malformed lines of these sections, each refused at its line with its
// message; counts are checked against their tables before they are used.
struct Bad_Line {
  // One refused reading: the fixture, what is changed in it and the three things the reader must
  // report. An empty message means that the text is not compared, while the error number and the
  // line still are.
  const char* name;
  const char* file;
  std::vector<fixture::Edit> edits;
  int error;
  std::string message;
  int line;
};

std::vector<Bad_Line> Bad_Lines() {
  return {
      {"8 displacement matrices at most",
       "every_line.pcr",
       {{34, 1, {"   2   1   1   9   1"}}},
       100,
       " Too many atomic shifts rotation matrices in phase  1",
       34},
      {"displacement matrices after operators with time reversal",
       "every_line.pcr",
       {{28, 1, {"   2   0   0 0.0 0.0 1.0  15   0   2   0   0          0.000   1   5   1"}},
        {35, 7, {"SYMM  x,y,z  +1", "SYMM  -x,-y,-z+1/4  -1"}}},
       100,
       " Displacement matrices (DepMat = 1) cannot follow operators with time reversal (Isy = 2); set DepMat "
       "0 or use Isy 1. Phase:   1",
       34},
      {"8 magnetic matrices at most",
       "every_line.pcr",
       {{34, 1, {"   2   1   1   1   9"}}},
       100,
       " Too many magnetic rotation matrices in phase  1",
       34},
      {"a centring code other than 1 and 2 (its products would overflow)",
       "every_line.pcr",
       {{34, 1, {"   2 2147483647   1   1   1"}}},
       100,
       " The centring code (Cen = 2147483647) must be 1 or 2. Phase:   1",
       34},
      {"a Laue class outside the table",
       "every_line.pcr",
       {{34, 1, {"   2   1  17   1   1"}}},
       100,
       " The Laue class number (Laue = 17) must be from 1 to 16. Phase:   1",
       34},
      {"more operators than the tables hold",
       "every_line.pcr",
       {{34, 1, {" 385   1   1   1   1"}}},
       100,
       " The number of symmetry operators (Nsym = 385) must be from 1 to 384. Phase:   1",
       34},
      {"an operator line with a word",
       "every_line.pcr",
       {{36, 1, {"   1   0   0    0.000000   0   1   0    0.000000   0   0   x    0.000000"}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       36},
      {"7 modulation lines",
       "every_line.pcr",
       {{43, 1, {"Fe1  MFE3      1  1   0.10000   0.20000   0.30000   0.50000   1.00000    1    7"}}},
       100,
       " The number of modulation lines (Nki = 7) of atom Fe1 must be from 0 to 6. Phase:   1",
       43},
      {"a modulation vector past the flags",
       "every_line.pcr",
       {{47, 1, {"   0.5   0.6   0.7   0.0   0.0   0.0   0.25    1  400"}}},
       100,
       " Dvek 400 of atom Fe1 outside 0..1 (Nvk 1). Phase:   1",
       47},
      {"a modulation vector past those of the phase",
       "every_line.pcr",
       {{47, 1, {"   0.5   0.6   0.7   0.0   0.0   0.0   0.25    1    2"}}},
       100,
       " Dvek 2 of atom Fe1 outside 0..1 (Nvk 1). Phase:   1",
       47},
      {"a set of displacement matrices past DepMat",
       "every_line.pcr",
       {{47, 1, {"   0.5   0.6   0.7   0.0   0.0   0.0   0.25    2    1"}}},
       100,
       " Dep 2 of atom Fe1 outside 0..1 (DepMat 1). Phase:   1",
       47},
      {"a negative set of displacement matrices",
       "every_line.pcr",
       {{47, 1, {"   0.5   0.6   0.7   0.0   0.0   0.0   0.25   -1    1"}}},
       100,
       " Dep -1 of atom Fe1 outside 0..1 (DepMat 1). Phase:   1",
       47},
      {"a moment vector of a modulated atom past those of the phase",
       "every_line.pcr",
       {{43, 1, {"Fe1  MFE3      1  2   0.10000   0.20000   0.30000   0.50000   1.00000    1    1"}}},
       100,
       " Vek 2 of atom Fe1 outside 0..1 (Nvk 1). Phase:   1",
       43},
      {"a magnetic set of a modulated atom past MagMat",
       "every_line.pcr",
       {{43, 1, {"Fe1  MFE3      2  1   0.10000   0.20000   0.30000   0.50000   1.00000    1    1"}}},
       100,
       " Mag 2 of atom Fe1 outside 0..1. Phase:   1",
       43},
      {"a five-letter label in the modulated format",
       "every_line.pcr",
       {{49, 1, {"O1234 O         0  0   0.40000   0.10000   0.20000   0.60000   1.00000    2    0"}}},
       10,
       "",
       49},
      {"special reflections past the phase table",
       "every_line.pcr",
       {{30, 1, {"   0   0   0   0   0   0 1.0000 0.0000  0.0000  0.0000    1    400      0      0"}}},
       100,
       " Too many special reflections (Nsp_Ref = 400) for phase   1 in pattern   1: their parameters pass slot "
       "1800",
       65},
      {"a special reflection with a real index",
       "every_line.pcr",
       {{67, 1, {"   1   0   0.5  1   0.01   0.0   0.02   0.0   0.03   0.0   0.0   0.0   0.0   0.0"}}},
       3,
       " FindFMT: integer field found real !",
       67},
      {"more propagation vectors than their table",
       "every_line.pcr",
       {{28, 1, {"   2   0   0 0.0 0.0 1.0  15   0   1   0   0          0.000 -200   5   1"}}},
       100,
       " Too many propagation vectors (Nvk = 200), at most 192. Phase:   1",
       67},
      {"a zero time-reversal symbol",
       "every_line.pcr",
       {{81, 1, {"  1  0"}}},
       100,
       " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  2 symmetry operators",
       81},
      {"an unknown SASH type",
       "every_line.pcr",
       {{95, 1, {"ylm   2   0.0 1.0 0.0  -1.0 0.0 0.0  0.0 0.0 1.0"}}},
       100,
       " Error in the type of SASH! allowed types: ylmp or klj !",
       95},
      {"13 SASH harmonics",
       "every_line.pcr",
       {{95, 1, {"ylmp 13   0.0 1.0 0.0  -1.0 0.0 0.0  0.0 0.0 1.0"}}},
       100,
       " The number of harmonics of a SASH object (13) must be from 0 to 12, atom Sh1",
       95},
      {"a SASH harmonic of degree 20",
       "every_line.pcr",
       {{96, 1, {"  0 0 1   20 2 1"}}},
       100,
       " The degree l of a SASH harmonic (20) must be from 0 to 19, atom Sh1",
       96},
      {"a local frame of neither form",
       "every_line.pcr",
       {{112, 1, {"  1  x   Cu1   Sh1   Mu1   Cu1"}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       112},
      {"the form-factor word without a model, crystal+magnetic format",
       "every_line.pcr",
       {{115, 1, {"Dp1    OCTU     0  0   0.00000   0.00000   0.50000   0.50000   1.00000    4    0"}}},
       100,
       " The form-factor word OCTU (Typ) of atom Dp1 names no model: MPOL, DIPO, QUAD, HXAP, DISP or MULT. "
       "Phase:   2",
       115},
      {"the form-factor word without a model, crystal format",
       "pbso4.pcr",
       {{51, 1, {"S      OCTU    0.06300  0.25000  0.68400  0.40000   0.50000   0   0   4    0"}}},
       100,
       " The form-factor word OCTU (Typ) of atom S names no model: MPOL, DIPO, QUAD, HXAP, DISP or MULT. "
       "Phase:   1",
       51},
      {"a no-break space in the space group's symbol",
       "pbso4.pcr",
       {{47, 1, {"P\u00a0n m a                  <--Space group symbol"}}},
       100,
       " Space Group Symbol P\u00a0n m a holds U+00A0 (a no-break space) where a blank must stand",
       47},
      {"a no-break space after an atom's label (any data line)",
       "pbso4.pcr",
       {{51, 1, {"S\u00a0     S       0.06300  0.25000  0.68400  0.40000   0.50000   0   0   0    0"}}},
       100,
       " The line holds U+00A0 (a no-break space) where a blank must stand: S\u00a0     S       0.06300  0.25000  "
       "0.6840",
       51},
      {"further parameters past the phase table",
       "every_line.pcr",
       {{144, 1, {"   0   0   0 0.0 0.0 1.0  -4   0   0   0 1800          0.000   0   5   0"}}},
       100,
       " Further parameters (Furth = 1800) outside 0..1703, phase 3",
       159},
      {"a further parameter without its value",
       "every_line.pcr",
       {{161, 1, {"T11        x"}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       161},
      {"ten representations",
       "helix_basis.pcr",
       {{32, 1, {"     1     1     1   -10     2"}}},
       100,
       " Too many irreducible representations. Phase:   1",
       34},
      {"ten basis functions, one more than an atom's coefficients",
       "helix_basis.pcr",
       {{32, 1, {"     1     1     1    -1    10"}}},
       100,
       " The number of basis functions (N_Bas = 10) must be from 0 to 9. Phase:   1",
       34},
      {"fewer real basis components than asked",
       "helix_basis.pcr",
       {{37, 1, {"BASR  1 0 0  0 1"}}},
       100,
       " Error Reading BASR! ...less Basis Functions than asked. Phase:  1",
       37},
      {"fewer imaginary basis components than asked",
       "helix_basis.pcr",
       {{38, 1, {"BASI  0 0 0"}}},
       100,
       " Error Reading BASI! ...less Basis Functions than asked. Phase:  1",
       38},
      {"a single vector not equivalent to its opposite",
       "helix_basis.pcr",
       {{28, 1, {"   1   0   0 0.0 0.0 1.0   1   0  -2   0   0          0.000   1   5   0"}}},
       -2,
       "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!",
       60},
      {"a magnetic operator line of five words",
       "mno_k.pcr",
       {{55, 1, {"   1   0   0 0.0 0.0 1.0   1   0   2   0   0          0.000   1   5   0"}},
        {61, 2, {"SYMM  x,y,z  u,v,w  +1  extra"}}},
       100,
       " Error in Shubnikov operator: SYMM  x,y,z  u,v,w  +1  extra, for phase:  2",
       61},
      {"a magnetic operator without its time reversal",
       "mno_k.pcr",
       {{55, 1, {"   1   0   0 0.0 0.0 1.0   1   0   2   0   0          0.000   1   5   0"}},
        {61, 2, {"SYMM  x,y,z,a"}}},
       100,
       " Error Reading the time inversion part of the operator: x,y,z,a  for phase:  2",
       61},
      {"a time reversal past +1 and -1",
       "mno_k.pcr",
       {{55, 1, {"   1   0   0 0.0 0.0 1.0   1   0   2   0   0          0.000   1   5   0"}},
        {61, 2, {"SYMM  x,y,z,2000000000"}}},
       100,
       " Error Reading the time inversion part of the operator: x,y,z,2000000000  for phase:  2",
       61},
      {"representations at the integer limit",
       "helix_basis.pcr",
       {{32, 1, {"     1     1     1 -2147483647     2"}}},
       100,
       " Too many irreducible representations. Phase:   1",
       34},
      {"a magnetic moment vector past the flags",
       "mno_k.pcr",
       {{65, 1, {"Mn     MMN2   1 400 0.00000 0.00000 0.00000 0.50000 0.50000   2.500   2.500  -5.000"}}},
       100,
       " Vek 400 of atom Mn outside 0..1 (Nvk 1). Phase:   2",
       65},
      {"a magnetic moment vector past those of the phase",
       "mno_k.pcr",
       {{65, 1, {"Mn     MMN2   1   2 0.00000 0.00000 0.00000 0.50000 0.50000   2.500   2.500  -5.000"}}},
       100,
       " Vek 2 of atom Mn outside 0..1 (Nvk 1). Phase:   2",
       65},
      {"a moment at a vector and its partner -k that the list does not hold",
       "mno_k.pcr",
       {{65, 1, {"Mn     MMN2   1  -1 0.00000 0.00000 0.00000 0.50000 0.50000   2.500   2.500  -5.000"}}},
       100,
       " Vek -1 of atom Mn outside 0..1 (Nvk 1). Phase:   2",
       65},
      {"a magnetic matrix that is no rotation",
       "mno_k.pcr",
       {{62, 1, {"MSYM  u,u,w,0.0"}}},
       100,
       " The magnetic matrix 1 of operator 1 is no rotation of the cubic family. Phase:  2",
       62},
      {"an atom of a magnetic set the phase does not have",
       "mno_k.pcr",
       {{65, 1, {"Mn     MMN2   2   1 0.00000 0.00000 0.00000 0.50000 0.50000   2.500   2.500  -5.000"}}},
       100,
       " Mag 2 of atom Mn outside 1..1. Phase:   2",
       65},
      {"wrong counts of a magnetic group",
       "mno_shubnikov.pcr",
       {{62, 1, {"     4     3     1     2"}}},
       100,
       " Wrong counts in the PCR file: field 2 of the counts after N_Clat, 3, is not within 0..2",
       62},
      {"an annealing line with a word",
       "search_sa.pcr",
       {{40, 1, {"  2.0 0.9 -0.5 x 10 1 12345"}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       40},
      {"13 Real/Imag switch coefficients",
       "search_sa.pcr",
       {{44, 1, {"       0      13"}}},
       100,
       " Too many Real/Imag switch coefficients (Var-Real/Imag = 13), at most 12",
       44},
      {"an annealing run keeping more solutions than the list holds",
       "search_sa.pcr",
       {{42, 1, {"     100      11       0       1       0"}}},
       100,
       " Nsolu = 11: at most 10 solutions can be kept",
       42},
      {"a Monte Carlo run keeping more solutions than the list holds",
       "search_sa.pcr",
       {{3, 1, {"   0   0   1   0   0   0   0   0   0   0   0   0   0   2   2"}},
        {39, 6, {"  500  11  7  1"}}},
       100,
       " Nsolu = 11: at most 10 solutions can be kept",
       39},
      {"an annealing run whose profile-intensity file is missing",
       "search_sa.pcr",
       {{6, 1, {"  -1   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0"}}},
       100,
       " Error reading the profile intensity file: job.spr",
       44},
      {"a magnetic group block without its atom header",
       "mno_shubnikov.pcr",
       {{73, 100, {}}},
       100,
       "Error trying to read Shubnikov Group information",
       72},
  };
}

TEST(MagneticPhases, MalformedLinesAreRefusedAtTheirLine) {
  for (const Bad_Line& c : Bad_Lines()) {
    SCOPED_TRACE(c.name);
    // Edits a fresh copy of the fixture for every case, so no case inherits the faults of another.
    fixture::Read_Text(fixture::Edited(fixture::Fixture_Text(c.file), c.edits));
    EXPECT_EQ(fmt::FindFMT_Error, c.error) << Message();
    if (!c.message.empty()) {
      EXPECT_EQ(fmt::FindFMT_Message.lines[0], c.message);
    }
    // Checked even when the message is not, so a line refused for the right reason at the wrong
    // place still fails.
    EXPECT_EQ(fmt::FindFMT_Line, c.line) << Message();
  }
}

// Operators with their time reversal (Isy = 2): the magnetic matrix is
// det(R) times the time reversal times R, or is read from its own word.
TEST(MagneticPhases, OperatorsWithTimeReversal) {
  const std::string k = fixture::Fixture_Text("mno_k.pcr");
  // Gives phase 2 the flag Isy = 2 on its control line, which makes the reader expect operators
  // with time reversal. Without it the SYMM lines below would be read in another format.
  const fixture::Edit flags{
      55, 1, {"   1   0   0 0.0 0.0 1.0   1   0   2   0   0          0.000   1   5   0"}};
  // The first two follow the product. For x,y,z with -1 it is 1 times -1 times the identity,
  // matrix number -1; for -x,-y,-z with +1 it is -1 times 1 times the inversion, the identity
  // again, number 1. The last two state the matrix themselves, once in u,v,w and once in mx,my,mz.
  const struct {
    const char* line;
    int32_t rotation;
  } cases[] = {{"SYMM  x,y,z,-1", -1},
               {"SYMM  -x,-y,-z  +1", 1},
               {"SYMM  x,y,z  -u,-v,w", 2},
               {"SYMM  x,y,z  -mx,my,-mz", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Two lines are replaced by one: the matrix is now part of the operator line, so a separate
    // MSYM line must not be left behind.
    fixture::Read_Text(fixture::Edited(k, {flags, {61, 2, {c.line}}}));
    ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
    EXPECT_EQ(Phase(2).MagMat, 1);
    EXPECT_EQ(Phase(2).Mag_Rot_Num[0][0], c.rotation);
    // The line is kept exactly as given, blanks included, and not rebuilt from the matrices.
    EXPECT_EQ(Phase(2).Sym_Lines.at(0), c.line);
  }
}

// A modulated phase given by operators with their time reversal: the
// count line with DepMat and MagMat, then one line per operator.
TEST(MagneticPhases, ModulatedPhaseByOperatorsWithTimeReversal) {
  fixture::Read_Text(fixture::Edited(
      fixture::Fixture_Text("every_line.pcr"),
      {{28, 1, {"   2   0   0 0.0 0.0 1.0  15   0   2   0   0          0.000   1   5   1"}},
       {34, 1, {"   2   1   1   0   1"}},
       {35, 7, {"SYMM  x,y,z  +1", "SYMM  -x,-y,-z+1/4  -1  ! the centre reverses the moments"}},
       // Without displacement matrices the modulation line is switched off.
       {47,
        1,
        {"   0.50000   0.60000   0.70000   0.00000   0.00000   0.00000   0.25000    0    1 <-DepPar"}}}));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  const Phase_Control& ph = Phase(1);
  EXPECT_EQ(ph.Nsym, 2);
  EXPECT_EQ(ph.DepMat, 0);
  EXPECT_EQ(ph.MagMat, 1);
  // The second operator is an inversion with a shift of 1/4 along the third axis, so its rotation
  // number is -1 and the shift is held beside it.
  EXPECT_EQ(ph.Rot_Num[1], -1);
  EXPECT_FLOAT_EQ(ph.Op_Trans[1][2], 0.25f);
  EXPECT_EQ(ph.Mag_Rot_Num[0][0], 1);
  // Determinant -1 times time reversal -1 times the inversion leaves the inversion, number -1. The
  // first operator, the identity with +1, keeps number 1.
  EXPECT_EQ(ph.Mag_Rot_Num[0][1], -1);
  EXPECT_EQ(Atom(1).N_t, 1);
  EXPECT_EQ(Atom(1).Nki, 1);
  // The only set allowed when DepMat is 0. The modulation line itself is still counted in Nki
  // above.
  EXPECT_EQ(Atom(1).Dep[0], 0);
}

// A line after the vectors that is no chiral-fraction line is left to the
// next reader: the flag drops and the file reads on.
TEST(MagneticPhases, NoChiralLineAfterTheVectors) {
  // Both lines of the chiral fraction, at 61 and 62, give way to a single comment line, so the
  // reader finds no numbers where it looks for them.
  fixture::Read_Text(
      fixture::Edited(fixture::Fixture_Text("helix_basis.pcr"), {{61, 2, {"! nothing more"}}}));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_FALSE(Phase(1).Chirality_Flag);
  // The slot holds zero, so no fraction of another reading or of a failed attempt stays in it.
  EXPECT_EQ(Phase_Value(1, 39, 1), 0.0f);
}

// A negative Vek is read: the atom's moment scatters at vector |Vek| and
// at its partner, |Vek| + 1 in a list given whole, |Vek| plus the number of
// vectors given when the list is completed by the -k vectors.
TEST(MagneticPhases, NegativeVekFlagsTheVectorAndItsPartner) {
  const std::string k = fixture::Fixture_Text("mno_k.pcr");
  const fixture::Edit atom{
      65, 1, {"Mn     MMN2   1  -1 0.00000 0.00000 0.00000 0.50000 0.50000   2.500   2.500  -5.000"}};
  // Two lines become four, as each vector is followed by the line of its codes.
  const fixture::Edit vectors{83,
                              2,
                              {"   0.5000000   0.5000000   0.5000000      Propagation Vector  1",
                               "    0.000000    0.000000    0.000000",
                               "   0.5000000   0.0000000   0.0000000      Propagation Vector  2",
                               "    0.000000    0.000000    0.000000"}};
  // Each triple holds the count given, the partner of vector 1 and the entry that must stay clear.
  // With Nvk = 2 the list is whole and the partner is 1 + 1 = 2; with Nvk = -2 the opposite
  // vectors are added after the two given, and the partner is 1 + 2 = 3.
  for (const auto& [nvk, partner, other] :
       {std::array<int32_t, 3>{2, 2, 3}, std::array<int32_t, 3>{-2, 3, 2}}) {
    SCOPED_TRACE(nvk);
    const std::string flags = "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000  " +
                              std::string(nvk < 0 ? "" : " ") + std::to_string(nvk) + "   5   0";
    fixture::Read_Text(fixture::Edited(k, {{55, 1, {flags}}, atom, vectors}));
    ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
    const Phase_Control& ph = Phase(2);
    EXPECT_EQ(Atom(3).Vek, -1);
    EXPECT_EQ(ph.Kvec_Mag_Flags[1], 1);
    EXPECT_EQ(ph.Kvec_Mag_Flags[static_cast<std::size_t>(partner)], 1);
    // This separates the two rules: using the rule of the other kind of list would flag this
    // entry.
    EXPECT_EQ(ph.Kvec_Mag_Flags[static_cast<std::size_t>(other)], 0);
  }
}

// A single vector is accepted (Nvk 1) only when twice it is a vector of the
// reciprocal lattice of the phase's lattice type, P, A, B, C, I, R or F, in
// groups of every crystal family (P for a rhombohedral group in rhombohedral
// axes); the operators are given without their centring translations, which
// the symbol names.
TEST(MagneticPhases, SingleVectorTestedAgainstTheLatticeType) {
  const std::string text = fixture::Fixture_Text("mno_k.pcr");
  // Doubling k gives the indices to test. For A the sum of the second and third must be even: 0
  // 1/2 1/2 gives 0 1 1 and passes, 0 1/2 0 gives 0 1 0 and fails. For F all three must have the
  // same parity: 1 1 1 passes, 0 1 1 fails. For R, 0 0 3/2 gives 0 0 3 and passes, 0 0 1/2 gives 0
  // 0 1 and fails.
  const struct {
    const char* group;
    const char* k;
    bool single;
  } cases[] = {
      {"P -1", "   0.0000000   0.5000000   0.0000000", true},
      {"P -1", "   0.0000000   0.0000000   0.5000000", true},
      {"P -1", "   0.5000000   0.5000000   0.5000000", true},
      {"P -1", "   0.0000000   0.0000000   0.1500000", false},
      {"P n m a", "   0.0000000   0.0000000   0.0000000", true},
      {"P 4/m m m", "   0.5000000   0.5000000   0.0000000", true},
      {"P 63/m m c", "   0.0000000   0.0000000   0.5000000", true},
      {"P 1 21/c 1", "   0.0000000   0.3000000   0.0000000", false},
      {"A m m 2", "   0.0000000   0.5000000   0.5000000", true},
      {"A m m 2", "   0.0000000   0.5000000   0.0000000", false},
      {"B b a b", "   0.5000000   0.0000000   0.5000000", true},
      {"B b a b", "   0.5000000   0.0000000   0.0000000", false},
      {"C 1 2/c 1", "   0.5000000   0.5000000   0.0000000", true},
      {"C 1 2/c 1", "   0.0000000   0.5000000   0.0000000", false},
      {"I m m m", "   0.5000000   0.5000000   0.0000000", true},
      {"I m m m", "   0.5000000   0.0000000   0.0000000", false},
      {"R -3 m", "   0.0000000   0.0000000   1.5000000", true},
      {"R -3 m", "   0.0000000   0.0000000   0.5000000", false},
      {"F -1", "   0.5000000   0.5000000   0.5000000", true},
      {"F -1", "   0.0000000   0.5000000   0.5000000", false},
      // Rhombohedral axes: the primitive lattice of those axes.
      {"R -3 m:R", "   0.5000000   0.5000000   0.5000000", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " k =" + c.k);
    // The symbol and the vector are changed together and the rest of the file stays, so the
    // lattice type comes from the symbol alone.
    fixture::Read_Text(fixture::Edited(text, {{57, 1, {std::string(c.group) + "   <--Space group symbol"}},
                                              {83, 1, {std::string(c.k) + "      Propagation Vector  1"}}}));
    // The suffix :R asks for rhombohedral axes, where the cell is primitive; the letter expected
    // is then P, though the symbol begins with R.
    const bool rhombohedral_axes = std::string(c.group).find(":R") != std::string::npos;
    // Checked for refused vectors as well, so the lattice type must already be known when the
    // vector is tested.
    EXPECT_EQ(Lattice_Letter_Of(Phase(2)), rhombohedral_axes ? "P" : std::string(1, c.group[0]));
    if (c.single) {
      EXPECT_EQ(fmt::FindFMT_Error, 0) << Message();
    } else {
      // Refused with -2, not the 100 of most malformed lines, together with the advice to give Nvk
      // as -1.
      EXPECT_EQ(fmt::FindFMT_Error, -2) << Message();
      EXPECT_EQ(fmt::FindFMT_Message.lines[0],
                "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!");
    }
  }
}

}  // namespace
