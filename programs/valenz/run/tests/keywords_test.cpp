// The job keywords of a VDF file and the names of a run.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "valenz/run/run.hpp"

namespace {

using valenz::run::Job_Settings;

Job_Settings Read(const std::vector<std::string>& lines) {
  vdl::structure_io::File_Lines f;
  f.Lines = lines;
  f.N_Lines = static_cast<int32_t>(lines.size());
  Job_Settings job;
  valenz::run::Read_Job_Keywords(f, job, "job.vdf");
  return job;
}

TEST(Valenz_Keywords, LineFormsDefaultsAndOrder) {
  // One value of DMAX and TOL 0 give the defaults.
  Job_Settings j = Read({"DMAX 2.8", "tol 0"});
  EXPECT_EQ(j.dmax, 3.2f);
  EXPECT_EQ(j.dangl, 0.0f);
  EXPECT_EQ(j.tol, 30.0f);
  // A value that is no number stops the reading, naming its line and field.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"TITLE x", "TOL abc"}, " => job.vdf, line 2: field 1 of TOL, 'abc', is not a number"},
      {{"DMAX 2.8 nan"}, " => job.vdf, line 1: field 2 of DMAX, 'nan', is not a number"},
      {{"RESTDA ? 60"}, " => job.vdf, line 1: field 1 of RESTDA, '?', is not a number"},
      {{"BVEL x"}, " => job.vdf, line 1: field 1 of BVEL, 'x', is not a number"},
  };
  for (const auto& [lines, message] : refused) {
    j = Read(lines);
    ASSERT_FALSE(j.refused.empty()) << lines.back();
    EXPECT_EQ(j.refused.front(), message);
  }
  j = Read({"  dmax 2.8 2.0", "TOL +12", "RESTDA 2.2 60", "TITLE my phase"});
  EXPECT_EQ(j.dmax, 2.8f);
  EXPECT_EQ(j.dangl, 2.0f);
  EXPECT_EQ(j.tol, 12.0f);
  EXPECT_EQ(j.rdmax, 2.2f);
  EXPECT_EQ(j.ramin, 60.0f);
  EXPECT_EQ(j.title, " MY PHASE");
  // A lower-case map line: the species, its symbol and charge; MAPS is no map line.
  j = Read({"map 20 20 20 li+1 3.5 0.1"});
  EXPECT_TRUE(j.bvs_map);
  EXPECT_FALSE(j.bvel_map);
  EXPECT_EQ(j.test_species, "LI+1");
  EXPECT_EQ(j.test_symbol, "LI");
  EXPECT_EQ(j.test_charge, 1.0f);
  EXPECT_EQ(j.na, 20);
  EXPECT_EQ(j.drmax, 3.5f);
  EXPECT_FLOAT_EQ(j.delta, 0.1f);
  EXPECT_FALSE(Read({"MAPS 20 20 20 LI+1 3.5"}).bvs_map);
  // BVEL without delta keeps 0; an anion's charge keeps its sign; a line
  // without its values gives the default grid.
  j = Read({"BVEL 16 16 16 O-2 4.0"});
  EXPECT_TRUE(j.bvel_map);
  EXPECT_EQ(j.delta, 0.0f);
  EXPECT_EQ(j.test_charge, -2.0f);
  j = Read({"BVEL 16"});
  EXPECT_EQ(j.na, 32);
  EXPECT_EQ(j.drmax, 4.0f);
  EXPECT_EQ(j.test_species, "    ");
  // RESTR_FILE alone turns the restraints on and keeps the name's case;
  // OUTMAP GFOU; QST_CMD keeps its case, BVPAR is upper case.
  j = Read({"RESTR_FILE My.txt", "outmap gfou", "QST_CMD conn Fe O 0 2.2", "bvpar fe+3 o-2 1.759"});
  EXPECT_TRUE(j.restr);
  EXPECT_EQ(j.restr_file, "My.txt");
  EXPECT_TRUE(j.outmap && j.gfou);
  EXPECT_EQ(j.viewer_commands.at(0), "conn Fe O 0 2.2");
  EXPECT_EQ(j.bvpar.at(0), "FE+3 O-2 1.759");
  // Sixteen lines of one kind: fifteen kept, the last reported.
  j = Read(std::vector<std::string>(16, "BVELPAR LI+1 O-2 1 2 3 4 5 6"));
  EXPECT_EQ(j.bvelpar.size(), 15u);
  EXPECT_EQ(j.dropped.size(), 1u);
}

TEST(Valenz_Keywords, NamesOfARun) {
  struct Case {
    const char* argument;
    const char* stem;
    const char* code;
  } cases[] = {{"abc.cif", "abc", "abc"},
               {"abc.vdf", "abc", "abc"},
               {"abc", "abc", "abc"},
               {"data.old/run1.vdf", "data.old/run1", "run1"},
               {"a.b", "a.b", "a.b"}};
  for (const Case& c : cases) {
    EXPECT_EQ(valenz::run::Input_Stem(c.argument), c.stem) << c.argument;
    EXPECT_EQ(valenz::run::Output_Code(valenz::run::Input_Stem(c.argument)), c.code) << c.argument;
  }
}

}  // namespace
