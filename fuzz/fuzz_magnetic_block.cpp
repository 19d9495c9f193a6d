// The magnetic block of a structure file on any lines, with and without the
// domains, the Shubnikov group and the cell: it ends with or without an
// error, and a model read without one stays within the room of its records.
#include <string>

#include "fuzz_input.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic_structure/magnetic_block.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace mag = vdl::magnetic;
namespace ms = vdl::magnetic_structure;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t flags = in.Byte();
  const auto lines = vdl::structure_io::Text_To_File_Lines(in.Rest());
  // Built on the first call and shared by the later ones; being const, it reaches the reader
  // unchanged in every run.
  static const vdl::cell::Cell_Type cell = [] {
    vdl::cell::Cell_Type c;
    vdl::cell::Set_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, c);
    return c;
  }();
  // Both bounds are passed to the reader as variables and checked again afterwards. They start at
  // values it has to correct or replace: with 10 lines, last is 0 or 13 and must come back as 10
  // or less.
  int32_t first = (flags & 1) ? 2 : 0;
  int32_t last = (flags & 2) ? lines.N_Lines + 3 : 0;
  mag::Magnetic_Symmetry model;
  ms::Magnetic_Atom_List atoms;
  mag::Shubnikov_Group shubnikov;
  mag::Magnetic_Domain domains;
  // Bits 4, 8 and 16 choose the optional arguments independently: flags = 12 passes the group and
  // the domains but a null cell.
  ms::Read_Magnetic_Structure(lines, first, last, model, atoms, (flags & 4) ? &shubnikov : nullptr,
                              (flags & 8) ? &domains : nullptr, (flags & 16) ? &cell : nullptr);
  // These two checks come before the early return because they must hold after a failed read too;
  // the ones below it apply to an error-free read alone.
  FUZZ_CHECK(first >= 0 && last >= 0 && last <= lines.N_Lines);
  FUZZ_CHECK(mag::Err_Magnetic_Symmetry_Mess.size() <= 150);
  if (mag::Err_Magnetic_Symmetry) return 0;
  FUZZ_CHECK(first >= 1 && first < last);
  FUZZ_CHECK(model.Num_Prop_Vectors >= 0 && model.Num_Prop_Vectors <= mag::Max_Model_Prop_Vectors);
  FUZZ_CHECK(model.Num_Irreps <= mag::Max_Model_Irreps);
  FUZZ_CHECK(model.Num_Reduced_Ops >= 0 &&
             static_cast<std::size_t>(model.Num_Reduced_Ops) <= model.Sym_Ops.size());
  // Centre code 2 needs room for twice the reduced operators: 4 of them call for at least 8
  // entries in Sym_Ops.
  if (model.Crystal_Centre == 2)
    FUZZ_CHECK(static_cast<std::size_t>(2 * model.Num_Reduced_Ops) <= model.Sym_Ops.size());
  if (model.Mag_Ops_Per_Op > 0)
    for (int32_t i = 0; i < model.Num_Reduced_Ops; ++i)
      FUZZ_CHECK(model.Mag_Ops[static_cast<std::size_t>(i)].size() >=
                 static_cast<std::size_t>(model.Mag_Ops_Per_Op));
  FUZZ_CHECK(static_cast<std::size_t>(atoms.N_Atoms) == atoms.Atoms.size());
  for (const auto& a : atoms.Atoms) FUZZ_CHECK(a.N_Kvec >= 0 && a.N_Kvec <= ms::Max_Coefficient_Sets);
  // Without bit 8 the reader never got the domains, so their count says nothing about the read.
  if (flags & 8) FUZZ_CHECK(domains.n_domains >= 1 && domains.n_domains <= mag::Max_Magnetic_Domains);
  return 0;
}
