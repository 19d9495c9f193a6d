// qd2k on the white-beam PbSO4 example (examples/pbso4_laue, written by
// tools/qd2k/pbso4_laue_data.py from cctbx structure factors through the
// Chebyshev spectrum, the detector efficiency and the Shelx-like
// extinction): from a start with the scale 1.3 times too large, no
// extinction, the first two spectrum terms and the first efficiency term
// at zero and two coordinates 0.02 off, the exact intensities give the
// model back and the noisy ones land within three standard deviations of
// it. The final files of a run are checked against the script's values
// and against each other: the listing of every observation, the agreement
// factors recomputed from it, the worst reflections, the plot file, the
// merged Fourier records and the corrections of every observation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Lines;
using qd2k_job::Replace;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_laue";

// The model's values of the refined parameters, by name.
const std::map<std::string, double> Model = {{"Scale1", 2.5},
                                             {"Ext1", 5.0},
                                             {"X_Pb", 0.1879},
                                             {"Z_O3", 0.8086},
                                             {"Laue_DEff_1_pat1", 0.1},
                                             {"Laue_flux_1_pat1", 0.3},
                                             {"Laue_flux_2_pat1", -0.15}};

// One observation of the script: its set, indices, wavelength, factors and
// intensity at the model.
struct Observation {
  int set = 0;
  std::array<int, 3> hkl{};
  double lambda = 0, flux = 0, eff = 0, ext = 0, f2 = 0, icalc = 0, icalc_fixed = 0;
};

struct Expected {
  std::vector<Observation> obs;
  std::map<std::array<int, 3>, double> merged;  // |h| |k| |l| -> |F|
};

std::array<int, 3> Key(int h, int k, int l) { return {std::abs(h), std::abs(k), std::abs(l)}; }

Expected Read_Expected() {
  Expected e;
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_laue_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "obs") {
      Observation o;
      w >> o.set >> o.hkl[0] >> o.hkl[1] >> o.hkl[2] >> o.lambda >> o.flux >> o.eff >> o.ext >> o.f2 >>
          o.icalc >> o.icalc_fixed;
      e.obs.push_back(o);
    } else if (tag == "merged") {
      int h = 0, k = 0, l = 0;
      double f = 0;
      w >> h >> k >> l >> f;
      e.merged[Key(h, k, l)] = f;
    }
  }
  return e;
}

using Listed = qd2k_job::Laue_Listed;
using qd2k_job::Final_Laue_Listing;

class PbSO4_Laue : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-laue-");
    for (const auto& f : fs::directory_iterator(Example))
      if (f.path().extension() != ".pcr") fs::copy_file(f.path(), dir / f.path().filename());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control) const {
    std::ofstream(dir / "job.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "job");
  }
  std::string File(const std::string& name) const { return Bytes(dir / name); }
  // The control file of the model on the exact or the noisy files, started
  // off the model.
  static std::string Moved_Start(bool noisy) {
    std::string s = Bytes(Example / "pbso4_laue.pcr");
    if (noisy) {
      Replace(s, "\n     laue_a.hkl\n", "\n     laue_a_noisy.hkl\n");
      Replace(s, "\n     laue_b.hkl\n", "\n     laue_b_noisy.hkl\n");
    }
    Replace(s, "\n 10  0.10", "\n 20  0.01");
    Replace(s, "\n      2.5000      0.0000", "\n      3.2500      0.0000");
    Replace(s, "\n     5.0000     0.0000", "\n     0.0000     0.0000");
    Replace(s, "\n     0.30000    -0.15000     0.05000", "\n     0.00000     0.00000     0.05000");
    Replace(s, "\n     0.10000    -0.05000", "\n     0.00000    -0.05000");
    Replace(s, "0.18790  0.25000  0.16670", "0.20790  0.25000  0.16670");
    Replace(s, "0.08110  0.02720  0.80860", "0.08110  0.02720  0.82860");
    return s;
  }
  std::map<std::string, Estimate> Refine(bool noisy) const {
    const int rc = Run(Moved_Start(noisy));
    EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
    if (rc != 0) return {};
    return qd2k_job::Final_Parameters(dir / "job.out");
  }
};

TEST_F(PbSO4_Laue, ExactIntensitiesRefineBackToTheModel) {
  const std::map<std::string, Estimate> got = Refine(false);
  ASSERT_EQ(got.size(), Model.size()) << File("qd2k.screen");
  for (const auto& [name, v] : Model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v, 1e-3 * std::fabs(v)) << name;
  }
  EXPECT_EQ(File("qd2k.screen").find("Sum(Iobs)=0"), std::string::npos);

  // Every observation listed with the script's intensity and correction
  // product (scale 2.5): the partners of a harmonic group on their own
  // lines, the closing one holding the group's observed total, those
  // outside the band excluded.
  const Expected e = Read_Expected();
  const std::vector<Listed> listed = Final_Laue_Listing(File("job.out"));
  ASSERT_EQ(listed.size(), e.obs.size());
  double group = 0.0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const Listed& l = listed[i];
    const Observation& o = e.obs[i];
    SCOPED_TRACE("observation " + std::to_string(i + 1));
    ASSERT_EQ(l.hkl, o.hkl);
    EXPECT_NEAR(l.lambda, o.lambda, 1e-5);
    EXPECT_EQ(l.excluded, o.icalc == 0.0);
    if (o.icalc == 0.0) continue;
    EXPECT_NEAR(l.ical, o.icalc, 1e-3 * o.icalc + 2e-4);
    EXPECT_NEAR(l.corr, o.icalc / (2.5 * o.f2), 1e-3 * l.corr + 1e-5);
    group += o.icalc;
    if (l.partner) continue;
    EXPECT_NEAR(l.iobs, group, 1e-4 * group + 1e-4);
    group = 0.0;
  }

  // The corrections of every observation inside the band, ordered by
  // wavelength, under the indices of the unique reflection it measures
  // (m m m: the signs dropped): the script's flux, efficiency and
  // extinction, no absorption.
  const std::vector<std::string> corr = Lines(File("correction_file.inf"));
  std::multimap<std::array<int, 3>, const Observation*> by_hkl;
  int inside = 0;
  for (const Observation& o : e.obs)
    if (o.icalc != 0.0) {
      by_hkl.insert({Key(o.hkl[0], o.hkl[1], o.hkl[2]), &o});
      ++inside;
    }
  ASSERT_EQ(corr.size(), static_cast<std::size_t>(inside) + 1);
  double previous = 0.0;
  for (std::size_t i = 1; i < corr.size(); ++i) {
    std::istringstream w(corr[i]);
    int h = 0, k = 0, l = 0;
    double lambda = 0, flux = 0, absorption = 0, eff = 0, ext = 0;
    w >> h >> k >> l >> lambda >> flux >> absorption >> eff >> ext;
    EXPECT_GE(lambda, previous);
    previous = lambda;
    const Observation* o = nullptr;
    for (auto [it, end] = by_hkl.equal_range(Key(h, k, l)); it != end; ++it)
      if (std::fabs(it->second->lambda - lambda) < 1e-5) o = it->second;
    ASSERT_NE(o, nullptr) << corr[i];
    EXPECT_NEAR(flux, o->flux, 2e-5 + 1e-4 * flux) << corr[i];
    EXPECT_NEAR(eff, o->eff, 2e-5 + 1e-4 * eff) << corr[i];
    EXPECT_NEAR(ext, o->ext, 2e-5) << corr[i];
    EXPECT_EQ(absorption, 1.0) << corr[i];
  }

  // The Fourier records merged into unique reflections: cctbx's
  // merge_equivalents of |F| over the same observations.
  const std::vector<std::string> fou = Lines(File("job.fou"));
  ASSERT_EQ(fou.size(), e.merged.size());
  for (const std::string& line : fou) {
    std::istringstream w(line);
    int h = 0, k = 0, l = 0;
    double fobs = 0, fcalc = 0;
    w >> h >> k >> l >> fobs >> fcalc;
    const auto it = e.merged.find(Key(h, k, l));
    ASSERT_NE(it, e.merged.end()) << line;
    EXPECT_NEAR(fobs, it->second, 1e-3 * it->second + 1e-5) << line;
    EXPECT_NEAR(fcalc, it->second, 1e-3 * it->second + 1e-5) << line;
  }
}

// The agreement factors of the listing recomputed from its observations;
// the worst reflections and the plot file are the listing's closing lines.
TEST_F(PbSO4_Laue, NoisyIntensitiesLandWithinThreeSigma) {
  const std::map<std::string, Estimate> got = Refine(true);
  qd2k_job::Expect_Within_Three_Sigma(got, Model);

  const std::string out = File("job.out");
  const std::vector<Listed> listed = Final_Laue_Listing(out);
  ASSERT_GT(listed.size(), 200u);
  // The sigma of each observation from its file (the listing shows the
  // normalised difference only).
  std::vector<double> sigma;
  for (const char* f : {"laue_a_noisy.hkl", "laue_b_noisy.hkl"})
    for (const std::string& line : Lines(File(f))) {
      std::istringstream w(line);
      int h = 0, k = 0, l = 0;
      double iobs = 0, s = 0;
      if (line.empty() || line[0] == '!' || !(w >> h >> k >> l >> iobs >> s) || (h == 0 && k == 0 && l == 0))
        continue;
      sigma.push_back(s);
    }
  ASSERT_EQ(sigma.size(), listed.size());
  double sum_f = 0, sum_df = 0, sum_i = 0, sum_di = 0, chi = 0, sum_w = 0, group = 0, worst = 0;
  int n = 0, members = 0;
  struct Closing {
    const Listed* l;
    double ical, sigma;
  };
  std::vector<Closing> closing;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const Listed& l = listed[i];
    group += l.ical;
    ++members;
    if (l.partner) continue;
    const double b = group;
    const int summed = members;
    group = 0.0;
    members = 0;
    if (l.excluded) continue;
    const double w = 1.0 / (sigma[i] * sigma[i]);
    sum_f += std::sqrt(l.iobs);
    sum_df += std::fabs(std::sqrt(l.iobs) - std::sqrt(b));
    sum_i += l.iobs;
    sum_di += std::fabs(l.iobs - b);
    chi += w * (l.iobs - b) * (l.iobs - b);
    sum_w += w * l.iobs * l.iobs;
    // r, Iobs and every Icalc of the group are listed to four decimals.
    EXPECT_NEAR(l.r, (l.iobs - b) / sigma[i], 5e-5 + 5e-5 * (1 + summed) / sigma[i]) << i;
    worst = std::max(worst, std::fabs(l.r));
    closing.push_back({&l, b, sigma[i]});
    ++n;
  }
  auto listed_factor = [&](const std::string& name) {
    const std::size_t at = out.rfind(" =>    " + name);
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? -1.0 : std::stod(out.substr(out.find(':', at) + 1));
  };
  // The listing shows them to two decimals.
  EXPECT_NEAR(listed_factor("RF2 -factor"), 100.0 * sum_di / sum_i, 5.1e-3);
  EXPECT_NEAR(listed_factor("RF  -factor"), 100.0 * sum_df / sum_f, 5.1e-3);
  EXPECT_NEAR(listed_factor("RF2w-factor"), 100.0 * std::sqrt(chi / sum_w), 5.1e-3);
  // The chi2 over the observations less the refined atom parameters.
  EXPECT_NEAR(listed_factor("Chi2(Intens)"), chi / (n - 2), 5.1e-3);

  // The worst reflections: the closing lines whose normalised difference
  // passes 0.6 of the largest, in the listing's order, with its values.
  std::vector<std::string> bad = Lines(File("job_bad_refl.hkl"));
  ASSERT_GT(bad.size(), 5u);
  bad.erase(bad.begin(), bad.begin() + 5);
  std::size_t next = 0;
  for (const Closing& c : closing) {
    if (std::fabs(c.l->r) <= 0.6 * worst + 1e-3) continue;
    ASSERT_LT(next, bad.size());
    std::istringstream w(bad[next++]);
    int h = 0, k = 0, l = 0, ivk = 0, code = 0;
    double iobs = 0, ical = 0, r = 0;
    w >> h >> k >> l >> ivk >> code >> iobs >> ical >> r;
    EXPECT_EQ((std::array<int, 3>{h, k, l}), c.l->hkl);
    EXPECT_NEAR(iobs, c.l->iobs, 1e-4);
    EXPECT_NEAR(ical, c.l->ical, 1e-4);
    EXPECT_NEAR(r, c.l->r, 1e-4);
  }
  EXPECT_EQ(next, bad.size());

  // The plot file: every closing line inside the band, ordered by
  // sin(theta)/lambda, with the group's totals and the file's sigma.
  std::vector<std::string> prf = Lines(File("job.prf"));
  ASSERT_EQ(prf.size(), closing.size() + 2);
  // Lines of one sin(theta)/lambda may come in any order: each is matched
  // to the closing line of its indices and observed intensity.
  double last = 0.0;
  std::vector<bool> taken(closing.size(), false);
  for (std::size_t i = 2; i < prf.size(); ++i) {
    std::istringstream w(prf[i]);
    double stl = 0, gobs = 0, gcal = 0, s = 0, r = 0;
    int h = 0, k = 0, l = 0;
    w >> stl >> gobs >> gcal >> s >> r >> h >> k >> l;
    EXPECT_GE(stl, last) << prf[i];
    last = stl;
    std::size_t j = 0;
    while (j < closing.size() && (taken[j] || closing[j].l->hkl != std::array<int, 3>{h, k, l} ||
                                  std::fabs(closing[j].l->iobs - gobs) > 5.1e-3))
      ++j;
    ASSERT_LT(j, closing.size()) << prf[i];
    taken[j] = true;
    const Closing& c = closing[j];
    EXPECT_NEAR(stl, c.l->stl, 1e-5) << prf[i];
    EXPECT_NEAR(gcal, c.ical, 5.1e-3 + 1e-5 * c.ical) << prf[i];
    EXPECT_NEAR(s, c.sigma, 5.1e-3) << prf[i];
    EXPECT_NEAR(r, c.l->r, 5.1e-3) << prf[i];
  }
}

// The same observations with the spectrum of a fixed histogram file: the
// intensities of the model are those of the script's interpolation of it.
// A reflection set without reflections (an empty file, or its title
// alone) is refused by its name, whichever of the two it is.
TEST_F(PbSO4_Laue, AnEmptyReflectionSetIsRefusedByName) {
  const std::string control = Bytes(Example / "pbso4_laue.pcr");
  for (const char* set : {"laue_a.hkl", "laue_b.hkl"}) {
    for (const char* text : {"", "PbSO4 Laue set\n"}) {
      SCOPED_TRACE(std::string(set) + " holding \"" + text + "\"");
      for (const char* f : {"laue_a.hkl", "laue_b.hkl"})
        fs::copy_file(Example / f, dir / f, fs::copy_options::overwrite_existing);
      std::ofstream(dir / set, std::ios::binary) << text;
      EXPECT_EQ(Run(control), 1);
      const std::string screen = File("qd2k.screen");
      EXPECT_NE(screen.find(" =>  No reflection read from the Laue reflection file " + std::string(set)),
                std::string::npos)
          << screen;
    }
  }
}

TEST_F(PbSO4_Laue, FixedHistogramSpectrum) {
  std::string s = Bytes(Example / "pbso4_laue_hist.pcr");
  Replace(s, "\n 10  0.10", "\n  1  0.10");
  ASSERT_EQ(Run(s), 0) << File("qd2k.screen");
  const std::string out = File("job.out");
  EXPECT_NE(
      out.find(
          "    It contains    37 points between Lambda_min =   0.60000 and lambda_max =   2.40000 angstroms"),
      std::string::npos);
  const Expected e = Read_Expected();
  const std::vector<Listed> listed = Final_Laue_Listing(out);
  ASSERT_EQ(listed.size(), e.obs.size());
  // The band is the histogram's: the observations outside the Chebyshev
  // band of the other files are inside it.
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const double want = e.obs[i].icalc_fixed;
    EXPECT_FALSE(listed[i].excluded) << "observation " << i + 1;
    EXPECT_NEAR(listed[i].ical, want, 1e-3 * want + 2e-4) << "observation " << i + 1;
  }
}

// A line of the histogram file that does not read stops the run naming the
// file, the line and the field, where it was passed over and the run went
// on with one point fewer.
TEST_F(PbSO4_Laue, AnUnreadHistogramLineStopsTheRun) {
  std::string flux = File("flux.dat");
  Replace(flux, "\n   0.60000     1.189542\n", "\n   0.60000     abc\n");
  std::ofstream(dir / "flux.dat", std::ios::binary) << flux;
  EXPECT_EQ(Run(Bytes(Example / "pbso4_laue_hist.pcr")), 1);
  const std::string screen = File("qd2k.screen");
  EXPECT_NE(screen.find("flux.dat, line 5: field 2 of the wavelength and flux, 'abc', is not a number"),
            std::string::npos)
      << screen;
  EXPECT_FALSE(fs::exists(dir / "job.out") && File("job.out").find("It contains") != std::string::npos);
}

}  // namespace
