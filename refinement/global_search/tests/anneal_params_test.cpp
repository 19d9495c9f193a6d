// The places of the annealing parameters, the shift routine with its undo,
// the domain-population move and the initial configurations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qd/global_search/anneal_params.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/random/uniform.hpp"

namespace {

using namespace qd;
namespace gs = qd::global_search;

// Phase 2 of pattern 1 with three atoms after the one atom of phase 1;
// limits lines as given (parameter, lo, hi, step flag).
struct Line {
  int32_t p;
  float lo, hi;
  // Set_Up stores this in VX as 1 or 0; the tests set it on the lines of parameters 7 and 8, which
  // Domains refines.
  bool domain = false;
};

// Must come first in a test, since it starts a fresh state and would drop what Refine or Domains
// had set. The sizes in Dim go in before the arrays are allocated. ILI and VX are indexed by
// limits line, but VLIM1, VLIM2 and NAMPAR by parameter number.
void Set_Up(const std::vector<Line>& lines) {
  Fresh_Run_State();
  Dim.MaxPOINT = 100;
  Dim.MaxREFLX = 10;
  Dim.MaxPARAM = 20;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr.NPHASE = 2;
  Phase(1).Nat = 1;
  Phase(2).Nat = 3;
  Pcr.NRELL = static_cast<int32_t>(lines.size());
  for (int32_t i = 1; i <= Pcr.NRELL; ++i) {
    const Line& l = lines[static_cast<std::size_t>(i - 1)];
    Arr.ILI(i) = l.p;
    Arr.VX(i) = l.domain ? 1.0f : 0.0f;
    // A number outside 1..20 stays in ILI for the place search to refuse, but it must not index
    // the arrays held per parameter.
    if (l.p < 1 || l.p > Dim.MaxPARAM) continue;
    Arr.VLIM1(l.p) = l.lo;
    Arr.VLIM2(l.p) = l.hi;
    Arr.NAMPAR(l.p) = "Par" + std::to_string(l.p);
  }
}

// Atoms are numbered through all phases, so after Set_Up atom 1 belongs to phase 1 and atoms 2 to
// 4 to phase 2.
void Refine(int32_t a, int32_t k, int32_t p, float m, float v) {
  Atom_Param_No(a, k) = p;
  Atom_Code(a, k) = m;
  Atom_Value(a, k) = v;
}

// Three domains, populations 0.5, 0.3 and the dependent 0.2; domains 1 and 2
// refined as parameters 7 and 8.
void Domains() {
  // Ties phase 2 to the first domain set. The third domain gets no parameter number, which leaves
  // it as the dependent one.
  Phase(2).Dom_Set = 1;
  Magnetic_Domain_Set& d = MagDom(1);
  d.N_Dom = 3;
  d.Dom_Pop[0][0] = 0.5f;
  d.Dom_Pop[1][0] = 0.3f;
  d.Dom_Pop[2][0] = 0.2f;
  d.Dom_Pop_Param[0][0] = 7;
  d.Dom_Pop_Param[1][0] = 8;
  d.Dom_Pop_Code[0][0] = 1.0f;
  d.Dom_Pop_Code[1][0] = 1.0f;
}

TEST(AnnealPlaces, EachParameterFindsItsPlacesInStoreOrder) {
  Set_Up({{3, 0, 1}, {5, 0, 2}, {7, 0, 1, true}});
  Refine(1, 1, 3, 1.0f, 0.9f);  // phase 1's atom: not a place of phase 2
  Refine(2, 2, 3, 1.0f, 0.1f);
  Refine(4, 2, 3, -1.0f, 0.6f);
  Phase_Param_No(2, 1, 1) = 5;
  Phase_Code(2, 1, 1) = 1.0f;
  Phase_Param_No(2, 12, 1) = 5;
  Phase_Code(2, 12, 1) = 0.5f;
  Domains();
  std::string err;
  ASSERT_TRUE(gs::Build_SA_Place_Lists(1, 2, 1, 3, err)) << err;
  const auto& ps = gs::SA_Places.Params;
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(ps[0].Kind, gs::Place_Kind::Atom);
  // The sign of Count separates atom places from the rest: two atoms give 2, two phase parameters
  // -2, one domain -1. A loop over Places therefore needs the absolute value.
  EXPECT_EQ(ps[0].Count, 2);
  EXPECT_EQ(ps[0].Places[0].Index, 2);
  EXPECT_EQ(ps[0].Places[1].Index, 4);
  EXPECT_EQ(ps[1].Kind, gs::Place_Kind::Phase);
  EXPECT_EQ(ps[1].Count, -2);
  EXPECT_EQ(ps[1].Places[1].Slot, 12);
  EXPECT_EQ(ps[2].Kind, gs::Place_Kind::Domain);
  EXPECT_EQ(ps[2].Count, -1);
}

TEST(AnnealPlaces, ParametersWithoutPlacesOrBeyondTheStoreAreRefused) {
  struct Case {
    int32_t p;
    std::string says;
  };
  for (const Case& c :
       std::vector<Case>{{9, "has no place in phase 2"}, {0, "outside 1..20"}, {21, "outside"}}) {
    Set_Up({{3, 0, 1}, {c.p, 0, 1}});
    Refine(2, 1, 3, 1.0f, 0.0f);
    std::string err;
    EXPECT_FALSE(gs::Build_SA_Place_Lists(1, 2, 1, 2, err));
    EXPECT_NE(err.find("Limits line 2"), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // More phase-parameter places than the store holds.
  Set_Up({{4, 0, 1}});
  // One parameter in every slot up to one past the limit, so only the size of the store can cause
  // the refusal.
  for (int32_t k = 1; k <= gs::Max_Other_Places + 1; ++k) Phase_Param_No(2, k, 1) = 4;
  std::string err;
  EXPECT_FALSE(gs::Build_SA_Place_Lists(1, 2, 1, 1, err));
  EXPECT_NE(err.find("Too many places"), std::string::npos) << err;
}

TEST(AnnealShift, AMoveAddsTheMultipliedShiftEverywhereAndItsUndoRestores) {
  Set_Up({{3, 0, 1}, {5, 0, 2}});
  Refine(2, 2, 3, 1.0f, 0.1f);
  Refine(4, 2, 3, -1.0f, 0.6f);
  Phase_Param_No(2, 12, 1) = 5;
  Phase_Code(2, 12, 1) = 0.5f;
  Phase_Value(2, 12, 1) = 1.0f;
  std::string err;
  ASSERT_TRUE(gs::Build_SA_Place_Lists(1, 2, 1, 2, err)) << err;
  // Starts true so that the check below proves the call itself clears it.
  bool reduced = true;
  float d = 0.25f;
  gs::Apply_SA_Shift(1, d, reduced);
  EXPECT_FALSE(reduced);
  // Both places end at 0.35 from opposite sides: 0.1 + 1 * 0.25 and 0.6 - 1 * 0.25.
  EXPECT_FLOAT_EQ(Atom_Value(2, 2), 0.35f);
  EXPECT_FLOAT_EQ(Atom_Value(4, 2), 0.35f);
  d = -d;
  // The undo is the same call with the shift negated and the last argument true.
  gs::Apply_SA_Shift(1, d, reduced, true);
  EXPECT_FLOAT_EQ(Atom_Value(2, 2), 0.1f);
  EXPECT_FLOAT_EQ(Atom_Value(4, 2), 0.6f);
  d = 0.4f;
  gs::Apply_SA_Shift(2, d, reduced);
  // Multiplier 0.5 halves the shift: 1.0 + 0.5 * 0.4 = 1.2.
  EXPECT_FLOAT_EQ(Phase_Value(2, 12, 1), 1.2f);
}

TEST(AnnealShift, ADomainMoveIsHalvedUntilTheDependentPopulationFits) {
  struct Case {
    float dep, d, applied;
    bool reduced;
  };
  // The dependent population must stay within 0..1, ends included: 0.2 - 0.2 = 0 is accepted. For
  // -0.9 it would reach 1.1, so one halving gives -0.45 and 0.65. From 1.5 no halving helps, and
  // the shift becomes 0.
  const std::vector<Case> cases = {
      {0.2f, 0.1f, 0.1f, false},  // fits as it is
      {0.2f, 0.8f, 0.2f, true},   // 0.8 -> 0.4 -> 0.2
      {0.2f, -0.9f, -0.45f, true},
      {1.5f, 0.1f, 0.0f, true},  // the dependent population is already outside
  };
  for (const Case& c : cases) {
    Set_Up({{7, 0, 1, true}});
    Domains();
    MagDom(1).Dom_Pop[2][0] = c.dep;
    std::string err;
    ASSERT_TRUE(gs::Build_SA_Place_Lists(1, 2, 1, 1, err)) << err;
    float d = c.d;
    bool reduced = false;
    gs::Apply_SA_Shift(1, d, reduced);
    EXPECT_FLOAT_EQ(d, c.applied) << c.d;
    EXPECT_EQ(reduced, c.reduced) << c.d;
    EXPECT_FLOAT_EQ(MagDom(1).Dom_Pop[0][0], 0.5f + c.applied);
    EXPECT_FLOAT_EQ(MagDom(1).Dom_Pop[2][0], c.dep - c.applied);
    // The call has overwritten d with the shift really applied, so the undo negates d and not c.d;
    // after a halving, c.d would take back too much.
    d = -d;
    gs::Apply_SA_Shift(1, d, reduced, true);
    EXPECT_FLOAT_EQ(MagDom(1).Dom_Pop[0][0], 0.5f);
    EXPECT_FLOAT_EQ(MagDom(1).Dom_Pop[2][0], c.dep);
  }
}

TEST(AnnealStart, TheControlFileStartReadsTheFirstPlace) {
  Set_Up({{3, 0, 1}, {5, 0, 2}});
  // The multiplier plays no part in reading the start: X is the stored 0.3, not 0.3 / 2.
  Refine(2, 2, 3, 2.0f, 0.3f);
  Refine(3, 3, 5, 1.0f, 0.7f);
  Pcr.InitConf = 1;
  std::string err;
  ASSERT_TRUE(gs::Build_SA_Place_Lists(1, 2, 1, 2, err)) << err;
  std::vector<float> x;
  gs::Initial_SA_Configuration(2, x);
  EXPECT_EQ(x, (std::vector<float>{0.3f, 0.7f}));
  EXPECT_FLOAT_EQ(Atom_Value(2, 2), 0.3f);
}

TEST(AnnealStart, ARandomStartDrawsInsideTheLimitsAndMovesEveryPlaceByItsMultiplier) {
  // InitConf is not set here, so the fresh state's value selects the random start.
  Set_Up({{3, 0.25f, 0.5f}, {7, 0, 1, true}, {8, 0, 1, true}});
  Refine(2, 2, 3, 2.0f, 0.3f);  // first place with multiplier 2
  Refine(4, 2, 3, -1.0f, 0.6f);
  Domains();
  std::string err;
  ASSERT_TRUE(gs::Build_SA_Place_Lists(1, 2, 1, 3, err)) << err;
  // The same seeds are set again after the call, so the test can replay the draws and compute the
  // expected values itself.
  vdl::random::Set_Random_Seeds(5, 6);
  std::vector<float> x;
  gs::Initial_SA_Configuration(3, x);
  // Draws: domain 7, domain 8, the dependent one, then parameter 3.
  vdl::random::Set_Random_Seeds(5, 6);
  // The declarators are evaluated from left to right, so u7 is drawn before u8; the order has to
  // match that of the call.
  const float u7 = vdl::random::Random_Uniform(), u8 = vdl::random::Random_Uniform();
  const float ud = vdl::random::Random_Uniform(), u3 = vdl::random::Random_Uniform();
  // Dividing by the sum makes the three populations add to 1: draws 0.5, 0.3 and 0.8 would give
  // 0.3125, 0.1875 and 0.5.
  const float sum = u7 + u8 + ud;
  const float x3 = 0.25f + u3 * 0.25f;
  // X keeps the order of the limits lines, although parameter 3 is drawn last.
  EXPECT_FLOAT_EQ(x[0], x3);
  // The change is measured from the first place's old value, 0.3. With x3 = 0.4 this atom would go
  // to 0.3 + 2 * 0.1 = 0.5 and atom 4 to 0.6 - 0.1 = 0.5.
  EXPECT_FLOAT_EQ(Atom_Value(2, 2), 0.3f + 2.0f * (x3 - 0.3f));
  EXPECT_FLOAT_EQ(Atom_Value(4, 2), 0.6f - (x3 - 0.3f));
  EXPECT_FLOAT_EQ(x[1], u7 / sum);
  EXPECT_FLOAT_EQ(x[2], u8 / sum);
  EXPECT_FLOAT_EQ(MagDom(1).Dom_Pop[0][0], u7 / sum);
  EXPECT_FLOAT_EQ(MagDom(1).Dom_Pop[1][0], u8 / sum);
  EXPECT_FLOAT_EQ(MagDom(1).Dom_Pop[2][0], ud / sum);
}

}  // namespace
