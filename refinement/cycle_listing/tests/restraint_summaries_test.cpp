// The restraint blocks of the cycle listing: a linear restraint of ten
// terms keeps its whole equation line, and what cannot be formed (a zero
// sigma, Chi2, S2 or count) prints as asterisks, never inf or NaN.
#include "qd/cycle_listing/restraint_summaries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qd/agreement/testing/units.hpp"
#include "qd/run_state/run_state.hpp"

namespace cl = qd::cycle_listing;

namespace {

// Matches a fragment at any position in a line, so the callers' expected strings must carry their
// own blanks to check field widths.
bool Any(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

TEST(RestraintSummaries, LongEquationsAndMarkedValues) {
  fixture::Small_Run(12);
  // Parameter 11, the only one the second equation uses, keeps this zero, so that equation prints
  // 1.00000* 0.00000.
  for (int32_t k = 1; k <= 12; ++k) qd::Arr.VALX(k) = qd::Arr.DVX(k) = 0.0f;
  qd::Pcr = qd::Pcr_Control{};
  qd::Pcr.NLIN = 2;
  // Both entries exist before a reference is taken; growing the list afterwards could leave the
  // reference to the first one dangling.
  qd::Pcr.Lin_Restraints.assign(2, {});
  qd::Lin_Restraint& ten = qd::Pcr.Lin_Restraints[0];
  ten.Restr_Name = "TEN";
  ten.Restr_Ncoef = 10;
  ten.Restr_Value = 1.0f;
  ten.Restr_Current = 0.5f;
  ten.Restr_Sigma = 0.0f;
  for (int32_t t = 0; t < 10; ++t) {
    ten.Restr_Coef[static_cast<std::size_t>(t)] = -12.5f;
    ten.Restr_Par[static_cast<std::size_t>(t)] = t + 1;
    // Printed with five decimals, -123.25000 fills its field of 10 exactly, so the terms are
    // tested at full width.
    qd::Arr.VALX(t + 1) = -123.25f;
  }
  qd::Lin_Restraint& one = qd::Pcr.Lin_Restraints[1];
  one.Restr_Ncoef = 1;
  one.Restr_Coef[0] = 1.0f;
  one.Restr_Par[0] = 11;
  one.Restr_Sigma = 0.5f;
  qd::Phase(1) = qd::Phase_Control{};
  qd::Phase(1).Dis = 1;
  qd::Phase(1).Dist_Restraints.assign(1, {});
  qd::Phase(1).Dist_Restraints[0].At1 = "S";
  qd::Phase(1).Dist_Restraints[0].At2 = "O1";
  // These results are global, so whatever an earlier test left is cleared before the phase block
  // is written.
  cl::Restraints = cl::Restraint_Results{};
  fixture::Scratch_Units units{7, 8};
  cl::Write_Linear_Restraints(true, true, 0.0f);
  cl::Write_Phase_Restraints(1, true, false, 0.0f);
  const std::vector<std::string> out = units.Lines(7);
  const std::string head = "    - Equation# 1 -> ";
  std::string eq;
  for (const std::string& l : out)
    if (l.rfind(head, 0) == 0) eq = l;
  // Stops here when no line starts with the head, since the substr below would get a
  // wrapped-around start on an empty string and throw.
  ASSERT_FALSE(eq.empty());
  // Ten terms of 22 characters, the closing " = " value "        Obs:" value.
  EXPECT_EQ(eq.size(), head.size() + 10 * 22 - 1 + 35);
  // A term is 10 + 1 + 10 + 1 characters; the extra leading blank is the one closing the head, so
  // this matches the first term.
  EXPECT_NE(eq.find("  -12.50000*-123.25000+"), std::string::npos);
  EXPECT_EQ(eq.substr(eq.size() - 35), " =    0.50000        Obs:   1.00000");
  EXPECT_TRUE(Any(out, "    - Equation# 2 ->    1.00000*   0.00000 =    0.00000        Obs:   0.00000"));
  // A zero sigma, Chi2, S2 and count.
  EXPECT_TRUE(Any(out, "    Indentifier: TEN              1.00000   0.50000************"));
  EXPECT_TRUE(Any(out, "         Sum{W(Vobs-Vcal)**2}/  2 =************     LR/S2 =************"));
  EXPECT_TRUE(Any(out, "):          0.00000   0.00000************"));
  // The count prints as 0 even though the phase holds one distance restraint.
  EXPECT_TRUE(Any(out, "         Sum{W(Dobs-Dcal)**2}/  0 =************     SM/S2 =************"));
  EXPECT_TRUE(Any(out, "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  0}=**********"));
  // Scans the whole listing, so lines not matched above are covered too.
  for (const std::string& l : out) {
    EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
    EXPECT_EQ(l.find("Inf"), std::string::npos) << l;
  }
  qd::Deallocate_Refinement_Arrays();
}

}  // namespace
