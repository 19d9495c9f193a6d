// The propagation vectors of a phase: one shift per cycle however many
// patterns the phase has, the vectors the listing leaves out (the second
// half of a list holding K and -K, equivalent to their opposites), and the
// summary that shows them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qd/agreement/testing/units.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace cl = qd::cycle_listing;

namespace {

int Count(const std::vector<std::string>& lines, const std::string& start) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

TEST(PropagationVectors, ShiftedOncePerCycleAndListed) {
  struct Case {
    int32_t nvk, flag1, flag2, jbt, listed;
  };
  const Case cases[] = {{2, 1, 1, 1, 1}, {1, 1, 0, 1, 0}, {2, 0, 0, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nvk * 100 + c.flag1 * 10 + c.jbt);
    fixture::Small_Run(4);
    qd::Dim.NPATT = 2;
    qd::Pcr = qd::Pcr_Control{};
    qd::Pcr.JCIL = 1;
    qd::Phase(1) = qd::Phase_Control{};
    qd::Phase(1).Nvk = c.nvk;
    qd::Phase(1).Jbt = c.jbt;
    qd::setup::Kvec_Equiv_Minus = {};
    qd::setup::Kvec_Equiv_Minus[0][0] = c.flag1;
    qd::setup::Kvec_Equiv_Minus[0][1] = c.flag2;
    for (int32_t m = 1; m <= 2; ++m) {
      qd::Pcr_Pat(m) = qd::Pcr_Pattern{};
      qd::Phase_Pat(1, m) = qd::Phase_Pattern{};
      qd::Phase_Pat(1, m).Contrib = 1;
    }
    qd::Phase(1).Prop_Vectors[0] = {0.5f, 0.5f, 0.5f};
    qd::Phase(1).Prop_Vector_Param_No[0][2] = 1;
    qd::Phase(1).Prop_Vector_Codes[0][2] = 0.5f;
    qd::Arr.VX(1) = 0.02f;
    qd::Arr.RJAC(1, 1) = 1.0e-6f;
    cl::Stored_Marks marks = cl::New_Stored_Marks();
    int32_t n_out = 0;
    fixture::Scratch_Units units{2, 7, 8};
    for (int32_t m = 1; m <= 2; ++m) {
      cl::Shift_Propagation_Vectors(m, 1, n_out, marks);
      cl::Write_Vector_Listing(1);
      cl::Write_Vector_Summary(1);
    }
    // 0.5 + R_pr c VX, once.
    EXPECT_FLOAT_EQ(qd::Phase(1).Prop_Vectors[0][2], 0.51f);
    const std::vector<std::string> out = units.Lines(7), sum = units.Lines(8), rec = units.Lines(2);
    EXPECT_EQ(Count(out, " => Propagation Vector"), 2 * c.listed);
    EXPECT_EQ(Count(sum, " => Propagation vectors [K]:"), 2);
    EXPECT_EQ(Count(rec, "VECK"), 2 * c.nvk);
    if (c.listed > 0) {
      const std::string line = out[out.size() - static_cast<std::size_t>(c.listed)];
      const std::string want = c.jbt == 5 ? "" : " -> K equivalent to -K";
      EXPECT_EQ(line.substr(0, 58), " => Propagation Vector  1 [K]=  0.5000  0.0000  0.0000   0");
      // The text in its field of 50 after the three triples.
      ASSERT_EQ(line.size(), 22u + 3u + 5u + 75u + 50u);
      EXPECT_EQ(line.substr(105, want.size()), want);
      EXPECT_EQ(line.find_first_not_of(' ', 105 + want.size()), std::string::npos);
    }
    EXPECT_EQ(rec.front(), "VECK 1   0.50000   0.50000   0.51000");
    // The value's standard deviation: |c| sqrt(RJAC), the value moving by c
    // times the parameter.
    EXPECT_EQ(rec[1], "SIGM    0.00000   0.00000   0.00050");
    qd::Deallocate_Refinement_Arrays();
  }
}

}  // namespace
