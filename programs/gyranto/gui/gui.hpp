#pragma once
// Gyranto's window: dialog 102 with the group, setting, cell and atom
// fields, the buttons of the calculations, the group's general information
// and the output field; dialog 103 chooses a crystal system and a type.
#include <string>
#include <vector>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"

namespace gyranto::gui {

inline constexpr int Dialog_Main = 102, Dialog_Selection = 103;
inline constexpr int Field_Group = 1001, Field_Setting = 1043, Button_Go = 1009, Button_List = 1004,
                     Button_BNS_Family = 1008, Button_OG_Family = 1026, Check_Full_OG = 1054,
                     Check_File = 1027, Button_Operators = 1006, Button_Metrics = 1051,
                     Button_Full_Info = 1002, Button_Orbit = 1040, Field_Atom = 1042, Button_Exit = 1055;
inline constexpr int Field_Number = 1011, Field_BNS = 1017, Field_OG = 1021, Field_To_Standard = 1023,
                     Field_System = 1005, Field_Point_Group = 1030, Field_Lattice = 1024,
                     Field_Multiplicity = 1025, Field_Centre = 1028, Field_Axes = 1045, Field_Angles = 1048,
                     Field_Output = 1036;
// Dialog 103: the crystal systems (positions 1-7) and the types (1-5).
inline constexpr int Radio_Systems[7] = {1029, 1031, 1032, 1034, 1037, 1038, 1039};
inline constexpr int Radio_Types[5] = {1044, 1046, 1047, 1052, 1053};
inline constexpr int Button_OK = 1, Button_Cancel = 2;

const kit::Resource_Table& Gyranto_Resources();

// "WIND" or "UNIX" and the path separator, from the kit's system query.
inline std::string Platform_Word;
inline char Path_Separator = ' ';
void Set_Platform_Word();

// The session on the view in force, until the close box or Exit; 1 when the
// database cannot be read.
int Run_Session();

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace gyranto::gui
