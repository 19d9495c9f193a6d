// A run file as the run readers hold it, and its blocks read by number.
#include <algorithm>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::instrument::detail {

bool Load_Run_File(std::string_view file_name, std::string_view unreadable, Run_File& run) {
  run.name = std::string(Used(file_name));
  // The lines whole: the block readers cut their texts to the width of a
  // line themselves, and a line of numbers holding more than its fields (a
  // fraction, a number wider than its field) is refused, never cut. A line
  // too long to be read is named with its number.
  const std::string why = records::Read_Text_Lines_Reason(run.name, run.lines);
  run.nlines = static_cast<std::int32_t>(run.lines.size());
  if (!why.empty() || run.nlines < 1) {
    // A file that is there says why it could not be read.
    Set_Err_Instrm_Data(std::string(unreadable) + run.name +
                        (why.empty() || !records::File_Exists(run.name) ? std::string() : ": " + why));
    return false;
  }
  Count_Numor_Blocks(run.lines, run.nlines);
  return true;
}

bool Load_PWP_Run_File(std::string_view file_name, Run_File& run) {
  if (!Load_Run_File(file_name, " Problems trying to read the numor for PWP Instrument in file ", run))
    return false;
  if (Block_Counts != std::array<std::int32_t, Block_Types>{1, 2, 1, 6, 0, 1, 0}) {
    Set_Err_Instrm_Data("This numor: " + run.name + " does not correspond with PWP Format");
    return false;
  }
  return true;
}

namespace {

bool Present(Block_Type type, std::int32_t j) {
  return j >= 1 && j <= Block_Counts[static_cast<std::size_t>(type)] && Block_Start(type, j - 1) > 0;
}

void Empty_Block() {
  Block_Text.clear();
  Block_Text_Count = 0;
  Block_Reals.clear();
  Block_Real_Count = 0;
  Block_Ints.clear();
  Block_Int_Count = 0;
}

}  // namespace

bool Read_Block(const Run_File& run, Block_Type type, std::int32_t j) {
  if (!Present(type, j)) {
    Empty_Block();
    return true;
  }
  const std::int32_t start = Block_Start(type, j - 1);
  const std::int32_t end = Block_End(type, j - 1);
  switch (type) {
    case Block_F:
      Block_Real_Count = 0;
      Read_F_Block(run.lines, start, end);
      break;
    case Block_I:
      Block_Int_Count = 0;
      Read_I_Block(run.lines, start, end);
      break;
    case Block_J:
      Block_Int_Count = 0;
      Read_J_Block(run.lines, start, end);
      break;
    default: Read_V_Block(run.lines, start, end); break;
  }
  return !Err_Instrm_Data;
}

bool Read_A(const Run_File& run, std::int32_t j, std::int32_t& n_chars, std::string& text,
            std::size_t length) {
  n_chars = 0;
  text.clear();
  if (!Present(Block_A, j)) return true;
  Read_A_Block(run.lines, Block_Start(Block_A, j - 1), Block_End(Block_A, j - 1), n_chars, text, length);
  if (Err_Instrm_Data) return false;
  // The first block's text opens with the instrument's code (columns 1-4),
  // by which the run is read: a character there that shows as a blank (a
  // no-break space) would make it a code of no instrument.
  if (j == 1 && n_chars > 0) {
    const std::size_t at = strings::Blank_Looking_At(
        std::string_view(text).substr(0, std::min<std::size_t>(5, text.size())));
    if (at != std::string_view::npos && at < 4) {
      const std::int64_t line = std::int64_t{Block_Start(Block_A, 0)} + 2 + Block_Text_Count;
      Set_Err_Instrm_Data(" line " + std::to_string(line) + ", columns 1-4: the instrument code '" +
                          strings::Visible_Text(text.substr(0, at)) + "' is followed by " +
                          strings::Character_Name(text, at) + ", where a blank must stand");
      return false;
    }
  }
  return true;
}

bool Read_R(const Run_File& run, std::int32_t& numor) {
  numor = 0;
  if (!Present(Block_R, 1)) return true;
  std::int32_t r_value = 0;
  Read_R_Block(run.lines, Block_Start(Block_R, 0), Block_End(Block_R, 0), numor, r_value);
  return !Err_Instrm_Data;
}

bool Read_Run_Header(const Run_File& run, std::int32_t& numor, std::string& instrument, std::string& header,
                     bool upper) {
  if (!Read_R(run, numor)) return false;
  std::int32_t n_chars = 0;
  std::string text;
  if (!Read_A(run, 1, n_chars, text, Numor_Line_Length)) return false;
  if (n_chars > 0) {
    const std::string code = Columns(text, 1, 4);
    instrument = Fit(upper ? strings::Upper_Copy(code) : code, Numor_Instrument_Length);
    header = Fit(Padded(Columns(text, 5, 14), 10) + "   " + Columns(text, 15, 32), Numor_Header_Length);
  }
  return true;
}

bool Open_Named_Run(std::string_view file_name, std::string_view code, std::string_view unreadable,
                    std::string_view wrong, Run_File& run) {
  if (!Load_Run_File(file_name, unreadable, run)) return false;
  Locate_Numor_Blocks(run.lines, run.nlines);
  std::int32_t n_chars = 0;
  std::string text;
  if (!Read_A(run, 1, n_chars, text, Numor_Line_Length)) return false;
  if (strings::Upper_Copy(Columns(text, 1, 4)).find(code) == std::string::npos) {
    Set_Err_Instrm_Data(wrong);
    return false;
  }
  return true;
}

float F(std::int64_t k) {
  if (k < 1 || k > Block_Real_Count || k > static_cast<std::int64_t>(Block_Reals.size())) return 0.0f;
  return Block_Reals[static_cast<std::size_t>(k - 1)];
}

std::int32_t I(std::int64_t k) {
  if (k < 1 || k > Block_Int_Count || k > static_cast<std::int64_t>(Block_Ints.size())) return 0;
  return Block_Ints[static_cast<std::size_t>(k - 1)];
}

bool Check_Size(const Run_File& run, std::int64_t rows, std::int64_t columns) {
  rows = std::max<std::int64_t>(rows, 0);
  columns = std::max<std::int64_t>(columns, 0);
  const std::int64_t capacity = std::int64_t{10} * run.nlines;
  // rows and columns are at most 2^32 each: the product fits in 64 bits.
  if (rows * columns > capacity) {
    Set_Err_Instrm_Data(" The numor sizes " + std::to_string(rows) + " x " + std::to_string(columns) +
                        " exceed what the file holds: " + run.name);
    return false;
  }
  return true;
}

std::string Columns(std::string_view text, std::int64_t from, std::int64_t to) {
  if (from < 1) from = 1;
  const std::int64_t size = static_cast<std::int64_t>(text.size());
  if (to > size) to = size;
  if (to < from) return std::string();
  return std::string(
      text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
}

std::int64_t Index(std::string_view text, std::string_view what) {
  const auto k = text.find(what);
  return k == std::string_view::npos ? 0 : static_cast<std::int64_t>(k) + 1;
}

std::string Left_Adjusted(std::string_view text) {
  const auto k = text.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(text.substr(k));
}

std::string Six_Digits(std::int32_t numor) { return records::Formatted_Text("(i6.6)", {numor}); }

}  // namespace vdl::instrument::detail
