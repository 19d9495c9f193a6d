#pragma once
// The fixed text of the CIF submission templates, block by block, for the
// CIF writer. form is the writer's form code: 0 single crystal, 1 powder,
// negative only the lines common to both.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::structure_io::detail {

using Cif_Lines = std::vector<std::string>;

// The text padded with blanks to width; a longer text is kept whole.
std::string Padded_To(std::string_view text, std::size_t width);

std::string Cif_Separator();  // "#" and 77 "="

// Template pieces shared by the CIF writers.
// A data name with "?" in column 38 (the name padded to 37), a comment three
// blanks after it.
void Item(Cif_Lines& out, std::string_view name, std::string_view comment = {});
void Items(Cif_Lines& out, std::initializer_list<std::string_view> names);
// A data name with "?" in column 35, a comment gap blanks after it,
// continuation lines under the comment.
void Item35(Cif_Lines& out, std::string_view name, std::string_view comment = {},
            std::initializer_list<std::string_view> more = {}, std::size_t gap = 7);
void Items35(Cif_Lines& out, std::initializer_list<std::string_view> names);
// A data name whose value is a text field holding "?".
void Field(Cif_Lines& out, std::string_view name, std::string_view middle = "; ?",
           std::string_view close = ";");
// A text-field name with a comment from column (1-based) and continuation
// lines under it, then the field.
void Commented_Field(Cif_Lines& out, std::string_view name, std::size_t column, std::string_view comment,
                     std::initializer_list<std::string_view> more);
void Lines(Cif_Lines& out, std::initializer_list<std::string_view> lines);
void B(Cif_Lines& out);  // a record holding one blank
// A blank, the separator, a blank, the title and a blank.
void Section(Cif_Lines& out, std::string_view title);
// "loop_", the names padded to width, the row and a blank.
void Loop(Cif_Lines& out, std::initializer_list<std::string_view> names, std::size_t width,
          std::string_view row);
// n placeholders, each but the last followed by three blanks.
std::string Row_Of_Marks(int n, std::string_view indent = {});

void Cif_Template_Banner(Cif_Lines& out);
// with_global_block: the "data_global" line that the banner of form 0
// already holds, so that the processing items stand in a data block.
// The journal items of the processing summary, from the validation number
// to the supplementary-publication pages.
void Cif_Template_Journal(Cif_Lines& out);
void Cif_Template_Front(Cif_Lines& out, bool with_global_block);
// The text section: its heading, the _publ_section_ fields and the two
// separators that close it.
void Cif_Template_Text(Cif_Lines& out);
void Cif_Template_Chemical(Cif_Lines& out);
void Cif_Template_Experiment(Cif_Lines& out, int32_t form);
void Cif_Template_Closing(Cif_Lines& out);
void Cif_Character_Set_Trailer(Cif_Lines& out);

}  // namespace vdl::structure_io::detail
