// The modalis input file of a gmodalis job: the lines written, the lines
// read back, their edge cases, and the names taken from file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gmodalis/job/job.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/field_table.hpp"

namespace {

namespace job = gmodalis::job;

job::Smb_Job Sample() {
  job::Smb_Job j;
  job::Reset_Job(j);
  j.title = "MnO test";
  j.space_group = "F m -3 m";
  j.k = {0.5f, 0.5f, 0.5f};
  j.zone_label = "L";
  j.polar = 0;
  j.in_cell = 1;
  j.short_output = 1;
  j.atom_count = 3;
  j.atoms[0] = {"Fe_1", 0, 0, 0, ""};
  j.atoms[1] = {"Fe_2", 0.5f, 0.5f, 0, ""};
  j.atoms[2] = {"Mn_1", 0.25f, 0.25f, 0.25f, ""};
  return j;
}

std::vector<std::string> Lines(const job::Smb_Job& j) {
  bool loaded = false;
  return job::Input_Lines(j, "", loaded);
}

TEST(Input_File, LinesAsModalisReadsThem) {
  job::Smb_Job j = Sample();
  EXPECT_EQ(Lines(j),
            (std::vector<std::string>{
                "TITLE MnO test", "SHORT_OUTPUT", "SPGR  F m -3 m", "KVEC   0.5000  0.5000  0.5000 L",
                "BASIR AXIAL CEL", "ATOM Fe_1 Fe_1  0.00000  0.00000  0.00000",
                "ATOM Fe_2 Fe_2  0.50000  0.50000  0.00000", "ATOM Mn_1 Mn_1  0.25000  0.25000  0.25000"}));
  // Sublattices are runs of one label; a name without "_" has a blank one.
  j.sublattices = 1;
  j.short_output = 0;
  j.polar = 1;
  j.in_cell = 0;
  j.space_group = "x,y,z; -x,-y,-z";
  const std::vector<std::string> sub = Lines(j);
  EXPECT_EQ(std::vector<std::string>(sub.begin() + 1, sub.end()),
            (std::vector<std::string>{"GEN  x,y,z; -x,-y,-z", "KVEC   0.5000  0.5000  0.5000 L", "BASIR",
                                      "SUBL Fe       2", "At     0.00000  0.00000  0.00000",
                                      "At     0.50000  0.50000  0.00000", "SUBL Mn       1",
                                      "At     0.25000  0.25000  0.25000"}));
  std::swap(j.atoms[1], j.atoms[2]);
  j.atoms[0].name = "Fe";
  const std::vector<std::string> three = Lines(j);
  EXPECT_EQ(three[4], "SUBL          1");
  EXPECT_EQ(three[6], "SUBL Mn       1");
  EXPECT_EQ(three[8], "SUBL Fe       1");
}

TEST(Input_File, ReadsBackWhatItWrites) {
  for (const int32_t sub : {0, 1}) {
    job::Smb_Job j = Sample();
    j.sublattices = sub;
    j.short_output = 0;
    job::Smb_Job back;
    job::Reset_Job(back);
    std::string message;
    ASSERT_TRUE(job::Read_Input_Lines(Lines(j), "job.smb", back, message)) << message;
    EXPECT_EQ(back.title, j.title);
    EXPECT_EQ(back.space_group, j.space_group);
    EXPECT_EQ(back.k, j.k);
    EXPECT_EQ(back.zone_label, "L");
    EXPECT_EQ(back.polar, 0);
    EXPECT_EQ(back.in_cell, 1);
    EXPECT_EQ(back.sublattices, sub);
    EXPECT_EQ(back.short_output, 0);  // as the file says
    ASSERT_EQ(back.atom_count, 3);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(back.atoms[i].name, j.atoms[i].name);  // label_1, label_2 for sublattices
      EXPECT_EQ(back.atoms[i].z, j.atoms[i].z);
    }
  }
}

TEST(Input_File, EdgeCasesOfReading) {
  job::Smb_Job j;
  job::Reset_Job(j);
  std::string message;
  // A KVEC line without a zone label: k is read, the label is blank.
  // An ATOM line without its name and species leaves one coordinate: it is
  // refused, what came before it kept.
  EXPECT_FALSE(job::Read_Input_Lines({"KVEC  0.1000  0.2000  0.3000   \r", "FULL_GROUP_IR 2 1 1",
                                      "EXTENDED_LITTLE_GROUP 2 1 1", "ATOM 1.0 2.0 3.0"},
                                     "a.smb", j, message));
  EXPECT_EQ(message, "a.smb, line 4: ATOM: three coordinates x, y, z are needed");
  EXPECT_EQ(j.k, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(j.zone_label, "");
  EXPECT_EQ(j.full_pir, 1);
  EXPECT_EQ(j.extended, 1);
  EXPECT_EQ(j.atom_count, 0);
  // A SUBL line with a blank label loads no atoms, its position lines skipped.
  ASSERT_TRUE(job::Read_Input_Lines({"SUBL           2", "At   0 0 0", "At   0.5 0 0"}, "a.smb", j, message));
  EXPECT_EQ(j.atom_count, 0);
  // More atoms than the table holds: refused with file and line.
  std::vector<std::string> many;
  for (int k = 1; k <= 12; ++k) many.push_back("ATOM Fe" + std::to_string(k) + " Fe 0 0 0");
  EXPECT_FALSE(job::Read_Input_Lines(many, "many.smb", j, message));
  EXPECT_EQ(message, "many.smb, line 11: more than 10 atoms; the atoms after the 10th are not read");
  EXPECT_EQ(j.atom_count, 10);
  std::vector<std::string> sub = {"SUBL Fe 11"};
  sub.resize(12, "At   0 0 0.5");
  EXPECT_FALSE(job::Read_Input_Lines(sub, "s.smb", j, message));
  EXPECT_EQ(message, "s.smb, line 12: more than 10 atoms; the atoms after the 10th are not read");
  EXPECT_EQ(j.atoms[0].name, "Fe_1");
  EXPECT_EQ(j.atoms[0].z, 0.5f);
  // A keyword that sets one thing, given twice (SPGR and GEN are one).
  EXPECT_FALSE(job::Read_Input_Lines({"SPGR P -1", "KVEC 0 0 0", "ATOM Fe Fe 0 0 0", "gen -x,-y,-z"}, "t.smb",
                                     j, message));
  EXPECT_EQ(message, "t.smb, line 4: SPGR or GEN stands twice (line 1 gives it already); it may stand once");
}

// What a read gives: the vector, its label and the atoms; empty when the
// file is refused, the message then in message.
std::string Read_Record(const std::string& text, std::string& message) {
  job::Smb_Job j;
  job::Reset_Job(j);
  std::vector<std::string> lines;
  for (const std::string& l : fixture::field_table::Lines_Of(text)) lines.push_back(l);
  if (!job::Read_Input_Lines(lines, "t.smb", j, message)) return {};
  std::string r = records::Formatted_Text("(3f12.7,1x,a)", {j.k[0], j.k[1], j.k[2], j.zone_label});
  for (int32_t i = 0; i < j.atom_count; ++i) {
    const job::Atom& a = j.atoms[static_cast<std::size_t>(i)];
    r += "\n" + records::Formatted_Text("(a,1x,a,3f12.7)", {a.name, a.species, a.x, a.y, a.z});
  }
  return r;
}

// Every number of the file: a decimal comma, a word, "?", nan or infinity
// refused naming its line, never read as 0, as its first digits or passed
// over; with a plus sign read as without; the file saved by a Windows
// editor (a byte-order mark, CR LF, tabs) read as the plain one.
TEST(Input_File, EveryNumberIsReadAsWrittenOrRefusedWithItsLine) {
  const std::string text =
      "TITLE Fe in P-1\nSPGR  P -1\nKVEC   0.0000  0.5000  0.0000 GM\nBASIR AXIAL\n"
      "ATOM Fe   Fe    0.10000  0.20000  0.30000\nSUBL Mn 2\nAt   0.5 0.5 0.5\nAt   0.25 0.0 0.75\n";
  fixture::Expect_Read_Fields(text, {{3, 2}, {3, 3}, {3, 4}, {5, 4}, {5, 6}, {6, 3}, {7, 2}, {8, 4}},
                              Read_Record);
  std::string message;
  const std::string clean = Read_Record(text, message);
  std::string tabs = text;
  tabs.replace(tabs.find("ATOM Fe   Fe "), 13, "ATOM\tFe\tFe\t");
  EXPECT_EQ(Read_Record(tabs, message), clean) << message;
  // A position of a sublattice read as modalis reads it: after "At" and a
  // tab, or alone however far in.
  for (const char* position : {"At\t0.25 0.0 0.75", "    0.25 0.0 0.75", "0.25 0.0 0.75"}) {
    std::string other = text;
    other.replace(other.find("At   0.25 0.0 0.75"), 18, position);
    EXPECT_EQ(Read_Record(other, message), clean) << position << ": " << message;
  }
  // D exponents, "1." and ".5" are numbers; what the file cannot write
  // back (a number after the three, a value beyond its field) is refused.
  EXPECT_NE(Read_Record("KVEC 5D-1 1. .5\nATOM Fe Fe 1D-1 0 0 ! Fe", message), "") << message;
  for (const auto& [line, why] :
       {std::pair<const char*, const char*>{"KVEC 0 0 0,5 X", "KVEC: '0,5' is written with a decimal comma"},
        {"KVEC 0 0 150", "KVEC: component 3, '150', is beyond the 99.9999 the file holds"},
        {"KVEC 0 0", "KVEC: three components kx, ky, kz are needed"},
        {"ATOM Fe Fe 0 0 0 0,5", "ATOM: '0,5' is written with a decimal comma"},
        {"ATOM Fe Fe 100.5 0 0", "ATOM: a coordinate is beyond the 99.99999 the file holds"},
        {"SUBL Mn x", "SUBL: the number of atoms after the label is not a whole number"},
        {"SUBL Mn 1\nAt 0 0", "SUBL position: three coordinates x, y, z are needed"},
        // A "!" glued to a coordinate begins the comment: it is named.
        {"ATOM Fe Fe 0.1! 0 0",
         "ATOM: three coordinates x, y, z are needed (the '!' of '0.1!' begins a comment)"},
        {"SUBL Mn 1\nAt 0 0.5! 0",
         "SUBL position: three coordinates x, y, z are needed (the '!' of '0.5!' begins"}}) {
    EXPECT_EQ(Read_Record(line, message), "") << line;
    EXPECT_NE(message.find(why), std::string::npos) << line << ": " << message;
  }
}

// A job read from a file and written back: the parts the user did not
// change keep their lines, lines of no part stay where they were, a changed
// part is written anew in its place.
TEST(Input_File, WritesBackOnlyWhatChanged) {
  const std::vector<std::string> catio3 = {
      "! CaTiO3, tilts at the zone boundary",
      "TITLE CaTiO3 orthorhombic perovskite, octahedral tilts at the X point of the Brillouin zone, k = (0,0,1/2)",
      "SPGR  P n m a",
      "KVEC 0 0 0.5",
      "BASIR POLAR",
      "ATOM Ca1 Ca 0.0065 0.0349 0.25",
      "ATOM O1  O  0.5711 -0.0161 0.25 ! apical",
      "# end"};
  std::string message;
  job::Smb_Job j;
  job::Reset_Job(j);
  ASSERT_TRUE(job::Read_Input_Lines(catio3, "catio3.smb", j, message)) << message;
  EXPECT_EQ(j.title.size(), catio3[1].size() - 6);  // beyond 80 characters
  EXPECT_EQ(j.k, (std::array<float, 3>{0, 0, 0.5f}));
  EXPECT_EQ(j.polar, 1);
  ASSERT_EQ(j.atom_count, 2);
  EXPECT_EQ(j.atoms[1].name, "O1");
  EXPECT_EQ(j.atoms[1].species, "O");
  EXPECT_EQ(Lines(j), catio3);

  // A value shown as the dialog shows it (five decimals) is unchanged.
  j.atoms[0].x = 0.0065000001f;
  EXPECT_EQ(Lines(j), catio3);

  // Each change rewrites its own lines only: the lines from at, replaced of
  // them, give way to the new ones.
  struct Case {
    void (*edit)(job::Smb_Job&);
    std::size_t at, replaced;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {[](job::Smb_Job& c) { c.k[2] = 0.25f; }, 3, 1, {"KVEC   0.0000  0.0000  0.2500"}},
      {[](job::Smb_Job& c) { c.zone_label = "X"; }, 3, 1, {"KVEC   0.0000  0.0000  0.5000 X"}},
      {[](job::Smb_Job& c) { c.polar = 0; }, 4, 1, {"BASIR AXIAL"}},
      {[](job::Smb_Job& c) { c.atoms[1].z = 0.5f; },
       5,
       2,
       {"ATOM Ca1  Ca    0.00650  0.03490  0.25000", "ATOM O1   O     0.57110 -0.01610  0.50000"}},
      {[](job::Smb_Job& c) { c.short_output = 1; }, 2, 0, {"SHORT_OUTPUT"}},
  };
  for (const Case& c : cases) {
    job::Smb_Job e = j;
    c.edit(e);
    std::vector<std::string> want = catio3;
    const auto at = want.begin() + static_cast<std::ptrdiff_t>(c.at);
    want.insert(want.erase(at, at + static_cast<std::ptrdiff_t>(c.replaced)), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Lines(e), want) << c.lines[0];
  }

  // An irreps block given by its header alone is written anew (here without
  // a database: the warning line in its place).
  {
    const std::vector<std::string> stub = {"TITLE t", "SPGR  P -1", "FULL_GROUP_IR", "KVEC 0 0 0 GM",
                                           "BASIR"};
    job::Smb_Job f;
    job::Reset_Job(f);
    ASSERT_TRUE(job::Read_Input_Lines(stub, "stub.smb", f, message));
    const std::vector<std::string> lines = Lines(f);
    ASSERT_EQ(lines.size(), stub.size());
    EXPECT_NE(lines[2], stub[2]);
    EXPECT_EQ(lines[3], stub[3]);
  }

  // A new job (nothing loaded) is written whole.
  job::Reset_Job(j);
  EXPECT_TRUE(j.source_lines.empty());
  EXPECT_EQ(Lines(j).front(), "TITLE ");
}

// modalis's message about the job written for it names the lines of the
// file as read: the block written in before them moves none.
TEST(Input_File, AMessageOfModalisNamesTheLinesAsRead) {
  const std::vector<std::string> read = {"TITLE t", "SPGR  P -1", "KVEC 0 0 0 GM", "ATOM Fe Fe 0 0 0",
                                         "ATOM Fe Fe 0 0 0\r"};
  const std::vector<std::string> written = {
      "TITLE t",         "SPGR  P -1",    "FULL_GROUP_IR    2   2  1  1",
      "SG_SYMM: x,y,z",  "KVEC 0 0 0 GM", "ATOM Fe Fe 0 0 0",
      "ATOM Fe Fe 0 0 0"};
  EXPECT_EQ(
      job::Message_As_Read(" => t.smb, line 7: The site Fe (ATOM or SUBL) stands twice (line 6 gives it "
                           "already)",
                           written, read),
      " => t.smb, line 5: The site Fe (ATOM or SUBL) stands twice (line 4 gives it already)");
  EXPECT_EQ(job::Message_As_Read("the block of lines 3-5, line 44", written, read),
            "the block of lines 3-5 of the job written for modalis, line 44 of the job written for modalis");
  EXPECT_EQ(job::Message_As_Read("lines 6-7", written, read), "lines 4-5");
}

TEST(File_Names, JobPathAndCode) {
  struct Case {
    const char* name;
    const char* path;
    const char* code;
  };
  for (const Case& c : {Case{"job.smb", "job", "job"}, Case{"/d/dir.old/job.smb", "/d/dir.old/job", "job"},
                        Case{"/d/dir.old/job", "/d/dir.old/job", "job"}, Case{"a.b.smb", "a.b", "a.b"},
                        Case{"job", "job", "job"}, Case{"", "", ""}}) {
    std::string path, code;
    job::Take_File_Name(c.name, '/', path, code);
    EXPECT_EQ(path, c.path) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
  for (const char* bad : {"", "  ", "a/b", "..", "x..y"})
    EXPECT_FALSE(job::Code_In_Working_Folder(bad, '/')) << bad;
  EXPECT_FALSE(job::Code_In_Working_Folder("a\\b", '\\'));
  EXPECT_TRUE(job::Code_In_Working_Folder("mno.1", '/'));
}

}  // namespace
