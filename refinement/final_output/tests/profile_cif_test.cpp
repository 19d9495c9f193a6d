// The powder profile CIF of a pattern: written byte for byte as the
// committed file, which PyCifRW and cod-tools' cif_filter accept and whose
// point and reflection loops python3-gemmi reads back
// (tools/final_output/profile_cif_readback.py) into the state's columns:
// point indices with a gap over the excluded region, the abscissa corrected
// by the zero shift, no reflection outside the measured range, satellites
// with their fractional indices and an index of -100 kept apart from the
// field before it.
#include <cmath>
#include <fstream>
#include <sstream>

#include "qd/final_output/report_cif.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;
namespace fo = qd::final_output;

namespace {

int32_t Packed(int32_t ph, int32_t h, int32_t k, int32_t l) {
  return ph * (1 << 27) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
}

class Profile_Cif_Test : public Run_Test {
 protected:
  static void Pattern_Of_Six_Points() {
    qd::Pcr.File_Names[1] = "runs/pbso4 d1a";
    qd::Pcr.NPHASE = 1;
    // A simulated neutron pattern: the observed squared structure factors
    // are the calculated ones (a refined pattern's come from the counts, as
    // the run's report shows).
    qd::Pcr_Pat(1).JOBTYP = 3;
    qd::Pcr_Pat(1).IXUNIT = 0;
    qd::Pcr_Pat(1).NEXCRG = 1;
    qd::Pattern(1).Excl_Low[0] = 20.15f;
    qd::Pattern(1).Excl_High[0] = 20.22f;
    qd::Pattern(1).Thmin = 20.0f;
    qd::Pattern(1).Step = 0.05f;
    qd::Pattern(1).Thmax = 20.25f;
    qd::Pattern(1).Lambda1 = 1.912f;
    qd::Pattern_Value(1, 1) = 0.01f;
    qd::Dim.NPTS[0] = 6;
    for (int32_t i = 1; i <= 6; ++i) {
      qd::Arr.TXV(i, 1) = 20.0f + 0.05f * static_cast<float>(i - 1);
      qd::Arr.Y(i, 1) = 1000.0f + 10.0f * static_cast<float>(i);
      qd::Arr.VAR(i, 1) = qd::Arr.Y(i, 1);
      qd::Arr.YC(i, 1) = 990.0f + 11.0f * static_cast<float>(i);
      qd::Arr.BK(i, 1) = 500.0f + static_cast<float>(i);
    }
    qd::Stats[0] = {};
    qd::Stats[0].Rp = 3.52f;
    qd::Phase(1) = {};
    qd::Phase(1).Nvk = 1;
    qd::Phase(1).Prop_Vectors[0] = {0.5f, 0.0f, 0.25f};
    qd::Phase_Pat(1, 1).Nrefl_Phase = 4;
    struct R {
      int32_t h, k, l, mult, vk;
      float pos;
    };
    const R refl[4] = {{1, 1, 0, 4, 0, 20.02f},
                       {-100, 2, 3, 192, 0, 20.1f},
                       {1, 0, 0, 2, 1, 20.12f},
                       {2, 2, 2, 8, 0, 21.0f}};
    for (int32_t r = 1; r <= 4; ++r) {
      const R& x = refl[r - 1];
      qd::Arr.IREFS(r, 1) = Packed(1, x.h, x.k, x.l);
      qd::Arr.MLT(r, 1) = x.mult;
      qd::Arr.IHKL(r, 1) = x.vk;
      qd::Arr.REFS(r, 2, 1) = x.pos;
      qd::Arr.REFS(r, 4, 1) = 2.5f / static_cast<float>(r);
      qd::Arr.FOBS(r, 1) = 100.0f * static_cast<float>(r);
      qd::Arr.FF(r, 1) = 101.0f * static_cast<float>(r);
      qd::Arr.FHASEN(r, 1) = r == 2 ? 3.14159265f : 0.0f;
    }
  }
};

TEST_F(Profile_Cif_Test, PointsAndReflectionsReadBack) {
  Pattern_Of_Six_Points();
  ASSERT_TRUE(fo::Write_Profile_Cif("pbso4 d1a_prof.cif", 1));
  const std::string written = Bytes("pbso4 d1a_prof.cif");
  const std::string fixture_name = Data_Path("profile_cif_one_pattern.cif");
  if (std::getenv("QS_WRITE_FIXTURES") != nullptr) std::ofstream(fixture_name, std::ios::binary) << written;
  EXPECT_EQ(written, Bytes(fixture_name));
  EXPECT_NE(written.find("\ndata_pbso4_d1a\n"), std::string::npos);

  std::ifstream in(Data_Path("profile_cif_readback.txt"));
  ASSERT_TRUE(in.good());
  std::vector<int32_t> points;
  int refl = 0, parsers = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string what;
    s >> what;
    if (what == "point") {
      int32_t i = 0;
      float x, y, yc, bk;
      s >> i >> x >> y >> yc >> bk;
      EXPECT_NEAR(x, qd::Arr.TXV(i, 1) - 0.01f, 1.0e-4) << line;
      EXPECT_NEAR(y, qd::Arr.Y(i, 1), 1.0e-3) << line;
      EXPECT_NEAR(yc, qd::Arr.YC(i, 1), 1.0e-3) << line;
      EXPECT_NEAR(bk, qd::Arr.BK(i, 1), 1.0e-3) << line;
      points.push_back(i);
    } else if (what == "points") {
      int32_t count = 0;
      s >> count;
      EXPECT_EQ(count, 4);
    } else if (what == "refln") {
      std::string h, k, l;
      int32_t mult = 0;
      float fobs = 0.0f;
      s >> h >> k >> l >> mult >> fobs;
      ++refl;
      const int32_t r = static_cast<int32_t>(std::lround(fobs / 101.0f));
      EXPECT_NEAR(fobs, qd::Arr.FF(r, 1), 1e-3) << line;
      EXPECT_EQ(mult, qd::Arr.MLT(r, 1)) << line;
      if (r == 2) {
        EXPECT_EQ(h, "-100");
      }
      if (r == 3) {
        EXPECT_EQ(h + " " + k + " " + l, "1.50 0.00 0.25");
      }
      EXPECT_NE(r, 4) << "outside the measured range";
    } else if (what == "pycifrw" || what == "cif_filter") {
      // PyCifRW's block count; cif_filter's status, errors and warnings
      // other than names outside its dictionary.
      std::string rest;
      std::getline(s, rest);
      EXPECT_EQ(rest, what == "pycifrw" ? " 1" : " 0 0 0") << line;
      ++parsers;
    }
  }
  EXPECT_EQ(parsers, 2);
  EXPECT_EQ(points, (std::vector<int32_t>{1, 2, 3, 6}));
  EXPECT_EQ(refl, 3);
}

TEST_F(Profile_Cif_Test, BlankDataNameGivesTheProfileBlock) {
  Pattern_Of_Six_Points();
  qd::Pcr.File_Names[1] = "";
  qd::Pcr_Pat(1).IXUNIT = 1;
  qd::Pattern(1).Dtt1_Eff = 0.0f;
  ASSERT_TRUE(fo::Write_Profile_Cif("t_prof.cif", 1));
  const std::string written = Bytes("t_prof.cif");
  EXPECT_NE(written.find("\ndata_profile\n \n_pd_block_id      ?\n"), std::string::npos);
  // Time of flight: no wavelength, no range, the d-spacing column, and no
  // division by a zero time-of-flight coefficient.
  EXPECT_EQ(written.find("_diffrn_radiation_wavelength"), std::string::npos);
  EXPECT_EQ(written.find("_pd_meas_2theta_range_min"), std::string::npos);
  EXPECT_NE(written.find("\n_pd_proc_d_spacing \n"), std::string::npos);
  EXPECT_NE(written.find("\n     1          ?"), std::string::npos);
}

}  // namespace
