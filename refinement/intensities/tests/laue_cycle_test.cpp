// One cycle of a Laue pattern at moved parameters: the calculated
// intensities, the normal matrix and vector against numpy's central
// differences of the script's intensities (harmonic partners grouped), and
// the agreement factors of every weighting scheme.
#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <map>

#include "laue_fixture.hpp"
#include "qd/intensities/extinction.hpp"
#include "vdl/threads/pool.hpp"

namespace {

using namespace laue_test;
using namespace qd::intensities;

struct Cycle_Fixture {
  std::vector<double> icalc, vx;
  std::vector<std::vector<double>> rjac;
  std::map<int32_t, std::array<double, 5>> rfac;  // RF RF2 RF2w chi2 nobserv by IWGT
};

Cycle_Fixture Read_Cycle() {
  Cycle_Fixture c;
  for (const std::string& line : Fixture_Lines("laue_cycle.txt")) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    double v = 0;
    if (tag == "icalc") {
      in >> v;
      c.icalc.push_back(v);
    } else if (tag == "vx") {
      in >> v;
      c.vx.push_back(v);
    } else if (tag == "rjac") {
      std::vector<double> row;
      while (in >> v) row.push_back(v);
      c.rjac.push_back(row);
    } else if (tag == "rfac") {
      int32_t iwgt = 0;
      std::array<double, 5> r{};
      in >> iwgt >> r[0] >> r[1] >> r[2] >> r[3] >> r[4];
      c.rfac[iwgt] = r;
    }
  }
  return c;
}

class Laue_Cycle : public Laue_Run {
 protected:
  static constexpr int32_t Npar = 7;
  void SetUp() override {
    Laue_Run::SetUp();
    Pattern_Params& pat = Pattern(1);
    pat.Inc_Spect = 1;
    pat.Det_Eff = 1;
    Phase(1).Ext_Model = 1;
    // The script's moved parameters and their numbers: scale, Ext1, C1,
    // C2, E1, x of Pb, z of O3.
    Phase_Value(1, 1, 1) = 3.25f;
    Phase_Value(1, 13, 1) = 0.01f;
    Pattern_Value(41, 1) = 0.25f;
    Pattern_Value(42, 1) = -0.1f;
    Pattern_Value(43, 1) = 0.05f;
    Pattern_Value(1, 1) = 0.12f;
    Pattern_Value(2, 1) = -0.05f;
    Phase_Param_No(1, 1, 1) = 1;
    Phase_Param_No(1, 13, 1) = 2;
    Pattern_Param_No(41, 1) = 3;
    Pattern_Param_No(42, 1) = 4;
    Pattern_Param_No(1, 1) = 5;
    Atom_Param_No(1, 1) = 6;
    Atom_Param_No(5, 3) = 7;
    Atom(1).Code[0] = Atom(5).Code[2] = 1.0f;  // decoded multipliers
    Arr.NPAR_Varied = Pcr.NREFPAR = Npar;
    Read_And_Assign();
    Set_Scattering();
    for (int32_t p = 1; p <= Npar; ++p) {
      Arr.VX(p) = 0.0f;
      for (int32_t q = 1; q <= Npar; ++q) Arr.RJAC(p, q) = 0.0f;
    }
  }
};

TEST_F(Laue_Cycle, NormalEquationsAgainstCentralDifferences) {
  const Cycle_Fixture c = Read_Cycle();
  ASSERT_EQ(c.vx.size(), static_cast<std::size_t>(Npar));
  Calc_Laue_Normal_Eq(1, Npar);
  // The calculated intensity of every observation that is computed.
  int32_t first = 0, last = 0;
  Laue_Rows(1, 1, first, last);
  ASSERT_EQ(c.icalc.size(), static_cast<std::size_t>(last - first + 1));
  int32_t compared = 0;
  for (int32_t ir = last; ir >= first; --ir) {
    const double want = c.icalc[static_cast<std::size_t>(last - ir)];
    if (Laue_KR(ir, 1) == 0 || Arr.ICOD(ir, 1) == 0) continue;
    const double got = 3.25 * Arr.FF(ir, 1) * Arr.CORR(ir, 1);
    EXPECT_NEAR(got, want, 2e-4 * want + 1e-4) << "row " << ir;
    ++compared;
  }
  EXPECT_GT(compared, 80);
  for (int32_t p = 1; p <= Npar; ++p) {
    const double v = c.vx[static_cast<std::size_t>(p - 1)];
    EXPECT_NEAR(Arr.VX(p), v, 2e-3 * std::abs(v) + 1e-2) << "VX " << p;
    for (int32_t q = p; q <= Npar; ++q) {
      const double r = c.rjac[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(q - 1)];
      const double scale = std::sqrt(
          std::abs(c.rjac[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(p - 1)] *
                   c.rjac[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(q - 1)]));
      EXPECT_NEAR(Arr.RJAC(p, q), r, 2e-3 * scale) << "RJAC " << p << " " << q;
    }
  }
  // The pattern's weight scales both.
  const float vx1 = Arr.VX(1);
  Arr.VX(1) = 0.0f;
  Pcr_Pat(1).Pattern_Weight = 0.25f;
  for (int32_t p = 2; p <= Npar; ++p) Arr.VX(p) = 0.0f;
  Calc_Laue_Normal_Eq(1, Npar);
  EXPECT_NEAR(Arr.VX(1), 0.25f * vx1, 1e-4f * std::abs(vx1));
}

TEST_F(Laue_Cycle, AgreementFactorsOfEveryWeightingScheme) {
  const Cycle_Fixture c = Read_Cycle();
  Calc_Laue_Normal_Eq(1, Npar);
  Arr.WGHT(1).Wght_Coeff = {0.05f, 0.3f, -0.5f, 1.0f, 0.01f, 0.5f};
  ASSERT_EQ(c.rfac.size(), 4u);
  for (const auto& [iwgt, r] : c.rfac) {
    Pcr_Pat(1).IWGT = iwgt;
    Write_Intensity_Rfactors(1, 1, 2, 1);
    const Laue_Rfactors& got = Laue_Results(1, 1);
    SCOPED_TRACE("IWGT " + std::to_string(iwgt));
    EXPECT_EQ(Int_Data(1, 1).Nobserv, static_cast<int32_t>(r[4]));
    EXPECT_NEAR(got.RF, r[0], 1e-3 * r[0]);
    EXPECT_NEAR(got.RF2, r[1], 1e-3 * r[1]);
    EXPECT_NEAR(got.RF2w, r[2], 1e-3 * r[2]);
    EXPECT_NEAR(got.Chi2, r[3], 1e-3 * r[3]);
    EXPECT_TRUE(got.Chi2_Formed);
    EXPECT_FLOAT_EQ(Int_Data(1, 1).VarCorr, got.Chi2);
  }
  // No more observations than refined atom parameters: no chi2, no division.
  Phase(1).NPAR_ATOMS = Int_Data(1, 1).Nobserv;
  Int_Data(1, 1).VarCorr = 7.0f;
  Write_Intensity_Rfactors(1, 1, 2, 1);
  EXPECT_FALSE(Laue_Results(1, 1).Chi2_Formed);
  EXPECT_FLOAT_EQ(Laue_Results(1, 1).Chi2, 0.0f);
  EXPECT_FLOAT_EQ(Int_Data(1, 1).VarCorr, 7.0f);
  // Sums of zero are reported and give R-factors of 0, never a division.
  Int_Data(1, 1).SumF = Int_Data(1, 1).SumF2 = 0.0f;
  records::Close(7);
  records::Open(7, fixture::Scratch_Dir() + "/laue_zero_sums.out");
  Write_Intensity_Rfactors(1, 1, 2, 1);
  records::Close(7);
  EXPECT_FLOAT_EQ(Laue_Results(1, 1).RF, 0.0f);
  EXPECT_FLOAT_EQ(Laue_Results(1, 1).RF2, 0.0f);
  std::ifstream in(fixture::Scratch_Dir() + "/laue_zero_sums.out");
  const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(listing.find(" => SumF is zero: its R-factor is given as 0 for phase  1 in pattern  1"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" => SumF2 is zero"), std::string::npos);
}

}  // namespace

namespace {

std::vector<std::string> File(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The final call writes the listing of every slot, the worst reflections,
// the plot file ordered by sin(theta)/lambda, the Fourier records merged
// into unique reflections, and the corrections of every observation.
TEST_F(Laue_Cycle, FinalFiles) {
  Calc_Laue_Normal_Eq(1, Npar);
  Pcr.File_Names[0] = "laue_job";
  Pcr.Pcr_Title = "COMMPbSO4 on a white beam";
  Pcr_Pat(1).PL_PRF = 1;
  Pcr_Pat(1).JFOU = 5;
  records::Close(8);
  records::Open(8, fixture::Scratch_Dir() + "/laue.sum");
  ASSERT_FALSE(Stops([] { Write_Intensity_Rfactors(1, 1, 1, 1); })) << All_Messages();
  records::Close_All();
  const auto bad = File("laue_job_bad_refl.hkl");
  ASSERT_GT(bad.size(), 6u);
  EXPECT_EQ(bad[2], "  => PCR-file:laue_job.pcr");
  const auto prf = File("laue_job.prf");
  ASSERT_GT(prf.size(), 50u);
  EXPECT_EQ(prf[0], "PbSO4 on a white beam");
  float previous = 0.0f;
  for (std::size_t i = 2; i < prf.size(); ++i) {
    const float s = std::stof(prf[i].substr(0, 12));
    EXPECT_GE(s, previous);
    previous = s;
  }
  const auto corr = File("correction_file.inf");
  ASSERT_EQ(corr.size(), static_cast<std::size_t>(Laue_Obs(1, 1).Count) + 1);
  EXPECT_EQ(corr[0], "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  // The merged Fourier file holds each measured unique reflection once.
  const auto fou = File("laue_job.fou");
  int32_t used = 0;
  for (bool u : Laue_Uniq(1).Used) used += u ? 1 : 0;
  EXPECT_EQ(static_cast<int32_t>(fou.size()), used);
  // The listing of the slots: one line per observation.
  const auto out = File(fixture::Scratch_Dir() + "/laue_cycle.out");
  const auto head = std::find(out.begin(), out.end(), " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  ASSERT_NE(head, out.end());
  EXPECT_GE(out.end() - head, static_cast<std::ptrdiff_t>(Int_Data(1, 1).NREF + 2));

  // A partner of scale code 0 adds no Fourier entry and zeroes none: every
  // merged record keeps the |F| of its unique reflection (m m m: indices
  // without their signs).
  std::map<std::array<int32_t, 3>, float> fcalc;
  const Laue_Unique& u = Laue_Uniq(1);
  for (int32_t j = 0; j < u.Count(); ++j)
    fcalc[{std::abs(u.Hkl[j][0]), std::abs(u.Hkl[j][1]), std::abs(u.Hkl[j][2])}] = std::sqrt(u.F2[j]);
  int32_t first = 0, last = 0, partners = 0;
  Laue_Rows(1, 1, first, last);
  for (int32_t ir = first; ir <= last; ++ir)
    if (Arr.FOBS(ir, 1) < 0.0f && Arr.ICOD(ir, 1) != 0) Arr.ICOD(ir, 1) = 0, ++partners;
  ASSERT_GT(partners, 0);
  records::Open(7, fixture::Scratch_Dir() + "/laue_cycle2.out");
  records::Open(8, fixture::Scratch_Dir() + "/laue2.sum");
  ASSERT_FALSE(Stops([] { Write_Intensity_Rfactors(1, 1, 1, 1); })) << All_Messages();
  records::Close_All();
  const auto fou2 = File("laue_job.fou");
  EXPECT_LT(fou2.size(), fou.size());
  for (const std::string& line : fou2) {
    std::istringstream w(line);
    int32_t h = 0, k = 0, l = 0;
    float fobs = 0.0f, f = 0.0f;
    w >> h >> k >> l >> fobs >> f;
    const auto it = fcalc.find({std::abs(h), std::abs(k), std::abs(l)});
    ASSERT_NE(it, fcalc.end()) << line;
    EXPECT_NEAR(f, it->second, 1e-5f + 1e-5f * it->second) << line;
  }
}

}  // namespace

namespace {

// Gauss-Newton steps with the normal equations alone bring the moved
// parameters back to the model that made the data.
TEST_F(Laue_Cycle, NormalEquationsRefineBackToTheModel) {
  std::vector<float*> values = {&Phase_Value(1, 1, 1), &Phase_Value(1, 13, 1), &Pattern_Value(41, 1),
                                &Pattern_Value(42, 1), &Pattern_Value(1, 1),   &Atom(1).Value[0],
                                &Atom(5).Value[2]};
  const double model[Npar] = {2.5, 0.02, 0.3, -0.15, 0.1, 0.1879, 0.8086};
  for (int cycle = 0; cycle < 8; ++cycle) {
    for (int32_t p = 1; p <= Npar; ++p) {
      Arr.VX(p) = 0.0f;
      for (int32_t q = 1; q <= Npar; ++q) Arr.RJAC(p, q) = 0.0f;
    }
    Calc_Laue_Normal_Eq(1, Npar);
    // The symmetric matrix from its upper triangle, solved by elimination.
    double a[Npar][Npar + 1];
    for (int32_t p = 0; p < Npar; ++p) {
      for (int32_t q = 0; q < Npar; ++q) a[p][q] = q >= p ? Arr.RJAC(p + 1, q + 1) : Arr.RJAC(q + 1, p + 1);
      a[p][Npar] = Arr.VX(p + 1);
    }
    for (int32_t k = 0; k < Npar; ++k)
      for (int32_t i = k + 1; i < Npar; ++i) {
        const double f = a[i][k] / a[k][k];
        for (int32_t j = k; j <= Npar; ++j) a[i][j] -= f * a[k][j];
      }
    double x[Npar];
    for (int32_t i = Npar - 1; i >= 0; --i) {
      double s = a[i][Npar];
      for (int32_t j = i + 1; j < Npar; ++j) s -= a[i][j] * x[j];
      x[i] = s / a[i][i];
    }
    for (int32_t p = 0; p < Npar; ++p) *values[static_cast<std::size_t>(p)] += static_cast<float>(x[p]);
  }
  for (int32_t p = 0; p < Npar; ++p)
    EXPECT_NEAR(*values[static_cast<std::size_t>(p)], model[p],
                2e-3 * std::max(1.0, std::abs(model[p])) + 2e-4)
        << "parameter " << p + 1;
}

// The observations on any count of threads give the same sums to the bit,
// and what their corrections leave to be done is done in the order of the
// rows: a negative Ext1 gets its floor (the sums are those of the floor
// given), the extinction warning names the last row beyond the limiting
// sphere.
TEST_F(Laue_Cycle, ObservationsGiveTheSameOnAnyCountOfThreads) {
  int32_t first = 0, last = 0;
  Laue_Rows(1, 1, first, last);
  std::vector<int32_t> beyond;
  for (int32_t ir = first; ir <= last && beyond.size() < 2; ++ir)
    if (Laue_KR(ir, 1) > 0 && Arr.ICOD(ir, 1) != 0) beyond.push_back(ir);
  ASSERT_EQ(beyond.size(), 2u);
  for (int32_t ir : beyond) Arr.REFS(ir, 5, 1) = 50.0f;
  struct Sums {
    std::vector<float> values;
    std::string warning;
  };
  const auto run = [&](int32_t threads, float ext1) {
    vdl::threads::Set_Thread_Count(threads);
    Phase_Value(1, 13, 1) = ext1;
    Pending_Warning.clear();
    Pending_Warning_Flag = false;
    for (int32_t p = 1; p <= Npar; ++p) {
      Arr.VX(p) = 0.0f;
      for (int32_t q = 1; q <= Npar; ++q) Arr.RJAC(p, q) = 0.0f;
    }
    Calc_Laue_Normal_Eq(1, Npar);
    vdl::threads::Set_Thread_Count(0);
    Sums s{{Phase_Value(1, 13, 1)}, Pending_Warning};
    for (int32_t p = 1; p <= Npar; ++p) {
      s.values.push_back(Arr.VX(p));
      for (int32_t q = p; q <= Npar; ++q) s.values.push_back(Arr.RJAC(p, q));
    }
    for (int32_t ir = first; ir <= last; ++ir) {
      s.values.push_back(Arr.FF(ir, 1));
      s.values.push_back(Arr.CORR(ir, 1));
    }
    return s;
  };
  const Sums floor_given = run(1, 1.0e-5f);
  const auto h = Laue_Uniq(1).Hkl[static_cast<std::size_t>(Laue_KR(beyond[0], 1) - 1)];
  const float hkl[3] = {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
  Warn_Extinction_Fixed(hkl);
  EXPECT_EQ(floor_given.warning, Pending_Warning);
  for (int32_t threads : {1, 3}) {
    const Sums s = run(threads, -0.01f);
    ASSERT_EQ(s.values.size(), floor_given.values.size());
    for (std::size_t i = 0; i < s.values.size(); ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(s.values[i]), std::bit_cast<uint32_t>(floor_given.values[i]))
          << threads << " threads, value " << i;
    EXPECT_EQ(s.warning, floor_given.warning) << threads << " threads";
  }
}

}  // namespace

namespace {

// The variant with domains: every observation from its own structure
// factor, the monochromatic extinction and the fraction of its domain (two
// domains, the rows shared between them); the normal matrix and vector
// against central differences of those intensities, harmonic partners
// grouped, and both scaled by the pattern's weight.
TEST_F(Laue_Cycle, DomainVariantAgainstCentralDifferences) {
  constexpr int32_t N = 5;
  Phase(1).N_Domains = 2;
  Phase_Value(1, 2, 1) = 0.3f;
  for (int32_t k : {41, 42, 1}) Pattern_Param_No(k, 1) = 0;
  Phase_Param_No(1, 2, 1) = 3;
  Atom_Param_No(1, 1) = 4;
  Atom_Param_No(5, 3) = 5;
  Arr.NPAR_Varied = Pcr.NREFPAR = N;
  // The reciprocal metric of the cell, which the set-up keeps in slots 6-11.
  for (int32_t i = 0; i < 3; ++i)
    Phase_Value(1, 6 + i, 1) = 1.0f / (Phase(1).Cell.Cell_Lengths[i] * Phase(1).Cell.Cell_Lengths[i]);
  int32_t first = 0, last = 0;
  Laue_Rows(1, 1, first, last);
  ASSERT_GT(last - first, 80);
  for (int32_t ir = first; ir <= last; ++ir)
    if (Arr.ICOD(ir, 1) != 0) Arr.ICOD(ir, 1) = 1 + ir % 2;
  float* values[N] = {&Phase_Value(1, 1, 1), &Phase_Value(1, 13, 1), &Phase_Value(1, 2, 1), &Atom(1).Value[0],
                      &Atom(5).Value[2]};
  const float steps[N] = {1e-2f, 2e-3f, 2e-3f, 2e-4f, 2e-4f};
  const auto clear = [] {
    for (int32_t p = 1; p <= N; ++p) {
      Arr.VX(p) = 0.0f;
      for (int32_t q = 1; q <= N; ++q) Arr.RJAC(p, q) = 0.0f;
    }
  };
  // The intensity of every row at the current values, from the stored F^2
  // and correction.
  const auto intensities = [&] {
    clear();
    Calc_Laue_Normal_Eq_Domains(1, N);
    std::vector<double> v;
    const double s = Phase_Value(1, 1, 1), f1 = Phase_Value(1, 2, 1);
    for (int32_t ir = last; ir >= first; --ir) {
      const int32_t d = Arr.ICOD(ir, 1);
      v.push_back(d == 0 ? 0.0 : s * (d == 1 ? f1 : 1.0 - f1) * Arr.FF(ir, 1) * Arr.CORR(ir, 1));
    }
    return v;
  };
  std::vector<std::vector<double>> der(N);
  for (int32_t p = 0; p < N; ++p) {
    const float keep = *values[p];
    *values[p] = keep + steps[p];
    const std::vector<double> up = intensities();
    *values[p] = keep - steps[p];
    const std::vector<double> down = intensities();
    *values[p] = keep;
    for (std::size_t i = 0; i < up.size(); ++i)
      der[static_cast<std::size_t>(p)].push_back((up[i] - down[i]) / (2.0 * steps[p]));
  }
  const std::vector<double> icalc = intensities();
  double vx[N] = {}, rjac[N][N] = {};
  double sum = 0.0, g[N] = {};
  int32_t groups = 0;
  for (int32_t ir = last; ir >= first; --ir) {
    const std::size_t i = static_cast<std::size_t>(last - ir);
    sum += icalc[i];
    for (int32_t p = 0; p < N; ++p) g[p] += der[static_cast<std::size_t>(p)][i];
    const double fo = Arr.FOBS(ir, 1), sigma = Arr.SIGM(ir, 1);
    if (fo < 0.0) continue;
    if (fo >= Phase_Pat(1, 1).RMub * sigma) {
      ++groups;
      for (int32_t p = 0; p < N; ++p) {
        vx[p] += (fo - sum) * g[p] / (sigma * sigma);
        for (int32_t q = 0; q < N; ++q) rjac[p][q] += g[p] * g[q] / (sigma * sigma);
      }
    }
    sum = 0.0;
    std::fill(std::begin(g), std::end(g), 0.0);
  }
  EXPECT_GT(groups, 60);
  for (int32_t p = 1; p <= N; ++p) {
    const double v = vx[p - 1];
    EXPECT_NEAR(Arr.VX(p), v, 5e-3 * std::abs(v) + 1e-2) << "VX " << p;
    for (int32_t q = p; q <= N; ++q) {
      const double scale = std::sqrt(rjac[p - 1][p - 1] * rjac[q - 1][q - 1]);
      EXPECT_NEAR(Arr.RJAC(p, q), rjac[p - 1][q - 1], 5e-3 * scale) << "RJAC " << p << " " << q;
    }
  }
  const float vx1 = Arr.VX(1), rjac11 = Arr.RJAC(1, 1);
  Pcr_Pat(1).Pattern_Weight = 0.25f;
  clear();
  Calc_Laue_Normal_Eq_Domains(1, N);
  EXPECT_NEAR(Arr.VX(1), 0.25f * vx1, 1e-4f * std::abs(vx1));
  EXPECT_NEAR(Arr.RJAC(1, 1), 0.25f * rjac11, 1e-4f * rjac11);
}

}  // namespace
