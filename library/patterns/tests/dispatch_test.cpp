// Reading by mode: the texts every row of the dispatch sets, the mode words,
// the file-name split, the square roots, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "fixture.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {
namespace {

// One read and the texts it must leave in the pattern. An empty file stands for the monitor file
// that the test writes itself, and tag is compared with its leading blanks.
struct Row {
  const char* mode;
  const char* file;
  const char* kind;
  const char* variable;
  const char* label;
  const char* tag;
  bool const_step;
};

TEST(Read_Diffraction_Pattern, EveryRowSetsItsTexts) {
  const fixture::Scratch scratch;
  Diffraction_Pattern written;
  Read_Diffraction_Pattern(fixture::Data("neutron.dat"), written);
  // The LBL row reads this file, so it has to be written before the loop starts. The assertion
  // after the write stops the test if that fails.
  const std::string lbl = scratch.File("monitor.dat");
  Write_Pattern_Counts_Monitor(lbl, written, std::nullopt, std::nullopt, std::nullopt, true);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  const std::string Tth = "2theta(degrees)";
  // Mode words match in any case, but the tag repeats them as typed: pwp shares number 3 with PWL
  // and keeps its small letters. An unknown word falls back to free format, whose tag does not
  // repeat it. The two XYSIGMA rows differ by file: nickel.gr gives a distance axis and leaves
  // kind and tag empty.
  for (const Row& r : {
           Row{"PWL", "pwl.dat", "neutrons_cw", "2theta", "2theta(degrees)", "  3  - PWL", true},
           Row{"pwp", "pwl.dat", "neutrons_cw", "2theta", "2theta(degrees)", "  3  - pwp", true},
           Row{"NLS", "nls.dat", "xrays_cw", "2theta", "2theta(degrees)", "  4  - NLS", true},
           Row{"LBL", "", "neutrons_cw", "2theta", "2theta(degrees)", "  5  - LBL", true},
           Row{"PWK", "pwk.dat", "neutrons_cw", "2theta", "2theta(degrees)", "  6  - PWK", true},
           Row{"lbm", "pwk.dat", "neutrons_cw", "2theta", "2theta(degrees)", "  6  - lbm", true},
           Row{"PWMOLD", "pwk_old.dat", "neutrons_cw", "2theta", "2theta(degrees)", "  1  - PWMOLD", true},
           Row{"HRPT", "dmc.dat", "neutrons_cw", "2theta", "2theta(degrees)", "  8  - HRPT", true},
           Row{"Socabim", "start_drive.uxd", "xrays_cw", "2theta", "2theta(degrees)", "  9  - Socabim", true},
           Row{"xySigma", "columns.dat", "unknown", "2theta", "", " 10  - xySigma", false},
           Row{"XYSIGMA", "nickel.gr", "", "Distance", "Distance R(Angstroms)", "", false},
           Row{"GSAS", "cw_std.gsa", "constant_wavelength", "2theta", "2theta(degrees)", " 12  - GSAS", true},
           Row{"GSASTOF3", "tof_banks.gsa", "neutrons_tof", "TOF", "TOF(micro-seconds)", " 12  - GSASTOF3",
               true},
           Row{"PANALYTICAL", "scan.jcp", "xrays_cw", "2theta", "2theta(degrees)", " 13  - PANALYTICAL",
               false},
           Row{"TimeVariable", "times.dat", "xrays_cw", "2theta", "2theta(degrees)", " 11  - TimeVariable",
               false},
           Row{"anything", "neutron.dat", "unknown", "2theta", "2theta(degrees)", "  0  - Free format", true},
       }) {
    // A new pattern for each row, so texts left by the row before cannot satisfy a check.
    Diffraction_Pattern p;
    const std::string file = *r.file ? fixture::Data(r.file) : lbl;
    Read_Diffraction_Pattern(file, p, r.mode);
    // The checks in this loop do not stop the test, so one bad row still lets the others run;
    // r.mode in the message tells which row failed.
    EXPECT_FALSE(Err_Pattern) << r.mode << ": " << Err_Pattern_Mess;
    EXPECT_EQ(p.data_kind, r.kind) << r.mode;
    EXPECT_EQ(p.x_variable, r.variable) << r.mode;
    EXPECT_EQ(p.x_label, r.label) << r.mode;
    EXPECT_EQ(p.format_tag, r.tag) << r.mode;
    EXPECT_EQ(p.const_step, r.const_step) << r.mode;
    EXPECT_GT(p.n_points, 0) << r.mode;
    // Both XYSIGMA rows are left out of the y label check. The std::string conversion makes this
    // compare the text and not the pointers.
    if (std::string(r.variable) != "Distance" && std::string(r.mode) != "xySigma") {
      EXPECT_EQ(p.y_label, "Intensity (arb. units)") << r.mode;
    }
  }
}

TEST(Read_Diffraction_Pattern, GsasTofTakesTheEighthCharacterAsBank) {
  Diffraction_Pattern p3, p12;
  Read_Diffraction_Pattern(fixture::Data("tof_banks.gsa"), p3, "gsastof3");
  EXPECT_EQ(p3.n_points, 9);
  EXPECT_EQ(p3.x_min, 3000.0f);
  // The eighth character is '1', so bank 1 is read; the '2' after it survives only in the tag.
  Read_Diffraction_Pattern(fixture::Data("tof_banks.gsa"), p12, "GSASTOF12");
  EXPECT_EQ(p12.n_points, 13);
  // The bank text is shared by the module and not kept in the pattern, so it describes the latest
  // read.
  EXPECT_EQ(Pattern_Bank_Text, "TOF1");
  EXPECT_EQ(p12.format_tag, " 12  - GSASTOF12");
}

TEST(Read_Diffraction_Pattern, NamesAndFailures) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p;
  Read_Diffraction_Pattern(scratch.File("missing.dat"), p);
  EXPECT_TRUE(Err_Pattern);
  EXPECT_EQ(Err_Pattern_Mess, " The file " + scratch.File("missing.dat") + " doesn't exist");
  // A backslash splits the name; the file itself holds one in its name here.
  const std::string odd = scratch.File("dir\\sub\\file.dat", fixture::Read_All(fixture::Data("neutron.dat")));
  // The missing file above left the error set and nothing here resets it, so this passes only if
  // the read clears it on its own.
  Read_Diffraction_Pattern(odd, p);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(p.file_name, "file.dat");
  // "file.dat" has 8 characters, so the directory keeps its closing backslash.
  EXPECT_EQ(p.file_dir, odd.substr(0, odd.size() - 8));
  // PANALYTICAL with an extension no reader takes keeps no earlier points
  // under the new name.
  const std::string txt = scratch.File("scan.txt", "10 0.1 20\n1 2 3\n");
  Read_Diffraction_Pattern(txt, p, "PANALYTICAL");
  EXPECT_TRUE(Err_Pattern);
  EXPECT_NE(Err_Pattern_Mess.find(".XRDML"), std::string::npos);
  // This mode sets its tag even though the read fails, unlike free format below.
  EXPECT_EQ(p.format_tag, " 13  - PANALYTICAL");
  // A free-format failure sets no texts.
  p.format_tag = "kept";
  // The range 10 to 20 in steps of 0.1 needs 101 points and the file holds three values, so the
  // free-format read fails.
  Read_Diffraction_Pattern(txt, p);
  EXPECT_TRUE(Err_Pattern);
  EXPECT_EQ(p.format_tag, "kept");
  // The error state outlives the test, so it is cleared for whatever runs next.
  Init_Err_Pattern();
}

TEST(Read_Diffraction_Pattern, FreeFormatAxisFromTheLastAbscissa) {
  const fixture::Scratch scratch;
  std::string counts;
  for (int i = 0; i < 11; ++i) counts += " 100";
  // Both ranges span 11 points, matching the 11 counts. A last abscissa of 200 gives time of
  // flight and one of 150 gives an angle, so the switch is pinned only to somewhere between them.
  for (auto [range, variable, label] : {std::tuple{"100.0 10.0 200.0", "TOF", "TOF(micro-seconds)"},
                                        {"50 10 150", "2theta", "2theta(degrees)"}}) {
    Diffraction_Pattern p;
    Read_Diffraction_Pattern(scratch.File("axis.dat", std::string(range) + "\n" + counts + "\n"), p);
    ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
    EXPECT_EQ(p.x_variable, variable);
    EXPECT_EQ(p.x_label, label);
  }
}

TEST(Read_Diffraction_Pattern, SigmaTakesTheRootOfTheMagnitude) {
  const fixture::Scratch scratch;
  std::string text = "title\ncomment\n 10.0 0.1 12.0\n";
  // 10.0 to 12.0 in steps of 0.1 makes 21 values, ten to a line. Value 3 is negative, and its
  // plain square root would be NaN.
  for (int i = 0; i < 21; ++i)
    text += std::string(i == 3 ? "    -4.0" : "     4.0") + (i % 10 == 9 ? "\n" : "");
  Diffraction_Pattern p;
  // The final true asks for square roots, so sigma holds deviations and sigma_is_var must end up
  // false.
  Read_Diffraction_Pattern(scratch.File("dmc.dat", text + "\n"), p, "DMC", nullptr, true);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_FALSE(p.sigma_is_var);
  // Stops the test on a short read, before sigma is indexed.
  ASSERT_EQ(p.n_points, 21);
  EXPECT_FLOAT_EQ(p.sigma[0], 2.0f);
  // The magnitude of -4 is 4, so its root is 2, as for the positive points.
  EXPECT_FLOAT_EQ(p.sigma[3], 2.0f);
}

}  // namespace
}  // namespace vdl::patterns
