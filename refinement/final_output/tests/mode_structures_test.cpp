// The structures of a symmetry-mode phase: two modes on a cubic P 1 cell,
// the first refined with its sigma and drawn with arrows at the parent
// positions, the second fixed and drawn displaced; the representation
// variant with its global amplitudes; the complete structure in the VDF
// file, and the phase keeping it afterwards.
#include <algorithm>
#include <filesystem>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/tests/text_lines.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;

namespace {

class Mode_Structures_Test : public Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    EXPECT_EQ(records::Open(7, "job.out", o), 0);
    EXPECT_EQ(records::Open(8, "job.sum", o), 0);
  }

  static qd::Phase_Control& Phase() {
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.NPHASE = 1;
    qd::Phase_Control& pc = qd::Phase(1);
    pc = {};
    pc.Phase_Name = "PbSO4 modes";
    pc.Spg_Symbol = "P 1";
    vdl::symmetry::Set_SpaceGroup("P 1", pc.Spg);
    vdl::cell::Set_Crystal_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, pc.Cell);
    pc.Cell.Lengths_Sigma = {0.0005f, 0.0f, 0.0f};
    pc.Jbt = 6;
    pc.Nat = 2;
    pc.Max_Dst_Dist = 3.0f;
    pc.Bvs_Tolerance = 5.0f;
    const std::array<const char*, 2> labels{"Pb", "O3"}, types{"PB", "O"};
    const std::array<qd::Vec3R, 2> xyz{qd::Vec3R{0.1f, 0.2f, 0.3f}, qd::Vec3R{0.5f, 0.5f, 0.5f}};
    for (int32_t k = 1; k <= 2; ++k) {
      qd::Atom_Params& a = qd::Atom(k);
      a = {};
      a.Atom_Label = labels[static_cast<std::size_t>(k - 1)];
      a.Atom_Type = types[static_cast<std::size_t>(k - 1)];
      a.Value[0] = xyz[static_cast<std::size_t>(k - 1)][0];
      a.Value[1] = xyz[static_cast<std::size_t>(k - 1)][1];
      a.Value[2] = xyz[static_cast<std::size_t>(k - 1)][2];
      a.Value[3] = 0.5f;
      a.Value[4] = 1.0f;
    }
    qd::Atom(2).Atom_Info = "# COLOR RED BOND O3 Pb 0 3.0";
    pc.N_amplitudes = 2;
    pc.Further_Labels[97] = "A1";
    pc.Further_Labels[98] = "A2";
    pc.Amplitude_Flags[0] = 1;
    pc.Amplitude_Flags[1] = 0;
    qd::Phase_Value(1, 98, 1) = 2.0f;  // refined as parameter 1
    qd::Phase_Param_No(1, 98, 1) = 1;
    qd::Arr.SVALX(1) = 0.1f;
    qd::Phase_Value(1, 99, 1) = 1.0f;  // fixed
    qd::Vector_Modes.assign(1, {});
    qd::Vector_Modes[0] = {{1, "O3", "GM1+", 1.0f, {0.01f, 0.0f, 0.0f}},
                           {2, "O3", "GM1+", 0.5f, {0.0f, 0.02f, 0.0f}},
                           {2, "Pb", "GM2-", 1.0f, {0.0f, 0.0f, 0.01f}}};
    pc.N_vector_modes = 3;
    return pc;
  }

  static std::string Text(const std::string& name) {
    records::Close_All();
    return Bytes(name);
  }
};

TEST_F(Mode_Structures_Test, SingleModesAndCompleteStructure) {
  Phase();
  EXPECT_TRUE(qd::final_output::Write_Mode_Structures(1, 0));
  // The parent positions with the arrows of mode 1 (O3 moves by 0.1 A
  // along a: an arrow of 1.0, scaled to 1.2).
  EXPECT_EQ(Bytes("job_1_mode_1.qst"),
            "!Title: Structure corresponding to the single mode #  1 with amplitude A1 :   2.00000\n"
            "SPACEG P 1                 \n"
            "CELL     5.00000    5.00000    5.00000    90.0000    90.0000    90.0000\n"
            "box -0.29 1.29  -0.31 1.31 -0.25 1.25\n"
            "Atom Pb     PB   0.10000     0.20000     0.30000  \n"
            "Atom O3     O    0.50000     0.50000     0.50000   COLOR  1.00 0.00 0.00 1.00\n"
            "BOND O3 Pb 0 3.0" +
                std::string(52, ' ') + "\narrow_disp\n{\nLATTICE P\nK   0.0   0.0   0.0\n" +
                vdl::Padded("SYMM x,y,z", 80) + "\n" + vdl::Padded("MSYM u,v,w, 0.0", 80) +
                "\n"
                "MATOM Pb     PB     0.10000   0.20000   0.30000   Scale   1.2000\n"
                "SKP    1   1        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000\n"
                "MATOM O3     O      0.50000   0.50000   0.50000   Scale   1.2000\n"
                "SKP    1   1        1.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000\n}\n");
  // Mode 2 drawn displaced, without arrows.
  const std::string second = Bytes("job_1_mode_2.qst");
  EXPECT_NE(second.find("Atom Pb     PB   0.10000     0.20000     0.31000  \n"
                        "Atom O3     O    0.50000     0.51000     0.50000   COLOR"),
            std::string::npos)
      << second;
  EXPECT_EQ(second.find("arrow_disp"), std::string::npos);
  // The complete structure: the sigma of x of O3 from the refined amplitude
  // alone, the fixed amplitude adding none.
  EXPECT_EQ(Bytes("job_1.vdf"),
            "!\nTitle  VDF-file generated from Quandrel for phase: PbSO4 modes\n"
            "CELL  5.0000(5)  5.00000  5.00000  90.00000  90.00000  90.00000\n!\nSpGR  P 1\n!\n"
            "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]\n"
            "Atom Pb     PB     0.10000       0.20000       0.31000       0.50000       1.00000\n"
            "Atom O3     O      0.5200(10)    0.51000       0.50000       0.50000       1.00000\n"
            "!\n!   Valenz instructions \nDISTANCE \nRESTRAINTS \nDMAX   3.0000  0.0000\nTOL    5.0000\n");
  const std::vector<std::string> out = Lines(Text("job.out"));
  auto has = [&](const std::string& l) { return std::find(out.begin(), out.end(), l) != out.end(); };
  EXPECT_TRUE(has("   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE:   1"));
  EXPECT_TRUE(has(" => Structure corresponding to the single mode #  1 with amplitude A1 :   2.00000"));
  // Flag 1 lists the parent position with the mode's displacement.
  EXPECT_TRUE(has(
      "     Atom O3     O    0.50000     0.50000     0.50000      0.02000   0.00000   0.00000     0.10000"));
  EXPECT_TRUE(
      has("     Atom O3     O      0.5200(10)    0.51000       0.50000       0.50000       1.00000      "
          "  0.02000   0.01000   0.00000     0.11180"));
  // The phase now holds the complete structure; its parents stay known,
  // and a second call adds nothing.
  EXPECT_FLOAT_EQ(qd::Atom(2).Value[0], 0.52f);
  EXPECT_FLOAT_EQ(qd::final_output::Mode_Parent_Position(1, 2)[0], 0.5f);
  EXPECT_FLOAT_EQ(qd::final_output::Mode_Position(1, 2)[0], 0.52f);
  EXPECT_TRUE(qd::final_output::Write_Mode_Structures(1, 0));
  EXPECT_FLOAT_EQ(qd::Atom(2).Value[0], 0.52f);
  qd::final_output::Forget_Mode_Parents();
}

TEST_F(Mode_Structures_Test, Representations) {
  qd::Phase_Control& pc = Phase();
  pc.Amplitude_Flags[0] = 2;
  qd::Vector_Modes[0][2].Irrep = "GM2/x";  // a label that cannot stand in a file name as it is
  qd::Vector_Modes[0][2].V = {};
  EXPECT_TRUE(qd::final_output::Write_Mode_Structures(1, 0));
  EXPECT_FALSE(std::filesystem::exists("job_1_mode_1.qst"));
  const std::string first = Bytes("job_1_Irrep_GM1+.qst");
  EXPECT_NE(first.find("!Title: Structure corresponding to the single Irreducible representation:GM1+\n"),
            std::string::npos);
  EXPECT_NE(first.find("SKP    1   1        1.00000   0.50000   0.00000"), std::string::npos) << first;
  // Mode 2 counts under its first label only: the second representation
  // has no amplitude, and its zero arrows keep a finite scale.
  const std::string second = Bytes("job_1_Irrep_GM2_x.qst");
  EXPECT_NE(second.find("MATOM O3     O      0.50000   0.50000   0.50000   Scale   1.0000\n"),
            std::string::npos)
      << second;
  const std::string sum = Text("job.sum");
  EXPECT_NE(sum.find("   => Global Amplitude of Representation GM1+ :  2.24(9)\n"
                     "   => Global Amplitude of Representation GM2/x :  0.00000\n \n"),
            std::string::npos)
      << sum;
  qd::final_output::Forget_Mode_Parents();
}

// A mode numbered above 1000 stops the phase's structures before any file;
// more than 48 representations stop the representation structures, the
// complete structure is still written.
TEST_F(Mode_Structures_Test, RefusedModes) {
  Phase();
  qd::Vector_Modes[0][0].Nm = 1001;
  EXPECT_FALSE(qd::final_output::Write_Mode_Structures(1, 0));
  EXPECT_FALSE(std::filesystem::exists("job_1.vdf"));
  EXPECT_FLOAT_EQ(qd::Atom(2).Value[0], 0.5f);
  qd::Phase_Control& pc = Phase();
  pc.Amplitude_Flags[0] = 2;
  for (int i = 0; i < 49; ++i) qd::Vector_Modes[0].push_back({1, "Pb", "R" + std::to_string(i), 0.0f, {}});
  pc.N_vector_modes = static_cast<int32_t>(qd::Vector_Modes[0].size());
  EXPECT_FALSE(qd::final_output::Write_Mode_Structures(1, 0));
  EXPECT_FALSE(std::filesystem::exists("job_1_Irrep_GM1+.qst"));
  EXPECT_NE(Bytes("job_1.vdf").find("Atom O3     O      0.5200(10)"), std::string::npos);
  qd::final_output::Forget_Mode_Parents();
}

}  // namespace
