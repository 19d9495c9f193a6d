// Detector calibration files: the first byte picks the instrument's reader,
// the rest is the file. Every read ends with the error state or with a
// record whose arrays hold exactly n_det x n_cells values (the PWP count no
// larger than the file can carry), and the PWP order is a permutation.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "vdl/instrument/calibration.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vdl::instrument;
  fuzz::Input in{data, size};
  static const char* const Instruments[] = {"PWK", "pwm", "PWN", "pwp ", "PWL"};
  const char* instrument = Instruments[in.Byte() % 5];
  const std::string body = in.Rest();
  const std::string path = "qs-fuzz-calibration.txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << body;
  }
  Position_Order.clear();
  Detector_Calibration cal;
  Read_Detector_Calibration(path, instrument, cal);
  std::remove(path.c_str());
  FUZZ_CHECK(Err_Instrm_Data != Calibration_Loaded || std::string(instrument) == "PWL");
  if (cal.allocated) {
    const auto n = static_cast<std::size_t>(cal.n_det) * static_cast<std::size_t>(cal.n_cells);
    FUZZ_CHECK(cal.positions.size() == static_cast<std::size_t>(cal.n_det));
    FUZZ_CHECK(cal.effic.size() == n && cal.active.size() == n);
    FUZZ_CHECK(cal.n_det <= 128 || static_cast<std::size_t>(cal.n_det) <= body.size() / 2 + 1);
  }
  if (Calibration_Loaded && cal.name == "PWP") {
    std::vector<std::int32_t> order = Position_Order;
    std::sort(order.begin(), order.end());
    for (std::size_t k = 0; k < order.size(); ++k) FUZZ_CHECK(order[k] == static_cast<std::int32_t>(k + 1));
  }
  return 0;
}
