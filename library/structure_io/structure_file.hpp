#pragma once
// The one call through which a program reads a crystal structure from a
// file: the file (or the lines a caller keeps) handed to the reader of its
// kind: "cif" (Read_Cif_Structure), "pcr" (Load_Pcr_Structure), "shx",
// "ins" or "res" (Load_Shx_Structure); any other kind, or none, is a VDF
// file (Load_VDF_Structure). The kind is judged by its first three
// characters, letters blind to case.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/job_info.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_io {

// Resets the group, the atom list and a given job, clears the error state,
// takes the lines (from lines when it holds some, else from the file, which
// then fills lines when given) and calls the reader of kind on the lines
// whole. Success or
// failure through Err_Formats.
void Read_Crystal_Structure(std::string_view file_name, cell::Cell_Type& cell, symmetry::Space_Group& group,
                            atoms::Atom_List& atoms, std::optional<std::string_view> kind = std::nullopt,
                            std::optional<int32_t> phase = std::nullopt, Job_Info* job = nullptr,
                            File_Lines* lines = nullptr,
                            std::optional<std::string_view> frame = std::nullopt);

}  // namespace vdl::structure_io
