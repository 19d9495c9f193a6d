/*
 * Writes an atom list to a binary unit and reads it back: a 32-bit count, then one fixed-size
 * record per atom. Put_Atom and Get_Atom must name the same fields in the same order and widths,
 * as nothing in the file marks where a field begins. A change to one therefore needs the same
 * change in the other, and in Bin_Atom_Record_Bytes when the size changes.
 */
#include "vdl/atoms/bin_records.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/records/binary_items.hpp"
#include "platform/records/records.hpp"

namespace vdl::atoms {

namespace {

// Writes no length: N comes from the field's type, so resizing an array in Atom changes the file
// layout.
template <std::size_t N>
void Put_Reals(records::Byte_Buffer& out, const std::array<float, N>& v) {
  for (float x : v) records::Put_R32(out, x);
}
template <std::size_t N>
void Put_Ints(records::Byte_Buffer& out, const std::array<int32_t, N>& v) {
  for (int32_t x : v) records::Put_I32(out, x);
}

void Put_Atom(records::Byte_Buffer& out, const Atom& a) {
  records::Put_Text(out, a.Label, Label_Length);
  records::Put_Text(out, a.Chem_Symbol, Chem_Symbol_Length);
  records::Put_Text(out, a.Scatt_Symbol, Scatt_Symbol_Length);
  // Stored as a 32-bit integer, -1 for true; the reader takes any non-zero value as true.
  records::Put_I32(out, a.Active ? -1 : 0);
  records::Put_I32(out, a.Atomic_Number);
  records::Put_I32(out, a.Multiplicity);
  Put_Reals(out, a.Coords);
  Put_Reals(out, a.Coords_Sigma);
  Put_Reals(out, a.Coords_Multiplier);
  Put_Ints(out, a.Coords_Code);
  for (float x : {a.Occ, a.Occ_Sigma, a.Occ_Multiplier}) records::Put_R32(out, x);
  records::Put_I32(out, a.Occ_Code);
  for (float x : {a.Biso, a.Biso_Sigma, a.Biso_Multiplier}) records::Put_R32(out, x);
  records::Put_I32(out, a.Biso_Code);
  records::Put_Text(out, a.ADP_Kind, ADP_Kind_Length);
  records::Put_Text(out, a.Thermal_Kind, Thermal_Kind_Length);
  Put_Reals(out, a.U);
  Put_Reals(out, a.U_Sigma);
  records::Put_R32(out, a.U_Equiv);
  Put_Reals(out, a.U_Multiplier);
  Put_Ints(out, a.U_Code);
  records::Put_R32(out, a.Charge);
  records::Put_R32(out, a.Moment);
  Put_Ints(out, a.Aux_Index);
  records::Put_I32(out, a.N_Free);
  Put_Reals(out, a.Free_Values);
  Put_Reals(out, a.Free_Multiplier);
  Put_Ints(out, a.Free_Code);
  records::Put_Text(out, a.Info, Info_Length);
}

// Stops at the first value that cannot be read; the entries before it are already overwritten.
template <std::size_t N>
bool Get_Reals(records::Bin_Reader& in, std::array<float, N>& v) {
  for (float& x : v)
    if (!in.R32(x)) return false;
  return true;
}
template <std::size_t N>
bool Get_Ints(records::Bin_Reader& in, std::array<int32_t, N>& v) {
  for (int32_t& x : v)
    if (!in.I32(x)) return false;
  return true;
}

// The && chain does the reading in file order and stops at the first failure, leaving a partly
// filled.
bool Get_Atom(records::Bin_Reader& in, Atom& a) {
  int32_t active = 0;
  if (!(in.Text(a.Label, Label_Length) && in.Text(a.Chem_Symbol, Chem_Symbol_Length) &&
        in.Text(a.Scatt_Symbol, Scatt_Symbol_Length) && in.I32(active)))
    return false;
  a.Active = active != 0;
  return in.I32(a.Atomic_Number) && in.I32(a.Multiplicity) && Get_Reals(in, a.Coords) &&
         Get_Reals(in, a.Coords_Sigma) && Get_Reals(in, a.Coords_Multiplier) && Get_Ints(in, a.Coords_Code) &&
         in.R32(a.Occ) && in.R32(a.Occ_Sigma) && in.R32(a.Occ_Multiplier) && in.I32(a.Occ_Code) &&
         in.R32(a.Biso) && in.R32(a.Biso_Sigma) && in.R32(a.Biso_Multiplier) && in.I32(a.Biso_Code) &&
         in.Text(a.ADP_Kind, ADP_Kind_Length) && in.Text(a.Thermal_Kind, Thermal_Kind_Length) &&
         Get_Reals(in, a.U) && Get_Reals(in, a.U_Sigma) && in.R32(a.U_Equiv) &&
         Get_Reals(in, a.U_Multiplier) && Get_Ints(in, a.U_Code) && in.R32(a.Charge) && in.R32(a.Moment) &&
         Get_Ints(in, a.Aux_Index) && in.I32(a.N_Free) && Get_Reals(in, a.Free_Values) &&
         Get_Reals(in, a.Free_Multiplier) && Get_Ints(in, a.Free_Code) && in.Text(a.Info, Info_Length);
}

}  // namespace

void Write_Bin_Atom_List(const Atom_List& list, int unit) {
  // The count and the records are gathered in memory and go out in one write.
  records::Byte_Buffer out;
  records::Put_I32(out, list.N_Atoms);
  for (std::size_t i = 0; i < Atoms_In_Use(list); ++i) Put_Atom(out, list.Atoms[i]);
  records::Write_Bytes(unit, out);
}

void Read_Bin_Atom_List(Atom_List& list, int unit, bool& ok) {
  ok = true;
  records::Bin_Reader in{unit, true};
  int32_t n = 0;
  if (!in.I32(n)) {
    ok = false;
    return;
  }
  list.N_Atoms = n;
  if (n == 0) return;
  // A count that the rest of the file cannot hold is not allocated whole:
  // room for the records present and the one that breaks off.
  const std::size_t left = records::Unit_Bytes_Left(unit);
  // With 2.5 records left and n = 1000, fit is 3: two atoms are read, the third breaks off and ok
  // turns false. SIZE_MAX passes through as no bound.
  const std::size_t fit = left == SIZE_MAX ? SIZE_MAX : left / Bin_Atom_Record_Bytes + 1;
  // max keeps a negative count from turning into a huge size_t.
  const auto want = static_cast<std::size_t>(std::max(n, 0));
  const auto alloc = static_cast<int32_t>(std::min(want, fit));
  int32_t status = 0;
  Allocate_Atom_List(alloc, list, &status);
  // Set again because the allocation was given alloc, which can be smaller than n.
  list.N_Atoms = n;
  if (status != 0) {
    list.N_Atoms = 0;
    ok = false;
    return;
  }
  for (std::size_t i = 0; i < list.Atoms.size(); ++i)
    if (!Get_Atom(in, list.Atoms[i])) {
      ok = false;
      return;
    }
  // Fewer atoms than announced count as a failure even when each read succeeded.
  if (list.Atoms.size() < want) ok = false;
}

}  // namespace vdl::atoms
