#pragma once
// The single-crystal profile-intensity file (.spr) that a control file
// names when its first pattern has Ipr -1 or -2: groups of reflections, each
// with five values and the profile shares of its reflections, read for the
// global search (whose annealing cost takes its scale from Spr_Sum_V1).
//
// Layout: a title line; a line holding the record count N and the
// reflection count M; two lines of text; then per record a line of two
// integers (not kept), i1, i2 and V1..V5 in free format, followed by
// ceil(n/8) profile lines (24x,8f12.4) of the n = i2 - i1 + 1 values.
// Reading stops at the first record with i2 above Num_Ref, which is kept
// beyond Spr_Count without its profile.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qd::spr_file {

// One record. The five values are kept in this order (V1, V3, V4, V2, V5).
struct Spr_Record {
  float V1 = 0.0f, V3 = 0.0f, V4 = 0.0f, V2 = 0.0f, V5 = 0.0f;
  int32_t n = 0;           // profile values, i2 - i1 + 1
  int32_t j2 = 0, j1 = 0;  // ends counted from the end of the reflection range
  std::vector<float> profile;
};

// What one file gives.
struct Spr_Data {
  std::vector<Spr_Record> records;  // the N announced
  int32_t count = 0;                // records kept
  float sum_v1 = 0.0f;              // over the kept records
  float mean_v2 = 0.0f;             // sum of V2 over the records read, over N (0 for N = 0)
  int32_t M = 0;                    // the reflection count of line 2
};

// The state of the last file read (replaced by each successful read).
inline std::vector<Spr_Record> Spr_Records;
inline int32_t Spr_Count = 0;
inline float Spr_Sum_V1 = 0.0f;
inline float Spr_Mean_V2 = 0.0f;

// Parses the lines of a file. num_ref is the Num_Ref in force (0: M takes
// its place), max_reflx the MaxREFLX of the run. false with message naming
// the file, the line and the field on a missing or unreadable header line,
// a negative or impossible record count, a record line that cannot be read,
// a profile longer than the lines left can hold, and a profile line that is
// missing, short or unreadable; out is then untouched.
bool Parse_Spr_Lines(std::span<const std::string> lines, std::string_view file, int32_t num_ref,
                     int32_t max_reflx, Spr_Data& out, std::string& message);

// The file of a given name: the name itself when its last path component
// has an extension, else the name with ".spr" (a full stop in a directory
// name is no extension).
std::string Spr_File_Name(std::string_view given);

// Reads the file Spr_File_Name(Spr_File_Names(p)) on a free unit into the state above, and sets Num_Ref to M
// when it is 0. A file that cannot be opened or read sets FindFMT_Error to 100 with the message " Error
// reading the profile intensity file: <name>.spr" (and a second line saying where, for a file that cannot be
// read) and leaves the state as it was.
void Read_Spr_File(int32_t p);

}  // namespace qd::spr_file
