#pragma once
// Grupolin's window: dialog 102 with the group's general information, its
// operator grid and the output field of the listings.
#include <string>
#include <vector>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"

namespace grupolin::gui {

inline constexpr int Dialog_Main = 102;
inline constexpr int Field_Symbol = 1008, Button_Go = 1009, Field_Setting = 1043, Field_Generators = 1037,
                     Button_Generators = 1004;
inline constexpr int Field_Number = 1023, Field_HM = 1026, Field_Hall = 1027, Field_General = 1044,
                     Field_System = 1005, Field_Laue = 1029, Field_Point_Group = 1030, Field_Lattice = 1031,
                     Field_Reduced = 1024, Field_Multiplicity = 1025, Field_Centre = 1028;
inline constexpr int Field_Axes = 1045, Field_Angles = 1048;
inline constexpr int Option_Full = 1032, Option_Reduced = 1046, Option_No_Centring = 1047,
                     Grid_Operators = 1034;
inline constexpr int Button_Operators = 1006, Button_Metrics = 1051, Button_Wyckoff = 1002,
                     Button_Extinctions = 1039, Button_Orbit = 1040, Field_Position = 1042,
                     Field_Output = 1036;

const kit::Resource_Table& Grupolin_Resources();

// The session on the view in force, until the close box.
void Run_Session();

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace grupolin::gui
