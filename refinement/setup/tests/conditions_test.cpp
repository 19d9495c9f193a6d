// The listings of the set-up on small states: the conditions block of a
// pattern, the options listing, the side files of a pattern, the pattern
// block, and the exits of the set-up.
#include <functional>
#include <iterator>

#include "qd/console/job_files.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;
using namespace qd::setup;

namespace {

// Tests here change the global run state in qd and then read back what the set-up wrote, so a case
// must start from Fresh. Fresh may be called again inside a test, with another number of patterns
// or after a stop, and it closes the units of the case before.
class Setup_Test : public Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    Fresh();
  }
  // One measured neutron pattern in the free format, listings open.
  static void Fresh(int32_t npatt = 1) {
    // Units still open from the case before are closed first, as the job files are opened anew
    // under the same names below.
    records::Close_All();
    Make_Run(npatt, 100);
    qd::Pcr.Pcr_Title = "a title";
    qd::Pcr.NXT = 0;
    // The comma operator makes the three assignments one loop body. They apply to every pattern of
    // the run, and a case that needs other values sets them after Fresh.
    for (int32_t p = 1; p <= npatt; ++p)
      qd::Pcr_Pat(p).IPC = 0, qd::Pcr_Pat(p).PL_PRF = 0, qd::Pcr_Pat(p).NPROF = 5;
    qd::console::Open_Job_Files_Con(2, 0, 0);
    msg::Start_Recording();
  }
  // The listing and the summary written so far (the units are closed).
  static std::string Listing() {
    // Both units are closed so that buffered lines reach the disk before the bytes are read. A
    // step that writes after this call is not in the returned text, so Listing comes last in a
    // case.
    records::Close(7);
    records::Close(8);
    return Bytes("job.out");
  }
  // It closes the listing unit as well, so after this call a test may read job.out directly with
  // Bytes.
  static std::string Summary() {
    records::Close(7);
    records::Close(8);
    return Bytes("job.sum");
  }
  // The search is for an exact substring: leading blanks and column widths count, and an expected
  // text ending in a newline also fixes where the line ends.
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

// One row of the listing table. The loop calls Fresh, then prepare, then step, and compares the
// closed listing with both lists; an empty list checks nothing of its kind.
struct Listing_Case {
  const char* what;
  // It runs after Fresh and so overrides its defaults, for example the profile number 5.
  std::function<void()> prepare;
  std::function<void()> step;
  std::vector<std::string> present;  // in the listing
  // Texts that must not appear, mostly lines of a neighbouring branch, so that a condition that
  // lets two branches through is noticed.
  std::vector<std::string> absent;
};

// The table pairs control values with the lines they must bring up or keep out. Two checks after
// the loop cover what the table can't express: a change of the run state, and a message that goes
// to the summary instead of the listing.
TEST_F(Setup_Test, ListingLinesFollowTheControlValues) {
  auto cond = [] { Write_Pattern_Conditions(1); };
  auto opts = [] { Write_Options_Listing(); };
  const Listing_Case cases[] = {
      {"integrated electron structure factors",
       [] { qd::Pcr.ICRYG = 1, qd::Pcr_Pat(1).JOBTYP = -4; },
       cond,
       {" => Refinement/Calculation of Electron Diffraction integrated intensity data",
        " => Calculation of Electron Diffraction structure factors"},
       {" => Title:", " => Number of phases:"}},
      {"time-of-flight neutrons",
       [] { qd::Pcr_Pat(1).JOBTYP = -1, qd::Pcr_Pat(1).IXUNIT = 1, qd::Pcr_Pat(1).NPROF = 7; },
       cond,
       {" => Global Refinement of neutron powder data", " => Neutron Time-Of-Flight data",
        " => Abcisa variable is T.O.F. in microsecs\n",
        " => T-C-H Pseudo-Voigt function for Time-of-flight\n"},
       {"axial"}},
      {"X-ray calculation in synchrotron geometry",
       [] { qd::Pcr_Pat(1).JOBTYP = 2, qd::Pcr_Pat(1).ILOR = 3; },
       cond,
       {" => Pattern calculation, X-ray\n", "    Synchrotron Debye-Scherrer Geometry\n"},
       {"Global Refinement"}},
      {"neutrons have no geometry line", [] { qd::Pcr_Pat(1).ILOR = 3; }, cond, {}, {"Geometry"}},
      {"weights 4 are conventional",
       [] { qd::Pcr_Pat(1).IWGT = 4; },
       cond,
       {" => Conventional weights: w=1.0/Variance(yobs)\n"},
       {}},
      {"SHELX-like weights",
       [] { qd::Pcr_Pat(1).IWGT = 3; },
       cond,
       {"    with P = f*max(0,yobs)+(1-f)*ycal\n\n    User=gigen weighting coefficients:   a        b        d        f\n"
        "    WGHT                               0.2000   0.0000   0.0000   0.3333\n"},
       {}},
      {"Fourier filtering",
       [] { qd::Pcr_Pat(1).NBCKGD = 2, qd::Pcr_Pat(1).Nba_Sign = -1; },
       cond,
       {" => Background adjusted by Fourier filtering \n"},
       {}},
      {"three points interpolated",
       [] { qd::Pcr_Pat(1).NBCKGD = 3, qd::Pcr_Pat(1).Nba_Sign = 1; },
       cond,
       {" => Background linearly interpolated between the    3 points given\n"},
       {"12-terms"}},
      {"profiles 9 and 10 alike",
       [] { qd::Pcr_Pat(1).NPROF = 10; },
       cond,
       {" => T.O.F Profile Function #1 \n"},
       {}},
      {"a COMM title",
       [] { qd::Pcr.Pcr_Title = "COMM Fe3O4 at 300 K"; },
       cond,
       {" => Title: Fe3O4 at 300 K\n\n"},
       {"COMM"}},
      {"restraint expression",
       [] {
         // The count of restraints is kept apart from the list itself, so both have to be set:
         // NLIN to 1 here and a list of one element below.
         qd::Pcr.NLIN = 1;
         qd::Lin_Restraint r;
         r.Restr_Name = "occ";
         // The count must agree with the lengths of the two lists that follow. Coefficients and
         // parameter numbers pair by position: 1.0 goes with parameter 12 and -0.5 with parameter
         // 3, which gives the expected "1.0000 * Par( 12) + -0.5000 * Par(  3)".
         r.Restr_Ncoef = 2;
         r.Restr_Coef = {1.0f, -0.5f};
         r.Restr_Par = {12, 3};
         r.Restr_Value = 1.0f;
         r.Restr_Sigma = 0.01f;
         qd::Pcr.Lin_Restraints = {r};
       },
       opts,
       {" =>  A set of  1 linear restraints have been provided:\n    Restraint named: occ      with   2 coefficients\n"
        "  1.0000 * Par( 12) + -0.5000 * Par(  3) ->   1.00000+/-   0.01000\n"},
       {}},
      {"a correlation matrix of one parameter",
       [] { qd::Pcr.MAT = 1, qd::Arr.NPAR_Varied = 1; },
       opts,
       {},
       {"Correlation"}},
      {"one calculated pattern of two",
       [] {
         // The loop has built a run of one pattern, so the case builds its own run of two. This
         // must come before the assignments below, which belong to the new run.
         Fresh(2);
         // A value other than 1 is needed here: the listing must show 1 cycle although 7 were
         // asked for, because the second pattern is a calculated one.
         qd::Pcr.NCY = 7;
         qd::Pcr_Pat(2).JOBTYP = 3;
       },
       opts,
       {" => Number of cycles:    1\n"},
       {}},
      {"time of flight: absorption type",
       [] { qd::Pcr_Pat(1).IXUNIT = 1, qd::Pattern(1).Iabscor = 3; },
       opts,
       {" => Absorption correction type: 3\n"},
       {"Wavelengths"}},
      {"Debye-Scherrer absorption",
       [] {
         // Both numbers are printed on the muR-eff line, the zero included, and the case leaves
         // the absorption type at its default.
         qd::Pattern(1).muR = {0.3f, 0.0f};
       },
       opts,
       {" => Absorption correction (AC), muR-eff =   0.3000  0.0000\n => AC : Cylinder Debye-Scherrer (Hewat formula)\n"},
       {}},
      {"integrated intensities: short controls",
       [] { qd::Pcr.ICRYG = 1; },
       opts,
       {" => Relaxation factors ==>    for coordinates:  1.00\n => for anisotropic temperature factors:  1.00\n"
        " => EPS-value for convergence:    0.1\n"},
       {"free format", "halfwidth"}},
  };
  // State, files and recording are renewed for each row, so the rows don't depend on their order.
  for (const Listing_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.prepare();
    c.step();
    // The listing is taken once and kept, since reading it closes the units. A failed check prints
    // the missing or unwanted text followed by the whole listing.
    const std::string out = Listing();
    for (const std::string& s : c.present) EXPECT_TRUE(Has(out, s)) << s << "\n---\n" << out;
    for (const std::string& s : c.absent) EXPECT_FALSE(Has(out, s)) << s << "\n---\n" << out;
  }
  // Fourier filtering switches the background-file output on.
  Fresh();
  qd::Pcr_Pat(1).NBCKGD = 2, qd::Pcr_Pat(1).Nba_Sign = -1;
  // Despite its name the call also changes the controls of the pattern: with NBCKGD 2 and a
  // negative sign it sets IPL to 2 and raises the background-file flag, as the next two checks
  // show.
  Write_Pattern_Conditions(1);
  EXPECT_EQ(qd::Pcr_Pat(1).IPL, 2);
  EXPECT_TRUE(qd::Pcr_Pat(1).Bkg_File_Flag);
  // An invalid data format is reported on the summary only.
  Fresh();
  qd::Pcr_Pat(1).INSTR = 13;
  Write_Options_Listing();
  // Summary has to be called before the next check: it closes units 7 and 8, and only then is
  // job.out complete enough to show that the message is absent from it.
  EXPECT_TRUE(Has(Summary(), " => Invalid instr parameter for pattern:  1\n"));
  EXPECT_FALSE(Has(Bytes("job.out"), "Invalid instr"));
}

TEST_F(Setup_Test, ReflectionParameterFileHeader) {
  // Two patterns are needed to see that the OUT3 rows repeat under a single REM heading, one row
  // for each pattern.
  Fresh(2);
  // With this switch on, the options listing also writes the header of job.rpa, which the rest of
  // the test reads.
  qd::Pcr.JCIL = 1;
  qd::Pcr.Pcr_Title = "COMM two banks";
  qd::Pcr_Pat(2).NBCKGD = 6;
  Write_Options_Listing();
  // The .rpa file is on unit 2, which Listing and Summary leave open, so it is closed here before
  // its bytes are read.
  records::Close(2);
  const std::string rpa = Bytes("job.rpa");
  // The 16 characters are the complete first line with its newline, so nothing may stand before
  // TITL and the word COMM must be gone from the title.
  EXPECT_EQ(rpa.substr(0, 16), "TITL  two banks\n");
  EXPECT_TRUE(Has(rpa, "GLB1     1       5       6       0       0       0\nREM    IWGT"));
  EXPECT_TRUE(Has(rpa, "REM  PL_PRF INSTR  JLKH JFOU  IANALY\nOUT3    0     0     0     0     0\nOUT3    0"));
}

TEST_F(Setup_Test, SideFilesOfAPattern) {
  // .cor tables: at most 150 entries of an ICORR = 1 file.
  qd::Pcr_Pat(1).ICORR = 1;
  std::string text = "title\n";
  // Ten rows more than the table holds. For ICORR = 1 the surplus is dropped without a stop,
  // whereas a count of 151 in an ICORR = 2 file ends the run (see SetUpStops).
  for (int i = 1; i <= 160; ++i) text += std::to_string(i) + " 0.5\n";
  Write_File("job.cor", text);
  Read_Correction_File(1);
  EXPECT_EQ(qd::Pcr_Pat(1).NCorr, 150);
  // Corr_A counts from 0, so entry 150 is at index 149. Its value 150 is the first number of the
  // row, which means that for ICORR = 1 this array holds the positions.
  EXPECT_EQ(qd::Pcr_Pat(1).Corr_A[149], 150.0f);
  Write_File("job.cor", "title\n");
  // A file with nothing after its title is accepted, and the count falls from the 150 of the
  // previous read to 0 instead of keeping the old table.
  Read_Correction_File(1);
  EXPECT_EQ(qd::Pcr_Pat(1).NCorr, 0);
  // ICORR = 2: coefficients and their deviations.
  qd::Pcr_Pat(1).ICORR = 2;
  // The last number of the second line, 3, is the count of coefficients. The pairs may be spread
  // freely over lines: one stands on the third line and two on the fourth.
  Write_File("job.cor", "title\n2 1 3\n1.0 0.1\n2.0 0.2 3.0 0.3\n");
  Read_Correction_File(1);
  EXPECT_EQ(qd::Pcr_Pat(1).NCorr, 3);
  // The arrays change their roles with ICORR: here Corr_B takes the coefficients and Corr_A their
  // deviations, so code that uses either must look at ICORR first.
  EXPECT_EQ(qd::Pcr_Pat(1).Corr_B[2], 3.0f);
  EXPECT_EQ(qd::Pcr_Pat(1).Corr_A[2], 0.3f);
  // A numerical profile read once, from the job's own file first.
  Write_File("global.shp", "g\n1 1 0.0\n0.5 9 9\n");
  // Two points and two columns, so a point takes 1 + 2 * 2 = 5 values: its position and two per
  // column. The first point is split over two lines on purpose. The global file has one column and
  // nines as values, so a read of the wrong file would show in the checks below.
  Write_File("job.shp", "t\n2 2\n 10.0 100.0\n-1.0 0.1 0.2\n 0.3 0.4\n1.0 0.5 0.6 0.7 0.8\n");
  Fresh(2);
  // Profile 8 in both patterns makes each of them ask for the numerical profile.
  qd::Pcr_Pat(1).NPROF = qd::Pcr_Pat(2).NPROF = 8;
  Write_Pattern_Conditions(1);
  // With the job's own file gone, a second read for pattern 2 would fall back on global.shp and
  // leave one column. Two columns at the end prove that the first table was kept.
  fs::remove("job.shp");
  Write_Pattern_Conditions(2);
  EXPECT_TRUE(qd::Pcr.Num_Prof_Read);
  EXPECT_EQ(qd::Pcr.Num_Prof_Columns, 2);
  // The last element of the second table is the last number of the file: point 2, column 2.
  EXPECT_EQ(qd::Pcr.Num_Prof_Table2[3], 0.8f);
}

// Covers input and control values that must end the run. The expected texts name file, line and
// field, so the table also fixes how a user is led to the faulty value.
TEST_F(Setup_Test, SetUpStops) {
  const Stop_Case cases[] = {
      {"missing .cor", [] { qd::Pcr_Pat(1).ICORR = 1; }, [] { Write_Pattern_Conditions(1); },
       " => Error opening file: cor.cor Unit:25"},
      {"too many .cor entries", [] { qd::Pcr_Pat(1).ICORR = 2, Write_File("job.cor", "t\n1 1 151\n"); },
       [] { Read_Correction_File(1); }, " Too many entries in the intensity-correction file (at most 150)"},
      // Every value of a side file as a free-format line reads it, named by
      // its file, line and field: never read from the line after it.
      {"a correction below the reals",
       [] { qd::Pcr_Pat(1).ICORR = 1, Write_File("job.cor", "t\n10 1.0\n20 1e-400\n"); },
       [] { Read_Correction_File(1); },
       " => job.cor, line 3: field 2 of the correction entry, '1e-400', is not a number"},
      {"a correction entry given twice",
       [] { qd::Pcr_Pat(1).ICORR = 1, Write_File("job.cor", "t\n10 1.0\n20 1.1\n20 1.1\n30 1.2\n"); },
       [] { Read_Correction_File(1); },
       " => job.cor, line 4: field 1 of the correction entry, the 2theta 20, is not above that of line 3"},
      {"a correction cut off",
       [] { qd::Pcr_Pat(1).ICORR = 1, Write_File("job.cor", "t\n10 1.0\n20\n30 1.2\n"); },
       [] { Read_Correction_File(1); },
       " => job.cor, line 3: the correction entry takes 2 values and the line holds fewer"},
      {"a correction with a decimal comma",
       [] { qd::Pcr_Pat(1).ICORR = 1, Write_File("job.cor", "t\n10 1,5\n"); },
       [] { Read_Correction_File(1); },
       " => job.cor, line 2: the correction entry takes 2 values and the line holds more"},
      {"a coefficient without its deviation",
       [] { qd::Pcr_Pat(1).ICORR = 2, Write_File("job.cor", "t\n2 1 3\n1.0\n2.0 0.2\n3.0 0.3\n"); },
       [] { Read_Correction_File(1); },
       " => job.cor, line 3: the coefficients and their deviations: the line holds a value without its pair"},
      {"a coefficient more than the count",
       [] { qd::Pcr_Pat(1).ICORR = 2, Write_File("job.cor", "t\n1 1 2\n1.0 2.0\n3.0\n"); },
       [] { Read_Correction_File(1); }, " => job.cor, line 4: a value after the 2 coefficients"},
      {"a numerical profile value cut off",
       [] { Write_File("global.shp", "t\n3 1 90.0\n-1 0.1 0\n0 0.8\n1 0.1 0\n"); },
       [] { Read_Numerical_Profile(); },
       " => global.shp, line 4: point 2 takes 3 values and the line holds 2; line 5 holds more than the rest"},
      {"a numerical profile's positions not ascending",
       [] { Write_File("global.shp", "t\n3 1 90.0\n-1 0.1 0\n1 0.8 0\n 1e-38 0.1 0\n"); },
       [] { Read_Numerical_Profile(); },
       " => global.shp, line 5: the position of point 3 (field 1), '1e-38', is not past that of point 2 (the "
       "positions ascend)"},
      {"a numerical profile value with a decimal comma",
       [] { Write_File("global.shp", "t\n2 1 90.0\n-1 0.1 0\n1 0,1 0\n"); }, [] { Read_Numerical_Profile(); },
       " => global.shp, line 4: field 2 of point 2, '0,1', is not a number"},
      {"a numerical profile that ends within a point",
       [] { Write_File("global.shp", "t\n2 1 90.0\n-1 0.1 0\n"); }, [] { Read_Numerical_Profile(); },
       " => global.shp, line 4: the file ends within point 2, after 0 of its 3 values"},
      {"a numerical profile with a blank line before its counts",
       [] { Write_File("global.shp", "t\n\n2 1 90.0\n-1 0.1 0\n1 0.1 0\n"); },
       [] { Read_Numerical_Profile(); },
       " => global.shp, line 2: the counts of points and columns take 2 values and the line holds fewer"},
      {"numerical profile of 26 columns", [] { Write_File("global.shp", "t\n3 26\n"); },
       [] { Read_Numerical_Profile(); }, " => Too many columns in numerical profile (at most 25)!"},
      {"numerical profile of 151 points", [] { Write_File("global.shp", "t\n151 2\n"); },
       [] { Read_Numerical_Profile(); }, " => Too many points in numerical profile!"},
      {"no numerical profile", [] {}, [] { Read_Numerical_Profile(); },
       " => Error opening file: global.shp Unit:24"},
      {"invalid JOBTYP", [] { qd::Pcr_Pat(1).JOBTYP = 5; }, [] { Write_Pattern_Conditions(1); },
       " Invalid JOBTYP"},
      {"Monte Carlo without parameters", [] { qd::Pcr.ICRYG = 2; }, [] { Write_Options_Listing(); },
       "Montecarlo search for 0 parameters???"},
      {"annealing without parameters", [] { qd::Pcr.ICRYG = 3; }, [] { Write_Options_Listing(); },
       "Simulated Annealing for 0 parameters???"},
      {"calculated range of step 0", [] { qd::Pattern(1).Step = 0.0f; }, [] { Build_Calculated_Grid(1); },
       " Invalid range of the pattern: Step <= 0 or Thmax <= Thmin"},
      {"calculated range beyond the columns",
       [] { qd::Pattern(1).Thmax = 10.0f, qd::Pattern(1).Step = 0.01f; }, [] { Build_Calculated_Grid(1); },
       " Too many data points NPTS>MaxPOINT!"},
      {"a file that does not fit its layout",
       [] { qd::Pcr_Pat(1).INSTR = 3, Write_File("d1.dat", "1 1 3\n"); }, [] { Read_Pattern_Data(1); },
       " => Data file: d1.dat  line: 1\n =>  Error on Intensity file"},
      {"INSTR 15", [] { qd::Pcr_Pat(1).INSTR = 15, Write_File("d1.dat", "1 1 3\n"); },
       [] { Read_Pattern_Data(1); }, " Invalid INSTR parameter"},
  };
  for (const Stop_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    // Cases share one directory, and some expect a file to be missing, so what an earlier case
    // wrote is removed. This stands after Fresh, which has closed the units, and before prepare,
    // which writes the files of the case. A case that writes job.shp must remove it as well, since
    // that file is looked for before global.shp.
    for (const char* f : {"job.cor", "global.shp", "d1.dat"}) fs::remove(f);
    c.prepare();
    // Stopped runs the step and hands back the screen text, which is searched for the expected
    // message as a part, not compared as a whole.
    const std::string screen = Stopped(c.step);
    EXPECT_TRUE(Has(screen, c.screen)) << screen;
  }
}

// Each value of the side files written as a user may mistype it is refused
// naming the file, the line and the field, never read as another value.
TEST_F(Setup_Test, SideFileValuesThatAreNoNumbersAreRefused) {
  // The values stand for different ways to fail: plain text, a lone sign, a number too small for a
  // float, a number with a character behind it, a word that some parsers accept as a number, and
  // one above the largest float of about 3.4e38.
  for (const char* bad : {"abc", "?", "1e-400", "1.5!", "nan", "1e39"}) {
    SCOPED_TRACE(bad);
    const std::string value = bad;
    Fresh();
    qd::Pcr_Pat(1).ICORR = 1;
    // The bad value sits between two good rows. A reader that skipped it and went on to the next
    // line would take 30 as the correction, and the test would then miss the message.
    Write_File("job.cor", "t\n10 1.0\n20 " + value + "\n30 1.2\n");
    EXPECT_TRUE(
        Has(Stopped([] { Read_Correction_File(1); }),
            " => job.cor, line 3: field 2 of the correction entry, '" + value + "', is not a number"));
    Fresh();
    qd::Pcr_Pat(1).ICORR = 2;
    // The leading 1 announces coefficients without deviations, so the three values are three
    // coefficients. With a leading 2, as in the file of SideFilesOfAPattern, the same line would
    // be refused for a value without its pair.
    Write_File("job.cor", "t\n1 1 3\n1.0 " + value + " 3.0\n");
    EXPECT_TRUE(
        Has(Stopped([] { Read_Correction_File(1); }), "job.cor, line 3: field 2 of the coefficients"));
    Fresh();
    // Apart from the value under test the file is complete: two points of three values with
    // ascending positions, so no other check can stop the read first.
    Write_File("global.shp", "t\n2 1 90.0\n-1 0.1 0\n1 " + value + " 0\n");
    EXPECT_TRUE(Has(Stopped([] { Read_Numerical_Profile(); }),
                    " => global.shp, line 4: field 2 of point 2, '" + value + "', is not a number"));
  }
}

// Four independent checks, each on a routine that works on the values of one pattern: wavelengths,
// background points, the calculated grid and the intensity correction. Fresh between them keeps
// the codes and limits of one out of the next.
TEST_F(Setup_Test, PatternBlock) {
  // A refined wavelength keeps the doublet's ratio.
  qd::Pattern(1).Lambda1 = 1.54056f;
  qd::Pattern(1).Lambda2 = 1.54439f;
  qd::Pattern_Value(9, 1) = 1.5410f;
  // A code other than zero marks the value in slot 9 as refined. The slot then replaces Lambda1,
  // and Lambda2 is scaled along with it.
  qd::Pattern_Code(9, 1) = 1.0f;
  Write_Pattern_Parameters(1);
  EXPECT_EQ(qd::Pattern(1).Lambda1, 1.5410f);
  // 1.5410 * 1.54439 / 1.54056 is about 1.54483. The comparison allows a few units in the last
  // place, since the order of multiplying and dividing changes the rounding.
  EXPECT_FLOAT_EQ(qd::Pattern(1).Lambda2, 1.5410f * (1.54439f / 1.54056f));
  // A background point on the border of an excluded region is fixed.
  Fresh();
  qd::Pcr_Pat(1).NBCKGD = 6;
  qd::Pcr_Pat(1).NEXCRG = 1;
  qd::Pattern(1).Bkg_Points_Refined = true;
  qd::Pattern(1).Bck_Pos = {10, 20, 30, 40, 50, 60};
  // Slots 14 to 19 hold the codes of the six background points in order, so slot 14 belongs to the
  // point at 10 and slot 16 to the one at 30.
  for (int k = 14; k <= 19; ++k) qd::Pattern_Code(k, 1) = 1.0f;
  qd::Pattern(1).Excl_Low[0] = 0.0f;
  qd::Pattern(1).Excl_High[0] = 20.0f;
  // The call writes the listing and also clears codes. With the region from 0 to 20, the points at
  // 10 (inside) and 20 (on the border) get code 0, while 30 stays refined.
  Write_Background_Points(1);
  EXPECT_EQ(qd::Pattern_Code(14, 1), 0.0f);
  EXPECT_EQ(qd::Pattern_Code(15, 1), 0.0f);
  EXPECT_EQ(qd::Pattern_Code(16, 1), 1.0f);
  EXPECT_TRUE(
      Has(Listing(), " => Excluded regions for Pattern#  1\n    From     to\n      0.0000     20.0000\n"));
  // A calculated range of ten steps has eleven points.
  Fresh();
  // (10 - 5) / 0.5 = 10 steps, and both ends are points of the grid. A step of 0.5 is exact in
  // binary, so the last position can be compared with 10 without a tolerance.
  qd::Pattern(1).Thmin = 5.0f, qd::Pattern(1).Step = 0.5f, qd::Pattern(1).Thmax = 10.0f;
  Build_Calculated_Grid(1);
  // NPTS counts patterns from 0, while TXV takes point and pattern from 1.
  EXPECT_EQ(qd::Dim.NPTS[0], 11);
  EXPECT_EQ(qd::Arr.TXV(11, 1), 10.0f);
  // A kind-1 correction divides the profile by the polynomial.
  Fresh();
  // The file runs from 1 to 2 in steps of 1 with an intensity of 8 at both points, so point 2 lies
  // at x = 2.
  Write_File("d1.dat", "1 1 2\n8 8\n");
  qd::Pcr_Pat(1).ICORR = 2;
  // State, kind and coefficients are set by hand, so no .cor file is needed: Read_Pattern_Data
  // applies the correction that is already in the run state.
  qd::Pcr_Pat(1).Corr_State = 2;
  qd::Pcr_Pat(1).Corr_Kind = 1;
  qd::Pcr_Pat(1).NCorr = 2;
  // The coefficients 1 and 1 make the polynomial 1 + x, which is 3 at the second point. Corr_A
  // holds their deviations, 0 and 2.
  qd::Pcr_Pat(1).Corr_B[0] = 1.0f, qd::Pcr_Pat(1).Corr_B[1] = 1.0f;
  qd::Pcr_Pat(1).Corr_A[0] = 0.0f, qd::Pcr_Pat(1).Corr_A[1] = 2.0f;
  Read_Pattern_Data(1);
  // At x = 2: I = 1 + x, E = (2 x)^2.
  EXPECT_EQ(qd::Arr.Y(2, 1), 8.0f / 3.0f);
  // The first term is 8 over the square of the polynomial, 3 * 3 = 9. The second is E over the
  // intensity read, with E = (2 * 2)^2 = 16, so the variance comes to about 2.889.
  EXPECT_EQ(qd::Arr.VAR(2, 1), 8.0f / 9.0f + 16.0f / 8.0f);
}

// The temperature of a sequential run: the one line naming the data file
// gives it after TSAMP (lines of other files, and TSAMP alone, are no
// matter); every other form stops the run naming the file, the line and
// the field.
TEST_F(Setup_Test, TemperatureOfASequentialRun) {
  qd::Temp_File_Request = true;
  qd::Temp_File_Name = "temps.txt";
  // The extension completes the name d1.dat, which is what the temperatures file is searched for.
  qd::Pcr_Pat(1).Data_Ext = ".dat";
  // The third line alone counts. It shows that tabs separate fields, that blanks may stand before
  // the name and that a unit may follow the value. The last line has a name that merely ends in
  // d1.dat and must not match.
  Write_File("temps.txt",
             "other.dat TSAMP 10\nTSAMP 20 alone\n\td1.dat\tTSAMP  295.5  K\nold/xd1.dat TSAMP 1\n");
  Read_Temperature(1);
  EXPECT_EQ(qd::Pattern(1).TSAMP, 295.5f);
  EXPECT_TRUE(Has(Listing(),
                  " => Trying to read temperature in the external file: temps.txt\n"
                  " => The temperature of pattern   1 is   295.50\n"));
  // The value normally completes a line "d1.dat TSAMP ". Two forms are special: a leading newline
  // asks for another first line, and "-" means that no file is written.
  const struct {
    std::string value;  // after "d1.dat TSAMP", or the whole file with a newline in it
    std::string says;
  } cases[] = {
      {"abc", "temps.txt, line 1: field 1 of TSAMP, 'abc', is not a number"},
      {"?", "field 1 of TSAMP, '?', is not a number"},
      {"1e-400", "field 1 of TSAMP, '1e-400', is not a number"},
      {"30.5!", "field 1 of TSAMP, '30.5!', is not a number"},
      {"nan", "field 1 of TSAMP, 'nan', is not a number"},
      {"1e39", "field 1 of TSAMP, '1e39', is not a number"},
      {"30,5", "temps.txt, line 1: TSAMP takes 1 value and the line holds more"},
      {"", "temps.txt, line 1: TSAMP takes 1 value and the line holds fewer"},
      {"30\nd1.dat TSAMP 40", "temps.txt, line 2: d1.dat stands twice (line 1 gives it already)"},
      {"\nd1.dat tsamp 30",
       "temps.txt, line 2: the line naming d1.dat holds no TSAMP before its temperature"},
      {"-", "The temperatures file temps.txt could not be read: no such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Fresh();
    qd::Temp_File_Request = true;
    qd::Temp_File_Name = "temps.txt";
    qd::Pcr_Pat(1).Data_Ext = ".dat";
    // Needed for the "-" case, which must not find the file of the case before it.
    fs::remove("temps.txt");
    if (c.value != "-") Write_File("temps.txt", "d1.dat TSAMP " + c.value + "\n");
    if (c.value.rfind("\n", 0) == 0) Write_File("temps.txt", "d2.dat TSAMP 1" + c.value + "\n");
    EXPECT_TRUE(Has(Stopped([] { Read_Temperature(1); }), c.says));
  }
  Fresh();
  qd::Temp_File_Request = true;
  qd::Temp_File_Name = "temps.txt";
  qd::Pcr_Pat(1).Data_Ext = ".dat";
  // Neither name may match: d11.dat differs from d1.dat by one added digit, which a loose
  // comparison could overlook.
  Write_File("temps.txt", "d11.dat TSAMP 3\nd2.dat TSAMP 4\n");
  EXPECT_TRUE(
      Has(Stopped([] { Read_Temperature(1); }), "The temperatures file temps.txt names no data file d1.dat"));
  // The request is a global flag, so it is taken back for tests that run later in the same
  // process.
  qd::Temp_File_Request = false;
}

TEST_F(Setup_Test, ExitsOfTheSetUp) {
  // A calculated pattern: no data read, the run ends after the preliminaries.
  qd::Pcr_Pat(1).JOBTYP = 3;
  qd::Phase(1).Spg_Symbol = "P 1";
  // The set-up needs the built group as well as the symbol; the next test leaves the group empty
  // and is stopped at the symmetry listing.
  vdl::symmetry::Set_SpaceGroup("P 1", qd::Phase(1).Spg);
  qd::Pattern(1).Thmin = 5.0f, qd::Pattern(1).Step = 0.5f, qd::Pattern(1).Thmax = 10.0f;
  // Runs the whole set-up in place of a single listing routine. The exit value tells the caller
  // that no refinement is to follow, and the cycle count is brought to 1 on the way.
  EXPECT_EQ(Setup_Refinement(), Setup_Exit::Preliminary_Only);
  EXPECT_TRUE(Has(msg::Recorded().screen, " => End of preliminary calculations !\n"));
  EXPECT_EQ(qd::Pcr.NCY, 1);
}

TEST_F(Setup_Test, APhaseWithoutAValidGroupStopsAtItsSymmetryListing) {
  qd::Pcr_Pat(1).JOBTYP = 3;
  qd::Pattern(1).Thmin = 5.0f, qd::Pattern(1).Step = 0.5f, qd::Pattern(1).Thmax = 10.0f;
  qd::Phase(1).Spg_Symbol = "Q 9";
  qd::Phase(1).Spg = vdl::symmetry::Space_Group{};  // no group was built from it
  // The kind of exception is left open here. What fixes the reason is the recorded screen text,
  // which can still be read after the throw.
  EXPECT_ANY_THROW(Setup_Refinement());
  EXPECT_TRUE(
      Has(msg::Recorded().screen, "Space Group Symbol Q 9 is illegal: reflections cannot be generated!"));
}

}  // namespace
