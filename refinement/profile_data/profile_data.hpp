#pragma once
// Observed profiles of the run's patterns: the data file of a pattern read
// on unit 4 into the point columns of the run (TXV, Y, VAR, IWW), in the
// layout that the pattern's INSTR selects, with the completion shared by
// every layout (point thinning, the largest intensity, the extrapolated
// abscissa TXV(NPTS+1), unit 4 kept open for a next pattern that reads on
// in the same file).
//
// Every point column keeps room for NPTS + 1 rows, so a pattern holds at
// most MaxPOINT - 1 points. A data file that does not fit its layout ends
// the program through the stop box, with the file and the line named on
// the screen first; nothing more is written.
#include <cstdint>
#include <string>

namespace qd::profile_data {

enum class Read_Status {
  Read,           // the profile is in the run arrays
  Not_Supported,  // a layout of this build cannot read yet; Status_Text says which
};

// State kept from one call to the next.
inline bool Keep_Open = false;   // unit 4 stays positioned for the next pattern
inline int32_t Bank_Number = 0;  // bank or set of the last header read
inline float X_Factor = 1.0f;    // multipliers of the X, Y, sigma layout
inline float Y_Factor = 1.0f;
inline int32_t Line_Counter = 0;  // lines of the data file read so far
inline std::string Status_Text;   // the message of a Not_Supported read

// Reads the profile of pattern p (1..NPATT).
Read_Status Read_Profile_Data(int32_t p);

// The layouts, called by Read_Profile_Data with the file open on unit 4.
Read_Status Read_Free_Format(int32_t p);           // INSTR 0
Read_Status Read_XY_Sigma(int32_t p);              // INSTR 10
Read_Status Read_Two_Axis(int32_t p);              // INSTR 1
Read_Status Read_PSD(int32_t p);                   // INSTR 2
Read_Status Read_Two_Axis_Run(int32_t p);          // INSTR 3
Read_Status Read_Deviation_Blocks(int32_t p);      // INSTR 4
Read_Status Read_Segmented_Scans(int32_t p);       // INSTR -4
Read_Status Read_Monitor_Counts(int32_t p);        // INSTR 5
Read_Status Read_Monitor_Ratio(int32_t p);         // INSTR 6
Read_Status Read_Synchrotron_Triplets(int32_t p);  // INSTR 7
Read_Status Read_Synchrotron_Blocks(int32_t p);    // INSTR 8
Read_Status Read_UXD_Data(int32_t p);              // INSTR 9
Read_Status Read_Variable_Time(int32_t p);         // INSTR 11, -11
Read_Status Read_GSAS_Data(int32_t p);             // INSTR 12
Read_Status Read_Multi_Bank(int32_t p);            // INSTR 14, -14
// The PANalytical family (INSTR 13), chosen by the extension of the file.
Read_Status Read_XRDML_Data(int32_t p);
Read_Status Read_UDF_Data(int32_t p);
Read_Status Read_CSV_Data(int32_t p);
Read_Status Read_JCP_Data(int32_t p);

// The variances of the n points of pattern p corrected by the table of the
// file <data file>.wgt or corr_var.wgt, with the diagnostic files
// test_var.xy and test_var2.xy; a missing or unusable table is reported on
// the listing and changes nothing.
void Correct_Variances(int32_t p, int32_t n);

// The data file of pattern p as opened: its name and its extension.
std::string Data_File_Name(int32_t p);

// The stop of a pattern with more points than the columns hold: the
// listing lines, the screen line and the box " Too many points ".
void Stop_Too_Many_Points(int32_t p, int32_t npts);

}  // namespace qd::profile_data
