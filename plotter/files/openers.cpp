// Opening profile files and the recent-files list.
#include "plotter/files/openers.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/internal.hpp"
#include "plotter/files/prf_reader.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/xspace/xspace.hpp"
#include "vdl/common/text.hpp"

namespace plotter::files {

namespace {

// The first PRF slot of the list (0 for none).
int First_Prf_Slot() {
  const profiles::Plot_Profile_List& list = profiles::List();
  for (int i = 1; i <= list.nperfiles; ++i)
    if (profiles::Is_Prf_Kind(list.files[static_cast<std::size_t>(i)])) return i;
  return 0;
}

// The recent files as read at the start.
std::array<std::string, 5> Recent_As_Read;

}  // namespace

std::string Recent_Files_Path() {
  const engine::Configuration& c = engine::Config();
  return c.recent_folder + c.path_separator + c.recent_file_name;
}

void Add_Recent_File(std::string_view name) {
  std::array<std::string, 5>& r = engine::Config().recent_files;
  // The name as it was opened, blanks at its ends and all.
  const std::string entry(name.substr(0, std::min(name.size(), Recent_Entry_Length)));
  int p = 0;
  for (int k = 5; k >= 1 && p == 0; --k)
    if (r[static_cast<std::size_t>(k - 1)] == entry) p = k;
  if (p == 1) return;
  if (p == 0) {
    for (int k = 4; k >= 1; --k) r[static_cast<std::size_t>(k)] = r[static_cast<std::size_t>(k - 1)];
  } else {
    r[static_cast<std::size_t>(p - 1)] = r[0];
  }
  r[0] = entry;
}

bool Load_Prf_File(std::string_view given, Prf_Load& load, Read_Errors& errors) {
  load = Prf_Load{};
  std::string name(given);
  // A selection of several files is NUL-separated and ends with two NULs.
  const std::size_t nul = name.find('\0');
  if (nul != std::string::npos && nul + 2 == name.size() && name.back() == '\0') name.resize(name.size() - 2);
  if (name.find('\0') != std::string::npos) {
    errors.push_back({"Trying to select more than one file!", name});
    return false;
  }
  profiles::Plot_Profile_List& list = profiles::List();
  if (list.nperfiles >= profiles::Max_Profiles) {
    errors.push_back(
        {"No more than " + std::to_string(profiles::Max_Profiles) + " profiles can be loaded", name});
    return false;
  }
  const int slot = list.nperfiles + 1;
  profiles::Plot_Profile& p = list.profiles[static_cast<std::size_t>(slot)];
  profiles::Plot_Profile_File& f = list.files[static_cast<std::size_t>(slot)];
  std::string message;
  if (!Read_Prf_File(name, p, f, message)) {
    // The whole message: the line quoted with the caret under its field
    // follows the first line.
    errors.push_back({message, name});
    profiles::Clear_Profile(p);
    profiles::Clear_Profile_File(f);
    return false;
  }
  list.nperfiles = slot;
  const bool xl = !vdl::Used(p.x_label).empty(), yl = !vdl::Used(p.y_label).empty();
  // A PRF file's G(R) x 1000 joins a plot of G(R) on that scale.
  xspace::Set_Present_Xspace(p.x_variable, xspace::Take_Gr_Scale(p, true),
                             xl ? std::optional<std::string>(p.x_label) : std::nullopt,
                             xl && yl ? std::optional<std::string>(p.y_label) : std::nullopt);
  load.name = name;
  load.slot = slot;
  if (engine::State().prf_mode) {
    // The PRF profile in memory: the one the plot engine found, or else the
    // first of the list.
    int active = list.profile_prf_active;
    if (active < 1 || active >= slot) active = First_Prf_Slot();
    if (active >= 1 && active < slot) {
      load.held = active;
      load.held_name = vdl::Trimmed(list.files[static_cast<std::size_t>(active)].file_name,
                                    vdl::Trim::Trailing);
    }
  }
  return true;
}

void Settle_Prf_Load(const Prf_Load& load, bool replace) {
  profiles::Plot_Profile_List& list = profiles::List();
  if (load.held >= 1) {
    profiles::Plot_Profile& p = list.profiles[static_cast<std::size_t>(load.slot)];
    profiles::Plot_Profile_File& f = list.files[static_cast<std::size_t>(load.slot)];
    if (replace) {
      profiles::Copy_Profile(p, list.profiles[static_cast<std::size_t>(load.held)]);
      profiles::Copy_Profile_File(f, list.files[static_cast<std::size_t>(load.held)]);
    }
    profiles::Clear_Profile(p);
    profiles::Clear_Profile_File(f);
    list.nperfiles = load.slot - 1;
  }
  Add_Recent_File(load.name);
  engine::State().prf_mode = true;
}

void Read_Recent_Files() {
  // Read whole through the records: a pipe or a device is not read.
  std::vector<std::string> lines;
  std::array<std::string, 5>& r = engine::Config().recent_files;
  // Each entry as Recent_Files_Lines wrote it: a name that begins or ends
  // with a blank between double quotes.
  if (records::Read_Text_Lines(Recent_Files_Path(), lines) == records::Ok)
    for (std::size_t i = 0; i < 5 && i < lines.size(); ++i) {
      const std::string entry = os::Remembered_Folder(lines[i]);
      r[i] = entry.substr(0, std::min(entry.size(), Recent_Entry_Length));
    }
  Recent_As_Read = r;
}

std::vector<std::string> Recent_Files_Lines() {
  std::vector<std::string> lines;
  // A name no line holds (a line break in it) is none.
  for (const std::string& entry : engine::Config().recent_files) {
    const std::string line = os::Folder_Text(entry);
    lines.push_back(line.empty() ? std::string("-") : line);
  }
  return lines;
}

bool Recent_Files_Changed() { return engine::Config().recent_files != Recent_As_Read; }

}  // namespace plotter::files
