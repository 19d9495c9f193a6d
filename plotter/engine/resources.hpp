#pragma once
// The plotter's resources: the main menu 30001 with its commands, and the
// toolbars, handed to the kit at start.
#include <array>
#include <vector>

#include "platform/kit/resources.hpp"

namespace plotter::engine {

inline constexpr int Main_Menu = 30001;
// The bars of the child windows: the generic graphs window's menu and
// toolbar, the quick view's toolbar.
inline constexpr int Menu_Generic_Graphs = 30004, Toolbar_Generic_Graphs = 30108, Toolbar_Quick_View = 30105;

// The rows of the preferences' "Profiles Data" page, one per profile style:
// the line's swatch, colour button, style and pitch combos, the marker's
// swatch, colour button, type combo and size spin, and the "Match" box.
struct Profile_Row {
  int line_swatch, line_button, style, pitch, marker_swatch, marker_button, type, size, match;
};
inline constexpr std::array<Profile_Row, 12> Profile_Rows = {{
    {1107, 1187, 1108, 1109, 1110, 1199, 1213, 1082, 1114},
    {1115, 1191, 1205, 1209, 1116, 1200, 1214, 1089, 1117},
    {1118, 1195, 1206, 1210, 1119, 1201, 1215, 1094, 1120},
    {1121, 1196, 1122, 1123, 1124, 1202, 1216, 1097, 1125},
    {1126, 1197, 1207, 1211, 1127, 1203, 1217, 1106, 1128},
    {1129, 1198, 1208, 1212, 1130, 1204, 1131, 1132, 1133},
    {1134, 1139, 1135, 1136, 1137, 1140, 1218, 1138, 1141},
    {1142, 1143, 1144, 1145, 1182, 1147, 1148, 1149, 1150},
    {1151, 1152, 1153, 1154, 1146, 1156, 1157, 1158, 1159},
    {1160, 1161, 1162, 1163, 1155, 1165, 1166, 1167, 1168},
    {1169, 1170, 1171, 1172, 1164, 1174, 1175, 1176, 1177},
    {1178, 1179, 1180, 1181, 1173, 1183, 1184, 1185, 1186},
}};

// Commands the code names outside the mode tables.
inline constexpr int Cmd_Open_Pattern = 40014;
inline constexpr int Cmd_Open_Prf = 40016;
inline constexpr int Cmd_Save_Graphic = 40044;
inline constexpr int Cmd_Print = 40122;
inline constexpr int Cmd_Reset = 40019;
inline constexpr int Cmd_Exit = 40005;
inline constexpr int Cmd_Centre_Target = 40111;
inline constexpr int Cmd_Focus = 40021;
// The five recent files of the File menu.
inline constexpr int Cmd_Recent[5] = {40038, 40067, 40068, 40069, 40070};

// The modeless dialogs the resets unload: HKL Gen and the clipboard box.
inline constexpr int Dialog_Hkl_Gen = 156;
// The HKL Gen parameters: space group and instrument constants.
inline constexpr int Dialog_Hkl_Parameters = 157;
// The inputs of the peak-list exports for DICVOL06, ITO15, TREOR90 and the
// propagation-vector search.
inline constexpr int Dialog_Dicvol = 150, Dialog_Ito = 167, Dialog_Treor = 168, Dialog_Wavefind = 164;
inline constexpr int Dialog_Clipboard = 128;
// "Select Graphic Format File": radio buttons 1020 ... 1024 and 1285.
inline constexpr int Dialog_Export = 122;
// "Format of the data file": its fourteen radio buttons in the order of
// the format numbers, OK 1 and Cancel 2.
inline constexpr int Dialog_Data_Format = 104;
inline constexpr int Data_Format_Buttons[14] = {1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                                1009, 1010, 1011, 1599, 1601, 1600, 1602};
// "Raw Data (Efficiency Correction)": radio buttons 1525 (correct) and 1526.
inline constexpr int Dialog_Raw_Efficiency = 158;
// "Export Data as *.xys": Xmin 1674, Xmax 1681 and the background's A 1685
// and B 1686, OK 1 and Cancel 2.
inline constexpr int Dialog_Xys_Export = 183;
// The grids of wavelengths ("Convert Xspace", grid 1305, "Set all" 1328
// from field 1327) and of dtt1/dtt2 ("Convert Xspace from TOF", grid 1318,
// fields 1306 and 1307).
inline constexpr int Dialog_Wavelengths = 129;
inline constexpr int Dialog_Dtt = 135;
// The constant a profile joining a derived x-space lacks: "Set lambda
// to..." (its file 1315, the wavelength 1314) and "Set dtt1/dtt2 to..."
// (the file 1315, dtt1 1316, dtt2 1317); OK 1, Cancel 2.
inline constexpr int Dialog_Set_Lambda = 124, Dialog_Set_Dtt = 134;
// "KLX Instrument": combos 1642 (group), 1643 (type) and 1644 (name).
inline constexpr int Dialog_Klx_Instrument = 180;
// "KLX 2-axes Diffractometer and Numors": the loading side (instrument
// combo 1664, data folder 1659 with browse 1660, runs 1661 ... 1662,
// radios 1663/1021 un-compressed or compressed, 1680 save only) and the
// Runfetch group (1667 save, name 1670, folder 1679 with browse 1678,
// monitor 1668, radios 1669/1023 format, 1675 code file 1676, 1677
// temperature label, radios 1673/1682/1683/1684 adding, N 1671, dT 1672).
inline constexpr int Dialog_Numors = 182;
// "About": the program's name 1230 and its version and date 1231.
inline constexpr int Dialog_About = 103;
inline constexpr int Cmd_About = 40018;
// "Delete profiles" (grid 1220: name, mark, kind, x variable, title; OK 1,
// Cancel 2, select all 1409, deselect all 1410) and "Sorting profiles"
// (grid 1290: name, title, temperature, custom; radios 1020 ... 1023 the
// key, 1229/1291 the order; Apply 1320, Return 1).
inline constexpr int Dialog_Delete_Profiles = 138;
inline constexpr int Delete_Grid = 1220;
inline constexpr int Dialog_Sort_Profiles = 142;
inline constexpr int Sort_Grid = 1290;
// "Add exclude region" (from 1225, to 1224, grid 1228: name, kind, mark;
// OK 1, Cancel 2, select all 1332, deselect all 1333) and "Admin. Excluded
// Regions" (tree 1319; Return 1, Insert 1324, Delete 1322, Delete all 1323).
inline constexpr int Dialog_Add_Excluded = 121;
inline constexpr int Excluded_From = 1225;
inline constexpr int Excluded_To = 1224;
inline constexpr int Excluded_Grid = 1228;
inline constexpr int Dialog_Admin_Excluded = 110;
inline constexpr int Excluded_Tree = 1319;
// "Smoothing / filtering": caption 1329, points 1282, radios 1020 first
// profile / 1021 all, checks 1330 new profile and 1647 efficiency file.
inline constexpr int Dialog_Smoothing = 140;
// "Summation/Average of profiles" (caption 1338, grid 1331: name, kind,
// points, mark; OK 1, Cancel 2, select all 1332, deselect all 1333),
// "Multiply Y / Shift X" (grid 1527: name, mark, shift, multiplier; fields
// 1530, 1531, 1666 set by 1528, 1529, 1665; Apply 1532, Close 1533, Save
// 1534) and "Difference of profiles" (lists 1226 A and 1227 B).
inline constexpr int Dialog_Sum_Average = 141;
inline constexpr int Sum_Grid = 1331;
inline constexpr int Dialog_Multiply_Shift = 159;
inline constexpr int Multiply_Grid = 1527;
inline constexpr int Dialog_Difference = 139;
// The selection dialogs of Offset/Align (105: grid 1340, offsets 1341 and
// 1342, manual box 1343), Scaling X (154: grid 1416, reference, present and
// new values 1418 ... 1420, manual box 1417) and Scaling Y (152: grid 1412,
// 1413 ... 1415, manual box 1411): OK 1, Cancel 2, select all 1332,
// deselect all 1333. "Shift profiles" (143: new 1334, 1335, last 1336,
// 1337), "Normalize Profiles (Same Monitor)" (146: average 1345, target
// 1346) and "Focus" (193: 1716, 1717, 1714, 1715).
inline constexpr int Dialog_Offset = 105;
inline constexpr int Dialog_Scale_X = 154;
inline constexpr int Dialog_Scale_Y = 152;
inline constexpr int Dialog_Shift = 143;
inline constexpr int Dialog_Normalize = 146;
inline constexpr int Dialog_Focus = 193;
// "GRAPH SHOW" (119: group 1032, boxes 1040, 1042, 1044, 1739, grid 1033;
// Apply 1, Return 2, select all 1043, deselect all 1408), "Playing control"
// (147: play 1348, first 1350, stop 1349, end 1351, next 1354, progress
// 1221, speed 1347, boxes 1353 repeat, 1355 reverse, 1734 keep, labels
// 1315, 1352, 1735) and "Wavelengths for Spectral Lines" (191: anode 1712,
// grid 1713).
inline constexpr int Dialog_Show = 119;
inline constexpr int Dialog_Play = 147;
inline constexpr int Dialog_Spectral = 191;
// "Preferences" (115): tab control 1075 of eight pages (118 "Environment"
// first), Apply 1, Exit 2, save global 1076, save local 1321, load local
// 1393.
inline constexpr int Dialog_Preferences = 115;
// "Analizing directory for PRF files": progress bar 1221.
inline constexpr int Dialog_Qv_Progress = 120;
// Commands of the File menu for numbered runs.
inline constexpr int Cmd_View_Numor_Header = 40210;
inline constexpr int Cmd_Open_Numors = 40211;
inline constexpr int Cmd_Open_Numor_File = 40212;
// Commands of the File menu for pattern, buffer and raw files.
inline constexpr int Cmd_Open_Buffer = 40015;
inline constexpr int Cmd_Open_Raw = 40157;
inline constexpr int Cmd_Save_Buffer = 40009;
inline constexpr int Cmd_Save_Dat = 40208;
inline constexpr int Cmd_Save_Xys = 40209;

// "Peaks detection condition": thresholds 1356 (peak), 1357 (shoulder),
// 1358 (background), iterations 1359, peak types 1020 ... 1023; and
// "Background detect condition": 1358 and 1359. OK 1, Cancel 2.
inline constexpr int Dialog_Peak_Detection = 148;
inline constexpr int Dialog_Background_Detection = 149;
inline constexpr int Cmd_Detect_Peaks = 40092;
inline constexpr int Cmd_Detect_Satellites = 40180;
inline constexpr int Cmd_Detect_Background = 40159;
inline constexpr int Cmd_Detect_Fit_Peaks = 40194;
inline constexpr int Cmd_Save_Background = 40002;
inline constexpr int Cmd_Save_Peaks_Free = 40010;
inline constexpr int Cmd_Save_Peaks_Dicvol = 40098, Cmd_Save_Peaks_Ito = 40160,
                     Cmd_Save_Peaks_Wavefind = 40177, Cmd_Save_Peaks_Treor = 40191;
// "Starting parameters for CWL data profile fitting procedure": cycles
// 1612, radios 1621 ... 1623 (none, .irf, .ipc), grids 1614 (wavelengths),
// 1615 (U ... X), 1619 (asymmetry), 1624 (background), 1625 (peaks), the
// resolution file 1632, check boxes 1737 (save) and 1738 (plot peaks);
// buttons OK 1, Cancel 2, Load IRF 1050, 1718, 1719 and 1726 ... 1733.
inline constexpr int Dialog_Cw_Setup = 170;
// "Starting parameters for TOF data profile fitting procedure": cycles
// 1051, d to TOF 1631, grids 1053 (alpha ... eta), 1052 (background), 1630
// (peaks), the resolution file 1035, check boxes 1737 and 1738; buttons OK
// 1, Cancel 2, Load IRF 1050 and 1718 ... 1726.
inline constexpr int Dialog_Tof_Setup = 178;
inline constexpr int Cmd_Fit_Start = 40150;
inline constexpr int Cmd_Fit_Load_Pik = 40224;
// The switches and editing commands of the three calculation sub-menus.
inline constexpr int Cmd_Peaks_Enable = 40096, Cmd_Peaks_Disable = 40097, Cmd_Peaks_Clear = 40147,
                     Cmd_Peak_Insert = 40093, Cmd_Peak_Delete = 40094;
inline constexpr int Cmd_Background_Enable = 40138, Cmd_Background_Disable = 40139,
                     Cmd_Background_Clear = 40148, Cmd_Point_Insert = 40144, Cmd_Point_Delete = 40145;
inline constexpr int Cmd_Fit_Enable = 40095, Cmd_Fit_Disable = 40099, Cmd_Fit_Clear = 40146;

const kit::Resource_Table& Resources();
// The dialogs of the peak and background tools, added to the table.
void Add_Peak_Dialogs(kit::Resource_Table& t);
// The dialogs of the refinement and pair-distribution runs, added to the
// table: the sequential refinement (151: control file 1326 with its button
// 1400, data code 1407, numbers 1401 and 1402, saves 1403-1406 and 1710,
// temperature file 1674 with its button 1711, script 1736) and the
// pair-distribution job (184: panels 1709, 1373, 1687, radiation 1700/1701,
// numbers 1689-1705, job name 1707, imports 1452, 1681, 1685, 1686, Save
// 1706, Run 1708).
inline constexpr int Dialog_Sequential = 151;
inline constexpr int Dialog_Paircalc = 184;
void Add_Launch_Dialogs(kit::Resource_Table& t);
// The chart choices of a sequential-refinement file (175): plot type 1638
// ... 1640, title and axis labels 1635 ... 1637, the X grid 1633 (check,
// name) and the Y grid 1634 (check, name, error bar, marker, legend).
inline constexpr int Dialog_Seq_Choices = 175;
void Add_Graphs_Dialogs(kit::Resource_Table& t);
// The commands of a toolbar (0 a separator; empty for an unknown one).
const std::vector<int>& Toolbar_Commands(int toolbar);

}  // namespace plotter::engine
