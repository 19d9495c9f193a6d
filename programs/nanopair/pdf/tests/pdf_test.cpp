// The G(r) calculation against independent sums over the P1 cell (cctbx
// expansion, numpy Gaussians), the translations against a numpy
// enumeration, and the pieces of the kernel: envelope, histograms, codes,
// the guards of zero widths and supercells, the time unit and the writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "nanopair/job/job_file.hpp"
#include "nanopair/job/observed.hpp"
#include "nanopair/pdf/envelope.hpp"
#include "nanopair/pdf/kernel.hpp"
#include "nanopair/pdf/kinds.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "nanopair/pdf/sharpen.hpp"
#include "nanopair/pdf/transform.hpp"
#include "nanopair/pdf/writers.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/threads/pool.hpp"

namespace nanopair::pdf {
namespace {

const std::string Data = QS_TEST_DATA;

struct Curve {
  std::vector<float> r, g, g_term;
};

Curve Read_Curve(const std::string& name) {
  Curve c;
  std::ifstream in(Data + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    float a = 0, b = 0, d = 0;
    s >> a >> b >> d;
    c.r.push_back(a);
    c.g.push_back(b);
    c.g_term.push_back(d);
  }
  return c;
}

std::vector<uint32_t> Bit_Patterns(const std::vector<float>& v) {
  std::vector<uint32_t> bits;
  for (const float x : v) bits.push_back(std::bit_cast<uint32_t>(x));
  return bits;
}

// A job read and its pattern 1 on the grid of the calculation branch.
struct Loaded {
  job::Job_State job;
  std::vector<std::vector<Pair_Kinds>> kinds;
};

Loaded Load(const std::string& code, const std::vector<std::string>& extra = {}, bool path_given = false) {
  vdl::messages::Start_Recording();
  Loaded l;
  std::string path = path_given ? code : Data + "/" + code;
  if (!extra.empty()) {
    std::ifstream in(path + ".vdf");
    std::stringstream all;
    all << in.rdbuf();
    path = fixture::Scratch_Dir() + "/" + code + "_extra";
    // An extra line takes the place of the line of its keyword, which may
    // stand once, or is added at the end.
    std::string text = all.str();
    for (const std::string& e : extra) {
      const std::string key = "\n" + e.substr(0, e.find(' ') + 1);
      const std::size_t at = text.find(key);
      if (at == std::string::npos)
        text += e + "\n";
      else
        text.replace(at + 1, text.find('\n', at + 1) - at - 1, e);
    }
    std::ofstream out(path + ".vdf");
    out << text;
  }
  std::string message;
  EXPECT_TRUE(job::Read_Pdf_Job_File(path, l.job, message, 99)) << message;
  EXPECT_TRUE(Set_Pair_Kinds(l.job, l.kinds, message)) << message;
  job::PDF_Pattern& p = l.job.Patterns[0];
  const long n = std::lround((p.Rmax - p.Rmin) / p.Step) + 1;
  job::Allocate_PDF_Pattern(p, static_cast<int32_t>(n));
  for (int32_t k = 0; k < p.Npts; ++k)
    p.X[static_cast<std::size_t>(k)] = p.Rmin + static_cast<float>(k) * p.Step;
  return l;
}

// The pair-sum input of a loaded job's first phase and pattern, its lattice
// translations held in translations.
Pair_Sum_Input First_Pair_Sum_Input(const Loaded& l, std::vector<std::array<int32_t, 3>>& translations) {
  const job::PDF_Phase& ph = l.job.Phases[0];
  const job::PDF_Pattern& p = l.job.Patterns[0];
  float dcell = 0.0f;
  translations = Get_Lattice_Translations(ph.Cell, p.Rmin, p.Rmax, &dcell);
  Pair_Sum_Input in;
  in.phase = &ph;
  in.kinds = &l.kinds[0][0];
  in.x = p.X;
  in.rmin = p.Rmin;
  in.step = p.Step;
  in.qbroad = p.Qbroad;
  in.translations = &translations;
  in.r_hi = p.Rmax + dcell;
  return in;
}

// A CO molecule (bond 1.2 angstrom) in a cubic cell of 20 angstrom, with
// the phase lines given; returns the code.
std::string Co_Job(const std::string& code, const std::string& phase_lines) {
  std::ofstream(code + ".vdf")
      << "PATTERN_1\nJOBTYPE X\nPDF_RANGE 0.5 0.01 5.0\nPHASE_1 1.0\n"
         "CELL 20 20 20 90 90 90\nSPGR P 1\nATOM C C 0 0 0 0.5\nATOM O O 0.06 0 0 0.5\n"
      << phase_lines;
  return code;
}

// The pairs of a calculation as the pair sum lists them, ordered stably by
// distance, as codes with the kind on top.
std::vector<Pair_Code> Ordered_Codes(const Loaded& l, const Pdf_State& state) {
  const Pair_Sum_Input in = Calculation_Input(l.job, 0, l.job.Patterns[0], l.kinds[0][0], state);
  std::vector<float> s;
  std::vector<Pair_Entry> pairs;
  Sum_Pair_Peaks(in, {}, s, &pairs);
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair_Entry& a, const Pair_Entry& b) { return a.r < b.r; });
  std::vector<Pair_Code> codes;
  for (const Pair_Entry& p : pairs)
    codes.push_back({p.generated + 1, p.asym + 1, p.translation + 1, p.kind + 1});
  return codes;
}

// Every histogram of a calculation, formed in one batch.
std::vector<Pair_Histogram> All_Histograms(const Pdf_State& state) {
  std::vector<Pair_Histogram> all;
  std::string message;
  EXPECT_TRUE(state.Pairs_PDF.Form && state.Pairs_PDF.Form(0, state.Pairs_PDF.Kind_Count(), all, message))
      << message;
  return all;
}

std::vector<Pair_Code_Fields> Code_Fields(const std::vector<Pair_Code>& codes) {
  std::vector<Pair_Code_Fields> out;
  for (const Pair_Code& c : codes) out.push_back({c.Generated, c.Asym, c.Translation, c.Top});
  return out;
}

float Max_Abs(const std::vector<float>& v) {
  float m = 0;
  for (const float x : v) m = std::max(m, std::fabs(x));
  return m;
}

void Expect_Curve(const std::vector<float>& ours, const std::vector<float>& oracle, const std::string& what) {
  ASSERT_EQ(ours.size(), oracle.size()) << what;
  const float tol = 1.0e-3f * Max_Abs(oracle);
  float worst = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < ours.size(); ++i)
    if (std::fabs(ours[i] - oracle[i]) > worst) {
      worst = std::fabs(ours[i] - oracle[i]);
      at = i;
    }
  EXPECT_LE(worst, tol) << what << ": worst difference at point " << at << " ours " << ours[at]
                        << " expected " << oracle[at] << " before " << ours[at > 0 ? at - 1 : 0] << " "
                        << oracle[at > 0 ? at - 1 : 0];
}

TEST(PairDistribution, MatchesIndependentSumsOverTheP1Cell) {
  for (const std::string code : {"ni_neutron", "pbso4_xray"}) {
    Loaded l = Load(code);
    const Curve c = Read_Curve(code + "_gr.txt");
    job::PDF_Pattern& p = l.job.Patterns[0];
    Pdf_State state;
    std::string message;
    ASSERT_TRUE(Compute_Pair_Distribution(l.job, 0, p, l.kinds[0][0], state, message)) << message;
    Expect_Curve(p.Ycalc, c.g, code);
    EXPECT_GT(state.Calculated_Gaussians, 0);
    EXPECT_EQ(Ordered_Codes(l, state).size(), static_cast<std::size_t>(state.Calculated_Gaussians));
    // The termination of QMAX is the low-pass of the same curve.
    std::ifstream in(Data + "/" + code + "_gr.txt");
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    p.Qmax = std::stof(line.substr(line.find("qmax") + 4));
    p.Termination = true;
    ASSERT_TRUE(Compute_Pair_Distribution(l.job, 0, p, l.kinds[0][0], state, message)) << message;
    Expect_Curve(p.Ycalc, c.g_term, code + " with QMAX");
  }
}

TEST(PairDistribution, SupercellGivesTheCurveOfItsCell) {
  // The atoms of a 2 x 1 x 2 supercell are the cell's atoms: the centres,
  // the normalisation and the density stay those of one cell.
  Loaded one = Load("pbso4_xray");
  Loaded four = Load("pbso4_xray", {"SUPCEL 2 1 2 N"});
  ASSERT_EQ(four.job.Phases[0].Generated_Atoms.Atoms.size(),
            4 * one.job.Phases[0].Generated_Atoms.Atoms.size());
  Pdf_State s1, s4;
  std::string message;
  ASSERT_TRUE(Compute_Pair_Distribution(one.job, 0, one.job.Patterns[0], one.kinds[0][0], s1, message));
  ASSERT_TRUE(Compute_Pair_Distribution(four.job, 0, four.job.Patterns[0], four.kinds[0][0], s4, message));
  Expect_Curve(four.job.Patterns[0].Ycalc, one.job.Patterns[0].Ycalc, "SUPCEL 2 1 2");
}

// The bits of what a calculation leaves: G(r) point by point, the pairs
// in their order and the histograms of the pair file, for cells of one,
// five and 192 atoms (isotropic and anisotropic, with a supercell).
std::vector<std::string> Calculation_Bits() {
  struct Case {
    std::string code;
    std::vector<std::string> extra;
  };
  const Case cases[] = {{"ni_neutron", {}}, {"pbso4_xray", {}}, {"pbso4_xray", {"SUPCEL 2 2 2 N"}}};
  std::vector<std::string> lines;
  const auto hex = [](uint64_t v) {
    std::ostringstream t;
    t << std::hex << v;
    return t.str();
  };
  for (const Case& c : cases) {
    Loaded l = Load(c.code, c.extra);
    l.job.Phases[0].Pair_File_On = true;
    Pdf_State state;
    std::string message;
    EXPECT_TRUE(Compute_Pair_Distribution(l.job, 0, l.job.Patterns[0], l.kinds[0][0], state, message))
        << message;
    lines.push_back(c.code + (c.extra.empty() ? "" : " " + c.extra[0]));
    for (const float g : l.job.Patterns[0].Ycalc) lines.push_back(hex(std::bit_cast<uint32_t>(g)));
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
    const std::vector<Pair_Code> codes = Ordered_Codes(l, state);
    for (const auto& f : Code_Fields(codes)) {
      mix(f.First);
      mix(f.Second);
      mix(f.Translation);
      mix(f.Multiplicity);
    }
    lines.push_back("pairs " + std::to_string(codes.size()) + " " + hex(h));
    h = 1469598103934665603ull;
    const std::vector<Pair_Histogram> histograms = All_Histograms(state);
    for (const Pair_Histogram& hist : histograms) {
      mix(hist.Kind);
      for (std::size_t j = 0; j < hist.Distance.size(); ++j) {
        mix(std::bit_cast<uint32_t>(hist.Distance[j]));
        mix(std::bit_cast<uint32_t>(hist.Fwhm[j]));
        mix(hist.Multiplicity[j]);
      }
      for (const auto& f : Code_Fields(hist.Codes)) {
        mix(f.First);
        mix(f.Second);
        mix(f.Translation);
        mix(f.Multiplicity);
      }
    }
    lines.push_back("histograms " + std::to_string(histograms.size()) + " " + hex(h));
  }
  return lines;
}

// The pair kinds of a cell of 500 atoms, formed in chunks of rows on the
// pool: on one thread and on eight they are numbered in the order the
// pairs (a, b) first come row by row, each labelled by its atoms and
// weighted by theirs.
TEST(PairKinds, AreNumberedInTheOrderTheyFirstCome) {
  Loaded l = Load(Data + "/nickel_p1_500", {}, true);
  const job::PDF_Phase& ph = l.job.Phases[0];
  const int32_t m = static_cast<int32_t>(ph.Atoms.Atoms.size());
  ASSERT_EQ(m, 500);
  const auto at = [m](int32_t a, int32_t b) {
    return static_cast<std::size_t>(a) * static_cast<std::size_t>(m) + static_cast<std::size_t>(b);
  };
  // The numbering of a pass over every pair in order.
  std::vector<int32_t> expected(at(m, 0), -1);
  int32_t next = 0;
  for (int32_t a = 0; a < m; ++a)
    for (int32_t b = 0; b < m; ++b)
      if (expected[at(a, b)] < 0) expected[at(a, b)] = expected[at(b, a)] = next++;
  for (const int32_t threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    Pair_Kinds k;
    std::string message;
    ASSERT_TRUE(Build_Pair_Kinds(l.job.Patterns[0], 0, ph, 0, k, message)) << message;
    vdl::threads::Set_Thread_Count(0);
    ASSERT_EQ(k.Kind_Table, expected) << threads;
    ASSERT_EQ(k.Kind_Amp.size(), static_cast<std::size_t>(next));
    for (int32_t a = 0; a < m; ++a)
      for (int32_t b = a; b < m; b += 37) {
        const std::size_t n = static_cast<std::size_t>(expected[at(a, b)]);
        const auto label = [&](int32_t i) {
          return vdl::Trimmed(ph.Atoms.Atoms[static_cast<std::size_t>(i)].Label, vdl::Trim::Trailing);
        };
        ASSERT_EQ(k.Kind_Label[n], vdl::Fit(label(a) + "-" + label(b), 20)) << threads;
        const float wa = k.Kind_Weights[static_cast<std::size_t>(expected[at(a, a)])][0];
        const float wb = k.Kind_Weights[static_cast<std::size_t>(expected[at(b, b)])][0];
        ASSERT_EQ(k.Kind_Weights[n][0], wa);
        ASSERT_EQ(k.Kind_Weights[n][1], wb);
        ASSERT_EQ(std::bit_cast<uint32_t>(k.Kind_Amp[n]), std::bit_cast<uint32_t>(l.kinds[0][0].Kind_Amp[n]))
            << threads;
      }
  }
}

// On one thread and on eight.
TEST(PairDistribution, KeepsTheBitsOfItsSnapshot) {
  vdl::threads::Set_Thread_Count(1);
  const std::vector<std::string> one = Calculation_Bits();
  vdl::threads::Set_Thread_Count(8);
  const std::vector<std::string> eight = Calculation_Bits();
  vdl::threads::Set_Thread_Count(0);
  fixture::Expect_Golden_Listing(one, Data + "/calculation_bits.txt");
  EXPECT_TRUE(one == eight);
}

TEST(PairDistribution, ZeroWidthPairsStayFiniteAndKeepTheirArea) {
  // A CO molecule in a large cell, sharpened by a factor 0: its one bond has
  // no width and lands on its grid point with unit area.
  const std::string code = fixture::Scratch_Dir() + "/np_co";
  Loaded l = Load(Co_Job(code, "SHARPF 0.0\nMODEL_SHARPF FACTOR ALL_DIST\n"), {}, true);
  Pdf_State state;
  Set_Sharpened_Pairs(l.job, {}, code, false, state.Sharp_Mask);
  job::PDF_Pattern& p = l.job.Patterns[0];
  std::string message;
  ASSERT_TRUE(Compute_Pair_Distribution(l.job, 0, p, l.kinds[0][0], state, message)) << message;
  for (const float y : p.Ycalc) ASSERT_TRUE(std::isfinite(y));
  const std::size_t j = static_cast<std::size_t>(std::lround((1.2f - p.Rmin) / p.Step));
  // Two centres, each with one neighbour of amplitude Z_C Z_O / <Z>^2.
  const float per_atom = (p.Ycalc[j] + 12.566371f * l.job.Phases[0].Number_Density * p.X[j]) * p.X[j];
  EXPECT_NEAR(per_atom * p.Step, 6.0f * 8.0f / 49.0f, 1.0e-4f);
  EXPECT_NEAR(p.Ycalc[j + 3] + 12.566371f * l.job.Phases[0].Number_Density * p.X[j + 3], 0.0f, 1.0e-6f);
  // On a grid that starts beyond the bond the spike adds nothing.
  p.Rmin = 1.5f;
  job::Allocate_PDF_Pattern(p, 351);
  for (std::size_t k = 0; k < p.X.size(); ++k) p.X[k] = p.Rmin + static_cast<float>(k) * p.Step;
  ASSERT_TRUE(Compute_Pair_Distribution(l.job, 0, p, l.kinds[0][0], state, message)) << message;
  EXPECT_NEAR(p.Ycalc[0] + 12.566371f * l.job.Phases[0].Number_Density * p.X[0], 0.0f, 1.0e-6f);
}

TEST(SharpenedDistances, IntraDistancesMatchCctbx) {
  Loaded l = Load("pbso4_xray");
  const std::vector<Intra_Distance> ours = Get_Intra_Distances(l.job.Phases[0]);
  std::ifstream in(Data + "/pbso4_intra.txt");
  std::size_t k = 0;
  for (std::string line; std::getline(in, line);) {
    if (line[0] == '#') continue;
    std::istringstream s(line);
    std::string a, b;
    float d = 0;
    s >> a >> b >> d;
    ASSERT_LT(k, ours.size());
    EXPECT_EQ(ours[k].label1, a);
    EXPECT_EQ(ours[k].label2, b);
    EXPECT_NEAR(ours[k].d, d, 2.0e-5f) << a << "-" << b;
    ++k;
  }
  EXPECT_EQ(k, ours.size());
}

TEST(SharpenedDistances, RestraintsMarkPairsWithinHalfAnAngstrom) {
  const std::string code = fixture::Scratch_Dir() + "/np_co_restr";
  Loaded l = Load(Co_Job(code, "SHARPF 1.0\nMODEL_SHARPF EXPONENT RESTR_DIST LIST\n"), {}, true);
  std::vector<std::vector<char>> mask;
  // The bond is 1.2 angstrom; generated atom 2 is the O of the identity.
  const std::vector<std::pair<std::vector<float>, bool>> cases = {
      {{1.69f}, true}, {{1.70f}, false}, {{1.3f, 1.25f}, true}};
  for (const auto& [targets, marked] : cases) {
    std::vector<std::vector<Distance_Restraint>> restraints(1);
    for (const float t : targets) restraints[0].push_back({t, 0, 1});
    Set_Sharpened_Pairs(l.job, restraints, code, true, mask);
    ASSERT_EQ(mask[0].size(), 4u);
    EXPECT_EQ(mask[0][1 * 2 + 0] != 0, marked) << targets[0];
    EXPECT_EQ(mask[0][0 * 2 + 1], 0) << targets[0];  // the O-C direction has no restraint
  }
  std::ifstream in(code + "_dist_sharp.out");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "Mode  :Restr_Dist");
  EXPECT_EQ(lines[5].substr(0, 16), "       1       1");
  EXPECT_EQ(lines[6].substr(0, 16), "       2       2");
  EXPECT_NE(lines[6].find("  Sharpening Factor:   0.69881"), std::string::npos) << lines[6];  // 1 - exp(-1.2)
}

// Cells beyond the packed layout of the coded lists: 500 atoms in P 1
// (125250 pair kinds) against numpy's sum over every pair, and the
// face-centred cell of 5 x 5 x 5 cells (500 generated atoms) against its
// own cell.
TEST(PairDistribution, RunsCellsBeyondThePackedCodes) {
  Loaded l = Load(Data + "/nickel_p1_500", {}, true);
  job::PDF_Phase& ph = l.job.Phases[0];
  ASSERT_EQ(ph.Atoms.Atoms.size(), 500u);
  ph.Pair_File_On = true;
  Pdf_State state;
  std::string message;
  ASSERT_TRUE(Compute_Pair_Distribution(l.job, 0, l.job.Patterns[0], l.kinds[0][0], state, message))
      << message;
  const Curve c = Read_Curve("nickel_p1_500_gr.txt");
  const std::vector<float>& ours = l.job.Patterns[0].Ycalc;
  ASSERT_EQ(ours.size(), c.g.size());
  const float tol = 1.0e-4f * Max_Abs(c.g);
  for (std::size_t k = 0; k < ours.size(); ++k) ASSERT_NEAR(ours[k], c.g[k], tol) << "r = " << c.r[k];
  // The last kind, beyond the 14 bits of the packed kind, formed alone.
  ASSERT_EQ(state.Pairs_PDF.Kind_Count(), 125250);
  std::vector<Pair_Histogram> last;
  ASSERT_TRUE(state.Pairs_PDF.Form(125249, 125250, last, message)) << message;
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].Kind, 125250);
  EXPECT_GT(last[0].Distance_Count(), 0);

  Loaded cell = Load("ni_neutron");
  Loaded box = Load("ni_neutron", {"SUPCEL 5 5 5 N"});
  box.job.Phases[0].Pair_File_On = true;
  Pdf_State s1, s5;
  ASSERT_TRUE(Compute_Pair_Distribution(cell.job, 0, cell.job.Patterns[0], cell.kinds[0][0], s1, message));
  ASSERT_TRUE(Compute_Pair_Distribution(box.job, 0, box.job.Patterns[0], box.kinds[0][0], s5, message))
      << message;
  Expect_Curve(box.job.Patterns[0].Ycalc, cell.job.Patterns[0].Ycalc, "SUPCEL 5 5 5");
  const std::vector<Pair_Code> codes = Ordered_Codes(box, s5);
  const auto far = std::max_element(codes.begin(), codes.end(), [](const Pair_Code& a, const Pair_Code& b) {
    return a.Generated < b.Generated;
  });
  EXPECT_EQ(far->Generated, 500);
}

TEST(LatticeTranslations, MatchANumpyEnumeration) {
  std::ifstream in(Data + "/translations.txt");
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  float a, b, c, al, be, ga, rmin, rmax;
  in >> a >> b >> c >> al >> be >> ga >> rmin >> rmax;
  std::vector<float> expected;
  for (float v; in >> v;) expected.push_back(v);
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({a, b, c}, {al, be, ga}, cell);
  const auto t = Get_Lattice_Translations(cell, rmin, rmax);
  ASSERT_EQ(t.size(), expected.size());
  EXPECT_EQ(t[0], (std::array<int32_t, 3>{0, 0, 0}));
  float previous = -1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    vdl::cell::Vec3R v{};
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t k = 0; k < 3; ++k) v[r] += cell.Cr_Orth_cel[r][k] * static_cast<float>(t[i][k]);
    const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    EXPECT_NEAR(l2, expected[i], 2.0e-5f * std::max(1.0f, expected[i])) << i;
    EXPECT_GE(l2, previous - 1.0e-3f);
    previous = l2;
  }
}

TEST(SizeEnvelope, ThreeTermsIsItsClosedFormAndTheDerivativeItsSlope) {
  const std::vector<float> r = {0.0f, 5.0f, 20.0f, 45.0f, 90.0f};
  std::vector<float> env(r.size()), denv(r.size());
  Calc_Size_Envelope(r, 30.0f, 3, env, denv);
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double x = r[i] / 30.0;
    EXPECT_NEAR(env[i], std::exp(-x) * (1.0 + 0.5 * x), 1.0e-6) << r[i];
  }
  EXPECT_EQ(denv[0], 0.0f);
  // dE/dD against a central difference, for n = 7.
  std::vector<float> up(r.size()), down(r.size());
  Calc_Size_Envelope(r, 30.0f, 7, env, denv);
  Calc_Size_Envelope(r, 30.01f, 7, up, {});
  Calc_Size_Envelope(r, 29.99f, 7, down, {});
  for (std::size_t i = 1; i < r.size(); ++i) EXPECT_NEAR(denv[i], (up[i] - down[i]) / 0.02f, 2.0e-4f) << r[i];
  Calc_Size_Envelope(r, 30.0f, 2, env, denv);
  EXPECT_EQ(env[1], 0.0f);
}

// A P 1 box of 2 x 2 x 2 face-centred nickel cells, every atom moved off
// its site: 32 atoms, 528 kinds of a few pairs each.
std::string Nickel_Box_Job(const std::string& code, const std::string& deltas = "1.2 0.0") {
  std::ofstream out(code + ".vdf");
  out << "PATTERN_1\nJOBTYPE N\nPDF_RANGE 0.5 0.01 8.0\nDAMP 0.03\nBROAD 0.01\nPHASE_1 1.0\n"
         "CELL 7.04774 7.04774 7.04774 90 90 90\nSPGR P 1\n";
  const float base[4][3] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}};
  int k = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int l = 0; l < 2; ++l)
        for (const auto& b : base) {
          const float shift = 0.01f * std::sin(static_cast<float>(++k));
          out << "ATOM Ni" << k << " Ni " << (static_cast<float>(i) + b[0] + shift) / 2 << " "
              << (static_cast<float>(j) + b[1] - shift) / 2 << " " << (static_cast<float>(l) + b[2]) / 2
              << " " << (k % 2 ? 0.45 : 0.6) << "\n";
        }
  out << "DELTAS " << deltas << "\n";
  return code;
}

void Expect_Same_Histograms(const std::vector<Pair_Histogram>& a, const std::vector<Pair_Histogram>& b,
                            const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(a[k].Kind, b[k].Kind) << what;
    ASSERT_EQ(a[k].Multiplicity, b[k].Multiplicity) << what << " kind " << k + 1;
    ASSERT_EQ(a[k].Distance, b[k].Distance) << what << " kind " << k + 1;
    ASSERT_EQ(a[k].Fwhm, b[k].Fwhm) << what << " kind " << k + 1;
    ASSERT_EQ(a[k].Codes.size(), b[k].Codes.size()) << what;
    for (std::size_t j = 0; j < a[k].Codes.size(); ++j) {
      const Pair_Code &x = a[k].Codes[j], &y = b[k].Codes[j];
      ASSERT_TRUE(x.Generated == y.Generated && x.Asym == y.Asym && x.Translation == y.Translation &&
                  x.Top == y.Top)
          << what << " kind " << k + 1 << " distance " << j + 1;
    }
  }
}

// The histograms a calculation forms kind by kind, in batches of any size,
// are those of its whole pair list ordered by distance, on one thread and
// on eight, whether a kind's runs are formed as its pairs come or from the
// list of its pairs: a box of many kinds, a supercell of few kinds and
// many generated atoms, and a sharpened molecule.
TEST(PairHistograms, FormedByKindsAreThoseOfTheOrderedList) {
  const std::string box = Nickel_Box_Job(fixture::Scratch_Dir() + "/np_box32");
  const std::string co = Co_Job(fixture::Scratch_Dir() + "/np_co_sharp",
                                "SHARPF 0.7\nMODEL_SHARPF EXPONENT ALL_DIST\n");
  struct Case {
    std::string code;
    std::vector<std::string> extra;
    bool path_given;
  };
  // Width terms negative up to 3.4 angstrom: the nearest pairs form no peak.
  const std::string narrow = Nickel_Box_Job(fixture::Scratch_Dir() + "/np_box32_negative", "3.0 1.5");
  const Case cases[] = {
      {box, {}, true}, {narrow, {}, true}, {"pbso4_xray", {"SUPCEL 2 2 2 N"}, false}, {co, {}, true}};
  for (const Case& c : cases) {
    Loaded l = Load(c.code, c.extra, c.path_given);
    job::PDF_Phase& ph = l.job.Phases[0];
    ph.Pair_File_On = true;
    Pdf_State state;
    if (ph.Sharp_On) Set_Sharpened_Pairs(l.job, {}, c.code, false, state.Sharp_Mask);
    std::string message;
    ASSERT_TRUE(Compute_Pair_Distribution(l.job, 0, l.job.Patterns[0], l.kinds[0][0], state, message))
        << message;
    // The pairs counted by the histograms and the sum of the pairs that can
    // add to it are the count and the curve of a calculation without a pair
    // file, which sums every pair, on any number of threads.
    for (const int32_t threads : {1, 8}) {
      vdl::threads::Set_Thread_Count(threads);
      job::Job_State plain = l.job;
      plain.Phases[0].Pair_File_On = false;
      Pdf_State every;
      every.Sharp_Mask = state.Sharp_Mask;
      ASSERT_TRUE(Compute_Pair_Distribution(plain, 0, plain.Patterns[0], l.kinds[0][0], every, message));
      EXPECT_EQ(every.Calculated_Gaussians, state.Calculated_Gaussians) << c.code;
      EXPECT_EQ(Bit_Patterns(plain.Patterns[0].Ycalc), Bit_Patterns(l.job.Patterns[0].Ycalc)) << c.code;
    }
    vdl::threads::Set_Thread_Count(0);
    const Pair_Sum_Input in = Calculation_Input(l.job, 0, l.job.Patterns[0], l.kinds[0][0], state);
    EXPECT_EQ(in.sharp_mask != nullptr, c.code == co) << c.code;
    std::vector<float> s;
    std::vector<Pair_Entry> pairs;
    Sum_Pair_Peaks(in, {}, s, &pairs);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair_Entry& a, const Pair_Entry& b) { return a.r < b.r; });
    std::vector<Pair_Histogram> expected;
    ASSERT_TRUE(Build_Pair_Histograms(pairs, ph.Npairs, l.job.Patterns[0].Step, expected, message));
    const int32_t kinds = state.Pairs_PDF.Kind_Count();
    ASSERT_EQ(kinds, ph.Npairs) << c.code;
    const Pair_Histograms listed = Kind_Histograms(in, kinds, l.job.Patterns[0].Step, 0);
    ASSERT_EQ(listed.Kind_Count(), kinds) << c.code;
    const Pair_Histograms* sources[] = {&state.Pairs_PDF, &listed};
    for (const Pair_Histograms* source : sources)
      for (const int32_t threads : {1, 8})
        for (const int32_t batch : {1, 7, kinds}) {
          vdl::threads::Set_Thread_Count(threads);
          std::vector<Pair_Histogram> all, part;
          for (int32_t first = 0; first < kinds; first += batch) {
            ASSERT_TRUE(source->Form(first, std::min(kinds, first + batch), part, message)) << message;
            all.insert(all.end(), part.begin(), part.end());
          }
          Expect_Same_Histograms(all, expected,
                                 c.code + (source == &listed ? " from the lists" : "") + " on " +
                                     std::to_string(threads) + " threads by " + std::to_string(batch));
        }
    vdl::threads::Set_Thread_Count(0);
  }
}

TEST(PairHistograms, GroupFromTheirFirstPair) {
  struct Case {
    std::vector<float> r;
    float step;
    std::vector<float> distances;
    std::vector<int32_t> mult;
  };
  const std::vector<Case> cases = {
      {{2.0f, 2.003f, 2.0049f, 2.005f}, 0.01f, {2.0f, 2.005f}, {6, 2}},
      {{2.0f, 2.004f, 2.008f}, 0.01f, {2.0f, 2.008f}, {4, 2}},
      {{2.0f, 2.003f, 2.004f}, 0.01f, {2.0f}, {6}},
      {{2.0f, 2.00001f}, 0.00005f, {2.0f, 2.0f}, {2, 2}},  // tol 0
  };
  for (const Case& c : cases) {
    std::vector<Pair_Entry> pairs;
    for (std::size_t i = 0; i < c.r.size(); ++i)
      pairs.push_back({c.r[i], 2, 0.1f, 0, 0, static_cast<int32_t>(i), 0});
    std::vector<Pair_Histogram> h;
    std::string message;
    ASSERT_TRUE(Build_Pair_Histograms(pairs, 2, c.step, h, message));
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1].Distance_Count(), 0);
    ASSERT_EQ(h[0].Distance.size(), c.distances.size());
    for (std::size_t g = 0; g < c.distances.size(); ++g) {
      EXPECT_FLOAT_EQ(h[0].Distance[g], c.distances[g]);
      EXPECT_EQ(h[0].Multiplicity[g], c.mult[g]);
    }
  }
  // A multiplicity beyond the 14 bits of the packed layout is kept whole,
  // in the distance and its code.
  std::vector<Pair_Entry> many(9000, Pair_Entry{2.0f, 2, 0.1f, 0, 1500, 1400, 0});
  std::vector<Pair_Histogram> h;
  std::string message;
  ASSERT_TRUE(Build_Pair_Histograms(many, 1, 0.01f, h, message)) << message;
  ASSERT_EQ(h[0].Distance_Count(), 1);
  EXPECT_EQ(h[0].Multiplicity[0], 18000);
  EXPECT_EQ(h[0].Codes[0].Top, 18000);
  EXPECT_EQ(h[0].Codes[0].Generated, 1401);
  EXPECT_EQ(h[0].Codes[0].Asym, 1501);
}

TEST(PairCodes, PackTheirFields) {
  const uint64_t c = Pack_Pair_Code(1023, 5, 1048575, 16383);
  EXPECT_EQ(c & 1023u, 1023u);
  EXPECT_EQ((c >> 10) & 1023u, 5u);
  EXPECT_EQ((c >> 20) & 1048575u, 1048575u);
  EXPECT_EQ(c >> 40, 16383u);
}

TEST(TimeUnit, ChoosesByTheRoundedSeconds) {
  const std::vector<std::pair<float, std::string>> cases = {
      {59.4f, " seconds"}, {59.5f, " minutes"}, {3600.4f, " minutes"}, {3600.5f, " hours  "}};
  for (const auto& [t, unit] : cases) {
    float f = 0;
    std::string u;
    Get_Time_Unit(t, f, u);
    EXPECT_EQ(u, unit) << t;
  }
}

TEST(Writers, LayOutTheirRecords) {
  job::Job_State jb;
  jb.Phases.resize(1);
  jb.Phases[0].Title = "Haematite";
  jb.Qst_Lines = {"CONN Fe O 0.0 2.5", "POLY Fe"};
  std::vector<std::string> v = Nanopair_Vesta_Lines(jb, "abc");
  EXPECT_EQ(v[8], "abc.cif");
  const auto sbond = std::find(v.begin(), v.end(), "SBOND");
  ASSERT_NE(sbond, v.end());
  EXPECT_EQ(*(sbond + 1), "  1  Fe  O   0.0 2.5  0  1  1  0  1");
  EXPECT_EQ(v.back(), "POLYS  1");
  jb.Qst_Lines = {"box"};
  v = Nanopair_Vesta_Lines(jb, "abc");
  EXPECT_EQ(*(std::find(v.begin(), v.end(), "BOUND") + 1),
            "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
  EXPECT_EQ(v.back(), "POLYS  0");

  job::PDF_Pattern p;
  p.Npts = 1;
  p.X = {12.34567f};
  p.Ycalc = {-0.5f};
  p.Sigma = {0.0f};
  const std::string file = fixture::Scratch_Dir() + "/np_gcalc.dat";
  Write_Gcalc_File(p, file);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "NPOINTS:      1");
  EXPECT_EQ(lines[7].substr(6, 6), "12.345");
  EXPECT_EQ(lines[7].substr(16, 9), "-0.500000");

  // The pairs file keeps its fields: a multiplicity beyond them is written
  // as asterisks and said so on the screen.
  Pair_Kinds kinds;
  kinds.Kind_Label = {"Ni-Ni"};
  kinds.Kind_Amp = {1.0f};
  kinds.Kind_Weights = {{1.03f, 1.03f}};
  Pair_Histogram h;
  h.Kind = 1;
  h.Multiplicity = {12, 123456};
  h.Distance = {2.5f, 3.5f};
  h.Fwhm = {0.1f, 0.1f};
  // A second kind of plain numbers, one of them halfway between two
  // sixth decimals: every line as the formatted records write it.
  Pair_Histogram plain;
  plain.Kind = 2;
  plain.Multiplicity = {7, 24};
  plain.Distance = {2.4904f, 17.0001f};
  plain.Fwhm = {0.1234567f, 0.0078125f};
  kinds.Kind_Label.push_back("Ni-O");
  kinds.Kind_Amp.push_back(0.5f);
  kinds.Kind_Weights.push_back({1.03f, 0.58f});
  // A third of numbers printf writes as the records do, its long label cut
  // by the weights: the block formed whole.
  Pair_Histogram fast;
  fast.Kind = 3;
  fast.Multiplicity = {12, 6};
  fast.Distance = {2.5f, 3.2501f};
  fast.Fwhm = {0.1f, 0.2345678f};
  kinds.Kind_Label.push_back("Ni1234-Ni2048");
  kinds.Kind_Amp.push_back(0.75f);
  kinds.Kind_Weights.push_back({1.03f, 10.3f});
  vdl::messages::Start_Recording();
  const std::string pairs = fixture::Scratch_Dir() + "/np_pairs.lst";
  Write_Pairs_List(jb.Phases[0], kinds, Held_Histograms({h, plain, fast}), pairs);
  std::ifstream pin(pairs);
  lines.clear();
  for (std::string l; std::getline(pin, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[3], "       2      Ni-Ni");
  EXPECT_EQ(lines[5], "       2      Ni1234-Ni2048");
  EXPECT_EQ(lines[9].substr(lines[9].size() - 5), "   12");
  EXPECT_EQ(lines[10].substr(lines[10].size() - 5), "*****");
  const auto distance = [](const Pair_Histogram& k, std::size_t j) {
    return records::Formatted_Text(
        "(i6,t7,2f12.6,t32,i5)", {static_cast<int32_t>(j + 1), k.Distance[j], k.Fwhm[j], k.Multiplicity[j]});
  };
  EXPECT_EQ(lines[12], records::Formatted_Text("(t3,a,t11,2f12.6,t36,f12.6)",
                                               {kinds.Kind_Label[1], 1.03f, 0.58f, 0.5f}));
  for (std::size_t j = 0; j < 2; ++j) EXPECT_EQ(lines[14 + j], distance(plain, j));
  EXPECT_EQ(lines[16], "# Label      bi          bj           amp");
  EXPECT_EQ(lines[17], records::Formatted_Text("(t3,a,t11,2f12.6,t36,f12.6)",
                                               {kinds.Kind_Label[2], 1.03f, 10.3f, 0.75f}));
  EXPECT_EQ(lines[17].substr(0, 10), "  Ni1234-N");
  EXPECT_EQ(lines[18], "#   Num   Rij         fwhm        mult");
  for (std::size_t j = 0; j < 2; ++j) EXPECT_EQ(lines[19 + j], distance(fast, j));
  const std::vector<std::string> screen = vdl::messages::Recorded_Lines();
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& l) {
    return l.find("multiplicity of a distance (up to 123456) does not fit its field of 5 digits") !=
           std::string::npos;
  }));
}

// A pairs file of more kinds than one batch or one write of the count lines
// holds: the count of every kind, written once its block is known, is the
// number of its distance lines, and the file is the same on one thread and
// on eight.
TEST(Writers, PairsFileCountsEveryKindOfManyBatches) {
  constexpr int32_t n_kinds = 70000;
  Pair_Kinds kinds;
  for (int32_t k = 0; k < n_kinds; ++k) {
    kinds.Kind_Label.push_back("K" + std::to_string(k + 1) + "-X");
    kinds.Kind_Amp.push_back(1.0f);
    kinds.Kind_Weights.push_back({1.0f, 0.5f});
  }
  Pair_Histograms source;
  source.Kinds = n_kinds;
  source.Form = [](int32_t first, int32_t last, std::vector<Pair_Histogram>& out, std::string&) {
    out.assign(static_cast<std::size_t>(last - first), {});
    for (int32_t k = first; k < last; ++k) {
      Pair_Histogram& h = out[static_cast<std::size_t>(k - first)];
      h.Kind = k + 1;
      for (int32_t j = 0; j < k % 3; ++j) {
        h.Multiplicity.push_back(j + 1);
        h.Distance.push_back(2.0f + static_cast<float>(j));
        h.Fwhm.push_back(0.125f);
        h.Codes.push_back({1, 1, 1, j + 1});
      }
    }
    return true;
  };
  job::PDF_Phase phase;
  phase.Formula = "X";
  std::vector<std::string> files;
  for (const int32_t threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    files.push_back(fixture::Scratch_Dir() + "/np_many_kinds_" + std::to_string(threads) + ".lst");
    Write_Pairs_List(phase, kinds, source, files.back());
  }
  vdl::threads::Set_Thread_Count(0);
  const auto read = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string one = read(files[0]);
  EXPECT_TRUE(one == read(files[1]));
  std::istringstream in(one);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GT(lines.size(), 3u + n_kinds);
  EXPECT_EQ(lines[1], "# Number of different kind of pairs: 70000");
  std::size_t at = 3 + n_kinds;
  for (int32_t k = 0; k < n_kinds; ++k) {
    ASSERT_EQ(lines[3 + static_cast<std::size_t>(k)],
              records::Formatted_Text("(i8,6x,a)", {k % 3, kinds.Kind_Label[static_cast<std::size_t>(k)]}))
        << "kind " << k + 1;
    ASSERT_LT(at + 2, lines.size());
    ASSERT_EQ(lines[at], "# Label      bi          bj           amp") << "kind " << k + 1;
    at += 3 + static_cast<std::size_t>(k % 3);
  }
  EXPECT_EQ(at, lines.size());
}

// The sine transform of an analytic S(Q) against scipy quadrature, without
// and with the MODIF window; fewer than two rows are refused.
TEST(SineTransform, MatchesQuadratureOfAnAnalyticSq) {
  const Curve oracle = Read_Curve("sq_transform.txt");
  std::vector<float> q, y;
  for (int32_t i = 0; i <= 2995; ++i) {
    const float qi = 0.05f + 0.01f * static_cast<float>(i);
    q.push_back(qi);
    y.push_back(std::exp(-0.5f * (0.15f * qi) * (0.15f * qi)) * std::sin(2.5f * qi) / (2.5f * qi));
  }
  for (const bool modif : {false, true}) {
    job::PDF_Pattern p;
    p.X = oracle.r;
    p.Modif_On = modif;
    p.Termination = true;
    p.Qmax = 0.05f;
    std::string message;
    ASSERT_TRUE(Transform_Data_To_PDF(q, y, p, message)) << message;
    EXPECT_FLOAT_EQ(p.Qmax, q.back());
    Expect_Curve(p.Yobs, modif ? oracle.g_term : oracle.g, modif ? "MODIF window" : "no window");
  }
  job::PDF_Pattern p;
  std::string message;
  EXPECT_FALSE(Transform_Data_To_PDF(std::span<const float>(q).first(1), std::span<const float>(y).first(1),
                                     p, message));
  EXPECT_NE(message.find("at least two rows"), std::string::npos);
}

TEST(PairCodes, UnpackEveryCodeThatIsPacked) {
  const std::vector<std::array<int64_t, 4>> fields = {
      {1, 2, 3, 4}, {1023, 1023, 1048575, 16383}, {0, 0, 0, 0}, {17, 900, 65536, 8192}};
  std::vector<uint64_t> codes;
  for (const auto& f : fields) codes.push_back(Pack_Pair_Code(f[0], f[1], f[2], f[3]));
  codes.push_back(codes[0] | (uint64_t{1023} << 54));  // bits above 53 ignored
  const std::vector<Pair_Code_Fields> back = Unpack_Pair_Codes(codes);
  ASSERT_EQ(back.size(), codes.size());
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const auto& f = fields[k < fields.size() ? k : 0];
    EXPECT_EQ(back[k].First, f[0]);
    EXPECT_EQ(back[k].Second, f[1]);
    EXPECT_EQ(back[k].Translation, f[2]);
    EXPECT_EQ(back[k].Multiplicity, f[3]);
  }
  EXPECT_EQ(Unpack_Pair_Code(1u + 2u * 1024u + (uint64_t{3} << 20) + (uint64_t{4} << 40)).Multiplicity, 4);
  EXPECT_TRUE(Unpack_Pair_Codes({}).empty());
}

// The kernel of coded pair lists, given the pairs of the calculation of
// nickel (its codes with the atom's multiplicity, the kinds' amplitudes as
// weights and the isotropic tensor of the two Biso), gives the
// calculation's G(r) without the size envelope.
// Pairs of one distance and width summed as one peak give the sum of the
// pairs to rounding, with the weights of the peaks adding up.
TEST(PairSum, MergedPeaksAreTheirPairs) {
  for (const char* code : {"ni_neutron", "pbso4_xray"}) {
    Loaded l = Load(code);
    std::vector<std::array<int32_t, 3>> translations;
    Pair_Sum_Input in = First_Pair_Sum_Input(l, translations);
    double weights[2] = {0.0, 0.0};
    double* into = &weights[0];
    int64_t formed[2] = {0, 0};
    int64_t peaks[2] = {0, 0};
    const std::function<void(const Peak_Detail&)> on_peak = [&](const Peak_Detail& k) {
      *into += k.w;
      ++peaks[into == &weights[0] ? 0 : 1];
    };
    std::vector<float> single, merged;
    in.on_peak = &on_peak;
    Sum_Pair_Peaks(in, {false, false, &formed[0]}, single, nullptr);
    into = &weights[1];
    Sum_Pair_Peaks(in, {false, true, &formed[1]}, merged, nullptr);
    EXPECT_EQ(formed[0], formed[1]) << code;
    EXPECT_EQ(peaks[0], formed[0]) << code;
    // The shells of nickel; few pairs of PbSO4 share a width.
    EXPECT_LT(peaks[1], std::string(code) == "ni_neutron" ? peaks[0] / 4 : peaks[0] + 1) << code;
    EXPECT_NEAR(weights[1], weights[0], 1.0e-6 * weights[0]) << code;
    float top = 0.0f;
    for (const float v : single) top = std::max(top, std::fabs(v));
    for (std::size_t j = 0; j < single.size(); ++j)
      ASSERT_NEAR(merged[j], single[j], 1.0e-5f * top) << code << j;
  }
}

// The distinct peaks of a nickel and iron cell of 4 x 4 x 4 face-centred
// cells in P 1 (256 atoms, the pairs merged in two waves of chunks; pairs
// of one distance and width between atoms of different kinds and
// occupancies): on one thread and on eight, each is its first pair with
// the weights of its pairs added in pair order, the peaks in the order
// they first come.
TEST(PairSum, DistinctPeaksAreTheirPairsInPairOrder) {
  const std::string code = fixture::Scratch_Dir() + "/nife_p1";
  {
    std::ofstream job(code + ".vdf");
    job << "PATTERN_1 1.0\nJOBTYPE N\nPDF_RANGE 0.5 0.01 4.0\nPHASE_1 1.0\n"
           "CELL 14.09548 14.09548 14.09548 90 90 90\nSPGR P 1\n";
    const double base[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    int k = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int l = 0; l < 4; ++l)
          for (const auto& b : base) {
            ++k;
            job << "ATOM A" << k << (k % 3 == 0 ? " Fe " : " Ni ") << (i + b[0]) / 4 << " " << (j + b[1]) / 4
                << " " << (l + b[2]) / 4 << " 0.45 " << (k % 5 == 0 ? 0.5 : 1.0) << "\n";
          }
  }
  Loaded l = Load(code, {}, true);
  const job::PDF_Phase& ph = l.job.Phases[0];
  ASSERT_EQ(ph.Atoms.Atoms.size(), 256u);
  std::vector<std::array<int32_t, 3>> translations;
  Pair_Sum_Input in = First_Pair_Sum_Input(l, translations);
  in.qbroad = 0.0f;  // the peaks' own widths only
  // Every pair of the single pass, in its order, merged by hand.
  std::vector<Distinct_Pair> expected;
  std::map<std::tuple<uint32_t, uint32_t, bool>, std::size_t> index;
  const std::function<void(const Peak_Detail&)> on_peak = [&](const Peak_Detail& k) {
    const auto key = std::make_tuple(std::bit_cast<uint32_t>(k.d), std::bit_cast<uint32_t>(k.sigma2),
                                     k.sharpened);
    const auto [at, added] = index.try_emplace(key, expected.size());
    if (added) {
      expected.push_back(
          {k.asym, k.generated, k.translation, k.d, k.delta, k.w, k.sigma2, k.sharpened, k.isotropic, 1});
    } else {
      expected[at->second].w += k.w;
      ++expected[at->second].count;
    }
  };
  in.on_peak = &on_peak;
  std::vector<float> s;
  Sum_Pair_Peaks(in, {false, false, nullptr}, s, nullptr);
  in.on_peak = nullptr;
  const auto bits = [](const Distinct_Pair& d) {
    std::ostringstream o;
    o << d.asym << " " << d.generated << " " << d.translation << " " << std::bit_cast<uint32_t>(d.r) << " "
      << std::bit_cast<uint32_t>(d.delta[0]) << " " << std::bit_cast<uint32_t>(d.delta[1]) << " "
      << std::bit_cast<uint32_t>(d.delta[2]) << " " << std::bit_cast<uint32_t>(d.w) << " "
      << std::bit_cast<uint32_t>(d.u2) << " " << d.sharpened << d.isotropic << " " << d.count;
    return o.str();
  };
  ASSERT_GT(expected.size(), 10u);
  for (const int threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    Distinct_Pairs got;
    Collect_Distinct_Pairs(in, got);
    vdl::threads::Set_Thread_Count(0);
    ASSERT_EQ(got.Pairs.size(), expected.size()) << threads;
    for (std::size_t k = 0; k < expected.size(); ++k)
      ASSERT_EQ(bits(got.Pairs[k]), bits(expected[k])) << threads << " threads, peak " << k;
  }
}

// The pair sum of PbSO4 (anisotropic pairs) with a reader of every peak,
// of every pair and of the distinct peaks: run by blocks of points on the
// pool (one thread and eight), the sum and what the reader adds up point
// by point are the bits of the single pass.
TEST(PairSum, PeaksReadByBlocksAreThoseOfOnePass) {
  Loaded l = Load("pbso4_xray");
  const job::PDF_Pattern& p = l.job.Patterns[0];
  std::vector<std::array<int32_t, 3>> translations;
  Pair_Sum_Input in = First_Pair_Sum_Input(l, translations);
  std::vector<float> read(p.X.size());
  const std::function<void(const Peak_Detail&)> on_peak = [&](const Peak_Detail& k) {
    for (int32_t j = k.lo; j <= k.hi; ++j) {
      const float x = p.X[static_cast<std::size_t>(j)] - k.d;
      read[static_cast<std::size_t>(j)] += k.w * x * k.sigma2 + k.delta[0] * k.width_factor + k.tau;
    }
  };
  in.on_peak = &on_peak;
  bool merge = false;
  const auto run = [&](bool by_blocks, int32_t threads, int64_t& formed) {
    vdl::threads::Set_Thread_Count(threads);
    in.on_peak_by_blocks = by_blocks;
    std::fill(read.begin(), read.end(), 0.0f);
    std::vector<float> sum;
    formed = 0;
    Sum_Pair_Peaks(in, {false, merge, &formed}, sum, nullptr);
    vdl::threads::Set_Thread_Count(0);
    sum.insert(sum.end(), read.begin(), read.end());
    return sum;
  };
  int64_t formed_one = 0, formed = 0;
  const std::vector<float> one_pass = run(false, 1, formed_one);
  ASSERT_GT(formed_one, 1000);
  for (const int32_t threads : {1, 8}) {
    const std::vector<float> blocks = run(true, threads, formed);
    EXPECT_EQ(formed, formed_one) << threads;
    ASSERT_EQ(blocks.size(), one_pass.size());
    for (std::size_t j = 0; j < blocks.size(); ++j)
      ASSERT_EQ(std::bit_cast<uint32_t>(blocks[j]), std::bit_cast<uint32_t>(one_pass[j]))
          << threads << " " << j;
  }
}

TEST(PdfKernel, CodedPairsGiveTheCalculation) {
  Loaded l = Load("ni_neutron", {"SPHSIZE 5 0.0"});
  job::PDF_Phase& ph = l.job.Phases[0];
  ph.Diameter = 0.0f;
  job::PDF_Pattern& p = l.job.Patterns[0];
  Pdf_State state;
  std::string message;
  ASSERT_TRUE(Compute_Pair_Distribution(l.job, 0, p, l.kinds[0][0], state, message)) << message;
  const std::vector<float> expected = p.Ycalc;
  Pdf_Kernel k;
  k.Pattern = &p;
  k.Phase = &ph;
  k.Cell = ph.Cell;
  k.Atoms_A = ph.Generated_Atoms;
  k.Atoms_B = ph.Atoms;
  for (const auto& t : state.Lattice_Translations)
    k.Lattice_Translations.push_back(
        {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])});
  const Pair_Kinds& kinds = l.kinds[0][0];
  k.Pair_Lists.resize(kinds.Kind_Amp.size());
  k.Type_Weight = kinds.Kind_Amp;
  for (const Pair_Code_Fields& f : Code_Fields(Ordered_Codes(l, state))) {
    k.Pair_Lists[static_cast<std::size_t>(f.Multiplicity - 1)].push_back(
        Pack_Pair_Code(f.First, f.Second, f.Translation,
                       ph.Atoms.Atoms[static_cast<std::size_t>(f.Second - 1)].Multiplicity));
  }
  const float u2 = 2.0f * ph.Atoms.Atoms[0].Biso * 0.012665148f;
  k.Type_U.assign(kinds.Kind_Amp.size(), {u2, u2, u2, 0.0f, 0.0f, 0.0f});
  Update_PDF(k);
  float top = 0.0f;
  for (const float g : expected) top = std::max(top, std::fabs(g));
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(p.Ycalc[i], expected[i], 1.0e-4f * top) << i;
  // Without pairs only the density line is left, scaled and damped.
  for (auto& list : k.Pair_Lists) list.clear();
  Update_PDF(k);
  const float r = p.X[100], q = p.Qdamp * r;
  EXPECT_NEAR(p.Ycalc[100], -12.566371f * ph.Number_Density * r * p.Scale * std::exp(-q * q / 2.0f), 1.0e-5f);
  Deallocate_PDF_Pattern(p);
  EXPECT_TRUE(p.X.empty() && p.Ycalc.empty() && p.Yobs.empty() && p.Sigma.empty());
}

TEST(PdfKernel, GaussianTablesBoxAtomsAndPairTensors) {
  {
    const std::vector<float> v = Gaussian_Values(std::vector<float>{0.0f, 0.25f, -0.25f}, 0.5f);
    EXPECT_FLOAT_EQ(v[0], 0.93943727f / 0.5f);
    EXPECT_NEAR(v[1], 0.5f * v[0], 1.0e-5f);
    EXPECT_NEAR(v[2], 0.5f * v[0], 1.0e-5f);
    // Two columns of two rows; the second counts one entry only, a zero
    // width is skipped, and a peak near the start runs from point 1.
    job::PDF_Pattern p;
    job::Allocate_PDF_Pattern(p, 400);
    p.Rmin = 0.01f;
    p.Step = 0.01f;
    for (int32_t i = 0; i < 400; ++i) p.X[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(i + 1);
    p.Ycalc.assign(400, 0.0f);
    Calc_All_Gaussians(p, 2, std::vector<float>{0.05f, 2.0f, 3.0f, 3.5f},
                       std::vector<float>{0.1f, 0.2f, 0.2f, 0.2f}, std::vector<float>{1.0f, -2.0f},
                       std::vector<int32_t>{1, 2, 3, 1}, std::vector<int32_t>{2, 1});
    double area = 0.0;
    for (std::size_t i = 150; i < 250; ++i) area += 0.01 * p.Ycalc[i];
    EXPECT_NEAR(area, 2.0, 1.0e-3);                                         // 2 x 1 at r = 2
    EXPECT_NEAR(p.Ycalc[299], -6.0f * 0.93943727f / 0.2f, 1.0e-3f);         // 3 x -2 at r = 3
    EXPECT_NEAR(p.Ycalc[349], -6.0f * Gaussian_Peak(0.5f, 0.2f), 1.0e-8f);  // beyond the count
    EXPECT_GT(p.Ycalc[0], 1.0f);
  }
  {
    std::vector<vdl::atoms::Atom> atoms(2);
    atoms[0].Label = "A_very_long_label_here";
    atoms[0].Coords = {0.5f, 0.25f, 0.0f};
    atoms[0].U = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
    atoms[1].Label = "O1";
    std::vector<int32_t> flags;
    vdl::atoms::Atom_List box;
    EXPECT_EQ(Build_Box_Atoms(atoms, std::vector<int32_t>{1, 3}, {2, 1, 101}, box, flags), 404);
    ASSERT_EQ(box.Atoms.size(), 404u);
    EXPECT_EQ(box.Atoms[1].Label, "O1_000000000");
    // cell (1, 0, 100): with indices of 100, three digits for each.
    const std::size_t last = 404 - 2;
    EXPECT_EQ(box.Atoms[last].Label, "A_very_long_label_here_001000100");
    EXPECT_FLOAT_EQ(box.Atoms[last].Coords[0], 0.75f);
    EXPECT_FLOAT_EQ(box.Atoms[last].Coords[2], 100.0f / 101.0f);
    EXPECT_EQ(flags[last + 1], 3);
    std::set<std::string> labels;
    for (const auto& a : box.Atoms) labels.insert(a.Label);
    EXPECT_EQ(labels.size(), box.Atoms.size());
    EXPECT_EQ(Build_Box_Atoms(atoms, {}, {1, 1, 1}, box, flags), 2);
    EXPECT_EQ(box.Atoms[0].Label, "A_very_long_label_here_000000");
    // Orthogonal cell: T(a, b) = l_a l_b (U_i + U_j)(a, b).
    vdl::cell::Cell_Type cell;
    vdl::cell::Set_Crystal_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, cell);
    vdl::atoms::Atom_List list;
    list.Atoms = atoms;
    list.N_Atoms = 2;
    std::vector<std::array<float, 6>> t;
    Set_Pair_U_Tensors(list, cell, std::vector<int32_t>{0, 1, 1, 2}, t);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(t[0][0], 16.0f * 0.02f, 1.0e-5f);
    EXPECT_NEAR(t[0][5], 30.0f * 0.006f, 1.0e-5f);
    EXPECT_NEAR(t[1][3], 20.0f * 0.001f, 1.0e-5f);
    EXPECT_EQ(t[2], (std::array<float, 6>{}));
  }
}

// The box atoms of PbSO4 over 2 x 1 x 3 cells against cctbx's expansion to
// P1 repeated over the box: from the unit cell's atoms by Build_Box_Atoms,
// and as the job's SUPCEL generates them.
TEST(PdfKernel, BoxAtomsAreTheP1AtomsOfTheBox) {
  std::vector<std::pair<std::string, std::array<float, 3>>> expected;
  {
    std::ifstream in(Data + "/pbso4_box.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      std::pair<std::string, std::array<float, 3>> e;
      s >> e.first >> e.second[0] >> e.second[1] >> e.second[2];
      expected.push_back(e);
    }
  }
  ASSERT_EQ(expected.size(), 144u);
  const auto same_atoms = [&](const vdl::atoms::Atom_List& box, const std::string& what) {
    ASSERT_EQ(box.Atoms.size(), expected.size()) << what;
    std::vector<bool> used(box.Atoms.size(), false);
    for (const auto& [element, x] : expected) {
      bool found = false;
      for (std::size_t a = 0; a < box.Atoms.size() && !found; ++a) {
        if (used[a] || vdl::Trimmed(box.Atoms[a].Chem_Symbol, vdl::Trim::Both) != element) continue;
        bool near = true;
        for (std::size_t m = 0; m < 3; ++m) {
          const float d = box.Atoms[a].Coords[m] - x[m];
          near = near && std::fabs(d - std::round(d)) < 1.0e-4f;
        }
        if (near) used[a] = found = true;
      }
      EXPECT_TRUE(found) << what << ": " << element << " " << x[0] << " " << x[1] << " " << x[2];
    }
  };
  Loaded cell = Load("pbso4_xray");
  const job::PDF_Phase& ph = cell.job.Phases[0];
  vdl::atoms::Atom_List box;
  std::vector<int32_t> flags;
  EXPECT_EQ(Build_Box_Atoms(ph.Generated_Atoms.Atoms, ph.Generating_Operator, {2, 1, 3}, box, flags), 144);
  same_atoms(box, "Build_Box_Atoms");
  EXPECT_EQ(flags[24], ph.Generating_Operator[0]);
  Loaded supcel = Load("pbso4_xray", {"SUPCEL 2 1 3 N"});
  same_atoms(supcel.job.Phases[0].Generated_Atoms, "SUPCEL");
}

}  // namespace
}  // namespace nanopair::pdf
