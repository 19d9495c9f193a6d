#pragma once
// absentia's window: dialog 102 over the run settings, the Browse and Run
// buttons, the message boxes and the information window of the model.
#include <string>
#include <vector>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"

namespace absentia::gui {

// Dialog 102 and its fields.
inline constexpr int Dialog_Main = 102;
inline constexpr int Field_Code = 1008, Field_Title = 1018, Field_Cell = 1020, Field_Lambda = 1022;
inline constexpr int Field_System = 1005, Field_Centred = 1006, Field_File = 1002, Button_Browse = 1003;
inline constexpr int Field_Format = 1024, Label_N_Sigma = 1026, Field_N_Sigma = 1027;
inline constexpr int Label_Max_Angle = 1009, Field_Max_Angle = 1010, Label_N_Fwhm = 1011, Field_N_Fwhm = 1015;
inline constexpr int Label_Threshold = 1013, Field_Threshold = 1012;
inline constexpr int Button_Run = 1028, Button_Exit = 1029, Button_Help = 9;

const kit::Resource_Table& Absentia_Resources();

// The program on the view in force: start-up with the optional input file
// (argument 1), the dialog loop until Exit or the close box. Returns the
// exit status.
int Run_Session(const std::vector<std::string>& arguments);

// The text of the information window (lines joined by "\r\n").
std::string Information_Text();

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace absentia::gui
