// Opening profile files and the recent-files list.
#include "plotter/files/openers.hpp"

#include <fstream>
#include <iostream>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/boxes.hpp"
#include "plotter/files/internal.hpp"
#include "plotter/files/patterns.hpp"
#include "plotter/files/prf_reader.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/xspace/xspace.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"

namespace plotter::files {

namespace {

using detail::Error_Box;

// The first PRF slot of the list (0 for none).
int First_Prf_Slot() {
  const profiles::Plot_Profile_List& list = profiles::List();
  for (int i = 1; i <= list.nperfiles; ++i)
    if (profiles::Is_Prf_Kind(list.files[static_cast<std::size_t>(i)])) return i;
  return 0;
}

}  // namespace

std::string Recent_Files_Path() {
  const engine::Configuration& c = engine::Config();
  return vdl::Trimmed(c.recent_folder, vdl::Trim::Trailing) + c.path_separator + c.recent_file_name;
}

void Add_Recent_File(std::string_view name) {
  std::array<std::string, 5>& r = engine::Config().recent_files;
  const std::string entry = vdl::Fit(name, 200);
  int p = 0;
  for (int k = 5; k >= 1 && p == 0; --k)
    if (vdl::Same_Text(r[static_cast<std::size_t>(k - 1)], entry)) p = k;
  if (p == 1) return;
  if (p == 0) {
    for (int k = 4; k >= 1; --k) r[static_cast<std::size_t>(k)] = r[static_cast<std::size_t>(k - 1)];
  } else {
    r[static_cast<std::size_t>(p - 1)] = r[0];
  }
  r[0] = entry;
}

bool Open_Prf_File(std::string_view given) {
  std::string name = vdl::Fit(given, 250);
  // A selection of several files is NUL-separated and ends with two NULs.
  const std::size_t nul = name.find('\0');
  if (nul != std::string::npos && nul + 2 == name.size() && name.back() == '\0') name.resize(name.size() - 2);
  if (name.find('\0') != std::string::npos) {
    Error_Box("Trying to select more than one file!");
    return false;
  }
  profiles::Plot_Profile_List& list = profiles::List();
  engine::Plot_State& s = engine::State();
  if (list.nperfiles >= profiles::Max_Profiles) {
    Error_Box("No more than " + std::to_string(profiles::Max_Profiles) + " profiles can be loaded");
    return false;
  }
  const int slot = list.nperfiles + 1;
  profiles::Plot_Profile& p = list.profiles[static_cast<std::size_t>(slot)];
  profiles::Plot_Profile_File& f = list.files[static_cast<std::size_t>(slot)];
  std::string message;
  if (!Read_Prf_File(name, p, f, message)) {
    Error_Box(vdl::Fit(message, 200));
    profiles::Clear_Profile(p);
    profiles::Clear_Profile_File(f);
    return false;
  }
  list.nperfiles = slot;
  const bool xl = !vdl::Used(p.x_label).empty(), yl = !vdl::Used(p.y_label).empty();
  xspace::Set_Present_Xspace(p.x_variable, true, xl ? std::optional<std::string>(p.x_label) : std::nullopt,
                             xl && yl ? std::optional<std::string>(p.y_label) : std::nullopt);
  bool taken = true;
  if (s.prf_mode) {
    // The PRF profile in memory: the one the plot engine found, or else the
    // first of the list.
    int active = list.profile_prf_active;
    if (active < 1 || active >= slot) active = First_Prf_Slot();
    if (active >= 1 && active < slot) {
      const std::string old = vdl::Trimmed(list.files[static_cast<std::size_t>(active)].file_name,
                                           vdl::Trim::Trailing);
      kit::WMessageBox(
          kit::Buttons_Yes_No, kit::Icon_Question, 2,
          "The main window contain a PRF profile:\r\r" + old + "\r\rDo you want overwrite this profile?",
          "Warning");
      taken = kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes;
      if (taken) {
        profiles::Copy_Profile(p, list.profiles[static_cast<std::size_t>(active)]);
        profiles::Copy_Profile_File(f, list.files[static_cast<std::size_t>(active)]);
      }
      profiles::Clear_Profile(p);
      profiles::Clear_Profile_File(f);
      list.nperfiles = slot - 1;
    }
  }
  Add_Recent_File(name);
  engine::Update_Recent_Menu();
  s.prf_mode = true;
  return taken;
}

void Open_Recent_File(std::string_view given) {
  const std::string name = vdl::Trimmed(given, vdl::Trim::Both);
  if (name.empty()) {
    Error_Box("Bad name: len_trim=0");
    return;
  }
  const std::string extension = vdl::strings::Split_File_Name(name).extension;
  if (extension.empty() || name == "-") {
    Error_Box("Bad name: without extension");
    return;
  }
  std::string ext = vdl::Fit(extension, 10);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Each entry reopens as it was first opened: profile files by the
  // profile reader, patterns and buffers by their loaders.
  if (ext == ".prf" || ext == ".xrf") {
    Open_Prf_File(name);
  } else if (ext == ".buf") {
    Load_Buffer_File(name);
  } else if (ext == ".dat" || ext == ".xy" || ext == ".xys" || ext == ".xye" || ext == ".bac" ||
             ext == ".gss" || ext == ".csv" || ext == ".udf" || ext == ".jcp" || ext == ".xrdml" ||
             ext == ".uxd" || ext == ".sim" || ext == ".gsa" || ext == ".gr" || ext == ".sub" ||
             ext == ".calc") {
    Open_Pattern_Files(name);
  } else {
    Error_Box("Unknown file extension ");
  }
}

void Read_Recent_Files() {
  std::ifstream in(Recent_Files_Path());
  if (!in) return;
  std::array<std::string, 5>& r = engine::Config().recent_files;
  std::string line;
  for (std::size_t i = 0; i < 5 && std::getline(in, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    r[i] = vdl::Fit(line, 200);
  }
}

void Write_Recent_Files() {
  constexpr int unit = 92;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, Recent_Files_Path(), o) != records::Ok) return;
  for (const std::string& entry : engine::Config().recent_files)
    records::Write_Record(unit, vdl::Used(entry));
  records::Close(unit);
}

}  // namespace plotter::files
