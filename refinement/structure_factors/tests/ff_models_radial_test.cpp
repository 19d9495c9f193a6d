// Radial integrals of the magnetic form-factor models against scipy
// quadratures of hydrogen-like, Slater and sp cross densities and against
// periodictable's tabulated <jL>, their derivatives against central
// differences, and the model data the models read.
#include "qd/structure_factors/ff_models.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ff_species.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "run_arrays.hpp"
#include "vdl/threads/pool.hpp"

namespace {

using namespace qd;
using namespace qd::structure_factors;

// One fixture line split into words. The parameters stay text, so that a test can convert them to
// the type it needs and also print them unchanged in its failure messages.
struct Radial_Case {
  std::string kind;                 // hyd, sla, sp, tab
  std::vector<std::string> params;  // the words before the values
  std::vector<double> values;
};

// The fixture's records; np is the number of leading parameters per kind.
std::vector<Radial_Case> Read_Cases(const std::string& kind) {
  // The counts follow the tests' parameter lists: n, l, z, q for hyd; n, Zs, Zp, q for sp; p,
  // zeta, q for sla; ion and s2 for tab. A count that is too small would turn a parameter into the
  // first expected value.
  const int np = kind == "hyd" || kind == "sp" ? 4 : kind == "sla" ? 3 : 2;
  // A file that does not open gives an empty vector, which the case counts asserted by the tests
  // then report.
  std::ifstream in(QS_TEST_DATA "/radial_integrals.txt");
  std::vector<Radial_Case> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    Radial_Case c;
    is >> c.kind;
    // A blank line leaves c.kind empty and is passed over here with the lines of other kinds.
    if (c.kind != kind) continue;
    c.params.resize(static_cast<std::size_t>(np));
    for (auto& p : c.params) is >> p;
    // Values run to the end of the line, so their number tells a test how many orders there are.
    // They are read as words because stream extraction into a double need not accept "nan"; such
    // an entry marks an order without a reference value.
    for (std::string w; is >> w;) c.values.push_back(w == "nan" ? NAN : std::stod(w));
    out.push_back(c);
  }
  return out;
}

struct Stopped : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Texts in the order they were given. A test that provokes several stops clears this before each
// one, so that one entry means one message for that stop.
std::vector<std::string> Messages;
void Record_Message(std::string_view t) { Messages.emplace_back(t); }
// The exception takes control from the failing integral straight back to the test, which can then
// look at the outputs and at Messages.
void Throw_Stop(int) { throw Stopped("stop"); }

// The two hooks are shared by the whole test program. TearDown therefore restores the run's own
// functions for tests that do not use this fixture.
class Radial_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Print_Message = Record_Message;
    Stop_Run = Throw_Stop;
    Messages.clear();
  }
  void TearDown() override {
    Print_Message = Print_Message_Run;
    Stop_Run = Stop_Process;
  }
};

// dJ against central differences of J in the radial parameter x.
void Check_Derivative(const std::string& what, float x, std::size_t orders,
                      const std::function<void(float, std::span<float>, std::span<float>)>& f) {
  // The derivatives at the two shifted points go to scratch and are not used; element i of each
  // array belongs to order 2i.
  std::array<float, 4> j{}, dj{}, jp{}, jm{}, scratch{};
  f(x, j, dj);
  // The step is relative to x: for x = 3 it is 0.006, so a rounding error of 6e-8 in J changes the
  // quotient by about 5e-6, far below the tolerance of 2e-3.
  const float h = 2.0e-3f * x;
  f(x + h, jp, scratch);
  f(x - h, jm, scratch);
  for (std::size_t i = 0; i < orders; ++i) {
    const float num = (jp[i] - jm[i]) / (2.0f * h);
    // The tolerance is absolute up to a slope of 1 and relative above it: a slope of 5 may differ
    // by 0.01.
    EXPECT_NEAR(dj[i], num, 2.0e-3f * std::max(1.0f, std::abs(num))) << what << " order " << 2 * i;
  }
}

TEST_F(Radial_Test, HydrogenLikeAgainstQuadrature) {
  const auto cases = Read_Cases("hyd");
  ASSERT_EQ(cases.size(), 60u);
  for (const auto& c : cases) {
    const int32_t n = std::stoi(c.params[0]), l = std::stoi(c.params[1]);
    const float z = std::stof(c.params[2]), q = std::stof(c.params[3]);
    const std::string what = "n " + c.params[0] + " l " + c.params[1] + " q " + c.params[3];
    std::array<float, 4> j{}, dj{};
    // The product of two functions of angular momentum l has even orders up to 2l, hence l + 1
    // values: l = 2 gives orders 0, 2 and 4.
    Calc_Hydrogen_Radial_Integrals(n, l, 2 * l, z, q, j, dj);
    ASSERT_EQ(c.values.size(), static_cast<std::size_t>(l + 1)) << what;
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_NEAR(j[i], c.values[i], 1.0e-5) << what << " order " << 2 * i;
    for (std::size_t i = c.values.size(); i < j.size(); ++i) EXPECT_EQ(j[i], 0.0f) << what;
    // At q = 0 the order 0 integral is the norm of the radial density, which does not depend on
    // the charge, so its derivative vanishes.
    if (q == 0.0f) {
      EXPECT_NEAR(dj[0], 0.0f, 1.0e-5f) << what;
    }
    Check_Derivative(what, z, c.values.size(), [&](float x, std::span<float> a, std::span<float> b) {
      Calc_Hydrogen_Radial_Integrals(n, l, 2 * l, x, q, a, b);
    });
  }
}

// Powers 6 and 7 need (2p + 2)! beyond 12!, which the integer factorial
// cannot hold.
TEST_F(Radial_Test, SlaterAgainstQuadrature) {
  const auto cases = Read_Cases("sla");
  ASSERT_EQ(cases.size(), 36u);
  for (const auto& c : cases) {
    const int32_t p = std::stoi(c.params[0]);
    const float zeta = std::stof(c.params[1]), q = std::stof(c.params[2]);
    const std::string what = "p " + c.params[0] + " q " + c.params[2];
    // The highest order comes from the number of values on the line: three values give 2 * (3 - 1)
    // = 4.
    const auto lmax = static_cast<int32_t>(2 * (c.values.size() - 1));
    std::array<float, 4> j{}, dj{};
    Calc_Slater_Radial_Integrals(p, lmax, zeta, q, j, dj);
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_NEAR(j[i], c.values[i], 1.0e-5) << what << " order " << 2 * i;
    // Both variants must agree bit for bit, so the arrays are compared exactly. They start at zero
    // here, which hides any difference in the elements past lmax; the next test covers those.
    std::array<float, 4> jf{}, djf{};
    Calc_Slater_Radial_Integrals_Full(p, lmax, zeta, q, jf, djf);
    EXPECT_EQ(jf, j) << what;
    EXPECT_EQ(djf, dj) << what;
    Check_Derivative(what, zeta, c.values.size(), [&](float x, std::span<float> a, std::span<float> b) {
      Calc_Slater_Radial_Integrals(p, lmax, x, q, a, b);
    });
  }
}

TEST_F(Radial_Test, SlaterZeroesItsFirstThreeElementsOrAll) {
  // Five elements preset to 7 show which ones a call writes.
  std::array<float, 5> j{}, dj{};
  j.fill(7.0f);
  dj.fill(7.0f);
  // A highest order of -2 lies below order 0, so no integral is formed and just the zeroing of the
  // first three elements shows.
  Calc_Slater_Radial_Integrals(2, -2, 3.0f, 1.0f, j, dj);
  EXPECT_EQ(j, (std::array<float, 5>{0, 0, 0, 7, 7}));
  EXPECT_EQ(dj, (std::array<float, 5>{0, 0, 0, 7, 7}));
  Calc_Slater_Radial_Integrals(2, 0, 3.0f, 1.0f, j, dj);
  EXPECT_GT(j[0], 0.0f);
  EXPECT_EQ(j[3], 7.0f);
  // The full variant clears the whole span: the fourth and fifth elements, still 7 after the
  // previous call, become 0.
  Calc_Slater_Radial_Integrals_Full(2, 0, 3.0f, 1.0f, j, dj);
  EXPECT_EQ(j[3], 0.0f);
  EXPECT_EQ(dj[4], 0.0f);
}

TEST_F(Radial_Test, SpCrossIntegralAgainstQuadrature) {
  const auto cases = Read_Cases("sp");
  ASSERT_EQ(cases.size(), 24u);
  for (const auto& c : cases) {
    const int32_t n = std::stoi(c.params[0]);
    const float zs = std::stof(c.params[1]), zp = std::stof(c.params[2]), q = std::stof(c.params[3]);
    const std::string what = "n " + c.params[0] + " Zs " + c.params[1] + " Zp " + c.params[2] + " q " +
                             c.params[3];
    float j = 0.0f;
    std::array<float, 2> dj{};
    Calc_Hydrogen_SP_Radial_Integral(n, zs, zp, q, j, dj);
    EXPECT_NEAR(j, c.values[0], 1.0e-5) << what;
    // Pass 0 shifts the s charge and pass 1 the p charge while the other is held. For zs = 2 the
    // step is 0.004 and the two calls take 2.004 and 1.996.
    for (int k = 0; k < 2; ++k) {
      const float h = 2.0e-3f * (k == 0 ? zs : zp);
      float jp = 0.0f, jm = 0.0f;
      std::array<float, 2> s{};
      Calc_Hydrogen_SP_Radial_Integral(n, zs + (k == 0 ? h : 0.0f), zp + (k == 1 ? h : 0.0f), q, jp, s);
      Calc_Hydrogen_SP_Radial_Integral(n, zs - (k == 0 ? h : 0.0f), zp - (k == 1 ? h : 0.0f), q, jm, s);
      const float num = (jp - jm) / (2.0f * h);
      EXPECT_NEAR(dj[static_cast<std::size_t>(k)], num, 2.0e-3f * std::max(1.0f, std::abs(num)))
          << what << " charge " << k;
    }
  }
}

// A bad input met by the chunks of a loop on the threads of a reflection
// pass stops the run once, from the thread that started the loop, with the
// message of the first stopping chunk.
TEST_F(Radial_Test, AStopOnTheThreadsOfALoopIsGivenOnceByTheCaller) {
  // One thread and four must give the same result, so the outcome cannot depend on which chunk
  // happens to fail first in time.
  for (const int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    vdl::threads::Set_Thread_Count(threads);
    Messages.clear();
    EXPECT_THROW(vdl::threads::For_Chunks(64,
                                          [](int32_t c) {
                                            std::array<float, 3> j{}, dj{};
                                            // Chunks 9 to 63 all get a zero charge, so 55 of the
                                            // 64 meet the bad input, yet a single message is
                                            // expected.
                                            const float z = c >= 9 ? 0.0f : 3.0f;
                                            Calc_Hydrogen_Radial_Integrals(3, 2, 4, z, 1.0f, j, dj);
                                          }),
                 Stopped);
    EXPECT_EQ(Messages,
              std::vector<std::string>{"Zeff smaller or equal zero in hydrogen-like radial function"});
  }
  vdl::threads::Set_Thread_Count(0);
}

// Bad inputs stop the run with their message; n is checked before Zeff.
TEST_F(Radial_Test, InvalidInputsStopTheRun) {
  struct Stop_Case {
    int32_t n, l;
    float z;
    bool sp;
    std::string message;
  };
  // The blanks in the texts count, since they are compared exactly: the sp integral's message
  // about n ends in a blank and the other one's does not, which tells the two routines apart. The
  // cases need n > l, and n of at least 2 for sp because a p function starts there. The third and
  // last cases break both rules and expect the message about n.
  const std::vector<Stop_Case> cases = {
      {2, 2, 3.0f, false, " Invalid n in hydrogen-like radial function"},
      {3, 2, 0.0f, false, "Zeff smaller or equal zero in hydrogen-like radial function"},
      {2, 3, -1.0f, false, " Invalid n in hydrogen-like radial function"},
      {1, 0, 3.0f, true, " Invalid n in hydrogen-like radial function "},
      {2, 0, 0.0f, true, "Zeff smaller or equal zero in hydrogen-like radial function"},
      {1, 0, 0.0f, true, " Invalid n in hydrogen-like radial function "},
  };
  for (const auto& c : cases) {
    Messages.clear();
    // The outputs start at 5 so that the zeros checked below prove they were cleared before the
    // stop left the routine.
    std::array<float, 3> j{5, 5, 5}, dj{5, 5, 5};
    float v = 5.0f;
    std::array<float, 2> dv{5, 5};
    if (c.sp)
      EXPECT_THROW(Calc_Hydrogen_SP_Radial_Integral(c.n, c.z, 3.0f, 1.0f, v, dv), Stopped);
    else
      EXPECT_THROW(Calc_Hydrogen_Radial_Integrals(c.n, c.l, 2 * c.l, c.z, 1.0f, j, dj), Stopped);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], c.message);
    if (c.sp) {
      EXPECT_EQ(v, 0.0f);
    } else {
      EXPECT_EQ(j, (std::array<float, 3>{}));
    }
  }
}

using sf_species::Table_Species;

class Table_Test : public Radial_Test {
 protected:
  // The run arrays must exist before a test fills a species or an atom, as Table_Species, Scatt
  // and Atom all refer to them.
  void SetUp() override {
    Radial_Test::SetUp();
    sf_arrays::Small_Run_Arrays();
  }
};

TEST_F(Table_Test, TableIntegralsEqualPeriodictable) {
  const auto cases = Read_Cases("tab");
  ASSERT_EQ(cases.size(), 66u);
  for (const auto& c : cases) {
    const int32_t sp = Table_Species(c.params[0], 1);
    ASSERT_NE(sp, 0) << c.params[0];
    const float s2 = std::stof(c.params[1]);
    std::array<float, 4> j{}, dj{};
    // The tables have no radial parameter to refine, so all derivatives must be overwritten with
    // 0. This is checked before the nan test, hence also for orders without a reference value.
    dj.fill(3.0f);
    Calc_Table_Radial_Integrals(1, sp, s2, j, dj);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(dj[i], 0.0f);
      if (std::isnan(c.values[i])) continue;
      EXPECT_NEAR(j[i], c.values[i], 2.0e-6 * std::max(1.0, std::abs(c.values[i])))
          << c.params[0] << " s2 " << c.params[1] << " order " << 2 * i;
    }
  }
  // A vector of three receives j0, j2, j4 and nothing else.
  const int32_t sp = Table_Species("ND3", 2);
  std::array<float, 4> j{9, 9, 9, 9}, dj{9, 9, 9, 9};
  Calc_Table_Radial_Integrals(1, sp, 0.0f, std::span<float>(j).first(3), dj);
  EXPECT_EQ(j[3], 9.0f);
  EXPECT_EQ(j[1], 0.0f);
  EXPECT_EQ(j[2], 0.0f);
  // At s2 = 0 every exponential is 1, so order 0 is the sum of the three amplitudes and the
  // constant, at even positions. Orders 2 and 4 carry a factor s2 and vanish.
  const auto& k = Scatt(1, sp).Scat_Table_Value;
  EXPECT_FLOAT_EQ(j[0], k[0] + k[2] + k[4] + k[6]);
}

// The radial selector of an orbital model chooses tables, hydrogen-like or
// Slater integrals; the model record and species come from the atom.
TEST_F(Table_Test, RadialSelectorOfOrbitalModels) {
  Ff_Objects.assign(1, Ff_Object{});
  Atom(1) = Atom_Params{};
  Atom(1).Atom_Type = "QUAD";
  Atom(1).Spc = 1;
  // The species is stored with a minus sign, as -1, and Ff_Species must give it back as 1.
  Atom_Species(1, 2, 1) = -Table_Species("CU2", 1);
  EXPECT_EQ(Atom_Ff_Model(1), Ff_Model_Kind::Quad);
  EXPECT_EQ(Ff_Species(1, 1), 1);
  // The tables take s2, the other integrals q = 4 pi sqrt(s2): here 12.566 * 0.2 = 2.513.
  const float s2 = 0.04f, z = 8.0f, q = 12.566371f * std::sqrt(s2);
  struct Sel {
    int32_t nr;
    int kind;  // 0 table, 1 hydrogen-like, 2 Slater
  };
  // Selectors 0 and 2 read the tables, 3 and 5 are the n of a hydrogen-like function, and -2 and
  // -6 stand for Slater powers 2 and 6.
  for (const Sel& sel : {Sel{0, 0}, Sel{2, 0}, Sel{3, 1}, Sel{5, 1}, Sel{-2, 2}, Sel{-6, 2}}) {
    Ff_Objects[0].Ff_Exponents = {0, sel.nr, 0, 0, 0, 0};
    EXPECT_EQ(Ff_Radial_Selector(1), sel.nr);
    std::array<float, 3> j{}, dj{}, jr{}, djr{};
    Orbital_Radial_Integrals(1, 1, 2, z, s2, j, dj);
    if (sel.kind == 0)
      Calc_Table_Radial_Integrals(1, 1, s2, jr, djr);
    else if (sel.kind == 1)
      Calc_Hydrogen_Radial_Integrals(sel.nr, 2, 4, z, q, jr, djr);
    else
      Calc_Slater_Radial_Integrals(-sel.nr, 4, z, q, jr, djr);
    // Exact equality holds only if the selector passes on the same arguments, including a q with
    // the same rounding and order 4 for l = 2.
    EXPECT_EQ(j, jr) << sel.nr;
    EXPECT_EQ(dj, djr) << sel.nr;
  }
  // A Slater exponent of 0 or less ends the run; the tables of an atom
  // without a magnetic species are zeros.
  std::array<float, 3> j{5, 5, 5}, dj{5, 5, 5};
  Ff_Objects[0].Ff_Exponents = {0, -3, 0, 0, 0, 0};
  EXPECT_THROW(Orbital_Radial_Integrals(1, 1, 2, 0.0f, s2, j, dj), Stopped);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Zeff smaller or equal zero in Slater-type radial function");
  Ff_Objects[0].Ff_Exponents = {0, 1, 0, 0, 0, 0};
  Atom_Species(1, 2, 1) = 0;
  Orbital_Radial_Integrals(1, 1, 2, z, s2, j, dj);
  EXPECT_EQ(j, (std::array<float, 3>{}));
  // Just one record exists, so index 2 must give a null record and selector 0 instead of reading
  // past the end.
  Atom(1).Spc = 2;  // no such record
  EXPECT_EQ(Ff_Record(1), nullptr);
  EXPECT_EQ(Ff_Radial_Selector(1), 0);
  Ff_Objects.clear();
}

TEST(Ff_Model_Words, WordsSelectTheirModels) {
  // Trailing blanks are ignored, but a leading blank or lower case makes a word unknown.
  const std::vector<std::pair<std::string, Ff_Model_Kind>> words = {
      {"MPOL", Ff_Model_Kind::Mpol},   {"DIPO", Ff_Model_Kind::Dipo}, {"QUAD", Ff_Model_Kind::Quad},
      {"HXAP", Ff_Model_Kind::Hxap},   {"DISP", Ff_Model_Kind::Disp}, {"MULT", Ff_Model_Kind::Mult},
      {"QUAD  ", Ff_Model_Kind::Quad}, {"quad", Ff_Model_Kind::None}, {"OCTU", Ff_Model_Kind::None},
      {"SASH", Ff_Model_Kind::None},   {"", Ff_Model_Kind::None},     {" DIPO", Ff_Model_Kind::None},
  };
  for (const auto& [w, kind] : words) EXPECT_EQ(Ff_Model_Of(w), kind) << "'" << w << "'";
}

TEST(Ff_Factorial, ExactBeyondTwelve) {
  // The sign of the argument is dropped, so -5 gives 5! = 120. 13! already exceeds the 32-bit
  // limit of 2147483647, while 16! is still exact in a double.
  EXPECT_EQ(Factorial_Real(0), 1.0);
  EXPECT_EQ(Factorial_Real(-5), 120.0);
  EXPECT_EQ(Factorial_Real(13), 6227020800.0);
  EXPECT_EQ(Factorial_Real(16), 20922789888000.0);
}

}  // namespace
