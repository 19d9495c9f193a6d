// The run records, their initialisers and allocators, and the probe of a
// frame file.
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/strings/files.hpp"

namespace vdl::instrument {

// Sizes and clears the run records, and counts the header and frame lines of a frame file. The
// Init functions reset a record and pass the sizes to Set_Sizes, which allocates an array only
// when both of its dimensions are given and at least 1; the vector versions do this for each
// element. The probe stands apart: it reads the file line by line through a record unit and
// reports failures through the shared error state.
void Allocate_Numor_Array(Numor_Array& array, std::int32_t rows, std::int32_t columns) {
  // Negative sizes become 0, which keeps the conversion to an unsigned size below from giving a
  // huge number.
  array.rows = rows < 0 ? 0 : rows;
  array.columns = columns < 0 ? 0 : columns;
  // Earlier contents are lost, even when the size stays the same. The product is formed in
  // std::size_t, not in 32 bits.
  array.values.assign(static_cast<std::size_t>(array.rows) * static_cast<std::size_t>(array.columns), 0.0f);
  array.allocated = true;
}

void Release_Numor_Array(Numor_Array& array) { array = Numor_Array{}; }

namespace {

// One template serves both record types because the fields have the same names. Sizes are stored
// even when nothing is allocated: 2 angles, 0 pixels and 5 frames give a 2 x 5 frame table and no
// counts array.
template <class Numor>
void Set_Sizes(Numor& num, std::optional<std::int32_t> n_angles, std::optional<std::int32_t> n_pixels,
               std::optional<std::int32_t> n_frames) {
  num.n_angles = n_angles.value_or(0);
  num.n_pixels = n_pixels.value_or(0);
  num.n_frames = n_frames.value_or(0);
  if (n_frames && n_angles && *n_frames >= 1 && *n_angles >= 1)
    Allocate_Numor_Array(num.frame_table, *n_angles, *n_frames);
  if (n_frames && n_pixels && *n_frames >= 1 && *n_pixels >= 1)
    Allocate_Numor_Array(num.counts, *n_pixels, *n_frames);
}

}  // namespace

void Init_Powder_Numor(Powder_Numor& num, std::optional<std::int32_t> n_angles,
                       std::optional<std::int32_t> n_pixels, std::optional<std::int32_t> n_frames) {
  num = Powder_Numor{};
  Set_Sizes(num, n_angles, n_pixels, n_frames);
}

void Init_SXTAL_Numor(SXTAL_Numor& num, std::optional<std::int32_t> n_angles,
                      std::optional<std::int32_t> n_pixels, std::optional<std::int32_t> n_frames) {
  num = SXTAL_Numor{};
  Set_Sizes(num, n_angles, n_pixels, n_frames);
}

// Takes pixels before angles, while Init_Powder_Numor takes angles first. All are plain integers,
// so a swapped call would still compile.
void Allocate_Powder_Numors(std::int32_t n, std::int32_t n_pixels, std::int32_t n_angles,
                            std::int32_t n_frames, std::vector<Powder_Numor>& numors) {
  numors.clear();
  numors.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  for (auto& num : numors) Init_Powder_Numor(num, n_angles, n_pixels, n_frames);
}

void Allocate_SXTAL_Numors(std::int32_t n, std::int32_t n_pixels, std::int32_t n_angles,
                           std::int32_t n_frames, std::vector<SXTAL_Numor>& numors) {
  numors.clear();
  numors.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  for (auto& num : numors) Init_SXTAL_Numor(num, n_angles, n_pixels, n_frames);
}

void Probe_Numor_Frames(std::string_view file_name, std::int32_t& header_lines, std::int32_t& frame_lines) {
  Init_Err_Instrm_Data();
  header_lines = 0;
  // Starts at 1 to count the marker line itself. A file of 3 header lines, a marker, 10 lines and
  // another marker gives 3 and 11.
  frame_lines = 1;
  const std::string name(Used(file_name));
  if (!records::File_Exists(name)) {
    Set_Err_Instrm_Data(" The file " + name + " does not exist.");
    return;
  }
  // A file that is already open keeps its unit, but its reading position is moved to the start.
  int unit = records::Unit_Of_File(name);
  if (unit >= 0) {
    records::Rewind(unit);
  } else {
    unit = strings::Get_Free_Unit();
    records::Open_Options options;
    options.status = records::Open_Status::Old;
    options.action = records::Open_Action::Read;
    options.position = records::Open_Position::Rewind;
    if (unit < 0 || records::Open(unit, name, options) != records::Ok) {
      Set_Err_Instrm_Data(" The file " + name + " cannot be opened.");
      return;
    }
  }
  auto marker = [](const std::string& line) { return line.compare(0, 10, "SSSSSSSSSS") == 0; };
  std::string line;
  bool found = false;
  // A line too long ends no count: the lines after it would be lost.
  const auto too_long = [&](int status, std::int64_t line_number) {
    if (status != records::Err_Long_Record) return false;
    Set_Err_Instrm_Data(" The file " + name + ", " + records::Long_Line_Reason(line_number));
    return true;
  };
  int status = records::Ok;
  while ((status = records::Read_Record(unit, line)) == records::Ok) {
    if (marker(line)) {
      found = true;
      break;
    }
    ++header_lines;
  }
  // The line that failed was not counted, hence + 1.
  if (too_long(status, header_lines + 1)) return;
  if (header_lines == 0) {
    Set_Err_Instrm_Data(" " + name + " has no header.");
    return;
  }
  // The first frame ends at the next marker or at the end of the file.
  if (found) {
    while ((status = records::Read_Record(unit, line)) == records::Ok && !marker(line)) ++frame_lines;
    if (too_long(status, std::int64_t{header_lines} + frame_lines + 1)) return;
  }
  // Still 1 when no marker was found or when nothing stands between the first marker and the next.
  if (frame_lines == 1) {
    Set_Err_Instrm_Data(" " + name + " has no frame.");
    return;
  }
  // The unit stays open and stands at the first line again.
  records::Rewind(unit);
}

}  // namespace vdl::instrument
