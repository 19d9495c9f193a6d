#pragma once
// The editor's shell: the main window with its File menu (New, Open,
// Reload, Save, Save As, Close, Exit) and the main dialog with the title,
// the control file, the numbers of patterns and phases and the buttons
// Refinement, Patterns, Phases, Constraints and Restraints.
#include <string>

namespace editor::shell {

// The editor from start to Exit (or the end of the user's input): the
// resources handed to the kit, the main window and dialog, path opened
// first when it is not empty. The exit status.
int Run_Editor(const std::string& path);

// One command of the File menu; false for Exit.
bool File_Command(int command);
// The main dialog's fields from the document.
void Show_Document();
// The Refinement dialog: its pattern and phase tab pages and the pages
// their buttons open.
void Edit_Refinement();
// The Patterns and Phases dialogs (weight and data file, name and kind;
// adding and deleting patterns and phases).
void Edit_Patterns();
void Edit_Phases();

}  // namespace editor::shell
