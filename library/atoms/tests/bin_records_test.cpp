/*
 * Checks the binary form of an atom list by writing it to a temporary file, reading it back and
 * comparing field by field. Sample builds the atoms, Write and Read each open and close their own
 * unit, and Expect_Same compares two records. File sizes are checked too, which fixes the layout
 * as a 4-byte count followed by records of equal length. The second test damages such files and
 * looks at what the reader still delivers.
 */
#include "vdl/atoms/bin_records.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/records/records.hpp"

namespace {

using namespace vdl::atoms;

// Stream access adds no record markers, so the size checks can count the bytes exactly.
const records::Open_Options Stream_Write{records::Open_Status::Replace, records::Open_Action::Write,
                                         records::Open_Access::Stream, records::Open_Form::Unformatted};
const records::Open_Options Stream_Read{records::Open_Status::Old, records::Open_Action::Read,
                                        records::Open_Access::Stream, records::Open_Form::Unformatted};

// Label, Active, Multiplicity and the first coordinate change with i, so records read in the wrong
// order would show.
Atom_List Sample(int32_t n) {
  Atom_List list;
  Allocate_Atom_List(n, list);
  for (int32_t i = 0; i < n; ++i) {
    Atom& a = list.Atoms[static_cast<std::size_t>(i)];
    a.Label = "Fe" + std::to_string(i + 1) + "_site";
    a.Chem_Symbol = "Fe";
    a.Scatt_Symbol = "Fe3+";
    // Differs from the initial ".", which lets the round trip show that this field does not come
    // back.
    a.Site_Letter = "b";
    a.Active = i % 2 == 0;
    a.Atomic_Number = 26;
    a.Multiplicity = 4 + i;
    a.Coords = {0.125f * static_cast<float>(i), 0.3f, -0.7f};
    a.Coords_Sigma = {0.001f, 0.002f, 0.003f};
    a.Coords_Code = {11, 0, -3};
    a.Occ = 0.5f;
    a.Biso_Code = 7;
    a.ADP_Kind = "u_ij";
    a.Thermal_Kind = "aniso";
    a.U = {0.01f, 0.02f, 0.03f, -0.001f, 0.002f, 0.0f};
    a.U_Code[5] = 42;
    a.Charge = 3.0f;
    a.Moment = 4.5f;
    a.Aux_Index = {1, 2, 3, 4, 5};
    a.N_Free = 2;
    // The last of the 25 slots, far beyond N_Free = 2: the whole array has to survive, not just
    // the values in use.
    a.Free_Values[24] = 9.5f;
    a.Free_Code[0] = -1;
    a.Info = "from a test";
  }
  return list;
}

// The process id keeps test programs running at the same time from sharing a file.
std::string File(const char* name) { return ::testing::TempDir() + std::to_string(::getpid()) + "_" + name; }

void Write(const Atom_List& list, const std::string& file) {
  ASSERT_EQ(records::Open(61, file, Stream_Write), records::Ok);
  Write_Bin_Atom_List(list, 61);
  records::Close(61);
}

// Returns a value, so it cannot use ASSERT_EQ, which needs a void function; a failed open is
// recorded and the read still goes on.
Atom_List Read(const std::string& file, bool& ok) {
  Atom_List back;
  EXPECT_EQ(records::Open(62, file, Stream_Read), records::Ok);
  Read_Bin_Atom_List(back, 62, ok);
  records::Close(62);
  return back;
}

// Floats are compared exactly because the binary form involves no conversion to text. Site_Letter
// is left out, as it is not restored; the round trip checks it separately.
void Expect_Same(const Atom& a, const Atom& b) {
  EXPECT_EQ(a.Label, b.Label);
  EXPECT_EQ(a.Chem_Symbol, b.Chem_Symbol);
  EXPECT_EQ(a.Scatt_Symbol, b.Scatt_Symbol);
  EXPECT_EQ(a.Active, b.Active);
  EXPECT_EQ(a.Multiplicity, b.Multiplicity);
  EXPECT_EQ(a.Coords, b.Coords);
  EXPECT_EQ(a.Coords_Sigma, b.Coords_Sigma);
  EXPECT_EQ(a.Coords_Code, b.Coords_Code);
  EXPECT_EQ(a.Occ, b.Occ);
  EXPECT_EQ(a.Biso_Code, b.Biso_Code);
  EXPECT_EQ(a.ADP_Kind, b.ADP_Kind);
  EXPECT_EQ(a.Thermal_Kind, b.Thermal_Kind);
  EXPECT_EQ(a.U, b.U);
  EXPECT_EQ(a.U_Code, b.U_Code);
  EXPECT_EQ(a.Charge, b.Charge);
  EXPECT_EQ(a.Moment, b.Moment);
  EXPECT_EQ(a.Aux_Index, b.Aux_Index);
  EXPECT_EQ(a.N_Free, b.N_Free);
  EXPECT_EQ(a.Free_Values, b.Free_Values);
  EXPECT_EQ(a.Free_Code, b.Free_Code);
  EXPECT_EQ(a.Info, b.Info);
}

TEST(BinAtomList, RoundTripEmptyAndNegativeCounts) {
  const std::string f = File("atoms.bin");
  const Atom_List list = Sample(3);
  Write(list, f);
  EXPECT_EQ(std::filesystem::file_size(f), 4 + 3 * Bin_Atom_Record_Bytes);
  // Starts false, so the reader has to set it to true.
  bool ok = false;
  const Atom_List back = Read(f, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back.N_Atoms, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    Expect_Same(list.Atoms[i], back.Atoms[i]);
    EXPECT_EQ(back.Atoms[i].Site_Letter, ".");
  }

  Atom_List none;
  none.N_Atoms = 0;
  Write(none, f);
  EXPECT_EQ(std::filesystem::file_size(f), 4u);
  EXPECT_EQ(Read(f, ok).N_Atoms, 0);
  EXPECT_TRUE(ok);

  // A negative count is stored and returned as it is, with no records behind it.
  Atom_List negative;
  negative.N_Atoms = -2;
  Write(negative, f);
  const Atom_List neg = Read(f, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(neg.N_Atoms, -2);
  EXPECT_TRUE(neg.Atoms.empty());
}

// A file cut inside the third record: two atoms whole, ok false. A count
// far beyond the file (a damaged count) allocates no more than it holds.
TEST(BinAtomList, ShortFilesAndDamagedCounts) {
  const std::string f = File("atoms_cut.bin");
  const Atom_List list = Sample(4);
  Write(list, f);
  std::filesystem::resize_file(f, 4 + 2 * Bin_Atom_Record_Bytes + 100);
  // Starts true, so the reader has to clear it.
  bool ok = true;
  const Atom_List cut = Read(f, ok);
  EXPECT_FALSE(ok);
  // The count from the file is kept, although fewer whole records follow; ok is what tells the
  // caller.
  EXPECT_EQ(cut.N_Atoms, 4);
  ASSERT_GE(cut.Atoms.size(), 2u);
  Expect_Same(list.Atoms[1], cut.Atoms[1]);

  {
    // The block closes the stream, so the bytes are on disk before Read opens the file.
    std::ofstream out(f, std::ios::binary | std::ios::trunc);
    const unsigned char huge[4] = {0xff, 0xff, 0xff, 0x7f};
    out.write(reinterpret_cast<const char*>(huge), 4);
  }
  const Atom_List damaged = Read(f, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(damaged.N_Atoms, 2147483647);
  EXPECT_LE(damaged.Atoms.size(), 1u);

  // Two bytes are too few even for the count.
  std::filesystem::resize_file(f, 2);
  Read(f, ok);
  EXPECT_FALSE(ok);
}

}  // namespace
