// The analysis of sites: on every case the basis vectors of each irrep span
// n_nu d_nu dimensions, that span is carried into itself by every operator
// of the site's representation and the operators act on it with n_nu times
// the irrep's character. The input file's edge cases and refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modalis/analysis/analysis.hpp"
#include "platform/records/records.hpp"
#include "vdl/messages/sink.hpp"

namespace {

namespace an = modalis::analysis;
using Cd = std::complex<double>;
using Matrix = std::vector<std::vector<Cd>>;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) v.push_back(l);
  return v;
}

// Gives each test open listing and block units in a directory of its own. The test's name and the
// process id are part of the path, so tests running at the same time do not write to each other's
// files.
class Analysis_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink outlives the fixture, so TearDown has to put the console sink back.
    vdl::messages::Set_Message_Sink(vdl::messages::Silent_Sink);
    dir_ = std::filesystem::temp_directory_path() /
           ("modalis_an_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    // A failed ASSERT here keeps the test body from running without its units.
    ASSERT_EQ(records::Open(an::Listing_Unit, (dir_ / "x.bsr").string(), o), records::Ok);
    ASSERT_EQ(records::Open(an::Block_Unit, (dir_ / "x.qd").string(), o), records::Ok);
  }
  void TearDown() override {
    // The units are closed before their directory is removed.
    records::Close_All();
    std::filesystem::remove_all(dir_);
    vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
  }
  // The listing written since the last call.
  std::string Listing() {
    (void)records::Close(an::Listing_Unit);
    // The unit was closed above so that all its text has reached the file before it is read.
    std::ifstream in(dir_ / "x.bsr");
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Opening with Replace empties the file, so the next call returns just what is written from
    // here on.
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    EXPECT_EQ(records::Open(an::Listing_Unit, (dir_ / "x.bsr").string(), o), records::Ok);
    return text;
  }
  std::filesystem::path dir_;
};

// The 3na x 3na matrix of operator g on the site's vectors.
Matrix Gamma(const an::Run& run, std::size_t g) {
  // Reads run.rep, so Calc_Site_Representations must have run for site 0.
  const std::size_t na = run.sites[0].atoms.size();
  Matrix m(3 * na, std::vector<Cd>(3 * na, 0.0));
  for (std::size_t j = 0; j < na; ++j) {
    const std::size_t i = static_cast<std::size_t>(run.rep.perm_atom[g][j]);
    // The same sign as in Calc_Site_Representations, where the character is the sum of exp(-2 pi i
    // k.d). The trace of this matrix is therefore the vector character times the permutation
    // character.
    const Cd f = std::polar(1.0, -2.0 * M_PI * static_cast<double>(run.rep.atom_phase[g][j]));
    // Rows and columns run over atoms first and components second: y of the second atom has index
    // 3 * 1 + 1 = 4. Atom j fills a 3 x 3 block in the rows of atom i, the one it is carried to.
    for (std::size_t b = 0; b < 3; ++b)
      for (std::size_t a = 0; a < 3; ++a)
        m[3 * i + b][3 * j + a] = f * static_cast<double>(run.rep.vec_rep[g][b][a]);
  }
  return m;
}

// Solves B X = Y in the least-squares sense (B of full column rank) and
// returns X with the largest residual.
Matrix Solve(const Matrix& b, const Matrix& y, double& residual) {
  // Forms the normal equations, conj(B)^T B X = conj(B)^T Y, and solves them by Gauss-Jordan
  // elimination. B and Y need at least one row, and dependent columns in B would lead to a zero
  // pivot.
  const std::size_t r = b.size(), c = b[0].size(), m = y[0].size();
  // The left c columns hold the product of B with itself and the right m columns the right-hand
  // sides, so that row operations treat both together.
  Matrix n(c, std::vector<Cd>(c + m, 0.0));
  for (std::size_t i = 0; i < c; ++i) {
    for (std::size_t j = 0; j < c; ++j)
      for (std::size_t k = 0; k < r; ++k) n[i][j] += std::conj(b[k][i]) * b[k][j];
    for (std::size_t j = 0; j < m; ++j)
      for (std::size_t k = 0; k < r; ++k) n[i][c + j] += std::conj(b[k][i]) * y[k][j];
  }
  for (std::size_t p = 0; p < c; ++p) {
    // The largest remaining entry of the column becomes the pivot, which keeps the rounding error
    // small.
    std::size_t best = p;
    for (std::size_t i = p; i < c; ++i)
      if (std::abs(n[i][p]) > std::abs(n[best][p])) best = i;
    std::swap(n[p], n[best]);
    // The pivot is copied because the division below changes n[p][p] itself. The factor f is
    // copied for the same reason.
    const Cd piv = n[p][p];
    for (auto& v : n[p]) v /= piv;
    for (std::size_t i = 0; i < c; ++i)
      if (i != p) {
        const Cd f = n[i][p];
        for (std::size_t j = 0; j < c + m; ++j) n[i][j] -= f * n[p][j];
      }
  }
  // The left part is now the unit matrix, so the right part is the solution.
  Matrix x(c, std::vector<Cd>(m));
  for (std::size_t i = 0; i < c; ++i)
    for (std::size_t j = 0; j < m; ++j) x[i][j] = n[i][c + j];
  // The residual is measured against the original equations and not the normal ones. It is near
  // zero exactly when every column of Y lies in the span of B's columns.
  residual = 0;
  for (std::size_t k = 0; k < r; ++k)
    for (std::size_t j = 0; j < m; ++j) {
      Cd s = 0;
      for (std::size_t i = 0; i < c; ++i) s += b[k][i] * x[i][j];
      residual = std::max(residual, std::abs(s - y[k][j]));
    }
  return x;
}

// The block of P 63 at H (k not equivalent to -k, -k in the star) from the
// database: a quaternionic representation and a complex one joined with its
// conjugate, each taken at k over G_k on the six atoms of an orbit of G.
const std::string P63_H_Block =
    "SPGR P 63\n"
    "FULL_GROUP_IR    6   2  4  4\n"
    "SG_SYMM: x,y,z\n"
    "IRREPR#1(Kd1):    1  0  0  0  0  1  0  0  0  0  1  0  0  0  0  1\n"
    "IRREPR#2(Kd2):    1  0  0  0  0  1  0  0  0  0  1  0  0  0  0  1\n"
    "SG_SYMM: -x,-y,z+1/2\n"
    "IRREPR#1(Kd1):    0 -1  0  0  1  0  0  0  0  0  0  1  0  0 -1  0\n"
    "IRREPR#2(Kd2):    0 -1  0  0  1  0  0  0  0  0  0  1  0  0 -1  0\n"
    "SG_SYMM: -y,x-y,z\n"
    "IRREPR#1(Kd1):    1  0  0  0  0  1  0  0  0  0  1  0  0  0  0  1\n"
    "IRREPR#2(Kd2):    -0.50000   0.00000   0.86603   0.00000   0.00000  -0.50000   0.00000  -0.86603  -0.86603   0.00000  -0.50000   0.00000   0.00000   0.86603   0.00000  -0.50000\n"
    "SG_SYMM: y,-x+y,z+1/2\n"
    "IRREPR#1(Kd1):    0 -1  0  0  1  0  0  0  0  0  0  1  0  0 -1  0\n"
    "IRREPR#2(Kd2):     0.00000   0.50000   0.00000   0.86603  -0.50000   0.00000   0.86603   0.00000   0.00000   0.86603   0.00000  -0.50000   0.86603   0.00000   0.50000   0.00000\n"
    "SG_SYMM: -x+y,-x,z\n"
    "IRREPR#1(Kd1):    1  0  0  0  0  1  0  0  0  0  1  0  0  0  0  1\n"
    "IRREPR#2(Kd2):    -0.50000   0.00000  -0.86603   0.00000   0.00000  -0.50000   0.00000   0.86603   0.86603   0.00000  -0.50000   0.00000   0.00000  -0.86603   0.00000  -0.50000\n"
    "SG_SYMM: x-y,x,z+1/2\n"
    "IRREPR#1(Kd1):    0 -1  0  0  1  0  0  0  0  0  0  1  0  0 -1  0\n"
    "IRREPR#2(Kd2):     0.00000   0.50000   0.00000  -0.86603  -0.50000   0.00000  -0.86603   0.00000   0.00000  -0.86603   0.00000  -0.50000  -0.86603   0.00000   0.50000   0.00000\n"
    "KVEC 0.3333 0.3333 0.5 H\nBASIR AXIAL\n";

// Runs each input through the three calculations and then checks the basis vectors as a whole. The
// checks hold for any choice of vectors within an irrep's span, so no particular vectors are
// expected.
TEST_F(Analysis_Test, BasisFunctionsSpanTheIrrepsInTheSiteRepresentation) {
  // atoms is the expected size of the orbit modulo the full lattice, centring included: 16a in the
  // body-centred cell of Ia-3d counts 8.
  struct Case {
    const char* name;
    std::string input;
    int32_t atoms;
  };
  // The first two cases are the same six atoms, once generated from an ATOM line and once listed
  // under SUBL, so they go through Set_Site_Orbit and Check_Site_Sublattice in turn.
  const Case cases[] = {
      {"P63 at H from the database", P63_H_Block + "ATOM Fe Fe 0.11 0.23 0.37\n", 6},
      {"P63 at H from the database, atom by atom",
       P63_H_Block + "SUBL Fe 6\nAt   0.11 0.23 0.37\nAt  -0.11 -0.23 0.87\nAt  -0.23 -0.12 0.37\n"
                     "At   0.23 0.12 0.87\nAt   0.12 -0.11 0.37\nAt  -0.12 0.11 0.87\n",
       6},
      {"MnO at L", "SPGR F m -3 m\nKVEC 0.5 0.5 0.5 L\nBASIR AXIAL\nATOM Mn Mn 0 0 0\n", 1},
      {"Pnma 4c at Gamma", "SPGR P n m a\nKVEC 0 0 0 GM\nBASIR AXIAL\nATOM Fe Fe 0.1 0.25 0.3\n", 4},
      {"Pnma 4c on a line", "SPGR P n m a\nKVEC 0 0.3 0 DT\nBASIR AXIAL\nATOM Fe Fe 0.1 0.25 0.3\n", 4},
      {"Pnma 4a at X", "SPGR P n m a\nKVEC 0.5 0 0 X\nBASIR AXIAL\nATOM Fe Fe 0 0 0\n", 4},
      {"P63/mmc 2c at Gamma",
       "SPGR P 63/m m c\nKVEC 0 0 0 GM\nBASIR AXIAL\nATOM Ni Ni 0.3333333 0.6666667 0.25\n", 2},
      {"P42/mnm 2a displacements at Z", "SPGR P 42/m n m\nKVEC 0 0 0.5 Z\nATOM Mn Mn 0 0 0\n", 2},
      {"Ia-3d 16a at Gamma", "SPGR I a -3 d\nKVEC 0 0 0 GM\nBASIR AXIAL\nATOM Fe Fe 0 0 0\n", 8},
      {"P21/c general position at Y", "SPGR P 21/c\nKVEC 0 0.5 0 Y\nBASIR AXIAL\nATOM Co Co 0.1 0.2 0.3\n",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    an::Run run;
    ASSERT_TRUE(an::Read_Representation_Input(run, Lines(c.input)));
    ASSERT_TRUE(run.opt.atoms_given);
    ASSERT_EQ(run.sites.size(), 1u);
    ASSERT_EQ(static_cast<int32_t>(run.sites[0].atoms.size()), c.atoms);
    // The order matters: the checks below take the matrices from run.rep, the multiplicities from
    // run.dec and the vectors from run.basis, and each must belong to this site.
    ASSERT_TRUE(an::Calc_Site_Representations(run, 0));
    ASSERT_TRUE(an::Decompose_Representation(run, 0));
    ASSERT_TRUE(an::Calc_Basis_Functions(run, 0));
    const std::size_t n3 = 3 * run.sites[0].atoms.size();
    int32_t total = 0;
    for (std::size_t nu = 0; nu < run.irreps.size(); ++nu) {
      const int32_t n_nu = run.dec.n_gamma[nu];
      total += n_nu * run.irreps[nu].dim;
      const auto& vecs = run.basis[nu];
      // An irrep of dimension d that occurs n times needs n * d vectors; a two-dimensional one
      // occurring three times needs 6.
      ASSERT_EQ(static_cast<int32_t>(vecs.size()), n_nu * run.irreps[nu].dim) << "irrep " << nu + 1;
      // An irrep that does not occur has no vectors, and Solve needs at least one column.
      if (vecs.empty()) continue;
      // The vectors become the columns of b, with one row for each component of each atom.
      Matrix b(n3, std::vector<Cd>(vecs.size()));
      for (std::size_t v = 0; v < vecs.size(); ++v)
        for (std::size_t i = 0; i < n3; ++i) b[i][v] = Cd(vecs[v][i]);
      for (std::size_t g = 0; g < run.ops.size(); ++g) {
        const Matrix gm = Gamma(run, g);
        // y holds the images of the basis vectors under operator g, one per column.
        Matrix y(n3, std::vector<Cd>(vecs.size(), 0.0));
        for (std::size_t i = 0; i < n3; ++i)
          for (std::size_t v = 0; v < vecs.size(); ++v)
            for (std::size_t k = 0; k < n3; ++k) y[i][v] += gm[i][k] * b[k][v];
        double residual = 0;
        // x is the operator's matrix written in the basis vectors themselves. A residual above the
        // tolerance means that an image has a part outside the span.
        const Matrix x = Solve(b, y, residual);
        EXPECT_LT(residual, 2e-3) << "irrep " << nu + 1 << " operator " << g + 1 << " leaves the span";
        // The trace does not depend on the basis chosen, so the vectors need be neither normalised
        // nor orthogonal. For n_nu copies of the irrep it must be n_nu times its character.
        Cd trace = 0;
        for (std::size_t v = 0; v < vecs.size(); ++v) trace += x[v][v];
        const Cd chi(run.irreps[nu].char_re[g], run.irreps[nu].char_im[g]);
        EXPECT_LT(std::abs(trace - static_cast<double>(n_nu) * chi), 2e-3)
            << "irrep " << nu + 1 << " operator " << g + 1;
      }
    }
    // All irreps together must fill the whole space of three components per atom: 3 for the single
    // Mn, 12 for a site of four atoms.
    EXPECT_EQ(total, static_cast<int32_t>(n3));
  }
}

// The decompositions of 36 sites equal numpy's from GAP's characters
// (tools/modalis/make_site_fixture.py): each irrep is matched to GAP's by
// its characters, the operators' translations related as they differ.
TEST_F(Analysis_Test, DecompositionsEqualThoseFromGapsCharacters) {
  // The coordinates stay as text and go into the input unchanged, so no conversion here can alter
  // them.
  struct Site_Case {
    std::string x, y, z;
    bool axial = false;
    std::size_t atoms = 0;
  };
  struct Fixture {
    std::string symbol, k;
    // Nine integers of the rotation, row by row, then the translation in twenty-fourths: 12 stands
    // for 1/2.
    std::vector<std::array<int32_t, 12>> ops;
    std::vector<Site_Case> sites;
    std::vector<std::pair<std::vector<int32_t>, std::vector<Cd>>> irreps;  // multiplicities, characters
  };
  std::vector<Fixture> cases;
  std::ifstream in(std::string(QS_TEST_DATA) + "/site_decompositions.txt");
  std::string line;
  // A case line opens a fixture, and the lines after it go into the last one opened. Lines with
  // another tag are passed over.
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "case") {
      // The tag and its blank take five characters, and the bar parts the symbol from k: "case P
      // 63|0 0 0.5" gives "P 63" and "0 0 0.5".
      const std::size_t bar = line.find('|');
      cases.push_back({line.substr(5, bar - 5), line.substr(bar + 1), {}, {}, {}});
    } else if (tag == "op") {
      std::array<int32_t, 12> op{};
      for (auto& v : op) s >> v;
      cases.back().ops.push_back(op);
    } else if (tag == "site") {
      Site_Case sc;
      int axial = 0;
      s >> sc.x >> sc.y >> sc.z >> axial >> sc.atoms;
      sc.axial = axial == 1;
      cases.back().sites.push_back(sc);
    } else if (tag == "irrep") {
      int32_t dim = 0;
      s >> dim;
      // One multiplicity is read for each site known so far, so a case's irrep lines must follow
      // all its site lines. The rest of the line is pairs of real and imaginary parts, one for
      // each operator in the order of the op lines.
      std::vector<int32_t> n(cases.back().sites.size());
      for (auto& v : n) s >> v;
      std::vector<Cd> chi;
      double re = 0, im = 0;
      while (s >> re >> im) chi.emplace_back(re, im);
      cases.back().irreps.emplace_back(n, chi);
    }
  }
  std::size_t checked = 0;
  for (const Fixture& f : cases)
    for (std::size_t si = 0; si < f.sites.size(); ++si) {
      const Site_Case& sc = f.sites[si];
      SCOPED_TRACE(f.symbol + " k = " + f.k + " at " + sc.x + " " + sc.y + " " + sc.z);
      an::Run run;
      // Without the BASIR line the vectors are polar, so both kinds come from the one flag.
      const std::string text = "SPGR " + f.symbol + "\nKVEC " + f.k + " XX\n" +
                               (sc.axial ? "BASIR AXIAL\n" : "") + "ATOM A A " + sc.x + " " + sc.y + " " +
                               sc.z + "\n";
      ASSERT_TRUE(an::Read_Representation_Input(run, Lines(text)));
      ASSERT_EQ(run.sites[0].atoms.size(), sc.atoms);
      ASSERT_TRUE(an::Calc_Site_Representations(run, 0));
      ASSERT_TRUE(an::Decompose_Representation(run, 0));
      const std::size_t n = run.ops.size();
      ASSERT_EQ(n, f.ops.size());
      // Our operator i is the fixture's map[i], its translation shifted by L.
      std::vector<std::size_t> map(n, n);
      // The factor by which each character of the fixture is multiplied before it is compared.
      std::vector<Cd> shift(n);
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
          bool same = true;
          // The rotation alone identifies the operator, as operators of one rotation differ here
          // by a lattice translation. An operator without a partner keeps map[i] = n, which the
          // ASSERT_LT below catches.
          for (std::size_t a = 0; a < 9; ++a) same = same && run.ops[i].rotation[a / 3][a % 3] == f.ops[j][a];
          if (!same) continue;
          // kl is k times the difference of the two translations. With 0.5 here, -12/24 in the
          // fixture and a k component of 0.5, it is 0.5 * 1 = 0.5 and the factor is -1.
          double kl = 0;
          for (std::size_t a = 0; a < 3; ++a)
            kl += static_cast<double>(run.opt.kvec[a]) *
                  (static_cast<double>(run.ops[i].translation[a]) - f.ops[j][9 + a] / 24.0);
          map[i] = j;
          // The plus sign agrees with exp(-2 pi i k.d) in the site's representation: a translation
          // longer by L moves the image by L, which makes d shorter by L and brings in exp(2 pi i
          // k.L).
          shift[i] = std::polar(1.0, 2.0 * M_PI * kl);
        }
      for (std::size_t nu = 0; nu < run.irreps.size(); ++nu) {
        // The size of the list stands for "no match yet"; the search ends at the first irrep whose
        // characters agree on every operator.
        std::size_t match = f.irreps.size();
        for (std::size_t g = 0; g < f.irreps.size() && match == f.irreps.size(); ++g) {
          bool all = true;
          for (std::size_t i = 0; i < n && all; ++i) {
            ASSERT_LT(map[i], n);
            const Cd ours(run.irreps[nu].char_re[i], run.irreps[nu].char_im[i]);
            all = std::abs(ours - f.irreps[g].second[map[i]] * shift[i]) < 2e-3;
          }
          if (all) match = g;
        }
        ASSERT_LT(match, f.irreps.size()) << "irrep " << nu + 1;
        // Multiplicities are compared irrep by irrep after the matching, so the order of the
        // irreps in the two sources is free to differ.
        EXPECT_EQ(run.dec.n_gamma[nu], f.irreps[match].first[si]) << "irrep " << nu + 1;
      }
      ++checked;
    }
  // Guards against passing with nothing compared: if the fixture file cannot be opened, there are
  // no cases and the count is 0.
  EXPECT_EQ(checked, 36u);
}

TEST_F(Analysis_Test, InputEdgeCases) {
  {  // KVEC snapping and the label from the line's end.
    an::Run run;
    ASSERT_TRUE(an::Read_Representation_Input(run, Lines("SPGR P m -3 m\nKVEC 0.4999 0 0.33\n")));
    // 0.4999 is taken as 1/2 while 0.33 stays as given. No label follows the numbers, so the last
    // two characters of the line, "33", are read as one.
    EXPECT_FLOAT_EQ(run.opt.kvec[0], 0.5f);
    EXPECT_FLOAT_EQ(run.opt.kvec[2], 0.33f);
    EXPECT_EQ(run.opt.bz_label, "33");
  }
  {  // "axi" in lower case selects nothing.
    an::Run run;
    ASSERT_TRUE(an::Read_Representation_Input(run, Lines("basir axial\nSPGR P -1\nKVEC 0 0 0 GM\n")));
    // The keyword itself is recognised in lower case, since basir_given is set, but the word after
    // it is not, so the vectors remain polar.
    EXPECT_TRUE(run.opt.polar_vectors);
    EXPECT_TRUE(run.opt.basir_given);
    EXPECT_TRUE(run.opt.title.empty());
  }
  // A word one letter away from a keyword (an abbreviation, a misspelling)
  // stops the run naming it and its line; another word is passed over.
  for (const char* word : {"TITL x", "BASI AXIAL", "BASRI AXIAL", "KVCE 0 0 0"}) {
    SCOPED_TRACE(word);
    an::Run run;
    run.input_file = "job.smb";
    EXPECT_FALSE(an::Read_Representation_Input(run, Lines(std::string("SPGR P -1\n") + word + "\n")));
    EXPECT_TRUE(run.fatal);
  }
  {
    an::Run run;
    // REMARK resembles no keyword closely enough to be taken for a misspelt one.
    ASSERT_TRUE(an::Read_Representation_Input(run, Lines("SPGR P -1\nREMARK a note\nKVEC 0 0 0 GM\n")));
    EXPECT_FALSE(run.fatal);
  }
  {  // Only AXI and CEL are looked for on the BASIR line: any other word
     // (POLAR, a misspelt AXAIL) keeps polar vectors.
    const struct {
      const char* line;
      bool polar, in_cell;
    } basir[] = {{"BASIR POLAR", true, false},
                 {"BASIR  AXAIL", true, false},
                 {"BASIR POLAR CEL", true, true},
                 {"BASIR AXIAL CEL", false, true}};
    // The two settings are independent: CEL reduces to the cell with either kind of vector.
    for (const auto& c : basir) {
      SCOPED_TRACE(c.line);
      an::Run run;
      ASSERT_TRUE(an::Read_Representation_Input(
          run, Lines(std::string("SPGR F m -3 m\nKVEC 0 0 0 GM\n") + c.line + "\nATOM Mn Mn 0 0 0\n")));
      EXPECT_FALSE(run.fatal);
      EXPECT_EQ(run.opt.polar_vectors, c.polar);
      EXPECT_EQ(run.opt.reduce_to_cell, c.in_cell);
    }
  }
  {  // A position whose orbit splits into two orbits of G_k gives two sites.
    an::Run run;
    // The atom at the body centre differs from the origin by a centring vector, so the orbit is a
    // single atom and is not split.
    ASSERT_TRUE(an::Read_Representation_Input(run, Lines("SPGR I m -3 m\nKVEC 0 0 1 H\nATOM Fe Fe 0 0 0\n")));
    EXPECT_EQ(run.sites.size(), 1u);
    an::Run split;
    ASSERT_TRUE(
        an::Read_Representation_Input(split, Lines("SPGR P 4/m m m\nKVEC 0.3 0 0 DT\nATOM Fe Fe 0.2 0 0\n")));
    // The orbit is (0.2, 0, 0), (-0.2, 0, 0), (0, 0.2, 0) and (0, -0.2, 0). Operators that keep k
    // = (0.3, 0, 0) cannot reverse x or exchange it with y, so the first two atoms are sites of
    // their own and the last two form the third.
    ASSERT_EQ(split.sites.size(), 3u);
    EXPECT_EQ(split.sites[0].atoms[0].label, "Fe1_1");
    EXPECT_EQ(split.sites[2].atoms[0].label, "Fe3_1");
    EXPECT_EQ(split.sites[2].atoms.size(), 2u);
    EXPECT_NE(Listing().find("is split in  3 orbits"), std::string::npos);
  }
  {  // A comment after an atom's line, a SUBL count or a position is no field
     // (nor is a decimal comma in it).
    an::Run run;
    ASSERT_TRUE(an::Read_Representation_Input(
        run, Lines("SPGR P 1\nKVEC 0 0 0 GM\nATOM O O 0.5 0.5 0.5 ! O1\nSUBL Ni 1 ! one atom\n"
                   "At   0.1 0.2 0.3 ! Ni1, 0,5\n")))
        << Listing();
    EXPECT_FALSE(run.fatal);
    // One site comes from the ATOM line and one from the SUBL block.
    ASSERT_EQ(run.sites.size(), 2u);
    ASSERT_EQ(run.sites[1].atoms.size(), 1u);
    EXPECT_FLOAT_EQ(run.sites[1].atoms[0].pos[2], 0.3f);
  }
  {  // 251 sites: the count goes on, no site is analysed.
    std::string text = "SPGR P 1\nKVEC 0 0 0 GM\n";
    for (int i = 0; i < 251; ++i)
      text += "ATOM A" + std::to_string(i) + " A 0.1 0.2 " + std::to_string(i * 0.001) + "\n";
    an::Run run;
    // Too many sites is no refusal: reading succeeds, and the two flags tell the caller that there
    // is nothing to analyse.
    ASSERT_TRUE(an::Read_Representation_Input(run, Lines(text)));
    EXPECT_FALSE(run.opt.atoms_given);
    EXPECT_TRUE(run.opt.too_many_sites);
    EXPECT_NE(Listing().find(" => No. of sites:  251"), std::string::npos);
  }
  {  // Irreps read from the file: the phase line holds fractions of a turn
     // (a site at the centre of inversion, its orbit one atom).
    an::Run run;
    ASSERT_TRUE(an::Read_Representation_Input(
        run,
        Lines("SPGR P -1\nLITTLE_GROUP 2 2 1 -1\nSG_SYMM: x,y,z\nIrrep(1): 1\nIrrep(2): 1\nPhase(2): 0.0\n"
              "SG_SYMM: -x,-y,-z\nIrrep(1): 1\nIrrep(2): 1\nPhase(2): 0.5\nKVEC 0 0 0 GM\nBASIR AXIAL\n"
              "SUBL Fe 1\nAt   0 0 0\n")));
    ASSERT_EQ(run.ops.size(), 2u);
    EXPECT_EQ(run.ops[1].label, "SYMM_K(  )");
    // The phase of 0.5 turn multiplies the matrix element 1 by exp(i pi) = -1.
    EXPECT_NEAR(run.irreps[1].char_re[1], -1.0f, 1e-6);
    ASSERT_TRUE(an::Calc_Site_Representations(run, 0));
    ASSERT_TRUE(an::Decompose_Representation(run, 0));
    // For axial vectors the inversion acts as the identity, so the character is 3 for both
    // operators. The first irrep occurs (3 + 3) / 2 = 3 times and the second (3 - 3) / 2 = 0
    // times.
    EXPECT_EQ(run.dec.n_gamma, (std::vector<int32_t>{3, 0}));
  }
  // Cell reduction: the glide x+1/2,-y,z takes (0.9, 0.1, 0.1) to (1.4, -0.1, 0.1),
  // stored in the cell with its shift under CEL.
  for (const bool cel : {false, true}) {
    an::Run run;
    const std::string text = std::string("GEN  x+1/2,-y,z\nKVEC 0 0 0 GM\n") + (cel ? "BASIR CEL\n" : "") +
                             "ATOM A A 0.9 0.1 0.1\n";
    ASSERT_TRUE(an::Read_Representation_Input(run, Lines(text)));
    ASSERT_EQ(run.sites[0].atoms.size(), 2u);
    const an::Atom& a = run.sites[0].atoms[1];
    // Folding gives (0.4, 0.9, 0.1) with the shift (-1, 1, 0). CEL stores that position; without
    // it the shift is taken off again.
    EXPECT_NEAR(a.pos[0], cel ? 0.4f : 1.4f, 1e-6);
    EXPECT_NEAR(a.pos[1], cel ? 0.9f : -0.1f, 1e-6);
    // The text has a second part, the shift, just when the atom was moved into the cell.
    EXPECT_EQ(a.op_text.find(") + ") != std::string::npos, cel) << a.op_text;
  }
}

// Every input must make reading fail, set run.fatal and leave its message in the listing.
TEST_F(Analysis_Test, RefusalsNameTheirBlockSiteOrIrrep) {
  // message is a part of the expected text, enough to show that the refusal names the right block,
  // line or atom.
  struct Case {
    const char* input;
    const char* message;
  };
  // In P -1 the images of (0.1, 0.2, 0.3) are itself and its negative, and neither differs from
  // (0.5, 0.5, 0.5) by a lattice vector, so the SUBL block fails. In F m -3 m the vector (0.5,
  // 0.5, 0) is a centring vector, which makes the two Ni atoms one position.
  const Case cases[] = {
      {"KVEC 0 0 0 GM\n", "No information on space group"},
      {"SPGR P -1\nLITTLE_GROUP 49 1 1\n", "has 49 operators"},
      {"SPGR P -1\nLITTLE_GROUP 1 25 1\n", "has 25 irreps"},
      {"SPGR P -1\nLITTLE_GROUP 1 1 49\n", "Irrep 1 of the irreps block at line 2 has dimension 49"},
      {"SPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 49\n", "SUBL block Fe has 49 atoms"},
      {"SPGR P 1\nKVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2\n", "site Fe needs three coordinates"},
      {"SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   0.5 0.5 0.5\n",
       "Fatal error: analysis for site  1"},
      {"SPGR Q 9/z\nKVEC 0 0 0 GM\n", "Q 9/z"},
      {"SPGR F m -3 m\nKVEC 0 0 0 GM\nSUBL Ni 2\nAt   0 0 0\nAt   0.5 0.5 0\n",
       "atoms 1 and 2 are one position"},
      // A slash, a missing or null component of k, or one too large to mean a
      // point of the zone; a coordinate no float can place in the cell.
      {"SPGR F m -3 m\nKVEC  1/2 1/2 1/2  L\n", "propagation vector at line 2"},
      {"SPGR F m -3 m\nKVEC  0.5 0.5  L\n", "propagation vector at line 2"},
      {"SPGR F m -3 m\nKVEC  0.5,,0.5 0.5  L\n", "propagation vector at line 2"},
      {"SPGR F m -3 m\nKVEC 2147483647 0 0 X\n",
       "propagation vector at line 2 has component 1 ('2147483647') beyond 1000"},
      {"SPGR P 1\nKVEC 0 0 0 GM\nATOM Fe Fe 1e8 0 0\n", "ATOM line 3 of site Fe has a coordinate"},
      // A coordinate whose square passes the reals is no number read.
      {"SPGR P 1\nKVEC 0 0 0 GM\nATOM Fe Fe 0 1e38 0\n",
       "The ATOM line 3 of site Fe: '1e38' is not a number"},
      {"SPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 1\nAt   0 0 1e8\n",
       "coordinate that is no position in the cell at line 4"},
      // A word after a position, before its comment.
      {"SPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 1\nAt   0 0 0 Fe1 ! c\n",
       "SUBL block Fe, line 4: field 4 of the position, 'Fe1', is not a number"},
  };
  // At this k the orbit of (0.2, 0, z) splits, so every ATOM line adds a split site and the last
  // one passes the limit of ten.
  std::string eleven = "SPGR P 4/m m m\nKVEC 0.3 0 0 DT\n";
  for (int i = 0; i < 11; ++i)
    eleven += "ATOM F" + std::to_string(i) + " F 0.2 0 0." + std::to_string(i) + "\n";
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The case keeps a bare pointer into the string, so eleven must stay unchanged and in scope
  // until the loop has run. The same holds for twice.
  all.push_back({eleven.c_str(), "would be the eleventh split site"});
  // Blocks at k not equivalent to -k: one without all of G_k's operators,
  // one whose representations were already taken at an earlier k.
  all.push_back(
      {"SPGR P 63\nFULL_GROUP_IR 1 1 2\nSG_SYMM: x,y,z\nIRREPR#1(A): 1 0 0 1\nKVEC 0.3333 0.3333 0.5 H\n",
       "The irreps block holds 1 operators of the group of k, which has 3"});
  // The block already ends with its own KVEC and BASIR lines, so this KVEC is the second.
  const std::string twice = P63_H_Block + "KVEC 0.3333 0.3333 0.5 H\n";
  all.push_back({twice.c_str(), "KVEC stands twice"});
  for (const Case& c : all) {
    SCOPED_TRACE(c.input);
    an::Run run;
    EXPECT_FALSE(an::Read_Representation_Input(run, Lines(c.input)));
    EXPECT_TRUE(run.fatal);
    // Reading the listing also empties it, so a message left by one case cannot satisfy the next.
    const std::string listing = Listing();
    // On failure the last 600 characters of the listing are shown, where the refusal would stand.
    EXPECT_NE(listing.find(c.message), std::string::npos)
        << listing.substr(listing.size() > 600 ? listing.size() - 600 : 0);
  }
}

TEST_F(Analysis_Test, CodesFromArguments) {
  struct Case {
    const char* argument;
    const char* code;
    const char* input;
  };
  // The code is the file's name without directory and extension, and anything from the comment
  // mark on is dropped. The input gets .smb when the name has no extension and otherwise keeps its
  // own. The dot in dir.old belongs to the directory and must not be taken for the start of an
  // extension.
  const Case cases[] = {{"XX ! comment", "XX", "XX.smb"},
                        {"dir.old/XX.smb", "XX", "dir.old/XX.smb"},
                        {"a/b/job.vdf", "job", "a/b/job.vdf"},
                        {"XX", "XX", "XX.smb"}};
  for (const Case& c : cases) {
    std::string code, input;
    an::Code_And_Input(c.argument, code, input);
    EXPECT_EQ(code, c.code) << c.argument;
    EXPECT_EQ(input, c.input) << c.argument;
  }
}

}  // namespace
