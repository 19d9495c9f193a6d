// The readers of the run: observed reflections, grouped observations and
// the cost-function lines; and the names of the job's files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>

#include "thermion/run/costs.hpp"
#include "thermion/run/driver.hpp"
#include "thermion/run/observations.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/operators.hpp"

namespace th = thermion::run;
namespace fs = std::filesystem;

namespace {

// Checks the input readers on small texts written in the tests themselves. Observation texts go
// through Write_File, since those readers take a path, while cost lines go straight to their
// reader through Lines. Results and errors land in the shared th::Observations and th::Costs and
// in the error flags with their messages. The flags are therefore cleared with Init_Err_Observ or
// Init_Err_Cost between cases, so that an error expected in one is not taken for the result of the
// next.
std::string Write_File(const std::string& name, const std::string& text) {
  // The process number in the folder name keeps test processes that run at the same time from
  // overwriting each other's files. Within one process a repeated name replaces the file, as
  // bad.int does.
  const fs::path dir = fs::temp_directory_path() / ("thermion-inputs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary that ends with this statement, so the text is written out and the
  // file closed before a reader gets its path.
  std::ofstream(dir / name) << text;
  return (dir / name).string();
}

struct Crystal {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  explicit Crystal(const char* symbol, float a = 5.0f) {
    vdl::cell::Set_Crystal_Cell({a, a, a}, {90.0f, 90.0f, 90.0f}, cell);
    vdl::symmetry::Set_SpaceGroup(symbol, group);
  }
};

TEST(Observations, PlainFilesAreSortedAndIntFilesNeedAWavelength) {
  vdl::messages::Start_Recording();
  const Crystal c("P m -3 m");
  th::Init_Err_Observ();
  th::Read_Observations(
      Write_File("plain.hkl", "! comment\n2 0 0 4.0 0.1\n1 0 0 -9.0 0.2\n1 1 0 1.0 0.1\n\nend of the list\n"),
      c.cell, c.group, true, th::Observations.Obs_Reflections);
  ASSERT_FALSE(th::Err_Observ) << th::Err_Observ_Mess;
  // A reference to the shared list, so after the next reading the same name shows the reflections
  // of data.int.
  const auto& r = th::Observations.Obs_Reflections;
  ASSERT_EQ(r.Num_Refl, 3);  // the blank line after the last ends the reading
  EXPECT_EQ(r.Refl[0].Hkl, (vdl::reflections::Hkl_I{1, 0, 0}));
  EXPECT_EQ(r.Refl[2].Hkl, (vdl::reflections::Hkl_I{2, 0, 0}));
  // The cubic group makes 1 0 0 equivalent to six reflections: plus and minus along each of the
  // three axes.
  EXPECT_EQ(r.Refl[0].Mult, 6);
  // The sum takes magnitudes: 4 + 9 + 1 = 14, although the 1 0 0 line holds -9.
  EXPECT_FLOAT_EQ(th::Observations.Sum_Obs, 14.0f);

  // In this layout a title, a format line and the wavelength come before the reflections, whose
  // last number is two-theta.
  th::Read_Observations(Write_File("data.int", "title\n(3i4,2f8.2)\n 1.5\n 1 0 0 -2.0 0.1 0 0 0 30.0\n"),
                        c.cell, c.group, true, th::Observations.Obs_Reflections);
  ASSERT_FALSE(th::Err_Observ);
  // The observed -2.0 is not kept as a negative amplitude but replaced by a small positive value.
  EXPECT_FLOAT_EQ(r.Refl[0].Fobs, 1.0e-5f);
  // The value comes from the measured angle and the wavelength, not from the cell: sin(15 degrees)
  // / 1.5 is about 0.173, where the 5.0 cell would give 0.1.
  EXPECT_NEAR(r.Refl[0].Stl, std::sin(15.0 * std::numbers::pi / 180.0) / 1.5, 1e-6);
  EXPECT_FLOAT_EQ(th::Observations.Refl_Two_Theta[0], 30.0f);

  for (const char* w : {" 0.0", " -1", " x"}) {
    th::Init_Err_Observ();
    th::Read_Observations(
        Write_File("bad.int", std::string("title\nformat\n") + w + "\n 1 0 0 2 0.1 0 0 0 30\n"), c.cell,
        c.group, true, th::Observations.Obs_Reflections);
    EXPECT_TRUE(th::Err_Observ) << w;
    EXPECT_NE(th::Err_Observ_Mess.find("bad.int, line 3: the wavelength must be a positive number"),
              std::string::npos);
  }
  th::Init_Err_Observ();
  th::Read_Observations("/nonexistent/x.hkl", c.cell, c.group, true, th::Observations.Obs_Reflections);
  EXPECT_EQ(th::Err_Observ_Mess, "  Error opening the file: /nonexistent/x.hkl: no such file or directory");
}

TEST(Observations, GroupsShareTheirDistinctReflectionsAndTrailingLinesAreDropped) {
  // Recording has to be on before the reading, because the notice about the dropped line is looked
  // up in the recorded screen text at the end.
  vdl::messages::Start_Recording();
  const Crystal c("P m -3 m");
  th::Init_Err_Observ();
  // The first three lines form one group, which takes its observation 25.0 and sigma 1.2 from the
  // last of them. The 2 0 0 line has no observation to close a group, so it is dropped and counted
  // in the notice.
  th::Read_Gobs_Observations(Write_File("groups.dat",
                                        "1 0 0 0.0 0.1 1\n0 1 0 0.0 0.1 1\n0 0 1 25.0 1.2 1\n"
                                        "1 1 0 10.0 0.5 2\n2 0 0 0.0 0.1 3\n"),
                             c.cell, c.group, true, th::Observations.Groups,
                             th::Observations.Obs_Reflections);
  ASSERT_FALSE(th::Err_Observ);
  const auto& g = th::Observations.Groups;
  ASSERT_EQ(th::Observations.Num_Groups, 2);
  EXPECT_EQ(g[0].Num_Refs, 3);
  EXPECT_FLOAT_EQ(g[0].Gobs, 25.0f);
  EXPECT_FLOAT_EQ(g[0].SGobs, 1.2f);
  // 1 0 0, 0 1 0 and 0 0 1 are equivalent in this group, so all three members point to reflection
  // 1. Indices count from 1, and only two distinct reflections remain in the list.
  EXPECT_EQ(g[0].Ref_Index, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(g[1].Ref_Index, (std::vector<int32_t>{2}));
  EXPECT_EQ(th::Observations.Obs_Reflections.Num_Refl, 2);
  EXPECT_FLOAT_EQ(th::Observations.Sum_Obs, 35.0f);
  EXPECT_NE(vdl::messages::Recorded().screen.find("1 observation lines after the last group"),
            std::string::npos);
}

vdl::structure_io::File_Lines Lines(const std::string& text) {
  return vdl::structure_io::Text_To_File_Lines(text);
}

// Weights are divided by their sum, so 2 and 1 become 2/3 and 1/3, and a term without a number
// weighs 1. In the third case the coordination term is left out before that division, which gives
// f2obs-f2cal the whole weight.
TEST(CostSelection, OptimisationLineWeightsAndSettings) {
  vdl::atoms::Atom_List atoms;
  vdl::atoms::Allocate_Atom_List(2, atoms);
  const vdl::symmetry::Space_Group group;
  const struct {
    const char* text;
    std::vector<std::pair<int32_t, float>> weights;  // the active terms
  } cases[] = {
      {"opti f2obs-f2cal 2 fobs-fcal", {{0, 2.0f / 3.0f}, {1, 1.0f / 3.0f}}},
      {"Optimize powder_wprofile 3 fofc-powder 1", {{7, 0.25f}, {11, 0.75f}}},
      {"opti coordination f2obs-f2cal\ncoordination  4 6", {{0, 1.0f}}},  // coor after the line: term 8 off
      {"coordination  4 6\nopti coordination 1 dis-restr 3", {{2, 0.75f}, {8, 0.25f}}},
      {"opti f2obs-f2cal 1\nopti dis-restr 1 ! the last line counts", {{2, 1.0f}}},
      {"! no optimisation line", {}},
  };
  for (const auto& k : cases) {
    th::Init_Err_Cost();
    th::Readn_Set_CostFunctPars(Lines(k.text), atoms, group);
    ASSERT_FALSE(th::Err_Cost) << k.text;
    // Starts at zero, so a term that a case does not list is checked to be inactive with weight 0.
    std::array<float, th::Num_Cost_Terms> expected{};
    for (const auto& [t, w] : k.weights) expected[static_cast<std::size_t>(t)] = w;
    for (int32_t t = 0; t < th::Num_Cost_Terms; ++t) {
      EXPECT_NEAR(th::Costs.Cost_Weight[static_cast<std::size_t>(t)], expected[static_cast<std::size_t>(t)],
                  1e-6f)
          << k.text << " term " << t;
      EXPECT_EQ(th::Active(t), expected[static_cast<std::size_t>(t)] > 0.0f) << k.text << " term " << t;
    }
  }
  EXPECT_FLOAT_EQ(th::Costs.Coord_Norm, 10.0f);  // 100 / (4 + 6), from the fourth case
  // The expected coordination numbers are kept in the atoms themselves, here 6 for the second. The
  // two later cases have no coordination line and leave these values standing.
  EXPECT_FLOAT_EQ(atoms.Atoms[1].Free_Values[3], 6.0f);

  // Set to another value first, so that the change to "XRA" must come from the radi line.
  th::Costs.Radiation = "NUC";
  th::Readn_Set_CostFunctPars(Lines("radi x-rays\ndmax 2.5\nwave 1.54\nDamin Si O 1.6 6\ndamin Si\n"), atoms,
                              group);
  EXPECT_EQ(th::Costs.Radiation, "XRA");
  EXPECT_FLOAT_EQ(th::Costs.Dmax, 2.5f);
  EXPECT_FLOAT_EQ(th::Costs.Wave, 1.54f);
  ASSERT_EQ(th::Costs.Num_Bump, 1);  // the second relation is badly written
  EXPECT_EQ(th::Costs.Bump_Species1[0], "Si");
  // Species names are held two characters wide, so a single letter has a blank after it.
  EXPECT_EQ(th::Costs.Bump_Species2[0], "O ");
  EXPECT_EQ(th::Costs.Bump_Power[0], 6);
  th::Readn_Set_CostFunctPars(Lines("radi electrons\n"), atoms, group);
  EXPECT_EQ(th::Costs.Radiation, "ELE");
  // This text has no dmax line, and the limit is 3.2 again: the 2.5 of the previous reading does
  // not carry over.
  EXPECT_FLOAT_EQ(th::Costs.Dmax, 3.2f);

  // A weight beyond the reals is no number; weights whose sum is beyond
  // them would normalise to NaN; a weight that is no number is named, one
  // left out (another term follows) is 1.
  const std::pair<const char*, const char*> weights[] = {
      {"opti f2obs-f2cal 5e55",
       " => Error in the Optimize line: the weight '5e55' of f2obs-f2cal is not a number"},
      // A weight whose square passes the reals is refused as it is read.
      {"opti f2obs-f2cal 3e38 fobs-fcal 3e38",
       " => Error in the Optimize line: the weight '3e38' of fobs-fcal is not a number"},
      {"opti f2obs-f2cal abc",
       " => Error in the Optimize line: the weight 'abc' of f2obs-f2cal is not a number"},
      {"opti f2obs-f2cal 0,5",
       " => Error in the Optimize line: the weight '0,5' of f2obs-f2cal is written with a decimal comma (numbers "
       "are written with a decimal point)"},
  };
  for (const auto& [text, message] : weights) {
    th::Init_Err_Cost();
    th::Readn_Set_CostFunctPars(Lines(text), atoms, group);
    EXPECT_EQ(th::Err_Cost_Mess, message) << text;
  }
  th::Init_Err_Cost();
  // The word after f2obs-f2cal is another term, not its weight, so the weights are 1 and 3 and the
  // first becomes 1 / 4 = 0.25.
  th::Readn_Set_CostFunctPars(Lines("opti f2obs-f2cal fobs-fcal 3"), atoms, group);
  EXPECT_FALSE(th::Err_Cost) << th::Err_Cost_Mess;
  EXPECT_FLOAT_EQ(th::Costs.Cost_Weight[0], 0.25f);

  // The coordination numbers and species come from the atoms, so a list without any is refused
  // with a fatal error.
  vdl::atoms::Atom_List none;
  th::Init_Err_Cost();
  th::Readn_Set_CostFunctPars(Lines("opti anti_bump\n"), none, group);
  EXPECT_EQ(th::Err_Cost_Mess,
            " Fatal Error: 0 atoms! => Atom-list must be allocated before calling Readn_Set_CostFunctPars");
}

// The numbers of the cost lines as their authors may write them: a value
// that is not wholly a number is refused naming its file, line and field,
// never read as its first digits or passed over for the default; a plus
// sign reads; a line of fewer values is left as before.
TEST(CostSelection, EveryNumberOfTheCostLinesIsReadAsWritten) {
  vdl::atoms::Atom_List atoms;
  // The number of atoms sets how many values COORDINATION takes, hence the "2 values" in the
  // message below.
  vdl::atoms::Allocate_Atom_List(2, atoms);
  const vdl::symmetry::Space_Group group;
  const std::pair<const char*, const char*> refused[] = {
      {"dmax 2,5", " => job.vdf, line 2: DMAX takes 1 value and the line holds more"},
      {"dmax abc", " => job.vdf, line 2: field 1 of DMAX, 'abc', is not a number"},
      {"tol ?", " => job.vdf, line 2: field 1 of TOL, '?', is not a number"},
      {"wave nan", " => job.vdf, line 2: field 1 of WAVE, 'nan', is not a number"},
      {"coordination  4 x", " => job.vdf, line 2: field 2 of COORDINATION, 'x', is not a number"},
      {"coordination  4,6", " => job.vdf, line 2: COORDINATION takes 2 values and the line holds more"},
      {"damin Si O 1,6 6", " => job.vdf, line 2: DAMIN takes 4 values and the line holds more"},
      {"damin Si O -inf 6", " => job.vdf, line 2: field 3 of DAMIN, '-inf', is not a number"},
  };
  for (const auto& [line, message] : refused) {
    th::Init_Err_Cost();
    // The radi line in front puts the tested line second, which is the line number the messages
    // must give. The last argument is the file name they begin with.
    th::Readn_Set_CostFunctPars(Lines(std::string("radi x-rays\n") + line + "\n"), atoms, group, "job.vdf");
    // rfind from position 0 tests only how the message starts, so it may go on after the expected
    // text.
    EXPECT_EQ(th::Err_Cost_Mess.rfind(message, 0), 0u) << line << "\n" << th::Err_Cost_Mess;
  }
  th::Init_Err_Cost();
  th::Readn_Set_CostFunctPars(Lines("dmax +2.5\nwave +1.54\ndamin Si O +1.6 6\ncoordination +4 6\n"), atoms,
                              group, "job.vdf");
  ASSERT_FALSE(th::Err_Cost) << th::Err_Cost_Mess;
  EXPECT_FLOAT_EQ(th::Costs.Dmax, 2.5f);
  EXPECT_FLOAT_EQ(th::Costs.Wave, 1.54f);
  EXPECT_FLOAT_EQ(th::Costs.Bump_Dmin[0], 1.6f);
  // The coordination numbers are stored even though this text has no Optimize line.
  EXPECT_FLOAT_EQ(atoms.Atoms[0].Free_Values[3], 4.0f);
}

TEST(JobFiles, CodesAndNamesInTheWorkingFolder) {
  vdl::messages::Start_Recording();
  // Only the endings .vdf and .vdfx in lower case are cut off; job.VDF keeps its whole name.
  for (const auto& [given, code] : std::vector<std::pair<std::string, std::string>>{
           {"job", "job"}, {"job.vdf", "job"}, {"job.vdfx", "job"}, {"job.VDF", "job.VDF"}})
    EXPECT_EQ(th::Job_Code(given), code) << given;
  // What counts is where the path ends up, not whether it holds two dots: "a..b.hkl" is a plain
  // name, and "sub/../obs.hkl" goes down one folder and back.
  for (const char* ok : {"restr.txt", "Restr.TXT", "data/obs.hkl", "a..b.hkl", "sub/../obs.hkl", "./obs.hkl"})
    EXPECT_TRUE(th::Name_In_Working_Folder(ok, "RESTR_FILE")) << ok;
  // Refused are absolute paths, those starting at the home folder, and those that climb above the
  // start: "data/../../obs.hkl" goes down one and up two. The second argument is the label that
  // opens the message.
  for (const char* outside : {"/etc/passwd", "../obs.hkl", "data/../../obs.hkl", "~/obs.hkl"})
    EXPECT_FALSE(th::Name_In_Working_Folder(outside, "HKL-OBS")) << outside;
  EXPECT_NE(vdl::messages::Recorded().screen.find(
                " => HKL-OBS: the file /etc/passwd is outside the working folder and is not read"),
            std::string::npos);
}

}  // namespace
