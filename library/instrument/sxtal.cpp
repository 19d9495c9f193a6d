// Readers of the single-crystal instruments' runs held whole in memory, and
// their entry point by instrument code.
#include <string>

#include "common/text.hpp"
#include "instrument/internal.hpp"
#include "instrument/numor.hpp"
#include "strings/text.hpp"

namespace vdl::instrument {

using detail::F;
using detail::I;

namespace {

struct Sxtal_Reader {
  std::string_view code;
  bool point_detector_check;  // I(2) of the header must be 2
  bool strict_frames;         // a frame's F block holds exactly n_angles + 3 values
};

void Read_Sxtal(std::string_view file_name, SXTAL_Numor& num, const Sxtal_Reader& r) {
  const std::string code(r.code);
  num = SXTAL_Numor{};
  Init_Err_Instrm_Data();
  detail::Run_File run;
  if (!detail::Open_Named_Run(file_name, code,
                              " Problems trying to read the Numor for " + code + " Instrument in file ",
                              "This numor does not correspond with " + code + " Format", run))
    return;
  if (!detail::Read_Run_Header(run, num.numor, num.instrument, num.header, false)) return;
  std::int32_t n_chars = 0;
  std::string text;
  if (!detail::Read_A(run, 2, n_chars, text, Numor_Line_Length)) return;
  if (n_chars > 0) {
    num.title = Fit(Used(detail::Columns(text, 1, 60)), Numor_Title_Length);
    num.scan_type = Fit(detail::Columns(text, 73, 80), Numor_Scan_Type_Length);
    if (num.scan_type.empty()) num.scan_type = "q-scan";
  }
  // A run without its header blocks (a file cut short) is not a run of the
  // instrument: refuse it rather than give an empty run as read.
  if (Block_Counts[Block_I] < 1 || Block_Counts[Block_F] < 1) {
    Set_Err_Instrm_Data("This numor does not correspond with " + code + " Format");
    return;
  }
  if (!detail::Read_Block(run, Block_I, 1)) return;
  if (Block_Int_Count > 0) {
    if (r.point_detector_check && I(2) != 2) {
      Set_Err_Instrm_Data("This numor was made using Point detector in the " + code + " Instrument");
      return;
    }
    detail::Store_Scan_Integers(num);
  }
  if (!detail::Read_Block(run, Block_F, 1)) return;
  if (Block_Real_Count > 0) {
    for (int k = 0; k < 3; ++k) {
      const auto i = static_cast<std::size_t>(k);
      num.hkl_min[i] = F(1 + k);
      num.hkl_max[i] = F(22 + k);
      num.delta_hkl[i] = F(25 + k);
      num.scan[i] = F(36 + k);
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
  if (Numor_Header_Only) return;
  const std::int64_t rows = std::int64_t{num.n_angles} + 3;
  if (!detail::Allocate_Frames(run, num, 3)) return;
  bool q_scan = false;
  for (std::int32_t j = 1; j <= num.n_frames; ++j) {
    if (!detail::Read_Block(run, Block_F, j + 1)) return;
    const std::int32_t c = Block_Real_Count;
    const bool bad = r.strict_frames ? (c < 1 || c != rows) : (c >= 1 && c <= 3);
    if (bad) {
      Set_Err_Instrm_Data("Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
                          std::to_string(j) + ", Numor:" + detail::Six_Digits(num.numor));
      return;
    }
    if (c >= 1) {
      for (std::int32_t k = 1; k <= c && k <= num.frame_table.rows; ++k)
        num.frame_table.at(k - 1, j - 1) = (k == 2 || k == 3) ? F(k) : F(k) * 0.001f;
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

}  // namespace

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
  (void)frames;  // for the frame-by-frame reader
  Init_Err_Instrm_Data();
  static constexpr detail::Coded_Reader<SXTAL_Numor> readers[] = {
      {"SXK", Read_Numor_SXK}, {"SXL", Read_Numor_SXL}, {"SXN", Read_Numor_SXN}};
  detail::Read_By_Code<SXTAL_Numor>(file_name, instrument, num, header_only.value_or(false), readers,
                                    " Not Implemented for the SXTAL Instrument name: ", 0);
}

}  // namespace vdl::instrument
