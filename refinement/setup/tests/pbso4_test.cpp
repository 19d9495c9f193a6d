// The PbSO4 neutron job of the examples set up to its phases: the control
// file through the reader, the data, the background, and the listings of
// the set-up against golden files.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "qd/console/job_files.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/strings/findfmt.hpp"

using namespace fixture;
using namespace qd::setup;

namespace {

class PbSO4_Test : public Run_Test {};

// The PbSO4 control file and its data read by the reader in the scratch
// directory, the listings open; edit changes the control file's text first.
void Read_PbSO4(const std::function<void(std::string&)>& edit = {}) {
  const std::string ex = std::string(QS_SOURCE_DIR) + "/examples/pbso4/";
  fs::copy_file(ex + "pbso4.pcr", "pbso4.pcr", fs::copy_options::overwrite_existing);
  if (edit) {
    std::string text = Bytes("pbso4.pcr");
    edit(text);
    Write_File("pbso4.pcr", text);
  }
  fs::copy_file(ex + "neutron.dat", "neutron.dat", fs::copy_options::overwrite_existing);
  qd::Deallocate_Refinement_Arrays();
  qd::Pcr.File_Names[0] = "pbso4";
  qd::pcr_reader::Caller.Ask_Keyboard = false;
  qd::pcr_reader::Read_Pcr("pbso4.pcr");
  records::Close(1);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << msg::Recorded().screen;
  qd::console::Open_Job_Files_Con(2, 0, 0);
  ASSERT_FALSE(qd::Msg.Open_Error);
  msg::Start_Recording();
}

TEST_F(PbSO4_Test, NeutronJobSetsUpToItsPhases) {
  Read_PbSO4();
  EXPECT_EQ(Setup_Refinement(), Setup_Exit::Normal);
  records::Close(7);
  records::Close(8);

  ASSERT_EQ(qd::Dim.NPTS[0], 2920);
  EXPECT_EQ(qd::Arr.TXV(1, 1), 10.0f);
  EXPECT_EQ(qd::Arr.TXV(2920, 1), 10.0f + 2919.0f * 0.05f);
  EXPECT_EQ(qd::Arr.Y(1, 1), 220.0f);
  EXPECT_EQ(qd::Arr.Y(2920, 1), 326.0f);
  for (int32_t i = 1; i <= 2920; ++i) ASSERT_EQ(qd::Arr.BK(i, 1), 200.0f);
  // Reflections of the phase with the multiplicity in their Lorentz factor,
  // and the species of the atoms (O1, O2 and O3 share oxygen).
  const int32_t nref = qd::Phase_Pat(1, 1).Nrefl_Phase;
  EXPECT_GT(nref, 150);
  for (int32_t r = 1; r <= nref; ++r) {
    const double v = qd::Arr.REFS(r, 4, 1);
    const double lp = qd::Arr.MLT(r, 1) / (2.0 * v * std::sqrt(1.0 - v));
    ASSERT_NEAR(qd::Arr.REFS(r, 3, 1), lp, 2e-5 * lp) << r;
  }
  EXPECT_EQ(qd::N_Species[0], 3);
  // ATZ of four PbSO4 in the cell.
  EXPECT_NEAR(qd::Phase(1).ATZ, 4.0f * (207.2f + 32.065f + 4.0f * 15.9994f), 0.01f);
  EXPECT_FLOAT_EQ(qd::Occ_Factor[0], 1.0f);
  // Sites of multiplicity 4 and 8, each fully occupied.
  for (int32_t a = 1; a <= 5; ++a) {
    EXPECT_EQ(qd::Site_Mult[static_cast<std::size_t>(a - 1)], a == 5 ? 8 : 4) << a;
    EXPECT_FLOAT_EQ(qd::Occ_Site[static_cast<std::size_t>(a - 1)], 1.0f) << a;
  }
  for (int32_t a = 1; a <= 5; ++a) EXPECT_EQ(qd::Atom_Species(a, 1, 1), std::min(a, 3)) << a;
  EXPECT_EQ(Bytes("pbso4.out"), Bytes(Data_Path("pbso4.out")));
  EXPECT_EQ(Bytes("pbso4.sum"), Bytes(Data_Path("pbso4.sum")));
  EXPECT_EQ(msg::Recorded().screen, Bytes(Data_Path("pbso4.screen")));
  if (::testing::Test::HasFailure())
    for (const char* f : {"pbso4.out", "pbso4.sum"})
      fs::copy_file(f, home / (std::string("new_") + f), fs::copy_options::overwrite_existing);
  if (::testing::Test::HasFailure()) std::ofstream(home / "new_pbso4.screen") << msg::Recorded().screen;
}

TEST_F(PbSO4_Test, ColumnsOfASmallDimensionFileRefuseTheData) {
  Write_File("quandrel.dim", "MaxPOINT = 2000 !\nMaxREFLX = 2000 !\nMaxPARAM = 100 !\nMaxOVERL = 200 !\n");
  Read_PbSO4();
  ASSERT_EQ(qd::Dim.MaxPOINT, 2000);
  const std::string screen = Stopped([] { (void)Setup_Refinement(); });
  EXPECT_NE(
      screen.find(" => Program can handle 1999 points,  2920 points were input\n => Data file: neutron.dat\n"
                  " =>  Too many points"),
      std::string::npos)
      << screen;
  records::Close(7);
  EXPECT_NE(
      Bytes("pbso4.out")
          .find(" => Program can handle 1999 points, \n                       2920 points were input\n"),
      std::string::npos);
}

// A code number that no parameter has is refused naming the lines and
// fields of the codes around it, and of a value that reads as its code.
TEST_F(PbSO4_Test, HoleInTheCodesNamesTheLinesAroundIt) {
  struct Case {
    std::string from, to;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases{
      {"  0.00000   11.0  0.00000",
       "     11.0 0.00000  0.00000",
       {"the value of Zero_pat1 (line 28, field 1) reads as a code of parameter 1",
        "the next code above it is that of parameter 2, Bck_0_pat1 (line 31, field 1)"}},
      {"111.00     0.00   121.00",
       "  0.00     0.00   121.00",
       {"the next code above it is that of parameter 12, Z_S_ph1 (line 52, field 3); the last below it is "
        "that of parameter 10, Biso_Pb_ph1 (line 50, field 4)"}},
  };
  for (const Case& c : cases) {
    Read_PbSO4([&](std::string& text) {
      const auto at = text.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.from;
      text.replace(at, c.from.size(), c.to);
    });
    const std::string screen = Stopped([] { (void)Setup_Refinement(); });
    for (const std::string& s : c.said) EXPECT_NE(screen.find(s), std::string::npos) << s << "\n" << screen;
    records::Close(7);
    records::Close(8);
  }
}

}  // namespace
