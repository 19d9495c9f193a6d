// The background-pattern files of the stacking-fault program on any
// content: the reading either fails with a message naming the file, or
// fills every intensity of the pattern.
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "laminar/input/input.hpp"

namespace li = laminar::input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\x01');
  const std::string name = "fuzz_laminar_bgr.dat", hkl = "fuzz_laminar_bgr.hkl";
  std::ofstream(name, std::ios::binary) << text.substr(0, cut);
  if (cut != std::string::npos) std::ofstream(hkl, std::ios::binary) << text.substr(cut + 1);
  li::Allocate_Model_Arrays();
  li::model.N_Bgr_Patterns = 1;
  li::model.Bgr_Pattern_File = {name};
  li::model.Bgr_Hkl_File = {cut != std::string::npos ? hkl : ""};
  li::Err_Lmnr_Mess.clear();
  const bool ok = li::Read_Background_Patterns(20);
  if (ok) {
    FUZZ_CHECK(li::Bgr_Intensities.size() == 1 && li::Bgr_Intensities[0].size() == 20);
    FUZZ_CHECK(li::Bgr_Reflections.count[0] == static_cast<int32_t>(li::Bgr_Reflections.hkl[0].size()));
  } else {
    FUZZ_CHECK(li::Err_Lmnr_Mess.find("fuzz_laminar_bgr") != std::string::npos);
  }
  std::remove(name.c_str());
  std::remove(hkl.c_str());
  return 0;
}
