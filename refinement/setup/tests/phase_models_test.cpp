// The rest of a phase's per-pattern block: the scale and extinction listing
// of integrated-intensity data with its domain fractions, the multiple-cell
// matrix, the shift parameters with the cell constraints and, once, the
// cell; the multi-axial preferred orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "phase_block_fixture.hpp"
#include "qd/microstructure/microstructure.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace {

using setup_test::Has;
using setup_test::Listed;

// Adds nothing to its base; the separate name gives these tests their own suite. The inherited
// SetUp runs before each test, so phase 1 starts as a contributor to pattern 1 with profile 5, and
// a test sets just the fields its listing needs.
class Phase_Models_Test : public setup_test::Phase_Block_Test {};

// Each slot given a value holds its own slot number, so the printed numbers tell which slots were
// read and in what order: factor 6 prints 12 and factor 7 prints 20.
TEST_F(Phase_Models_Test, ScaleListingByNumberOfDomains) {
  // Scale factor k sits in slots 1-5, 12, 20-34, 36-38; fraction k is scale k + 1.
  for (int32_t s : {1, 2, 3, 4, 5, 12, 20, 21, 22}) qd::Phase_Value(1, s, 1) = static_cast<float>(s);
  // Slot 35 lies in the gap between the scale slots 20-34 and 36-38; its value must come out on
  // the Lambda/2 line and not among the scale factors.
  qd::Phase_Value(1, 35, 1) = 0.5f;
  qd::Phase_Pat(1, 1).Cell_Constants = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  // Scale factors are listed in full rows of six. Seven factors therefore need two rows, the
  // second padded with the zeros of the untouched slots 23 to 25, and a row 13:18 must not appear.
  qd::Phase_Pat(1, 1).Num_ScaleFact = 7;
  const auto plain = Listed([] { qd::setup::List_Scale_Extinction(1, 1); });
  EXPECT_TRUE(Has(plain,
                  " => Scale factors ( 1: 6) :   0.100000E+01  0.200000E+01  0.300000E+01  0.400000E+01  "
                  "0.500000E+01  0.120000E+02"));
  EXPECT_TRUE(Has(plain,
                  " => Scale factors ( 7:12) :  0.200000E+02  0.210000E+02  0.220000E+02  0.000000E+00  "
                  "0.000000E+00  0.000000E+00"));
  EXPECT_FALSE(Has(plain,
                   " => Scale factors (13:18) :  0.000000E+00  0.000000E+00  0.000000E+00  "
                   "0.000000E+00  0.000000E+00  0.000000E+00"));
  EXPECT_TRUE(Has(plain,
                  " => Direct cell parameters:         5.0000        5.0000        5.0000       90.0000"
                  "       90.0000       90.0000"));
  EXPECT_TRUE(Has(plain, " => Lambda/2    parameters:         0.5000"));
  struct Case {
    int32_t domains;
    std::vector<std::string> lines;
  };
  // N domains give N - 1 fractions, because the first scale factor is not one of them. Four
  // domains list slots 2, 3 and 4. Seven fill the first row exactly, and the 7:12 heading is still
  // written with nothing after it. Nine put the seventh and eighth fractions, slots 21 and 22, on
  // that second row. One domain leaves the bare heading.
  const Case cases[] = {
      {1, {" => Scale factor :    1.000", " => Domain Fractions ( 1: 5):"}},
      {4, {" => Domain Fractions ( 1: 5):    2.000   3.000   4.000"}},
      {7,
       {" => Domain Fractions ( 1: 6):    2.000   3.000   4.000   5.000  12.000  20.000",
        "                     ( 7:12):"}},
      {9, {"                     ( 7:12):   21.000  22.000"}},
  };
  for (const Case& c : cases) {
    qd::Phase(1).N_Domains = c.domains;
    const auto out = Listed([] { qd::setup::List_Scale_Extinction(1, 1); });
    EXPECT_TRUE(Has(out, " ==> Scale and Domain Fractions:")) << c.domains;
    for (const std::string& l : c.lines) EXPECT_TRUE(Has(out, l)) << c.domains << ": " << l;
  }
  // With 25 domains no row of fractions may be listed. The search text ends in an opening bracket
  // so that the general heading "Scale and Domain Fractions:" would not count as a match.
  qd::Phase(1).N_Domains = 25;
  const auto many = Listed([] { qd::setup::List_Scale_Extinction(1, 1); });
  EXPECT_TRUE(std::none_of(many.begin(), many.end(), [](const std::string& l) {
    return l.find("Domain Fractions (") != std::string::npos;
  }));
}

TEST_F(Phase_Models_Test, MultipleCellMatrixByConvention) {
  // The sign of Jdi goes with the convention named in the listing; -2 is expected to give the
  // transposed one.
  qd::Phase(1).Jdi = -2;
  qd::Phase(1).Cell_Transf_Matrix = {{{2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  qd::Phase(1).Cell_Transf_Origin = {0.5f, 0.0f, 0.0f};
  // The whole listing is compared, so an extra, missing or reordered line fails. Each matrix row
  // ends with its component of the origin: 0.5 closes the first row, zeros the other two.
  const auto out = Listed([] { qd::setup::List_Multiple_Cell_Matrix(1); });
  EXPECT_EQ(out,
            (std::vector<std::string>{
                " => Transformation Matrix for Multiple Cell coordinate calculations:",
                "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t",
                "   2.0   0.0   0.0 0.50000", "   0.0   1.0   0.0 0.00000", "   0.0   0.0   1.0 0.00000"}));
}

TEST_F(Phase_Models_Test, ShiftParametersAndCellConstraintsWithTheCellOnTheFirstPass) {
  qd::Phase(1).Spg.Laue_Class = "4/mmm";
  vdl::cell::Set_Crystal_Cell({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, qd::Phase(1).Cell);
  // Slot 38, which the scale listing counts among its factors, is here the first shift parameter.
  // Its code sits at the same index of the code array.
  qd::Phase_Value(1, 38, 1) = 0.125f;
  qd::Phase_Code(1, 38, 1) = 51.0f;
  const auto first = Listed([] { qd::setup::List_Shifts_And_Cell(1, 1, true); });
  EXPECT_TRUE(Has(first, " => Shift parameters:    0.12500   0.00000   0.00000"));
  EXPECT_TRUE(Has(first, "              Codes :   51.00000   0.00000   0.00000"));
  EXPECT_TRUE(Has(first, " => Cell constraints according to Laue symmetry: 4/mmm"));
  EXPECT_TRUE(Has(first, "        Metric information:"));
  // With the last argument false the metric block is left out and the Laue line must close the
  // listing. The emptiness check has to come first, since back() on an empty vector is undefined.
  const auto later = Listed([] { qd::setup::List_Shifts_And_Cell(1, 1, false); });
  EXPECT_FALSE(Has(later, "        Metric information:"));
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later.back(), " => Cell constraints according to Laue symmetry: 4/mmm");
}

TEST_F(Phase_Models_Test, MultiAxialPreferredOrientationPrecedesTheCodewords) {
  qd::Pcr_Pat(1).NORI = 2;
  qd::Phase_Pat(1, 1).naxes = 2;
  qd::Phase_Pat(1, 1).N_Int_steps = 8;
  // The index is zero-based, so this is the direction of axis 2. Axis 1 keeps its initial values.
  qd::Phase_Pat(1, 1).PO_Directions[1] = {0.0f, 0.0f, 1.0f, 1.0f};
  qd::Phase_Value(1, 87, 1) = 0.9f;  // r of axis 2
  qd::Phase_Value(1, 88, 1) = 0.4f;  // its fraction
  qd::Phase_Code(1, 88, 1) = 61.0f;
  const auto out = Listed([] { qd::setup::List_Phase_Models(1, 1); });
  // The fixed indices below would read past the end of a shorter listing, so the size is asserted
  // first.
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[0], " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
  EXPECT_EQ(out[1], "     2     8");
  // The row of axis 2: three direction components, then r with its code 0, then the fraction with
  // its code 61.
  EXPECT_EQ(out[4], "  0.00  0.00  1.00      0.9000    0.000      0.4000   61.000");
  EXPECT_TRUE(Has(out, " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1"));
}

TEST_F(Phase_Models_Test, ShiftModelsWithTheirRulesAndAxis) {
  qd::Phase(1).Spg.Laue_Class = "mmm";
  qd::Phase(1).ModS = -2;
  // The five numbers are the coefficients of H, K and L, the multiple of n and the remainder, so
  // this rule reads 1H + 0K + 0L = 2n +/- 1.
  qd::Phase(1).Shift_Conditions[0] = {1, 0, 0, 2, 1};
  qd::Phase(1).Shift_Conditions[1] = {0, 0, 0, 1, 0};
  // Rule i takes its value and code from slot 63 + i. Setting the value of the first and the code
  // of the second shows that neither is printed on the other's line.
  qd::Phase_Value(1, 64, 1) = 0.25f;
  qd::Phase_Code(1, 65, 1) = 41.0f;
  const auto rules = Listed([] { qd::setup::List_Shifts_And_Cell(1, 1, false); });
  EXPECT_TRUE(Has(rules, " => The -2th model for hkl-dependent Shift is used"));
  EXPECT_TRUE(Has(rules, "     The presence of this type of shifts is typical of stacking and twin faults"));
  EXPECT_TRUE(Has(rules, " => Shift conditions and shift parameters"));
  EXPECT_TRUE(
      Has(rules, "     1H +   0K +   0L =   2n +/-   1 ;    Shift-param:     0.25000  Code:      0.000"));
  EXPECT_TRUE(
      Has(rules, "     0H +   0K +   0L =   1n +/-   0 ;    Shift-param:     0.00000  Code:     41.000"));
  EXPECT_EQ(qd::microstructure::N_General_Shift_Conditions[0], 1);
  // The two rules are still stored in the phase, but model -1 must list its axis instead of them.
  qd::Phase(1).ModS = -1;
  qd::Phase(1).Shift_Axis = {0.0f, 0.0f, 1.0f, 1.0f};
  const auto axis = Listed([] { qd::setup::List_Shifts_And_Cell(1, 1, false); });
  EXPECT_TRUE(Has(axis, "             Shv = Shift1 * cos(Phi)    (Ishif= 1)"));
  EXPECT_TRUE(Has(axis, " => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000"));
  EXPECT_FALSE(Has(axis, " => Shift conditions and shift parameters"));
  // A number without a model is reported and does not stop the listing: the ordinary shift
  // parameters are still written.
  qd::Phase(1).ModS = 3;
  const auto none = Listed([] { qd::setup::List_Shifts_And_Cell(1, 1, false); });
  EXPECT_TRUE(Has(none, " ==> Sorry, no shift model available!   3"));
  EXPECT_TRUE(Has(none, " => Shift parameters:    0.00000   0.00000   0.00000"));
  // This count is a global of the microstructure code, so it is put back to zero for whatever runs
  // next.
  qd::microstructure::N_General_Shift_Conditions[0] = 0;
}

TEST_F(Phase_Models_Test, SizeModelRulesAndHarmonicCoefficients) {
  qd::Phase(1).Size_Model = -3;
  qd::Phase(1).Size_Conditions[0].N = {1.0f, 0.0f, 0.0f, 2.0f, 1.0f};
  qd::Phase(1).Size_Conditions[0].Hkl = {1, 2, 3};
  qd::Phase_Value(1, 51, 1) = 0.5f;
  const auto rules = Listed([] { qd::setup::List_Phase_Models(1, 1); });
  EXPECT_TRUE(Has(rules, " => The -3th model for size is used"));
  EXPECT_TRUE(
      Has(rules,
          "     1.00 H +   0.00 K +   0.00 L =   2.00 n +/-   1.00 ;    Size-param:     0.50000  Code:      "
          "0.000  Additional condition:  1  2  3"));
  // The rule stored for model -3 stays in place; the model number alone switches the listing to
  // harmonics.
  qd::Phase(1).Size_Model = 15;
  // Slots 51 to 59 get 0.01 to 0.09, so a row of six ends at 0.06 and the second row holds the
  // other three.
  for (int32_t k = 51; k <= 59; ++k) qd::Phase_Value(1, k, 1) = 0.01f * static_cast<float>(k - 50);
  const auto harm = Listed([] { qd::setup::List_Phase_Models(1, 1); });
  EXPECT_TRUE(Has(harm, " => Coefficients of Spherical Harmonics for anisotropic size"));
  EXPECT_TRUE(Has(harm, "    broadening for a monoclinic lattice (b-unique)"));
  EXPECT_TRUE(Has(harm, "   0.010000   0.020000   0.030000   0.040000   0.050000   0.060000"));
  EXPECT_TRUE(Has(harm, "   0.070000   0.080000   0.090000"));
  // The headers name the coefficients in the profile's order.
  const auto form = qd::microstructure::Size_Harmonic_Form(15);
  std::string names;
  for (int32_t i = 0; i < form.N; ++i)
    names += " " + std::string(qd::microstructure::Harmonic_Name(form.F[static_cast<std::size_t>(i)]));
  // Collects the names from the header lines, which start with four blanks and a Y; lines starting
  // with Ylm are passed over. A name runs to the next blank, or to the end of the line, where
  // Listed has already cut the trailing blanks.
  std::string listed;
  for (const std::string& l : harm)
    if (l.rfind("    Y", 0) == 0 && l.rfind("    Ylm", 0) != 0)
      for (std::size_t p = l.find('Y'); p != std::string::npos; p = l.find('Y', p + 1))
        listed += " " +
                  l.substr(p, l.find(' ', p) == std::string::npos ? std::string::npos : l.find(' ', p) - p);
  // Comparing the joined strings checks the order as well as the number of names.
  EXPECT_EQ(listed, names);
}

}  // namespace

namespace {

// The propagation vectors of a phase: equivalence to the opposite, the
// augmented list whose added opposites equal their vectors, the codes.
TEST_F(Phase_Models_Test, PropagationVectorListing) {
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Spg.Lattice_Letter = "P";
  ph.Nvk = 1;
  ph.Nvk_Sign = 'N';
  ph.Prop_Vectors[0] = {0.5f, 0.0f, 0.0f};
  ph.Prop_Vector_Codes[0] = {0.0f, 0.0f, 11.0f};
  const auto one = Listed([] { qd::setup::List_Phase_Geometry(1); });
  EXPECT_TRUE(Has(one, " => Number of propagation vectors [K] =   1"));
  EXPECT_TRUE(Has(one, " => Vector [K]:   1  0.5000  0.0000  0.0000"));
  EXPECT_TRUE(Has(one, "          Code:   1    0.00    0.00   11.00"));
  // Twice (1/2, 0, 0) is (1, 0, 0), a reciprocal lattice vector of a P lattice, so K and -K are
  // equivalent and the flag is 1.
  EXPECT_EQ(qd::Kvec_Equiv_Minus[0][0], 1);
  // An augmented list (-K appended by the phase pass): the opposite of a
  // vector equivalent to its opposite is not used; a vector of the first
  // half never is marked.
  ph.Nvk = 4;
  // The list is written by hand in its augmented form: vectors 1 and 2 in the first half, their
  // opposites 3 and 4 in the second, in the same order.
  ph.Nvk_Sign = 'Y';
  ph.Prop_Vectors[1] = {0.1f, 0.0f, 0.0f};
  ph.Prop_Vectors[2] = {-0.5f, 0.0f, 0.0f};
  ph.Prop_Vectors[3] = {-0.1f, 0.0f, 0.0f};
  const auto four = Listed([] { qd::setup::List_Phase_Geometry(1); });
  EXPECT_TRUE(Has(four, " => The list of [K] vectors has been augmented with [-K]"));
  EXPECT_TRUE(Has(four,
                  " => Number of propagation vectors [K]+[-K] =   4 -> The effective number may be lower if "
                  "some Ks are equivalent to -K"));
  EXPECT_TRUE(Has(four, " => Vector [K]:   1  0.5000  0.0000  0.0000"));
  EXPECT_TRUE(
      Has(four, " => Vector [K]:   3 -0.5000  0.0000  0.0000 -> Not used (eq. to a previous k-vector)"));
  EXPECT_TRUE(Has(four, " => Vector [K]:   4 -0.1000  0.0000  0.0000"));
  // Twice 0.1 is 0.2, not a whole number, so vector 2 differs from its opposite and vector 4 stays
  // in use.
  EXPECT_EQ(qd::Kvec_Equiv_Minus[0][1], 0);
  // The index is zero-based: entry 2 is vector 3, the opposite of the self-equivalent vector 1.
  EXPECT_FALSE(qd::setup::Kvec_Used[2]);
  EXPECT_TRUE(qd::setup::Kvec_Used[3]);
}

}  // namespace
