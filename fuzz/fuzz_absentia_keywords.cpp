// absentia's keyword-file reader on lines of any content: every line is
// taken or ignored, and the settings stay within their fields.
#include <sstream>
#include <string>
#include <vector>

#include "absentia/model/model.hpp"
#include "fuzz_input.hpp"

namespace am = absentia::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  am::Settings = am::Run_Settings{};
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) am::Take_Keyword_Line(l);
  const auto& s = am::Settings;
  FUZZ_CHECK(s.Title.size() <= 80);
  FUZZ_CHECK(s.Hkl_File.size() <= 256);
  FUZZ_CHECK(s.Code.empty() && s.Input_File.empty());
  std::string value;
  bool found = false;
  std::vector<std::string> lines;
  std::istringstream again(text);
  for (std::string l; std::getline(again, l);) lines.push_back(l);
  am::Find_Cif_Value(lines, "_cell_length_a", value, found);
  FUZZ_CHECK(!found || !value.empty());
  FUZZ_CHECK(am::Get_Cif_Value(lines, "wave").size() <= 256);
  // The same lines as a CIF's reflections: read or refused, never more
  // rows than lines.
  am::Settings.Layout = 2;
  am::Reflections refl;
  if (am::Read_Reflections(lines, refl)) FUZZ_CHECK(refl.size() <= lines.size());
  return 0;
}
