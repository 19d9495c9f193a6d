// The listing of the Fourier components of spherical moments: an
// orthorhombic cell gives the moduli along the axes; on the oblique cell of
// the monoclinic model the listed components are those the kernel uses.
#include "qd/structure_factors/moment_components.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mag_fixture.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"

namespace {

using namespace qd;
namespace sf = qd::structure_factors;

// The seven numbers of the atom line of the listing.
std::vector<double> Listed(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  std::istringstream w(lines.back().substr(11));
  std::vector<double> v(7);
  for (double& x : v) w >> x;
  return v;
}

std::vector<double> List_Atom(float rm, float rphi, float rtheta) {
  Atom(1).Value[5] = rm;
  Atom(1).Value[6] = rphi;
  Atom(1).Value[7] = rtheta;
  Atom(1).Value[8] = 1.0f;
  Atom(1).Value[9] = 0.0f;
  Atom(1).Value[10] = 0.0f;
  const std::string file = fixture::Scratch_Dir() + "/moments.out";
  records::Close(7);
  records::Open(7, file);
  sf::Write_Moment_Fourier_Comps(1, 1, 0);
  records::Close(7);
  return Listed(file);
}

TEST(Moment_Components, OrthorhombicAxesAndObliqueCell) {
  mag_test::Load(mag_test::Named_Model("Fe001"));
  std::vector<double> v = List_Atom(3.0f, 0.0f, 90.0f);
  EXPECT_NEAR(v[0], 3.0, 1e-4);
  EXPECT_NEAR(v[1], 0.0, 1e-4);
  EXPECT_NEAR(v[2], 0.0, 1e-4);
  EXPECT_NEAR(v[5], 1.0, 1e-4);  // the imaginary part (1, 0, 0): along c
  v = List_Atom(3.0f, 0.0f, 0.0f);
  EXPECT_NEAR(v[2], 3.0, 1e-4);
  // Oblique: the kernel's coefficients.
  mag_test::Load(mag_test::Named_Model("MonoclinicSph"));
  v = List_Atom(3.1f, 35.0f, 62.0f);
  float f2 = 0.0f;
  Arr.IHKL(1, 1) = 0;
  sf::Calc_StrFac_Magnetic(1, 1, 1, Phase(1).Nsym, 1, 0, 2, {1.0f, 0.0f, 0.0f}, 0.01f, f2);
  const auto& re = sf::Mag_Caches().Mom_Coef_Re[0];
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(v[i], re[i], 1e-4) << i;
}

}  // namespace
