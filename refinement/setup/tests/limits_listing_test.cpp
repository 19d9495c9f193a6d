// The listing of parameter limits and of the controls of a simulated
// annealing run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "records/records.hpp"
#include "run_state/arrays.hpp"
#include "run_state/run_state.hpp"
#include "setup/setup.hpp"

namespace {

using namespace qd;

TEST(LimitsListing, LimitsAndAnnealingControls) {
  Deallocate_Refinement_Arrays();
  Dim.MaxPOINT = 10;
  Dim.MaxREFLX = 10;
  Dim.MaxPARAM = 10;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr = Pcr_Control{};
  Pcr.NPHASE = 0;
  Pcr.NRELL = 1;
  Arr.ILI(1) = 3;
  Arr.VLIM1(3) = -1.0f;
  Arr.VLIM2(3) = 2.5f;
  Arr.DVX(1) = 0.1f;
  Arr.JPOUT(1) = 1;
  Pcr.ICRYG = 3;
  Pcr.T_ini = 5.0f;
  Pcr.Anneal = 0.9f;
  Pcr.Accept = 0.5f;
  Pcr.NumTemps = 60;
  Pcr.NCyclM = 300;
  Pcr.Num_Ref = 40;
  Pcr.NumThCyc = 10;
  Pcr.Nsolu = 3;
  Pcr.N_RI_Switch = 3;
  Pcr.RI_Switch[0] = 4;
  Pcr.RI_Switch[1] = 7;
  Pcr.RI_Switch[2] = 9;
  const std::vector<std::string> lines = setup_test::Listing_Of(setup::List_Limits_And_Search);
  const std::vector<std::string> expected = {
      "",
      " => The following parameter limits have been read:",
      "",
      "  -> Parameter no.:    3 Limits:    -1.0000    2.5000 Step for SA & BoundaryCond:     0.1000    1",
      "",
      "  => SIMULATED ANNELING PARAMETERS    ",
      "",
      "  => The Initial temperature for SA is    :  5.00000",
      "  => The annealing parameter        is    :    0.900",
      "  => The minimun accepted conf.(%)  is    :  0.50000",
      "  => The maximum number of temperatures is:       60",
      "  => The initial configuration is selected at random",
      "  => A number of     300 cycles/temperature will be performed on   40 observations",
      "  => A number of      10 thermalization cycles will be performed before taking averages",
      "     The best   3 solutions will be printed",
      " => Coefficients allowed to switch Real/Imaginary:   4   7   9",
      "     The scale factor is fixed (or in the parameter set)",
      "     The Corana Algorithm is selected (variable steps)"};
  EXPECT_EQ(lines, expected);
  Deallocate_Refinement_Arrays();
}

}  // namespace
