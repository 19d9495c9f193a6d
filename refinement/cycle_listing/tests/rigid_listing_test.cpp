// The internal parameters of the atoms of a rigid-body phase in the cycle
// listing: shifted with the relaxation factor of displacement parameters,
// listed as stored for an atom given in radians and in degrees (the angles
// by the kind of its internal coordinates, the origin by the layer
// factors) for one given in degrees, in the listing and the summary.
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

TEST(Rigid_Listing, InternalParametersInRadiansAndDegrees) {
  fixture::Small_Run(4);
  qd::Pcr = qd::Pcr_Control{};
  qd::Pcr.NPHASE = 1;
  qd::Pcr.NREFPAR = 4;
  qd::Pcr.R_an = 0.5f;
  qd::Pcr.R_at = 1.0f;
  qd::Pcr_Pat(1).Pattern_Flag = 1;
  qd::Phase(1) = qd::Phase_Control{};
  qd::Phase(1).Nat = 2;
  qd::Phase(1).Jbt = 4;
  qd::Phase(1).Atom_Level = 1;
  cl::Listing.Marks = cl::New_Stored_Marks();
  cl::Listing.N_Out = 0;
  cl::Listing.Factors = {2.0f, 3.0f, 4.0f, 1.0f, 1.0f};
  qd::console::Start_Console(msg::Recording_Sink);
  msg::Start_Recording();
  const char* labels[2] = {"C1", "C2"};
  for (int32_t a = 1; a <= 2; ++a) {
    qd::Atom(a) = qd::Atom_Params{};
    qd::Atom(a).Atom_Label = labels[a - 1];
    for (int32_t k = 9; k <= 15; ++k) qd::Atom_Value(a, k) = 0.1f * static_cast<float>(k - 8);
  }
  qd::Atom(2).Vek = 1;  // given in degrees
  qd::Atom(2).Mag = 2;  // cylindrical: phi11 is no angle
  const auto refine = [](int32_t a, int32_t k, int32_t n, float vx, float rjac) {
    qd::Atom_Param_No(a, k) = n;
    qd::Atom_Code(a, k) = 1.0f;
    qd::Arr.VX(n) = vx;
    qd::Arr.RJAC(n, n) = rjac;
  };
  refine(1, 9, 1, 0.02f, 1.0e-4f);
  refine(1, 13, 2, -0.004f, 4.0e-6f);
  refine(2, 10, 3, 0.01f, 2.5e-5f);
  refine(2, 15, 4, -0.03f, 9.0e-4f);
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_ADP_Rigid_Section(1, true, true);
  // Half the increment: the relaxation factor of displacement parameters.
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 9), 0.11f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 15), 0.685f);
  std::vector<std::string> all;
  for (int unit : {7, 8}) {
    all.push_back("=== unit " + std::to_string(unit));
    for (const std::string& l : units.Lines(unit)) all.push_back(l);
  }
  fixture::Expect_Golden_Listing(all, std::string(QS_TEST_DATA) + "/rigid_internal.txt");
  msg::Set_Message_Sink(msg::Console_Sink);
  qd::Deallocate_Refinement_Arrays();
}

}  // namespace
