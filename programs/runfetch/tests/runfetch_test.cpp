// runfetch as a process: the fixture runs of the instrument module read,
// added and written as the library's adder and writers make them, plain or
// compressed (expanded through the archiver's argument vector from a
// folder whose name a shell would take apart), by one command line or an
// instruction file, listed with -inf; every run ends at the end of input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_program.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/instrument/summing.hpp"
#include "vdl/patterns/pattern.hpp"

namespace {

namespace fs = std::filesystem;
namespace ins = vdl::instrument;

const fs::path Runs = fs::path(QS_SOURCE_DIR) / "library/instrument/tests/data";

// The first line where two texts differ, for a short failure message.
std::string First_Difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "";
  const std::size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
  const std::size_t start = from == std::string::npos ? 0 : from + 1;
  return "[" + a.substr(start, a.find('\n', i) - start) + "] vs [" +
         b.substr(start, b.find('\n', i) - start) + "]";
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Installed(const char* program) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
  return false;
}

class Runfetch_Test : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qs-runfetch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The three summable PWK runs under their six-digit names in the folder.
  fs::path Data_Folder(const std::string& name) {
    const fs::path data = dir / name;
    fs::create_directories(data);
    for (int k = 1; k <= 3; ++k)
      fs::copy_file(Runs / ("sum_pwk" + std::to_string(k) + ".dat"), data / ("00050" + std::to_string(k)));
    return data;
  }

  int Spawn(std::vector<std::string> argv, std::string& screen) {
    return fixture::Run_Program(dir, argv, screen);
  }
  int Run(const std::vector<std::string>& args, std::string& screen) {
    std::vector<std::string> argv{QS_PROGRAM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, screen);
  }

  // The pattern file the library makes of the active runs among 501-503.
  std::string Expected(const std::vector<bool>& active_runs, const std::string& name) {
    std::vector<ins::Powder_Numor> runs(3);
    for (int k = 0; k < 3; ++k)
      ins::Read_Powder_Numor_File((Runs / ("sum_pwk" + std::to_string(k + 1) + ".dat")).string(), "PWK",
                                  runs[static_cast<std::size_t>(k)]);
    bool active[3];
    for (int k = 0; k < 3; ++k) active[k] = active_runs[static_cast<std::size_t>(k)];
    vdl::patterns::Diffraction_Pattern pat;
    ins::Sum_Numors_To_Pattern(runs, 3, active, pat);
    const fs::path file = dir / ("expected-" + name);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    static const std::array<bool, 6400> no_cells{};
    vdl::patterns::Write_Pattern_XYSigma(file.filename().string(), pat, no_cells, pat.x_min, pat.x_max);
    fs::current_path(here);
    std::string text = Bytes(file);
    // The FILE line names the file written.
    const std::size_t at = text.find("expected-" + name);
    if (at != std::string::npos) text.replace(at, ("expected-" + name).size(), name);
    return text;
  }
};

TEST_F(Runfetch_Test, RunsAreWrittenOneByOneOrAddedAsTheLibraryAddsThem) {
  Data_Folder("data");
  std::string screen;
  ASSERT_EQ(Run({"-ins", "alder", "-dir", "data", "-num", "501", "503", "-cod", "ni"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => Writing file: ni_000502.xys"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Press <enter> to finish"), std::string::npos);
  EXPECT_EQ(First_Difference(Bytes(dir / "ni_000502.xys"), Expected({false, true, false}, "ni_000502.xys")),
            "");
  ASSERT_EQ(Run({"-ins", "alder", "-dir", "data", "-num", "501", "503", "-cod", "ni", "-add"}, screen), 0)
      << screen;
  EXPECT_EQ(First_Difference(Bytes(dir / "ni_0001.xys"), Expected({true, true, true}, "ni_0001.xys")), "");
  const std::string log = Bytes(dir / "runfetch.log");
  EXPECT_NE(log.find(" => All Numors have been added in a single file"), std::string::npos) << log;
  EXPECT_NE(log.find(" => Program Runfetch finished normally"), std::string::npos);
  // A missing run is dropped, the others go on, and the run ends in error.
  ASSERT_EQ(Run({"-ins", "alder", "-dir", "data", "-num", "500", "502", "-cod", "gap"}, screen), 1);
  EXPECT_NE(screen.find(" => Message Error: The Numor data/000500 doesn't exist"), std::string::npos)
      << screen;
  EXPECT_NE(Bytes(dir / "runfetch.log")
                .find(" => Program Runfetch finished: 1 of the Numors asked for are missing or unreadable"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "gap_000501.xys") && fs::exists(dir / "gap_000502.xys"));
}

TEST_F(Runfetch_Test, CompressedRunsAreExpandedWithoutAShellAndOnlyTheCopyIsRemoved) {
  if (!Installed("compress") || !Installed("7z")) GTEST_SKIP() << "ncompress and p7zip-full are needed";
  const std::string name = "we ird'\"; $(touch pwned) data";
  const fs::path data = Data_Folder(name);
  for (int k = 1; k <= 3; ++k) {
    const fs::path run = data / ("00050" + std::to_string(k));
    std::string screen;
    ASSERT_EQ(Spawn({"compress", "-f", run.string()}, screen), 0) << screen;
    ASSERT_TRUE(fs::exists(run.string() + ".Z"));
  }
  std::ofstream(dir / "000501.txt") << "a file of the user\n";
  std::string screen;
  ASSERT_EQ(Run({"-ins", "alder", "-dir", name, "-num", "501", "503", "-cod", "ni", "-add"}, screen), 0)
      << screen;
  EXPECT_EQ(First_Difference(Bytes(dir / "ni_0001.xys"), Expected({true, true, true}, "ni_0001.xys")), "");
  EXPECT_FALSE(fs::exists(dir / "000501") || fs::exists(dir / "000502") || fs::exists(dir / "000503"));
  EXPECT_TRUE(fs::exists(dir / "000501.txt"));
  EXPECT_FALSE(fs::exists(dir / "pwned") || fs::exists(data / "pwned"));
  // A file of the run's name in the working folder is not replaced.
  std::ofstream(dir / "000502") << "mine\n";
  ASSERT_EQ(Run({"-ins", "alder", "-dir", name, "-num", "502", "-cod", "keep"}, screen), 1) << screen;
  EXPECT_NE(screen.find("could not be expanded into 000502"), std::string::npos) << screen;
  EXPECT_EQ(Bytes(dir / "000502"), "mine\n");
}

TEST_F(Runfetch_Test, InstructionFilesRunEachCommandLineAndInfoListsTheHeaders) {
  Data_Folder("data");
  std::ofstream(dir / "run_alder") << "-ins alder -dir data &\n"
                                      "  -num 501 502 -cod first\n"
                                      "-ins alder -dir data -num 503 -cod second -fmt 0\n"
                                      "# the end\n";
  std::string screen;
  ASSERT_EQ(Run({"-fil", "run_alder"}, screen), 0) << screen;
  EXPECT_TRUE(fs::exists(dir / "first_000501.xys") && fs::exists(dir / "first_000502.xys"));
  EXPECT_TRUE(fs::exists(dir / "second_000503.dat"));
  EXPECT_NE(screen.find(" => Number of processed lines:  2"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => No more lines in run_alder to process"), std::string::npos);

  ASSERT_EQ(Run({"-ins", "alder", "-dir", "data", "-num", "501", "503", "-inf"}, screen), 0) << screen;
  const std::string info = Bytes(dir / "info_data_alder.inf");
  EXPECT_EQ(
      info.rfind(
          "  INFORMATION ABOUT NUMORS 000501 TO 000503 FROM ALDER\n  " + std::string(62, '=') + "\n \n", 0),
      0U)
      << info;
  EXPECT_NE(info.find("\n     501  "), std::string::npos) << info;
  EXPECT_FALSE(fs::exists(dir / "alder_000501.xys"));
}

// A pattern file without its line naming it.
std::string Without_File_Line(const std::string& text) {
  const std::size_t at = text.find("\nFILE: ");
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(text.find('\n', at + 1));
}

// A value of an instruction file is read as the values of a control file
// are: an exponent ("5E-02", the sign of which is no option) gives the
// file the value written without one gives, on a line or on the command
// line; a line past the length of a command line is refused naming it.
TEST_F(Runfetch_Test, InstructionValuesReadAsWritten) {
  Data_Folder("data");
  const auto made = [this](const std::string& zero, const std::string& code) {
    std::ofstream(dir / "run_zero") << "-ins alder -dir data -num 501 &\n   -cod " << code << " -add -zer "
                                    << zero << "\n";
    std::string screen;
    EXPECT_EQ(Run({"-fil", "run_zero"}, screen), 0) << screen;
    return Without_File_Line(Bytes(dir / (code + "_0001.xys")));
  };
  const std::string plain = made("0.05", "a"), quarter = made("0.25", "q");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(made("5E-02", "b"), plain);
  EXPECT_EQ(made("5.0E-2", "c"), plain);
  EXPECT_EQ(made("2.5E-01", "d"), quarter);
  EXPECT_NE(made("5", "e"), plain);
  std::string screen;
  EXPECT_EQ(
      Run({"-ins", "alder", "-dir", "data", "-num", "501", "-cod", "f", "-add", "-zer", "5E-02"}, screen), 0)
      << screen;
  EXPECT_EQ(Without_File_Line(Bytes(dir / "f_0001.xys")), plain);
  std::ofstream(dir / "run_long") << "-ins alder -dir data -num 501 &\n   -cod g" << std::string(1100, ' ')
                                  << "-zer 0.05\n";
  EXPECT_EQ(Run({"-fil", "run_long"}, screen), 1);
  EXPECT_NE(screen.find("run_long, line 2 holds 1115 characters, more than the 1024 a command line may hold"),
            std::string::npos)
      << screen.substr(0, 2000);
  EXPECT_FALSE(fs::exists(dir / "g_0001.xys"));
}

TEST_F(Runfetch_Test, EveryInstrumentTakesItsRoadAndNamesItsFiles) {
  const fs::path data = Data_Folder("data");
  for (int k = 4; k <= 6; ++k)
    fs::copy_file(Runs / ("sum_pwk" + std::to_string(k - 3) + ".dat"), data / ("00050" + std::to_string(k)));
  const struct {
    const char* fixture;
    const char* number;
  } runs[] = {{"pwp.dat", "000321"}, {"pwl1.dat", "102576"}, {"pwm.dat", "004711"}, {"pwn.dat", "000088"},
              {"sxk.dat", "004712"}, {"sxl.dat", "000077"},  {"sxp.dat", "000009"}};
  for (const auto& r : runs) fs::copy_file(Runs / r.fixture, data / r.number);
  std::ofstream(dir / "ub.raf") << "0.2 0 0\n0 0.2 0\n0 0 0.2\n1.2\n";
  const struct {
    std::vector<std::string> args;
    const char* screen;
    const char* file;
  } cases[] = {
      {{"-ins", "birch", "-dir", "data", "-num", "321"},
       " => Writing file: birch_000321.xys",
       "birch_000321.xys"},
      {{"-ins", "larch", "-dir", "data", "-num", "102576", "-fmt", "2"},
       "larch_102576.dat",
       "larch_102576.dat"},
      // The instrument module's bank run is a small fixture, not a whole
      // 128 x 128 bank: it is refused (the bank itself is tested on
      // synthetic frames).
      {{"-ins", "cedar", "-dir", "data", "-num", "4711", "-per", "31.25"},
       "its frames do not hold the 16384 counts of the 128 x 128 bank!",
       nullptr},
      {{"-ins", "maple", "-dir", "data", "-num", "88", "-det", "7"},
       "maple_000088_Det_007.xys",
       "maple_000088_Det_007.xys"},
      {{"-ins", "alder", "-dir", "data", "-num", "501", "-lab", "T", "-cod", "lab"},
       "lab_000501_12p2K.xys",
       "lab_000501_12p2K.xys"},
      {{"-ins", "alder", "-dir", "data", "-num", "501", "506", "-add", "N", "1", "-cod", "six"},
       "six_0006.xys",
       "six.buf"},
      {{"-ins", "alder", "-dir", "data", "-num", "501", "505", "-add", "N", "1", "-cod", "five"},
       "five_0005.xys",
       nullptr},
      {{"-ins", "aspen", "-dir", "data", "-num", "4712", "-mat", "ub.raf"},
       "no grid file is written",
       nullptr},
      {{"-ins", "holly", "-dir", "data", "-num", "77", "-mat", "ub.raf"}, " => Enter (h,k,l)min: ", nullptr},
      {{"-ins", "beech", "-dir", "data", "-num", "9"}, " => Now we have to construct I(qh,qk,ql)", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::string screen;
    EXPECT_EQ(Run(c.args, screen), 0) << screen;
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    if (c.file) {
      EXPECT_TRUE(fs::exists(dir / c.file)) << c.file;
    }
  }
  EXPECT_EQ(Bytes(dir / "six.buf"),
            "six_0001.xys\nsix_0002.xys\nsix_0003.xys\nsix_0004.xys\nsix_0005.xys\nsix_0006.xys\n");
  EXPECT_FALSE(fs::exists(dir / "five.buf"));
}

TEST_F(Runfetch_Test, FailuresEndWithTheirMessageAndStatusOne) {
  Data_Folder("data");
  struct Failure {
    std::vector<std::string> args;
    const char* screen;
  } cases[] = {
      {{"-ins", "alder", "-dir", "data"}, " => Message Error: No numors were written!"},
      {{"-fil"}, " => Message Error:  Need the name of the file for Instructions!!"},
      {{"-fil", "none"}, " File with instructions to run the program not found: none"},
      {{"-ins", "alder", "-dir", "data", "-num", "501", "-add", "T", "1"}, ""},
      // A format that writes nothing, a misspelt instrument, a sum over
      // runs of which one is missing.
      {{"-ins", "alder", "-dir", "data", "-num", "501", "-fmt", "3", "-cod", "none"},
       " => Message Error: Code not valid for Output Format! (0, 1 or 2)"},
      {{"-ins", "oak", "-dir", "data", "-num", "501"}, " => Message Error: Unknown instrument name: oak"},
      {{"-ins", "alder", "-dir", "data", "-num", "501", "504", "-add", "-cod", "part"},
       "1 of the 4 runs to add are missing or unreadable (data/000504): no sum is written"},
      // A skip modulus one past 32 bits, on the command line and on a
      // continuation line of an instruction file.
      {{"-ins", "alder", "-dir", "data", "-num", "501", "502", "-2147483648"},
       " => Message Error: The skip modulus of -num -2147483648 is out of range: -2147483648"},
      {{"-fil", "modulus"}, " => Message Error: The skip modulus of -num -2147483648 is out of range"},
      // Numors that are not whole numbers as written are refused, not cut
      // to their leading digits.
      {{"-ins", "alder", "-dir", "data", "-num", "5e2", "-cod", "cut"},
       " => Message Error: The Numors of -num must be whole numbers: 5e2"},
      {{"-ins", "alder", "-dir", "data", "-num", "3.4e39", "-cod", "cut"},
       " => Message Error: The Numors of -num must be whole numbers: 3.4e39"},
      {{"-ins", "alder", "-dir", "data", "-num", "501", "503.7", "-cod", "cut"},
       " => Message Error: The Numors of -num must be whole numbers: 501 503.7"},
      {{"-ins", "alder", "-dir", "data", "-num", "501", "502", "2.5", "-cod", "cut"},
       " => Message Error: The Numors of -num must be whole numbers: 501 502 2.5"},
      // An output path that is a folder.
      {{"-ins", "alder", "-dir", "data", "-num", "501", "-cod", "dirout"},
       " => Message Error: The file dirout_000501.xys cannot be written: is a directory"},
  };
  std::ofstream(dir / "empty") << "-ins alder -dir data &\n";
  std::ofstream(dir / "modulus") << "-ins alder -dir data &\n  -num 501 502 -2147483648\n";
  fs::create_directory(dir / "dirout_000501.xys");
  for (const Failure& f : cases) {
    std::string screen;
    const int status = Run(f.args, screen);
    if (*f.screen == '\0') {
      EXPECT_EQ(status, 0) << screen;  // one run, one window
      continue;
    }
    EXPECT_EQ(status, 1) << screen;
    EXPECT_NE(screen.find(f.screen), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Press <enter> to finish"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir / "none_000501") || fs::exists(dir / "part.xys"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind("cut", 0), 0u);
  std::string screen;
  EXPECT_EQ(Run({"-fil", "empty"}, screen), 1);
  EXPECT_NE(screen.find(" Problems reading the instructions to run the program!"), std::string::npos)
      << screen;
  std::ofstream(dir / "blank_first") << "\n-ins alder -dir data -num 501 -cod cut\n";
  EXPECT_EQ(Run({"-fil", "blank_first"}, screen), 1);
  EXPECT_NE(screen.find(" blank_first, line 1: a blank line ends the instructions before any command line"),
            std::string::npos)
      << screen;
  // A value that is no number names its option and value, without the usage.
  EXPECT_EQ(Run({"-ins", "alder", "-dir", "data", "-num", "501", "-zer", "0,05"}, screen), 1);
  EXPECT_NE(screen.find(" => Message Error: The option -zer takes one number, not: 0,05"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("RUNFETCH PROGRAM"), std::string::npos) << screen;
  // Without arguments: the usage text, a normal end.
  EXPECT_EQ(Run({}, screen), 0);
  EXPECT_NE(screen.find("  RUNFETCH PROGRAM\n  ================\n"), std::string::npos);
}

}  // namespace
