// The viewer file of a crystal phase: view and background from the phase
// name, the drawing box of the cell comment, display words with a colour
// name found before the names it contains, bond commands, element fields.
#include "qd/final_output/final_output.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/common/text.hpp"

using namespace fixture;

namespace {

class Qst_File_Test : public Run_Test {};

TEST_F(Qst_File_Test, CrystalPhase) {
  qd::Pcr.NPHASE = 1;
  qd::Phase_Control& pc = qd::Phase(1);
  pc = {};
  pc.Phase_Name = "PbSO4 ROTAX 1 0 0 0 BKG WHITE";
  pc.Spg_Symbol = "P n m a";
  pc.Cell_Info = "# MULTIPLE BOX -1 2 -1 2 -1 2";
  pc.Cell.Cell_Lengths = {8.482f, 5.398f, 6.959f};
  pc.Cell.Cell_Angles = {90.0f, 90.0f, 90.0f};
  pc.Nat = 2;
  qd::Atom(1) = {};
  qd::Atom(1).Atom_Label = "O1";
  qd::Atom(1).Atom_Type = "O2-";
  qd::Atom(1).Atom_Info = "# RADIUS 0.4 COLOR DARKGREEN BOND Fe O 0 2.2";
  qd::Atom(1).Value[0] = 0.9081f;
  qd::Atom(1).Value[1] = 0.25f;
  qd::Atom(1).Value[2] = 0.5949f;
  qd::Atom(2) = {};
  qd::Atom(2).Atom_Label = "S";
  qd::Atom(2).Atom_Type = "S";
  qd::Atom(2).Atom_Info = "COLOR RED 0.5";  // a colour name needs the blanks after it
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(131, "job1.qst", o), 0);
  qd::final_output::Write_Qst_File(1, 0, 131);
  ASSERT_EQ(records::Close(131), 0);
  EXPECT_EQ(Bytes("job1.qst"),
            "!   FILE for QD_Studio: generated automatically by Quandrel \n"
            "!Title: " +
                vdl::Padded(pc.Phase_Name, 164) + "\n" + "SPACEG P n m a             \n" +
                "CELL     8.482000    5.398000    6.959000  90.0000  90.0000  90.0000   MULTIPLE \n" +
                vdl::Padded("BOX -1 2 -1 2 -1 2", 69) + "\n" + "ROTAX 1 0 0 0\n" +
                "BKG  1.00 1.00 1.00 1.00\n" +
                "ATOM O1      O -     0.90810  0.25000  0.59490   RADIUS 0.4 COLOR  0.00 0.39 0.00 1.00\n" +
                "ATOM S       S       0.00000  0.00000  0.00000  COLOR RED 0.5\n" +
                vdl::Padded("BOND Fe O 0 2.2", 80 - 29) + "\n");
}

}  // namespace
