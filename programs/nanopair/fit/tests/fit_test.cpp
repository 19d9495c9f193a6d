// The model of a refinement against the calculation it reuses, its Jacobian
// against central differences, the cell constraints, and fits back to the
// model of Nanopair I's numpy G(r) curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nanopair/fit/model.hpp"
#include "nanopair/fit/refine.hpp"
#include "nanopair/fit/restraints.hpp"
#include "nanopair/fit/status.hpp"
#include "nanopair/fit/writer.hpp"
#include "nanopair/job/job_file.hpp"
#include "nanopair/job/observed.hpp"
#include "nanopair/pdf/kinds.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/threads/pool.hpp"

namespace nanopair::fit {
namespace {

namespace rc = vdl::refinement_codes;

// The fixtures of the calculation beside this module.
std::string Data_Of_Pdf() {
  std::string d = QS_TEST_DATA;
  const std::string own = "fit/tests/data";
  return d.substr(0, d.size() - own.size()) + "pdf/tests/data";
}
const std::string Data = Data_Of_Pdf();

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// A job of Nanopair I's fixtures with extra lines, its kinds and its grid;
// observed: the fixture's numpy G(r) with a constant sigma.
struct Loaded {
  job::Job_State job;
  std::vector<std::vector<pdf::Pair_Kinds>> kinds;
  rc::NonAtomic_List table;
  Model model;
};

// extra lines go to the end (the last phase), pattern lines after the
// first PATTERN_ line; a line starting with a replaced key is replaced.
void Load(Loaded& l, const std::string& code, const std::vector<std::string>& extra = {}, float rmax = 0.0f,
          const std::vector<std::string>& pattern_lines = {},
          const std::vector<std::pair<std::string, std::string>>& replaced = {}) {
  vdl::messages::Start_Recording();
  std::ifstream in(Data + "/" + code + ".vdf");
  std::stringstream all;
  all << in.rdbuf();
  // Named per test: the tests run side by side.
  const std::string path = fixture::Scratch_Dir() + "/" + code + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  {
    std::ofstream out(path + ".vdf");
    std::string line;
    while (std::getline(all, line)) {
      for (const auto& [start, by] : replaced)
        if (line.rfind(start, 0) == 0) line = by;
      out << line << "\n";
      if (line.rfind("PATTERN_1", 0) == 0)
        for (const std::string& e : pattern_lines) out << e << "\n";
    }
    for (const std::string& e : extra) out << e << "\n";
  }
  std::string message;
  ASSERT_TRUE(job::Read_Pdf_Job_File(path, l.job, message, 99)) << message;
  ASSERT_TRUE(pdf::Set_Pair_Kinds(l.job, l.kinds, message)) << message;
  job::PDF_Pattern& p = l.job.Patterns[0];
  if (rmax > 0.0f) p.Rmax = rmax;
  const long n = std::lround((p.Rmax - p.Rmin) / p.Step) + 1;
  job::Allocate_PDF_Pattern(p, static_cast<int32_t>(n));
  for (int32_t k = 0; k < p.Npts; ++k) p.X[U(k)] = p.Rmin + static_cast<float>(k) * p.Step;
  std::ifstream gr(Data + "/" + code + "_gr.txt");
  std::string line;
  p.Yobs.clear();
  while (std::getline(gr, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    float r = 0, g = 0;
    s >> r >> g;
    if (p.Yobs.size() < U(p.Npts)) p.Yobs.push_back(g);
  }
  ASSERT_EQ(p.Yobs.size(), U(p.Npts));
  float top = 0, sum = 0;
  for (const float g : p.Yobs) top = std::max(top, std::fabs(g)), sum += std::fabs(g);
  p.Sigma.assign(U(p.Npts), 0.01f * top);
  p.Sum_Abs_Y = sum;
  l.job.Pattern_Active.assign(l.job.Patterns.size(), true);
  ASSERT_TRUE(Set_Refinement_Parameters(l.job, l.table, l.model.np, message)) << message;
  l.model.job = &l.job;
  l.model.kinds = &l.kinds;
  l.model.table = &l.table;
}

float Max_Abs(const std::vector<float>& v) {
  float m = 0;
  for (const float x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(PdfModel, OneModelIsTheCalculationOfNanopairI) {
  for (const std::string code : {"ni_neutron", "pbso4_xray"}) {
    Loaded l;
    Load(l, code);
    job::PDF_Pattern& p = l.job.Patterns[0];
    pdf::Pdf_State state;
    std::string message;
    ASSERT_TRUE(pdf::Compute_Pair_Distribution(l.job, 0, p, l.kinds[0][0], state, message)) << message;
    const std::vector<float> single = p.Ycalc;
    const int32_t peaks = Compute_PDF_Model(l.model);
    EXPECT_EQ(peaks, state.Calculated_Gaussians) << code;
    const float tol = 1.0e-5f * Max_Abs(single);
    for (std::size_t k = 0; k < single.size(); ++k)
      ASSERT_NEAR(p.Ycalc[k], single[k], tol) << code << " " << k;
  }
}

// The model of pairs taken one by one (an atom parameter refined, so that
// no pairs merge), with its Jacobian, is the calculation of the job's
// values bit for bit: on one thread (one pass over the pairs) and on eight
// (block by block of points), with and without the termination filter.
TEST(PdfModel, ModelOfEveryPairIsTheCalculationBitForBit) {
  struct Case {
    const char* code;
    std::vector<std::string> extra, pattern_lines;
  };
  const std::vector<Case> cases = {{"ni_neutron", {"VARY biso Ni", "GVARY Scalef Qbroad"}, {}},
                                   {"ni_neutron", {"GVARY cell delta1"}, {"QMAX 26.0"}},
                                   {"pbso4_xray", {"VARY xyz O3 S occ O1", "GVARY Scalef"}, {}}};
  for (const Case& c : cases) {
    Loaded l;
    Load(l, c.code, c.extra, 0.0f, c.pattern_lines);
    job::PDF_Pattern& p = l.job.Patterns[0];
    for (const int32_t threads : {1, 8}) {
      SCOPED_TRACE(std::string(c.code) + " on " + std::to_string(threads) + " threads");
      vdl::threads::Set_Thread_Count(threads);
      pdf::Pdf_State state;
      std::string message;
      ASSERT_TRUE(pdf::Compute_Pair_Distribution(l.job, 0, p, l.kinds[0][0], state, message)) << message;
      const std::vector<float> calculated = p.Ycalc;
      vdl::least_squares::Matrix<float> jac(p.Npts, l.model.np, 0.0f);
      EXPECT_EQ(Compute_PDF_Model(l.model, &jac), state.Calculated_Gaussians);
      ASSERT_EQ(p.Ycalc.size(), calculated.size());
      for (std::size_t k = 0; k < calculated.size(); ++k)
        ASSERT_EQ(std::bit_cast<uint32_t>(p.Ycalc[k]), std::bit_cast<uint32_t>(calculated[k]))
            << "r = " << p.X[k] << ": " << p.Ycalc[k] << " against " << calculated[k];
    }
    vdl::threads::Set_Thread_Count(0);
  }
}

// Every column of the Jacobian against central differences of the model,
// within 1e-3 of the column's largest entry. The grids stop at 10 angstrom:
// beyond, single-precision sums of many overlapping peaks make differences
// of small steps noisy.
void Expect_Columns_Are_Derivatives(Loaded& l, const std::string& what, bool basic = false) {
  const auto run = [&](vdl::least_squares::Matrix<float>* j) {
    return basic ? Compute_PDF_Model_Basic(l.model, j) : Compute_PDF_Model(l.model, j);
  };
  const int32_t np = l.model.np;
  ASSERT_GT(np, 0);
  std::vector<float> x(U(np));
  for (int32_t k = 0; k < np; ++k) x[U(k)] = rc::Refinable_Parameters.Value[U(k)];
  Update_Model_From_Vector(l.job, l.table, x);
  const int32_t rows = Row_Offsets(l.job).back();
  vdl::least_squares::Matrix<float> jac(rows, np, 0.0f);
  run(&jac);
  for (int32_t c = 0; c < np; ++c) {
    // Richardson's extrapolation of central differences with steps large
    // enough for single-precision curves.
    // Cell lengths move every peak: a step of a thousandth.
    // Coordinates: a step of about 0.01 angstrom; displacements: a fifth
    // of their value (the grids of these cases have no SRATIO step at RCUT).
    const std::string& name = rc::Refinable_Parameters.Name[U(c)];
    const bool cell = name.rfind("Cell", 0) == 0;
    const bool xyz = name.size() > 2 && name[1] == '_' &&
                     std::string("XYZ").find(name[0]) != std::string::npos;
    const bool uij = name.size() > 3 && name[0] == 'B' && std::isdigit(static_cast<unsigned char>(name[1]));
    const float h = cell              ? 1.0e-3f * std::fabs(x[U(c)])
                    : xyz             ? 2.0e-3f
                    : uij             ? std::max(0.2f * std::fabs(x[U(c)]), 4.0e-3f)
                    : x[U(c)] != 0.0f ? std::max(0.2f * std::fabs(x[U(c)]), 1.0e-2f)
                                      : 0.1f;
    const auto central = [&](float step) {
      std::vector<float> xp = x, xm = x;
      xp[U(c)] += step;
      xm[U(c)] -= step;
      Update_Model_From_Vector(l.job, l.table, xp);
      run(nullptr);
      std::vector<float> d = l.job.Patterns[0].Ycalc;
      Update_Model_From_Vector(l.job, l.table, xm);
      run(nullptr);
      for (std::size_t k = 0; k < d.size(); ++k) d[k] = (d[k] - l.job.Patterns[0].Ycalc[k]) / (2.0f * step);
      return d;
    };
    const std::vector<float> d1 = central(h), d2 = central(0.5f * h);
    std::vector<float> num(d1.size()), col(d1.size());
    for (std::size_t k = 0; k < d1.size(); ++k) {
      num[k] = (4.0f * d2[k] - d1[k]) / 3.0f;
      col[k] = jac(static_cast<int32_t>(k), c);
    }
    const float tol = 1.0e-3f * Max_Abs(num);
    float worst = 0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < num.size(); ++k)
      if (std::fabs(col[k] - num[k]) > worst) worst = std::fabs(col[k] - num[k]), at = k;
    EXPECT_LE(worst, tol) << what << " column " << c + 1 << " (" << rc::Refinable_Parameters.Name[U(c)]
                          << ") largest " << Max_Abs(num) << ", worst at r = " << l.job.Patterns[0].X[at]
                          << ": " << col[at] << " against " << num[at];
  }
  Update_Model_From_Vector(l.job, l.table, x);
}

TEST(PdfModel, JacobianColumnsAreCentralDifferences) {
  {
    Loaded l;
    Load(l, "ni_neutron",
         {"GVARY Scalef Qdamp Qbroad", "GVARY delta1 delta2 Size", "VARY biso Ni", "GVARY cell"}, 10.0f,
         {"QMAX 26.0"});
    Expect_Columns_Are_Derivatives(l, "Ni with QMAX");
  }
  {
    Loaded l;
    Load(l, "pbso4_xray",
         {"SHARPF 0.8", "MODEL_SHARPF FACTOR ALL_DIST", "GVARY Scalef Qdamp", "GVARY Qbroad delta1 Sharpf"},
         10.0f);
    Expect_Columns_Are_Derivatives(l, "PbSO4 with sharpening");
  }
  // Atom parameters: coordinates (general and mirror-plane sites, so that
  // images of other operators and of the atom itself enter), occupancies
  // with the number density following them, U of anisotropic pairs, and,
  // with isotropic atoms, Biso through the exponent sharpening.
  {
    Loaded l;
    Load(l, "pbso4_xray", {"VARY xyz O3 S occ O1 O2", "VARY bani O3 Pb", "GVARY Scalef"}, 6.0f, {},
         {{"SRATIO", "SRATIO 1.0"}});
    Expect_Columns_Are_Derivatives(l, "PbSO4 atoms");
  }
  {
    Loaded l;
    Load(l, "pbso4_xray", {"SHARPF 0.6", "MODEL_SHARPF EXPONENT ALL_DIST", "VARY xyz O2 biso O2 S"}, 6.0f, {},
         {{"SRATIO", "SRATIO 1.0"}});
    for (auto& a : l.job.Phases[0].Atoms.Atoms) a.Thermal_Kind = "isotr";
    for (auto& a : l.job.Phases[0].Generated_Atoms.Atoms) a.Thermal_Kind = "isotr";
    Expect_Columns_Are_Derivatives(l, "PbSO4 isotropic atoms, exponent sharpening");
  }
  // An occupancy whose mean scattering weight follows it.
  {
    Loaded l;
    Load(l, "fezn_occupancy", {"GVARY Scalef", "VARY occ Zn1 xyz O1"}, 6.0f);
    Expect_Columns_Are_Derivatives(l, "FeZn occupancy");
  }
  // The cell of anisotropic atoms, also its angles (a triclinic cell).
  {
    Loaded l;
    Load(l, "pbso4_xray", {"GVARY cell Scalef"}, 6.0f, {}, {{"SRATIO", "SRATIO 1.0"}});
    Expect_Columns_Are_Derivatives(l, "PbSO4 cell");
  }
  {
    Loaded l;
    Load(
        l, "pbso4_xray", {"GVARY cell"}, 6.0f, {},
        {{"SRATIO", "SRATIO 1.0"}, {"SPGR", "SPGR P -1"}, {"CELL", "CELL 8.482 5.398 6.959 91.0 95.0 97.0"}});
    ASSERT_EQ(l.model.np, 6);
    Expect_Columns_Are_Derivatives(l, "PbSO4 triclinic cell");
  }
}

// The basic model knows no size envelope and no sharpening: with them in
// the job it gives the full model's curve without them; its Jacobian is
// its own derivative, with two patterns and two phases.
// The distinct pairs collected once for a fit give the model and the
// Jacobian of pairs collected on every call, also after the widths' terms
// have moved (the Jacobian of the merged peaks is checked against central
// differences above).
TEST(PdfModel, DistinctPairsGiveTheModelOfThePairs) {
  Loaded l;
  Load(l, "ni_neutron", {"GVARY Scalef Qdamp Qbroad delta1"});
  const job::PDF_Pattern& p = l.job.Patterns[0];
  std::vector<std::vector<pdf::Distinct_Pairs>> distinct(1, std::vector<pdf::Distinct_Pairs>(1));
  for (const float qbroad : {0.01f, 0.02f}) {
    l.job.Patterns[0].Qbroad = qbroad;
    vdl::least_squares::Matrix<float> one(p.Npts, l.model.np, 0.0f), merged(p.Npts, l.model.np, 0.0f);
    l.model.distinct = nullptr;
    const int32_t peaks = Compute_PDF_Model(l.model, &one);
    const std::vector<float> single = p.Ycalc;
    l.model.distinct = &distinct;
    EXPECT_EQ(Compute_PDF_Model(l.model, &merged), peaks);
    EXPECT_TRUE(distinct[0][0].Built);
    const float top = Max_Abs(single);
    for (int32_t j = 0; j < p.Npts; ++j) {
      ASSERT_NEAR(p.Ycalc[U(j)], single[U(j)], 1.0e-5f * top) << j;
      for (int32_t c = 0; c < l.model.np; ++c) {
        float column = 0.0f;
        for (int32_t k = 0; k < p.Npts; ++k) column = std::max(column, std::fabs(one(k, c)));
        ASSERT_NEAR(merged(j, c), one(j, c), 1.0e-5f * column) << j << " " << c;
      }
    }
  }
}

TEST(PdfModel, BasicModelIsTheModelWithoutSizeAndSharpening) {
  Loaded l;
  Load(l, "pbso4_xray", {"SHARPF 0.7", "MODEL_SHARPF FACTOR ALL_DIST"}, 8.0f);
  Compute_PDF_Model_Basic(l.model);
  const std::vector<float> basic = l.job.Patterns[0].Ycalc;
  l.job.Phases[0].Diameter = 0.0f;
  l.job.Phases[0].Sharp_On = false;
  EXPECT_GT(Compute_PDF_Model(l.model), 0);
  const std::vector<float>& full = l.job.Patterns[0].Ycalc;
  // Short of the last 1.5 angstrom, which the tails of the pairs beyond
  // Rmax + 0.5 reach only in the full model.
  const float tol = 1.0e-4f * Max_Abs(full);
  const auto& r = l.job.Patterns[0].X;
  for (std::size_t k = 0; k < full.size() && r[k] < 6.5f; ++k) ASSERT_NEAR(basic[k], full[k], tol) << k;
  Loaded n;
  Load(n, "ni_neutron", {"GVARY Scalef Qdamp Qbroad delta1 delta2 cell", "VARY biso Ni"}, 8.0f);
  Expect_Columns_Are_Derivatives(n, "basic Ni", true);
  EXPECT_EQ(Compute_PDF_Model_Basic(n.model), 0);
}

TEST(LsqConditions, ReadTheFirstKeywordOfEachLine) {
  struct Case {
    const char* block;
    int32_t max_cycles;
    float tolerance;
    const char* error;
  };
  const Case cases[] = {
      {"maxcyc 40\ntol 0.001\nend", 40, 0.001f, ""},
      {"maxfun 40 tol 0.001\nend", 40, 1.0e-5f, ""},
      {"corrmax 30\nboxp 20\ntol 0.01", 0, 0.01f, ""},
      {"end\nmaxcyc 40", 0, 1.0e-5f, ""},
      {"a\nb\nc\nd\ne\nf\nmaxcyc 40", 0, 1.0e-5f, ""},  // the seventh line is not read
      {"tolerance 1e-4", 0, 1.0e-5f, "'tol' in LSQ_CONDITIONS is not a number"},
      {"maxcyc\u00a060", 0, 1.0e-5f, "(it holds U+00A0 (a no-break space)) of 'maxcyc' in LSQ_CONDITIONS"},
      {"maxcyc many", 0, 1.0e-5f, "Line 3 of the job file"},
  };
  for (const Case& c : cases) {
    const auto lines = vdl::structure_io::Text_To_File_Lines(std::string("PATTERN_1\nLSQ_CONDITIONS\n") +
                                                             c.block);
    Lsq_Settings lsq;
    std::string message;
    EXPECT_EQ(Read_LSQ_Conditions(lines, lsq, message), std::string(c.error).empty()) << c.block;
    EXPECT_NE(message.find(c.error), std::string::npos) << c.block << ": " << message;
    if (!message.empty()) continue;
    EXPECT_EQ(lsq.Max_Cycles, c.max_cycles) << c.block;
    EXPECT_FLOAT_EQ(lsq.Tolerance, c.tolerance) << c.block;
  }
}

TEST(CellConstraints, KeepCellsInTheirSystems) {
  struct Case {
    const char* system;
    const char* setting;
    std::array<float, 3> lengths, angles;
  };
  const Case cases[] = {
      {"Cubic", "", {5.1f, 5.1f, 5.1f}, {90, 90, 90}},
      {"Tetragonal", "", {5.1f, 5.1f, 5.3f}, {90, 90, 90}},
      {"Hexagonal", "", {5.1f, 5.1f, 5.3f}, {90, 90, 120}},
      {"Trigonal", "", {5.1f, 5.1f, 5.3f}, {90, 90, 120}},
      {"Monoclinic", "b1", {5.1f, 5.2f, 5.3f}, {90, 95, 90}},
      {"Monoclinic", "c1", {5.1f, 5.2f, 5.3f}, {90, 90, 97}},
      {"Monoclinic", "", {5.1f, 5.2f, 5.3f}, {91, 95, 97}},
      {"Triclinic", "", {5.1f, 5.2f, 5.3f}, {91, 95, 97}},
  };
  for (const Case& c : cases) {
    std::array<float, 3> lengths{5.1f, 5.2f, 5.3f}, angles{91.0f, 95.0f, 97.0f};
    Constrain_Cell(c.system, c.setting, lengths, angles);
    EXPECT_EQ(lengths, c.lengths) << c.system << " " << c.setting;
    EXPECT_EQ(angles, c.angles) << c.system << " " << c.setting;
  }
}

// Started away from the model (each parameter times its factor), the fit
// returns to it. The widths of Biso, Qbroad and delta1 are nearly one
// parameter, so they are fitted in separate cases; so are the cell and
// Biso (from a cell 1% off and peaks half as wide again, the first long
// step of the search lands in another minimum).
TEST(PdfFit, ReturnsToTheModelOfTheNumpyCurve) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<float> factors;  // per refined parameter, in code order
  };
  const Case cases[] = {
      {{"GVARY Scalef Qdamp", "VARY biso Ni"}, {0.8f, 1.2f, 1.5f}},
      {{"GVARY Scalef Qdamp", "GVARY cell"}, {0.8f, 1.2f, 1.01f}},
      {{"GVARY Scalef Qdamp Qbroad", "GVARY delta1"}, {0.8f, 1.2f, 1.5f, 0.9f}},
  };
  for (const Case& c : cases) {
    Loaded l;
    Load(l, "ni_neutron", c.lines);
    ASSERT_EQ(l.model.np, static_cast<int32_t>(c.factors.size()));
    std::vector<float> model(c.factors.size());
    for (std::size_t k = 0; k < model.size(); ++k) {
      model[k] = rc::Refinable_Parameters.Value[k];
      rc::Refinable_Parameters.Value[k] *= c.factors[k];
    }
    Fit_Result result;
    std::string message;
    ASSERT_TRUE(Refine_PDF(l.model, l.table, 200, 1.0e-6f, result, message)) << message;
    for (std::size_t k = 0; k < model.size(); ++k)
      EXPECT_NEAR(result.x[k], model[k], 1.0e-3f * model[k])
          << c.lines[0] << ": " << rc::Refinable_Parameters.Name[k] << " " << result.message;
    EXPECT_LT(result.chi2, 1.0e-2f) << result.message;
  }
}

// A site of occupancy 0.7 (Zn, with the U_ij of its neighbours O1 and O2
// among Fe and Ti in a triclinic cell): at the values of the numpy curve
// the model is that curve, and the occupancy refined from either side of
// it returns to 0.7, the mean scattering weight and the number density
// following it.
TEST(PdfFit, ReturnsAnOccupancyFromEitherSide) {
  const std::string zn = "ATOM  Zn1  Zn  0.48000 0.52000 0.47000  0.5000  ";
  for (const char* start : {"0.7000", "0.6000", "0.8000"}) {
    Loaded l;
    Load(l, "fezn_occupancy", {"GVARY Scalef", "VARY occ Zn1"}, 0.0f, {}, {{zn, zn + start}});
    ASSERT_EQ(l.model.np, 2);
    const std::size_t occ = rc::Refinable_Parameters.Name[0].rfind("Occ", 0) == 0 ? 0 : 1;
    ASSERT_NEAR(rc::Refinable_Parameters.Value[occ], std::stof(start), 1.0e-6f)
        << rc::Refinable_Parameters.Name[occ];
    if (std::string(start) == "0.7000") {
      Compute_PDF_Model(l.model);
      const job::PDF_Pattern& p = l.job.Patterns[0];
      float diff = 0.0f;
      for (std::size_t k = 0; k < p.Yobs.size(); ++k)
        diff = std::max(diff, std::fabs(p.Ycalc[k] - p.Yobs[k]));
      EXPECT_LT(diff, 1.0e-5f * Max_Abs(p.Yobs));
      continue;
    }
    Fit_Result result;
    std::string message;
    ASSERT_TRUE(Refine_PDF(l.model, l.table, 200, 1.0e-6f, result, message)) << message;
    EXPECT_NEAR(result.x[occ], 0.7f, 1.0e-4f) << "from " << start << ": " << result.message;
    EXPECT_NEAR(result.x[1 - occ], 1.0f, 1.0e-4f) << "from " << start;
    EXPECT_LT(result.chi2, 1.0e-4f) << "from " << start << ": " << result.message;
  }
}

// The free minimum lies twice the start away (the scale of the numpy
// curve from half of it): a box of 20 % stops every refined value at its
// wall, in the result, the refined vector and the model alike; a box that
// holds the minimum leaves the fit free.
TEST(PdfFit, BoxKeepsEveryValueWithinItsWalls) {
  struct Case {
    float percent;
    bool at_wall;
  };
  for (const Case c : {Case{20.0f, true}, Case{150.0f, false}}) {
    Loaded l;
    Load(l, "ni_neutron", {"GVARY Scalef Qdamp"});
    ASSERT_EQ(l.model.np, 2);
    const std::vector<float> model = {rc::Refinable_Parameters.Value[0], rc::Refinable_Parameters.Value[1]};
    rc::Refinable_Parameters.Value[0] *= 0.5f;
    const std::vector<float> start = {rc::Refinable_Parameters.Value[0], rc::Refinable_Parameters.Value[1]};
    Fit_Result result;
    std::string message;
    ASSERT_TRUE(Refine_PDF(l.model, l.table, 200, 1.0e-6f, result, message, c.percent)) << message;
    for (std::size_t k = 0; k < 2; ++k) {
      const float half = 0.01f * c.percent * std::fabs(start[k]);
      EXPECT_LE(result.x[k], start[k] + half) << c.percent << " " << k;
      EXPECT_GE(result.x[k], start[k] - half) << c.percent << " " << k;
      EXPECT_EQ(rc::Refinable_Parameters.Value[k], result.x[k]);
    }
    EXPECT_EQ(l.job.Patterns[0].Scale, result.x[0]);
    if (c.at_wall)
      EXPECT_EQ(result.x[0], start[0] + 0.01f * c.percent * start[0]);
    else
      EXPECT_NEAR(result.x[0], model[0], 1.0e-3f * model[0]);
  }
}

// Every trial that lowers Chi2 is reported as the next iteration; a trial
// that does not is undone without a report, and the fit still ends at the
// model.
TEST(PdfFit, ReportsEveryIterationThatLowersChi2) {
  for (const float start : {1.0e35f, 0.0f}) {
    Loaded l;
    Load(l, "ni_neutron", {"GVARY Scalef Qdamp"});
    const float scale = rc::Refinable_Parameters.Value[0];
    rc::Refinable_Parameters.Value[0] *= 0.8f;
    rc::Refinable_Parameters.Value[1] *= 1.2f;
    Best_Chi2 = start;
    vdl::messages::Start_Recording();
    Fit_Result result;
    std::string message;
    ASSERT_TRUE(Refine_PDF(l.model, l.table, 200, 1.0e-6f, result, message)) << message;
    std::vector<float> chi2;
    for (const std::string& line : vdl::messages::Recorded_Lines()) {
      if (line.rfind("    Iteration: ", 0) != 0) continue;
      EXPECT_EQ(line.substr(15 + 3, 35), "  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|): ") << line;
      EXPECT_EQ(std::stoi(line.substr(15, 3)), static_cast<int>(chi2.size()) + 1) << line;
      chi2.push_back(std::stof(line.substr(line.find("Chi2=") + 5)));
    }
    EXPECT_NEAR(result.x[0], scale, 1.0e-3f * scale);
    if (start == 0.0f) {
      EXPECT_TRUE(chi2.empty());
      continue;
    }
    ASSERT_GE(chi2.size(), 2u);
    // Strictly lower each time, within the four digits written.
    for (std::size_t k = 1; k < chi2.size(); ++k) EXPECT_LE(chi2[k], chi2[k - 1]);
    EXPECT_LT(chi2.back(), chi2.front());
    EXPECT_NEAR(Best_Chi2, result.chi2, 1.0e-3f * result.chi2 + 1.0e-12f);
  }
  Best_Chi2 = 1.0e35f;
}

// The refined job of l written to the scratch folder and read back.
job::Job_State Written_And_Read(const Loaded& l, const std::string& name) {
  std::string message;
  const std::string path = fixture::Scratch_Dir() + "/" + name;
  job::Job_State back;
  EXPECT_TRUE(Write_Refined_Job(l.job, l.table, path + ".vdf", 1.0f, message)) << message;
  EXPECT_TRUE(job::Read_Pdf_Job_File(path, back, message, 99)) << message;
  return back;
}

// The leading parameters times their factors, the coordinates after them
// moved 0.05 angstrom each (alternately up and down), then fitted: every
// value returns to the model within 1e-3 relative.
void Fit_Back_From_Moved_Atoms(Loaded& l, const std::vector<float>& factors) {
  const auto& len = l.job.Phases[0].Cell.Cell_Lengths;
  const int32_t np = l.model.np;
  std::vector<float> model(U(np));
  for (int32_t k = 0; k < np; ++k) {
    const std::string& name = rc::Refinable_Parameters.Name[U(k)];
    float& v = rc::Refinable_Parameters.Value[U(k)];
    model[U(k)] = v;
    if (U(k) < factors.size())
      v *= factors[U(k)];
    else
      v += (k % 2 == 0 ? 0.05f : -0.05f) / len[std::string("XYZ").find(name[0])];
  }
  Fit_Result result;
  std::string message;
  ASSERT_TRUE(Refine_PDF(l.model, l.table, 200, 1.0e-6f, result, message)) << message;
  for (int32_t k = 0; k < np; ++k)
    EXPECT_NEAR(result.x[U(k)], model[U(k)], 1.0e-3f * std::fabs(model[U(k)]))
        << rc::Refinable_Parameters.Name[U(k)] << " " << result.message;
}

// PbSO4 from scale 0.8, Qdamp + 20 % and the coordinates of S and O3
// moved 0.05 angstrom each, back to the numpy curve's model.
TEST(PdfFit, ReturnsPbso4AtomsToTheirPositions) {
  Loaded l;
  Load(l, "pbso4_xray", {"GVARY Scalef Qdamp", "VARY xyz S O3"}, 10.0f);
  ASSERT_EQ(l.model.np, 7);
  Fit_Back_From_Moved_Atoms(l, {0.8f, 1.2f});
  // The refined job holds the refined coordinates.
  const job::Job_State back = Written_And_Read(l, "pbso4_atoms_refined");
  ASSERT_EQ(back.Phases.size(), 1u);
  for (std::size_t a = 0; a < back.Phases[0].Atoms.Atoms.size(); ++a)
    for (std::size_t m = 0; m < 3; ++m)
      EXPECT_NEAR(back.Phases[0].Atoms.Atoms[a].Coords[m], l.job.Phases[0].Atoms.Atoms[a].Coords[m], 1.0e-6f)
          << a << " " << m;
}

// The same with the cell 1 % long as well: the cell columns of
// anisotropic pairs lead back too.
TEST(PdfFit, ReturnsPbso4CellAndAtoms) {
  Loaded l;
  Load(l, "pbso4_xray", {"GVARY Scalef Qdamp cell", "VARY xyz S O3"}, 10.0f);
  ASSERT_EQ(l.model.np, 10);
  ASSERT_EQ(rc::Refinable_Parameters.Name[2].rfind("Cell", 0), 0u);
  Fit_Back_From_Moved_Atoms(l, {0.8f, 1.2f, 1.01f, 1.01f, 1.01f});
}

// Displacements a fifth too large (U of Pb and S; the occupancy of O2 a
// tenth too small) return as well.
TEST(PdfFit, ReturnsPbso4DisplacementsAndOccupancy) {
  Loaded l;
  Load(l, "pbso4_xray", {"GVARY Scalef", "VARY bani Pb S occ O2"}, 10.0f);
  ASSERT_EQ(l.model.np, 10);
  std::vector<float> factors(10, 1.2f);
  factors[0] = 0.8f;
  factors[9] = 0.9f;
  Fit_Back_From_Moved_Atoms(l, factors);
}

// The restraint lines of the cctbx/numpy fixture (targets off by 0.1 from
// the expected values, sigma 0.01), the images' operators found in the
// phase's group by rotation and translation modulo the lattice; the
// expected values in order.
std::string Sym_Code_Of(const job::PDF_Phase& ph, std::istringstream& in) {
  std::string label;
  std::array<int32_t, 9> r{};
  std::array<float, 3> t{};
  std::array<int32_t, 3> shift{};
  in >> label;
  for (int32_t& v : r) in >> v;
  for (float& v : t) in >> v;
  for (int32_t& v : shift) in >> v;
  for (std::size_t n = 0; n < ph.Group.Operators.size(); ++n) {
    const auto& op = ph.Group.Operators[n];
    bool same = true;
    std::array<int32_t, 3> lattice{};
    for (std::size_t a = 0; a < 3; ++a) {
      for (std::size_t b = 0; b < 3; ++b) same = same && op.Rotation[a][b] == r[3 * a + b];
      const float d = t[a] - op.Translation[a];
      lattice[a] = static_cast<int32_t>(std::lround(d)) + shift[a];
      same = same && std::fabs(d - std::round(d)) < 1.0e-4f;
    }
    if (!same) continue;
    std::string code = label + "_" + std::to_string(n + 1) + ".";
    for (const int32_t v : lattice) code += std::to_string(5 + v);
    return code;
  }
  ADD_FAILURE() << "no operator of the group for " << label;
  return label;
}

void Set_Fixture_Restraints(job::PDF_Phase& ph, float offset, std::vector<float>& expected) {
  std::ifstream in(QS_TEST_DATA "/pbso4_restraints.txt");
  std::string line, text;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string kind, first;
    s >> kind >> first;
    const std::string second = Sym_Code_Of(ph, s);
    const std::string third = kind == "A" ? Sym_Code_Of(ph, s) : "";
    float value = 0.0f;
    s >> value;
    expected.push_back(value);
    text += std::string(kind == "D" ? "DFIX " : "AFIX ") + std::to_string(value + offset) +
            (kind == "D" ? " 0.01 " : " 0.5 ") + first + " " + second + " " + third + "\n";
  }
  ph.Restraints_On = true;
  ph.Restraint_File = "pbso4.rst";
  ph.Restraint_Lines = vdl::structure_io::Text_To_File_Lines(text);
}

TEST(Restraints, GeometryOfTheSymmetryImages) {
  Loaded l;
  Load(l, "pbso4_xray", {"VARY xyz S O1 O2 O3 Pb"}, 6.0f);
  job::PDF_Phase& ph = l.job.Phases[0];
  std::vector<float> expected;
  Set_Fixture_Restraints(ph, 0.1f, expected);
  std::vector<Phase_Restraints> restraints;
  std::string message;
  ASSERT_TRUE(Read_Restraints(l.job, restraints, message)) << message;
  ASSERT_EQ(restraints[0].Distances.size(), 6u);
  ASSERT_EQ(restraints[0].Angles.size(), 4u);
  std::vector<float> fvec(U(Restraint_Rows(restraints)));
  Restraint_Residuals(l.job, restraints, fvec);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR(restraints[0].Distances[k].Calc, expected[k], 1.0e-4f) << k;
    EXPECT_NEAR(fvec[k], 10.0f, 1.0e-2f) << k;
  }
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_NEAR(restraints[0].Angles[k].Calc, expected[6 + k], 2.0e-3f) << k;
  // The rows against central differences of the residuals.
  const int32_t np = l.model.np;
  std::vector<float> x(U(np));
  for (int32_t k = 0; k < np; ++k) x[U(k)] = rc::Refinable_Parameters.Value[U(k)];
  vdl::least_squares::Matrix<float> jac(static_cast<int32_t>(fvec.size()), np, 1.0f);
  Restraint_Jacobian(l.job, restraints, jac, 0);
  for (int32_t c = 0; c < np; ++c) {
    // Steps of about 0.02 angstrom: single-precision distances over sigmas
    // of 0.01 leave noise in smaller ones.
    const float h = 3.0e-3f;
    std::vector<float> plus(fvec.size()), minus(fvec.size()), xp = x, xm = x;
    xp[U(c)] += h;
    xm[U(c)] -= h;
    Update_Model_From_Vector(l.job, l.table, xp);
    Restraint_Residuals(l.job, restraints, plus);
    Update_Model_From_Vector(l.job, l.table, xm);
    Restraint_Residuals(l.job, restraints, minus);
    for (std::size_t k = 0; k < fvec.size(); ++k) {
      const float num = (plus[k] - minus[k]) / (2.0f * h);
      EXPECT_NEAR(jac(static_cast<int32_t>(k), c), num, 2.0e-3f * std::max(1.0f, std::fabs(num)))
          << "row " << k << " " << rc::Refinable_Parameters.Name[U(c)];
    }
  }
  // Refused: an operator the group does not have, an unknown atom.
  for (const char* bad : {"DFIX 1.5 0.01 S O1_9.555", "AFIX 109 0.5 S O1 O9"}) {
    ph.Restraint_Lines = vdl::structure_io::Text_To_File_Lines(std::string("! restraints\n") + bad);
    EXPECT_FALSE(Read_Restraints(l.job, restraints, message)) << bad;
    EXPECT_NE(message.find("Line 2 of the restraint file pbso4.rst"), std::string::npos) << message;
  }
}

// PbSO4's atoms moved as above return also under restraints at the model's
// own geometry.
TEST(PdfFit, ReturnsPbso4AtomsUnderRestraints) {
  Loaded l;
  Load(l, "pbso4_xray", {"GVARY Scalef", "VARY xyz S O3"}, 8.0f);
  std::vector<float> expected;
  Set_Fixture_Restraints(l.job.Phases[0], 0.0f, expected);
  std::vector<Phase_Restraints> restraints;
  std::string message;
  ASSERT_TRUE(Read_Restraints(l.job, restraints, message)) << message;
  l.model.restraints = &restraints;
  Fit_Back_From_Moved_Atoms(l, {0.8f});
  for (const auto& r : restraints[0].Distances) EXPECT_NEAR(r.Calc, r.Obs, 1.0e-3f);
}

TEST(PdfFit, RefusesWhatCannotBeFitted) {
  struct Case {
    std::vector<std::string> extra;
    int what;  // 0 sigma zero, 1 too few points, 2 label unknown, 3 atom VARY
    const char* message;
  };
  const Case cases[] = {
      {{"GVARY Scalef"}, 0, "standard deviation of point 1"},
      {{"GVARY Scalef"}, 1, "more rows than parameters"},
  };
  for (const Case& c : cases) {
    Loaded l;
    Load(l, "ni_neutron", c.extra);
    job::PDF_Pattern& p = l.job.Patterns[0];
    if (c.what == 0) p.Sigma[0] = 0.0f;
    if (c.what == 1) {
      job::Allocate_PDF_Pattern(p, 1);
      p.X[0] = 2.5f;
      p.Yobs[0] = 1.0f;
      p.Sigma[0] = 1.0f;
    }
    Fit_Result result;
    std::string message;
    EXPECT_FALSE(Refine_PDF(l.model, l.table, 50, 1.0e-5f, result, message));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // 50 GVARY lines are read (GFIX and VARY lines do not count), the 51st
  // stops the run.
  for (const int32_t count : {50, 51}) {
    Loaded l;
    Load(l, "ni_neutron");
    std::vector<std::string> lines(static_cast<std::size_t>(count), "GVARY Scalef");
    lines.insert(lines.end(), 5, "GFIX Qdamp");
    // A VARY line stands once: a second one of the same parameters is refused.
    lines.emplace_back("VARY biso Ni");
    l.job.Job_Lines.Lines.insert(l.job.Job_Lines.Lines.end(), lines.begin(), lines.end());
    l.job.Job_Lines.N_Lines = static_cast<int32_t>(l.job.Job_Lines.Lines.size());
    std::string message;
    int32_t np = 0;
    Instruction_Lines read;
    EXPECT_EQ(Set_Refinement_Parameters(l.job, l.table, np, message, &read), count == 50) << message;
    if (count == 50) {
      EXPECT_EQ(read.Gvary.size(), 50u);
      EXPECT_EQ(read.Vary.size(), 1u);
      EXPECT_EQ(read.Gvary[0], "gvary scalef");
    } else {
      EXPECT_EQ(message, "ERROR! Too many (>50) GVARY lines! ");
    }
  }
  // Refinement directives that are refused.
  for (const auto& [line, text] : {std::pair<const char*, const char*>{"GVARY Wrong_label", "not found"},
                                   {"VARY occ Ni", "the first atom of phase 1"}}) {
    Loaded l;
    vdl::messages::Start_Recording();
    std::ifstream in(Data + "/ni_neutron.vdf");
    std::stringstream all;
    all << in.rdbuf();
    const std::string path = fixture::Scratch_Dir() + "/ni_refused";
    std::ofstream(path + ".vdf") << all.str() << line << "\n";
    std::string message;
    ASSERT_TRUE(job::Read_Pdf_Job_File(path, l.job, message, 99)) << message;
    int32_t np = 0;
    EXPECT_FALSE(Set_Refinement_Parameters(l.job, l.table, np, message)) << line;
    EXPECT_NE(message.find(text), std::string::npos) << line << ": " << message;
  }
}

// The parameter names with their hyphens in any case, with or without the
// block number, and the underscore forms of older job files.
TEST(RefinementParameters, CellNamesWithHyphensAndUnderscores) {
  struct Case {
    const char* line;
    int32_t entry;
  };
  const Case cases[] = {{"GVARY Cell-a", E_Cell_A},
                        {"GVARY CELL-A", E_Cell_A},
                        {"GVARY Cell-a_01", E_Cell_A},
                        {"GVARY Cell_a", E_Cell_A},
                        {"gvary cell_a_01", E_Cell_A},
                        {"GVARY Cell-b", E_Cell_A + 1},
                        {"GVARY Cell-alpha", E_Cell_Alpha},
                        {"GVARY Cell_gamma_01", E_Cell_Alpha + 2},
                        {"GVARY Cell-beta 80 100", E_Cell_Alpha + 1},
                        {"GVARY xfract", E_Xfract}};
  for (const Case& c : cases) {
    Loaded l;
    Load(l, "ni_neutron", {c.line});
    const auto& t = l.table.NonAtomic_Params;
    EXPECT_EQ(l.model.np, 1) << c.line;
    for (std::size_t i = 0; i < t.size(); ++i)
      EXPECT_EQ(t[i].Par_Code, i == U(Phase_Index(l.job, 0, c.entry)) ? 1 : 0)
          << c.line << " " << t[i].Par_Name;
  }
  Loaded l;
  Load(l, "ni_neutron");
  EXPECT_EQ(l.table.NonAtomic_Params[U(Phase_Index(l.job, 0, E_Cell_Alpha))].Par_Name, "Cell-alpha_01");
  EXPECT_EQ(l.table.NonAtomic_Params[U(Phase_Index(l.job, 0, E_Xfract))].Par_Name, "xfract_01");
}

// The conditions block of the listing and the instructions read.
TEST(RefinementParameters, ConditionsListing) {
  Loaded l;
  Load(l, "ni_neutron", {"GVARY Scalef", "VARY biso Ni", "LSQ_CONDITIONS", "boxp 20", "corrmax 30", "end"});
  Lsq_Settings lsq;
  std::string message;
  ASSERT_TRUE(Read_LSQ_Conditions(l.job.Job_Lines, lsq, message)) << message;
  Instruction_Lines read;
  ASSERT_TRUE(Set_Refinement_Parameters(l.job, l.table, l.model.np, message, &read)) << message;
  const std::string path = fixture::Scratch_Dir() + "/conditions.out";
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(41, path, o), records::Ok);
  Write_Refinement_Conditions(41, l.job, l.table, lsq, l.model.np, 30, read);
  records::Close(41);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 12u);
  const std::vector<std::string> head = {
      "",
      " => CONDITIONS of refinement:",
      "      Number of free parameters:   2",
      "      Output correlations higher than   30%",
      "      Tolerance for convergence:  0.10000E-04",
      "      Number of cycles/function evaluations:     30",
      "      Box constraints applied for a percentage +/-  20.0 of the initial values",
      "",
      " => GVARY instructions read (Non-atomic parameters):   1",
      "       gvary scalef"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), head);
  EXPECT_NE(std::find(lines.begin(), lines.end(), " => VARY instructions read (Atomic parameters):   1"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "       vary biso ni"), lines.end());
  for (const auto& [box, on] :
       {std::pair<const char*, bool>{"boxp 300", false}, {"boxp 0", false}, {"boxp 299.9", true}}) {
    const auto block = vdl::structure_io::Text_To_File_Lines(std::string("LSQ_CONDITIONS\n") + box);
    ASSERT_TRUE(Read_LSQ_Conditions(block, lsq, message)) << box;
    EXPECT_EQ(lsq.Box_Constrained, on) << box;
    EXPECT_TRUE(lsq.Found);
  }
}

// A code shared by later entries leaves them not free; code 0 is never
// free; atoms are compared within their groups only.
TEST(ParameterStatus, FirstOfEachCodeIsFree) {
  Loaded l;
  Load(l, "ni_neutron", {"GVARY cell Scalef", "VARY biso Ni"});
  const Parameter_Status status = Free_Parameters(l.job, l.table);
  const auto& t = l.table.NonAtomic_Params;
  const auto entry = [&](int32_t e) { return U(Phase_Index(l.job, 0, e)); };
  EXPECT_TRUE(status.NonAtomic_Free[0]);   // Scalef_01
  EXPECT_FALSE(status.NonAtomic_Free[1]);  // Qdamp_01, code 0
  EXPECT_EQ(t[entry(E_Cell_A)].Par_Code, t[entry(E_Cell_A + 1)].Par_Code);
  EXPECT_TRUE(status.NonAtomic_Free[entry(E_Cell_A)]);
  EXPECT_FALSE(status.NonAtomic_Free[entry(E_Cell_A + 1)]);
  EXPECT_FALSE(status.NonAtomic_Free[entry(E_Cell_A + 2)]);
  const Atom_Flags ni = status.Atom_Free[0][0];
  EXPECT_FALSE(ni[0]);  // Occ
  EXPECT_TRUE(ni[1]);   // Biso, although its code may equal a table code
  const std::vector<std::string> lines = Parameter_Status_Lines(l.job, l.table, status);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[2], " LIST OF ALL PARAMETERS OF THE MODEL TOGETHER WITH CODES AND FREE STATUS");
  // (i5, 3x a20, g14.5, i5, f10.4, l7); the cell took code 1.
  EXPECT_EQ(lines[6], "    1   Scalef_01               1.0000        2    1.0000      T");
  EXPECT_EQ(lines[7].substr(0, 28), "    2   Qdamp_01            ");
  EXPECT_EQ(lines[7].substr(42), "    0    0.0000      F");
  const auto sharp = std::find(lines.begin(), lines.end(),
                               " => Model and type of Sharpening: Factor  Intra_Dist");
  EXPECT_NE(sharp, lines.end());
  const auto phase = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& s) { return s.rfind(" => PHASE #001  ", 0) == 0; });
  ASSERT_NE(phase, lines.end());
  ASSERT_LT(phase + 5, lines.end());
  EXPECT_EQ(phase[3].substr(0, 31), "    1  Ni                  Ni  ");
  EXPECT_EQ(phase[4].substr(30, 60), "           0           0           0           3           0");
  EXPECT_EQ(phase[5].substr(30, 60), "           F           F           F           T           F");
}

// The whole listing of PbSO4 with atom codes (VARY xyz O3 S occ O1 O2,
// VARY bani Pb, GVARY cell Scalef) against its golden file, which was
// checked line by line against the listing's formats: the fixed y of S on
// its mirror, the codes 0 and the free flags per group.
TEST(ParameterStatus, ListingOfPbso4IsTheGolden) {
  Loaded l;
  Load(l, "pbso4_xray", {"VARY xyz O3 S occ O1 O2", "VARY bani Pb", "GVARY cell Scalef"}, 6.0f);
  const std::vector<std::string> lines = Parameter_Status_Lines(l.job, l.table,
                                                                Free_Parameters(l.job, l.table));
  fixture::Expect_Golden_Listing(lines, QS_TEST_DATA "/pbso4_status.txt");
}

// The refined job reads back to the refined values within the precision
// their deviations give them (five decimals without one).
TEST(RefinedJob, ReadsBackToTheRefinedValues) {
  Loaded l;
  Load(l, "ni_neutron", {"GVARY cell"});
  std::string message;
  {
    std::vector<float> x(U(l.model.np), 0.0f);
    x[0] = 3.6012345f;
    Update_Model_From_Vector(l.job, l.table, x);
    const job::Job_State back = Written_And_Read(l, "ni_cell_refined");
    ASSERT_EQ(back.Phases.size(), 1u);
    for (std::size_t m = 0; m < 3; ++m) {
      EXPECT_NEAR(back.Phases[0].Cell.Cell_Lengths[m], x[0], 5.0e-6f);
      EXPECT_FLOAT_EQ(back.Phases[0].Cell.Cell_Angles[m], 90.0f);
    }
  }
  l = Loaded();
  Load(l, "pbso4_xray", {"SHARPF 0.8", "GVARY Sharpf delta1", "VARY biso Pb"}, 0.0f,
       {"GVARY Scalef Qdamp Qbroad"});
  ASSERT_EQ(l.model.np, 6);
  const std::vector<float> x = {1.2345678f, 123456789.0f, 0.0123456f, 0.7654321f, 0.4321f, 1.2345f};
  const std::vector<float> sx = {0.0012f, 5.0f, 0.0f, 0.25f, 0.001f, 0.02f};
  Update_Model_From_Vector(l.job, l.table, x, sx);
  const std::string path = fixture::Scratch_Dir() + "/pbso4_refined";
  ASSERT_TRUE(Write_Refined_Job(l.job, l.table, path + ".vdf", 2.5f, message)) << message;
  job::Job_State back;
  ASSERT_TRUE(job::Read_Pdf_Job_File(path, back, message, 99)) << message;
  const job::PDF_Pattern& p = back.Patterns[0];
  const job::PDF_Phase& ph = back.Phases[0];
  const auto near = [](float got, float want, float sigma) {
    return std::fabs(got - want) <= std::max(0.5f * sigma, 5.0e-6f * std::max(1.0f, std::fabs(want)));
  };
  EXPECT_TRUE(near(p.Scale, x[0], sx[0])) << p.Scale;
  EXPECT_NEAR(p.Sig_Scale, sx[0], 1.0e-7f);
  EXPECT_TRUE(near(p.Qdamp, x[1], sx[1])) << p.Qdamp;
  EXPECT_TRUE(near(p.Qbroad, x[2], sx[2])) << p.Qbroad;
  EXPECT_EQ(p.Sig_Qbroad, 0.0f);
  EXPECT_TRUE(near(ph.Sharpf, x[3], sx[3])) << ph.Sharpf;
  EXPECT_NEAR(ph.Sig_Sharpf, 0.25f, 1.0e-6f);  // 0.7654321(2500000)
  EXPECT_TRUE(near(ph.Delta1, x[4], sx[4])) << ph.Delta1;
  EXPECT_NEAR(ph.Delta2, l.job.Phases[0].Delta2, 5.0e-6f);
  ASSERT_EQ(ph.Atoms.Atoms.size(), l.job.Phases[0].Atoms.Atoms.size());
  for (std::size_t a = 1; a < ph.Atoms.Atoms.size(); ++a)
    EXPECT_NEAR(ph.Atoms.Atoms[a].Biso, l.job.Phases[0].Atoms.Atoms[a].Biso, 5.0e-6f) << a;
  EXPECT_TRUE(near(ph.Atoms.Atoms[0].Biso, x[5], sx[5])) << ph.Atoms.Atoms[0].Biso;
  EXPECT_EQ(Refined_Job_Name("ni"), "ni_new.vdf");
  // Refined occupancies and displacements read back, in a job whose
  // occupancies the reader scales (the first atom's given as 2).
  l = Loaded();
  Load(l, "pbso4_xray", {"VARY occ O2 bani O3"}, 0.0f, {},
       {{"ATOM  Pb", "ATOM  Pb  Pb  0.18790 0.25000 0.16710  1.4000  2.0"}});
  ASSERT_NE(l.job.Phases[0].Occ_Scale, 1.0f);
  std::vector<float> xa(U(l.model.np));
  for (int32_t k = 0; k < l.model.np; ++k) xa[U(k)] = 0.9f * rc::Refinable_Parameters.Value[U(k)];
  Update_Model_From_Vector(l.job, l.table, xa);
  const job::Job_State again = Written_And_Read(l, "pbso4_atoms");
  ASSERT_EQ(again.Phases.size(), 1u);
  for (std::size_t a = 0; a < again.Phases[0].Atoms.Atoms.size(); ++a) {
    const auto& got = again.Phases[0].Atoms.Atoms[a];
    const auto& want = l.job.Phases[0].Atoms.Atoms[a];
    EXPECT_NEAR(got.Occ, want.Occ, 1.0e-5f) << a;
    for (std::size_t m = 0; m < 6; ++m) EXPECT_NEAR(got.U[m], want.U[m], 5.0e-6f) << a << " " << m;
  }
  EXPECT_EQ(Refined_Job_Name("ni_new"), "ni_new.vdf");
}

// The layout: the header, each pattern with its plain values (NO_WRITE_SIGMA),
// each phase with its structure and keywords, the rest in the fit block;
// GVARY lines keep the names of their own kind of block, the others going
// to the block of the other kind with the same number; "!" lines go, "#"
// lines stay in their block. The job reads back with the same codes.
TEST(RefinedJob, LayoutOfTheBlocks) {
  Loaded l;
  Load(l, "pbso4_xray",
       {"GVARY qdamp Cell-a 8 9", "! a note", "# kept", "LSQ_CONDITIONS", "maxcyc 30", "end"}, 0.0f,
       {"NO_WRITE_SIGMA", "GVARY Scalef Size", "MODIF 0.9 10 0", "GVARY cell"});
  const std::vector<std::string> lines = Refined_Job_Lines(l.job, std::nullopt, "01.02.2026 at 03:04");
  const std::vector<std::string> head = {"! Automatic vdf file with refined parameters",
                                         "! Created on 01.02.2026 at 03:04",
                                         "",
                                         "! Patterns and general info block",
                                         "",
                                         "PATTERN_01    1.00",
                                         "NO_WRITE_SIGMA",
                                         "gvary scalef",
                                         "MODIF 0.9 10 0",
                                         "TITLE  PbSO4",
                                         "JOBTYPE  X-rays",
                                         "PDF_RANGE    1.00  0.01 15.00",
                                         "SCALE_FACTOR      1.00000",
                                         "DAMP      0.04000",
                                         "BROAD      0.02000",
                                         "gvary qdamp",
                                         "",
                                         "",
                                         "! Phases info block",
                                         "",
                                         "PHASE_01       1.00000",
                                         Structure_Marker(0),
                                         "gvary size",
                                         "gvary cell",
                                         "DELTAS      0.50000     0.30000",
                                         "RCUT  3.000",
                                         "SRATIO  0.800",
                                         "SPHSIZE     5    40.00000",
                                         "gvary cell-a 8 9",
                                         "# kept",
                                         "",
                                         "",
                                         "! Fit info block",
                                         "",
                                         "LSQ_CONDITIONS",
                                         "maxcyc 30",
                                         "end"};
  EXPECT_EQ(lines, head);
  const job::Job_State back = Written_And_Read(l, "pbso4_layout");
  rc::NonAtomic_List table;
  int32_t np = 0;
  std::string message;
  job::Job_State again = back;
  ASSERT_TRUE(Set_Refinement_Parameters(again, table, np, message)) << message;
  EXPECT_EQ(np, l.model.np);
  for (std::size_t i = 0; i < table.NonAtomic_Params.size(); ++i)
    EXPECT_EQ(table.NonAtomic_Params[i].Par_Code != 0, l.table.NonAtomic_Params[i].Par_Code != 0)
        << table.NonAtomic_Params[i].Par_Name;
  EXPECT_FLOAT_EQ(back.Patterns[0].Modif[0], 0.9f);
  EXPECT_TRUE(back.No_Write_Sigma);
}

// A fit of the scale, damping, broadening and both deltas back to the
// numpy curve: the refined job holds every value as the fit left it (the
// deltas' deviations, many times their values, take none of their digits)
// and its own model is the fitted curve (the rounded job of the deviations'
// digits was 4 % of the curve away).
TEST(RefinedJob, HoldsTheValuesOfTheFit) {
  Loaded l;
  Load(l, "ni_neutron", {"GVARY Scalef Qdamp Qbroad", "GVARY delta1 delta2"}, 8.0f);
  ASSERT_EQ(l.model.np, 5);
  const std::vector<float> factors = {0.8f, 1.2f, 1.5f, 0.9f};
  for (std::size_t k = 0; k < factors.size(); ++k) rc::Refinable_Parameters.Value[k] *= factors[k];
  rc::Refinable_Parameters.Value[4] = 0.3f;
  Fit_Result result;
  std::string message;
  ASSERT_TRUE(Refine_PDF(l.model, l.table, 200, 1.0e-6f, result, message)) << message;
  Compute_PDF_Model(l.model);
  const std::vector<float> fitted = l.job.Patterns[0].Ycalc;
  job::Job_State back = Written_And_Read(l, "ni_fit_kept");
  const job::PDF_Pattern& p = l.job.Patterns[0];
  const job::PDF_Phase& ph = l.job.Phases[0];
  // As the reader sums the digits: within a few units of the float's last
  // bit.
  const auto same = [](float got, float want) { return std::fabs(got - want) <= 1.0e-6f * std::fabs(want); };
  EXPECT_TRUE(same(back.Patterns[0].Scale, p.Scale)) << back.Patterns[0].Scale;
  EXPECT_TRUE(same(back.Patterns[0].Qdamp, p.Qdamp)) << back.Patterns[0].Qdamp;
  EXPECT_TRUE(same(back.Patterns[0].Qbroad, p.Qbroad)) << back.Patterns[0].Qbroad;
  EXPECT_TRUE(same(back.Phases[0].Delta1, ph.Delta1)) << back.Phases[0].Delta1;
  EXPECT_TRUE(same(back.Phases[0].Delta2, ph.Delta2)) << back.Phases[0].Delta2;
  EXPECT_NEAR(back.Phases[0].Sig_Delta1, ph.Sig_Delta1, 1.0e-3f * ph.Sig_Delta1);
  EXPECT_NEAR(back.Patterns[0].Sig_Qbroad, p.Sig_Qbroad, 1.0e-3f * p.Sig_Qbroad);
  std::vector<std::vector<pdf::Pair_Kinds>> kinds;
  ASSERT_TRUE(pdf::Set_Pair_Kinds(back, kinds, message)) << message;
  job::PDF_Pattern& q = back.Patterns[0];
  q.Rmax = p.Rmax;
  job::Allocate_PDF_Pattern(q, p.Npts);
  for (int32_t k = 0; k < q.Npts; ++k) q.X[U(k)] = p.X[U(k)];
  Model again;
  again.job = &back;
  again.kinds = &kinds;
  Compute_PDF_Model(again);
  float diff = 0.0f;
  for (std::size_t k = 0; k < fitted.size(); ++k) diff = std::max(diff, std::fabs(q.Ycalc[k] - fitted[k]));
  EXPECT_LT(diff, 1.0e-6f * Max_Abs(fitted));
}

}  // namespace
}  // namespace nanopair::fit
