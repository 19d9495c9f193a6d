// Readers of the single-crystal instruments' runs held whole in memory, and
// their entry point by instrument code.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::instrument {

using detail::F;
using detail::I;

namespace {

// What sets one instrument's reader apart from another. strict_frames counts only in Read_Sxtal,
// so the value given for SXP, whose reader checks its frames itself, has no effect.
struct Sxtal_Reader {
  std::string_view code;
  bool point_detector_check;  // I(2) of the header must be 2
  bool strict_frames;         // a frame's F block holds exactly n_angles + 3 values
};

// The header fields of a single-crystal run from its R, A, I and F blocks.
bool Read_Sxtal_Header(const detail::Run_File& run, SXTAL_Numor& num, const Sxtal_Reader& r,
                       bool blank_is_q) {
  const std::string code(r.code);
  if (!detail::Read_Run_Header(run, num.numor, num.instrument, num.header, false)) return false;
  std::int32_t n_chars = 0;
  std::string text;
  if (!detail::Read_A(run, 2, n_chars, text, Numor_Line_Length)) return false;
  if (n_chars > 0) {
    num.title = Fit(Used(detail::Columns(text, 1, 60)), Numor_Title_Length);
    num.scan_type = Fit(detail::Columns(text, 73, 80), Numor_Scan_Type_Length);
    if (num.scan_type.empty() && blank_is_q) num.scan_type = "q-scan";
  }
  // A run without its header blocks (a file cut short) is not a run of the
  // instrument: refuse it rather than give an empty run as read.
  if (Block_Counts[Block_I] < 1 || Block_Counts[Block_F] < 1) {
    Set_Err_Instrm_Data("This numor does not " + std::string(code == "SXP" ? "match" : "correspond") +
                        " with " + code + " Format");
    return false;
  }
  if (!detail::Read_Block(run, Block_I, 1)) return false;
  if (Block_Int_Count > 0) {
    if (r.point_detector_check && I(2) != 2) {
      Set_Err_Instrm_Data("This numor was made using Point detector in the " + code + " Instrument");
      return false;
    }
    detail::Store_Scan_Integers(num);
  }
  if (!detail::Read_Block(run, Block_F, 1)) return false;
  if (Block_Real_Count > 0) {
    for (int k = 0; k < 3; ++k) {
      const auto i = static_cast<std::size_t>(k);
      num.hkl_min[i] = F(1 + k);
      num.hkl_max[i] = F(22 + k);
      num.delta_hkl[i] = F(25 + k);
      num.scan[i] = F(36 + k);
      // The nine values from F(9) are stored transposed: F(10) (k = 0, j = 1) goes to ub[3] and
      // F(12) (k = 1, j = 0) to ub[1].
      for (int j = 0; j < 3; ++j) num.ub[i + 3 * static_cast<std::size_t>(j)] = F(9 + 3 * k + j);
    }
    for (int k = 0; k < 5; ++k) {
      num.angles[static_cast<std::size_t>(k)] = F(4 + k);
      num.conditions[static_cast<std::size_t>(k)] = F(46 + k);
    }
    num.wavelength = F(18);
    num.aux_real = F(30);
    num.preset = F(39);
    num.coupling_factor = F(43);
  }
  return true;
}

// Reads a run held whole in memory: the record is emptied, the header blocks fill it, then the
// frames follow one by one. It returns at the first failure, and the record then holds what was
// read up to there.
void Read_Sxtal(std::string_view file_name, SXTAL_Numor& num, const Sxtal_Reader& r) {
  const std::string code(r.code);
  num = SXTAL_Numor{};
  Init_Err_Instrm_Data();
  detail::Run_File run;
  if (!detail::Open_Named_Run(file_name, code,
                              " Problems trying to read the Numor for " + code + " Instrument in file ",
                              "This numor does not correspond with " + code + " Format", run))
    return;
  if (!Read_Sxtal_Header(run, num, r, true)) return;
  if (Numor_Header_Only) return;
  // Time, monitor and counts stand before the angles of a frame. The sum is taken in 64 bits so
  // that a huge n_angles cannot overflow it.
  const std::int64_t rows = std::int64_t{num.n_angles} + 3;
  if (!detail::Allocate_Frames(run, num, 3)) return;
  bool q_scan = false;
  for (std::int32_t j = 1; j <= num.n_frames; ++j) {
    if (!detail::Read_Block(run, Block_F, j + 1)) return;
    const std::int32_t c = Block_Real_Count;
    // Readers that are not strict refuse only 1 to 3 values, a frame without angles. A count of 0
    // passes there and leaves the frame's column of the table as allocated.
    const bool bad = r.strict_frames ? (c < 1 || c != rows) : (c >= 1 && c <= 3);
    if (bad) {
      Set_Err_Instrm_Data("Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
                          std::to_string(j) + ", Numor:" + detail::Six_Digits(num.numor));
      return;
    }
    if (c >= 1) {
      // Monitor and counts (values 2 and 3) are kept as written; the time and the angles are
      // scaled, 12500 to 12.5. Values past the rows of the table are dropped, since a frame that
      // is not checked strictly may hold more.
      for (std::int32_t k = 1; k <= c && k <= num.frame_table.rows; ++k)
        num.frame_table.at(k - 1, j - 1) = (k == 2 || k == 3) ? F(k) : F(k) * 0.001f;
      // Six values mean at least three angles. One such frame is enough to make the run a q-scan,
      // whatever the header said.
      if (c >= 6 && !r.strict_frames) q_scan = true;
    }
    if (!detail::Read_Block(run, Block_I, j + 1)) return;
    if (Block_Int_Count != num.n_pixels) {
      Set_Err_Instrm_Data("Problem reading Counts in the Frame: " + std::to_string(j));
      return;
    }
    for (std::int32_t k = 1; k <= num.n_pixels; ++k) num.counts.at(k - 1, j - 1) = static_cast<float>(I(k));
  }
  if (q_scan) num.scan_type = "q-scan";
}

// Frames of an SXP run file, read on its unit.
struct Frame_File {
  int unit = -1;
  std::string name;

  bool Fail_End(std::int32_t frame) {
    Set_Err_Instrm_Data(" End of file " + name + " before the Frame: " + std::to_string(frame));
    return false;
  }
  // Reads n lines, each kept whole (the block readers take a line's fields
  // and refuse one holding more than them); false at the end of the file.
  bool Lines(std::int64_t n, std::vector<std::string>* keep) {
    std::string line;
    for (std::int64_t k = 0; k < n; ++k) {
      if (records::Read_Record(unit, line) != records::Ok) return false;
      if (keep) keep->push_back(line);
    }
    return true;
  }
  // Steps back n lines. A failure part way leaves the file where it stopped, so the caller must
  // rewind or give up.
  bool Back(std::int64_t n) {
    for (std::int64_t k = 0; k < n; ++k)
      if (records::Backspace(unit) != records::Ok) return false;
    return true;
  }
};

bool Is_S_Marker(const std::string& line) { return line.compare(0, 10, "SSSSSSSSSS") == 0; }

}  // namespace

// Reads the selected frames from a file that stays open between calls. The first call for a file
// reads its header into the record; a later call with the same record and name goes straight to
// the frames. Only one frame's lines are held at a time, not the whole run.
void Read_Numor_SXP(std::string_view file_name, SXTAL_Numor& num,
                    std::optional<std::span<const std::int32_t>> frames) {
  Init_Err_Instrm_Data();
  Frame_File file;
  file.name = std::string(Used(file_name));
  if (!records::File_Exists(file.name)) {
    Set_Err_Instrm_Data(" The file " + file.name + " does not exist.");
    return;
  }
  const bool new_file = file.name != num.file_name;
  // A record that moves to another run closes the file of the run it held.
  if (new_file && !num.file_name.empty()) {
    const int old = records::Unit_Of_File(num.file_name);
    if (old >= 0) records::Close(old);
  }
  // A file already open keeps its unit and its position, which the search for the S line below
  // makes use of.
  file.unit = records::Unit_Of_File(file.name);
  if (file.unit < 0) {
    file.unit = strings::Get_Free_Unit();
    records::Open_Options options;
    options.status = records::Open_Status::Old;
    options.action = records::Open_Action::Read;
    options.position = records::Open_Position::Rewind;
    if (file.unit < 0 || records::Open(file.unit, file.name, options) != records::Ok) {
      Set_Err_Instrm_Data(" The file " + file.name + " cannot be opened.");
      return;
    }
  }
  // With ec the call does not throw. A failure gives -1 after the cast, and the size check on a
  // new header then refuses the run.
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file.name, ec));
  if (new_file) {
    Init_SXTAL_Numor(num);
    Probe_Numor_Frames(file.name, num.header_lines, num.frame_lines);
    if (Err_Instrm_Data) return;
    detail::Run_File run;
    run.name = file.name;
    if (!file.Lines(num.header_lines, &run.lines)) {
      Set_Err_Instrm_Data(" " + file.name + " has no header.");
      return;
    }
    run.nlines = static_cast<std::int32_t>(run.lines.size());
    // The block tables are shared and describe the lines last given, so they are filled here for
    // the header and again for each frame below.
    Count_Numor_Blocks(run.lines, run.nlines);
    Locate_Numor_Blocks(run.lines, run.nlines);
    std::int32_t n_chars = 0;
    std::string text;
    if (!detail::Read_A(run, 1, n_chars, text, Numor_Line_Length)) return;
    if (strings::Upper_Copy(detail::Columns(text, 1, 4)).find("SXP") == std::string::npos) {
      Set_Err_Instrm_Data("This numor does not match with SXP Format");
      return;
    }
    // The probed line counts are put back after the header read, since the steps from frame to
    // frame depend on them.
    const std::int32_t header_lines = num.header_lines, frame_lines = num.frame_lines;
    if (!Read_Sxtal_Header(run, num, {"SXP", false, true}, false)) return;
    num.header_lines = header_lines;
    num.frame_lines = frame_lines;
    // Each pixel and each angle of each frame takes at least eight columns
    // of the file.
    const std::int64_t per_frame = std::int64_t{std::max(num.n_pixels, 0)} +
                                   std::int64_t{std::max(num.n_angles, 0)} + 3;
    // With 1000 pixels, 1 angle and 10 frames the file must have at least 1004 * 10 * 8 = 80320
    // bytes. The second test still bounds n_angles when n_frames is 0 and the product with it.
    if (per_frame * std::max(num.n_frames, 0) * 8 > size || std::int64_t{std::max(num.n_angles, 0)} > size) {
      Set_Err_Instrm_Data(" The numor sizes exceed what the file holds: " + file.name);
      return;
    }
    // Set last, once the header has passed its checks: the name marks the header as read, and the
    // next call for this file skips it.
    num.file_name = file.name;
  }
  if (Numor_Header_Only) return;
  std::vector<std::int32_t> selection;
  // Frames outside the run are dropped without an error as long as one is left; order and repeats
  // are kept. With 10 frames, {7, 99, 7, 2} gives {7, 7, 2}.
  if (frames) {
    for (const auto f : *frames)
      if (f >= 1 && f <= num.n_frames) selection.push_back(f);
    if (selection.empty()) {
      num.selected_frames.reset();
      Set_Err_Instrm_Data(" Invalid frames selection.");
      return;
    }
  } else {
    for (std::int32_t f = 1; f <= num.n_frames; ++f) selection.push_back(f);
  }
  num.selected_frames = selection;
  // Where the file stands: at the S line of frame p.
  std::int32_t p = 1;
  std::string line;
  bool placed = false;
  // After the header or an earlier frame the next line is an S marker, and the line under it
  // begins with the frame number. Both lines are given back so that the loop starts at the marker;
  // if a step here fails, the header is skipped again from the start.
  if (records::Read_Record(file.unit, line) == records::Ok && Is_S_Marker(line)) {
    std::string next;
    std::int32_t number = 0;
    if (records::Read_Record(file.unit, next) == records::Ok &&
        records::Read_List(next, {number}) == records::Ok && file.Back(2)) {
      // A frame number the run does not hold says nothing of where the file
      // stands: the frames are then found from the header again.
      if (number >= 1 && number <= num.n_frames) {
        p = number;
        placed = true;
      }
    }
  }
  if (!placed) {
    records::Rewind(file.unit);
    if (!file.Lines(num.header_lines, nullptr)) {
      Set_Err_Instrm_Data(" " + file.name + " has no header.");
      return;
    }
    p = 1;
  }
  const auto n_sel = static_cast<std::int32_t>(selection.size());
  const std::int64_t rows = std::int64_t{num.n_angles} + 3;
  Allocate_Numor_Array(num.counts, num.n_pixels, n_sel);
  Allocate_Numor_Array(num.frame_table, static_cast<std::int32_t>(rows), n_sel);
  // j is the column filled and f the frame in the file, while p follows the frame whose S line
  // comes next. Each frame is taken to have the probed length: with 50 lines, going from p = 6 to
  // f = 2 steps back 200 lines, and repeating a frame steps back 50.
  for (std::int32_t j = 1; j <= n_sel; ++j) {
    const std::int32_t f = selection[static_cast<std::size_t>(j - 1)];
    const std::int64_t step = std::int64_t{num.frame_lines};
    if (f > p && !file.Lines((f - p) * step, nullptr)) {
      file.Fail_End(f);
      return;
    }
    // Going back never passes the start of the file: a file of `size` bytes
    // holds at most that many lines.
    if (f < p && ((p - f) * step > size || !file.Back((p - f) * step))) {
      file.Fail_End(f);
      return;
    }
    detail::Run_File frame;
    frame.name = file.name;
    if (!file.Lines(step, &frame.lines)) {
      file.Fail_End(f);
      return;
    }
    frame.nlines = static_cast<std::int32_t>(frame.lines.size());
    Count_Numor_Blocks(frame.lines, frame.nlines);
    Locate_Numor_Blocks(frame.lines, frame.nlines);
    p = f + 1;
    // The tables cover this frame's lines alone, so its blocks are number 1, not j + 1 as in
    // Read_Sxtal.
    if (!detail::Read_Block(frame, Block_F, 1)) return;
    const std::int32_t c = Block_Real_Count;
    if (c < 1 || c != rows) {
      Set_Err_Instrm_Data("Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
                          std::to_string(f) + ", Numor:" + detail::Six_Digits(num.numor));
      return;
    }
    for (std::int32_t k = 1; k <= c; ++k)
      num.frame_table.at(k - 1, j - 1) = (k == 2 || k == 3) ? F(k) : F(k) * 0.001f;
    if (!detail::Read_Block(frame, Block_I, 1)) return;
    if (Block_Int_Count != num.n_pixels) {
      Set_Err_Instrm_Data("Problem reading Counts in the Frame: " + std::to_string(f));
      return;
    }
    for (std::int32_t k = 1; k <= num.n_pixels; ++k) num.counts.at(k - 1, j - 1) = static_cast<float>(I(k));
  }
}

// The image must already be sized h by v. An unset detector size or a mode outside 1 to 4 returns
// without an error and leaves the image as it was; a frame or image that does not fit sets the
// error.
void Copy_Frame_To_Image(std::int32_t frame, std::int32_t mode, const SXTAL_Numor& numor,
                         Numor_Array& image) {
  Init_Err_Instrm_Data();
  const std::int64_t h = Current_Instrm.np_horiz, v = Current_Instrm.np_vert;
  if (h < 1 || v < 1 || mode < 1 || mode > 4) return;
  if (frame < 1 || frame > numor.counts.columns || h * v > numor.counts.rows || image.rows != h ||
      image.columns != v) {
    Set_Err_Instrm_Data(" The frame " + std::to_string(frame) + " does not fit the detector image");
    return;
  }
  const auto c = [&](std::int64_t k) { return numor.counts.at(static_cast<std::int32_t>(k - 1), frame - 1); };
  for (std::int64_t y = 1; y <= v; ++y)
    for (std::int64_t x = 1; x <= h; ++x) {
      // Modes 1 and 2 take the counts row by row, mode 3 column by column from the last x, mode 4
      // with both axes reversed. For h = 4 and v = 3, the pixel x = 1, y = 1 takes count 1, 10 or
      // 12.
      std::int64_t k = (y - 1) * h + x;
      if (mode == 3) k = (h - x) * v + y;
      if (mode == 4) k = (v - y) * h + (h - x) + 1;
      image.at(static_cast<std::int32_t>(x - 1), static_cast<std::int32_t>(y - 1)) = c(k);
    }
}

void Read_Numor_SXK(std::string_view file_name, SXTAL_Numor& num) {
  Read_Sxtal(file_name, num, {"SXK", false, false});
}
void Read_Numor_SXL(std::string_view file_name, SXTAL_Numor& num) {
  Read_Sxtal(file_name, num, {"SXL", true, false});
}
void Read_Numor_SXN(std::string_view file_name, SXTAL_Numor& num) {
  Read_Sxtal(file_name, num, {"SXN", true, true});
}

void Read_SXTAL_Numor_File(std::string_view file_name, std::string_view instrument, SXTAL_Numor& num,
                           std::optional<bool> header_only,
                           std::optional<std::span<const std::int32_t>> frames) {
  Init_Err_Instrm_Data();
  // The frame selection reaches the SXP reader through the module, for the
  // one call.
  static std::optional<std::span<const std::int32_t>> selection;
  // Set on each call, also to nothing, so that an earlier selection cannot reach this one. Being
  // static, it can be named in the SXP entry without a capture. The other readers take no
  // selection and read all frames.
  selection = frames;
  static constexpr detail::Coded_Reader<SXTAL_Numor> readers[] = {
      {"SXK", Read_Numor_SXK},
      {"SXL", Read_Numor_SXL},
      {"SXN", Read_Numor_SXN},
      {"SXP", [](std::string_view name, SXTAL_Numor& n) { Read_Numor_SXP(name, n, selection); }}};
  detail::Read_By_Code<SXTAL_Numor>(file_name, instrument, num, header_only.value_or(false), readers,
                                    " Not Implemented for the SXTAL Instrument name: ", 0);
}

}  // namespace vdl::instrument
