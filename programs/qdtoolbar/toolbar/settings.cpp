// The settings record and the settings file tqd.set.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "platform/records/text_line.hpp"
#include "qdtoolbar/toolbar/internal.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::toolbar {

namespace fs = std::filesystem;

namespace {

Toolbar_Settings settings;

// Blanks and stray carriage returns around a value: a value ending in one
// would lose it when read back as a DOS line end.
std::string Trim(std::string_view t) {
  const auto b = t.find_first_not_of(" \r");
  if (b == std::string_view::npos) return {};
  const auto e = t.find_last_not_of(" \r");
  return std::string(t.substr(b, e - b + 1));
}

std::string With_Separator(std::string folder, char sep) {
  folder = Trim(folder);
  if (!folder.empty() && folder.back() != sep) folder += sep;
  return folder;
}

// The value of a key line: after the first "=", or the whole line.
std::string Value_Of(const std::string& line) {
  const auto eq = line.find('=');
  return Trim(eq == std::string::npos ? line : line.substr(eq + 1));
}

}  // namespace

Toolbar_Settings& Settings() { return settings; }

void Set_Initial_Values(std::string_view platform) {
  Toolbar_Settings s;
  s.platform = std::string(platform);
  s.separator = s.platform == "WIND" ? '\\' : '/';
  s.suite_folder = With_Separator(os::Variable("QUANDREL"), s.separator);
  s.dim_file = s.suite_folder + "quandrel.dim";
  if (s.platform == "WIND") {
    s.browser_command = "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe";
    // No command interpreter is started: console programs run without a
    // prefix, and the terminal and the file manager are the user's choice.
    s.settings_file = s.suite_folder + "tqd.set";
  } else {
    // The file manager opens the folder through the desktop's opener.
    s.file_manager = "xdg-open";
    // No settings folder (HOME unset or empty): the settings stay in memory.
    const std::string folder = os::Settings_Folder(&s.no_settings_file);
    s.settings_file = folder.empty() ? std::string() : folder + s.separator + "tqd.set";
    if (s.platform == "LINU") {
      s.browser_command = "firefox";
      s.console_prefix = "xterm -geometry 140 -bg black -fg green -e";
      s.terminal_program = "xterm";
    } else {
      s.editor_command = "open -e";
      s.browser_command = "open";
      s.console_prefix = "xterm -geometry 140 -bg white -fg black -e";
    }
  }
  settings = s;
}

std::span<const std::string_view> Settings_Keywords() {
  static constexpr std::string_view Keywords[] = {
      "r_densyn", "r_s2006", "r_spec",  "r_qst",     "r_vesta",  "r_qd2k",        "Prefix", "Behaviour",
      "Editor",   "VESTA",   "Browser", "PDFViewer", "PSViewer", "LastDirectory", "Tools"};
  return Keywords;
}

bool Read_Settings_File(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  // Read whole through the records: a pipe or a device is not read, and a
  // read the system fails is no end of the file.
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(path, lines) != records::Ok) return false;
  Toolbar_Settings& s = settings;
  for (const std::string& raw : lines) {
    const auto b = raw.find_first_not_of(' ');
    if (b == std::string::npos) continue;
    const std::string line = raw.substr(b);
    if (line[0] == '!') continue;
    const std::string key = line.substr(0, 5);
    // A line is known by the first five letters of its key.
    const std::span<const std::string_view> keys = Settings_Keywords();
    if (std::none_of(keys.begin(), keys.end(), [&](std::string_view k) { return k.substr(0, 5) == key; }))
      continue;
    const std::string value = Value_Of(line);
    if (key == "r_den") {
      s.run_densyn = true;
    } else if (key == "r_s20") {
      s.run_plotter2006 = true;
    } else if (key == "r_spe") {
      s.run_plotter = true;
    } else if (key == "r_qst") {
      s.run_viewer = true;
    } else if (key == "r_ves") {
      s.run_vesta = true;
    } else if (key == "r_qd2") {
      s.use_console_refinement = true;
      s.refinement_program = "qd2k";
    } else if (key == "Prefi") {
      if (!value.empty()) s.console_prefix = value;
    } else if (key == "Behav") {
      if (!value.empty()) s.behaviour_mode = value.substr(0, 10);
    } else if (key == "Edito") {
      s.editor_command = value;
    } else if (key == "VESTA") {
      s.vesta_program = value;
    } else if (key == "Brows") {
      if (!value.empty()) s.browser_command = value;
    } else if (key == "PDFVi") {
      s.pdf_viewer = value;
    } else if (key == "PSVie") {
      s.ps_viewer = value;
    } else if (key == "LastD") {
      // The folder as written: a name that ends in a blank keeps it.
      const auto eq = line.find('=');
      s.last_directory = os::Remembered_Folder(eq == std::string::npos ? line : line.substr(eq + 1));
      if (!s.last_directory.empty()) {
        s.working_directory = s.last_directory;
        if (s.working_directory.back() != s.separator) s.working_directory += s.separator;
        os::Change_Folder(s.working_directory);
      }
    } else if (key == "Tools") {
      const auto eq = line.find('=');
      if (s.tools.size() >= 3 || eq == std::string::npos) continue;
      Tool_Entry t;
      const auto text = line.find("Text=", eq + 1);
      if (text != std::string::npos) {
        t.program = Trim(line.substr(eq + 1, text - eq - 1));
        t.label = Trim(line.substr(text + 5));
      } else {
        t.program = Trim(line.substr(eq + 1));
        t.label = t.program;
      }
      t.program.resize(std::min<std::size_t>(t.program.size(), 80));
      t.label.resize(std::min<std::size_t>(t.label.size(), 20));
      s.tools.push_back(t);
    }
  }
  return true;
}

std::string Settings_Key(std::string_view line) {
  const std::string_view key = records::Line_Keyword(line).substr(0, 5);
  for (std::string_view k : Settings_Keywords())
    if (k.substr(0, 5) == key) return std::string(key);
  return {};
}

void Read_Toolbar_Settings() {
  const std::string name = os::System_Name();
  Set_Initial_Values(name.rfind("WIN", 0) == 0 ? "WIND" : name.rfind("LIN", 0) == 0 ? "LINU" : "MACO");
  Read_Settings_File(settings.settings_file);
  const char sep = settings.separator;
  // The pages and manuals of the suite's data folder, found as every
  // program finds its pages: never those of the job's folder by a bare
  // relative name when QUANDREL is not set.
  const std::string help = settings.platform == "WIND" ? "Help" : "Html";
  const auto folder = [&](const std::string& sub) {
    return (settings.suite_folder.empty() ? os::Suite_Folder_Holding(sub) : settings.suite_folder) + sub +
           sep;
  };
  settings.help_folder = folder(help);
  settings.docs_folder = folder("Docs");
}

std::vector<std::string> Settings_Lines(const Toolbar_Settings& s) {
  std::vector<std::string> lines;
  std::istringstream text(Settings_Text(s));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::string Settings_Text(const Toolbar_Settings& s) {
  std::ostringstream o;
  o << "! Behaviour of programs after running Quandrel from the Toolbar\n";
  if (s.run_densyn) o << "r_densyn     !Run Fourier after Quandrel\n";
  if (s.run_viewer) o << "r_qst         !Run QD_Studio after Quandrel\n";
  if (s.run_plotter) o << "r_spec         !Run Spectrel after Quandrel\n";
  if (s.run_plotter2006) o << "r_s2006       !Run Spectrel -2006 after Quandrel\n";
  if (s.run_vesta) o << "r_vesta       !Run VESTA after Quandrel\n";
  if (s.use_console_refinement) o << "r_qd2k        !Run qd2k (Quandrel console) instead of wqd2k\n";
  const auto entry = [&o](const char* comment, const char* key, const std::string& value) {
    o << " \n" << comment << "\n  " << key << " = " << Trim(value) << "\n";
  };
  entry("! External ASCII Editor for the Toolbar", "Editor", s.editor_command);
  entry("! Executable VESTA program", "VESTA", s.vesta_program);
  entry("! Browser program version", "Browser", s.browser_command);
  entry("! PDF Viewer program", "PDFViewer", s.pdf_viewer);
  entry("! PS Viewer program version", "PSViewer", s.ps_viewer);
  entry("! Behaviour of the toolbar (Always on Top - onTop, or Expose)", "Behaviour", s.behaviour_mode);
  entry("! Prefix for launching console programs", "Prefix", s.console_prefix);
  o << " \n";
  if (!s.tools.empty()) {
    o << "! External Programs\n";
    for (const Tool_Entry& t : s.tools)
      o << "  Tools Defined = " << Trim(t.program) << " Text= " << Trim(t.label) << "\n";
    o << " \n";
  }
  o << "! Last Working Directory\n  LastDirectory = " << os::Folder_Text(s.last_directory) << "\n \n";
  return o.str();
}

std::string Note_Last_Directory() {
  std::string here, why;
  os::Current_Folder(here);
  (void)os::Folder_Text(here, &why);
  if (why.empty()) settings.last_directory = here;
  return why;
}

}  // namespace qdtoolbar::toolbar
