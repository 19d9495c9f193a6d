// The toolbar's settings reader on any settings text: it keeps at most
// three tools with labels of 20 and paths of 80 characters, and what the
// writer makes of the settings reads back to the same settings.

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.hpp"
#include "platform/records/text_line.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path d = [] {
    // Absolute: each input moves into it.
    auto p = std::filesystem::absolute("qs_fuzz_toolbar");
    std::filesystem::create_directories(p);
    return p;
  }();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace tb = qdtoolbar::toolbar;
  fuzz::Input in{data, size};
  std::filesystem::current_path(Folder());
  const std::string file = (Folder() / "tqd.set").string();
  const std::string text(in.Rest());
  std::ofstream(file, std::ios::binary) << text;
  tb::Set_Initial_Values("LINU");
  // Every text of bytes is read; a file of wide characters is refused.
  const bool wide =
      !records::Wide_Encoding(std::string_view(text).substr(0, records::Encoding_Probe_Bytes)).empty();
  if (!tb::Read_Settings_File(file)) {
    FUZZ_CHECK(wide);
    return 0;
  }
  const tb::Toolbar_Settings& s = tb::Settings();
  FUZZ_CHECK(s.tools.size() <= 3);
  for (const tb::Tool_Entry& t : s.tools) FUZZ_CHECK(t.label.size() <= 20 && t.program.size() <= 80);
  FUZZ_CHECK(s.behaviour_mode.size() <= 10);
  std::filesystem::current_path(Folder());
  // The writer's lines, as the window's save writes them into a new file.
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : tb::Settings_Lines(tb::Settings())) out << line << '\n';
    FUZZ_CHECK(static_cast<bool>(out));
  }
  const std::string written = tb::Settings_Text(tb::Settings());
  tb::Set_Initial_Values("LINU");
  FUZZ_CHECK(tb::Read_Settings_File(file));
  FUZZ_CHECK(tb::Settings_Text(tb::Settings()) == written);
  return 0;
}
