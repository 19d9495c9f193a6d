/*
 * Readies the outputs, settles on one set of lines and passes them to the format reader picked by
 * kind. The reader fills the caller's cell, group and atoms directly, and failures travel through
 * the shared error state. A caller that keeps a filled File_Lines between calls skips the file on
 * later ones, for instance to take another phase.
 */
#include "vdl/structure_io/structure_file.hpp"

#include <string>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/cif_reader.hpp"
#include "vdl/structure_io/internal.hpp"
#include "vdl/structure_io/pcr_reader.hpp"
#include "vdl/structure_io/shelx_reader.hpp"
#include "vdl/structure_io/vdf_reader.hpp"

namespace vdl::structure_io {

void Read_Crystal_Structure(std::string_view file_name, cell::Cell_Type& cell, symmetry::Space_Group& group,
                            atoms::Atom_List& atoms, std::optional<std::string_view> kind,
                            std::optional<int32_t> phase, Job_Info* job, File_Lines* lines,
                            std::optional<std::string_view> frame) {
  if (job) *job = Job_Info{};
  atoms = atoms::Atom_List{};
  group = symmetry::Space_Group{};
  Init_Err_Formats();

  File_Lines own;
  const File_Lines* source = lines;
  if (!lines || lines->N_Lines == 0) {
    Read_File_Lines(file_name, own);
    if (Err_Formats) return;
    // Reached only after a read without error, so a failed read leaves the caller's lines as they
    // were.
    if (lines) *lines = own;
    source = &own;
  }
  // The smaller count keeps first(n) within the stored strings: N_Lines 10 with 8 strings gives 8.
  const int32_t n = std::min<int32_t>(source->N_Lines, static_cast<int32_t>(source->Lines.size()));
  const std::string k = strings::Lower_Copy(vdl::Fit(kind.value_or(""), 3));

  // Every reader takes the lines whole: a value at the end of a long line
  // is read, never cut off.
  const Lines_View held = std::span(source->Lines).first(static_cast<std::size_t>(n));
  // This reader is handed the file name itself, so it returns before Name_The_File.
  if (k == "cif") {
    Read_Cif_Structure(held, n, cell, group, atoms, frame, phase, file_name);
    return;
  }
  if (k == "pcr") {
    Load_Pcr_Structure(held, n, cell, group, atoms, frame, phase);
  } else if (k == "shx" || k == "ins" || k == "res") {
    Load_Shx_Structure(held, n, cell, group, atoms, frame);
  } else {
    Load_VDF_Structure(held, n, cell, group, atoms, frame, phase, job);
  }
  detail::Name_The_File(file_name);
}

}  // namespace vdl::structure_io
