// Rigid-body groups and symmetry-mode flags written, read back and written
// again: the same bytes, the same atoms and the same flags where a written
// form can hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "qd/pcr_reader/atom_labels.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"
#include "writer_fixture.hpp"

namespace {

void Read_PbSO4() {
  fixture::Read_Text(fixture::File_Text(fixture::Reader_Data("pbso4.pcr")));
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
}

std::string Write_And_Read() {
  const std::string text = fixture::Write_In_Scratch().text;
  fixture::Read_Text(text);
  EXPECT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
  return text;
}

void Set_Atom(int32_t a, const char* label, int32_t kind, int32_t deg, std::initializer_list<float> values) {
  qd::Atom_Params& at = qd::Atom(a);
  at = qd::Atom_Params{};
  at.Atom_Label = label;
  at.Atom_Type = "C";
  at.Mag = kind;
  at.Vek = deg;
  int32_t k = 1;
  for (float v : values) qd::Atom_Value(a, k++) = v;
  for (k = 1; k <= 15; ++k) qd::Atom_Code(a, k) = static_cast<float>(10 * (a * 16 + k) + 1);
  // P6 of a group's first atom is the group's option, which no code refines.
  if (qd::pcr_reader::Label_Index_Is_One(label)) qd::Atom_Code(a, 6) = 0.0f;
}

// The run keeps the angles of groups with DEG > 0 in radians; the file has
// degrees.
void Angles_To_Radians() {
  for (int32_t a = 1; a <= qd::Phase(1).Nat; ++a) {
    const qd::Atom_Params& at = qd::Atom(a);
    if (at.Vek <= 0) continue;
    auto rad = [&](int32_t k) {
      qd::Atom_Value(a,
                     k) = static_cast<float>(static_cast<double>(qd::Atom_Value(a, k)) / 57.29577951308232);
    };
    if (at.Atom_Label.back() == '1')
      for (int32_t k : {7, 8, 15}) rad(k);
    if (at.Mag == 0 || at.Mag == 3) {
      rad(10);
      rad(11);
    } else if (at.Mag == 2) {
      rad(10);
    }
  }
}

TEST(AtomBlocksRoundTrip, RigidBodyGroupsOfEveryKind) {
  for (int32_t deg : {0, 1}) {
    for (int32_t kind : {0, 1, 2, 3, 5}) {
      SCOPED_TRACE("DEG " + std::to_string(deg) + " KIND " + std::to_string(kind));
      Read_PbSO4();
      qd::Phase_Control& ph = qd::Phase(1);
      ph.Jbt = 4;
      ph.Nat = 3;
      Set_Atom(1, "C1", kind, deg,
               {0.125f, 0.25f, 0.375f, 0.5f, 1.0f, 1.0f, 0.5f, 0.25f, 1.5f, 0.75f, 0.5f, 0.25f, 0.5f, 0.75f,
                0.125f, 2.0f});
      Set_Atom(2, "C2", kind, deg, {0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 1.25f, 0.5f, 0.25f});
      Set_Atom(3, "O", 0, 0, {0.125f, 0.25f, 0.375f, 0.75f, 1.0f});
      // Two further parameters of the phase, after its profile lines.
      ph.Furth = 2;
      ph.Further_Labels[97] = "TLS_1";
      ph.Further_Labels[98] = "TLS_22";
      qd::Phase_Value(1, 98, 1) = 0.5f;
      qd::Phase_Code(1, 98, 1) = 331.0f;
      qd::Phase_Value(1, 99, 1) = -0.25f;
      const std::vector<qd::Atom_Params> set(qd::Atoms.begin(), qd::Atoms.begin() + 3);
      const std::string first = Write_And_Read();
      Angles_To_Radians();
      for (int32_t a = 1; a <= 3; ++a) {
        const qd::Atom_Params& at = qd::Atom(a);
        EXPECT_EQ(at.Mag, set[static_cast<std::size_t>(a - 1)].Mag) << a;
        EXPECT_EQ(at.Vek, set[static_cast<std::size_t>(a - 1)].Vek) << a;
        for (int32_t k = 1; k <= 11; ++k) {
          if (a == 2 && k >= 6 && k <= 8) continue;  // written as integers
          EXPECT_NEAR(at.Value[static_cast<std::size_t>(k - 1)],
                      set[static_cast<std::size_t>(a - 1)].Value[static_cast<std::size_t>(k - 1)], 2.0e-5)
              << a << " " << k;
        }
      }
      EXPECT_EQ(ph.Last_Further_Slot, 99);
      EXPECT_EQ(ph.Further_Labels[98], "TLS_22");
      EXPECT_EQ(qd::Phase_Value(1, 98, 1), 0.5f);
      EXPECT_EQ(qd::Phase_Code(1, 98, 1), 331.0f);
      EXPECT_EQ(qd::Phase_Value(1, 99, 1), -0.25f);
      EXPECT_EQ(Write_And_Read(), first);
    }
  }
}

TEST(AtomBlocksRoundTrip, ModeFlagsReadBackWhereAFormHoldsThem) {
  const struct {
    std::vector<int32_t> flags;
    bool faithful;
  } cases[] = {
      {{}, true},           {{1}, true},       {{0}, false},  // one fixed amplitude has no form of its own
      {{-1}, true},         {{1, 1}, true},    {{0, 0}, false},       {{1, 0, 1}, true},
      {{-1, -1, -1}, true}, {{0, 0, 0}, true}, {{1, -1, 0, 3}, true}, {{-1, 1, -1, 0, -1}, true},
      {{2, 0, 0}, true},    {{-2, 1}, false},  // a phase-wide first flag stands for all
  };
  std::vector<std::pair<std::vector<int32_t>, bool>> all;
  for (const auto& c : cases) all.emplace_back(c.flags, c.faithful);
  // 101 amplitudes: a short list of refined and fixed ones reads back; 101
  // flags of 0 and 1 cannot be held by the 100 values of the line.
  std::vector<int32_t> few(101, -1), many(101, 1);
  few[4] = 1;
  few[100] = 0;
  many[7] = 0;
  all.emplace_back(few, true);
  all.emplace_back(many, false);
  for (const auto& [flags, faithful] : all) {
    SCOPED_TRACE("N " + std::to_string(flags.size()) +
                 (flags.empty() ? "" : " first " + std::to_string(flags[0])));
    Read_PbSO4();
    qd::Phase_Control& ph = qd::Phase(1);
    ph.Jbt = 6;
    ph.Phase_Name = "PbSO4                          FIX xyz";  // as the reader completes it
    ph.N_vector_modes = 1;
    qd::Vector_Modes = {{{1, "Pb", "GM1+", 1.0f, {0.125f, 0.0f, 0.25f}}}};
    const int32_t n = static_cast<int32_t>(flags.size());
    ph.N_amplitudes = n;
    ph.Furth = n;
    ph.Amplitude_Flags.fill(0);
    std::copy(flags.begin(), flags.end(), ph.Amplitude_Flags.begin());
    for (int32_t i = 1; i <= n; ++i) {
      ph.Further_Labels[static_cast<std::size_t>(96 + i)] = "A" + std::to_string(i);
      qd::Phase_Value(1, 97 + i, 1) = 0.125f * static_cast<float>(i % 8);
    }
    const std::string first = Write_And_Read();
    const std::vector<int32_t> read(ph.Amplitude_Flags.begin(), ph.Amplitude_Flags.begin() + n);
    EXPECT_EQ(read == flags, faithful);
    // Flags without a form come back changed once, then stay.
    const std::string second = Write_And_Read();
    if (faithful) {
      EXPECT_EQ(second, first);
    }
    EXPECT_EQ(Write_And_Read(), second);
  }
}

}  // namespace

namespace {

// A Laue pattern: reflection files, a histogram spectrum, absorption and
// efficiency coefficients; the VARY and FIX words set their codes on
// reading, and the rewritten file reads back to the same bytes.
TEST(LaueRoundTrip, SpectrumCoefficientsAndCodes) {
  Read_PbSO4();
  qd::Pcr_Pat(1).IXUNIT = 10;
  qd::Pcr_Pat(1).Int_Flag = true;  // Laue data are integrated intensities
  // and its phase is then on the integrated profile, as reading makes it:
  // the file holds the integrated phase's lines.
  qd::Phase_Pat(1, 1).Irf = 4;
  qd::Pattern_Params& p = qd::Pattern(1);
  p.N_Sets = 2;
  p.Int_File_Names = {"laue1.int", "laue2.int"};
  p.Inc_Spect = 3;
  p.Abs_Model = 1;
  p.Det_Eff = 1;
  p.Thmin = 0.05f;
  p.Thmax = 0.8f;
  p.Delta_Stl = 0.0f;
  p.Bck_Pos[0] = 0.8f;
  p.Bck_Pos[1] = 1.2f;
  p.Bck_Pos[2] = 2.5f;
  for (int32_t k = 1; k <= 43; ++k) qd::Pattern_Value(k, 1) = 0.25f * static_cast<float>(k);
  for (int32_t k = 1; k <= 300; ++k) qd::Pattern_Code(k, 1) = 0.0f;
  qd::Pattern_Code(13, 1) = 11.0f;
  qd::Pcr_Pat(1).Vary_Given = true;
  qd::Pcr_Pat(1).Vary_Line = "VARY flux_2 abs_3 eff_4";
  qd::Pcr_Pat(1).Fix_Given = true;
  qd::Pcr_Pat(1).Fix_Line = "FIX flux_3";
  const std::string first = fixture::Write_In_Scratch().text;
  const std::vector<std::pair<std::string, std::string>> sets = {{"laue1.int", ""}, {"laue2.int", ""}};
  fixture::Read_Text(first, {"neutron.dat"}, sets);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
  EXPECT_EQ(p.Int_File_Names, (std::vector<std::string>{"laue1.int", "laue2.int"}));
  EXPECT_EQ(p.Delta_Stl, 0.01f);
  EXPECT_EQ(p.Lambda_min, 0.8f);
  EXPECT_EQ(p.Lambda_max, 2.5f);
  EXPECT_EQ(qd::Pattern_Value(43, 1), 10.75f);
  EXPECT_EQ(qd::Pattern_Value(40, 1), 10.0f);
  EXPECT_EQ(qd::Pattern_Code(13, 1), 11.0f);
  // VARY: two fluxes, three absorption terms of each set, four
  // efficiencies; FIX: the fluxes from the third on.
  for (int32_t k : {41, 42, 17, 18, 19, 29, 30, 31, 1, 4}) EXPECT_EQ(qd::Pattern_Code(k, 1), 1.0f) << k;
  for (int32_t k : {43, 20, 32, 5}) EXPECT_EQ(qd::Pattern_Code(k, 1), 0.0f) << k;
  const std::string second = fixture::Write_In_Scratch().text;
  fixture::Read_Text(second, {"neutron.dat"}, sets);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
  EXPECT_EQ(fixture::Write_In_Scratch().text, second);
}

}  // namespace

namespace {

// An atom's N_t decides its extra lines as the reader takes them: betas for
// N_t 2, none for -2.
TEST(AtomBlocksRoundTrip, BetaLinesOnlyWhereTheReaderTakesThem) {
  for (int32_t nt : {2, -2}) {
    SCOPED_TRACE("N_t " + std::to_string(nt));
    Read_PbSO4();
    qd::Atom(1).N_t = nt;
    for (int32_t k = 13; k <= 18; ++k) qd::Atom_Value(1, k) = 0.001f * static_cast<float>(k - 12);
    const std::string first = Write_And_Read();
    EXPECT_EQ(qd::Atom(1).N_t, nt);
    EXPECT_EQ(qd::Atom_Value(1, 14), nt == 2 ? 0.002f : 0.0f);
    EXPECT_EQ(qd::Atom(2).Atom_Label, "S");
    const std::string second = Write_And_Read();
    if (nt == 2) {
      EXPECT_EQ(second, first);
    }
    EXPECT_EQ(Write_And_Read(), second);
  }
}

}  // namespace

namespace {

void Set_Ff_Atom(int32_t a, const char* label, const char* type, int32_t nt, int32_t spc) {
  qd::Atom_Params& at = qd::Atom(a);
  at = qd::Atom_Params{};
  at.Atom_Label = label;
  at.Atom_Type = type;
  at.N_t = nt;
  at.Spc = spc;
  for (int32_t k = 1; k <= 5; ++k) qd::Atom_Value(a, k) = 0.125f * static_cast<float>(k);
  for (int32_t k = 6; k <= 50; ++k) qd::Atom_Value(a, k) = 0.015625f * static_cast<float>(k % 16);
  qd::Atom_Code(a, 1) = static_cast<float>(10 * a + 1);
  qd::Atom_Code(a, 19) = static_cast<float>(10 * a + 101);
}

// The form-factor layout of a crystal+magnetic phase: every N_t, the model
// words with their local frames (angle and axis, or atoms), the generic
// block and a SASH object read back and rewrite to the same bytes.
TEST(AtomBlocksRoundTrip, FormFactorAtomsOfEveryKind) {
  Read_PbSO4();
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Jbt = 10;
  ph.Nat = 8;
  Set_Ff_Atom(1, "Fe", "MULT", 5, 1);
  Set_Ff_Atom(2, "O", "O", 3, 0);
  Set_Ff_Atom(3, "Cu", "DIPO", 4, 2);
  Set_Ff_Atom(4, "X", "ABCD", 4, 0);
  Set_Ff_Atom(5, "Y", "Y", 0, 0);
  Set_Ff_Atom(6, "Z", "HXAP", -5, 3);
  Set_Ff_Atom(7, "W", "DISP", -4, 0);
  Set_Ff_Atom(8, "V", "QUAD", 4, 4);
  qd::Ff_Objects.assign(4, qd::Ff_Object{});
  qd::Ff_Objects[0].Ff_Exponents = {2, 2, 4, 4, 4, 4};
  qd::Ff_Objects[0].Local_Frame_Angle = 30.0f;
  qd::Ff_Objects[0].Local_Frame_Axis = {0.0f, 0.0f, 1.0f};
  qd::Ff_Objects[1].Ff_Exponents = {3, 1, 0, 0, 0, 0};
  qd::Ff_Objects[1].Local_Frame_By_Atoms = true;
  qd::Ff_Objects[1].Local_Frame_Text = "1  2   Cu   O1   O2   O3";  // left-adjusted, as read
  qd::Ff_Objects[1].Local_Frame_Axis = {0.0f, 0.0f, 1.0f};
  qd::Ff_Objects[2].Ff_Exponents = {4, 2, 0, 0, 0, 0};
  qd::Ff_Objects[2].Local_Frame_Angle = 45.0f;
  qd::Ff_Objects[2].Local_Frame_Axis = {1.0f, 0.0f, 0.0f};
  qd::Ff_Objects[3].Ff_Exponents = {2, 1, 0, 0, 0, 0};
  qd::Ff_Objects[3].Local_Frame_Axis = {0.0f, 1.0f, 0.0f};
  const std::string first = Write_And_Read();
  EXPECT_EQ(qd::Ff_Objects.size(), 4u);
  EXPECT_EQ(qd::Atom(6).N_t, -5);
  EXPECT_EQ(qd::Atom_Code(6, 19), 161.0f);
  EXPECT_EQ(qd::Atom_Value(1, 50), 0.03125f);
  EXPECT_TRUE(qd::Ff_Objects[1].Local_Frame_By_Atoms);
  EXPECT_EQ(qd::Ff_Objects[2].Local_Frame_Angle, 45.0f);
  EXPECT_EQ(Write_And_Read(), first);
}

}  // namespace

namespace {

// A crystal+magnetic phase described by symmetry modes (Jbt -6): the
// magnetic modes and amplitudes follow the structural ones; the file reads,
// rewrites and reads back to the same bytes.
TEST(AtomBlocksRoundTrip, MagneticModesOfAShubnikovPhase) {
  const std::string mno = fixture::File_Text(fixture::Reader_Data("mno_shubnikov.pcr"));
  std::vector<std::string> lines;
  {
    std::istringstream in(mno);
    for (std::string s; std::getline(in, s);) lines.push_back(s);
  }
  ASSERT_EQ(lines.size(), 90u);
  // The magnetic phase alone, as phase 1, with its mode block after the atom.
  std::vector<std::string> file(lines.begin(), lines.begin() + 21);
  file[3] = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  file.insert(file.end(), lines.begin() + 48, lines.begin() + 77);
  file[27] = "   1   0   0 0.0 0.0 1.0  -6   0   2   0   0          0.000   0   5   0";
  for (const char* l : {"V_MODES    1", "   1  Mn      GM1+    0.100000  0.000000  0.000000    1.000000",
                        "M_MODES    1", "   1  Mn      mGM2+   0.000000  0.000000  1.000000    1.000000",
                        "A_MODES    1    1", "Max_Amplitude    0.5000", "      A1   0.100000  0.000000",
                        "MA_MODES    1", "      MA1  0.300000  0.000000"})
    file.push_back(l);
  file.insert(file.end(), lines.begin() + 77, lines.end());
  std::string text;
  for (const std::string& s : file) text += s + "\n";
  fixture::Read_Text(text);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
  const qd::Phase_Control& ph = qd::Phase(1);
  EXPECT_EQ(ph.N_magnetic_modes, 1);
  EXPECT_EQ(qd::Magnetic_Modes[0][0].Irrep, "mGM2+");
  EXPECT_EQ(ph.Furth, 2);
  EXPECT_EQ(ph.Last_Further_Slot, 99);
  EXPECT_TRUE(ph.Max_Amplitude_Given);
  EXPECT_FALSE(ph.Max_Mag_Amplitude_Given);
  EXPECT_EQ(ph.Further_Labels[98], "MA1");
  EXPECT_EQ(qd::Phase_Value(1, 99, 1), 0.3f);
  const std::string first = Write_And_Read();
  EXPECT_EQ(Write_And_Read(), first);
}

}  // namespace
