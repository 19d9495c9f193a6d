// The rigid-body, form-factor, symmetry-mode and microstructure blocks on
// states filled by hand from the PbSO4 control file; the expected lines come
// from gfortran (tools/pcr_writer/gfortran_lines.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"
#include "writer_fixture.hpp"

namespace {

void Read_PbSO4() {
  fixture::Read_Text(fixture::File_Text(fixture::Reader_Data("pbso4.pcr")));
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
}

std::vector<std::string> Written_Lines() {
  const fixture::Written w = fixture::Write_In_Scratch();
  EXPECT_TRUE(w.ok) << fixture::Message();
  std::vector<std::string> lines;
  std::istringstream in(w.text);
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

// The written lines from the first one equal to expected[0], as many as
// expected holds.
std::vector<std::string> Block_At(const std::vector<std::string>& lines,
                                  const std::vector<std::string>& expected) {
  if (expected.empty()) return {};
  const auto at = std::find(lines.begin(), lines.end(), expected.front());
  const std::size_t n = std::min<std::size_t>(expected.size(), static_cast<std::size_t>(lines.end() - at));
  return std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(n));
}

void Set_Atom(int32_t a, const char* label, const char* type, int32_t mag, int32_t vek, int32_t nt,
              int32_t spc, const char* info, std::initializer_list<float> values) {
  qd::Atom_Params& at = qd::Atom(a);
  at = qd::Atom_Params{};
  at.Atom_Label = label;
  at.Atom_Type = type;
  at.Mag = mag;
  at.Vek = vek;
  at.N_t = nt;
  at.Spc = spc;
  at.Atom_Info = info;
  int32_t k = 1;
  for (float v : values) qd::Atom_Value(a, k++) = v;
}

TEST(PcrWriterBlocks, RigidBodyGroupsMembersAndOrdinaryAtoms) {
  Read_PbSO4();
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Jbt = 4;
  ph.Nat = 4;
  ph.Layer_Axis = 3;
  ph.Cell.Cell_Lengths[2] = 7.0f;
  // A group of Z-matrix kind with its angles in radians, a member, an
  // ordinary atom with betas, and a Cartesian group without angles.
  Set_Atom(1, "C1", "C", 3, 1, 0, 2, "#grp",
           {0.1f, 0.2f, 0.3f, 0.5f, 1.0f, 3.6f, 0.5f, 1.0f, 1.54f, 1.9106f, 3.1416f, 0.25f, 0.5f, 0.75f,
            0.25f, 2.0f});
  for (auto [k, c] : {std::pair{1, 11.0f}, {7, 21.0f}, {9, 31.0f}, {15, 41.0f}}) qd::Atom_Code(1, k) = c;
  Set_Atom(2, "C2", "C", 3, 1, 0, 2, "",
           {0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.39f, 2.0944f, 0.0f});
  for (auto [k, c] : {std::pair{4, 51.0f}, {9, 61.0f}, {10, 71.0f}}) qd::Atom_Code(2, k) = c;
  Set_Atom(3, "O", "O", 0, 0, 2, 0, "", {0.1f, 0.2f, 0.3f, 0.8f, 1.0f});
  for (int32_t k = 13; k <= 18; ++k) qd::Atom_Value(3, k) = 0.001f * static_cast<float>(k - 12);
  qd::Atom_Code(3, 1) = 81.0f;
  qd::Atom_Code(3, 13) = 91.0f;
  Set_Atom(4, "Fe1", "FE", 1, 0, 0, 1, "#fe",
           {0.5f, 0.5f, 0.5f, 0.3f, 1.0f, 1.0f, 0.1f, 0.2f, 0.0f, 0.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.3f, 0.0f});
  qd::Atom_Code(4, 2) = 101.0f;
  // An angle limit of the group in a simulated-annealing run.
  qd::Pcr.ICRYG = 3;
  qd::Pcr.NRELL = 1;
  qd::Arr.ILI(1) = 7;
  qd::Arr.NAMPAR(7) = "PhiIn_C1";
  qd::Arr.VL_Ch(1) = true;
  qd::Arr.VLIM1(7) = 0.0f;
  qd::Arr.VLIM2(7) = 1.5707964f;
  qd::Arr.VX(1) = 0.5f;
  qd::Arr.DVX(1) = 0.1f;
  qd::Arr.JPOUT(1) = 1;

  const std::vector<std::string> lines = Written_Lines();
  std::vector<std::string> expected = fixture::Gfortran_Lines("rigid_body");
  ASSERT_EQ(expected.size(), 19u);
  // The angles in degrees are values of the run (the state keeps radians):
  // each keeps six digits where its edit shows five.
  for (const auto& [edit, kept] : {std::pair{"   28.648   57.296  2  #grp", "  28.6479  57.2958  2  #grp"},
                                   {"   14.324    2.000", "  14.3239    2.000"},
                                   {"     -5.7296   1  PhiIn_C1", "    -5.72958   1  PhiIn_C1"}})
    for (std::string& line : expected)
      if (const std::size_t at = line.find(edit); at != std::string::npos)
        line.replace(at, std::string(edit).size(), kept);
  const std::string limit = expected.back();
  expected.pop_back();
  EXPECT_EQ(Block_At(lines, expected), expected);
  EXPECT_NE(std::find(lines.begin(), lines.end(), limit), lines.end()) << limit;
  // The state keeps its radians: a second write gives the same bytes.
  EXPECT_EQ(qd::Atom_Value(1, 7), 0.5f);
  EXPECT_EQ(qd::Arr.VLIM2(7), 1.5707964f);
  EXPECT_TRUE(qd::Arr.VL_Ch(1));
  EXPECT_EQ(Written_Lines(), lines);

  // Without a Z-matrix group the other coordinate header; a group of a kind
  // without a layout of its own is written in the plain layout.
  qd::Atom_Value(1, 6) = 3.4f;
  qd::Atom(4).Vek = 1;
  qd::Atom(4).Mag = 5;
  const std::vector<std::string> other = Written_Lines();
  EXPECT_NE(
      std::find(other.begin(), other.end(),
                "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND"),
      other.end());
  const auto fe1 = std::find_if(other.begin(), other.end(),
                                [](const std::string& s) { return s.rfind("Fe1", 0) == 0; });
  ASSERT_GE(std::distance(fe1, other.end()), 4);
  EXPECT_EQ(fe1[2].substr(fe1[2].size() - 12), "     1     5");
}

TEST(PcrWriterBlocks, FormFactorModelsFramesAndBetas) {
  Read_PbSO4();
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Jbt = 10;
  ph.Nat = 5;
  Set_Atom(1, "Fe", "MULT", 1, 1, 5, 1, "", {0.1f, 0.2f, 0.3f, 0.4f, 1.0f});
  Set_Atom(2, "O", "O", 0, 0, 3, 0, "#o", {0.5f, 0.5f, 0.5f, 0.6f, 1.0f});
  Set_Atom(3, "Cu", "DIPO", 0, 0, 4, 2, "", {0.0f, 0.0f, 0.0f, 0.6f, 1.0f});
  Set_Atom(4, "X", "ABCD", 0, 0, 4, 0, "", {0.0f, 0.0f, 0.0f, 0.6f, 1.0f});
  Set_Atom(5, "Y", "Y", 0, 0, 0, 0, "", {0.0f, 0.0f, 0.0f, 0.6f, 1.0f});
  for (int32_t a = 1; a <= 5; ++a)
    for (int32_t k = 6; k <= 50; ++k) qd::Atom_Value(a, k) = 0.01f * static_cast<float>(k);
  qd::Atom_Code(1, 1) = 121.0f;
  qd::Atom_Code(1, 19) = 111.0f;
  qd::Atom_Code(3, 19) = 111.0f;
  qd::Atom_Code(4, 19) = 111.0f;
  qd::Ff_Objects.assign(2, qd::Ff_Object{});
  qd::Ff_Objects[0].Ff_Exponents = {2, 2, 4, 4, 4, 4};
  qd::Ff_Objects[0].Local_Frame_Angle = 30.0f;
  qd::Ff_Objects[0].Local_Frame_Axis = {0.0f, 0.0f, 1.0f};
  qd::Ff_Objects[1].Ff_Exponents = {3, 1, 0, 0, 0, 0};
  qd::Ff_Objects[1].Local_Frame_By_Atoms = true;
  qd::Ff_Objects[1].Local_Frame_Text = "  1  2   Cu   O1   O2   O3";

  const std::vector<std::string> lines = Written_Lines();
  const std::vector<std::string> expected = fixture::Gfortran_Lines("form_factor");
  ASSERT_EQ(expected.size(), 52u);
  EXPECT_EQ(Block_At(lines, expected), expected);
  // The model counter runs over the file, not the phase.
  EXPECT_EQ(Written_Lines(), lines);
}

TEST(PcrWriterBlocks, SymmetryModesWithMagneticModes) {
  Read_PbSO4();
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Jbt = -6;
  ph.Nat = 1;
  Set_Atom(1, "Pb", "PB", 0, 0, 0, 0, "", {0.188f, 0.25f, 0.167f, 1.4f, 0.5f});
  ph.N_vector_modes = 2;
  ph.N_magnetic_modes = 1;
  qd::Vector_Modes = {
      {{1, "Pb", "GM1+", 1.0f, {0.1f, 0.0f, 0.2f}}, {2, "S", "GM4-", -0.5f, {0.0f, 1.0f, 0.0f}}}};
  qd::Magnetic_Modes = {{{1, "Pb", "mGM2", 1.0f, {0.0f, 0.0f, 1.0f}}}};
  ph.N_amplitudes = 2;
  ph.N_magnetic_amplitudes = 1;
  ph.Amplitude_Flags[0] = 1;
  ph.Amplitude_Flags[1] = 0;
  ph.Max_Amplitude_Given = true;
  ph.Max_Amplitude = 1.5f;
  ph.Further_Labels[97] = "A1";
  ph.Further_Labels[98] = "A2";
  ph.Further_Labels[99] = "MA1";
  qd::Phase_Value(1, 98, 1) = 0.25f;
  qd::Phase_Code(1, 98, 1) = 121.0f;
  qd::Phase_Value(1, 99, 1) = -0.1f;
  qd::Phase_Value(1, 100, 1) = 2.0f;
  qd::Phase_Code(1, 100, 1) = 131.0f;
  const std::vector<std::string> lines = Written_Lines();
  const std::vector<std::string> expected = fixture::Gfortran_Lines("modes");
  ASSERT_EQ(expected.size(), 17u);
  EXPECT_EQ(Block_At(lines, expected), expected);

  // The amplitude flags in their written forms; (1, -1, 0, 3), whose list of
  // refined and fixed modes would read back as other flags, goes out as the
  // flags themselves.
  ph.Jbt = 6;
  const std::vector<std::string> flags = fixture::Gfortran_Lines("mode_flags");
  ASSERT_EQ(flags.size(), 7u);
  const std::vector<std::vector<int32_t>> cases = {{1, 1, 1}, {0, 0},  {1, 0, 1}, {1, -1, 0, 3},
                                                   {-1, -1},  {-2, 1}, {}};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    ph.N_amplitudes = static_cast<int32_t>(cases[c].size());
    ph.Amplitude_Flags.fill(0);
    std::copy(cases[c].begin(), cases[c].end(), ph.Amplitude_Flags.begin());
    const std::vector<std::string> w = Written_Lines();
    EXPECT_NE(std::find(w.begin(), w.end(), flags[c]), w.end()) << flags[c];
    EXPECT_EQ(std::find(w.begin(), w.end(), "! Basis Vectors of Magnetic Symmetry Modes for each atom "),
              w.end());
  }
}

// The lines between the orientation block and the plot range: the
// microstructure blocks of the one phase.
std::vector<std::string> Microstructure_Lines() {
  const std::vector<std::string> lines = Written_Lines();
  const auto head = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& s) { return s.rfind("!  Pref1", 0) == 0; });
  const auto end = std::find(lines.begin(), lines.end(), "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  if (head == lines.end() || end - head < 3) return {"(blocks not found)"};
  return std::vector<std::string>(head + 3, end);
}

TEST(PcrWriterBlocks, ShiftSizeAndStrainBlocksByModel) {
  struct Case {
    const char* name;
    int32_t sol, mods, size, str, strain, npr;
  };
  const Case cases[] = {
      {"micro_a", 1, 106, -15, 1, 7, 7},  // Laue-class shifts, size harmonics, quartic strains
      {"micro_b", 1, -3, -2, 3, 0, 7},    // shift rules, additional strains; with Str 3 no size
                                          // lines and without a strain model no Lorentzian line
      {"micro_c", 0, 5, 30, 2, 0, 5},     // generalised size with column names
      {"micro_d", 0, 0, 1, 4, 14, 5},     // platelet, strain harmonics
      {"micro_e", 0, 0, 0, -1, 2, 5},     // generalised size, quartic strains of 2/m (b)
      {"micro_f", 0, 0, 0, 0, 9, 7},      // five additional strains
      {"micro_g", 0, 0, 0, 0, 7, 5},      // axial microstrain vector
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read_PbSO4();
    qd::Phase_Control& ph = qd::Phase(1);
    ph.Sol = c.sol;
    ph.ModS = c.mods;
    ph.Size_Model = c.size;
    ph.Str = c.str;
    ph.Strain_Model = c.strain;
    qd::Phase_Pat(1, 1).Npr = c.npr;
    for (int32_t k = 18; k <= 90; ++k) {
      qd::Phase_Value(1, k, 1) = 0.001f * static_cast<float>(k);
      qd::Phase_Code(1, k, 1) = static_cast<float>(10 * k + 1);
    }
    for (int32_t i = 0; i < 3; ++i) ph.Shift_Conditions[static_cast<std::size_t>(i)] = {1, 0, 0, 2, i + 1};
    ph.Size_Conditions[0] = {{1, 0, 0}, {1.0f, 0.0f, 0.0f, 2.0f, 0.0f}};
    ph.Size_Conditions[1] = {{0, 0, 1}, {0.0f, 0.0f, 1.0f, 2.0f, 1.0f}};
    ph.Size_Axis = {0.0f, 0.0f, 1.0f, 0.0f};
    ph.Strain_Axis = {1.0f, 1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Microstructure_Lines(), fixture::Gfortran_Lines(c.name));
  }
}

TEST(PcrWriterBlocks, ModelsWithoutLinesWriteNothing) {
  Read_PbSO4();
  qd::Phase_Control& ph = qd::Phase(1);
  ph.ModS = 106;        // no shift block without Sol
  ph.Size_Model = -10;  // no size lines
  ph.Strain_Model = 0;
  qd::Phase_Pat(1, 1).Npr = 7;  // and no Lorentzian strain for model 0 with Str 0
  EXPECT_EQ(Microstructure_Lines(), std::vector<std::string>{});
  ph.Sol = 1;
  ph.ModS = 0;
  EXPECT_EQ(Microstructure_Lines().size(), 3u);  // the two Shift1 lines only
}

}  // namespace
