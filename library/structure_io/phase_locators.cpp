/*
 * Maps each phase of a CIF or control file to a name and a line range. The general entry picks the
 * format from the extension and hands over to the locator for it. Either locator resets the
 * outputs and the error state, loads the whole file, checks the room in the caller's tables and
 * records the start lines. An end line follows from the next phase's start, and the last phase
 * runs to the end of the file.
 */
#include "vdl/structure_io/phase_locators.hpp"

#include <algorithm>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/internal.hpp"

namespace vdl::structure_io {

namespace {

void Initial(int32_t& n_phases, std::span<std::string> names, std::span<Line_Range> ranges) {
  Init_Err_Formats();
  n_phases = 0;
  for (auto& s : names) s.clear();
  for (auto& r : ranges) r = {0, 0};
}

// The file's lines, whole; false (and the error set) without any.
bool Lines_Of(std::string_view file_name, File_Lines& f) {
  Read_File_Lines(file_name, f);
  // A file there that could not be read keeps its reason (a line too
  // long); one not there or empty has none.
  const std::string why = Err_Formats_Mess;
  Init_Err_Formats();
  if (f.N_Lines == 0) {
    // The saved reason is recognised by its wording, so " cannot be read: " must stay the same as
    // in the message that Read_File_Lines sets.
    Set_Err_Formats(why.find(" cannot be read: ") != std::string::npos && records::File_Exists(file_name)
                        ? why
                        : "No lines were readen for " + std::string(vdl::Used(file_name)) + " !!");
    return false;
  }
  return true;
}

bool Room_For(int32_t k, std::span<std::string> names, std::span<Line_Range> ranges) {
  if (static_cast<std::size_t>(k) <= std::min(names.size(), ranges.size())) return true;
  Set_Err_Formats(" => More phases in this file than the tables hold (" +
                  std::to_string(std::min(names.size(), ranges.size())) + ")");
  return false;
}

}  // namespace

void Locate_Phases(std::string_view file_name, int32_t& n_phases, std::span<std::string> names,
                   std::span<Line_Range> ranges, std::size_t name_length) {
  Initial(n_phases, names, ranges);
  // Only the file's own name (not its folder's) gives the extension.
  const std::string extension = strings::Split_File_Name(vdl::Used(file_name)).extension;
  if (extension.empty()) {
    Set_Err_Formats("No extension was found in the name of the file!");
    return;
  }
  // The extension still carries its point, which substr(1, 3) skips: ".cif2" gives "CIF".
  const std::string ext = strings::Upper_Copy(std::string_view(extension).substr(1, 3));
  if (ext == "CIF") {
    Locate_Phases_Cif(file_name, n_phases, names, ranges, name_length);
  } else if (ext == "PCR") {
    Locate_Phases_Pcr(file_name, n_phases, names, ranges, name_length);
  } else {
    Set_Err_Formats("Extension for this file not valid!");
  }
}

void Locate_Phases_Cif(std::string_view file_name, int32_t& n_phases, std::span<std::string> names,
                       std::span<Line_Range> ranges, std::size_t name_length) {
  Initial(n_phases, names, ranges);
  File_Lines f;
  if (!Lines_Of(file_name, f)) return;
  for (int32_t i = 1; i <= f.N_Lines; ++i) {
    const std::string l = detail::Left_Adjust(f.Lines[static_cast<std::size_t>(i - 1)]);
    // Block names are CIF reserved words: any letter case.
    if (l.empty() || l[0] == '#' || strings::Lower_Copy(l).find("data_global") != std::string::npos) continue;
    if (!detail::Begins_No_Case(l, "data_")) continue;
    // A refusal here leaves the phases found so far counted, with the last one's end line still 0.
    if (!Room_For(n_phases + 1, names, ranges)) return;
    const auto k = static_cast<std::size_t>(n_phases++);
    ranges[k][0] = i;
    names[k] = vdl::Fit(l.substr(5), name_length);
    if (k > 0) ranges[k - 1][1] = i - 1;
  }
  if (n_phases > 0) ranges[static_cast<std::size_t>(n_phases - 1)][1] = f.N_Lines;
}

void Locate_Phases_Pcr(std::string_view file_name, int32_t& n_phases, std::span<std::string> names,
                       std::span<Line_Range> ranges, std::size_t name_length) {
  Initial(n_phases, names, ranges);
  File_Lines f;
  if (!Lines_Of(file_name, f)) return;
  // This gives the last phase its end line in advance. Entries beyond the phases found keep {1,
  // N_Lines} too.
  for (auto& r : ranges) r = {1, f.N_Lines};
  const int32_t count = detail::Pcr_Phase_Count(f.Lines, f.N_Lines);
  if (count <= 0) {
    Set_Err_Formats(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }
  if (!Room_For(count, names, ranges)) return;
  n_phases = count;
  const std::vector<int32_t> starts = detail::Pcr_Phase_Starts(f.Lines, f.N_Lines, count);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    ranges[k][0] = starts[k];
    names[k] = vdl::Fit(detail::Left_Adjust(f.Lines[static_cast<std::size_t>(starts[k] - 1)]), name_length);
  }
  // n_phases already holds the announced count here, and the starts that were found stay recorded
  // with their names.
  if (static_cast<int32_t>(starts.size()) < count) {
    Set_Err_Formats(" Locating Phases failed in this PCR. Please, check it!");
    return;
  }
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) ranges[k][1] = ranges[k + 1][0] - 1;
}

}  // namespace vdl::structure_io
