#pragma once
// Helpers of the run readers: a run file held as lines, the blocks of the
// file read by number, the values of the last block read, and the size
// checks made before a run's arrays are allocated.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

#include "vdl/instrument/numor.hpp"

namespace vdl::instrument::detail {

// The lines of a run file, 80 characters each.
struct Run_File {
  std::string name;
  std::vector<std::string> lines;
  std::int32_t nlines = 0;
};

// Reads the file and counts its blocks; false, with unreadable + name as
// the error, for a missing or empty file.
bool Load_Run_File(std::string_view file_name, std::string_view unreadable, Run_File& run);
// Load_Run_File for a PWP run: false also when its blocks are not those of
// the PWP layout.
bool Load_PWP_Run_File(std::string_view file_name, Run_File& run);

// Reads block j (1-based) of the type into the block tables; a block the
// file lacks reads as an empty one. False when the block reader failed.
bool Read_Block(const Run_File& run, Block_Type type, std::int32_t j);
// The character count and text of A block j, read into a buffer of length
// characters; false when the reader failed.
bool Read_A(const Run_File& run, std::int32_t j, std::int32_t& n_chars, std::string& text,
            std::size_t length);
// The run number of R block 1.
bool Read_R(const Run_File& run, std::int32_t& numor);

// The run number of R block 1 and, from A block 1 (when it gave
// something), the instrument (columns 1-4, upper-cased with upper) and the
// header (columns 5-14, three blanks, columns 15-32).
bool Read_Run_Header(const Run_File& run, std::int32_t& numor, std::string& instrument, std::string& header,
                     bool upper);
// Reads and locates the run file of an instrument that names itself in
// columns 1-4 of A block 1 (upper-cased); false, with the error set, when the
// file is unreadable (unreadable + name) or names another instrument (wrong).
bool Open_Named_Run(std::string_view file_name, std::string_view code, std::string_view unreadable,
                    std::string_view wrong, Run_File& run);

// Value k (1-based) of the last F block, or of the last I or J block; 0
// beyond the count.
float F(std::int64_t k);
std::int32_t I(std::int64_t k);

// True when an array of rows x columns values fits in what the run file
// can hold (ten values a line); otherwise sets the error and gives false.
bool Check_Size(const Run_File& run, std::int64_t rows, std::int64_t columns);

// Columns from..to (1-based, inclusive) of the text, as far as it reaches.
std::string Columns(std::string_view text, std::int64_t from, std::int64_t to);
// The 1-based column where what begins in text, 0 when absent.
std::int64_t Index(std::string_view text, std::string_view what);

// The text without its leading blanks.
std::string Left_Adjusted(std::string_view text);

// The run number in six digits with leading zeros.
std::string Six_Digits(std::int32_t numor);

// A reader by instrument code: its code and its reader of a file name.
template <class Numor>
struct Coded_Reader {
  const char* code;
  void (*read)(std::string_view, Numor&);
};

// The entry point of the run readers: nothing read for a blank name or
// instrument; a compressed file (".Z" in the part of the path that
// compressed_from gives) refused; then the reader of the instrument code
// (upper-cased, left-adjusted, four characters), with Numor_Header_Only on
// for the call when header_only asks for it, or unknown + the caller's text.
template <class Numor>
void Read_By_Code(std::string_view file_name, std::string_view instrument, Numor& num, bool header_only,
                  std::span<const Coded_Reader<Numor>> readers, std::string_view unknown,
                  std::size_t compressed_from) {
  if (Used(file_name).empty() || Used(instrument).empty()) return;
  const std::string code = Fit(strings::Upper_Copy(Left_Adjusted(instrument)), 4);
  const std::string path(Used(file_name));
  if (path.find(".Z", compressed_from) != std::string::npos) {
    Set_Err_Instrm_Data(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  if (header_only) Numor_Header_Only = true;
  bool known = false;
  for (const auto& r : readers) {
    if (code == r.code) {
      r.read(path, num);
      known = true;
      break;
    }
  }
  if (!known) Set_Err_Instrm_Data(std::string(unknown) + std::string(Used(instrument)));
  if (header_only) Numor_Header_Only = false;
}

// The sizes and descriptors of a scanning run from the I block just read:
// principal angle I(4), angles I(5), frames I(7), angle calculation I(9),
// pixels I(24) and the acquisition flags I(25) to I(31).
template <class Numor>
void Store_Scan_Integers(Numor& num) {
  num.principal_angle = I(4);
  num.n_angles = I(5);
  num.n_frames = I(7);
  num.angle_calc_type = I(9);
  num.n_pixels = I(24);
  for (int k = 0; k < 7; ++k) num.acq_flags[static_cast<std::size_t>(k)] = I(25 + k);
}

// Allocates counts (n_pixels x n_frames) and frame_table (n_angles +
// extra_rows x n_frames) with zeros once both fit in the file; false, with
// the error set, otherwise.
template <class Numor>
bool Allocate_Frames(const Run_File& run, Numor& num, std::int64_t extra_rows) {
  const std::int64_t rows = std::int64_t{num.n_angles} + extra_rows;
  if (!Check_Size(run, num.n_pixels, num.n_frames) || !Check_Size(run, rows, num.n_frames)) return false;
  Allocate_Numor_Array(num.counts, num.n_pixels, num.n_frames);
  Allocate_Numor_Array(num.frame_table, static_cast<std::int32_t>(rows < 0 ? 0 : rows), num.n_frames);
  return true;
}

}  // namespace vdl::instrument::detail
