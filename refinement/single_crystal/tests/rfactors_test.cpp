// The agreement factors of integrated intensities on small hand-made data
// sets: the Chi2 formed with the variance the normal equations minimise,
// groups of powder or twin origin against unobserved negative F2 of a
// single crystal, finite factors without observations; and the
// integrated-intensity file of a simulation read back by the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/records/records.hpp"
#include "qd/intensities/int_file.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/rfactors.hpp"
#include "qd/single_crystal/tests/small_run.hpp"
#include "qd/structure_factors/phase_kernels.hpp"

namespace {

using namespace qd;
namespace sc = qd::single_crystal;
namespace fs = std::filesystem;

// Each index is shifted by 128 into one base-256 digit, so the packing is unique only for indices
// from -128 to 127. (1, 0, 0) gives 129 * 65536 + 128 * 256 + 128 = 8487040.
int32_t Pack(int32_t h, int32_t k, int32_t l) { return (h + 128) * 65536 + (k + 128) * 256 + (l + 128); }

// ff is the calculated F2 before scale and correction; the intensity compared with fobs is scale *
// ff * corr, so 4 with corr 1 and scale 2 gives 8. A negative fobs marks a row without an
// observation of its own.
struct Row {
  int32_t h, k, l, cod;
  float fobs, sigma, ff, corr, gam;
};

// Phase 1 of pattern 1 with the rows from the top slot down, scale 2.
void Load(const std::vector<Row>& rows, int32_t ipow) {
  // Has to come first: it reallocates the arrays and resets Pcr, the pattern and the phase, which
  // would wipe anything set before it.
  sxtal_test::Small_Run();
  Pcr.File_Names[0] = "sxtal_rf_job";
  Pcr.Pcr_Title = "hand-made data";
  Pcr_Pat(1).Pattern_Flag = 1;
  Phase(1).Cell.Cell_Lengths = {5.0f, 6.0f, 7.0f};
  Phase_Pattern& pp = Phase_Pat(1, 1);
  pp = Phase_Pattern{};
  pp.Irf = 4;
  pp.iPow = ipow;
  pp.RMua = 1.0f;
  pp.Nrefl_Phase = static_cast<int32_t>(rows.size());
  intensities::Int_Phase_Data& d = intensities::Int_Data(1, 1);
  // Small_Run does not touch this record, so without the reset the counts and sums of an earlier
  // test or loop pass would carry over.
  d = intensities::Int_Phase_Data{};
  d.iPow = ipow;
  d.Lambda = 0.8f;
  Phase_Value(1, 1, 1) = 2.0f;
  // Parameter 35 is the half-wavelength fraction; at zero and without a parameter number it adds
  // nothing to the intensities worked out by hand.
  Phase_Value(1, 35, 1) = 0.0f;
  Phase_Param_No(1, 35, 1) = 0;
  // Slots are filled downwards, so with MaxREFLX 20 row 0 lies in slot 20 and row 1 in slot 19.
  // Tests that touch one reflection afterwards rely on this order.
  int32_t slot = Dim.MaxREFLX;
  for (const Row& r : rows) {
    // The arrays of a run start unset.
    Arr.ASFA(slot, 1) = Arr.BSFA(slot, 1) = Arr.FHASEN(slot, 1) = 0.0f;
    structure_factors::Magnetic_Part(slot, 1) = 0.0f;
    for (int32_t i = 1; i <= 3; ++i) Arr.Mhv(i, slot) = 0.0f;
    Arr.extraSXinfo(slot, 1).clear();
    Arr.IREFS(slot, 1) = Pack(r.h, r.k, r.l);
    Arr.IHKL(slot, 1) = 0;
    Arr.ICOD(slot, 1) = r.cod;
    Arr.IWW(slot, 1) = 0;
    Arr.FOBS(slot, 1) = r.fobs;
    Arr.SIGM(slot, 1) = r.sigma;
    Arr.FF(slot, 1) = r.ff;
    Arr.CORR(slot, 1) = r.corr;
    Arr.GAM(slot, 1) = r.gam;
    // Gives 0.1 for the first row, 0.2 for the second and so on; the final-file test finds these
    // numbers again in its expected lines.
    Arr.REFS(slot, 4, 1) = 0.1f * static_cast<float>(Dim.MaxREFLX - slot + 1);
    --slot;
  }
}

// The reader's counts of rows observed at Rmub 0 (F2 >= 0, code not 0).
void Count(const std::vector<Row>& rows) {
  // Adds to the record that Load has just cleared, so it must run once after each Load; a second
  // call would double the counts and sums.
  intensities::Int_Phase_Data& d = intensities::Int_Data(1, 1);
  for (const Row& r : rows)
    if (r.cod != 0 && r.fobs >= 0.0f) {
      ++d.Nobserv;
      d.SumF2 += r.fobs;
      d.SumF += std::sqrt(r.fobs);
    }
}

TEST(Sxtal_Rfactors, ChiSquareUsesTheVarianceOfTheNormalEquations) {
  const std::vector<Row> rows = {{1, 0, 0, 1, 10.0f, 1.0f, 4.0f, 1.0f, 0},
                                 {0, 1, 0, 1, 30.0f, 2.0f, 16.0f, 0.9f, 0},
                                 {0, 0, 1, 1, 5.0f, 0.5f, 2.0f, 1.0f, 0},
                                 {1, 1, 0, 1, 50.0f, 3.0f, 25.0f, 1.0f, 0}};
  // Scheme 0 weights with sigma squared alone; scheme 2 adds 0.01 p * p, which makes the variance
  // depend on the calculated value as well.
  for (int scheme : {0, 2}) {
    SCOPED_TRACE("scheme " + std::to_string(scheme));
    Load(rows, 0);
    Count(rows);
    Pcr_Pat(1).IWGT = scheme;
    sc::Write_Flipping_Rfactors(1, 1, 2, 1);
    double s1 = 0, s3 = 0, sw = 0, so = 0;
    for (const Row& r : rows) {
      const double gcal = 2.0 * r.ff * r.corr, d = r.fobs - gcal;
      // For the first row gcal is 8 and p = (10 + 16) / 3 = 8.667, so scheme 2 has v = 1 + 0.751 =
      // 1.751 and the term d * d / v falls from 4 to 2.28.
      const double p = (r.fobs + 2.0 * gcal) / 3.0;
      const double v = r.sigma * r.sigma + (scheme == 2 ? 0.01 * p * p : 0.0);
      s1 += std::fabs(d);
      s3 += d * d / v;
      sw += r.fobs * r.fobs / v;
      so += r.fobs;
    }
    const sc::Sxtal_Rfactors& res = sc::Sxtal_Results(1, 1);
    EXPECT_TRUE(res.Chi2_Formed);
    // The divisor is the number of observations, with no refined parameters subtracted. In scheme
    // 0 the four terms are 4, 0.36, 4 and 0, so Chi2 is 8.36 / 4 = 2.09.
    EXPECT_NEAR(res.Chi2, s3 / 4.0, 1e-4 * s3);
    EXPECT_NEAR(res.RF2, 100.0 * s1 / so, 1e-4 * 100.0 * s1 / so);
    EXPECT_NEAR(res.RF2w, 100.0 * std::sqrt(s3 / sw), 1e-3);
    // The same call also leaves Chi2 in the phase's intensity record, so the two copies have to
    // agree.
    EXPECT_NEAR(intensities::Int_Data(1, 1).VarCorr, res.Chi2, 1e-6);
  }
}

TEST(Sxtal_Rfactors, NegativeF2FormGroupsOnlyForPowderOrTwinData) {
  // Two members and the observation that closes them.
  const std::vector<Row> rows = {{1, 0, 0, 1, -1.0f, 1.0f, 1.0f, 1.0f, 0},
                                 {0, 1, 0, 1, -1.0f, 1.0f, 2.0f, 1.0f, 0},
                                 {0, 0, 1, 1, 20.0f, 1.0f, 3.0f, 1.0f, 0}};
  // With iPow 1 the two negative rows are added to the next observed one: the calculated sum is 2
  // * (1 + 2 + 3) = 12 against 20, an RF2 of 40 %.
  Load(rows, 1);
  intensities::Int_Data(1, 1).Nobserv = 1;
  intensities::Int_Data(1, 1).SumF2 = 20.0f;
  sc::Write_Flipping_Rfactors(1, 1, 2, 1);
  EXPECT_EQ(sc::Sxtal_Results(1, 1).Observed, 1);
  EXPECT_NEAR(sc::Sxtal_Results(1, 1).RF2, 100.0 * (20.0 - 12.0) / 20.0, 1e-3);
  // The same rows of a single crystal: three reflections, one observed.
  Load(rows, 0);
  // Load has cleared the totals again. Now only the third row counts, 2 * 3 = 6 against 20, so RF2
  // rises to 70 % although the rows are identical.
  intensities::Int_Data(1, 1).Nobserv = 1;
  intensities::Int_Data(1, 1).SumF2 = 20.0f;
  sc::Write_Flipping_Rfactors(1, 1, 2, 1);
  EXPECT_EQ(sc::Sxtal_Results(1, 1).Observed, 1);
  EXPECT_NEAR(sc::Sxtal_Results(1, 1).RF2, 100.0 * (20.0 - 6.0) / 20.0, 1e-3);
}

TEST(Sxtal_Rfactors, NothingObservedGivesFiniteFactors) {
  // Two different ways of not being observed: the first row has a positive F2 but code 0, the
  // second has a valid code but a negative F2.
  const std::vector<Row> rows = {{1, 0, 0, 0, 10.0f, 1.0f, 4.0f, 1.0f, 0},
                                 {0, 1, 0, 1, -2.0f, 1.0f, 16.0f, 1.0f, 0}};
  Load(rows, 0);
  sc::Write_Flipping_Rfactors(1, 1, 2, 1);
  const sc::Sxtal_Rfactors& r = sc::Sxtal_Results(1, 1);
  EXPECT_EQ(r.Observed, 0);
  EXPECT_FALSE(r.Chi2_Formed);
  // With no observations the denominators are zero; each factor must come out as exactly 0 and not
  // as a NaN or an infinity.
  for (float v : {r.RF2, r.RF2w, r.RF, r.Chi2}) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(v, 0.0f);
  }
}

// The file of a simulation, with and without propagation vectors and an
// orientation matrix, read back by the integrated-intensity parser to the
// same indices, values, codes and corrections.
TEST(Sxtal_Int_File, ReadsBackThroughTheReader) {
  // The process number keeps test processes running at the same time out of each other's
  // directory.
  const fs::path dir = fs::temp_directory_path() / ("qs-sxtal-int-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path cwd = fs::current_path();
  // The output name is relative, built from the job name set in Load, so the working directory
  // decides where the file lands.
  fs::current_path(dir);
  const std::vector<Row> rows = {{1, 0, 0, 1, 12.5f, 1.0f, 4.0f, 0.9f, 0.0f},
                                 {0, 1, 2, 1, 3.25f, 1.0f, 16.0f, 0.85f, 0.25f},
                                 {-1, 2, 3, 1, 0.0f, 1.0f, 2.0f, 1.0f, 1.0f}};
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    Load(rows, 0);
    intensities::Int_Phase_Data& d = intensities::Int_Data(1, 1);
    // The parser gets no run state from the test, only this context; its propagation vectors must
    // match those given to the phase or the satellite could not be resolved.
    intensities::Int_Context ctx;
    ctx.file = "sxtal_rf_job.int";
    ctx.Jtyp = 1;
    if (variant == 1) {
      Phase(1).Nvk = 1;
      Phase(1).Prop_Vectors[0] = {0.5f, 0.0f, 0.0f};
      ctx.Nvk = 1;
      ctx.kvec.push_back({0.5f, 0.0f, 0.0f});
      // Slot 19 holds the second row, (0, 1, 2), which becomes a satellite of vector 1; the other
      // two rows stay fundamental reflections.
      Arr.IHKL(Dim.MaxREFLX - 1, 1) = 1;
      d.UB_Given = true;
      d.UB_Matrix = {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.3f}}};
      d.polarp = 0.9f;
      d.polarm = 0.8f;
    }
    ASSERT_TRUE(sc::Write_Int_File(1, 1));
    std::vector<std::string> lines;
    std::ifstream in("sxtal_rf_job.int");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    intensities::Int_Header h;
    std::vector<intensities::Int_Row> back;
    const intensities::Int_Result res = intensities::Parse_Int_File(lines, ctx, h, back);
    ASSERT_TRUE(res.ok) << res.message;
    ASSERT_EQ(back.size(), rows.size());
    EXPECT_NEAR(h.Lambda, 0.8f, 1e-6);
    // The header flag is 1 just when the matrix was supplied, which happens in variant 1, so the
    // loop index doubles as the expected value.
    EXPECT_EQ(h.UB_mat, variant);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(back[i].h, rows[i].h);
      EXPECT_EQ(back[i].k, rows[i].k);
      EXPECT_EQ(back[i].l, rows[i].l);
      EXPECT_EQ(back[i].ivk, variant == 1 && i == 1 ? 1 : 0);
      // The file carries the stored observation, not the calculated intensity: 12.5 for the first
      // row, where 2 * 4 * 0.9 would be 7.2.
      EXPECT_NEAR(back[i].value, rows[i].fobs, 1e-4);
      // The rows were loaded with sigma 1, yet 0.1 is expected back: the file does not carry the
      // loaded sigmas.
      EXPECT_NEAR(back[i].sigma, 0.1f, 1e-6);
      EXPECT_EQ(back[i].cod, 1);
      EXPECT_NEAR(back[i].c[0], rows[i].corr, 1e-4);
      EXPECT_NEAR(back[i].c[1], rows[i].gam, 1e-4);
    }
    if (variant == 1) {
      EXPECT_NEAR(back[1].c[2], 0.5f, 1e-4);  // the real h of the satellite
    }
  }
  // Never over a data file of the run.
  intensities::Int_Data(1, 1).File = "sxtal_rf_job.int";
  EXPECT_FALSE(sc::Write_Int_File(1, 1));
  intensities::Int_Data(1, 1).File.clear();
  fs::current_path(cwd);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Trailing blanks are cut so that expected lines need no padding; empty lines are kept, since the
// tests count lines. A file that cannot be opened gives an empty vector.
std::vector<std::string> File_Lines(const std::string& name) {
  std::vector<std::string> v;
  std::ifstream in(name);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    v.push_back(l);
  }
  return v;
}

// The final files of two reflections (scale 2; F2 4 and 16, phases 0 and 90
// degrees) against the values worked out by hand from the layouts: r =
// sqrt(Gobs / Gcal), Fo = r Fc, sigma(F) = max(0.001 Fo, sigma r / (2 Gobs m y)).
TEST(Sxtal_Final_Files, LayoutsOfTheListingProfileBadAndFourierFiles) {
  const fs::path dir = fs::temp_directory_path() / ("qs-sxtal-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  const std::vector<Row> rows = {{1, 0, 0, 1, 10.0f, 1.0f, 4.0f, 1.0f, 0.0f},
                                 {0, 1, 0, 1, 30.0f, 2.0f, 16.0f, 0.9f, 0.0f}};
  // Keyed by the JFOU value. First row: Gcal = 8, r = sqrt(10 / 8) = 1.118, Fo = 2 r = 2.2361 and
  // sigma(F) = 1.118 / (2 * 10 * 2) = 0.02795, well above the floor of 0.0022. The second row, at
  // 90 degrees, tells amplitude and phase (4, 90) from the two components (0, 4), and in layout 6
  // moves Fo to the second component.
  const std::vector<std::pair<int32_t, std::vector<std::string>>> layouts = {
      {1,
       {" Phase no.:   1 twenty", "    1    0    0    2.0000    0.0000    2.2361    0.0280",
        "    0    1    0    4.0000   90.0000    4.0825    0.0189"}},
      {2, {" Phase no.:   1 twenty", "   1   0   0    2.24    0.03", "   0   1   0    4.08    0.02"}},
      {-3,
       {"   1   0   0    2.0000    0.0000    2.2361 0.10000",
        "   0   1   0    0.0000    4.0000    4.0825 0.20000"}},
      {4,
       {"   1   0   0      2.2361      2.0000      0.0000",
        "   0   1   0      4.0825      4.0000     90.0000"}},
      {-5,
       {"   1   0   0      2.000000      0.000000      2.236068      0.027951      0.100000",
        "   0   1   0      4.000000     90.000000      4.082483      0.018900      0.200000"}},
      {6,
       {"   1   0   0      2.236068      0.000000      0.027951",
        "   0   1   0      0.000000      4.082483      0.018900"}}};
  for (const auto& [jfou, expected] : layouts) {
    SCOPED_TRACE("Fou " + std::to_string(jfou));
    Load(rows, 0);
    Count(rows);
    // Set after Load, which resets the phase; the name appears in the heading of layouts 1 and 2.
    Phase(1).Phase_Name = "twenty";
    Pcr_Pat(1).JFOU = jfou;
    Pcr_Pat(1).PL_PRF = 1;
    // The parts must agree with the rows: 2 * 2 = 4 and 4 * 4 = 16 are their ff values. The phase
    // is stored in radians and written in degrees.
    Arr.ASFA(Dim.MaxREFLX, 1) = 2.0f;
    Arr.BSFA(Dim.MaxREFLX - 1, 1) = 4.0f;
    Arr.FHASEN(Dim.MaxREFLX - 1, 1) = 1.5707964f;
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    ASSERT_EQ(records::Open(7, "listing.out", o), 0);
    ASSERT_EQ(records::Open(8, "listing.sum", o), 0);
    // The deviations are (10 - 8) / 1 = 2 and (30 - 28.8) / 2 = 0.6. This call has to precede the
    // writing one, whose list of bad reflections is cut relative to the largest.
    sc::Write_Flipping_Rfactors(1, 1, 0, 1);  // the largest deviation: 2
    sc::Write_Flipping_Rfactors(1, 1, 1, 1);
    // Units are closed before the files are read back, so that no record is still waiting in a
    // buffer.
    records::Close(9);
    records::Close(7);
    records::Close(8);
    EXPECT_EQ(File_Lines("sxtal_rf_job.fou"), expected);
    const std::vector<std::string> prf = File_Lines("sxtal_rf_job.prf");
    ASSERT_EQ(prf.size(), 4u);
    EXPECT_EQ(prf[0], "hand-made data");
    EXPECT_EQ(prf[2], "     0.10000       10.00        8.00        1.00        2.00   1   0   0    0");
    EXPECT_EQ(prf[3], "     0.20000       30.00       28.80        2.00        0.60   0   1   0    0");
    const std::vector<std::string> bad = File_Lines("sxtal_rf_job_bad_refl.hkl");
    ASSERT_EQ(bad.size(), 6u);  // 0.6 above 0.6 x 2 is not listed
    EXPECT_EQ(bad[5], "   1   0   0   0     1      10.0000       8.0000        2.0000");
    const std::vector<std::string> out = File_Lines("listing.out");
    // The heading is searched for because other text may precede it in the listing; the first
    // reflection stands two lines below, and the length check guards that access.
    const auto head = std::find(out.begin(), out.end(), " => F2cal= scale*Corr*F2");
    ASSERT_NE(head, out.end());
    ASSERT_GT(out.end() - head, 3);
    // Only the first 107 columns are compared; whatever follows them on the line is left open.
    EXPECT_EQ(head[2].substr(0, 107),
              "   1   0   0   0     1      10.0000       8.0000        0.0000        2.0000     1.00000     "
              "       0.10000");
  }
  // Leave the directory before deleting it, so the process does not stay in one that no longer
  // exists.
  fs::current_path(cwd);
  fs::remove_all(dir);
}

}  // namespace
