// The "KLX Instrument" dialog.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/files/instruments.hpp"
#include "vdl/common/text.hpp"

namespace plotter::files::gui {

namespace {

// Fills the type and name combos for a group and type.
void Put_Lists(int group, int type) {
  // The options are put in before the selection, since the selection is an index into them. The
  // name combo goes back to its first entry, so a name picked earlier does not outlive a change of
  // group or type.
  kit::WDialogPutOptions(1643, Instrument_Types(group));
  kit::WDialogPutOption(1643, type);
  kit::WDialogPutOptions(1644, Instrument_List(group, type));
  kit::WDialogPutOption(1644, 1);
}

}  // namespace

std::string Select_KLX_Instrument(std::size_t length) {
  kit::WDialogLoad(engine::Dialog_Klx_Instrument);
  kit::WDialogPutOption(1642, 1);
  Put_Lists(1, 1);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::WMessageEnable(kit::Field_Changed, true);
  std::string chosen;
  for (;;) {
    const kit::Message m = kit::WMessage();
    // Field messages whose two values differ are passed over; value1 then tells which combo the
    // change belongs to.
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
      // A type with no names falls back to the first type of the group, so that the name's index
      // still has a list to be looked up in.
      if (list.empty()) list = Instrument_List(group, 1);
      // The menu counts from 1: entry 3 takes list[2]. An entry outside the list leaves chosen
      // blank, which callers take as cancelled.
      if (name >= 1 && name <= static_cast<int>(list.size()))
        chosen = list[static_cast<std::size_t>(name - 1)];
      break;
    } else if ((m.type == kit::Push_Button && m.value1 == 2) || m.type == kit::Close_Request || m.type < 0) {
      break;
    }
  }
  kit::WMessageEnable(kit::Field_Changed, false);
  kit::WDialogUnload(engine::Dialog_Klx_Instrument);
  // The cut comes before the trim, so blanks it leaves at the end go too: "AB CD" cut to 3
  // characters gives "AB".
  return vdl::Trimmed(chosen.substr(0, std::min(length, chosen.size())), vdl::Trim::Trailing);
}

}  // namespace plotter::files::gui
