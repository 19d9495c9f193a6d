#pragma once
// Helpers of the run readers: a run file held as lines, the blocks of the
// file read by number, the values of the last block read, and the size
// checks made before a run's arrays are allocated.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/numor.hpp"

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

// Reads block j (1-based) of the type into the block tables; a block the
// file lacks reads as an empty one. False when the block reader failed.
bool Read_Block(const Run_File& run, Block_Type type, std::int32_t j);
// The character count and text of A block j, read into a buffer of length
// characters; false when the reader failed.
bool Read_A(const Run_File& run, std::int32_t j, std::int32_t& n_chars, std::string& text,
            std::size_t length);
// The run number of R block 1.
bool Read_R(const Run_File& run, std::int32_t& numor);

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

}  // namespace vdl::instrument::detail
