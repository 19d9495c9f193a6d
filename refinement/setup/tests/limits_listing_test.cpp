// The listing of parameter limits and of the controls of a simulated
// annealing run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;

TEST(LimitsListing, LimitsAndAnnealingControls) {
  // The arrays are sized from Dim, so existing ones are dropped first, then the sizes are set, and
  // only then is the space allocated.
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
  // Search slot 1 refers to parameter 3. The listed line joins both kinds of index: limits from
  // VLIM1(3) and VLIM2(3), step and boundary condition from DVX(1) and JPOUT(1).
  Arr.ILI(1) = 3;
  Arr.VLIM1(3) = -1.0f;
  Arr.VLIM2(3) = 2.5f;
  Arr.DVX(1) = 0.1f;
  Arr.JPOUT(1) = 1;
  // This value selects simulated annealing; the controls that follow appear in that block of the
  // listing.
  Pcr.ICRYG = 3;
  Pcr.T_ini = 5.0f;
  Pcr.Anneal = 0.9f;
  Pcr.Accept = 0.5f;
  Pcr.NumTemps = 60;
  Pcr.NCyclM = 300;
  Pcr.Num_Ref = 40;
  Pcr.NumThCyc = 10;
  Pcr.Nsolu = 3;
  // The count limits how much of RI_Switch is listed, so it has to cover the three entries set
  // below.
  Pcr.N_RI_Switch = 3;
  Pcr.RI_Switch[0] = 4;
  Pcr.RI_Switch[1] = 7;
  Pcr.RI_Switch[2] = 9;
  const std::vector<std::string> lines = setup_test::Listing_Of(setup::List_Limits_And_Search);
  // The random start, the fixed scale and the Corana algorithm are what a run reports when only
  // the controls above differ from the defaults.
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

// Tabulated scattering factors list their tables (a species without points
// only its heads); electron data name the Mott formula and clear f', f''.
TEST(ScatteringListing, TablesAndElectronFactors) {
  Pcr = Pcr_Control{};
  Pcr_Pat(1) = Pcr_Pattern{};
  // A negative NSCAT announces tables for interpolation, and its magnitude is the number of
  // species: -2 lists Cu and O.
  Pcr_Pat(1).NSCAT = -2;
  Pcr_Pat(1).JOBTYP = 0;
  Scatt(1, 1) = Scatt_Tables{};
  Scatt(1, 1).Scat_Symbol = "Cu";
  Scatt(1, 1).Scat_Type = 1;
  // Scat_Val1 is printed as Dfp and Scat_Val2 as Dfpp. The latter is left at its default and so
  // appears as zero.
  Scatt(1, 1).Scat_Val1 = -0.5f;
  Scatt(1, 1).Scat_Npts = 2;
  Scatt(1, 1).Scat_Abscissa[0] = 0.0f;
  Scatt(1, 1).Scat_Abscissa[1] = 500.0f;
  Scatt(1, 1).Scat_Table_Value[0] = 29.0f;
  Scatt(1, 1).Scat_Table_Value[1] = 21.25f;
  // O keeps a point count of zero, so its heads are followed directly by the closing line.
  Scatt(1, 2) = Scatt_Tables{};
  Scatt(1, 2).Scat_Symbol = "O";
  Scatt(1, 2).Scat_Type = 1;
  std::vector<std::string> lines = setup_test::Listing_Of([] { setup::Write_Scattering_Data(1); });
  // Each species ends with a line of one blank, not an empty one; the comparison keeps that
  // difference.
  const std::vector<std::string> expected = {" => Scattering factors ==>",
                                             "",
                                             "     *(Tables for Linear Interpolation)*",
                                             "",
                                             " => For Cu   Dfp= -0.500000 Dfpp=  0.000000",
                                             " =>  R*=1000/d       F(R*)   ",
                                             "",
                                             "       0.00000      29.00000",
                                             "     500.00000      21.25000",
                                             " ",
                                             " => For O    Dfp=  0.000000 Dfpp=  0.000000",
                                             " =>  R*=1000/d       F(R*)   ",
                                             "",
                                             " "};
  EXPECT_EQ(lines, expected);

  // The second half reuses species 1 with electrons and a positive NSCAT, so coefficients are
  // listed in place of a table.
  Pcr_Pat(1).NSCAT = 1;
  Pcr_Pat(1).JOBTYP = 4;
  Scatt(1, 1).Scat_Type = 0;
  // Val1 is still -0.5 from the first half, and Val2 is made non-zero too, so the zeros printed
  // for both show that they were cleared.
  Scatt(1, 1).Scat_Val2 = 0.25f;
  lines = setup_test::Listing_Of([] { setup::Write_Scattering_Data(1); });
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(
      lines[1],
      " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
  EXPECT_EQ(lines[2],
            "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
  // Using rfind with position 0 tests only how the line begins; the coefficients after it are left
  // open. The symbol now appears in lower case.
  EXPECT_EQ(lines[3].rfind(" -> For cu   Dfp=  0.000000 Dfpp=  0.000000", 0), 0u) << lines[3];
  // The correction is cleared in the stored data as well, and not merely printed as zero.
  EXPECT_EQ(Scatt(1, 1).Scat_Val1, 0.0f);
}

// A species of type 2 takes its coefficients from the internal X-ray table
// under its lower-case name; one the table lacks ends the run by name.
TEST(ScatteringListing, TableCheckedSpecies) {
  Pcr = Pcr_Control{};
  Pcr_Pat(1) = Pcr_Pattern{};
  Pcr_Pat(1).NSCAT = 1;
  Pcr_Pat(1).JOBTYP = 0;
  Scatt(1, 1) = Scatt_Tables{};
  // The upper-case symbol shows that the name is converted before the table is searched; the
  // converted form is stored back.
  Scatt(1, 1).Scat_Symbol = "FE";
  Scatt(1, 1).Scat_Type = 2;
  Scatt(1, 1).Scat_Val1 = -1.2f;
  setup_test::Listing_Of([] { setup::Write_Scattering_Data(1); });
  EXPECT_EQ(Scatt(1, 1).Scat_Symbol, "fe");
  // Slot 10 receives the atomic number, 26 for iron. The form factor at s = 0 in slot 9 has to
  // come close to it, since a neutral atom scatters with all its electrons there.
  EXPECT_EQ(Scatt(1, 1).Scat_Table_Value[10], 26.0f);
  EXPECT_NEAR(Scatt(1, 1).Scat_Table_Value[9], 26.0f, 0.1f);  // f at s = 0
  // The anomalous correction entered by the user survives the table look-up, unlike in the
  // electron case above.
  EXPECT_EQ(Scatt(1, 1).Scat_Val1, -1.2f);

  // While recording is on, a stop is thrown as Recorded_Stop and its message is kept, so the test
  // can go on and examine it.
  vdl::messages::Start_Recording();
  Scatt(1, 1).Scat_Symbol = "Qq";
  EXPECT_THROW(setup_test::Listing_Of([] { setup::Write_Scattering_Data(1); }), vdl::messages::Recorded_Stop);
  // The message quotes the name as it was entered, with its capital letter and padded with blanks,
  // and not the lower-case form used for the search.
  EXPECT_NE(vdl::messages::Recorded().screen.find("Scattering coefficients NOT FOUND for * Qq   *"),
            std::string::npos);
}

// A mode phase: its vectors, a warning for the vector of an atom the phase
// does not have (a label with trailing blanks is the same atom), the
// amplitudes; magnetic modes only for Jbt = -6.
TEST(ModeListing, VectorsWarningsAndAmplitudes) {
  // Recording is started so that the warning sent to the screen can be compared at the end.
  vdl::messages::Start_Recording();
  Pcr = Pcr_Control{};
  Pcr.NPHASE = 1;
  Phase(1) = Phase_Control{};
  Phase_Control& ph = Phase(1);
  ph.Jbt = -6;
  ph.Nat = 1;
  Atom(1) = Atom_Params{};
  Atom(1).Atom_Label = "Pb";
  // The counts have to agree with the lists Vector_Modes and Magnetic_Modes filled below, and with
  // the amplitudes stored in the phase.
  ph.N_vector_modes = 2;
  ph.N_amplitudes = 1;
  ph.N_magnetic_modes = 1;
  ph.N_magnetic_amplitudes = 1;
  // The first label has trailing blanks and still has to match the atom "Pb"; the second names an
  // atom that phase 1 lacks. Both vectors are listed, but only the second draws a warning.
  Vector_Modes = {
      {{1, "Pb  ", "GM1+", 1.0f, {0.5f, 0.0f, -0.25f}}, {1, "O9", "GM1+", -0.5f, {0.0f, 1.0f, 0.0f}}}};
  Magnetic_Modes = {{{2, "Pb", "mGM2", 1.0f, {0.0f, 0.0f, 1.0f}}}};
  // Labels count from 0 and values from 1, so Further_Labels[97] belongs to value slot 98.
  // Magnetic amplitudes follow the others: with one amplitude in slot 98, the first magnetic one
  // is in slot 99.
  ph.Further_Labels[97] = "A_GM1+";
  ph.Further_Labels[98] = "M_mGM2";
  Phase_Value(1, 98, 1) = 0.125f;
  Phase_Code(1, 98, 1) = 31.0f;
  Phase_Value(1, 99, 1) = 2.5f;
  Phase_Code(1, 99, 1) = 0.0f;
  const std::vector<std::string> lines = setup_test::Listing_Of([] { setup::List_Symmetry_Modes(1); });
  // In the listing the coefficient comes after the three vector components, although it stands
  // before them in the stored mode.
  const std::vector<std::string> expected = {
      "",
      " ==>  Polarisation Vectors of Symmetry Modes for each atom ",
      "      Number of vector modes:    2",
      "",
      " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff",
      "       1        Pb            GM1+              0.500000  0.000000 -0.250000    1.000000",
      "       1        O9            GM1+              0.000000  1.000000  0.000000   -0.500000",
      "",
      "  W A R N I N G! The following polarisation vector contribution not applied ",
      "       1        O9            GM1+              0.000000  1.000000  0.000000",
      "  The atom label O9 is not in the asymmetric unit! ",
      "",
      " ==>   Amplitudes of Symmetry Modes  ",
      "       Number of independent modes:    1",
      "",
      "   Amplitude_Name         Amplitude_value      Refinement_code     ",
      "      A_GM1+                 0.125000             31.0000",
      "",
      " ==>  Basis Vectors of Magnetic Symmetry Modes for each atom ",
      "      Number of magnetic vector modes:    1",
      "",
      " NumMode    Atom_Label    Mode_label              Mx        My        Mz       Coeff",
      "       2        Pb            mGM2              0.000000  0.000000  1.000000    1.000000",
      "",
      " ==>   Amplitudes of Magnetic Symmetry Modes  ",
      "       Number of independent modes:    1",
      "",
      "   Amplitude_Name         Amplitude_value      Refinement_code     ",
      "      M_mGM2                 2.500000              0.0000"};
  EXPECT_EQ(lines, expected);
  // The same warning goes to the screen in a shorter form, without the vector.
  EXPECT_NE(vdl::messages::Recorded().screen.find(
                "  W A R N I N G! The atom label O9 is not in the asymmetric unit!"),
            std::string::npos);
  // Both lists are global, so they are emptied to keep these modes out of later tests.
  Vector_Modes.clear();
  Magnetic_Modes.clear();
}

// The model notes by phase kind: the listing lines and the summary lines
// with the phase number.
TEST(ModelNotes, ByPhaseKind) {
  // One phase kind with all its listing lines and the first line of its summary. The marker comes
  // last with a default, so most cases can leave it out.
  struct Case {
    int32_t jbt, hel, layer;
    std::vector<std::string> listing;
    std::string summary;
    int32_t mag = 0;  // the "Mag" marker of the symmetry line
  };
  // The listing may hold more than the summary: for -15 the line on the modulated description
  // appears in the listing alone. The last two cases both set the marker, but only the joint
  // phase, kind 10, reports time reversal.
  const std::vector<Case> cases = {
      {0,
       0,
       2,
       {" => Layered structure along b: y-coordinates in Angstroms trasformed to fractional "},
       " => Layered structure along b: y-coordinates in Angstroms trasformed to fractional for phase: 3"},
      {6,
       0,
       0,
       {" => Structural model: Refinement in terms of amplitudes of symmetry modes"},
       " => Structural model: Refinement in terms of amplitudes of symmetry modes for phase: 3"},
      {-1,
       0,
       0,
       {" => Magnetic Structure Refinement (Spherical)"},
       " => Magnetic Structure Refinement (Spherical) for phase: 3"},
      {-15,
       0,
       0,
       {" => Modulated structure description",
        " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"},
       " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement for phase: 3"},
      {1,
       1,
       0,
       {" => Magnetic Structure Refinement", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
        "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )"},
       " => Magnetic Structure Refinement for phase: 3"},
      {10,
       0,
       0,
       {" => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement",
        " => Time reversal operations used to describe magnetic symmetry"},
       " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement for phase: 3",
       1},
      {1, 0, 0, {" => Magnetic Structure Refinement"}, " => Magnetic Structure Refinement for phase: 3", 1},
  };
  // The process number keeps test processes that share a working directory from writing to the
  // same file.
  const std::string summary = "summary_" + std::to_string(::getpid()) + ".sum";
  for (const Case& c : cases) {
    // Phase 3 is rebuilt for each case so that no setting carries over. Its number also appears at
    // the end of each summary line.
    Phase(3) = Phase_Control{};
    Phase(3).Jbt = c.jbt;
    Phase(3).Hel = c.hel;
    Phase(3).Layer_Axis = c.layer;
    Phase(3).Mag_Symm_Below = c.mag;
    // Unit 8 may still be bound to another file, so it is released before it is opened for this
    // case.
    records::Close(8);
    records::Open(8, summary);
    const std::vector<std::string> lines = setup_test::Listing_Of([] { setup::Write_Phase_Model_Notes(3); });
    // The summary has to be closed before it is read back below.
    records::Close(8);
    EXPECT_EQ(lines, c.listing) << c.jbt;
    std::ifstream in(summary);
    std::string first;
    // Only the first summary line is compared; anything after it is left unchecked.
    std::getline(in, first);
    EXPECT_EQ(first, c.summary);
  }
  std::remove(summary.c_str());
  // Integrated intensities switch the strain and size models off.
  Phase(3).Str = 1;
  // Irf belongs to the pair of phase and pattern, here phase 3 in pattern 1, the same pair that is
  // passed to the call.
  Phase_Pat(3, 1).Irf = -4;
  // The summary is opened again under the same name, but this time only the listing is compared,
  // and the file is removed straight after the call.
  records::Open(8, summary);
  const auto lines = setup_test::Listing_Of([] { setup::Write_Integrated_Intensity_Note(3, 1); });
  records::Close(8);
  std::remove(summary.c_str());
  EXPECT_EQ(Phase(3).Str, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       " => Integrated intensities or Flipping Ratios as observations for phase: 3",
                       "    Partial Structure Factors, Fp=A+iB, read from file"}));
}

}  // namespace
