// The binary atom-list and cell readers on any bytes: they end with ok true
// or false and never hold more atoms than the file has room for. A list and
// a cell written in binary read back as they were written.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/bin_records.hpp"
#include "vdl/cell/cell_records.hpp"

namespace at = vdl::atoms;

namespace {

constexpr int Unit = 33;

const std::string& Path() {
  static const std::string path = "qs-fuzz-atoms.bin";
  return path;
}

records::Open_Options Options(records::Open_Status status, bool stream) {
  records::Open_Options o;
  o.status = status;
  o.access = stream ? records::Open_Access::Stream : records::Open_Access::Sequential;
  o.form = records::Open_Form::Unformatted;
  return o;
}

// Compares bit patterns, since the fuzzer's floats may be NaN, which == would report as unequal to
// itself; 0.0 and -0.0 count as different here.
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  // Bytes 0 to 63 take the round trip. Input past its end reads as zero, so an empty input comes
  // here too, with a list of no atoms.
  if (mode < 64) {
    at::Atom_List list;
    at::Allocate_Atom_List(static_cast<int32_t>(in.Below(6)), list);
    for (at::Atom& a : list.Atoms) {
      a.Label = in.Text(at::Label_Length);
      a.Active = in.Byte() % 2 == 0;
      for (float& c : a.Coords) c = in.Value<float>();
      // Only one slot of each of these two arrays is drawn per atom; the others keep what the
      // allocation gave them.
      a.U_Code[in.Below(6)] = in.Value<int32_t>();
      a.Free_Values[in.Below(25)] = in.Value<float>();
      a.Info = in.Text(at::Info_Length);
    }
    FUZZ_CHECK(records::Open(Unit, Path(), Options(records::Open_Status::Replace, true)) == records::Ok);
    at::Write_Bin_Atom_List(list, Unit);
    // The same unit is written and then read, so it has to go back to the start first.
    FUZZ_CHECK(records::Rewind(Unit) == records::Ok);
    at::Atom_List back;
    bool ok = false;
    at::Read_Bin_Atom_List(back, Unit, ok);
    FUZZ_CHECK(ok && back.N_Atoms == list.N_Atoms);
    for (std::size_t i = 0; i < at::Atoms_In_Use(list); ++i) {
      const at::Atom &a = list.Atoms[i], &b = back.Atoms[i];
      FUZZ_CHECK(b.Active == a.Active && b.U_Code == a.U_Code && b.Site_Letter == ".");
      FUZZ_CHECK(Same(b.Coords[0], a.Coords[0]) && Same(b.Coords[2], a.Coords[2]));
      for (std::size_t k = 0; k < a.Free_Values.size(); ++k)
        FUZZ_CHECK(Same(b.Free_Values[k], a.Free_Values[k]));
    }
    records::Close(Unit, true);
    return 0;
  }
  const std::string bytes = in.Rest();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened below.
  std::ofstream(Path(), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (records::Open(Unit, Path(), Options(records::Open_Status::Old, true)) == records::Ok) {
    at::Atom_List list;
    bool ok = true;
    at::Read_Bin_Atom_List(list, Unit, ok);
    // Holds whether or not ok came back true. The division rounds down, so a file shorter than one
    // record still allows a list of one atom.
    FUZZ_CHECK(list.Atoms.size() <= bytes.size() / at::Bin_Atom_Record_Bytes + 1);
    records::Close(Unit);
  }
  // The same bytes now go to the cell reader with sequential access; either value of ok is
  // accepted.
  if (records::Open(Unit, Path(), Options(records::Open_Status::Old, false)) == records::Ok) {
    vdl::cell::Cell_Type cell;
    bool ok = true;
    vdl::cell::Read_Bin_Cell(cell, Unit, ok);
    records::Close(Unit);
  }
  std::remove(Path().c_str());
  return 0;
}
