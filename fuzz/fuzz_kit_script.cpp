// The reader of kit script files: every line is an act with its values or
// names the file and its line, and every act read has a transcript line.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/records/text_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "qs_fuzz_script.txt";
  fuzz::Input in{data, size};
  const std::string text = in.Rest();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  std::vector<kit::scripted::Act> acts;
  std::string error;
  const bool read = kit::scripted::Read_Script(path, acts, error);
  // An unread line names the file and its line, a file of wide characters
  // the file; every act read has its transcript line.
  const bool wide =
      !records::Wide_Encoding(std::string_view(text).substr(0, records::Encoding_Probe_Bytes)).empty();
  if (!read) FUZZ_CHECK(error.rfind(path + (wide ? "" : ", line "), 0) == 0);
  for (const kit::scripted::Act& a : acts) FUZZ_CHECK(!kit::scripted::Describe(a).empty());
  return 0;
}
