#pragma once
// The run's output helpers, console build: message lines on the output unit
// of the run's messages (6 the screen, or the log file of the console
// program), number lines, warnings that may end the program, the elapsed
// time of a run, the date stamp, the seed of the random generator and
// keyboard lines. The live-plot and stop-request hooks of the windowed
// program do nothing here.
//
// Screen lines and keyboard answers pass through the message sink of the
// program (messages/sink.hpp), which Start_Console sets. Every stop goes
// through Stop_Program: all units flushed and closed, status 0 only at the
// normal end of the program.
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vdl/messages/sink.hpp"

namespace qd::console {

// Sets the sink and points the run's output unit at the screen. The
// message and stop routines of the refinement state (run_state/
// run_messages.hpp) write through the same sink and stop path. The banners'
// platform tag is the build's (qd::Platform_Tag, run_state/dimensions.hpp).
void Start_Console(const vdl::messages::Message_Sink& sink = vdl::messages::Console_Sink);

// One message line on the output unit: a blank text gives two blanks, a
// text whose first or second character is "=" is written trimmed, any other
// text as " => " and the trimmed text.
void Print_Message_Con(std::string_view text);

// The line " => " + trimmed text (a single blank before a text that starts
// with "="), followed in mode 1 by the integer in 8 columns, in mode 2 by the
// real in 16 columns with 4 decimals, in mode 3 by both with " and " between;
// any other mode writes the line alone.
void Print_Message_Number_Con(std::string_view text, int32_t ivalue, float rvalue, int32_t mode);

// The layout of number lines, chosen once at the start of a program. The
// windowed program's: " =>" (three blanks before a text whose first or
// second character is "="), the text without its trailing blanks, then in
// mode 1 the integer in I8, in mode 2 the real in G14.6, in mode 3 both
// with "and " between; the same line on the screen and in a file.
enum class Number_Layout { Console, Windowed };
inline Number_Layout Number_Lines = Number_Layout::Console;

// The text as a message line (a text of several lines, split at its line
// feeds, one message line each; a window shows it in one box); when stop
// is not 0 the program then ends with the error status and nothing more is
// written.
void Warning_Message_Con(std::string_view text, int32_t stop);

// The timing record shared by the date stamp and the elapsed time: the
// steady-clock instant of the start of the run and the last date reading
// (year, month, day of month, minutes from universal time, hour, minute,
// second, millisecond).
struct Timing_Record {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point end = start;
  std::array<int32_t, 8> Date_Values{};
};
inline Timing_Record Timing;

// Built by the last Write_Date_Time: "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss"
// (70 characters declared).
inline std::string Date_Time_Line;

// Mode 1 starts the elapsed time of the run; mode 2 writes it on the output
// unit and on the listings (units 7 and 8), in seconds and in minutes; any
// other mode does nothing. The time is measured on a steady clock, so it
// holds across midnight, month ends and changes of the system time.
void Write_CPU_Time_Con(int32_t mode);

// Takes the local date and time into the timing record and gives the date as
// "CCYYMMDD" and the time as "hhmmss.sss"; builds Date_Time_Line.
void Write_Date_Time(std::string& date, std::string& time);
// The same texts for a given reading (the eight values of Date_Values).
void Format_Date_Time(const std::array<int32_t, 8>& values, std::string& date, std::string& time,
                      std::string& line);

// A first element 0 (or no element) seeds the random generator afresh from
// the clock; otherwise the first two elements (the second 0 when absent)
// become its seed.
void Set_Random_Seed_Con(std::span<const int32_t> seed);

// Blanks the text and reads one keyboard line into it, cut to the declared
// length; the end of the input gives a blank text.
void Read_Keyboard_Line(std::string& text, std::size_t length = 512);

// Hooks of the windowed program's live plot and stop request: nothing here.
void Update_Live_Plot_Con(int32_t& value);
void Check_Stop_Request_Con(int32_t& value);

// The one way the run reaches the windowed program's live plot and its
// stop-request poll: the cycle driver, the R-factor writers of integrated
// data and the annealing schedule call these, which the windowed program
// points at its own routines at start (the console build does nothing).
struct Run_Hooks {
  void (*Update_Live_Plot)(int32_t& value) = Update_Live_Plot_Con;
  void (*Check_Stop_Request)(int32_t& value) = Check_Stop_Request_Con;
};
inline Run_Hooks Hooks;

}  // namespace qd::console
