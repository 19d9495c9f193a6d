// Finding the instrument of a numbered run file.
#include "plotter/files/instruments.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "vdl/common/text.hpp"

namespace plotter::files {

namespace {

// The facility's instruments by group and type. The keywords the library's
// run readers know (powder PWK ... PWP, single-crystal SXK ... SXP) stand
// where their lists are; the other entries name the facility's remaining
// instruments, which have no reader yet.
struct Instrument_Type {
  const char* name;
  std::vector<const char*> keywords;
};
const std::array<std::array<Instrument_Type, 2>, 4>& Groups() {
  static const std::array<std::array<Instrument_Type, 2>, 4> groups = {{
      {{{"Powder Diffractometers", {"PWK", "PWL", "PWM", "PWN", "PWP", "PWK70"}},
        {"Single-crystal Diffractometers",
         {"SXK", "SXL", "SXN", "SXP", "SXK-LT", "SXL-HP", "SXN-LAUE", "SXP-CYCLOPS", "SXK-POLARISED"}}}},
      {{{"Large-scale structure Diffractometers", {"LSS1", "LSS2", "LSS3", "LSS4-GIS"}},
        {"Reflectometers", {"REF1", "REF2", "REF3-PLUS"}}}},
      {{{"Time of Flight Spectrometers", {"TOF1", "TOF2", "TOF3", "TOF4", "TOF5B"}},
        {"High-resolution Spectometers", {"HRS1", "HRS2", "HRS3", "HRS4", "HRS5-B"}}}},
      {{{"Three-axis Spectrometers", {"TAS1", "TAS2", "TAS3", "TAS4", "TAS5", "TAS6-P"}}, {"", {}}}},
  }};
  return groups;
}

std::vector<std::string> Padded(const std::vector<std::string>& texts) {
  std::size_t width = 0;
  for (const std::string& t : texts) width = std::max(width, t.size());
  std::vector<std::string> out;
  for (const std::string& t : texts) out.push_back(t + std::string(width - t.size(), ' '));
  return out;
}

// Fills the type and name combos for a group and type.
void Put_Lists(int group, int type) {
  kit::WDialogPutOptions(1643, Instrument_Types(group));
  kit::WDialogPutOption(1643, type);
  kit::WDialogPutOptions(1644, Instrument_List(group, type));
  kit::WDialogPutOption(1644, 1);
}

}  // namespace

std::vector<std::string> Instrument_List(int group, int type) {
  if (group < 1 || group > 4 || type < 1 || type > 2) return {};
  std::vector<std::string> list;
  for (const char* k :
       Groups()[static_cast<std::size_t>(group - 1)][static_cast<std::size_t>(type - 1)].keywords)
    list.emplace_back(k);
  return Padded(list);
}

std::vector<std::string> Instrument_Types(int group) {
  if (group < 1 || group > 4) return {};
  const auto& g = Groups()[static_cast<std::size_t>(group - 1)];
  return Padded({g[0].name, g[1].name});
}

std::string Instrument_From_Path(std::string_view path) {
  const char sep = engine::Config().path_separator;
  const std::string text = vdl::Trimmed(path, vdl::Trim::Trailing);
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < text.size() && at.size() < 30; ++i)
    if (text[i] == sep) at.push_back(i);
  auto component = [&](std::size_t i) {
    const std::size_t from = at[i] + 1;
    const std::size_t to = i + 1 < at.size() ? at[i + 1] : text.size();
    return text.substr(from, to - from);
  };
  for (std::size_t i = 0; i < at.size(); ++i) {
    const std::string c = component(i).substr(0, 6);
    if (c.empty()) continue;
    const std::string trimmed = vdl::Trimmed(c, vdl::Trim::Both);
    const bool cycle = c.size() == 3 &&
                       std::all_of(c.begin(), c.end(),
                                   [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }) &&
                       std::stoi(c) >= 1;
    if (trimmed == "data" || c == "data-1" || cycle) {
      if (i + 1 >= at.size()) return "";
      return component(i + 1).substr(0, 4);
    }
  }
  return "";
}

std::string Select_KLX_Instrument(std::size_t length) {
  kit::WDialogLoad(engine::Dialog_Klx_Instrument);
  kit::WDialogPutOption(1642, 1);
  Put_Lists(1, 1);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::WMessageEnable(kit::Field_Changed, true);
  std::string chosen;
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Field_Changed && m.value1 == m.value2) {
      int group = 0, type = 0;
      kit::WDialogGetMenu(1642, group);
      if (group < 1 || group > 4) continue;
      if (m.value1 == 1642) {
        Put_Lists(group, 1);
      } else if (m.value1 == 1643) {
        kit::WDialogGetMenu(1643, type);
        // The blank second type of a group keeps the list shown.
        if (!Instrument_List(group, type).empty()) Put_Lists(group, type);
      }
    } else if (m.type == kit::Push_Button && m.value1 == 1) {
      int group = 1, type = 1, name = 0;
      kit::WDialogGetMenu(1642, group);
      kit::WDialogGetMenu(1643, type);
      kit::WDialogGetMenu(1644, name);
      std::vector<std::string> list = Instrument_List(group, type);
      if (list.empty()) list = Instrument_List(group, 1);
      if (name >= 1 && name <= static_cast<int>(list.size()))
        chosen = list[static_cast<std::size_t>(name - 1)];
      break;
    } else if ((m.type == kit::Push_Button && m.value1 == 2) || m.type == kit::Close_Request || m.type < 0) {
      break;
    }
  }
  kit::WMessageEnable(kit::Field_Changed, false);
  kit::WDialogUnload(engine::Dialog_Klx_Instrument);
  return vdl::Trimmed(chosen.substr(0, std::min(length, chosen.size())), vdl::Trim::Trailing);
}

}  // namespace plotter::files
