// Wavefind on satellites that numpy made from known propagation vectors
// (tools/wavefind/make_fixtures.py) on cells of several lattices, in each
// kind of list: the best solution is the vector or a lattice-equivalent one,
// with an R-factor below the expected one; the files it refuses, its names
// and its layout.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Wavefind_Test : public fixture::Program_Test {
 protected:
  Wavefind_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
};

// The value after a label in a text.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? NAN : std::stod(text.substr(at + label.size()));
}

// k and k' give the same satellites when k' = +-k + H, H a reflection the
// lattice allows.
bool Equivalent(const std::array<double, 3>& a, const std::array<double, 3>& b, char lattice) {
  for (double sign : {1.0, -1.0}) {
    std::array<double, 3> h{};
    bool whole = true;
    for (int i = 0; i < 3; ++i) {
      h[i] = a[i] - sign * b[i];
      whole = whole && std::abs(h[i] - std::round(h[i])) < 2e-3;
    }
    if (!whole) continue;
    const long x = std::lround(h[0]), y = std::lround(h[1]), z = std::lround(h[2]);
    const bool allowed = lattice == 'I' ? (x + y + z) % 2 == 0 : lattice == 'C' ? (x + y) % 2 == 0 : true;
    if (allowed) return true;
  }
  return false;
}

TEST_F(Wavefind_Test, KnownVectorsAreFoundInEveryKindOfList) {
  for (const std::string name :
       {"cubic_half", "hexagonal_third", "ortho_c_incomm", "tetra_i_tof", "mono_harmonic"}) {
    SCOPED_TRACE(name);
    std::ifstream sat(dir / (name + ".sat"));
    std::string line, bang, word;
    std::getline(sat, line);
    std::getline(sat, line);
    std::istringstream w(line);
    std::array<double, 3> k{};
    w >> bang >> word >> k[0] >> k[1] >> k[2];
    char lattice = 'P';
    while (std::getline(sat, line))
      if (line.rfind("SPGR ", 0) == 0) lattice = line[5];
    std::string screen;
    ASSERT_EQ(Run({name}, screen), 0) << screen;
    const std::string kup = Bytes(dir / (name + ".kup"));
    const double rexp = After(kup, " => The expected maximum R-factor for a solution is: ");
    const std::size_t list = kup.find("       Kx          Ky          Kz         R-factor \n");
    ASSERT_NE(list, std::string::npos) << kup;
    std::istringstream best(kup.substr(list + 52));
    std::array<double, 3> found{};
    double r = 0;
    best >> found[0] >> found[1] >> found[2] >> r;
    EXPECT_TRUE(Equivalent(found, k, lattice)) << found[0] << " " << found[1] << " " << found[2];
    EXPECT_LT(r, rexp);
    EXPECT_NE(screen.find(" => Press <enter> to finish"), std::string::npos);
  }
  // The harmonic run lists the satellites of 2k with their order.
  const std::string kup = Bytes(dir / "mono_harmonic.kup");
  EXPECT_NE(kup.find("\n     1  0  0   2      0.1014"), std::string::npos) << kup;
  EXPECT_NE(kup.find("     and its harmonic of order  2, kn = (  0.4000  0.0000  0.0000) \n"),
            std::string::npos);
}

TEST_F(Wavefind_Test, HeaderFollowsTheLayout) {
  std::string screen;
  ASSERT_EQ(Run({"cubic_half.sat"}, screen), 0) << screen;
  const std::string kup = Bytes(dir / "cubic_half.kup");
  const char* lines[] = {
      "\n\n   *********************************************\n   *            PROGRAM WAVEFIND               *\n",
      " => NO. of observations:    8\n",
      " => Angular tolerance (degrees 2theta):  0.0200\n",
      " => Cell parameters\n              a=    5.0000    b=    5.0000      c=    5.0000\n"
      "          alpha=   90.0000 beta=   90.0000  gamma=   90.0000\n     Wavelength= 2.40000\n",
      "\n => Number of solutions to be retained:  5\n => Input superstructure reflections:\n\n"
      "     2*Theta      Dstar      Error(Dstar)\n      13.784     0.1000     0.0001    1\n",
      "\n => Lattice =  1 => Harmonic index =  0\n => Primitive lattice\n",
      "     Solution:        1   k =( 0.5000 0.0000 0.0000)    R-Factor:   0.0004\n",
      " => Special k-vector solutions found! \n",
  };
  for (const char* l : lines)
    EXPECT_NE(kup.find(l), std::string::npos) << l << "\n----\n" << kup.substr(0, 2000);
  // Commensurate: no grid.
  EXPECT_EQ(kup.find("Total number of points in the grid"), std::string::npos);
}

TEST_F(Wavefind_Test, FilesThatAreRefusedLeaveAnEmptyResult) {
  const std::string cell = "CELL 5 5 5 90 90 90\n", list = "D*_LIST 2\n0.2\n0.3\n";
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"no cell", list, " => No unit cell parameters have been provided!"},
      {"no list", cell, " => No list of satellite peak positions has been provided!"},
      {"five cell numbers", "CELL 5 5 5 90 90\n" + list,
       " => Error reading the cell parameters\n => bad.sat, line 1: CELL takes 6 values and the line holds fewer"},
      {"bad harmonic", cell + "HARMONIC x\n" + list,
       " => bad.sat, line 2: field 1 of HARMONIC, 'x', is not a number\n 'HARMONIC x'\n ----------^"},
      {"bad count", cell + "Q_LIST x\n", " => bad.sat, line 2: field 1 of Q_LIST, 'x', is not a number"},
      {"count 0", cell + "D_LIST 0\n", " => The number of observations in D_LIST must lie between 1 and 80"},
      {"count 81", cell + "TOF_LIST 81\n",
       " => The number of observations in TOF_LIST must lie between 1 and 80"},
      {"list past the end", cell + "2THETA_LIST 3\n10\n20\n",
       " => 2THETA_LIST ends before its observation 3"},
      {"unreadable value", cell + "2THETA_LIST 2\n10\nabc\n",
       " => bad.sat, line 4: field 1 of observation 2 of 2THETA_LIST, 'abc', is not a number"},
      {"blank line in a list", cell + "2THETA_LIST 2\n10\n\n20\n",
       " => bad.sat, line 4: observation 2 of 2THETA_LIST takes 1 value and the line holds fewer"},
      // An observation given twice pushes the last one past the count.
      {"observation twice", cell + "D_LIST 2\n2.69\n2.69\n3.10\n",
       " => bad.sat, line 5: the value 3.10 stands where a keyword is expected: the list of line 2 holds more "
       "values than its count"},
      {"a value after the lists", cell + "D_LIST 2\n2.69\n3.10\nNSOL 5\n7\n",
       " => bad.sat, line 6: the value 7 stands where a keyword is expected: the list of line 2 holds"},
      // Values that are no finite numbers, and a cell that is none.
      {"k range nan", cell + "K_RANGE 0 0 0 0 nan 0.5\n" + list,
       " => bad.sat, line 2: field 5 of K_RANGE, 'nan', is not a number"},
      {"cell inf", "CELL 5 5 5 90 inf 90\n" + list,
       " => bad.sat, line 1: field 5 of CELL, 'inf', is not a number"},
      {"cell 1e308", "CELL 5 5 1e308 90 90 90\n" + list,
       " => bad.sat, line 1: field 3 of CELL, '1e308', is not a number"},
      {"cell no cell", "CELL 5 5 5 90 170 170\n" + list, " => bad.sat, line 1: the CELL values form no cell"},
      // Edges below what the reciprocal cell resolves, and one whose square
      // passes the reals.
      {"cell 1e-20", "CELL 1e-20 5 5 90 90 90\n" + list, " => bad.sat, line 1: the CELL values form no cell"},
      {"cell 1e-38", "CELL 5 1e-38 5 90 90 90\n" + list, " => bad.sat, line 1: the CELL values form no cell"},
      {"cell 1e20", "CELL 5 5 1e20 90 90 90\n" + list,
       " => bad.sat, line 1: field 3 of CELL, '1e20', is too large a number to give results (its square passes "
       "the largest real, 1.8E+19)"},
      {"cell past the edge", "CELL 5 5 20000 90 90 90\n" + list,
       " => bad.sat, line 1: the CELL values form no cell"},
      {"d list decimal comma", cell + "D_LIST 2\n2,695963\n3.1\n",
       " => bad.sat, line 3: observation 1 of D_LIST takes 1 value and the line holds more"},
      {"divisions 0", cell + "K_DIV 10 0 10\n" + list, " => The divisions of K_DIV must be at least 1"},
      {"bad range", cell + "K_RANGE 0 1 0\n" + list, " => Error reading the k-vectors range values"},
      // Grids the search cannot walk: steps finer than the reals of the
      // range tell apart (the count of points would pass 32 bits too), and
      // more points than it counts.
      {"steps past the reals", cell + "K_DIV 1 1 2000000000\n" + list,
       " => 2000000000 divisions of Kz from 0.00000000 to 1.00000000 make steps finer than the reals there: at "
       "most 8388608 can be told apart (line 2: K_DIV 1 1 2000000000)"},
      // A range past one period of the reciprocal cell is refused at its
      // line before any grid is made of it.
      {"range past the reals", cell + "K_RANGE 0 100000000 0 0 0 1\nK_DIV 99999999 1 50\n" + list,
       " => bad.sat, line 2: field 2 of K_RANGE, '100000000', is no component of a k-vector (from -1 to 1)"},
      {"points past a count", cell + "K_DIV 2000 2000 2000\n" + list,
       " => The grid of k-vectors holds  8.012E+09 points, more than the 2147483647 a search counts: give fewer "
       "divisions (line 2: K_DIV 2000 2000 2000)"},
      // Values at the edges of the reals, named with their line and field:
      // an angle no cell has, the angles of the cell in the other order, a
      // wavelength and a k-range component that give no positions, an
      // observation whose d passes any cell's.
      {"cell angle 1e-38", "CELL 5 5 5 1e-38 90 90\n" + list,
       " => bad.sat, line 1: the CELL values form no cell (lengths from 0.01 to 10000 A, angles within 0..180 "
       "degrees that close a cell): value 4, '1e-38', is no angle of a cell (1e-5 to 180)"},
      {"cell angles in the other order", "CELL 5 5 90 5 90 120\n" + list,
       "): values 4-6 (alpha, beta, gamma), '5 90 120', close no cell"},
      {"cell length 1e-38 named", "CELL 5 1e-38 5 90 90 90\n" + list,
       "): value 2 (b), '1e-38', is no length of a cell"},
      {"wavelength 1e-38", cell + "CWTOL 1e-38 0.02\n" + list,
       " => bad.sat, line 2: field 1 of CWTOL, '1e-38', is no wavelength (from 0.001 to 1000 A)"},
      {"observation 1e-38", cell + "CWTOL 2.4 0.02\nD*_LIST 2\n1e-38\n0.3\n",
       " => bad.sat, line 4: observation 1 of D*_LIST (field 1), 9.99999935E-39, is no reflection of the "
       "instrument"},
      {"nsol 7000", cell + "NSOL 7000\n" + list, " => NSOL must lie between 1 and 6000"},
      {"cwtol empty", cell + "CWTOL\n" + list, " => Error reading the values of CWTOL"},
      // An angle past 180 degrees whose theta has a positive sine (725
      // degrees: 5 past two turns), and d* values whose errors pass the
      // range of a real.
      {"2-theta past 180", cell + "CWTOL 2.4 0.02\n2THETA_LIST 2\n10\n725\n",
       " => bad.sat, line 5: observation 2 of 2THETA_LIST (field 1), "},
      {"errors past a real", cell + "CWTOL 2.4 0.02\nD*_LIST 2\n1e-44\n1e-44\n",
       " => bad.sat, line 4: observation 1 of D*_LIST (field 1), "},
      // A decimal comma reads as two numbers: one more than the cell takes.
      {"decimal comma", "CELL 5,5 5 5 90 90 90\n" + list,
       " => bad.sat, line 1: CELL takes 6 values and the line holds more (numbers are written with a decimal "
       "point, not a comma)\n 'CELL 5,5 5 5 90 90 90'\n -------^"},
      {"misspelt keyword", cell + "K_DVI 1 1 50\n" + list,
       " => bad.sat, line 2: unknown keyword K_DVI (K_DIV?)"},
      // A keyword followed by a no-break space, which shows as a blank.
      {"no-break space", cell + "NSOL\xC2\xA0 5\n" + list,
       " => bad.sat, line 2: unknown keyword NSOL followed by U+00A0 (a no-break space), where a blank must "
       "stand"},
      {"no-break space after the cell", "CELL\xC2\xA0 5 5 5 90 90 90\n" + list,
       " => bad.sat, line 1: unknown keyword CELL followed by U+00A0 (a no-break space)"},
      // A keyword that sets one thing, given twice.
      {"cell twice", cell + "CELL 6.5 5 5 90 90 90\n" + list,
       " => bad.sat, line 2: CELL stands twice (line 1 gives it already); it may stand once"},
      {"lattice twice", "SPGR P\n" + cell + "spgr I\n" + list,
       " => bad.sat, line 3: SPGR stands twice (line 1 gives it already)"},
      {"wavelength twice", cell + "CWTOL 2.4 0.02\nCWTOL 12.4 0.02\n" + list,
       " => bad.sat, line 3: CWTOL stands twice (line 2 gives it already)"},
      {"divisions twice", cell + "K_DIV 10 10 10\n" + list + "K_DIV 5 5 5\n",
       " => bad.sat, line 6: K_DIV stands twice (line 2 gives it already)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "bad.sat") << c.text;
    std::string screen;
    EXPECT_EQ(Run({"bad"}, screen), 1);
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Some errors have been found "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "bad.kup"));
  }
  // A job that cannot be read leaves no result, and an earlier one as it was.
  std::string screen;
  EXPECT_EQ(Run({"none.sat"}, screen), 1);
  EXPECT_NE(screen.find(" => Warning! ... File: none.sat, not found! "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "none.kup"));
  std::ofstream(dir / "nosuch.kup") << "earlier result\n";
  EXPECT_EQ(Run({"nosuch"}, screen), 1);
  EXPECT_EQ(Bytes(dir / "nosuch.kup"), "earlier result\n");
  // No argument and two blank replies: the default names.
  std::ofstream(dir / "blank.keys") << "\n\n";
  const int st = fixture::Spawn_In(dir, {program}, (dir / "blank.keys").string(),
                                   (dir / "blank.txt").string());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
  screen = Bytes(dir / "blank.txt");
  EXPECT_NE(screen.find(" => Name of the  input file:  => Name of the output file: "), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("File: wavefind.sat, not found!"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "wavefind.kup"));
}

// A byte-order mark at the start and tabs between the words and values
// read as the plain file does.
TEST_F(Wavefind_Test, ByteOrderMarksAndTabsReadAsBlanks) {
  const std::string plain =
      "CELL 5 5 5 90 90 90\nK_COMMENSURATE\nCWTOL 2.4 0.01\nD*_LIST 2\n0.1234\n0.1711\n";
  std::ofstream(dir / "plain.sat") << plain;
  std::ofstream(dir / "marked.sat") << "\xEF\xBB\xBF"
                                       "CELL\t5\t5 5 90 90 90\nK_COMMENSURATE\n\tCWTOL 2.4\t0.01\n"
                                       "D*_LIST\t2\n0.1234\n0.1711\n";
  std::string screen;
  ASSERT_EQ(Run({"plain"}, screen), 0) << screen;
  ASSERT_EQ(Run({"marked"}, screen), 0) << screen;
  std::string a = Bytes(dir / "plain.kup"), b = Bytes(dir / "marked.kup");
  // The listings differ only in the file names they quote and the
  // processor time they took.
  for (std::string* t : {&a, &b}) {
    for (std::size_t at;
         (at = t->find("plain")) != std::string::npos || (at = t->find("marked")) != std::string::npos;)
      t->replace(at, (*t)[at] == 'p' ? 5 : 6, "NAME");
    for (const char* key : {"CPU-seconds:", "CPU-minutes:"})
      if (const std::size_t at = t->find(key); at != std::string::npos)
        t->erase(at, t->find('\n', at) == std::string::npos ? std::string::npos : t->find('\n', at) - at);
  }
  EXPECT_EQ(a, b);
}

TEST_F(Wavefind_Test, CommensurateRunWithoutASpecialSolutionSaysSo) {
  std::ofstream(dir / "odd.sat")
      << "CELL 5 5 5 90 90 90\nK_COMMENSURATE\nCWTOL 2.4 0.01\nD*_LIST 2\n0.1234\n0.1711\n";
  std::string screen;
  ASSERT_EQ(Run({"odd"}, screen), 0) << screen;
  const std::string kup = Bytes(dir / "odd.kup");
  EXPECT_NE(kup.find(" => No solutions found! for commensurate special k-vectors\n    Remove the keyword "
                     "K_COMMENSURATE in the input file and give k_range & k_ndiv!\n"),
            std::string::npos)
      << kup;
  EXPECT_EQ(kup.find("List of the best"), std::string::npos);
}

}  // namespace
