/*
 * Turns the first line of a request file into an action on the running refinement.
 * Check_Stop_Request_Gui builds the path, reads the file and hands its first line to the parser. A
 * finish request only changes the caller's cycle counter, while a stop request ends the program
 * through the warning box. The file is looked up anew at each call.
 */
#include "wqd2k/gui/stop_request.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "wqd2k/gui/messages_gui.hpp"

namespace wqd2k::gui {

// The window reads and sets the engine's run state throughout.
using namespace qd;

namespace {

constexpr std::size_t Path_Length = 256;
constexpr std::size_t Line_Length = 256;

}  // namespace

// Only trailing blanks of the folder are dropped, and the cut to 256 comes last, so an overlong
// folder loses the file name.
std::string Stop_Request_Path(const std::string& folder) {
  const std::size_t end = folder.find_last_not_of(' ');
  std::string path = "quandrel.tmp";
  if (end != std::string::npos)
    path = folder.substr(0, end + 1) + static_cast<char>(std::filesystem::path::preferred_separator) + path;
  if (path.size() > Path_Length) path.resize(Path_Length);
  return path;
}

// The cut comes before the trimming, so blanks at the front count towards the 256 characters.
Stop_Request Parse_Stop_Request(const std::string& first_line) {
  const std::string line = vdl::Trimmed(first_line.substr(0, std::min(first_line.size(), Line_Length)),
                                        vdl::Trim::Both);
  if (line == "QUANDREL STOP REQUIRED") return Stop_Request::Stop;
  if (line == "QUANDREL FINISH REQUIRED") return Stop_Request::Finish;
  return Stop_Request::None;
}

void Check_Stop_Request_Gui(int32_t& cycle) {
  const char* env = std::getenv("QUANDREL");
  const std::string path = Stop_Request_Path(env ? env : "");
  std::error_code ec;
  // With an error code given, a path that cannot be examined counts as absent instead of throwing.
  if (!std::filesystem::exists(path, ec)) return;
  // Read through the records: a read the system fails is no end of it.
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(path, lines) != records::Ok || lines.empty()) return;
  switch (Parse_Stop_Request(lines[0])) {
    // With NCY 10 the counter becomes 11, past the last cycle.
    case Stop_Request::Finish: cycle = Pcr.NCY + 1; return;
    case Stop_Request::Stop:
      // The stop/warning box, then the program ends.
      Warning_Message_Gui("QUANDREL INTERRUPTED", 1);
      return;
    case Stop_Request::None: return;
  }
}

}  // namespace wqd2k::gui
