// Weight fractions of the phases of a pattern and their block in the
// listing: equal products share equally, a Brindley factor of 0 counts as 1,
// a magnetic-only phase has no fraction.
#include "qd/final_output/listing_blocks.hpp"
#include "qd/final_output/run_records.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;

namespace {

class Bragg_Block_Test : public Run_Test {};

TEST_F(Bragg_Block_Test, WeightFractionsAndTheirBlock) {
  qd::Pcr.NPHASE = 3;
  for (int32_t ph = 1; ph <= 3; ++ph) {
    qd::Phase(ph) = {};
    qd::Phase_Pat(ph, 1) = {};
    qd::Phase_Pat(ph, 1).Contrib = 1;
    qd::Phase(ph).Phase_Name = "Phase " + std::to_string(ph);
  }
  // S V ATZ / Brind: 2 x 100 x 50 / 1 for phase 1, 1 x 400 x 25 / 1 for
  // phase 2 (Brindley 0 read as 1); phase 3 magnetic only.
  qd::Phase_Value(1, 1, 1) = 2.0f;
  qd::Phase_Pat(1, 1).Phase_Cell_Volume = {100.0f, 0.0f};
  qd::Phase(1).ATZ = 50.0f;
  qd::Phase_Pat(1, 1).Brind = 1.0f;
  qd::Phase_Value(2, 1, 1) = 1.0f;
  qd::Phase_Pat(2, 1).Phase_Cell_Volume = {400.0f, 4.0f};
  qd::Phase(2).ATZ = 25.0f;
  qd::Phase(3).Jbt = 1;
  std::array<float, qd::Max_Phases> w{}, s{};
  qd::final_output::Weight_Fractions(1, w, s);
  EXPECT_FLOAT_EQ(w[0], 50.0f);
  EXPECT_FLOAT_EQ(w[1], 50.0f);
  EXPECT_FLOAT_EQ(w[2], 0.0f);
  EXPECT_FLOAT_EQ(qd::Phase_Pat(2, 1).Brind, 1.0f);
  // Only phase 2 has a variance (of its volume): r2 = 4/400^2, Q = r2/4.
  EXPECT_NEAR(s[0], 50.0 * std::sqrt(0.25 * 4.0 / 160000.0), 1e-5);
  EXPECT_NEAR(s[1], 50.0 * std::sqrt(1.25 * 4.0 / 160000.0), 1e-5);

  qd::Phase_Pat(1, 1).R_Bragg = 4.15f;
  qd::Phase_Pat(1, 1).R_F = 2.66f;
  qd::Phase_Pat(3, 1).R_Bragg = 12.5f;
  for (int unit : {7, 8}) {
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    ASSERT_EQ(records::Open(unit, unit == 7 ? "job.out" : "job.sum", o), 0);
  }
  qd::final_output::Write_Bragg_Block(1);
  records::Close(7);
  records::Close(8);
  const std::string rule = "     " + std::string(53, '-') + "\n";
  const std::string text = Bytes("job.out");
  EXPECT_EQ(text, Bytes("job.sum"));
  const std::string head =
      "\n" + rule + "     BRAGG R-Factors and weight fractions for Pattern #  1\n" + rule +
      "\n => Phase:  1     Phase 1\n => Bragg R-factor:   4.15       Vol:  100.000( 0.000)  "
      "Fract(%):   50.00( 0.1";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find(" => Rf-factor=  2.66             ATZ:          50.000   Brindley:  1.0000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" => Phase:  3     Phase 3\n => Magnetic R-factor:   12.5    \n"), std::string::npos)
      << text;
}

// The run records: a BRAG record per phase with Rpa 1 and more (the
// magnetic phase with zero volume and fraction), and the sequential
// results, where every parameter carries its value and sigma as the
// listing writes them, however small or negative the value.
TEST_F(Bragg_Block_Test, RunRecords) {
  qd::Pcr.NPHASE = 2;
  qd::Pcr.JCIL = 1;
  for (int32_t ph = 1; ph <= 2; ++ph) {
    qd::Phase(ph) = {};
    qd::Phase_Pat(ph, 1) = {};
    qd::Phase_Pat(ph, 1).Contrib = 1;
    qd::Phase_Pat(ph, 1).Brind = 1.0f;
  }
  qd::Phase_Value(1, 1, 1) = 2.0f;
  qd::Phase_Pat(1, 1).Phase_Cell_Volume = {100.0f, 0.0f};
  qd::Phase(1).ATZ = 50.0f;
  qd::Phase_Pat(1, 1).R_Bragg = 4.15f;
  qd::Phase_Pat(1, 1).R_F = 2.66f;
  qd::Phase(2).Jbt = 1;
  qd::Phase_Pat(2, 1).R_Bragg = 12.5f;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  for (int unit : {2, 7, 8}) ASSERT_EQ(records::Open(unit, "unit" + std::to_string(unit), o), 0);
  qd::final_output::Write_Bragg_Block(1);
  qd::final_output::Close_Run_Record();
  records::Close(7);
  records::Close(8);
  EXPECT_EQ(Bytes("unit2"),
            "BRAG1    4.150    2.660     100.000     100.000      50.000       1.000\n"
            "BRAG2   12.500    0.000       0.000       0.000       0.000       1.000\n" +
                std::string(80, '-') + "\n");

  qd::Pcr.JCIL = -3;
  qd::Pcr.File_Names[0] = "job";
  qd::Pcr.File_Names[1] = "data";
  qd::Arr.NPAR_Varied = 4;
  qd::Arr.NAMPAR(1) = "Scale_ph1_pat1";
  qd::Arr.VALX(1) = 2.0f;
  qd::Arr.SVALX(1) = 0.01f;
  qd::Arr.NAMPAR(2) = "X_O1_ph1";
  qd::Arr.VALX(2) = 0.001f;
  qd::Arr.SVALX(2) = 0.5f;
  qd::Arr.NAMPAR(3) = "Zero_pat1";
  qd::Arr.VALX(3) = 0.24618968e-4f;
  qd::Arr.SVALX(3) = 0.32082092e-3f;
  qd::Arr.NAMPAR(4) = "Biso_S_ph1";
  qd::Arr.VALX(4) = -0.0375f;
  qd::Arr.SVALX(4) = 0.125f;
  ASSERT_TRUE(qd::final_output::Write_Sequential_Results(1.25f));
  EXPECT_EQ(qd::Pcr.JCIL, -2);
  ASSERT_TRUE(qd::final_output::Write_Sequential_Results(1.5f));  // appended
  const std::string seq = Bytes("job.seq");
  const std::string run =
      "NEW_REFINEMENT       data\n"
      "NUMPAR     4\n"
      "N_PATT     1\n"
      "NPHASE     2\n"
      "PARVAL     1      0.0000        0\n";
  EXPECT_EQ(seq.substr(0, run.size()), run);
  EXPECT_EQ(seq.find(run, 1), seq.size() / 2);
  EXPECT_NE(seq.find("GLOBAL_CHI_2       1.25000    \n"), std::string::npos) << seq;
  EXPECT_NE(seq.find("     1         R_Bragg(%):     4.1500001         2.6600001    \n"), std::string::npos)
      << seq;
  EXPECT_NE(seq.find("     1    Weight_Fraction:     100.00000         0.0000000    \n"), std::string::npos)
      << seq;
  EXPECT_NE(seq.find("     1      Scale_ph1_pat1     2.0000000        0.99999998E-02\n"), std::string::npos)
      << seq;
  EXPECT_NE(seq.find("     2            X_O1_ph1    0.10000000E-02    0.50000000    \n"), std::string::npos)
      << seq;
  EXPECT_NE(seq.find("     3           Zero_pat1    0.24618968E-04    0.32082092E-03\n"), std::string::npos)
      << seq;
  EXPECT_NE(seq.find("     4          Biso_S_ph1   -0.37500001E-01    0.12500000    \n"), std::string::npos)
      << seq;
}

}  // namespace
