// Plays a kit script through Grupolin's dialog on the scripted view and
// prints what the dialog then shows: the group's symbol, its operators in
// the grid and the output field.
//
//     example_grupolin_script examples/grupolin/p21n.txt
#include <cstdio>
#include <string>
#include <vector>

#include "grupolin/gui/gui.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/scripted.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: example_grupolin_script <kit script>\n");
    return 2;
  }
  std::vector<kit::scripted::Act> acts;
  if (std::string error; !kit::scripted::Read_Script(argv[1], acts, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  kit::scripted::Start(std::move(acts));
  grupolin::gui::Run_Session();
  kit::scripted::Stop();
  // The dialog stays loaded after the session.
  kit::WDialogSelect(grupolin::gui::Dialog_Main);
  std::string symbol, output, op;
  kit::WDialogGetString(grupolin::gui::Field_HM, symbol);
  std::printf("Group: %s\nOperators:\n", symbol.c_str());
  for (int row = 1; row <= kit::WInfoGrid(grupolin::gui::Grid_Operators, kit::Grid_Rows); ++row) {
    kit::WGridGetCellString(grupolin::gui::Grid_Operators, 1, row, op);
    if (!op.empty()) std::printf("  %s\n", op.c_str());
  }
  kit::WDialogGetString(grupolin::gui::Field_Output, output);
  for (char c : output)
    if (c != '\r') std::putchar(c);
  std::putchar('\n');
  return 0;
}
