#pragma once
// The numbers of the editor's dialogs and of their controls.
namespace editor::pages {

// Buttons every grid page has.
inline constexpr int Id_OK = 1;
inline constexpr int Id_Cancel = 2;
inline constexpr int Id_Help = 9;
inline constexpr int Id_Refine_All = 1342;
inline constexpr int Id_Fix_All = 1343;

// The Refinement dialog and its tab pages.
inline constexpr int Dlg_Refinement = 104;
inline constexpr int Tab_Patterns = 1051;
inline constexpr int Tab_Phases = 1093;
inline constexpr int Pattern_Page_Count = 7;
inline constexpr int Pattern_Pages[Pattern_Page_Count] = {124, 125, 151, 272, 273, 274, 275};
// One page for each phase a control file may hold.
inline constexpr int Phase_Page_Count = 16;
inline constexpr int Phase_Pages[Phase_Page_Count] = {263, 262, 264, 290, 298, 306, 314, 322,
                                                      330, 338, 346, 354, 362, 370, 378, 386};
inline constexpr int Id_Least_Squares = 1209;
inline constexpr int Id_Max_Likelihood = 1210;
inline constexpr int Id_Unit_Weights = 1211;
inline constexpr int Id_Reduction = 1094;
// The reduction factor's spin goes to 1000; the file holds at most 999 (it
// gives the factor four columns, one of them the blank before it).
inline constexpr int Reduction_Spin_Most = 1000;
inline constexpr int Most_Reduction = 999;
inline constexpr int Id_Background = 1125;
inline constexpr int Id_Instrumental = 1127;
inline constexpr int Id_Micro_Absorption = 1126;
inline constexpr int Id_Atoms = 1034;
inline constexpr int Id_Prop_Vectors = 1273;
inline constexpr int Id_Profile = 1271;
inline constexpr int Id_Micro_Structure = 1346;
inline constexpr int Id_Hkl_Shifts = 1383;
inline constexpr int Id_Further = 1396;
inline constexpr int Id_Pattern_Radio_1 = 1190;  // 1190 .. 1196

// The nuclear atoms page.
inline constexpr int Dlg_Atoms_Nuclear = 174;
inline constexpr int Id_Atom_Count = 1356;
inline constexpr int Grid_Atoms = 1353;
inline constexpr int Grid_Aniso = 1354;
inline constexpr int Grid_Sash = 1355;
inline constexpr int Id_Refine_Positions = 1269;
inline constexpr int Id_Refine_Biso = 1509;
inline constexpr int Id_Refine_Baniso = 1510;

// The instrumental parameters page.
inline constexpr int Dlg_Instrumental = 131;
inline constexpr int Group_Upper = 1345;
inline constexpr int Group_Lower = 1050;
inline constexpr int Grid_Instrument = 1415;
inline constexpr int Grid_Epithermal = 1416;

// The profile parameters page and its three tab pages.
inline constexpr int Dlg_Profile = 200;
inline constexpr int Grid_Factors = 1266;
inline constexpr int Grid_Cell = 1378;
inline constexpr int Tab_Profile = 1441;
inline constexpr int Page_Fwhm = 143;
inline constexpr int Page_Asym = 266;
inline constexpr int Page_Pref = 287;
inline constexpr int Grid_Fwhm = 1381;
inline constexpr int Grid_Shape = 1380;
inline constexpr int Id_Lambda2 = 1104;
inline constexpr int Grid_Lambda2 = 1222;
inline constexpr int Grid_Asym = 1382;
inline constexpr int Grid_Axial = 1383;
inline constexpr int Grid_Decay_T = 1384;
inline constexpr int Grid_Pref = 1068;
inline constexpr int Grid_Axes = 1069;
inline constexpr int Id_Axes = 1511;
inline constexpr int Id_Int_Steps = 1512;

// The micro-absorption page.
inline constexpr int Dlg_Micro_Absorption = 132;
inline constexpr int Id_Micro_Active = 1344;
inline constexpr int Grid_Micro = 1103;

// The propagation vectors page.
inline constexpr int Dlg_Prop_Vectors = 170;
inline constexpr int Id_Vector_Count = 1347;
inline constexpr int Id_Minus_K = 1348;
inline constexpr int Grid_Vectors = 1349;

// The further parameters page.
inline constexpr int Dlg_Further = 172;
inline constexpr int Id_Further_Count = 1274;
inline constexpr int Grid_Further = 1350;

// The integrated-intensity page.
inline constexpr int Dlg_Intensities = 194;
inline constexpr int Grid_Int_Cell = 1267;
inline constexpr int Grid_Int_Scale = 1359;
inline constexpr int Grid_Int_Extinction = 1369;

// The background pages.
inline constexpr int Dlg_Background_Points = 127;
inline constexpr int Grid_Background_Points = 1120;
inline constexpr int Dlg_Background_Polynomial = 128;
inline constexpr int Grid_Background_Coefficients = 1121;

// The shell: the main dialog, its menu, and the Patterns and Phases
// dialogs.
inline constexpr int Dlg_Main = 100;
inline constexpr int Id_Title = 1001;
inline constexpr int Id_File = 1002;
inline constexpr int Id_Pattern_Count = 1003;
inline constexpr int Id_Phase_Count = 1004;
inline constexpr int Id_Refinement = 1010;
inline constexpr int Id_Patterns = 1011;
inline constexpr int Id_Phases = 1012;
inline constexpr int Id_Constraints = 1013;
inline constexpr int Id_Restraints = 1014;
inline constexpr int Main_Menu = 300;
inline constexpr int Cmd_File = 40000;
inline constexpr int Cmd_New = 40001;
inline constexpr int Cmd_Open = 40002;
inline constexpr int Cmd_Reload = 40003;
inline constexpr int Cmd_Save = 40004;
inline constexpr int Cmd_Save_As = 40005;
inline constexpr int Cmd_Close = 40006;
inline constexpr int Cmd_Exit = 40007;

inline constexpr int Dlg_Patterns = 107;
inline constexpr int Id_Pattern_Number = 1131;
inline constexpr int Id_Weight = 1132;
inline constexpr int Id_Data_File = 1133;
inline constexpr int Id_Delete = 1139;
inline constexpr int Id_Add = 1140;
inline constexpr int Dlg_Phases = 101;
inline constexpr int Id_Phase_Number = 1141;
inline constexpr int Id_Phase_Name = 1142;
inline constexpr int Id_Phase_Kind = 1143;

// The constraints dialog, its four tab pages (one tree each) and the small
// parameter dialog of its actions.
inline constexpr int Dlg_Constraints = 129;
inline constexpr int Tab_Constraints = 1443;
inline constexpr int Page_Global_Params = 279;
inline constexpr int Page_Atom_Params = 285;
inline constexpr int Page_Profile_Params = 284;
inline constexpr int Page_Kvector_Params = 281;
inline constexpr int Tree_Global = 1446;
inline constexpr int Tree_Atoms = 1448;
inline constexpr int Tree_Profile = 1447;
inline constexpr int Tree_Kvectors = 1445;
inline constexpr int Id_New_Relation = 1449;
inline constexpr int Id_Modify_Constraint = 1453;
inline constexpr int Id_Add_Constraint = 1454;
inline constexpr int Id_Delete_Constraint = 1455;
inline constexpr int Dlg_Param_Info = 246;
inline constexpr int Id_Param_Choice = 1046;
inline constexpr int Id_Factor = 1444;

// The restraints dialog: its pages of range limits and linear restraints,
// and its pages of phase restraints.
inline constexpr int Dlg_Restraints = 139;
inline constexpr int Tab_Restraints = 1508;
inline constexpr int Page_Limits = 294;
inline constexpr int Page_Linear = 296;
inline constexpr int Id_Limit_Count = 1214;
inline constexpr int Id_Linear_Count = 1371;
inline constexpr int Grid_Limits = 1215;
inline constexpr int Grid_Linear = 1427;
inline constexpr int Page_Distances = 297;
inline constexpr int Page_Angles = 311;
inline constexpr int Page_Moments = 312;
inline constexpr int Id_Restraint_Phase = 1507;
inline constexpr int Id_Restraint_Phase_Name = 1254;
inline constexpr int Id_Distance_Count = 1256;
inline constexpr int Id_Angle_Count = 1257;
inline constexpr int Id_Moment_Count = 1258;
inline constexpr int Grid_Distances = 1320;
inline constexpr int Grid_Angles = 1319;
inline constexpr int Grid_Moments = 1261;

// The size and strain page: its strain and size tabs, and their sub-pages.
inline constexpr int Dlg_Size_Strain = 198;
inline constexpr int Id_Formulation = 1413;
inline constexpr int Tab_Size_Strain = 1208;
inline constexpr int Page_Strain = 210;
inline constexpr int Page_Size = 134;
inline constexpr int Grid_Strain = 1385;
inline constexpr int Grid_Lor_Strain = 1414;
inline constexpr int Id_Strain_Model = 1310;
inline constexpr int Tab_Strain = 1410;
inline constexpr int Page_Axial = 169;
inline constexpr int Grid_Axial_Vector = 1247;
inline constexpr int Page_Additional = 244;
inline constexpr int Grid_Additional = 1398;
inline constexpr int Page_Quartic = 269;
inline constexpr int Id_Strain_Class = 1392;
inline constexpr int Grid_Quartic = 1402;
inline constexpr int Id_Size_Model = 1255;
inline constexpr int Tab_Size = 1290;
inline constexpr int Page_Platelet = 205;
inline constexpr int Grid_Platelet = 1294;
inline constexpr int Page_Rules = 265;
inline constexpr int Grid_Rules = 1387;
inline constexpr int Page_Harmonic = 280;
inline constexpr int Id_Size_Class = 1393;
inline constexpr int Grid_Harmonic = 1391;
inline constexpr int Page_General_Size = 286;
inline constexpr int Grid_General_Size = 1394;

// The hkl shift page and its pages of the axis, the rules and the general
// formulation.
inline constexpr int Dlg_Hkl_Shifts = 199;
inline constexpr int Id_Shifts_In_Use = 1386;
inline constexpr int Grid_Shifts = 1259;
inline constexpr int Tab_Shifts = 1204;
inline constexpr int Page_Shift_Axis = 130;
inline constexpr int Grid_Shift_Axis = 1260;
inline constexpr int Page_Shift_Rules = 207;
inline constexpr int Grid_Shift_Rules = 1277;
inline constexpr int Page_Shift_General = 261;
inline constexpr int Id_Shift_Class = 1284;
inline constexpr int Grid_Shift_General = 1412;

// The atoms page of magnetic phases.
inline constexpr int Dlg_Atoms_Magnetic = 178;
inline constexpr int Grid_Mag_Atoms = 1357;
inline constexpr int Grid_Mag_Moments = 1358;
inline constexpr int Grid_Mag_Other = 1272;
inline constexpr int Label_Mag_Moments = 1406;
inline constexpr int Label_Mag_Other = 1397;

// The atoms page of rigid-block phases: free atoms, blocks and the atoms
// of the blocks.
inline constexpr int Dlg_Atoms_Rigid = 167;
inline constexpr int Id_Free_Count = 1411;
inline constexpr int Id_Block_Count = 1409;
inline constexpr int Id_Z_Matrix = 1311;
inline constexpr int Grid_Free_Atoms = 1361;
inline constexpr int Grid_Blocks = 1407;
inline constexpr int Grid_Block_Atoms = 1408;

// The atoms page of user magnetic models.
inline constexpr int Dlg_Atoms_User_Magnetic = 183;
inline constexpr int Grid_User_Atoms = 1360;
inline constexpr int Grid_User_Moments = 1440;

// The atoms pages of crystal and magnetic phases and of modulated phases:
// the atoms, their moments, their betas (and form factors), their terms.
inline constexpr int Dlg_Atoms_Crystal_Magnetic = 185;
inline constexpr int Grid_Cm_Atoms = 1362;
inline constexpr int Grid_Cm_Moments = 1363;
inline constexpr int Grid_Cm_Betas = 1364;
inline constexpr int Dlg_Atoms_Modulated = 189;
inline constexpr int Grid_Mod_Atoms = 1365;
inline constexpr int Grid_Mod_Moments = 1366;
inline constexpr int Grid_Mod_Betas = 1367;
inline constexpr int Grid_Mod_Terms = 1368;

// The atoms page of symmetry-mode phases: the atoms, their betas and form
// factors, the polarisation vectors and the mode amplitudes.
inline constexpr int Dlg_Atoms_Modes = 115;
inline constexpr int Grid_Mode_Atoms = 1028;
inline constexpr int Grid_Mode_Aniso = 1064;
inline constexpr int Id_Vector_Mode_Count = 1062;
inline constexpr int Grid_Vector_Modes = 1065;
inline constexpr int Id_Amplitude_Count = 1061;
inline constexpr int Grid_Amplitudes = 1066;
inline constexpr int Id_Refine_Amplitudes = 1060;
inline constexpr int Id_Fix_Amplitudes = 1063;

}  // namespace editor::pages
