// The form-factor section of the cycle listing: the run-away guard on the
// shifts, the positions the anisotropic section has moved, the atoms of a
// rigid-body phase it skips, and the lines of the models with a moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "qd/agreement/testing/units.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace cl = qd::cycle_listing;
namespace msg = vdl::messages;

namespace {

// Runs the form-factor section on its own, outside a full cycle, for a phase of two atoms of which
// the first carries the filled coefficients. SetUp builds the run state and resets the shared
// Listing marks and counter that outlive a test; Refine then ties an atom position to a parameter.
// Each test refines its positions first, opens the scratch units, calls the section and checks
// what moved, what was recorded and what was printed.
class Form_Factor_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::Small_Run(8);
    qd::Pcr = qd::Pcr_Control{};
    qd::Pcr.NPHASE = 1;
    qd::Pcr.NREFPAR = 8;
    qd::Pcr.R_an = 1.0f;
    qd::Phase(1) = qd::Phase_Control{};
    qd::Phase(1).Nat = 2;
    qd::Phase(1).Atom_Level = 3;
    for (int32_t a = 1; a <= 2; ++a) qd::Atom(a) = qd::Atom_Params{};
    qd::Atom(1).Atom_Label = "Ni1";
    qd::Atom(1).Atom_Type = "MULT";
    qd::Atom(1).N_t = 5;
    qd::Atom(2).Atom_Label = "O1";
    qd::Atom(2).Atom_Type = "O";
    qd::Atom(2).N_t = 0;
    // Each position gets its own value, exact in binary (position 19 holds 0.296875), so a listing
    // that reads the wrong position shows it.
    for (int32_t j = 13; j <= 64; ++j) qd::Atom_Value(1, j) = static_cast<float>(j) / 64.0f;
    cl::Listing.Marks = cl::New_Stored_Marks();
    cl::Listing.N_Out = 0;
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
  }
  void TearDown() override {
    msg::Set_Message_Sink(msg::Console_Sink);
    qd::Deallocate_Refinement_Arrays();
  }
  // The multiplier is 1 and R_an is 1, so an applied shift equals vx. Reusing k overwrites the
  // shift and variance of that parameter.
  static void Refine(int32_t a, int32_t j, int32_t k, float vx, float rjac) {
    qd::Atom_Param_No(a, j) = k;
    qd::Atom_Code(a, j) = 1.0f;
    qd::Arr.VX(k) = vx;
    qd::Arr.RJAC(k, k) = rjac;
  }
};

TEST_F(Form_Factor_Test, WildShiftsAreRefusedAndTheMomentIsListed) {
  Refine(1, 19, 1, 10.0f, 4.0f);        // exactly 10: applied
  // This literal rounds to the next float above 10, so the pair pins the limit as inclusive.
  Refine(1, 21, 2, 10.000001f, 0.25f);  // beyond: refused, recorded as not moved
  Refine(1, 33, 3, -0.5f, 0.01f);
  Refine(1, 14, 4, 0.5f, 0.01f);  // a beta, moved by the anisotropic section
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_Form_Factor_Section(1, true, true);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 19), 19.0f / 64.0f + 10.0f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 21), 21.0f / 64.0f);
  EXPECT_FLOAT_EQ(qd::Arr.VALX(2), 21.0f / 64.0f);
  // A variance of 0.25 would give a sigma of 0.5; a refused shift records zero instead.
  EXPECT_EQ(qd::Arr.SVALX(2), 0.0f);
  EXPECT_EQ(qd::Arr.DVX(2), 0.0f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 33), 33.0f / 64.0f - 0.5f);
  // A second move would give 0.71875 instead of 0.21875.
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 14), 14.0f / 64.0f);  // not moved a second time
  EXPECT_EQ(msg::Recorded_Lines().size(), 2u);
  std::vector<std::string> all;
  for (int unit : {7, 8}) {
    all.push_back("=== unit " + std::to_string(unit));
    for (const std::string& l : units.Lines(unit)) all.push_back(l);
  }
  fixture::Expect_Golden_Listing(all, std::string(QS_TEST_DATA) + "/form_factors.txt");
}

TEST_F(Form_Factor_Test, RigidBodyPhasesSkipAtomsWithoutFormFactors) {
  // Only Jbt 4 leaves the second atom alone; with -4 the same shift is applied, 1.0 + 0.25 = 1.25.
  for (int32_t jbt : {4, -4}) {
    qd::Phase(1).Jbt = jbt;
    Refine(2, 20, 1, 0.25f, 0.0f);
    qd::Atom_Value(2, 20) = 1.0f;
    fixture::Scratch_Units units{2, 7, 8};
    cl::Write_Form_Factor_Section(1, true, false);
    EXPECT_FLOAT_EQ(qd::Atom_Value(2, 20), jbt == 4 ? 1.0f : 1.25f) << jbt;
  }
}

}  // namespace
