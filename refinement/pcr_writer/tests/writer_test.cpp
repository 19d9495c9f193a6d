// The control-file writer on the PbSO4 control files and on states edited
// from them: round trips through the reader, signs and layouts, failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"
#include "writer_fixture.hpp"

namespace {

std::vector<std::string> Committed_Dump() {
  std::vector<std::string> lines;
  std::ifstream in(fixture::Reader_Data("pbso4_state.txt"));
  for (std::string s; std::getline(in, s);)
    if (s.rfind("#", 0) != 0) lines.push_back(s);
  return lines;
}

void Read_Fixture(const std::string& name) {
  fixture::Read_Text(fixture::File_Text(fixture::Reader_Data(name)));
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
}

// Reads text back; true when the reader accepts it.
bool Read_Back(const std::string& text) {
  fixture::Read_Text(text);
  return vdl::strings::FindFMT_Error == 0;
}

std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

bool Has_Line(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines_Of(text))
    if (l == line) return true;
  return false;
}

// Both layouts read, written and read back give the committed state, and
// the rewritten file rewrites to the same bytes.
TEST(PcrWriter, PbSO4RoundTripsToTheCommittedStateAndTheSameBytes) {
  const std::vector<std::string> expected = Committed_Dump();
  for (const char* name : {"pbso4.pcr", "pbso4_single.pcr"}) {
    SCOPED_TRACE(name);
    Read_Fixture(name);
    const fixture::Written first = fixture::Write_In_Scratch();
    ASSERT_TRUE(first.ok) << fixture::Message();
    ASSERT_TRUE(Read_Back(first.text)) << fixture::Message() << first.text;
    std::vector<std::string> dump = fixture::Dump_State();
    for (std::string& l : dump)
      if (l == "Single_Pattern_Layout = T") l = "Single_Pattern_Layout = F";
    EXPECT_EQ(dump, expected);
    const fixture::Written second = fixture::Write_In_Scratch();
    ASSERT_TRUE(second.ok) << fixture::Message();
    EXPECT_EQ(second.text, first.text);
    // The state was read from the file the writer replaced: a third write
    // from the same state gives the same bytes again.
    EXPECT_EQ(fixture::Write_In_Scratch().text, first.text);
    EXPECT_EQ(fixture::Scratch_Files(), (std::vector<std::string>{"job.pcr", "neutron.dat"}));
  }
}

TEST(PcrWriter, LayoutHeadersFollowTheReadLayout) {
  Read_Fixture("pbso4_single.pcr");
  std::string text = fixture::Write_In_Scratch().text;
  EXPECT_TRUE(Has_Line(text, "! Files => DAT-file: neutron.dat,  PCR-file: job"));
  EXPECT_TRUE(Has_Line(text, "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"));
  EXPECT_TRUE(Has_Line(text, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0"));
  // A single-pattern file whose title does not begin with COMM goes to the
  // multi-pattern layout; the state keeps the layout it was read in.
  qd::Pcr.Pcr_Title = "PbSO4 neutron data";
  text = fixture::Write_In_Scratch().text;
  EXPECT_TRUE(qd::Pcr.Single_Pattern_Layout);
  EXPECT_TRUE(Has_Line(text, "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)"));
  EXPECT_TRUE(Has_Line(text, "   1   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1"));
  EXPECT_TRUE(Has_Line(text, "neutron.dat"));
  EXPECT_TRUE(Has_Line(text, "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot"));
  EXPECT_TRUE(Has_Line(text, "      10.000     155.950       1"));
  ASSERT_TRUE(Read_Back(text)) << fixture::Message();
  EXPECT_FALSE(qd::Pcr.Single_Pattern_Layout);
}

// Values the reader keeps as magnitudes are written with the sign they were
// read with, however often the state is written.
TEST(PcrWriter, SignsComeFromTheirFlagsOnEveryWrite) {
  Read_Fixture("pbso4.pcr");
  qd::Pcr_Pat(1).Nba_Sign = -1;
  qd::Pcr_Pat(1).NBCKGD = 5;
  qd::Pattern(1).Ratio[1] = 0.5f;
  qd::Pcr_Pat(1).Lambda2_Widths = 1;
  qd::Pattern(1).muR[0] = 0.25f;
  qd::Pattern(1).Iabscor = 4;
  qd::Pcr.JCIL = -3;
  const fixture::Written first = fixture::Write_In_Scratch();
  ASSERT_TRUE(first.ok) << fixture::Message();
  EXPECT_EQ(fixture::Write_In_Scratch().text, first.text);
  const std::string& t = first.text;
  EXPECT_TRUE(Has_Line(t, "   1   5  -5   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1"));
  EXPECT_TRUE(
      Has_Line(t, " 1.909000 1.909000 -0.50000   70.000  8.0000  0.0000 -0.2500   30.00    0.0000  0.0000"));
  EXPECT_TRUE(Has_Line(t, "   0   1   0  -2   0   0"));
  EXPECT_TRUE(Has_Line(
      t,
      "!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)"));
  EXPECT_TRUE(Has_Line(t, "!Additional U,V,W parameters for Lambda2"));
  EXPECT_EQ(qd::Pcr_Pat(1).NBCKGD, 5);
  EXPECT_EQ(qd::Pattern(1).Ratio[1], 0.5f);
  ASSERT_TRUE(Read_Back(t)) << fixture::Message();
  EXPECT_EQ(qd::Pcr_Pat(1).Nba_Sign, -1);
  EXPECT_EQ(qd::Pcr_Pat(1).NBCKGD, 5);
  EXPECT_EQ(qd::Pattern(1).Iabscor, 4);
  EXPECT_EQ(qd::Pattern(1).muR[0], 0.25f);
  EXPECT_TRUE(qd::Pattern(1).Ratio_Negative);
}

TEST(PcrWriter, AutIsWrittenOffForAProfileMatchingPhaseWithoutIrf) {
  Read_Fixture("pbso4.pcr");
  qd::Pcr.Aut = true;
  qd::Phase(1).Jbt = 2;
  const std::string t = fixture::Write_In_Scratch().text;
  EXPECT_TRUE(Has_Line(t, "   1   0   0   0   0   0   0"));
  EXPECT_TRUE(Has_Line(t, "       0    !Number of refined parameters"));
  EXPECT_TRUE(Has_Line(t, "   2   5    1      0      0"));  // Irf 2 in the multi-pattern layout
  EXPECT_EQ(qd::Pcr.NREFPAR, 31);
  EXPECT_EQ(qd::Phase_Pat(1, 1).Irf, 0);
}

// A failed rewrite leaves the user's file as it was, no temporary, and a
// message naming the file.
TEST(PcrWriter, FailedRewriteLeavesTheFileAndNamesIt) {
  Read_Fixture("pbso4.pcr");
  const std::string original = fixture::File_Text(fixture::Scratch_Dir() + "/job.pcr");
  {  // The file grows past the size the process may write.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 512;
    const auto handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const fixture::Written w = fixture::Write_In_Scratch();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, handler);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.text, original);
    EXPECT_EQ(vdl::strings::FindFMT_Error, 100);
    EXPECT_EQ(fixture::Message(), "Error writing file: job.pcr: file too large\n");
    EXPECT_EQ(fixture::Scratch_Files(), (std::vector<std::string>{"job.pcr", "neutron.dat"}));
  }
  {  // The folder of the file does not exist.
    qd::Pcr.File_Names[0] = "no_such_folder/job";
    EXPECT_FALSE(fixture::Write_In_Scratch().ok);
    EXPECT_EQ(fixture::Message(), "Error opening file: no_such_folder/job.pcr: no such file or directory\n");
    qd::Pcr.File_Names[0] = "job";
  }
}

std::vector<std::string> Messages;
void Capture(std::string_view text) { Messages.emplace_back(text); }

TEST(PcrWriter, SaveRuleSendsAWorseFitToTheNewFile) {
  Read_Fixture("pbso4.pcr");
  const std::string original = fixture::File_Text(fixture::Scratch_Dir() + "/job.pcr");
  const auto saved = qd::Print_Message;
  qd::Print_Message = Capture;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(fixture::Scratch_Dir());
  Messages.clear();
  const bool worse = qd::pcr_writer::Save_Control_File(100.0f, 125.0f);
  const std::vector<std::string> warned = Messages;
  Messages.clear();
  qd::Pcr.NXT = 1;
  const bool better = qd::pcr_writer::Save_Control_File(100.0f, 119.0f);
  const std::vector<std::string> quiet = Messages;
  std::filesystem::current_path(here);
  qd::Print_Message = saved;
  EXPECT_TRUE(worse);
  EXPECT_EQ(warned.size(), 3u);
  EXPECT_EQ(fixture::Scratch_Files(), (std::vector<std::string>{"job.new", "job.pcr", "neutron.dat"}));
  const std::string side = fixture::File_Text(fixture::Scratch_Dir() + "/job.new");
  EXPECT_TRUE(Has_Line(side, "   0   2   0   0   0   0"));  // Pcr 2
  EXPECT_TRUE(better);
  EXPECT_TRUE(quiet.empty());
  EXPECT_NE(fixture::File_Text(fixture::Scratch_Dir() + "/job.pcr"), original);
}

TEST(PcrWriter, SaveRuleReportsAFailedWriteInsteadOfTheSavedMessage) {
  Read_Fixture("pbso4.pcr");
  const auto saved = qd::Print_Message;
  qd::Print_Message = Capture;
  Messages.clear();
  qd::Pcr.File_Names[0] = "no_such_folder/job";
  const bool ok = qd::pcr_writer::Save_Control_File(100.0f, 200.0f);
  qd::Print_Message = saved;
  qd::Pcr.File_Names[0] = "job";
  EXPECT_FALSE(ok);
  EXPECT_EQ(
      Messages,
      (std::vector<std::string>{"Error opening file: no_such_folder/job.new: no such file or directory"}));
}

// Values that the fields' own edits would lose: a value given with more
// digits than the field shows, one of which it shows nothing, and one too
// wide for it go out in another form of the same columns, which the reader
// reads back as the same value;
// a value no form holds leaves the control file as it was and goes, with
// the rest, to the .new file, named in the message.
TEST(PcrWriter, ValuesReadBackAsWrittenInTheirColumns) {
  Read_Fixture("pbso4.pcr");
  qd::Pcr.Eps = 0.0001f;                               // f5.2
  qd::Atom_Value(1, 1) = 0.188123f;                    // x of Pb, f9.5
  qd::Phase_Pat(1, 1).Cell_Constants[2] = 123456.75f;  // c, too wide for f11.6
  const fixture::Written first = fixture::Write_In_Scratch();
  ASSERT_TRUE(first.ok) << fixture::Message();
  EXPECT_TRUE(Has_Line(first.text, " 10 .0001  1.00  1.00  1.00  1.00")) << first.text;
  EXPECT_NE(first.text.find(" 0.188123  0.25000  0.16700"), std::string::npos) << first.text;
  EXPECT_NE(first.text.find("   8.482000   5.398000 123456.750  90.000000"), std::string::npos) << first.text;
  EXPECT_EQ(first.text.find('*'), std::string::npos) << first.text;
  ASSERT_TRUE(Read_Back(first.text)) << fixture::Message();
  EXPECT_EQ(qd::Pcr.Eps, 0.0001f);
  EXPECT_EQ(qd::Atom_Value(1, 1), 0.188123f);
  EXPECT_EQ(qd::Phase_Pat(1, 1).Cell_Constants[2], 123456.75f);
  EXPECT_EQ(fixture::Write_In_Scratch().text, first.text);
  // A refined value keeps the six digits a real holds for sure: in its
  // edit when that shows them, else in another form of its columns (the x
  // of Pb; background coefficients whose f12.3 shows -0.000), else wider
  // after a blank (a Biso of Pb right after the z, where f9.7 would join
  // the two and f9.5 shows four digits).
  qd::Atom_Value(1, 1) = 0.18812345678f;
  qd::Atom_Value(1, 3) = -1.23456789e-7f;
  qd::Atom_Value(1, 4) = 0.0268109425f;
  qd::Pattern_Value(qd::Pat_Bck1, 1) = 203.456789f;
  qd::Pattern_Value(qd::Pat_Bck1 + 4, 1) = -1.23456789e-4f;
  qd::Pattern_Value(qd::Pat_Bck1 + 5, 1) = -1.23456789e-9f;
  std::string refined = fixture::Write_In_Scratch().text;
  EXPECT_NE(refined.find(" 0.188123  0.25000 -1.23457E-07 0.0268109  "), std::string::npos) << refined;
  EXPECT_TRUE(Has_Line(refined, "     203.457       0.000       0.000       0.000 -1.23457E-4 -1.23457E-9"))
      << refined;
  ASSERT_TRUE(Read_Back(refined)) << fixture::Message();
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 3), -1.23457e-7f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 4), 0.0268109f);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(qd::Pat_Bck1 + 4, 1), -1.23457e-4f);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(qd::Pat_Bck1 + 5, 1), -1.23457e-9f);
  refined = fixture::Write_In_Scratch().text;  // as read back

  qd::Phase_Pat(1, 1).Cell_Constants[0] = std::nanf("");
  const fixture::Written lost = fixture::Write_In_Scratch();
  EXPECT_FALSE(lost.ok);
  EXPECT_EQ(lost.text, refined);
  EXPECT_EQ(fixture::Scratch_Files(), (std::vector<std::string>{"job.new", "job.pcr", "neutron.dat"}));
  const std::string message = fixture::Message();
  EXPECT_NE(message.find("Cannot write a = nan (line "), std::string::npos) << message;
  EXPECT_NE(message.find("job.pcr is not replaced: the new control file is job.new"), std::string::npos)
      << message;
  std::filesystem::remove(fixture::Scratch_Dir() + "/job.new");
}

TEST(PcrWriter, IntegerFormatsAndSequenceNames) {
  const std::vector<std::pair<int32_t, std::string>> formats = {
      {1, "(a,i1)"},         {9, "(a,i1)"}, {10, "(a,i2)"}, {99999999, "(a,i8)"},
      {100000000, "(a,i9)"}, {0, "(a,i9)"}, {-5, "(a,i9)"}};
  for (const auto& [n, f] : formats) {
    int32_t k = 0;
    EXPECT_EQ(qd::pcr_writer::Get_Int_Format_Pcr(n, &k), f) << n;
    EXPECT_EQ(k, f[4] - '0') << n;
  }
  EXPECT_EQ(qd::pcr_writer::Next_Sequence_Name("run_0099"), "run_100");
  EXPECT_EQ(qd::pcr_writer::Next_Sequence_Name("run_9"), "run_10");
  EXPECT_EQ(qd::pcr_writer::Next_Sequence_Name("data/a_b_7"), "data/a_b_8");
  EXPECT_EQ(qd::pcr_writer::Next_Sequence_Name("run"), "run");
  EXPECT_EQ(qd::pcr_writer::Next_Sequence_Name("run_x"), "run_x");
}

}  // namespace

namespace {

// Branches of the phase and closing blocks that the reader does not fill
// yet, on a state edited from the PbSO4 file; the expected lines come from
// gfortran (tools/pcr_writer/gfortran_lines.py).
TEST(PcrWriter, DomainsVectorsAndLimitsAsTheStateHoldsThem) {
  Read_Fixture("pbso4.pcr");
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Dom_Set = 1;
  qd::Magnetic_Domain_Set& d = qd::MagDom(1);
  d.N_Dom = 2;
  d.Dom_Pop[0][0] = 0.6f;
  d.Dom_Pop_Code[0][0] = 81.0f;
  d.Dom_Pop[1][0] = 0.4f;
  d.Dom_Pop_Code[1][0] = 91.0f;
  ph.N_Commands = 3;
  ph.Command_Lines[0] = "magdom -x,y,z : 0.1 0";
  ph.Command_Lines[1] = "MAGDOM x,y,z : 0.9 71";
  ph.Command_Lines[2] = "MAGDOM without populations";
  ph.Nvk = 2;
  ph.Nvk_Sign = 'Y';  // completed with the opposite vector
  ph.Prop_Vectors[0] = {0.5f, 0.0f, 0.0f};
  qd::Phase_Pat(1, 1).Irf = 4;
  ph.N_Domains = 3;
  qd::Phase_Value(1, 1, 1) = 2.5f;
  qd::Phase_Value(1, 2, 1) = 0.2f;
  qd::Phase_Value(1, 3, 1) = 0.3f;
  qd::Phase_Code(1, 1, 1) = 11.0f;
  qd::Phase_Code(1, 2, 1) = 21.0f;
  qd::Phase_Code(1, 3, 1) = 31.0f;
  qd::Pcr.ICRYG = -3;  // the limits of a global search, without its control lines
  qd::Pcr.NRELL = 2;
  qd::Arr.ILI(1) = 7;
  qd::Arr.VX(1) = 0.5f;
  qd::Arr.DVX(1) = 0.0002f;
  qd::Arr.JPOUT(1) = 1;
  qd::Arr.VLIM1(7) = 0.0f;
  qd::Arr.VLIM2(7) = 1.0f;
  qd::Arr.NAMPAR(7) = "Biso_Pb";
  qd::Arr.ILI(2) = 29;
  qd::Arr.VX(2) = 0.0f;
  qd::Arr.DVX(2) = -2.0f;
  qd::Arr.NAMPAR(29) = "Cell_A_ph1_pat1";
  qd::Phase_Param_No(1, 6, 1) = 29;
  ph.Cell_Limits[0] = {8.4f, 8.6f};
  const fixture::Written w = fixture::Write_In_Scratch();
  ASSERT_TRUE(w.ok) << fixture::Message();
  std::vector<std::string> expected = fixture::Gfortran_Lines("domains");
  ASSERT_EQ(expected.size(), 9u);
  expected.push_back("MAGDOM without populations");
  for (const std::string& line : expected) EXPECT_TRUE(Has_Line(w.text, line)) << line;
  EXPECT_FALSE(Has_Line(w.text, "   0.0000000   0.0000000   0.0000000          Propagation Vector  2"));
  // The state is only read.
  EXPECT_EQ(d.Dom_Pop_Code[1][0], 91.0f);
  EXPECT_EQ(ph.Command_Lines[1], "MAGDOM x,y,z : 0.9 71");
  EXPECT_EQ(qd::Arr.DVX(1), 0.0002f);
  EXPECT_EQ(qd::Arr.VLIM1(29), 0.0f);
  EXPECT_EQ(fixture::Write_In_Scratch().text, w.text);
}

}  // namespace

namespace {

// Branches the reader reads back: a state edited from the PbSO4 file is
// written, read and written again; the values come back and the bytes
// repeat.
TEST(PcrWriter, OptionalBlocksReadBackAndRewriteToTheSameBytes) {
  Read_Fixture("pbso4.pcr");
  qd::Pcr_Pattern& c = qd::Pcr_Pat(1);
  qd::Pattern_Params& q = qd::Pattern(1);
  c.Nba_Sign = -1;
  c.NBCKGD = 5;  // Chebyshev polynomials
  for (int32_t k = 14; k <= 37; ++k) qd::Pattern_Value(k, 1) = static_cast<float>(k) * 0.5f;
  qd::Pattern_Code(37, 1) = 331.0f;
  c.NEXCRG = 2;
  q.Excl_Low[0] = 0.0f;
  q.Excl_High[0] = 12.0f;
  q.Excl_Low[1] = 150.5f;
  q.Excl_High[1] = 180.0f;
  q.MORE = 1;
  qd::Pattern_Value(10, 1) = 0.25f;
  qd::Pattern_Code(11, 1) = 341.0f;
  c.NORI = 2;
  qd::Phase_Pattern& pp = qd::Phase_Pat(1, 1);
  pp.naxes = 1;
  pp.PO_Directions[0] = {1.0f, 0.0f, 1.0f, 0.0f};
  qd::Phase_Value(1, 85, 1) = 0.9f;
  qd::Phase_Value(1, 86, 1) = 1.0f;
  pp.Ph_Shift = 1;
  qd::Phase_Value(1, 95, 1) = 0.012f;
  qd::Phase_Code(1, 96, 1) = 351.0f;
  pp.Npr = 7;
  qd::Phase_Value(1, 17, 1) = 0.0f;  // no Shape1 for profile 7, as the reader leaves it
  qd::Phase_Value(1, 41, 1) = 0.02f;
  qd::Phase_Value(1, 42, 1) = 0.03f;
  c.Lambda2_Widths = 1;
  q.Ratio[1] = 0.5f;
  qd::Phase_Value(1, 43, 1) = 0.2f;
  qd::Atom(1).N_t = 2;
  for (int32_t k = 13; k <= 18; ++k) qd::Atom_Value(1, k) = 0.001f * static_cast<float>(k);
  qd::Atom_Code(1, 13) = 361.0f;

  const fixture::Written first = fixture::Write_In_Scratch();
  ASSERT_TRUE(first.ok) << fixture::Message();
  ASSERT_TRUE(Read_Back(first.text)) << fixture::Message() << first.text;
  EXPECT_EQ(qd::Pcr_Pat(1).NBCKGD * qd::Pcr_Pat(1).Nba_Sign, -5);
  EXPECT_EQ(qd::Pattern_Value(37, 1), 18.5f);
  EXPECT_EQ(qd::Pattern_Code(37, 1), 331.0f);
  EXPECT_EQ(qd::Pattern(1).Excl_Low[1], 150.5f);
  EXPECT_EQ(qd::Pattern_Value(10, 1), 0.25f);
  EXPECT_EQ(qd::Pattern_Code(11, 1), 341.0f);
  EXPECT_EQ(qd::Phase_Pat(1, 1).naxes, 1);
  EXPECT_EQ(qd::Phase_Value(1, 85, 1), 0.9f);
  EXPECT_EQ(qd::Phase_Value(1, 95, 1), 0.012f);
  EXPECT_EQ(qd::Phase_Code(1, 96, 1), 351.0f);
  EXPECT_EQ(qd::Phase_Value(1, 42, 1), 0.03f);
  EXPECT_EQ(qd::Phase_Value(1, 43, 1), 0.2f);
  EXPECT_EQ(qd::Atom(1).N_t, 2);
  EXPECT_EQ(qd::Atom_Value(1, 18), 0.018f);
  EXPECT_EQ(qd::Atom_Code(1, 13), 361.0f);
  const fixture::Written second = fixture::Write_In_Scratch();
  ASSERT_TRUE(second.ok) << fixture::Message();
  EXPECT_EQ(second.text, first.text);
}

}  // namespace

namespace {

// The time-of-flight forms of the instrument, range, zero and profile lines
// read back and rewrite to the same bytes; the zero line keeps the code of
// the bank and MORE, so the microabsorption block after it reads back too.
TEST(PcrWriter, TimeOfFlightPatternReadsBackAndRewritesToTheSameBytes) {
  Read_Fixture("pbso4.pcr");
  qd::Pcr_Pattern& c = qd::Pcr_Pat(1);
  qd::Pattern_Params& q = qd::Pattern(1);
  c.IXUNIT = 1;
  c.NPROF = 9;
  c.PL_PRF = 3;
  q.Thmin = 1000.0f;
  q.Step = 5.0f;
  q.Thmax = 20000.0f;
  q.Iabscor = 1;
  qd::Pattern_Value(2, 1) = 5000.5f;
  qd::Pattern_Value(3, 1) = -1.25f;
  q.Bank_2Theta = 145.0f;
  q.MORE = 1;
  qd::Pattern_Value(11, 1) = 0.25f;  // Cp
  qd::Phase_Pat(1, 1).Npr = 9;
  for (int32_t k : {46, 47, 48, 49, 50}) qd::Phase_Value(1, k, 1) = 0.01f * static_cast<float>(k);
  qd::Phase_Code(1, 48, 1) = 371.0f;
  qd::Phase_Value(1, 14, 1) = 0.04f;  // alph0
  qd::Phase_Value(1, 35, 1) = 0.03f;  // beta0

  const fixture::Written first = fixture::Write_In_Scratch();
  ASSERT_TRUE(first.ok) << fixture::Message();
  EXPECT_TRUE(Has_Line(first.text, "!  Bkpos        Wdt    Iabscor for Pattern#  1"));
  const std::vector<std::string> tof = fixture::Gfortran_Lines("time_of_flight");
  ASSERT_EQ(tof.size(), 2u);
  EXPECT_TRUE(Has_Line(first.text, tof[0]));
  EXPECT_TRUE(Has_Line(first.text, tof[1]));
  ASSERT_TRUE(Read_Back(first.text)) << fixture::Message() << first.text;
  EXPECT_EQ(qd::Pcr_Pat(1).IXUNIT, 1);
  EXPECT_EQ(qd::Pattern(1).Thmax, 20000.0f);
  EXPECT_EQ(qd::Pattern(1).Bank_2Theta, 145.0f);
  EXPECT_EQ(qd::Pattern(1).MORE, 1);
  EXPECT_EQ(qd::Pattern_Value(11, 1), 0.25f);
  EXPECT_EQ(qd::Pattern_Value(2, 1), 5000.5f);
  EXPECT_EQ(qd::Phase_Value(1, 50, 1), 0.5f);
  EXPECT_EQ(qd::Phase_Code(1, 48, 1), 371.0f);
  EXPECT_EQ(qd::Phase_Value(1, 35, 1), 0.03f);
  const fixture::Written second = fixture::Write_In_Scratch();
  ASSERT_TRUE(second.ok) << fixture::Message();
  EXPECT_EQ(second.text, first.text);
}

}  // namespace

namespace {

// A magnetic phase given by its operators and magnetic matrices, with the
// general magnetic atom layout; expected lines from gfortran
// (tools/pcr_writer/gfortran_lines.py).
TEST(PcrWriter, OperatorsMagneticMatricesAndMagneticAtoms) {
  Read_Fixture("pbso4.pcr");
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Jbt = 1;
  ph.Isy = 1;
  ph.Nsym = 2;
  ph.Cen = 1;
  ph.Laue = 8;
  ph.MagMat = 1;
  vdl::symmetry::Sym_Op screw;
  screw.Rotation = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  screw.Translation = {0.5f, 0.0f, 0.5f};
  ph.Spg.Operators.resize(2);
  ph.Spg.Operators[1] = screw;
  ph.Mag_Rot_Num[0][0] = 1;
  ph.Mag_Rot_Num[0][1] = -2;  // minus model rotation 2 (-x,-y,z)
  ph.Mag_Phase[0][1] = 0.5f;
  qd::Atom_Params& at = qd::Atom(1);
  at.Atom_Type = "MPB2";
  at.Mag = 1;
  at.Vek = 1;
  at.Atom_Info = "#moment";
  const float v[] = {1.5f, -2.0f, 0.25f, 0.1f, 0.2f, 0.3f, 0.75f, 0.013f, 0.014f, 0.015f};
  for (int32_t k = 6; k <= 15; ++k) qd::Atom_Value(1, k) = v[k - 6];
  qd::Atom_Code(1, 6) = 401.0f;
  qd::Atom_Code(1, 12) = 411.0f;
  const fixture::Written w = fixture::Write_In_Scratch();
  ASSERT_TRUE(w.ok) << fixture::Message();
  const std::vector<std::string> lines = Lines_Of(w.text);
  const auto at_line = [&](const std::string& first) {
    return std::find(lines.begin(), lines.end(), first) - lines.begin();
  };
  const std::vector<std::string> g = fixture::Gfortran_Lines("operators");
  ASSERT_EQ(g.size(), 5u);
  const std::vector<std::string> operators = {
      g[0],
      "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3",
      "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph",
      g[1],
      g[2],
      g[3],
      g[4]};
  const auto o = at_line(operators[0]);
  ASSERT_LT(o + 7, static_cast<long>(lines.size())) << w.text;
  EXPECT_EQ(std::vector<std::string>(lines.begin() + o, lines.begin() + o + 7), operators);
  EXPECT_EQ(lines[static_cast<std::size_t>(o - 3)], "!");
  EXPECT_EQ(lines[static_cast<std::size_t>(o - 2)],
            "P n m a                  <--Space group symbol for hkl generation");
  const std::vector<std::string> atom = fixture::Gfortran_Lines("magnetic_atom");
  ASSERT_EQ(atom.size(), 4u);
  const auto a = at_line(atom[0]);
  ASSERT_LT(a + 4, static_cast<long>(lines.size())) << w.text;
  EXPECT_EQ(std::vector<std::string>(lines.begin() + a, lines.begin() + a + 4), atom);
  EXPECT_EQ(lines[static_cast<std::size_t>(a - 2)],
            "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz");
  EXPECT_EQ(lines[static_cast<std::size_t>(a - 1)],
            "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh");
}

}  // namespace

namespace {

// The annealing controls with a seed and an acceptance read negative, and a
// linear restraint; expected lines from gfortran
// (tools/pcr_writer/gfortran_lines.py).
// The cell limits reach the limit arrays as the writer writes them: a
// relation on b of phase 2 takes phase 2's second pair while its pattern is
// refined; the other relations keep their limits.
TEST(PcrWriter, CellLimitsReachTheLimitArraysOfRefinedPatterns) {
  Read_Fixture("pbso4.pcr");
  qd::Pcr.NPHASE = 2;
  qd::Pcr.NRELL = 2;
  qd::Arr.ILI(1) = 40;
  qd::Arr.ILI(2) = 7;
  qd::Phase_Param_No(2, 7, 1) = 40;
  qd::Phase(2).Cell_Limits[1] = {5.3f, 5.5f};
  qd::Arr.VLIM1(7) = 0.1f;
  qd::Arr.VLIM2(7) = 0.9f;
  qd::Arr.VLIM1(40) = qd::Arr.VLIM2(40) = 0.0f;
  qd::Pcr_Pat(1).Pattern_Flag = 0;
  qd::pcr_writer::Set_Cell_Parameter_Limits();
  EXPECT_EQ(qd::Arr.VLIM2(40), 0.0f);
  qd::Pcr_Pat(1).Pattern_Flag = 1;
  EXPECT_EQ(qd::pcr_writer::Limits_Of(40), (std::array<float, 2>{5.3f, 5.5f}));
  EXPECT_EQ(qd::Arr.VLIM2(40), 0.0f);  // only read
  qd::pcr_writer::Set_Cell_Parameter_Limits();
  EXPECT_EQ(qd::Arr.VLIM1(40), 5.3f);
  EXPECT_EQ(qd::Arr.VLIM2(40), 5.5f);
  EXPECT_EQ(qd::Arr.VLIM1(7), 0.1f);
  EXPECT_EQ(qd::Arr.VLIM2(7), 0.9f);
}

TEST(PcrWriter, AnnealingControlsAndLinearRestraints) {
  Read_Fixture("pbso4.pcr");
  qd::Pcr.ICRYG = 3;
  qd::Pcr.T_ini = 2.0f;
  qd::Pcr.Anneal = 0.9f;
  qd::Pcr.Accept = 0.5f;
  qd::Pcr.Acc_Negative = true;
  qd::Pcr.NumTemps = 50;
  qd::Pcr.NumThCyc = 100;
  qd::Pcr.SA_Seed = 7;
  qd::Pcr.InitConf = 0;  // the annealing controls outlive a reading
  qd::Pcr.NCyclM = 10;
  qd::Pcr.Nsolu = 1;
  qd::Pcr.Num_Ref = 100;
  qd::Pcr.NAlgor = 2;
  qd::Pcr.ISwap = 1;
  qd::Pcr.NLIN = 1;
  qd::Lin_Restraint r;
  r.Restr_Name = "Occ_sum";
  r.Restr_Ncoef = 3;
  r.Restr_Value = 1.0f;
  r.Restr_Sigma = 0.01f;
  r.Restr_Current = 0.98f;
  r.Restr_Coef = {1.0f, 1.0f, -1.0f};
  r.Restr_Par = {5, 6, 7};
  qd::Pcr.Lin_Restraints.assign(1, r);
  const fixture::Written w = fixture::Write_In_Scratch();
  ASSERT_TRUE(w.ok) << fixture::Message();
  const std::vector<std::string> g = fixture::Gfortran_Lines("annealing_and_restraints");
  ASSERT_EQ(g.size(), 6u);
  const std::vector<std::string> expected = {
      "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random",
      g[0],
      "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor",
      g[1],
      "! ISwap     Var-Real/Imag",
      g[2],
      g[3],
      "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ",
      g[4],
      g[5]};
  const std::vector<std::string> lines = Lines_Of(w.text);
  const auto at = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_LE(at + static_cast<long>(expected.size()), lines.end()) << w.text;
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(qd::Pcr.Accept, 0.5f);
}

}  // namespace

namespace {

// Several background-profile files, written one code a line, and a model
// number without orientation axes read back as written.
TEST(PcrWriter, BackgroundProfileFilesAndOrientationModelsReadBack) {
  Read_Fixture("pbso4.pcr");
  qd::Pattern_Params& q = qd::Pattern(1);
  q.MORE = 2;
  q.N_Bck_Prof = 3;
  q.Bck_Prof_Files[0] = "bkg1";
  q.Bck_Prof_Files[1] = "bkg2";
  q.Bck_Prof_Files[2] = "amorph";
  for (int32_t k = 291; k <= 293; ++k) qd::Pattern_Value(k, 1) = 0.5f * static_cast<float>(k - 290);
  qd::Pattern_Code(292, 1) = 381.0f;
  qd::Pcr_Pat(1).NORI = 4;
  qd::Phase_Pat(1, 1).naxes = 1;
  qd::Phase_Pat(1, 1).PO_Directions[0] = {1.0f, 0.0f, 0.0f, 0.0f};
  const fixture::Written first = fixture::Write_In_Scratch();
  ASSERT_TRUE(first.ok) << fixture::Message();
  EXPECT_FALSE(Has_Line(first.text, "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)"));
  ASSERT_TRUE(Read_Back(first.text)) << fixture::Message() << first.text;
  EXPECT_EQ(qd::Pattern(1).N_Bck_Prof, 3);
  EXPECT_EQ(qd::Pattern(1).Bck_Prof_Files[1], "bkg2");
  EXPECT_EQ(qd::Pattern(1).Bck_Prof_Files[2], "amorph");
  EXPECT_EQ(qd::Pattern_Value(293, 1), 1.5f);
  EXPECT_EQ(qd::Pattern_Code(292, 1), 381.0f);
  EXPECT_EQ(qd::Pcr_Pat(1).NORI, 4);
  EXPECT_EQ(qd::Pattern_Value(15, 1), 0.0f);  // the background after them is in place
  EXPECT_EQ(qd::Pattern_Value(14, 1), 200.0f);
  EXPECT_EQ(fixture::Write_In_Scratch().text, first.text);
  // The codes may also stand on one line.
  std::string one_line = first.text;
  const std::string split = "    bkg1  \n    bkg2  \n    amorph  \n";
  ASSERT_NE(one_line.find(split), std::string::npos) << first.text;
  one_line.replace(one_line.find(split), split.size(), "    bkg1 bkg2 amorph\n");
  ASSERT_TRUE(Read_Back(one_line)) << fixture::Message();
  EXPECT_EQ(qd::Pattern(1).Bck_Prof_Files[2], "amorph");
  EXPECT_EQ(fixture::Write_In_Scratch().text, first.text);
}

}  // namespace
