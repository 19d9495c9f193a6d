#pragma once
// The texts a dialog shows its user on the scripted view: the fields and
// grid cells named, taken when the dialog first waits for an act, before
// the script's acts change them.
#include <string>
#include <vector>

#include "platform/kit/backend.hpp"
#include "platform/kit/dialogs.hpp"

namespace kit::testing {

// A field (column 0) or the cell (column, row) of a grid.
struct Shown_Item {
  int field = 0;
  int column = 0;
  int row = 0;
};

namespace shown_detail {

inline std::vector<Shown_Item> asked;
inline std::vector<std::string> taken;
inline Backend before{};

inline bool Wait_Taking() {
  if (taken.empty())
    for (const Shown_Item& item : asked) {
      std::string text;
      if (item.column == 0)
        WDialogGetString(item.field, text);
      else
        WGridGetCellString(item.field, item.column, item.row, text);
      taken.push_back(text);
    }
  return before.wait_message();
}

}  // namespace shown_detail

// From now on, the first wait of a dialog takes the texts of the items (the
// backend in force, the scripted view started with its acts, serves the
// rest). A new start of the view ends the taking.
inline void Take_Shown_Texts(std::vector<Shown_Item> items) {
  shown_detail::asked = std::move(items);
  shown_detail::taken.clear();
  shown_detail::before = Active_Backend();
  Backend b = shown_detail::before;
  b.wait_message = shown_detail::Wait_Taking;
  Set_Backend(b);
}

// The texts taken, in the order of the items (empty before the wait).
inline const std::vector<std::string>& Shown_Texts() { return shown_detail::taken; }

}  // namespace kit::testing
