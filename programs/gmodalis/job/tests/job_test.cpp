// The modalis input file of a gmodalis job: the lines written, the lines
// read back, their edge cases, and the names taken from file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gmodalis/job/job.hpp"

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
  j.atoms[0] = {"Fe_1", 0, 0, 0};
  j.atoms[1] = {"Fe_2", 0.5f, 0.5f, 0};
  j.atoms[2] = {"Mn_1", 0.25f, 0.25f, 0.25f};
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
    EXPECT_EQ(back.short_output, 1);  // whether or not the file has the line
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
  // A blank zone label: the last number becomes the label, k is kept.
  ASSERT_TRUE(job::Read_Input_Lines({"KVEC  0.1000  0.2000  0.3000   \r", "FULL_GROUP_IR 2 1 1",
                                     "EXTENDED_LITTLE_GROUP 2 1 1", "ATOM 1.0 2.0 3.0"},
                                    "a.smb", j, message));
  EXPECT_EQ(j.k, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(j.zone_label, "0.");
  EXPECT_EQ(j.full_pir, 1);
  EXPECT_EQ(j.extended, 1);
  EXPECT_EQ(j.atom_count, 0);  // a blank name leaves two numbers
  // A SUBL line with a blank label loads no atoms, its position lines skipped.
  ASSERT_TRUE(job::Read_Input_Lines({"SUBL           2", "At   0 0 0", "At   0.5 0 0"}, "a.smb", j, message));
  EXPECT_EQ(j.atom_count, 0);
  // More atoms than the table holds: refused with file and line.
  std::vector<std::string> many(12, "ATOM Fe Fe 0 0 0");
  EXPECT_FALSE(job::Read_Input_Lines(many, "many.smb", j, message));
  EXPECT_EQ(message, "many.smb, line 11: more than 10 atoms; the atoms after the 10th are not read");
  EXPECT_EQ(j.atom_count, 10);
  std::vector<std::string> sub = {"SUBL Fe 11"};
  sub.resize(12, "At   0 0 0.5");
  EXPECT_FALSE(job::Read_Input_Lines(sub, "s.smb", j, message));
  EXPECT_EQ(message, "s.smb, line 12: more than 10 atoms; the atoms after the 10th are not read");
  EXPECT_EQ(j.atoms[0].name, "Fe_1");
  EXPECT_EQ(j.atoms[0].z, 0.5f);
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
