// Exporting a profile as a free-format or an XY pattern file.
#include "plotter/files/exports.hpp"
#include "plotter/files/gui/gui.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/shown_texts.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/patterns/state.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
using namespace plotter;

profiles::Plot_Profile Curve(std::vector<float> x, std::vector<float> y, std::vector<float> variance = {}) {
  profiles::Plot_Profile p;
  p.n_points = static_cast<std::int32_t>(x.size());
  p.x_min = x.front();
  p.x_max = x.back();
  p.x = std::move(x);
  p.y = std::move(y);
  p.sigma = variance.empty() ? std::vector<float>(p.x.size(), 0.0f) : std::move(variance);
  p.title = "scan A   ";
  p.x_variable = "2theta";
  return p;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class Exports_Test : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("plotter_exports_" + std::to_string(getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    kit::headless::Reset();
    kit::Use_Resources(&engine::Resources());
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu));
    engine::Delete_All_Profiles();
  }
  void TearDown() override {
    sc::Stop();
    engine::Delete_All_Profiles();
    fs::remove_all(dir);
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
  static void Load(const profiles::Plot_Profile& p) {
    profiles::List().profiles[1] = p;
    profiles::List().nperfiles = 1;
  }
};

TEST_F(Exports_Test, TheFreeFormatResamplesOntoEqualSteps) {
  // Eleven points spread unevenly from 10 to 20 on a straight line: the
  // spline gives the line back at every whole step.
  std::vector<float> x = {10, 10.5f, 12, 13, 13.2f, 15, 16.5f, 17, 18, 19.9f, 20};
  std::vector<float> y;
  for (float v : x) y.push_back(2 * v);
  std::vector<std::string> lines;
  std::string refusal;
  ASSERT_TRUE(files::Dat_Lines(Curve(x, y), lines, refusal)) << refusal;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "      10.000000       1.000000      20.000000  scan A");
  EXPECT_EQ(lines[1], " 20.0000 22.0000 24.0000 26.0000 28.0000 30.0000 32.0000 34.0000 36.0000 38.0000");
  EXPECT_EQ(lines[2], " 40.0000");
  EXPECT_FALSE(files::Dat_Lines(Curve({10}, {1}), lines, refusal));

  struct Case {
    float largest;
    int decimals;
  } cases[] = {{99.4f, 4}, {99.6f, 3}, {999.4f, 3}, {9999.4f, 2}, {9999.6f, 1}, {-3.2f, 1}, {-0.4f, 4}};
  for (const Case& c : cases) EXPECT_EQ(files::Dat_Decimals(c.largest), c.decimals) << c.largest;

  // The file reads back as a free-format pattern of the same points.
  Load(Curve(x, y));
  const fs::path out = dir / "scan";
  sc::Start({sc::Answer_File(out.string())});
  files::gui::Write_Dat_File();
  sc::Stop();
  vdl::patterns::Diffraction_Pattern back;
  vdl::patterns::Read_Diffraction_Pattern((dir / "scan.dat").string(), back, "FreeFormat");
  ASSERT_FALSE(vdl::patterns::Err_Pattern) << vdl::patterns::Err_Pattern_Mess;
  ASSERT_EQ(back.n_points, 11);
  for (int i = 0; i < 11; ++i)
    EXPECT_FLOAT_EQ(back.y[static_cast<std::size_t>(i)], 20.0f + 2.0f * static_cast<float>(i));
}

TEST_F(Exports_Test, TheXyFileKeepsThePointsOfItsRangeLessTheLine) {
  const profiles::Plot_Profile p = Curve({10, 20, 30}, {50, 100, 150}, {4, 16, 36});
  const std::vector<std::string> header = {"XYDATA",
                                           "TITLE: scan A",
                                           "! File saved from Spectrel-2006",
                                           "! File name: out.xys",
                                           "! Scattering variable: 2theta",
                                           "! 2theta     Intensity"};
  std::vector<std::string> lines;
  std::string refusal;
  ASSERT_TRUE(files::Xys_Lines(p, "out.xys", 15, 20, 0.5f, 10, lines, refusal)) << refusal;
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), header);
  EXPECT_EQ(lines[6], "       20.0000           80.0000          4.0000");
  for (const auto& [xlow, xhigh] : {std::pair{30.0f, 10.0f}, std::pair{31.0f, 40.0f}}) {
    ASSERT_TRUE(files::Xys_Lines(p, "out.xys", xlow, xhigh, 0, 0, lines, refusal));
    EXPECT_EQ(lines, header);
  }

  // Through its dialog: the range and the line typed, the name without
  // extension, an existing file overwritten on Yes only.
  Load(p);
  std::ofstream(dir / "out.xys") << "old\n";
  sc::Start({sc::Type(1674, "10"), sc::Type(1685, "0.5"), sc::Type(1686, "10"), sc::Press(1),
             sc::Answer_File((dir / "out").string()), sc::Answer_Box(kit::Button::No)});
  files::gui::Write_Xys_File();
  sc::Stop();
  EXPECT_EQ(Lines(dir / "out.xys"), std::vector<std::string>{"old"});
  sc::Start({sc::Type(1681, "20"), sc::Type(1685, "0.5"), sc::Type(1686, "10"), sc::Press(1),
             sc::Answer_File((dir / "out").string()), sc::Answer_Box(kit::Button::Yes)});
  files::gui::Write_Xys_File();
  sc::Stop();
  lines = Lines(dir / "out.xys");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], "! File name: " + (dir / "out.xys").string());
  EXPECT_EQ(lines[6], "       10.0000           35.0000          2.0000");
  EXPECT_EQ(lines[7], "       20.0000           80.0000          4.0000");
  vdl::patterns::Diffraction_Pattern back;
  vdl::patterns::Read_Diffraction_Pattern((dir / "out.xys").string(), back, "XYSIGMA");
  ASSERT_FALSE(vdl::patterns::Err_Pattern) << vdl::patterns::Err_Pattern_Mess;
  EXPECT_EQ(back.n_points, 2);
  EXPECT_EQ(back.title, "scan A");  // the title reads back as it was written
  // Cancelling the dialog writes nothing.
  sc::Start({sc::Press(2)});
  files::gui::Write_Xys_File();
  sc::Stop();
  EXPECT_EQ(Lines(dir / "out.xys").size(), 8u);
}

// A value too large for its columns goes out in another form of them that
// reads back, never as asterisks; one no form holds (not finite) refuses
// the export, the old file kept.
TEST_F(Exports_Test, AValueTooLargeForItsColumnsReadsBackOrRefusesTheExport) {
  const profiles::Plot_Profile big = Curve({-1.0e18f, 20, 30}, {50, 3.0e15f, 150}, {4, 16, 36});
  std::vector<std::string> lines;
  std::string refusal;
  ASSERT_TRUE(files::Xys_Lines(big, "big.xys", -1e30f, 1e30f, 0, 0, lines, refusal)) << refusal;
  for (const std::string& l : lines) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  std::string message;
  ASSERT_TRUE(files::Write_Xys_Pattern((dir / "big.xys").string(), big, -1e30f, 1e30f, 0, 0, message))
      << message;
  vdl::patterns::Diffraction_Pattern back;
  vdl::patterns::Read_Diffraction_Pattern((dir / "big.xys").string(), back, "XYSIGMA");
  ASSERT_FALSE(vdl::patterns::Err_Pattern) << vdl::patterns::Err_Pattern_Mess;
  ASSERT_EQ(back.n_points, 3);
  EXPECT_FLOAT_EQ(back.x[0], -1.0e18f);
  EXPECT_FLOAT_EQ(back.y[1], 3.0e15f);
  ASSERT_TRUE(files::Dat_Lines(Curve({10, 20, 30}, {50, 3.0e15f, 150}), lines, refusal)) << refusal;
  for (const std::string& l : lines) EXPECT_EQ(l.find('*'), std::string::npos) << l;

  profiles::Plot_Profile bad = Curve({10, 20, 30}, {50, std::nanf(""), 150}, {4, 16, 36});
  std::ofstream(dir / "bad.xys") << "old\n";
  EXPECT_FALSE(files::Write_Xys_Pattern((dir / "bad.xys").string(), bad, 0, 100, 0, 0, message));
  EXPECT_NE(message.find("the point 2"), std::string::npos) << message;
  EXPECT_EQ(Lines(dir / "bad.xys"), std::vector<std::string>{"old"});
}

// The range fields show the profile's ends by their shortest text, which
// reads back as them: OK without an edit exports every point.
TEST_F(Exports_Test, TheXyRangeShowsTheEndsShortAndWhole) {
  Load(Curve({10.00005f, 60, 115.0613f}, {50, 100, 150}, {4, 16, 36}));
  sc::Start({sc::Press(1), sc::Answer_File((dir / "whole").string())});
  kit::testing::Take_Shown_Texts({{1674}, {1681}, {1685}, {1686}});
  files::gui::Write_Xys_File();
  sc::Stop();
  EXPECT_EQ(kit::testing::Shown_Texts(),
            (std::vector<std::string>{"10.00005", "115.0613", "    0.0000", "    0.0000"}));
  EXPECT_EQ(Lines(dir / "whole.xys").size(), 9u);
}

// The library's pattern fixtures and this module's.
const fs::path Library_Data =
    fs::path(QS_FILES_DATA).parent_path().parent_path().parent_path().parent_path() /
    "library/patterns/tests/data";

std::vector<double> Expected(const std::string& name) {
  std::vector<double> v;
  for (const std::string& l : Lines(fs::path(QS_FILES_DATA) / name))
    if (!l.empty() && l[0] != '#') v.push_back(std::stod(l));
  return v;
}

// Files of negative and zero counts of every layout (numpy's, read by
// xyconv as the library's fixtures say) export with deviations |y|^1/2 (1
// for 0), never NaN, and export and reload keep the points and the title.
TEST_F(Exports_Test, NegativeCountsExportWithoutNaNAndRoundTrip) {
  for (const auto& [file, mode] :
       {std::pair{"counts_free.dat", "FreeFormat"}, std::pair{"counts_8.uxd", "SOCABIM"},
        std::pair{"counts_theta.uxd", "SOCABIM"}, std::pair{"counts_xydata.dat", "XYSIGMA"},
        std::pair{"counts_export.csv", "PANALYTICAL"}}) {
    SCOPED_TRACE(file);
    profiles::Plot_Profile p;
    vdl::patterns::Read_Diffraction_Pattern((Library_Data / file).string(), p, mode);
    ASSERT_FALSE(vdl::patterns::Err_Pattern) << vdl::patterns::Err_Pattern_Mess;
    const fs::path out = dir / "back.xys";
    std::string message;
    ASSERT_TRUE(files::Write_Xys_Pattern(out.string(), p, -1e9f, 1e9f, 0, 0, message)) << message;
    for (const std::string& l : Lines(out)) EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
    for (int trip = 0; trip < 2; ++trip) {
      profiles::Plot_Profile back;
      vdl::patterns::Read_Diffraction_Pattern(out.string(), back, "XYSIGMA");
      ASSERT_FALSE(vdl::patterns::Err_Pattern) << vdl::patterns::Err_Pattern_Mess;
      ASSERT_EQ(back.n_points, p.n_points);
      EXPECT_EQ(back.title, p.title);
      for (std::size_t i = 0; i < p.y.size(); ++i) {
        EXPECT_NEAR(back.y[i], p.y[i], 1e-4) << i;
        EXPECT_NEAR(back.sigma[i], std::fabs(p.y[i]) > 0 ? std::fabs(p.y[i]) : 1.0f, 1e-2) << i;
      }
      ASSERT_TRUE(files::Write_Xys_Pattern(out.string(), back, -1e9f, 1e9f, 0, 0, message)) << message;
    }
  }
}

TEST_F(Exports_Test, NeutronDataExportsAsTheNumpySplineAndAsXyconvReadsIt) {
  struct Case {
    fs::path file;
    const char* mode;
    const char* expect;
  } cases[] = {{Library_Data / "neutron.dat", "FreeFormat", "neutron.dat.expect"},
               {fs::path(QS_FILES_DATA) / "uneven.xy", "XYSIGMA", "uneven.dat.expect"}};
  for (const Case& c : cases) {
    profiles::Plot_Profile p;
    vdl::patterns::Read_Diffraction_Pattern(c.file.string(), p, c.mode);
    ASSERT_FALSE(vdl::patterns::Err_Pattern) << vdl::patterns::Err_Pattern_Mess;
    const std::vector<double> want = Expected(c.expect);
    ASSERT_EQ(want.size(), static_cast<std::size_t>(p.n_points)) << c.expect;
    Load(p);
    const fs::path out = dir / "export";
    sc::Start({sc::Answer_File(out.string())});
    files::gui::Write_Dat_File();
    sc::Stop();
    const std::vector<std::string> lines = Lines(dir / "export.dat");
    ASSERT_GT(lines.size(), 1u);
    // Ten values a line in fields of eight, their decimals by the largest.
    std::vector<double> got;
    for (std::size_t l = 1; l < lines.size(); ++l)
      for (std::size_t at = 0; at + 8 <= lines[l].size(); at += 8)
        got.push_back(std::stod(lines[l].substr(at, 8)));
    ASSERT_EQ(got.size(), want.size()) << c.expect;
    const int decimals = files::Dat_Decimals(static_cast<float>(*std::max_element(want.begin(), want.end())));
    const double half = 0.5 * std::pow(10.0, -decimals);
    // Single precision: a grid point a rounding away from its knot moves a
    // steep curve by up to a few 1e-4 of its value.
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_NEAR(got[i], want[i], half + 2e-4 * std::fabs(want[i])) << c.expect << " point " << i;
    vdl::patterns::Diffraction_Pattern back;
    vdl::patterns::Read_Diffraction_Pattern((dir / "export.dat").string(), back, "FreeFormat");
    ASSERT_FALSE(vdl::patterns::Err_Pattern) << vdl::patterns::Err_Pattern_Mess;
    ASSERT_EQ(back.n_points, p.n_points);
    EXPECT_FLOAT_EQ(back.x_min, p.x_min);
    EXPECT_NEAR(back.x_max, p.x_max, 1e-4);
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_NEAR(back.y[i], got[i], 1e-3 * std::max(1.0, got[i]));
    fs::remove(dir / "export.dat");
  }

  // The .xys of neutron.dat as libxy's text reader takes it.
  profiles::Plot_Profile p;
  vdl::patterns::Read_Diffraction_Pattern((Library_Data / "neutron.dat").string(), p, "FreeFormat");
  ASSERT_FALSE(vdl::patterns::Err_Pattern);
  Load(p);
  sc::Start({sc::Press(1), sc::Answer_File((dir / "neutron").string())});
  files::gui::Write_Xys_File();
  sc::Stop();
  ASSERT_TRUE(fs::exists(dir / "neutron.xys"));
  ASSERT_EQ(kit::headless::Spawn(
                {"xyconv", "-t", "text", (dir / "neutron.xys").string(), (dir / "read.txt").string()}, true),
            0);
  std::vector<std::array<double, 3>> rows;
  for (const std::string& l : Lines(dir / "read.txt")) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::array<double, 3> r{};
    in >> r[0] >> r[1] >> r[2];
    rows.push_back(r);
  }
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(p.n_points));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_NEAR(rows[i][0], p.x[i], 5e-5) << i;
    ASSERT_NEAR(rows[i][1], p.y[i], 5e-5) << i;
    ASSERT_NEAR(rows[i][2], std::sqrt(p.sigma[i]), 5e-5) << i;
  }
}

}  // namespace

namespace {

// Every export lands where the user chose, by the rule of the saves: a
// name from the root in another folder, a name relative to the working
// folder, a link, whose target is rewritten (the link stays), and a file
// with a second name, which keeps it, once the user said Yes to replacing
// it; the file of the chosen name in the working folder is left as it was.
TEST_F(Exports_Test, EveryExportLandsWhereChosen) {
  Load(Curve({10, 20, 30}, {50, 100, 150}, {4, 16, 36}));
  struct Export {
    const char* what;
    std::vector<sc::Act> before;  // the acts before the chooser's answer
    void (*command)();
    std::string ending;
  };
  const std::vector<Export> exports = {
      {"the free-format file", {}, &files::gui::Write_Dat_File, ".dat"},
      {"the XY file", {sc::Press(1)}, &files::gui::Write_Xys_File, ".xys"},
      {"the buffer file", {}, &files::gui::Write_Buffer_File, ".buf"},
      {"the picture as SVG", {sc::Tick(1021), sc::Press(1)}, &engine::Export_Plot_Graphics, ".svg"},
      {"the picture as PNG", {sc::Tick(1022), sc::Press(1)}, &engine::Export_Plot_Graphics, ".png"}};
  const fs::path work = dir / "work", back = fs::current_path();
  // The export chosen from the working folder, the chooser answered with
  // the name (and Yes to replacing a file, when asked).
  const auto run = [&](const Export& e, const std::string& name, bool replaces) {
    std::vector<sc::Act> acts = e.before;
    acts.push_back(sc::Answer_File(name));
    if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
    kit::headless::Reset();
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu));
    fs::current_path(work);
    sc::Start(acts);
    e.command();
    sc::Stop();
    fs::current_path(back);
  };
  for (const Export& e : exports) {
    SCOPED_TRACE(e.what);
    struct Case {
      const char* what;
      std::string name;
      fs::path lands;
      bool replaces;
    };
    for (const Case& c :
         {Case{"into another folder", (dir / "elsewhere" / ("chosen" + e.ending)).string(),
               dir / "elsewhere" / ("chosen" + e.ending), false},
          Case{"by a relative name", "../up" + e.ending, dir / ("up" + e.ending), false},
          Case{"onto a link", "link" + e.ending, dir / "rogt" / ("target" + e.ending), true},
          Case{"onto a file with a second name", (dir / "rogt" / ("target" + e.ending)).string(),
               dir / "rogt" / ("target" + e.ending), true}}) {
      SCOPED_TRACE(c.what);
      for (const char* f : {"work", "elsewhere", "rogt"}) {
        fs::remove_all(dir / f);
        fs::create_directories(dir / f);
      }
      fs::remove(dir / ("up" + e.ending));
      std::ofstream(work / ("chosen" + e.ending)) << "a file of the working folder\n";
      std::ofstream(dir / "rogt" / ("target" + e.ending)) << "old\n";
      fs::create_hard_link(dir / "rogt" / ("target" + e.ending), dir / "rogt" / ("second" + e.ending));
      fs::create_symlink("../rogt/target" + e.ending, work / ("link" + e.ending));
      run(e, c.name, c.replaces);
      ASSERT_TRUE(fs::exists(c.lands));
      EXPECT_NE(Lines(c.lands), std::vector<std::string>{"old"});
      // A file with other names keeps them, each holding the export.
      EXPECT_TRUE(fs::equivalent(dir / "rogt" / ("target" + e.ending), dir / "rogt" / ("second" + e.ending)));
      EXPECT_TRUE(fs::is_symlink(work / ("link" + e.ending)));
      EXPECT_EQ(Lines(work / ("chosen" + e.ending)),
                std::vector<std::string>{"a file of the working folder"});
    }
    // A link into a loop of links: the export is refused, saying so.
    fs::create_symlink("l2", work / "l1");
    fs::create_symlink("l1", work / "l2");
    fs::create_symlink("l1/x" + e.ending, work / ("loop" + e.ending));
    run(e, "loop" + e.ending, false);
    EXPECT_TRUE(fs::is_symlink(work / ("loop" + e.ending)));
    const auto& calls = kit::headless::Calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const kit::headless::Call& c) {
      return c.kind == kit::headless::Call_Kind::Message_Box &&
             c.text.find("too many levels of symbolic links") != std::string::npos;
    }));
  }
  // The fonts the picture drew with go before the leak check.
  graphics::Release_Font_Caches();
}

}  // namespace
