// The profile-file reader against a numpy reader of the refinement
// program's layouts (tools/plotter/prf_fixtures.py), PbSO4's reflections
// against cctbx, and the files it must refuse.
#include "plotter/files/prf_reader.hpp"
#include "plotter/files/exports.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/threads/pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace plotter::files;
using plotter::profiles::Plot_Profile;
using plotter::profiles::Plot_Profile_File;

std::string Data(const std::string& name) { return std::string(QS_TEST_DATA) + "/" + name; }

// The expected arrays of a file, as the fixture lists them.
struct Expected {
  std::string scat;
  int nphases = 0;
  float xmin = 0, xmax = 0;
  std::vector<std::array<float, 4>> points;  // x, yobs, ycalc, bgr
  std::vector<std::tuple<float, int, int, int, int, int, int>>
      reflections;  // pos, phase, h, k, l, wavelength, vector
  std::vector<std::pair<float, float>> regions;
};

Expected Read_Expected(const std::string& name) {
  std::ifstream in(Data(name + ".expected"));
  std::string line, word;
  std::getline(in, line);  // the header
  Expected e;
  int n = 0;
  in >> word >> e.scat >> word >> e.nphases >> word >> e.xmin >> word >> e.xmax;
  in >> word >> n;
  e.points.resize(static_cast<std::size_t>(n));
  for (auto& p : e.points) in >> p[0] >> p[1] >> p[2] >> p[3];
  in >> word >> n;
  for (int i = 0; i < n; ++i) {
    float pos = 0;
    int phase = 0, h = 0, k = 0, l = 0, wl = 0, v = 0;
    in >> pos >> phase >> h >> k >> l >> wl >> v;
    e.reflections.emplace_back(pos, phase, h, k, l, wl, v);
  }
  in >> word >> n;
  for (int i = 0; i < n; ++i) {
    float lo = 0, hi = 0;
    in >> lo >> hi;
    e.regions.emplace_back(lo, hi);
  }
  return e;
}

void Near(float got, float want, const std::string& what) {
  EXPECT_NEAR(got, want, 2e-5 * std::max(1.0f, std::fabs(want))) << what;
}

TEST(Prf_Reader_Test, EveryArrayEqualsTheNumpyReader) {
  for (const std::string name :
       {"pbso4", "pbso4_3111", "c60", "mno", "pbso4_sxtal", "twelve_phases", "vectors", "regions"}) {
    SCOPED_TRACE(name);
    Plot_Profile p;
    Plot_Profile_File f;
    std::string message;
    ASSERT_TRUE(Read_Prf_File(Data(name + ".prf"), p, f, message)) << message;
    const Expected e = Read_Expected(name);
    EXPECT_EQ(p.x_variable, e.scat);
    EXPECT_EQ(f.nphases, e.nphases);
    Near(p.x_min, e.xmin, "xmin");
    Near(p.x_max, e.xmax, "xmax");
    ASSERT_EQ(p.n_points, static_cast<int>(e.points.size()));
    ASSERT_EQ(p.x.size(), e.points.size());
    for (std::size_t i = 0; i < e.points.size(); ++i) {
      Near(p.x[i], e.points[i][0], "x " + std::to_string(i));
      Near(p.y[i], e.points[i][1], "y " + std::to_string(i));
      Near(p.y_calc[i], e.points[i][2], "ycalc " + std::to_string(i));
      if (p.alloc_bgr) {
        Near(p.background[i], e.points[i][3], "bgr " + std::to_string(i));
      }
    }
    ASSERT_EQ(f.nrefl, static_cast<int>(e.reflections.size()));
    for (std::size_t i = 0; i < e.reflections.size(); ++i) {
      const auto& [pos, phase, h, k, l, wl, v] = e.reflections[i];
      const Reflection_Code r = Decode_Reflection_Code(f.refl_code[i]);
      Near(f.refl_pos[i], pos, "position " + std::to_string(i));
      EXPECT_EQ(f.refl_phase[i], phase) << i;
      EXPECT_EQ(r.phase, phase) << i;
      EXPECT_EQ(std::make_tuple(r.h, r.k, r.l), std::make_tuple(h, k, l)) << i;
      EXPECT_EQ(f.refl_kvec[i], v) << i;
      if (name != "pbso4" && name != "c60" && name != "mno") {
        EXPECT_EQ(r.wavelength, wl) << i;
      }
    }
    ASSERT_EQ(f.nexcl, static_cast<int>(e.regions.size()));
    for (std::size_t j = 0; j < e.regions.size(); ++j) {
      Near(f.excl_low[j], e.regions[j].first, "region low");
      Near(f.excl_high[j], e.regions[j].second, "region high");
    }
  }
}

TEST(Prf_Reader_Test, PbSO4ReflectionsAreCctbxsMillerSet) {
  Plot_Profile p;
  Plot_Profile_File f;
  std::string message;
  ASSERT_TRUE(Read_Prf_File(Data("pbso4.prf"), p, f, message)) << message;
  std::map<std::tuple<int, int, int>, float> file_set;
  for (int i = 0; i < f.nrefl; ++i) {
    const Reflection_Code r = Decode_Reflection_Code(f.refl_code[static_cast<std::size_t>(i)]);
    file_set[{r.h, r.k, r.l}] = f.refl_pos[static_cast<std::size_t>(i)];
  }
  std::ifstream in(Data("pbso4_hkl.expected"));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::map<std::tuple<int, int, int>, float> cctbx_set;
  for (float two_theta = 0; in >> two_theta;) {
    int h = 0, k = 0, l = 0;
    in >> h >> k >> l;
    cctbx_set[{h, k, l}] = two_theta;
  }
  ASSERT_GT(cctbx_set.size(), 190u);
  for (const auto& [hkl, two_theta] : cctbx_set) {
    ASSERT_TRUE(file_set.count(hkl)) << std::get<0>(hkl) << std::get<1>(hkl) << std::get<2>(hkl);
    EXPECT_NEAR(file_set[hkl], two_theta, 0.001);
  }
  // The file's reflections inside the measured range are all cctbx's.
  for (const auto& [hkl, pos] : file_set)
    if (pos <= p.x_max) {
      EXPECT_TRUE(cctbx_set.count(hkl)) << pos;
    }
}

TEST(Prf_Reader_Test, TitleTemperatureLabelsAndLimits) {
  Plot_Profile p;
  Plot_Profile_File f;
  std::string message;
  ASSERT_TRUE(Read_Prf_File(Data("regions.prf"), p, f, message)) << message;
  EXPECT_EQ(p.t_sample, 295.5f);
  EXPECT_EQ(f.file_name, "regions.prf");
  EXPECT_EQ(f.directory, QS_TEST_DATA);
  EXPECT_EQ(f.kind, "PRF");
  EXPECT_EQ(f.refl_label[0], " (  1  0  0) ph: 1  Lambda:  1");
  // The header's limits, not the corrected first and last x.
  EXPECT_EQ(p.x_min, 10.0f);
  EXPECT_NE(p.x[0], 10.0f);
  ASSERT_TRUE(Read_Prf_File(Data("vectors.prf"), p, f, message)) << message;
  EXPECT_EQ(f.refl_label[1], " (  1  1  1) ph: 2, nvk[ 0.5000 0.5000 0.5000]    Lambda:  1");
  EXPECT_EQ(f.phase_nkvec, (std::vector<std::int32_t>{0, 2}));
  ASSERT_TRUE(Read_Prf_File(Data("pbso4.prf"), p, f, message)) << message;
  EXPECT_EQ(f.refl_label[0], " (  1  0  1) ph: 1  Lambda:  1");
  ASSERT_TRUE(Read_Prf_File(Data("pbso4_sxtal.prf"), p, f, message)) << message;
  EXPECT_EQ(f.kind, "MONO");
  EXPECT_TRUE(p.alloc_sigma);
}

TEST(Prf_Reader_Test, CodesOfHighPhasesDecodeBack) {
  for (int phase : {1, 8, 9, 10, 16}) {
    const std::int32_t code = Reflection_Code_Of(phase, -3, 0, 12);
    const Reflection_Code r = Decode_Reflection_Code(code);
    EXPECT_EQ(r.phase, phase);
    EXPECT_EQ(std::make_tuple(r.h, r.k, r.l, r.wavelength), std::make_tuple(-3, 0, 12, 1));
    EXPECT_EQ(code<0, phase> 8);
  }
  EXPECT_EQ(Count_Columns("  1   2920     1.90900"), 2);
}

// Files written here, each refused with its message.
class Prf_Refusal_Test : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("prf_refusal_" + std::to_string(getpid()));
  int made = 0;
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string()) << text;
    return (dir / name).string();
  }
  std::string Link(const std::string& name, const std::string& target) {
    std::filesystem::create_symlink(target, dir / name);
    return (dir / name).string();
  }
  std::string Pipe(const std::string& name) {
    ::mkfifo((dir / name).c_str(), 0644);
    return (dir / name).string();
  }
  // The standard file of one phase with its lines replaced.
  std::string Standard(const std::map<int, std::string>& replace, int drop_after = 0) {
    std::vector<std::string> lines = {
        "Title: test",
        "3111   1.0000   0.0000",
        "  11.000  10.000 0.10000       8       0",
        "  1     11   1.54056   1.54056   0.00000   0.00000   0.00000",
        "    2    0",
        "  10.00   20.00   30.00   40.00   50.00   60.00   70.00   80.00",
        "  90.00  100.00  110.00",
        "  10.00   20.00   30.00   40.00   50.00   60.00   70.00   80.00",
        "  90.00  100.00  110.00",
        " 167800961 167838081",
        "  10.500  10.700",
        "       0",
    };
    for (const auto& [k, text] : replace) lines[static_cast<std::size_t>(k)] = text;
    if (drop_after > 0) lines.resize(static_cast<std::size_t>(drop_after));
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return Write("s" + std::to_string(++made) + ".prf", text);
  }
};

TEST_F(Prf_Refusal_Test, BrokenFilesNameTheLineAtFault) {
  struct Case {
    std::string what, path, message;
  } cases[] = {
      {"missing", (dir / "none.prf").string(), "ERROR 00: File not found: " + (dir / "none.prf").string()},
      {"igor", Write("i.prf", "IGOR file\n3111\n"), "ERROR: file type IGOR"},
      {"one line", Write("o.prf", "title\n"), "ERROR: Reading line 2"},
      {"17 phases", Standard({{3, " 17     11   1.54056   1.54056   0.00000   0.00000   0.00000"}}),
       "ERROR: nphases outside 1..16 (file s1.prf, line 4)"},
      {"no points", Standard({{3, "  1      0   1.54056   1.54056   0.00000   0.00000   0.00000"}}),
       "ERROR: npts <= 0 (file s2.prf, line 4)"},
      {"more points than the file",
       Standard({{3, "  1 900000   1.54056   1.54056   0.00000   0.00000   0.00000"}}),
       "ERROR: npts beyond the lines of the file (file s3.prf, line 4)"},
      {"phase 2 of 1", Standard({{9, " 167800961 293699713"}}),
       "ERROR: reflection 2 of phase 2 outside 1..1 (file s4.prf, line 10)\n => s4.prf, line 10: field 2, "
       "'293699713', the reflection's code, gives phase 2\n ' 167800961 293699713'\n ------------^"},
      {"phase 3 of 1", Standard({{9, " 167800961 436018817"}}),
       "ERROR: reflection 2 of phase 3 outside 1..1 (file s5.prf, line 10)\n => s5.prf, line 10: field 2, "
       "'436018817', the reflection's code, gives phase 3\n ' 167800961 436018817'\n ------------^"},
      {"101 regions", Standard({{11, "     101"}}),
       "ERROR: excluded regions outside 0..100 (file s6.prf, line 12)"},
      {"cut in the codes", Standard({}, 9), "ERROR: loading reflection codes (file s7.prf, line 9)"},
      {"columns", Write("c.prf", "t\n  1   20  1.0  1.0\n"),
       "Error in number of columns (file c.prf, line 2)\n => c.prf, line 2: field 1, '1', is not the standard "
       "layout's 3111, and the line holds 4 values where a header of columns holds 7 or 8\n '  1   20  1.0  "
       "1.0'\n ---^"},
      // A device that never ends and a pipe that no one writes are no files.
      {"link to /dev/zero", Link("zero.prf", "/dev/zero"),
       "ERROR 00: " + (dir / "zero.prf").string() + " is not a regular file"},
      {"pipe", Pipe("pipe.prf"), "ERROR 00: " + (dir / "pipe.prf").string() + " is not a regular file"},
      {"folder", dir.string(), "ERROR 00: " + dir.string() + " is not a regular file"},
  };
  for (const Case& c : cases) {
    Plot_Profile p;
    Plot_Profile_File f;
    std::string message;
    EXPECT_FALSE(Read_Prf_File(c.path, p, f, message)) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
  // The same file as written is read.
  Plot_Profile p;
  Plot_Profile_File f;
  std::string message;
  EXPECT_TRUE(Read_Prf_File(Standard({}), p, f, message)) << message;
}

// A point count that does not fit its field, or that the lines of the file
// do not bear out, is refused with the file and the line.
// A time-of-flight range and reflection positions of 10000 and more, too
// wide for their columns, as qd2k writes them: in the exponent form or with
// fewer decimals in the same columns, read back by those columns.
TEST_F(Prf_Refusal_Test, WideValuesInTheirOwnColumnsReadBack) {
  Plot_Profile p;
  Plot_Profile_File f;
  std::string message;
  ASSERT_TRUE(Read_Prf_File(
      Standard({{2, " 2.0E+041000.000 5.00000       8       0"}, {10, "9876.543 12345.7"}}), p, f, message))
      << message;
  EXPECT_EQ(p.x_max, 20000.0f);
  EXPECT_EQ(p.x_min, 1000.0f);
  ASSERT_EQ(f.nrefl, 2);
  EXPECT_EQ(f.refl_pos[0], 9876.543f);
  EXPECT_EQ(f.refl_pos[1], 12345.7f);
}

TEST_F(Prf_Refusal_Test, PointCountsTheLinesDoNotBearOutAreRefused) {
  std::vector<std::string> lines;
  {
    std::ifstream in(Data("pbso4.prf"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_EQ(lines[1].substr(0, 10), "  1   2920");
  // What follows the phase count: the point count as written.
  struct Case {
    const char* count;
    std::string message;
  } cases[] = {
      {"   2000000000",
       "ERROR: the number of points of {} does not fit its field (file count_2000000000.prf, line 2)\n => "
       "count_2000000000.prf, line 2: columns 1-10, '1   2000', hold the counts of phases (i3) and points (i7), "
       "which do not fit their fields\n '  1   2000000000     1.90900     1.90900    -0.14086     0.00000     "
       "0.00000    0'\n ---^"},
      {"   2000", "ERROR: {} holds more points than its count of 2000 (file count_2000.prf, line 2005)"},
      {"   2921", "ERROR: points or reflections beyond the lines of {} (file count_2921.prf, line 4)"},
  };
  for (const Case& c : cases) {
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k)
      text += (k == 1 ? "  1" + std::string(c.count) + lines[1].substr(10) : lines[k]) + "\n";
    const std::string count = c.count;
    const std::string path = Write("count_" + count.substr(count.find_first_not_of(' ')) + ".prf", text);
    std::string expected = c.message;
    expected.replace(expected.find("{}"), 2, path);
    Plot_Profile p;
    Plot_Profile_File f;
    std::string message;
    EXPECT_FALSE(Read_Prf_File(path, p, f, message)) << c.count;
    EXPECT_EQ(message, expected) << c.count;
  }
}

// A value of the header line that does not read as written in its columns
// (1e39 without its point, where F12.5 would take 1e34; a number beyond the
// reals) is refused naming the file, the line and the field's columns:
// read, the zero shift moved every point out of what a file can hold.
TEST_F(Prf_Refusal_Test, HeaderValuesAreNamedByTheirColumns) {
  std::vector<std::string> lines;
  {
    std::ifstream in(Data("pbso4.prf"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_EQ(lines[1], "  1   2920     1.90900     1.90900    -0.14086     0.00000     0.00000    0");
  const struct {
    std::size_t column;  // first column (0-based) of the twelve of the value
    const char* value;
    const char* says;
  } cases[] = {
      {34, "        1e39", "columns 35-46 (field 5 of line 2), '1e39'"},
      {34, "     3.0e+39", "columns 35-46 (field 5 of line 2), '3.0e+39'"},
      {10, "        1e39", "columns 11-22 (field 3 of line 2), '1e39'"},
      {22, "     1,90900", "columns 23-34 (field 4 of line 2), '1,90900'"},
      {70, "    x", "columns 71-75 (field 8 of line 2), 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<std::string> changed = lines;
    changed[1].replace(c.column, std::string(c.value).size(), c.value);
    std::string text;
    for (const std::string& l : changed) text += l + "\n";
    Plot_Profile p;
    Plot_Profile_File f;
    std::string message;
    EXPECT_FALSE(Read_Prf_File(Write("head.prf", text), p, f, message));
    EXPECT_NE(message.find("(file head.prf, line 2)\n => head.prf, line 2: " + std::string(c.says)),
              std::string::npos)
        << message;
  }
}

// A value of the free-format line of the reflection counts that is no
// number of its field is refused naming it, as a field of fixed columns is.
TEST_F(Prf_Refusal_Test, CountValuesAreNamedByTheirField) {
  std::vector<std::string> lines;
  {
    std::ifstream in(Data("pbso4.prf"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_EQ(lines[2], "   210     0     0");
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"   abc     0     0", "line 3: field 1 of the values of line 3, 'abc', is not a number"},
      {"   210  1e-400     0", "line 3: field 2 of the values of line 3, '1e-400', is not a number"},
      {"   210     0     nan", "line 3: field 3 of the values of line 3, 'nan', is not a number"},
      {"   210     0     0,5", "line 3: the values of line 3 takes 3 values and the line holds more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> changed = lines;
    changed[2] = c.line;
    std::string text;
    for (const std::string& l : changed) text += l + "\n";
    Plot_Profile p;
    Plot_Profile_File f;
    std::string message;
    EXPECT_FALSE(Read_Prf_File(Write("counts.prf", text), p, f, message));
    EXPECT_NE(message.find("(file counts.prf, line 3)\n => counts.prf, " + std::string(c.says)),
              std::string::npos)
        << message;
  }
}

// Lines of the fixtures changed as a user may: a fraction or a number
// spilling past the field of a line of numbers alone, a decimal comma in a
// count, a reflection's field or a point's, a line given twice and a blank
// line among the points are refused naming the line and the field (or the
// line given twice); a blank line in the head of a pair file is passed over.
TEST_F(Prf_Refusal_Test, ChangedLinesOfTheFixturesAreNamed) {
  const auto twice = [](const std::string& l) { return l + "\n" + l; };
  const auto blank_before = [](const std::string& l) { return "\n" + l; };
  const auto written = [](const std::string& was, const std::string& now) {
    return [was, now](const std::string& l) {
      std::string changed = l;
      changed.replace(changed.rfind(was), was.size(), now);
      return changed;
    };
  };
  const struct {
    const char* fixture;
    std::size_t line;
    std::function<std::string(const std::string&)> change;
    const char* says;  // empty: read as the clean file
  } cases[] = {
      // The x unit after the header's values ("0.4" read as 0 before).
      {"mno.prf", 2, written("    0", "    0.4"),
       "mno.prf, line 2: columns 76-77, '.4', follow the 8 fields"},
      {"mno.prf", 2, written("  2   2001", "1,5   2001"),
       "mno.prf, line 2: columns 1-3 (field 1 of line 2), '1,5', are written with a decimal comma"},
      {"pbso4.prf", 3, twice, "(file pbso4.prf, line 4)"},
      {"pbso4.prf", 3, twice, "The line repeats line 3"},
      {"pbso4.prf", 2925, written("20.3354", "abc"), "pbso4.prf, line 2925: columns 1-12"},
      {"pbso4.prf", 2925, written("  0  1", "  0 1,5"),
       "pbso4.prf, line 2925: columns 74-76 (field 7 of line 2925), '1,'"},
      {"pbso4.prf", 2924, written("187.15", "187.15.4"), "pbso4.prf, line 2924"},
      {"pbso4.prf", 5, written("156.23", "156.23#9"),
       "pbso4.prf, line 5: '156.23#9' follows the fields of the line"},
      {"pbso4.prf", 2925, written("20.3354", "20.3354#9"), "pbso4.prf, line 2925: columns"},
      {"pbso4_3111.prf", 784, written("       0", "     1,5"),
       "pbso4_3111.prf, line 784: columns 1-8 (field 1 of line 784), '1,5', are written with a decimal"},
      {"vectors.prf", 184, written("       0", "     1e39"), "vectors.prf, line 184: columns"},
      {"pbso4_sxtal.prf", 3, written("0.09294", "abc"), "pbso4_sxtal.prf, line 3: field 1 of the values"},
      {"pbso4_sxtal.prf", 3, written("0.51", "1,5"),
       "pbso4_sxtal.prf, line 3: '1,5' is written with a decimal"},
      {"ni.prf", 4, written("1951", "abc"), "ni.prf, line 4: the count, 'abc', is not a whole number"},
      {"ni.prf", 7, twice,
       "the point's r, 0.5000, is the r of line 7 (a point given twice) (file ni.prf, line 8)"},
      {"ni.prf", 8, blank_before,
       "a blank line stands among the points; a blank line only ends them (file ni.prf, line 8)"},
      {"ni.prf", 1957, twice, "the file holds more points than the 1951 of NPOINTS (file ni.prf, line 1958)"},
      // A sigma is no negative number (its square root is taken).
      {"ni.prf", 7, written("-0.249887    0.000000", "0.000000   -0.249887"),
       "point 1: field 3, Sigma(Gobs), '-0.249887', is below 0 (a sigma is no negative number) (file ni.prf, "
       "line 7)"},
      {"ni.prf", 4, blank_before, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " line " + std::to_string(c.line) + ": " + c.says);
    std::ifstream in(Data(c.fixture));
    std::string text;
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) text += (++n == c.line ? c.change(line) : line) + "\n";
    const std::string path = Write(c.fixture, text);
    if (std::string(c.fixture) == "ni.prf")
      fs::copy_file(Data("ni_pairs.lst"), dir / "ni_pairs.lst", fs::copy_options::overwrite_existing);
    Plot_Profile p, clean;
    Plot_Profile_File f, clean_file;
    std::string message;
    const bool read = Read_Prf_File(path, p, f, message);
    if (*c.says == '\0') {
      ASSERT_TRUE(read) << message;
      ASSERT_TRUE(Read_Prf_File(Data(c.fixture), clean, clean_file, message)) << message;
      EXPECT_EQ(p.y, clean.y);
      EXPECT_EQ(f.nrefl, clean_file.nrefl);
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
}

TEST_F(Prf_Refusal_Test, VectorNumbersBeyondTheirPhaseAreRefused) {
  std::ifstream in(Data("vectors.prf"));
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // The last line holds the vector numbers: phase 1 has no vectors.
  const std::size_t last = s.rfind('\n', s.size() - 2);
  s = s.substr(0, last + 1) + "  1  1  2  0  2\n";
  Plot_Profile p;
  Plot_Profile_File f;
  std::string message;
  EXPECT_FALSE(Read_Prf_File(Write("v.prf", s), p, f, message));
  EXPECT_EQ(message.substr(0, 50), "ERROR: reflection 1 with propagation vector 1 of a");
}

TEST_F(Prf_Refusal_Test, ColumnTicksOfNoRowGetPhaseOneAndNothingCarriesOver) {
  // Two phases, highest value 1000: rows at ticks 0 and -62.
  const std::string head =
      "t\n  2      3     1.54056     1.54056     0.00000     0.00000     0.00000    0\n1 1 0 0 0\n"
      " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  const std::string points =
      "     10.0000\t 1000.00\t  900.00\t    0.00\t   10.00\n"
      "     10.1000\t  500.00\t  400.00\t    0.00\t   10.00\n"
      "     10.2000\t  100.00\t  100.00\t    0.00\t   10.00\n";
  auto reflection = [](int tick) {
    char line[100];
    std::snprintf(line, sizeof line, "%12.4f\t%8s\t%8s\t%8s\t%8s\t%8d\t(  1  0  1)\t  0  1\n", 10.1, "", "",
                  "", "", tick);
    return std::string(line);
  };
  Plot_Profile p;
  Plot_Profile_File f;
  std::string message;
  ASSERT_TRUE(Read_Prf_File(Write("a.prf", head + points + reflection(-62) + reflection(0)), p, f, message))
      << message;
  EXPECT_EQ(f.refl_phase, (std::vector<int>{2, 1}));
  ASSERT_TRUE(Read_Prf_File(Write("b.prf", head + points + reflection(-30) + reflection(0)), p, f, message))
      << message;
  EXPECT_EQ(f.refl_phase, (std::vector<int>{1, 1}));
  EXPECT_EQ(Decode_Reflection_Code(f.refl_code[0]).phase, 1);
  // A heading of another length is no column layout.
  EXPECT_FALSE(
      Read_Prf_File(Write("c.prf", head.substr(0, head.size() - 1) + "x\n" + points), p, f, message));
  EXPECT_EQ(message.substr(0, 60), "Error! Prf is not => Prf=+3 or Prf=-3! (file c.prf, line 4)\r");
}

// The x unit of the column layout: written after the seven values of the
// header line (qd2k writes 0 angle, 1 time of flight, 2 energy); energy
// and time of flight are shifted by the zero alone, and an export says the
// file's own variable.
TEST_F(Prf_Refusal_Test, ColumnFilesKeepTheirXUnit) {
  const std::string points =
      "     10.0000\t 1000.00\t  900.00\t    0.00\t   10.00\n"
      "     10.1000\t  500.00\t  400.00\t    0.00\t   10.00\n";
  struct Case {
    std::string head, variable;
    float x1;
  };
  const std::string constants = "  1      2     1.00000     1.00000     0.05000    60.00000     0.10000";
  for (const Case& c :
       {Case{constants + "    2", "Energy", 9.95f}, Case{constants + "    1", "TOF", 9.95f},
        Case{"  1      2     1.54056     1.54056     0.05000     0.00000     0.00000    0", "2theta", 9.95f},
        Case{"  1      2     1.00000     1.00000     0.05000    60.00000     0.10000 2", "Energy", 9.95f}}) {
    SCOPED_TRACE(c.head);
    Plot_Profile p;
    Plot_Profile_File f;
    std::string message;
    ASSERT_TRUE(Read_Prf_File(
        Write("u.prf",
              "t\n" + c.head + "\n0 0 0\n Energy\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n" + points),
        p, f, message))
        << message;
    EXPECT_EQ(p.x_variable, c.variable);
    EXPECT_FLOAT_EQ(p.x[0], c.x1);
    std::vector<std::string> lines;
    std::string refusal;
    ASSERT_TRUE(Xys_Lines(p, "u.xys", 0, 100, 0, 0, lines, refusal)) << refusal;
    EXPECT_EQ(lines[4], "! Scattering variable: " + c.variable);
  }
}

TEST_F(Prf_Refusal_Test, PeakFitSingleCrystalAndPairFiles) {
  Plot_Profile p;
  Plot_Profile_File f;
  std::string message;
  const std::string xrf =
      "fit\nanything\nScattering Variable:  Distance\nPoints: 3\nPeaks: 1\nheading\n"
      "1.0 10 9 0 1 1.5 0 100 0.2 0.5\n2.0 20 19 0 1\n3.0 30 29 0 1\n";
  ASSERT_TRUE(Read_Prf_File(Write("f.xrf", xrf), p, f, message)) << message;
  EXPECT_EQ(p.x_label, "Distance (Pixels)");
  EXPECT_EQ(f.refl_pos, (std::vector<float>{1.5f}));
  EXPECT_EQ(f.refl_label[0], " Intensity:     100.0000  Fwhm:       0.2000  Eta:      0.5000");
  EXPECT_FALSE(Read_Prf_File(Write("g.xrf", "fit\nx\ny\nPoints: 3\nPeaks: 1\nh\n1.0 10 9\n"), p, f, message));
  EXPECT_EQ(message, "ERROR: npts or npeaks in XRF file do not fit its lines (file g.xrf, line 4)");
  // A point line given twice, and a count that is no whole number, are
  // refused naming the field.
  EXPECT_FALSE(
      Read_Prf_File(Write("h.xrf",
                          "fit\nx\ny\nPoints: 3\nPeaks: 1\nh\n1.0 10 9 0 1 1.5 0 100 0.2 0.5\n2.0 20 19 0 1\n"
                          "2.0 20 19 0 1\n"),
                    p, f, message));
  EXPECT_NE(message.find("the point's x, '2.0', does not rise past the x of line 8, '2.0'"),
            std::string::npos)
      << message;
  EXPECT_FALSE(Read_Prf_File(Write("i.xrf", "fit\nx\ny\nPoints: 3.5\nPeaks: 1\nh\n"), p, f, message));
  EXPECT_NE(message.find("'3.5', is not a whole number as written"), std::string::npos) << message;

  ASSERT_TRUE(Read_Prf_File(Write("s.prf", "t\n Sinthet/lamb  Gobs\n"), p, f, message));
  EXPECT_EQ(p.n_points, 0);

  Write("pairs1.dat",
        "a\nb\nkinds: 2\nc\n       1\n       2\nx\nPb-O  pair\ny\n1 2.5 0.1 4\nx\nS-O  pair\ny\n"
        "1 1.5 0.1 4\n2 1.6 0.1 2\n");
  const std::string pdf =
      "t\n# R G\n# Pairs file: pairs1.dat\nnpts: 3\nh\nh\n1.0 0.1 0.01 0.1\n2.0 0.2 0.01 0.2\n";
  ASSERT_TRUE(Read_Prf_File(Write("d.prf", pdf), p, f, message)) << message;
  EXPECT_EQ(p.n_points, 2);  // the third point is not there
  EXPECT_EQ(p.y[1], 200.0f);
  EXPECT_EQ(f.nrefl, 3);
  EXPECT_EQ(f.refl_code, (std::vector<std::int32_t>{1, 2, 2}));
  EXPECT_EQ(f.refl_label[1], " d=  1.5000 S-O mult=   4");
  EXPECT_EQ(p.x_variable, "Distance");

  // nanopair's own profile file and the pair file it names, whose count of
  // kinds stands on its second line: every distance is a reflection of the
  // phase, with its kind and multiplicity.
  ASSERT_TRUE(Read_Prf_File(Data("ni.prf"), p, f, message)) << message;
  EXPECT_EQ(p.n_points, 1951);
  ASSERT_EQ(f.nrefl, 102);
  EXPECT_EQ(f.refl_pos[0], 2.4918f);
  EXPECT_EQ(f.refl_label[0], " d=  2.4918 Ni-Ni mult=  48");
  EXPECT_EQ(f.refl_phase[101], 1);
  EXPECT_EQ(f.refl_code[101], 1);
}

// A file of the column layout (Prf=+3) of n points after two reflections'
// worth of counts, the zero shift 0.01: the values of point i vary with i,
// and the lines of the points in odd replace theirs.
std::string Columns_Text(int n, const std::map<int, std::string>& odd) {
  std::string text = " columns  TEMP:      0.00\n";
  char line[128];
  std::snprintf(line, sizeof line, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, n, 1.5406, 1.5444, 0.01,
                0.0, 0.0, 0);
  text += line;
  text += "     2     0     0\n";
  text += " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  text.reserve(text.size() + static_cast<std::size_t>(n) * 50 + 200);
  for (int i = 0; i < n; ++i) {
    if (const auto o = odd.find(i); o != odd.end()) {
      text += o->second + "\n";
      continue;
    }
    const double y = 100 + static_cast<double>(int64_t{i} * 7919 % 100003) / 100.0, c = y * 0.97;
    std::snprintf(line, sizeof line, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", 5 + i * 0.00015, y, c, y - c,
                  90 + i % 977 / 10.0);
    text += line;
  }
  text += "     20.3354\t        \t        \t        \t        \t       0\t(  1  0  1)\t  0  1\n";
  text += "     25.7684\t        \t        \t        \t        \t       0\t(  0  1  1)\t  0  1\n";
  return text;
}

// Point lines that the reader takes the general way: an exponent, a
// position without its point, a blank skipped column, a longer line.
const std::map<int, std::string> Odd_Points = {
    {3, "  5.0004E+00\t 1.234E2\t  120.00\t    1.00\t   90.00"},
    {16384, "     5024576\t  101.00\t  100.00\t        \t   90.50"},
    {16385, "      7.4578\t   -0.00\t     -1.\t    0.00\t   91.25\tmore"},
    {999998, "    154.9997\t     102\t  100.00\t    2.00\t   93.00"},
};

Plot_Profile Read_On_Threads(const std::string& path, int threads, std::string& message) {
  Plot_Profile p;
  Plot_Profile_File f;
  vdl::threads::Set_Thread_Count(threads);
  if (!Read_Prf_File(path, p, f, message)) p.n_points = -1;
  vdl::threads::Set_Thread_Count(0);
  return p;
}

bool Same_Bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A million points (the count fills its field and meets the phases'): the
// same bits on one thread and on eight, each point the general reader's
// values of its line, the position less the zero shift.
TEST_F(Prf_Refusal_Test, ColumnsOfAMillionPointsReadTheSameOnAnyThreads) {
  constexpr int n = 1000000;
  const std::string path = Write("million.prf", Columns_Text(n, Odd_Points));
  std::string message;
  const Plot_Profile one = Read_On_Threads(path, 1, message);
  ASSERT_EQ(one.n_points, n) << message;
  const Plot_Profile eight = Read_On_Threads(path, 8, message);
  ASSERT_EQ(eight.n_points, n) << message;
  for (const auto& [a, b] :
       {std::pair(&one.x, &eight.x), std::pair(&one.y, &eight.y), std::pair(&one.y_calc, &eight.y_calc),
        std::pair(&one.background, &eight.background)})
    EXPECT_TRUE(Same_Bits(*a, *b));
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::vector<int> checked = {0, 1, n - 1};
  for (const auto& odd : Odd_Points) checked.push_back(odd.first);
  for (int i = 7; i < n; i += 997) checked.push_back(i);
  for (const int i : checked) {
    const auto u = static_cast<std::size_t>(i);
    float x = 0, y = 0, c = 0, d = 0, b = 0;
    std::string sep;
    ASSERT_EQ(records::Read_Formatted("(f12.4,4(a,f8.0))", lines[u + 4],
                                      {x, records::Target(sep, 1), y, records::Target(sep, 1), c,
                                       records::Target(sep, 1), d, records::Target(sep, 1), b}),
              records::Ok)
        << i;
    const float want[] = {x - Shift_Correction(x, 0.01f, 0, 0), y, c, b};
    const float got[] = {one.x[u], one.y[u], one.y_calc[u], one.background[u]};
    EXPECT_EQ(std::memcmp(want, got, sizeof want), 0) << "point " << i + 1 << ": " << lines[u + 4];
  }
  EXPECT_EQ(one.y[3], 123.4f);
  EXPECT_EQ(one.x[16384], 502.4576f - Shift_Correction(502.4576f, 0.01f, 0, 0));
  EXPECT_TRUE(std::signbit(one.y[16385]));
}

// A fault in the points is named by its line, the first of several, on
// one thread and on eight alike.
TEST_F(Prf_Refusal_Test, FaultsAmongManyPointsNameTheFirstLine) {
  constexpr int n = 40000;
  const std::string blank_observed = "     11.0000\t        \t  100.00\t    0.00\t   90.00";
  struct Case {
    std::map<int, std::string> odd;
    std::string message;
  } cases[] = {
      {{{30000, "      9.5000\t  1x0.00\t  100.00\t    0.00\t   90.00"},
        {35000, "      9.5000\t  abc.00\t  100.00\t    0.00\t   90.00"}},
       "Error reading profile for Prf=+3 (file faults1.prf, line 30005)\n => faults1.prf, line 30005: columns "
       "14-21 (field 2 of line 30005), '1x0.00', are not a number as written\n '      9.5000\t  1x0.00\t  "
       "100.00\t    0.00\t   90.00'\n ----------------^"},
      {{{20000, blank_observed}, {39000, "bad"}},
       "ERROR: {} holds fewer points than its count of 40000 (file faults2.prf, line 20005)"},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string path = Write("faults" + std::to_string(++k) + ".prf", Columns_Text(n, c.odd));
    std::string expected = c.message;
    if (const std::size_t at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, path);
    for (const int threads : {1, 8}) {
      std::string message;
      EXPECT_EQ(Read_On_Threads(path, threads, message).n_points, -1);
      EXPECT_EQ(message, expected) << threads << " threads";
    }
  }
}

}  // namespace

namespace {

// The lines of a text, and back.
std::vector<std::string> Split_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The numbers of the refinement program's profile file of PbSO4 as a user
// may edit them, each in its own columns (the file is read by columns): a
// decimal comma, a word, "?", nan and infinity are refused naming the line;
// a plus sign in the blank before the number reads as the number; the file
// saved on Windows (a byte-order mark, CR LF) reads as the plain one.
TEST_F(Prf_Refusal_Test, EveryNumberOfTheProfileFileIsReadAsWritten) {
  const auto data_lines = [](const std::string& name) {
    std::ifstream in(Data(name), std::ios::binary);
    return Split_Lines(std::string((std::istreambuf_iterator<char>(in)), {}));
  };
  const auto read = [&](const std::vector<std::string>& l, Plot_Profile& p, Plot_Profile_File& f,
                        std::string& message, const std::string& ends = "\n", const std::string& start = "") {
    std::string t = start;
    for (const std::string& s : l) t += s + ends;
    return Read_Prf_File(Write("f" + std::to_string(++made) + ".prf", t), p, f, message);
  };
  Write("pairs1.dat",
        "a\nb\nkinds: 2\nc\n       1\n       2\nx\nPb-O  pair\ny\n1 2.5 0.1 4\nx\nS-O  pair\ny\n"
        "1 1.5 0.1 4\n2 1.6 0.1 2\n");
  // Each layout and its fields: line (1-based) and word (1-based, between
  // blanks and tabs).
  struct Field {
    int line, word;
  };
  const struct {
    std::string name;
    std::vector<std::string> lines;
    std::vector<Field> fields;
    bool free_format = false;  // values between blanks, not in columns
  } layouts[] = {
      {"columns, 2theta",
       data_lines("pbso4.prf"),
       {{2, 2}, {2, 3}, {2, 5}, {3, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 5}, {2925, 1}}},
      {"columns, time of flight and its unit",
       data_lines("c60.prf"),
       {{2, 5}, {2, 6}, {2, 7}, {2, 8}, {3, 1}, {5, 1}, {5, 2}, {2756, 1}, {2756, 2}}},
      {"columns, two phases", data_lines("mno.prf"), {{3, 2}, {3, 5}, {2006, 1}}},
      {"standard",
       data_lines("pbso4_3111.prf"),
       {{3, 1},
        {3, 2},
        {3, 3},
        {3, 4},
        {4, 2},
        {4, 3},
        {4, 5},
        {5, 1},
        {6, 1},
        {371, 1},
        {736, 1},
        {763, 1},
        {784, 1}}},
      {"standard, propagation vectors", data_lines("vectors.prf"), {{5, 2}, {182, 2}, {185, 1}, {187, 2}}},
      {"standard, excluded regions", data_lines("regions.prf"), {{84, 1}, {85, 2}}},
      {"standard, phases 9 to 12", data_lines("twelve_phases.prf"), {{6, 1}, {6, 9}}},
      {"single crystal", data_lines("pbso4_sxtal.prf"), {{3, 1}, {3, 2}, {4, 4}, {5, 6}}, true},
      {"peak fit",
       {"fit", "xrft", "Scattering Variable:  Distance", "Points: 3", "Peaks: 1", "heading",
        "1.0 10 9 0 1 1.5 0 100 0.2 0.5", "2.0 20 19 0 1", "3.0 30 29 0 1"},
       {{4, 2}, {5, 2}, {7, 2}, {7, 6}, {7, 8}, {9, 1}},
       true},
      {"pair distribution",
       {"t", "# R G", "# Pairs file: pairs1.dat", "npts: 2", "h", "h", "1.0 0.1 0.01 0.1",
        "2.0 0.2 0.01 0.2"},
       {{4, 2}, {7, 1}, {7, 2}, {8, 4}},
       true},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const std::vector<std::string>& lines = layout.lines;
    Plot_Profile clean;
    Plot_Profile_File clean_file;
    std::string message;
    ASSERT_TRUE(read(lines, clean, clean_file, message)) << message;
    const auto same = [&](const Plot_Profile& p, const Plot_Profile_File& f) {
      EXPECT_EQ(p.x, clean.x);
      EXPECT_EQ(p.y, clean.y);
      EXPECT_EQ(p.y_calc, clean.y_calc);
      EXPECT_EQ(p.background, clean.background);
      EXPECT_EQ(p.x_variable, clean.x_variable);
      EXPECT_EQ(f.refl_label, clean_file.refl_label);
      EXPECT_EQ(
          std::vector<float>(f.refl_pos.begin(), f.refl_pos.begin() + f.nrefl),
          std::vector<float>(clean_file.refl_pos.begin(), clean_file.refl_pos.begin() + clean_file.nrefl));
    };
    for (const Field& fd : layout.fields) {
      const std::string& l = lines[static_cast<std::size_t>(fd.line - 1)];
      std::size_t at = 0, end = 0;
      for (int w = 1; w <= fd.word; ++w) {
        at = l.find_first_not_of(" \t", end);
        end = std::min(l.find_first_of(" \t", at), l.size());
      }
      ASSERT_LT(at, l.size()) << "line " << fd.line << " word " << fd.word;
      const std::string word = l.substr(at, end - at);
      for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
        SCOPED_TRACE("line " + std::to_string(fd.line) + " (" + word + ") written " + bad);
        std::vector<std::string> changed = lines;
        // Right-aligned in the columns of the number.
        changed[static_cast<std::size_t>(fd.line - 1)].replace(
            at, end - at, std::string(word.size() > bad.size() ? word.size() - bad.size() : 0, ' ') + bad);
        Plot_Profile p;
        Plot_Profile_File f;
        EXPECT_FALSE(read(changed, p, f, message));
        EXPECT_NE(message.find("line " + std::to_string(fd.line) + ")"), std::string::npos) << message;
      }
      if (at == 0 || l[at - 1] != ' ' || word[0] == '-') continue;
      SCOPED_TRACE("line " + std::to_string(fd.line) + ": +" + word);
      std::vector<std::string> plus = lines;
      // In the blank before the number, or before it between blanks.
      if (layout.free_format)
        plus[static_cast<std::size_t>(fd.line - 1)].insert(at, "+");
      else
        plus[static_cast<std::size_t>(fd.line - 1)][at - 1] = '+';
      Plot_Profile p;
      Plot_Profile_File f;
      ASSERT_TRUE(read(plus, p, f, message)) << message;
      same(p, f);
    }
    Plot_Profile p;
    Plot_Profile_File f;
    ASSERT_TRUE(read(lines, p, f, message, "\r\n", "\xEF\xBB\xBF")) << message;
    same(p, f);
  }

  // The counts and distances of a pair file are read as written too: a
  // fault is named with the pair file and its line.
  const std::vector<std::string> pair_profile = layouts[std::size(layouts) - 1].lines;
  for (const auto& [pairs, line] : std::initializer_list<std::pair<const char*, int>>{
           {"a\nb\nkinds: 1,5\nc\n       1\nx\nPb-O  pair\ny\n1 2.5 0.1 4\n", 3},
           {"a\nb\nkinds: 1\nc\n     1,5\nx\nPb-O  pair\ny\n1 2.5 0.1 4\n", 5},
           {"a\nb\nkinds: 1\nc\n       1\nx\nPb-O  pair\ny\n1 2,5 0.1 4\n", 9},
           {"a\nb\nkinds: 1\nc\n       1\nx\nPb-O  pair\ny\n1 abc 0.1 4\n", 9}}) {
    SCOPED_TRACE(pairs);
    Write("pairs1.dat", pairs);
    Plot_Profile p;
    Plot_Profile_File f;
    std::string message;
    EXPECT_FALSE(read(pair_profile, p, f, message));
    EXPECT_NE(message.find("pairs1.dat"), std::string::npos) << message;
    EXPECT_NE(message.find("(file pairs1.dat, line " + std::to_string(line) + ")"), std::string::npos)
        << message;
  }
  Plot_Profile p;
  Plot_Profile_File f;
  std::string message;

  // The temperature of the title as written: one that does not read is none.
  for (const auto& [written, temperature] : std::initializer_list<std::pair<const char*, float>>{
           {"295,5", 0.0f}, {"abc", 0.0f}, {"nan", 0.0f}, {"+295.5", 295.5f}, {"295.5 K", 295.5f}}) {
    std::vector<std::string> titled = layouts[0].lines;
    titled[0] = std::string("Title: PbSO4   TEMP:  ") + written;
    ASSERT_TRUE(read(titled, p, f, message)) << message;
    EXPECT_EQ(p.t_sample, temperature) << written;
  }

  // A reflection of a single-crystal file that does not read stops the
  // reading with its line, never a reflection of zeros.
  std::ifstream sx(Data("pbso4_sxtal.prf"), std::ios::binary);
  std::vector<std::string> crystal = Split_Lines(std::string((std::istreambuf_iterator<char>(sx)), {}));
  crystal[3].replace(crystal[3].find("0.16"), 4, " abc");
  EXPECT_FALSE(read(crystal, p, f, message));
  EXPECT_NE(message.find(", line 4)"), std::string::npos) << message;
}

}  // namespace
