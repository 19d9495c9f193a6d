#pragma once
// Helpers shared by the profile-data readers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qd::profile_data::detail {

inline constexpr int Data_Unit = 4;
inline constexpr int Listing_Unit = 7;
inline constexpr int Summary_Unit = 8;
inline constexpr int Parameter_Unit = 2;

inline constexpr std::string_view Bad_Intensity_File =
    " Error on Intensity file, check your instr parameter! ";

// The screen line naming the data file of pattern p and, when line > 0, the
// line, then the box with the text and the stop.
void Stop_Reading(int32_t p, std::string_view box_text, int32_t line);

// Reads the next record of unit 4, counting it in Line_Counter.
int Next_Record(std::string& record);

// List-directed read of values.size() reals from the records of unit 4, as
// many per record as they hold; the rest of the last record is skipped. On
// failure the status is returned and line holds the line that failed.
int Read_Reals(std::span<float> values, int32_t& line);

// One real read list-directed from the text after the first "TSAMP" of the
// line into tsamp (0 when it cannot be read); false when there is none.
bool Take_Tsamp(std::string_view line, float& tsamp);

// The "DATT " record of the parameter file when JCIL >= 1.
void Write_Datt_Record(int32_t p);

// A range that cannot make a grid (Step <= 0, Thmax <= Thmin) stops.
bool Check_Range(int32_t p, float thmin, float step, float thmax, int32_t line);

// The point count of a regular range, int((Thmax - Thmin)/Step + add) in
// real arithmetic; a count beyond the 32-bit range is given as INT32_MAX.
int32_t Range_Count(float thmin, float step, float thmax, float add);

// A count above the room of the columns (MaxPOINT - 1) stops the program.
bool Check_Point_Room(int32_t p, int32_t npts);

}  // namespace qd::profile_data::detail
