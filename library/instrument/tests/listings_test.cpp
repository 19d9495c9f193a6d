/*
 * Checks the text of the listings of powder runs, single-crystal runs and run parameters. A test
 * reads a run from the fixtures and passes Listed a callable that writes to a unit; Listed
 * captures the output in a scratch file and returns it as lines. Lines with a telling detail are
 * compared literally, and whole listings go to Expect_Golden.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/numor.hpp"

namespace {

using namespace vdl::instrument;
namespace fs = std::filesystem;

// The callable receives the unit number and must leave the unit open, as it is closed here before
// the lines are read back. The scratch directory is gone by the time the lines are returned.
template <class Write>
std::vector<std::string> Listed(Write write) {
  const auto file = fixture::Scratch("listed") / "out.txt";
  records::Open_Options options;
  options.status = records::Open_Status::Replace;
  options.action = records::Open_Action::Write;
  EXPECT_EQ(records::Open(78, file.string(), options), records::Ok);
  records::Mark_Report(78);  // as the plotter's header listing is
  write(78);
  records::Close(78);
  auto lines = fixture::Lines_Of(file.string());
  fs::remove_all(file.parent_path());
  return lines;
}

// The listing equals its golden file (a snapshot of this library's output,
// rewritten with QS_WRITE_GOLDEN=1; its first line says so).
void Expect_Golden(const std::vector<std::string>& lines, const std::string& name) {
  const std::string path = fixture::Data(name);
  const std::string first = "# Golden listing written by the library itself (QS_WRITE_GOLDEN=1); a snapshot.";
  // Any value of the variable, even 0, rewrites the file. The comparison below then reads back
  // what was just written, so such a run says nothing about whether the output is right.
  if (std::getenv("QS_WRITE_GOLDEN")) {
    std::ofstream out(path);
    out << first << '\n';
    for (const auto& l : lines) out << l << '\n';
  }
  auto golden = fixture::Lines_Of(path);
  // This check has to precede the erase, which is undefined on an empty vector.
  ASSERT_FALSE(golden.empty()) << path;
  golden.erase(golden.begin());
  EXPECT_EQ(lines, golden) << name;
}

TEST(RunListings, PowderHeaderAndFullListings) {
  Powder_Numor num;
  Read_Powder_Numor_File(fixture::Data("pwk.dat"), "PWK", num, true);
  ASSERT_FALSE(Err_Instrm_Data);
  auto lines = Listed([&](int u) { List_Numor_Header_Powder(num, u); });
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[1], " ---  Header Information about the NUMOR:   1234 of instrument PWK");
  EXPECT_EQ(lines[6], "      INTRUMENT: PWK");
  EXPECT_EQ(lines[10], "      MONITOR:          0.000");
  EXPECT_EQ(lines[12], "    Temp-SETPNT:        300.500 Kelvin");
  Expect_Golden(lines, "pwk_header.lst");
  num.numor = 1234567;
  num.monitor = 1.0e12f;
  // Too wide for their columns: wider, after a blank.
  lines = Listed([&](int u) { List_Numor_Header_Powder(num, u); });
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[1], " ---  Header Information about the NUMOR:  1234567 of instrument PWK");
  // The float nearest to 1.0e12 is 999999995904, which explains the digits.
  EXPECT_EQ(lines[10], "      MONITOR:  9.99999996E+11");
  // The full listing: 25 pixels give two lines of ten and one of five.
  Read_Powder_Numor_File(fixture::Data("pwk.dat"), "PWK", num);
  lines = Listed([&](int u) { List_Numor_Full_Powder(num, u); });
  Expect_Golden(lines, "pwk_full.lst");
  Init_Powder_Numor(num, 1, 25, 1);
  num.n_frames = 1;
  lines = Listed([&](int u) { List_Numor_Full_Powder(num, u); });
  const auto profile = std::find(lines.begin(), lines.end(), "  Profile with all counts in detector: ");
  ASSERT_NE(profile, lines.end());
  // The distance to the end counts the heading and the three lines of counts: 1 + 3 = 4.
  EXPECT_EQ(lines.end() - profile, 4);
  // The last line holds five counts of eight characters each.
  EXPECT_EQ(lines.back().size(), 40u);
}

TEST(RunListings, SingleCrystalListings) {
  // Puts the shared instrument into a known state, whatever an earlier test left there.
  Set_Default_Instrm();
  SXTAL_Numor num;
  Read_SXTAL_Numor_File(fixture::Data("sxk.dat"), "SXK", num);
  ASSERT_FALSE(Err_Instrm_Data);
  auto lines = Listed([&](int u) { List_Numor_Header_SXTAL(num, u); });
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[10], "     SCAN_START:          9.250 deg ");
  Expect_Golden(lines, "sxk_header.lst");
  lines = Listed([&](int u) { List_Numor_Full_SXTAL(num, u); });
  // Frame 1: time 2.00, monitor 5000, angle 1.000 and no second angle; total
  // counts 123 and the sum of 0 + 1 + ... + 5.
  EXPECT_EQ(lines[lines.size() - 3], "        2.00     5000.00        1.00        0.00     123      15");
  Expect_Golden(lines, "sxk_full.lst");
  // Only the scan type changes; the same 9.250 is then given in r.l.u. instead of degrees.
  num.scan_type = "phi";
  lines = Listed([&](int u) { List_Numor_Header_SXTAL(num, u); });
  EXPECT_EQ(lines[10], "     SCAN_START:          9.250 r.l.u.");
  Read_SXTAL_Numor_File(fixture::Data("sxk.dat"), "SXK", num, true);
  lines = Listed([&](int u) { List_Numor_Full_SXTAL(num, u); });
  // A header-only read brings no counts, so the full listing ends with the heading of the profile.
  EXPECT_EQ(lines.back(), "  Profile with all counts in detector: ");
}

}  // namespace

namespace {

TEST(NumorInfo, PwpParametersAndTheirListing) {
  Numor_Info info;
  Read_Numor_Info_PWP(fixture::Data("pwp_info.dat"), info);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_EQ(info.numor, 4711);
  EXPECT_EQ(info.instrument, "PWP");
  EXPECT_EQ(info.exp_name, "jsmith");
  ASSERT_EQ(info.info.n, 4);
  // An entry without a colon gets an empty name and keeps its whole line as text, so names and
  // texts stay aligned by index.
  EXPECT_EQ(info.info.names[2], "");
  EXPECT_EQ(info.info.texts[2], "No colon here");
  EXPECT_EQ(info.info.texts[3], " 5-21-1");
  ASSERT_EQ(info.optics.n, 3);
  EXPECT_EQ(info.optics.names[2], "Time");
  EXPECT_EQ(info.counts_info.n, 3);
  const auto lines = Listed([&](int u) { Write_Numor_Info(info, u); });
  Expect_Golden(lines, "pwp_info.lst");
  EXPECT_EQ(lines[1], "Numor: 004711");
  // The date starts at column 50 of the line, after whatever stands to its left.
  EXPECT_EQ(lines[2].substr(49), "Date: lc 12-Mar-26 10:15");
  const std::vector<std::string> want = {"#---- Diffractometer Optics and Reactor Parameters ----#",
                                         "Wavelength:  0.15000000E+01", "Monitor:  0.25000000E+01",
                                         "Time:  0.35000000E+01", " "};
  const auto at = std::find(lines.begin(), lines.end(), want[0]);
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 5), want);
  EXPECT_EQ(lines[lines.size() - 2], " N. of Counts:        3");
  // A short A2 text: four named entries, the first holding it.
  Read_Numor_Info_PWP(fixture::Data("pwp.dat"), info);
  EXPECT_TRUE(info.info.names.empty());  // 240 characters without a TAB
  Read_Numor_Info_PWP(fixture::Data("pwk.dat"), info);
  // The same info object is reused, and a run of another instrument must be refused by name.
  EXPECT_EQ(Err_Instrm_Data_Mess,
            "This numor: " + fixture::Data("pwk.dat") + " does not correspond with PWP Format");
  info = Numor_Info{};
  info.instrument = "XYZ";
  // An instrument code of no known layout, with nothing read, still gives a short listing of 7
  // lines.
  EXPECT_EQ(Listed([&](int u) { Write_Numor_Info(info, u); }).size(), 7u);
}

}  // namespace
