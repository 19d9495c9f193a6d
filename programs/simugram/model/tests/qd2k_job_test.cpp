// The template's pattern against qd2k's calculation job of the same
// structure, for neutrons and X-rays: the pseudo-Voigt of profile 7 with
// the template's U V W X, its sizes as GauSiz = (K/Gs)^2 and Y = K/Ls, a
// window of 25 widths and no background. The occupancies of the control
// file are the template's divided by the group's 48 operators. Positions
// agree within 0.0015 degree, integrated intensities within 0.1 % (and the
// listing's last decimal), the profiles within 0.5 % of the strongest point.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_in.hpp"
#include "simugram/model/model.hpp"
#include "template_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace simugram::model;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Fixed(double v, int decimals) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// The control file of a neutron calculation of the settings' model.
std::string Control_File(const Simugram_State& st, double scale, int job = 3) {
  const Powder_Calc_Settings& s = st.settings;
  const double k = s.lambda * 57.29577951308232;
  const std::string lam = Fixed(s.lambda, 6);
  std::ostringstream o;
  o << "COMM SrTiO3 pattern calculation\n"
       "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
       "   "
    << job
    << "   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
       "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
       "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0\n"
       "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
    << " " << lam << " " << lam
    << "  0.00000   70.000 25.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
       "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
       "  1  0.01  1.00  1.00  1.00  1.00  "
    << Fixed(s.thmin, 4) << "  " << Fixed(s.step, 6) << "  " << Fixed(s.thmax, 4)
    << "   0.000   0.000\n"
       "       0    !Number of refined parameters\n"
       "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
       "  0.00000    0.0  0.00000    0.0  0.00000    0.0 "
    << lam
    << "    0.00   0\n"
       "!   Background coefficients/codes\n"
       "       0.000       0.000       0.000       0.000       0.000       0.000\n"
       "        0.00        0.00        0.00        0.00        0.00        0.00\n"
       "!  Data for PHASE number:   1\n"
       "SrTiO3\n"
       "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
       "   "
    << st.atoms.N_Atoms
    << "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   7   0\n"
       "P m -3 m                 <--Space group symbol\n"
       "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  for (int32_t i = 0; i < st.atoms.N_Atoms; ++i) {
    const auto& a = st.atoms.Atoms[static_cast<std::size_t>(i)];
    o << a.Label << " " << a.Scatt_Symbol;
    for (float x : a.Coords) o << " " << Fixed(x, 5);
    o << " " << Fixed(a.Biso, 5) << " " << Fixed(a.Occ, 8) << "   0   0   0    0\n"
      << "                  0.00     0.00     0.00     0.00      0.00\n";
  }
  o << "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    << "   " << Fixed(scale, 6)
    << "   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
       "        0.00     0.000     0.000     0.000     0.000     0.000\n"
       "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
    << "   " << Fixed(s.U, 6) << "   " << Fixed(s.V, 6) << "   " << Fixed(s.W, 6) << "   " << Fixed(s.X, 6)
    << "   " << Fixed(k / s.Ls, 8) << "   " << Fixed((k / s.Gs) * (k / s.Gs), 8)
    << "   0.000000    0\n"
       "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
       "!     a          b         c        alpha      beta       gamma\n";
  for (float v : st.cell.Cell_Lengths) o << "   " << Fixed(v, 6);
  for (float v : st.cell.Cell_Angles) o << "   " << Fixed(v, 6);
  o << "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
       "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return o.str();
}

struct Listed {
  double two_theta = 0, intensity = 0;
};

// h k l -> position and integrated intensity of the listing's reflection
// table.
std::map<std::array<int, 3>, Listed> Listed_Reflections(const std::string& out) {
  std::map<std::array<int, 3>, Listed> v;
  std::istringstream in(out);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Mult     Hw         2theta      Icalc") != std::string::npos) {
      table = true;
      continue;
    }
    if (!table) continue;
    std::istringstream w(line);
    int no = 0, code = 0, m = 0;
    std::array<int, 3> h{};
    double hw = 0;
    Listed l;
    if (w >> no >> code >> h[0] >> h[1] >> h[2] >> m >> hw >> l.two_theta >> l.intensity)
      v[h] = l;
    else if (!v.empty())
      break;
  }
  return v;
}

// The calculated column of the column profile file.
std::vector<double> Calculated(const std::string& prf) {
  std::istringstream in(prf);
  std::string line;
  while (std::getline(in, line) && line.find("Ycal") == std::string::npos) {
  }
  std::vector<double> y;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    double t, obs, cal;
    if (!(w >> t >> obs >> cal) || line.find('(') != std::string::npos) break;
    y.push_back(cal);
  }
  return y;
}

// Neutrons (job 3) and X-rays (job 2): qd2k puts no polarisation factor on
// a calculation without a monochromator, as Simugram puts none.
class Qd2kJob : public ::testing::TestWithParam<int> {};

TEST_P(Qd2kJob, TemplateGivesTheCalculationJobsPeaksAndProfile) {
  const bool neutrons = GetParam() == 1;
  const template_run::Scratch_Folder scratch("simugram_qd2k_");
  const fs::path& dir = scratch.dir;
  Simugram_State st;
  ASSERT_NO_FATAL_FAILURE(template_run::Calculate_Template(st, GetParam()));
  const float lambda = st.settings.lambda;
  // Simugram's integrated intensity of a reflection.
  const auto Intensity = [&](const vdl::reflections::Reflection& r) {
    const double sin_t = r.Stl * lambda, cos_t = std::sqrt(1.0 - sin_t * sin_t);
    return r.Mult * r.Fcalc * r.Fcalc * st.settings.rvol * 0.5 / (cos_t * sin_t * sin_t);
  };
  double strongest = 0.0;
  for (int32_t i = 0; i < st.reflections.Num_Refl; ++i)
    strongest = std::max(strongest, Intensity(st.reflections.Refl[static_cast<std::size_t>(i)]));
  ASSERT_GT(strongest, 0.0);

  // qd2k's intensity is scale m |F|^2 / (2 sin^2 theta cos theta), its
  // occupancies the template's; the scale holds a gain
  // that makes the strongest reflection 1000, so that the listing's one
  // decimal keeps the weak reflections while the profile's strongest point
  // fits its column.
  const double gain = 1000.0 / strongest;
  const double scale = gain * st.settings.rvol;
  std::ofstream(dir / "srtio3.pcr", std::ios::binary) << Control_File(st, scale, neutrons ? 3 : 2);
  std::ofstream(dir / "none.input") << "";
  const int rc = fixture::Spawn_In(dir, {QD2K_PATH, "srtio3"}, "none.input", "qd2k.screen");
  ASSERT_TRUE(rc >= 0 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << Bytes(dir / "qd2k.screen");

  const auto listed = Listed_Reflections(Bytes(dir / "srtio3.out"));
  ASSERT_FALSE(listed.empty());
  int compared = 0;
  for (int32_t i = 0; i < st.reflections.Num_Refl; ++i) {
    const auto& r = st.reflections.Refl[static_cast<std::size_t>(i)];
    const double sin_t = r.Stl * lambda;
    const double two_theta = 2.0 * std::asin(sin_t) * 57.29577951308232;
    if (two_theta > st.settings.thmax) continue;
    std::array<int, 3> h{r.Hkl[0], r.Hkl[1], r.Hkl[2]};
    std::sort(h.begin(), h.end(), [](int a, int b) { return std::abs(a) > std::abs(b); });
    for (int& x : h) x = std::abs(x);
    const auto at = listed.find(h);
    ASSERT_NE(at, listed.end()) << h[0] << " " << h[1] << " " << h[2];
    const double ours = gain * Intensity(r);
    EXPECT_NEAR(two_theta, at->second.two_theta, 1.5e-3) << h[0] << h[1] << h[2];
    EXPECT_NEAR(ours, at->second.intensity, 1e-3 * ours + 0.05) << h[0] << h[1] << h[2];
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(listed.size()));

  const std::vector<double> theirs = Calculated(Bytes(dir / "srtio3.prf"));
  ASSERT_EQ(theirs.size(), st.pattern.y.size());
  const double top = *std::max_element(theirs.begin(), theirs.end());
  ASSERT_GT(top, 0.0);
  double worst = 0.0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < theirs.size(); ++i)
    if (std::fabs(gain * st.pattern.y[i] - theirs[i]) > worst)
      worst = std::fabs(gain * st.pattern.y[i] - theirs[i]), at = i;
  EXPECT_LT(worst / top, 5e-3) << "at point " << at + 1 << ": " << gain * st.pattern.y[at] << " against "
                               << theirs[at];
}

INSTANTIATE_TEST_SUITE_P(Radiations, Qd2kJob, ::testing::Values(1, 0),
                         [](const auto& p) { return p.param == 1 ? "Neutrons" : "Xrays"; });

}  // namespace
