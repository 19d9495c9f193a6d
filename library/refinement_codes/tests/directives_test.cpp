/*
 * Runs the refinement-code reader on short directive texts and checks the integer codes left in
 * each atom, the parameter vector (names, bounds, owners, boundary conditions) and the error flag
 * with its exact message. Tables of texts with expected codes cover the grammar, and a seeded
 * random run checks rules that must hold after any line. The parameter vector, the relations, the
 * restraints and the error state are globals of the rc namespace, so they outlive a test.
 * Three_Atoms therefore empties the vector and the relations along with making a new list, and
 * Read then feeds a whole text through the reader.
 */
#include "vdl/refinement_codes/directives.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>

#include "test_groups.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace rc = vdl::refinement_codes;
using vdl::atoms::Atom_List;

namespace {

using refcodes_test::Group;

// Call this afresh for each case: it sets both global counts to 0, so numbering starts again at 1
// and an earlier atom list no longer matches the vector. The atoms differ in x (0.11, 0.22, 0.33),
// and the default capacity of 60 exceeds the 33 codes (3 atoms with 3 coordinates, B, occupancy
// and 6 U terms) that "vary all" can hand out.
Atom_List Three_Atoms(int32_t capacity = 60) {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(capacity);
  rc::Constraint_Relations.Count = 0;
  Atom_List list;
  vdl::atoms::Allocate_Atom_List(3, list);
  const char* labels[] = {"Cu1", "O1", "O2"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto& a = list.Atoms[i];
    a.Label = labels[i];
    a.Coords = {0.11f * static_cast<float>(i + 1), 0.23f, 0.37f};
    a.Occ = 1.0f;
    a.Biso = 0.5f;
  }
  return list;
}

// Neither the atoms' codes nor the parameter vector is cleared here, so successive calls build on
// one another, as the random test needs. The line range is 1-based and includes its last line.
void Read(const std::string& text, Atom_List& atoms, const vdl::symmetry::Space_Group& g) {
  const auto lines = vdl::structure_io::Text_To_File_Lines(text);
  // The restraints are set up from the same lines before reading, since the text may hold
  // restraint directives such as afix.
  rc::Allocate_Restraints(lines);
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, atoms, g);
}

// Codes of one atom as a text: "x y z B Occ | U11 ... U23".
std::string Codes(const vdl::atoms::Atom& a) {
  std::string s;
  for (int32_t c : a.Coords_Code) s += std::to_string(c) + " ";
  // B is printed before the occupancy although "all" numbers the occupancy first, which is why O2
  // reads "25 24" in the case that starts with "vary all".
  s += std::to_string(a.Biso_Code) + " " + std::to_string(a.Occ_Code) + " |";
  for (int32_t c : a.U_Code) s += " " + std::to_string(c);
  return s;
}

}  // namespace

TEST(Directives, LinesGroupsAndLabels) {
  struct Case {
    const char* text;
    // An empty cu1 skips the code check for all three atoms, for cases where just the message
    // counts.
    const char* cu1;
    const char* o1;
    const char* o2;
    // Compared in full, including the leading blanks that some messages carry.
    const char* error;  // "" when none
  };
  // Codes follow the order of the directives, and removing one closes the gap. In "vary xyz" then
  // "fix X_Cu1 xyz O1", nine codes are given; dropping 1 moves the rest down to 1-8, and dropping
  // O1's three leaves Cu1 with 1 2 and O2 with 3 4 5. "vary all" gives 11 codes per atom, so after
  // two are fixed the last one is 31. Groups are handled in turn: an error in a later word does
  // not undo what was varied before it, as "vary xyz Cu1 xyz O1" shows by keeping 1 2 3 on Cu1.
  const Case cases[] = {
      {"vary xyz", "1 2 3 0 0 | 0 0 0 0 0 0", "4 5 6 0 0 | 0 0 0 0 0 0", "7 8 9 0 0 | 0 0 0 0 0 0", ""},
      {"vary xyz Cu1 0.0 1.0 0.05 1 O1 occ O2 0.5", "1 2 3 0 0 | 0 0 0 0 0 0", "4 5 6 0 0 | 0 0 0 0 0 0",
       "0 0 0 0 7 | 0 0 0 0 0 0", ""},
      {"fix B_Cu1 Occ_O1", "0 0 0 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       ""},
      {"vary all\nfix B_Cu1 Occ_O1", "1 2 3 0 4 | 5 6 7 8 9 10", "11 12 13 14 0 | 15 16 17 18 19 20",
       "21 22 23 25 24 | 26 27 28 29 30 31", ""},
      {" vary xyz\n!vary xyz\nVARY XYZ cu1 ! O1", "1 2 3 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       "0 0 0 0 0 | 0 0 0 0 0 0", ""},
      {"vary biso Cu1 xyz O1", "0 0 0 1 0 | 0 0 0 0 0 0", "2 3 4 0 0 | 0 0 0 0 0 0",
       "0 0 0 0 0 | 0 0 0 0 0 0", ""},
      {"vary xyz Cu1 xyz O1", "1 2 3 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       " Atom label not found for Cu1 xyz O1 ('xyz')"},
      {"vary xyz\nfix X_Cu1 xyz O1", "0 1 2 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       "3 4 5 0 0 | 0 0 0 0 0 0", ""},
      {"vary Bis_Cu1 xyz O1", "", "", "", "Code-name not found for Bis_Cu1"},
      // A group opens by its first four characters: "Biso_" is the option
      // biso (every atom), not a code-name.
      {"vary Biso_Cu1 xyz O1", "0 0 0 1 0 | 0 0 0 0 0 0", "4 5 6 2 0 | 0 0 0 0 0 0",
       "0 0 0 3 0 | 0 0 0 0 0 0", ""},
      // A vary line given again (its bounds changed) would be passed over:
      // refused naming both lines; lines of other atoms are no repeat.
      {"vary xyz Cu1 0 1 0.1 1\nvary xyz Cu1 1 1 0.1 1", "", "", "",
       "line 2: VARY xyz Cu1 stands twice (line 1 gives it already); it may stand once"},
      {"vary xyz Cu1\nvary xyz O1", "1 2 3 0 0 | 0 0 0 0 0 0", "4 5 6 0 0 | 0 0 0 0 0 0",
       "0 0 0 0 0 | 0 0 0 0 0 0", ""},
      {"vary Cu1", "", "", "", "Option not defined"},
      {"vary", "", "", "", "Option not defined"},
      {"vary xyz 0 1 0.1 0 5", "", "", "", "Only numbers in 0 1 0.1 0 5"},
      {"vary xyz 0.1 Cu1", "1 2 3 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       ""},
      {"vary occ Cu1xxxx", "", "", "", " Atom label not found for Cu1xxxx"},
      {"aequ xyz\ndequ 1\nflat O1\ntequ x\nvaryx xyz O1", "0 0 0 0 0 | 0 0 0 0 0 0",
       "1 2 3 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0", ""},
      // A molecule's option on an atom list is refused; the lines after it
      // are not read.
      {"vary cent M1\nvary xyz", "0 0 0 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       "0 0 0 0 0 | 0 0 0 0 0 0", "The option cent belongs to molecules, not to an atom list: cent M1"},
      // The first error of any directive reaches the caller.
      {"afix 109.5 O1 O2 Xx\nvary xyz O2", "0 0 0 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       "1 2 3 0 0 | 0 0 0 0 0 0", "  Some atom names in 109.5 O1 O2 Xx not found in the asymmetric unit"},
      {"equa X_Cu1 X_O1\nvary xyz O2", "0 0 0 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       "1 2 3 0 0 | 0 0 0 0 0 0", "No refinable parameter was selected for X_Cu1"},
      // Six groups do not fit the reader's five.
      {"vary X_O1 xyz Cu1 occ O1 biso O1 bani O2 all O2", "0 0 0 0 0 | 0 0 0 0 0 0",
       "0 0 0 0 0 | 0 0 0 0 0 0", "0 0 0 0 0 | 0 0 0 0 0 0",
       "More than 5 option groups in: X_O1 xyz Cu1 occ O1 biso O1 bani O2 all O2"},
      {"vary occ Cu1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30", "",
       "", "",
       "More than 30 words in the group: Cu1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
       "26 27 28 29 30"},
  };
  // P 1 puts no symmetry condition on a site, so each varied coordinate gets a code of its own and
  // the expected numbers can be counted by hand.
  const auto g = Group("P 1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Atom_List atoms = Three_Atoms();
    Read(c.text, atoms, g);
    // The flag is not cleared in this loop, so a case without an error that comes after a refused
    // one also shows that the calls above reset it.
    EXPECT_EQ(rc::Err_Refinement_Codes, *c.error != '\0');
    EXPECT_EQ(rc::Err_Refinement_Codes_Mess, c.error);
    if (*c.cu1 == '\0') continue;
    EXPECT_EQ(Codes(atoms.Atoms[0]), c.cu1);
    EXPECT_EQ(Codes(atoms.Atoms[1]), c.o1);
    EXPECT_EQ(Codes(atoms.Atoms[2]), c.o2);
  }
}

// The two lines give Cu1 parameters 1-3, O1 4-6, the occupancy of O2 7 and B_O1 8. Arrays are
// indexed by parameter number minus 1, so B_O1 is found at index 7. Its fourth number, 1.0, is
// taken as the condition 1, and the surplus 9 raises no error.
TEST(Directives, NumbersAfterLabelsAndNames) {
  const auto g = Group("P 1");
  Atom_List atoms = Three_Atoms();
  Read("vary xyz Cu1 0.0 1.0 0.05 1 O1 occ O2 0.5\nvary B_O1 0.2 0.9 0.01 1.0 9", atoms, g);
  ASSERT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
  const auto& p = rc::Refinable_Parameters;
  ASSERT_EQ(p.Count, 8);
  const std::array<float, 3> cu{0.0f, 1.0f, 0.05f}, zero{0.0f, 0.0f, 0.0f}, half{0.5f, 0.5f, 0.0f},
      b{0.2f, 0.9f, 0.01f};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(p.Bounds[0][k], cu[k]);
    EXPECT_FLOAT_EQ(p.Bounds[7][k], b[k]);
  }
  EXPECT_EQ(p.Boundary_Condition[0], 1);
  // O1 has no numbers after it and does not inherit those of Cu1: its bounds stay zero.
  EXPECT_EQ(p.Bounds[3], zero);
  EXPECT_EQ(p.Name[6], "Occ_O2");
  // A single number after a label fills the first two bounds and leaves the third at 0, so "O2
  // 0.5" gives 0.5, 0.5, 0.
  EXPECT_EQ(p.Bounds[6], half);
  // Owners are 1-based positions in the atom list, so 3 is O2.
  EXPECT_EQ(p.Owner_Index[6], 3);
  EXPECT_EQ(p.Name[7], "B_O1");
  EXPECT_EQ(p.Boundary_Condition[7], 1);
  // Words after a "!" glued to a value are refused naming it, never left
  // fixed with the comment; a "!" at the end, or after a blank, is a comment.
  atoms = Three_Atoms();
  Read("vary xyz Cu1 0.0 1.0 0.05 1! O1 occ", atoms, g);
  EXPECT_TRUE(rc::Err_Refinement_Codes);
  EXPECT_EQ(
      rc::Err_Refinement_Codes_Mess,
      "the '!' of '1!' begins a comment: the words after it are not read (a blank before it keeps them apart)");
  for (const char* line : {"vary xyz Cu1 0.0 1.0 0.05 1!", "vary xyz Cu1 0.0 1.0 0.05 1 ! O1 occ"}) {
    atoms = Three_Atoms();
    Read(line, atoms, g);
    EXPECT_FALSE(rc::Err_Refinement_Codes) << line << ": " << rc::Err_Refinement_Codes_Mess;
    // Three parameters are Cu1's coordinates; a larger count would mean that O1 after the "!" had
    // been read.
    EXPECT_EQ(rc::Refinable_Parameters.Count, 3) << line;
  }
}

// The boundary condition is 0 (kept within the limits) or 1 (periodic): a
// fraction, which GETNUM's integer part would take as 0 or 1, and any other
// number are refused naming the label and the value, after a label, in a
// group of numbers alone and for a non-atomic parameter alike.
TEST(Directives, BoundaryConditionIsZeroOrOne) {
  const auto g = Group("P 1");
  // The accepted spellings have the exact value 0 or 1, whatever their form. The last entry lies
  // beyond the range of int32_t, so it must be refused and not squeezed into an integer.
  for (const char* c : {"0", "1", "1.0", "0.0", "1e0", "1.5", "0.5", "2", "-1", "1e1", "99999999999"}) {
    SCOPED_TRACE(c);
    const std::string w(c);
    const bool held = w == "0" || w == "1" || w == "1.0" || w == "0.0" || w == "1e0";
    // The first text puts a valid condition on O1 after the tested one on Cu1, so the message has
    // to name the right label. The second has no label, and the message then speaks of "every
    // atom".
    for (const auto& [text, what] :
         {std::pair{"vary xyz Cu1 0 1 0.1 " + w + " O1 0 1 0.1 1", std::string("Cu1")},
          std::pair{"vary xyz 0 1 0.1 " + w, std::string("every atom")}}) {
      Atom_List atoms = Three_Atoms();
      Read(text, atoms, g);
      EXPECT_EQ(rc::Err_Refinement_Codes, !held) << text;
      if (held) {
        // The first character is enough here, because each accepted spelling begins with the digit
        // of its value: "1e0" gives 1 and "0.0" gives 0.
        EXPECT_EQ(rc::Refinable_Parameters.Boundary_Condition[0], w[0] == '0' ? 0 : 1);
      } else {
        EXPECT_EQ(rc::Err_Refinement_Codes_Mess,
                  "the boundary condition of " + what + ", '" + w +
                      "', is neither 0 (kept within the limits) nor 1 (periodic)");
      }
    }
  }
}

TEST(Directives, SplitOptionGroups) {
  struct Case {
    const char* text;
    std::vector<std::string> groups;
  };
  // The same option met again does not open a new group: "xyz Cu1 xyz O1" stays whole. A different
  // one does, even when its four characters end a word, so "xyz Ball" is cut before "all ".
  const Case cases[] = {
      {"Cu1 O1", {"Cu1 O1"}},
      {"biso Cu1 xyz O1", {"biso Cu1 ", "xyz O1"}},
      {"X_Cu1 xyz O1", {"X_Cu1 ", "xyz O1"}},
      {"biso_Cu1 xyz O1", {"biso_Cu1 ", "xyz O1"}},
      {"xyz Cu1 xyz O1", {"xyz Cu1 xyz O1"}},
      {"xyz Ball occ O1", {"xyz B", "all ", "occ O1"}},
      {"xyz", {"xyz"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<std::string, 5> groups;
    int32_t n = 0;
    // The splitter is called without the reader, and an earlier test may have left the error flag
    // set, so it is cleared first.
    rc::Init_Err_Refinement_Codes();
    rc::Split_Option_Groups(c.text, n, groups);
    ASSERT_FALSE(rc::Err_Refinement_Codes);
    ASSERT_EQ(n, static_cast<int32_t>(c.groups.size()));
    for (std::size_t k = 0; k < c.groups.size(); ++k) EXPECT_EQ(groups[k], vdl::Used(c.groups[k]));
  }
}

// Random fix, vary and equal lines on atoms at special and general sites:
// after every line the codes are dense in 1 to Count, every parameter is
// held by some code, its name is a code-name and the label of its owner;
// "V" right after a vary changes no atom, and fixing everything empties
// the vector.
TEST(Directives, RandomSequencesKeepTheInvariants) {
  struct Setting {
    const char* group;
    std::vector<vdl::atoms::Vec3R> sites;
  };
  // The sites range from fixed points to general positions. In P 42/m n m, (0.3, 0.3, 0) lies on a
  // mirror that ties y to x, (0, 0.5, 0.25) has no free coordinate, and (0.1, 0.2, 0.3) is
  // general.
  const Setting settings[] = {
      {"P 42/m n m", {{0.3f, 0.3f, 0.0f}, {0.0f, 0.5f, 0.25f}, {0.1f, 0.2f, 0.3f}, {0.2f, 0.7f, 0.0f}}},
      {"P -4 21 m", {{0.17f, 0.67f, 0.3f}, {0.0f, 0.0f, 0.0f}, {0.13f, 0.27f, 0.41f}}},
      {"P -6 m 2", {{0.2f, 0.8f, 0.0f}, {0.3f, 0.7f, 0.5f}, {0.1f, 0.9f, 0.3f}, {0.31f, 0.05f, 0.77f}}},
  };
  const char* labels[] = {"A1", "B2", "C3", "D4"};
  // The empty entry stands for a single code-name, which is then drawn from the names below.
  const char* options[] = {"xyz", "occ", "biso", "bani", "all", ""};
  const char* names[] = {"X_",   "Y_",   "Z_",   "B_",   "Occ_", "B11_",
                         "B22_", "B33_", "B12_", "B13_", "B23_", "Bns_"};
  // A fixed seed makes a failing step repeatable. The mapping done by uniform_int_distribution is
  // left to the standard library, so another library may produce other lines.
  std::mt19937 gen(4141);
  for (const auto& s : settings) {
    SCOPED_TRACE(s.group);
    const auto g = Group(s.group);
    rc::Refinable_Parameters.Count = 0;
    rc::Allocate_Refinable_Vectors(200);
    Atom_List atoms;
    vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(s.sites.size()), atoms);
    for (std::size_t i = 0; i < s.sites.size(); ++i) {
      atoms.Atoms[i].Label = labels[i];
      atoms.Atoms[i].Coords = s.sites[i];
      atoms.Atoms[i].Occ = 0.5f;
      atoms.Atoms[i].Biso = 0.4f;
      atoms.Atoms[i].U = {0.01f, 0.01f, 0.02f, 0.002f, 0.0f, 0.0f};
    }
    // Once a relation exists, writing the vector back may rightly change a dependent value, which
    // follows its leading parameter times a factor. The "V" check below is therefore skipped from
    // then on for this group.
    bool tied = false;  // an equality relation was made
    const auto pick = [&](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen);
    };
    for (int step = 0; step < 400; ++step) {
      std::string line;
      // The first 200 steps draw just fix and vary, so the "V" check gets a long run before equa
      // lines can set tied.
      const std::size_t kind = step < 200 ? pick(2) : pick(3);
      const std::string atom = labels[pick(s.sites.size())];
      if (kind < 2) {
        line = kind == 0 ? "fix " : "vary ";
        const std::string option = options[pick(6)];
        line += option.empty() ? std::string(names[pick(12)]) + atom : option + " " + atom;
      } else {
        // pick(11) leaves out the last name, Bns_, which stands for six values and not one.
        line = std::string("equa ") + names[pick(11)] + atom + " " + names[pick(11)] +
               labels[pick(s.sites.size())];
      }
      SCOPED_TRACE(line);
      const Atom_List before = atoms;
      // A random line may be refused. That is no failure here, but the checks below must hold
      // after a refused line too.
      Read(line, atoms, g);
      const auto& p = rc::Refinable_Parameters;
      ASSERT_LE(p.Count, p.Capacity);
      std::set<int32_t> held;
      for (std::size_t i = 0; i < s.sites.size(); ++i) {
        const auto& a = atoms.Atoms[i];
        std::vector<int32_t> codes{a.Coords_Code[0], a.Coords_Code[1], a.Coords_Code[2], a.Biso_Code,
                                   a.Occ_Code};
        codes.insert(codes.end(), a.U_Code.begin(), a.U_Code.end());
        for (int32_t c : codes) {
          ASSERT_GE(c, 0);
          ASSERT_LE(c, p.Count);
          if (c > 0) held.insert(c);
        }
      }
      // The codes collected lie in 1 to Count, so having Count distinct ones means that no number
      // is missing. A set is used because symmetry or a relation may put the same code in several
      // places.
      ASSERT_EQ(static_cast<int32_t>(held.size()), p.Count);
      for (int32_t n = 1; n <= p.Count; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        const int32_t owner = p.Owner_Index[k];
        ASSERT_GE(owner, 1);
        ASSERT_LE(owner, static_cast<int32_t>(s.sites.size()));
        const std::string& name = p.Name[k];
        const std::string label = atoms.Atoms[static_cast<std::size_t>(owner - 1)].Label;
        // Strictly longer, so that at least one character of a code-name stands before the label,
        // as in "X_A1".
        ASSERT_GT(name.size(), label.size());
        EXPECT_EQ(name.substr(name.size() - label.size()), label) << name;
      }
      tied = tied || (kind == 2 && !rc::Err_Refinement_Codes);
      if (!tied && !rc::Err_Refinement_Codes && kind == 1) {
        // The values are written into a copy, so that this check cannot disturb the sequence of
        // steps.
        Atom_List copy = atoms;
        rc::Vector_To_Atom_Parameters(copy, "V");
        ASSERT_FALSE(rc::Err_Refinement_Codes);
        for (std::size_t i = 0; i < s.sites.size(); ++i) {
          EXPECT_EQ(copy.Atoms[i].Coords, before.Atoms[i].Coords);
          // U is compared with its state after the line and not before it, so an adjustment of U
          // made while reading is accepted. Coordinates, occupancy and B must still equal their
          // values before the line.
          EXPECT_EQ(copy.Atoms[i].U, atoms.Atoms[i].U);
          EXPECT_EQ(copy.Atoms[i].Occ, before.Atoms[i].Occ);
          EXPECT_EQ(copy.Atoms[i].Biso, before.Atoms[i].Biso);
        }
      }
    }
    Read("fix all", atoms, g);
    EXPECT_FALSE(rc::Err_Refinement_Codes) << rc::Err_Refinement_Codes_Mess;
    EXPECT_EQ(rc::Refinable_Parameters.Count, 0);
  }
}
