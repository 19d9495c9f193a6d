#pragma once
// The fixed text of the CIF submission templates, block by block, for the
// CIF writer. form is the writer's form code: 0 single crystal, 1 powder,
// negative only the lines common to both.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::structure_io::detail {

using Cif_Lines = std::vector<std::string>;

// The text padded with blanks to width; a longer text is kept whole.
std::string Padded_To(std::string_view text, std::size_t width);

std::string Cif_Separator();  // "#" and 77 "="

void Cif_Template_Banner(Cif_Lines& out);
// with_global_block: the "data_global" line that the banner of form 0
// already holds, so that the processing items stand in a data block.
void Cif_Template_Front(Cif_Lines& out, bool with_global_block);
void Cif_Template_Chemical(Cif_Lines& out);
void Cif_Template_Experiment(Cif_Lines& out, int32_t form);
void Cif_Template_Closing(Cif_Lines& out);
void Cif_Character_Set_Trailer(Cif_Lines& out);

}  // namespace vdl::structure_io::detail
