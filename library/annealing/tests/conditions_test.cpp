/*
 * Checks how annealing conditions are read from text, repaired, refused and listed, and how state
 * records are set up. Read turns a text into conditions and Three_Parameters builds a small state;
 * the tests then compare fields, messages or captured listings. Errors come back through the
 * module-wide Err_Annealing and Err_Annealing_Mess, not through return values, so both helpers
 * clear them first. Messages and column layouts are compared literally: a changed word or width
 * fails here.
 */
#include "vdl/annealing/conditions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/annealing/state.hpp"
#include "vdl/random/uniform.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace an = vdl::annealing;

namespace {

// Returns the conditions even when reading failed; callers look at Err_Annealing, which the next
// Read clears.
an::Annealing_Conditions Read(const std::string& text) {
  an::Init_Err_Annealing();
  an::Annealing_Conditions c;
  c.seed = 99;  // the reader starts from the defaults whatever the record held
  an::Read_Annealing_Conditions(vdl::structure_io::Text_To_File_Lines(text), c);
  return c;
}

// TEMPARM carries T_ini, anneal and num_temps; ALGOR_T carries nalgor, num_conf, nm_cycl,
// num_therm and min_accept. The title line shows that text ahead of SIM_ANN is passed over. Tests
// append further keyword lines to this block.
const std::string Block = "Title x\nSIM_ANN\nTEMPARM 3.0 0.85 40\nALGOR_T 0 1 20 5 0.5\n";

TEST(AnnealingConditions, ReadsTheBlockWithDefaultsAndEveryKeyword) {
  an::Annealing_Conditions c = Read(Block);
  ASSERT_FALSE(an::Err_Annealing) << an::Err_Annealing_Mess;
  EXPECT_EQ(c.T_ini, 3.0f);
  EXPECT_EQ(c.anneal, 0.85f);
  EXPECT_EQ(c.num_temps, 40);
  EXPECT_EQ(c.nm_cycl, 20);
  EXPECT_EQ(c.num_therm, 5);
  EXPECT_EQ(c.min_accept, 0.5f);
  EXPECT_EQ(c.seed, 0);
  EXPECT_EQ(c.init_config, 0);
  EXPECT_EQ(c.cost_name, " Unnamed Cost Function");

  // ALGOR_T before TEMPARM, keywords in any case far below, a comment cut
  // from the cost name, which keeps the case written.
  c = Read(
      "SIM_ANN\nalgor_t 2,3,10,0,1.0\n\n! note\ncostnam  R-factor of F2 ! comment\nseedval 1234\n"
      "initcon given\ntemparm 1 0.5 7\n");
  ASSERT_FALSE(an::Err_Annealing) << an::Err_Annealing_Mess;
  // Commas separate fields as blanks do: 2,3,10,0,1.0 gives nalgor 2 and num_conf 3.
  EXPECT_EQ(c.nalgor, 2);
  EXPECT_EQ(c.num_conf, 3);
  EXPECT_EQ(c.num_temps, 7);
  EXPECT_EQ(c.seed, 1234);
  EXPECT_EQ(c.init_config, 1);
  EXPECT_EQ(c.cost_name, "R-factor of F2");
  // INITCON followed by random gives 0; given, or no word at all, gives 1.
  EXPECT_EQ(Read(Block + "INITCON random\n").init_config, 0);
  EXPECT_EQ(Read(Block + "INITCON\n").init_config, 1);
  EXPECT_EQ(Read(Block + "SEEDVAL x\n").seed, 0);
}

// The number is taken from a fixed column, not as a field. In "THRESHO 12.5" the 1 stands in
// column 9, so 2.5 is read; "THRESHOLD 0.5" has a blank in column 10 and still gives 0.5. With no
// number the value is 25.
TEST(AnnealingConditions, ThresholdIsReadFromColumnTen) {
  const struct {
    const char* line;
    float value;
  } cases[] = {{"THRESHO  0.5", 0.5f}, {"THRESHOLD 0.5", 0.5f}, {"THRESHO 12.5", 2.5f}, {"THRESHO", 25.0f}};
  for (const auto& k : cases) EXPECT_EQ(Read(Block + k.line + "\n").threshold, k.value) << k.line;
}

TEST(AnnealingConditions, RefusesIncompleteOrUnusableBlocks) {
  const std::string temparm =
      " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps num_therm)";
  const std::string algor =
      " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   "
      "num_therm)";
  // The marker must be in capitals: sim_ann is not found, though keywords are taken in any case. A
  // missing line or too few fields gives the general message for that line; a field that is
  // present but unusable is named with its line, its position and its text.
  const struct {
    std::string text, message;
  } cases[] = {
      {"sim_ann\nTEMPARM 3 0.9 4\nALGOR_T 0 1 20 5 0.5\n",
       " => No Simulated Annealing conditions in input file"},
      {"SIM_ANN\nTEMPARM 3 0.9 4\nALGOR_T 0 1 20 5\n", algor},
      {"SIM_ANN\nTEMPARM 3 x 4\nALGOR_T 0 1 20 5 0.1\n",
       " => the job file, line 2: field 2 of TEMPARM, 'x', is not a number\n 'TEMPARM 3 x 4'\n -----------^"},
      {"SIM_ANN\nALGOR_T 0 1 20 5 0.1\n", temparm},
      // Values out of their bounds are named with their line and field: the
      // first two of ALGOR_T in the other order ("1 0") give no
      // configuration; a starting temperature whose inverse passes the reals.
      {"SIM_ANN\nTEMPARM 3 0.9 4\nALGOR_T 0 31 20 5 0.1\n",
       " => the job file, line 3: field 2 of ALGOR_T, '31', the number of configurations (num_conf), must be "
       "from 1 to 30"},
      {"SIM_ANN\nTEMPARM 3 0.9 4\nALGOR_T 1 0 20 5 0.1\n",
       " => the job file, line 3: field 2 of ALGOR_T, '0', the number of configurations (num_conf), must be "
       "from 1 to 30"},
      {"SIM_ANN\nTEMPARM 3 0.9 4\nALGOR_T 0 1 20 20 0.1\n",
       " => the job file, line 3: field 4 of ALGOR_T, '20', the thermalization cycles (num_therm), must be "
       "fewer than the Montecarlo cycles (nm_cycl)"},
      {"SIM_ANN\nTEMPARM 1e-38 0.9 4\nALGOR_T 0 1 20 5 0.1\n",
       " => the job file, line 2: field 1 of TEMPARM, '1e-38', the starting temperature (T_ini), must be at "
       "least 9.99999997E-07"},
  };
  // Messages are compared whole, since they are what leads a user to the field in question. Read
  // clears the error, so a case cannot pass on the message of the one before.
  for (const auto& k : cases) {
    Read(k.text);
    EXPECT_TRUE(an::Err_Annealing) << k.text;
    EXPECT_EQ(an::Err_Annealing_Mess, k.message) << k.text;
  }
  // A value that is no number stops the reading with its line and field,
  // also after both lines were read, never leaving a default in its place.
  for (const char* line : {"TEMPARM bad", "SEEDVAL 1,5", "THRESHO  abc", "ALGOR_T 0 1 20 5 nan"}) {
    // The valid SEEDVAL 5 after the bad line shows that later good input does not clear the error.
    Read(Block + line + "\nSEEDVAL 5\n");
    EXPECT_TRUE(an::Err_Annealing) << line;
    EXPECT_EQ(an::Err_Annealing_Mess.rfind(" => the job file, line ", 0), 0u) << an::Err_Annealing_Mess;
  }
}

// One parameter for each case: a short name with clamping, an empty name with wrapping, and an
// overlong name with equal limits, whose range is empty.
an::Annealing_State Three_Parameters() {
  const std::vector<int32_t> bcond{0, 1, 0};
  const std::vector<std::array<float, 3>> limits{{0.0f, 1.0f, 0.1f}, {-2.0f, 2.0f, 0.5f}, {3.0f, 3.0f, 0.0f}};
  const std::vector<std::string> names{"X_Pb1", "", "A_very_long_parameter_name"};
  const std::vector<float> values{0.25f, 1.5f, 3.0f};
  an::Annealing_State vs;
  an::Init_Err_Annealing();
  an::Set_Annealing_State(3, bcond, limits, names, values, vs);
  return vs;
}

TEST(AnnealingConditions, SetUpAndEntryCheckCompleteTheRecords) {
  an::Annealing_State vs = Three_Parameters();
  ASSERT_FALSE(an::Err_Annealing);
  EXPECT_EQ(vs.npar, 3);
  // Names are held in 15 columns: a short one is moved to the right edge, a long one loses its
  // tail.
  EXPECT_EQ(vs.par_name[0], "          X_Pb1");
  EXPECT_EQ(vs.par_name[2], "A_very_long_par");
  EXPECT_EQ(vs.step[1], 0.5f);
  EXPECT_EQ(vs.bcond[1], 1);
  EXPECT_EQ(vs.code[3], 1);  // unused slots are varied by default, all else zero
  EXPECT_EQ(vs.value[3], 0.0f);

  an::Annealing_Conditions c;
  // The only usable value of the group, because a count of 1 would be refused. The fields set
  // after it are all out of bounds and get repaired instead: T_ini becomes 5, num_temps 1,
  // num_therm 0.
  c.nm_cycl = 10;
  c.T_ini = -1.0f;
  c.anneal = 0.0f;
  c.num_temps = 0;
  c.num_therm = -3;
  c.min_accept = 0.0f;
  c.nalgor = -1;
  c.init_config = -2;
  c.cost_name = "   ";
  an::Check_Annealing_Conditions(c, vs);
  ASSERT_FALSE(an::Err_Annealing);
  EXPECT_EQ(c.T_ini, 5.0f);
  EXPECT_EQ(c.anneal, 0.9f);
  EXPECT_EQ(c.num_temps, 1);
  EXPECT_EQ(c.num_therm, 0);
  EXPECT_EQ(c.min_accept, 0.01f);
  EXPECT_EQ(c.nalgor, 0);
  EXPECT_EQ(c.init_config, 0);
  EXPECT_EQ(c.cost_name, "Unnamed Cost_function");
  // The check fills an empty name from the parameter's position, counted from 1.
  EXPECT_EQ(vs.par_name[1], "Par_2");
  EXPECT_EQ(vs.code[0], 1);
  EXPECT_EQ(vs.code[2], 0);  // an empty range

  c.nm_cycl = 1;
  an::Check_Annealing_Conditions(c, vs);
  EXPECT_EQ(an::Err_Annealing_Mess,
            " Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for variable: NM_CYCL");
  // A default state has npar 0. The cycle count goes back to 10 before the call, or the cycle
  // check could answer instead.
  an::Annealing_State empty;
  c.nm_cycl = 10;
  an::Check_Annealing_Conditions(c, empty);
  EXPECT_EQ(an::Err_Annealing_Mess,
            " Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR");
  c.num_therm = 10;  // the statistics would divide by zero
  an::Check_Annealing_Conditions(c, vs);
  EXPECT_TRUE(an::Err_Annealing);
}

// 81 is one above the limit. vs starts out filled, to show that a refused call changes neither
// npar nor the names.
TEST(AnnealingConditions, TooManyParametersOrConfigurationsLeaveTheRecordUntouched) {
  an::Annealing_State vs = Three_Parameters();
  const std::vector<int32_t> bcond(81, 0);
  const std::vector<std::array<float, 3>> limits(81, {0.0f, 1.0f, 0.1f});
  const std::vector<std::string> names(81);
  const std::vector<float> values(81, 0.5f);
  an::Set_Annealing_State(81, bcond, limits, names, values, vs);
  EXPECT_EQ(an::Err_Annealing_Mess,
            " => Too many parameters! Simulated Anneling module limited to   80 parameters");
  EXPECT_EQ(vs.npar, 3);
  EXPECT_EQ(vs.par_name[0], "          X_Pb1");

  an::Annealing_MultiState mvs;
  an::Init_Err_Annealing();
  // 31 configurations are one above the 30 allowed; 2 parameters are acceptable, so the error
  // comes from the configuration count.
  an::Set_Annealing_MultiState(2, 31, bcond, limits, names, values, mvs);
  EXPECT_TRUE(an::Err_Annealing);
  EXPECT_EQ(mvs.nconf, 0);
  an::Init_Err_Annealing();
  const std::vector<int32_t> codes{1, 0};
  // The optional codes go straight into mvs.code, where the 0 fixes the second parameter. Start
  // values and steps are looked up in the third configuration, to show that they reach the last
  // one too.
  an::Set_Annealing_MultiState(2, 3, bcond, limits, names, values, mvs, codes);
  ASSERT_FALSE(an::Err_Annealing);
  EXPECT_EQ(mvs.nconf, 3);
  EXPECT_EQ(mvs.code[1], 0);
  EXPECT_EQ(mvs.value[2][1], 0.5f);
  EXPECT_EQ(mvs.step[2][0], 0.1f);
}

TEST(AnnealingConditions, BoundaryRuleClampsOrWrapsOnce) {
  // Code 1 wraps by one range, 1.3 - 1 = 0.3 and -0.2 + 1 = 0.8; code 0 clamps to the nearer
  // limit.
  std::vector<float> v{1.3f, -0.2f, 1.3f, -0.2f, 2.7f, 0.5f};
  const std::vector<float> low(6, 0.0f), high(6, 1.0f);
  const std::vector<int32_t> bcond{1, 1, 0, 0, 1, 0};
  an::Apply_Boundary_Conditions(5, v, low, high, bcond);
  EXPECT_NEAR(v[0], 0.3f, 1e-6f);
  EXPECT_NEAR(v[1], 0.8f, 1e-6f);
  EXPECT_EQ(v[2], 1.0f);
  EXPECT_EQ(v[3], 0.0f);
  EXPECT_NEAR(v[4], 1.7f, 1e-6f);  // moved by one range only
  EXPECT_EQ(v[5], 0.5f);           // beyond n
}

TEST(AnnealingConditions, SeedZeroReadsTheClockOtherSeedsRepeat) {
  const std::array<int32_t, 1> fixed{17};
  an::Init_Random_Seed(fixed);
  const float first = vdl::random::Random_Uniform();
  an::Init_Random_Seed(fixed);
  EXPECT_EQ(vdl::random::Random_Uniform(), first);

  // Static, so that the lambda can count its calls without capturing.
  static int calls = 0;
  an::Clock_Seed = [] {
    ++calls;
    return int64_t{17};
  };
  const std::array<int32_t, 1> clock{0};
  an::Init_Random_Seed(clock);
  // Clock_Seed outlives the test; left set, it would give later seeds of 0 the value 17 instead of
  // the time.
  an::Clock_Seed = nullptr;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(vdl::random::Random_Uniform(), first);  // clock 17 gives the pair (17, 0)
}

TEST(AnnealingConditions, Listings) {
  an::Annealing_Conditions c = Read(Block + "COSTNAM  R(F2)\nSEEDVAL 3\n");
  const auto lines = fixture::Capture([&](int unit) { an::Write_Annealing_Conditions(unit, c); });
  const std::vector<std::string> expected{
      "",
      "     ====================================",
      "     =  SIMULATED ANNEALING CONDITIONS  =",
      "     ====================================",
      "",
      " =>               Cost Function name: R(F2)",
      " =>              Initial Temperature:    3.000",
      " =>                 Annealing Factor:    0.850",
      " =>   Maximum number of Temperatures:   40",
      " => Corana's variable step algorithm  ",
      " =>  Number of Montecarlo cycles/Temp:   20",
      " =>   Number of thermalization cycles:    5",
      " => Conventional SAnn single configuration ",
      " =>   Cost threshold for good configs:    0.000",
      " =>     Initial Seed selected by user:        3",
      " =>    Initial random configuration ",
  };
  EXPECT_EQ(lines, expected);

  const an::Annealing_State vs = Three_Parameters();
  const auto state = fixture::Capture(
      [&](int unit) { an::Write_Annealing_State(unit, vs, "INITIAL STATE"); });
  ASSERT_EQ(state.size(), 9u);
  EXPECT_EQ(state[2], "     => SIMULATED ANNEALING STATE VECTOR: INITIAL STATE");
  // The name is cut to eight characters; then follow the value, both limits, the boundary code,
  // the step and the variation code.
  EXPECT_EQ(state[6],
            "     1   X_Pb1        0.25000     0.00000     1.00000      0     0.10000      1     0.25000");
  // The code prints as 1 despite the empty range: the entry check that sets it to 0 has not run on
  // this state.
  EXPECT_EQ(state[8],
            "     3   A_very_l     3.00000     3.00000     3.00000      0     0.00000      1     3.00000");

  an::Annealing_MultiState mvs;
  const std::vector<int32_t> bcond{0};
  const std::vector<std::array<float, 3>> limits{{0.0f, 1.0f, 0.1f}};
  const std::vector<std::string> names{"Occ_O1"};
  const std::vector<float> values{0.5f};
  an::Set_Annealing_MultiState(1, 2, bcond, limits, names, values, mvs);
  mvs.cost = {1.5f, 2.25f};
  const auto multi = fixture::Capture(
      [&](int unit) { an::Write_Annealing_MultiState(unit, mvs, "FINAL", true); });
  ASSERT_EQ(multi.size(), 11u);
  EXPECT_EQ(
      multi[5],
      "   Num           Name     Low_lim    High_Lim  BCond Code    BestConf      Value&Step Conf# 1      "
      "Value&Step Conf# 2");
  // One best value, then a pair of value and step for each configuration; the heading grows the
  // same way.
  EXPECT_EQ(
      multi[6],
      "     1   Occ_O1           0.00000     1.00000     0     1     0.50000     0.50000     0.10000     0.50000  "
      "   0.10000");
  EXPECT_EQ(multi[8], "  ==> Cost Function values of the different configurations");
  EXPECT_EQ(multi[10], "      Cost# 1:    1.5000      Cost# 2:    2.2500");
}

}  // namespace
