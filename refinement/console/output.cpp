// Console output helpers of the refinement run.
#include "qd/console/output.hpp"

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/random/uniform.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::console {

namespace msg = vdl::messages;

namespace {

// Writes what a run reports: message and number lines, warnings, the date stamp and the elapsed
// time; seeds and keyboard reading are handed on to shared routines. Message lines go through the
// msg routines to Msg.Unit, while the listings on units 7 and 8 get their records directly.
// Start_Console comes first, since it sets the sink and points Msg.Unit at the screen. The time
// routines share Timing: mode 1 of Write_CPU_Time_Con stores the start that mode 2 subtracts.
constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;

// Lines for the listings, which the run has open (a closed unit is skipped).
void Listing_Line(std::string_view line) {
  (void)records::Write_Record(Listing_Unit, line);
  (void)records::Write_Record(Summary_Unit, line);
}

}  // namespace

void Start_Console(const msg::Message_Sink& sink) {
  msg::Set_Message_Sink(sink);
  Msg.Unit = 6;
}

void Print_Message_Con(std::string_view text) { msg::Write_Message(Msg.Unit, text); }

void Print_Message_Number_Con(std::string_view text, int32_t ivalue, float rvalue, int32_t mode) {
  std::string_view used = vdl::Used(text);
  if (Number_Lines == Number_Layout::Windowed) {
    // No blank follows the arrow in this layout: "Cycles" with 12 in mode 1 gives " =>Cycles" and
    // then 12 at the right of eight columns.
    const std::string head = (msg::Starts_With_Arrow(text) ? "   " : " =>") + std::string(used);
    std::string line = head;
    switch (mode) {
      case 1: line = records::Formatted_Text("(a,i8)", {head, ivalue}); break;
      case 2: line = records::Formatted_Text("(a,g14.6)", {head, rvalue}); break;
      case 3: line = records::Formatted_Text("(a,i8,a,g14.6)", {head, ivalue, "and ", rvalue}); break;
      default: break;
    }
    // G14.6 ends a real of ordinary size with four blanks in place of an exponent, so the finished
    // line is trimmed again.
    msg::Write_Line(Msg.Unit, vdl::Used(line));
    return;
  }
  // Here "Cycles" with 12 in mode 1 gives " => Cycles" and 12 in eight columns; 1.5 in mode 2 ends
  // a field of 16 columns as 1.5000.
  std::string line = (msg::Starts_With_Arrow(used) ? " " : " => ") + std::string(used);
  switch (mode) {
    case 1: line = records::Formatted_Text("(a,i8)", {line, ivalue}); break;
    case 2: line = records::Formatted_Text("(a,f16.4)", {line, rvalue}); break;
    case 3: line = records::Formatted_Text("(a,i8,a,f16.4)", {line, ivalue, " and ", rvalue}); break;
    default: break;
  }
  msg::Write_Line(Msg.Unit, line);
}

// The deferred stop owns a copy of the text, because the view may be gone when it runs; it then
// comes back here with stop 1. The lines are printed here only when the sink's warning returns
// false.
void Warning_Message_Con(std::string_view text, int32_t stop) {
  // A stop on the threads of a loop is written once, from the loop's caller.
  if (stop != 0) vdl::threads::Defer_Stop([t = std::string(text)] { Warning_Message_Con(t, 1); });
  if (!msg::Message_Sink_In_Use().warning(text))
    for (std::size_t at = 0; at <= text.size();) {
      // Without a further line feed, find gives npos and min turns it into the text's end. "a\nb"
      // gives "a" from 0 to 1, "b" from 2 to 3, then at is 4 and the loop ends. An empty text
      // still gives one message line.
      const std::size_t end = std::min(text.find('\n', at), text.size());
      Print_Message_Con(text.substr(at, end - at));
      at = end + 1;
    }
  // The messages of a run written to its log: the screen says the reason
  // of the stop too, and where the rest is.
  if (stop != 0 && Msg.Unit != 6)
    if (const std::string log = records::File_Of_Unit(Msg.Unit); !log.empty()) {
      // Unit 6 is named outright because Msg.Unit is the log here. This has to precede
      // Stop_Program, which closes the units.
      for (const std::string& line : msg::Last_File_Messages(Msg.Unit)) msg::Write_Line(6, line);
      msg::Write_Line(6, " => The run stopped: the reason is written in " + log);
    }
  if (stop != 0) msg::Stop_Program(msg::Stop_Error);
}

void Write_CPU_Time_Con(int32_t mode) {
  if (mode == 1) {
    Timing.start = std::chrono::steady_clock::now();
    return;
  }
  if (mode != 2) return;
  std::string date, time;
  // Called for what it stores: Timing.Date_Values and Date_Time_Line are brought up to the end of
  // the run.
  Write_Date_Time(date, time);
  Timing.end = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(Timing.end - Timing.start).count();
  const float seconds = static_cast<float>(elapsed);
  const std::string time_line = records::Formatted_Text("(a,f10.3,a)",
                                                        {"              CPU Time:", seconds, " seconds"});
  Print_Message_Con(" ");
  Print_Message_Con(" ");
  Print_Message_Con(time_line);
  for (int unit : {Listing_Unit, Summary_Unit}) {
    (void)records::Write_Record(unit, "");
    (void)records::Write_Record(unit, " ");
    (void)records::Write_Record(unit, time_line);
  }
  // The 23 blanks are as wide as the label of the seconds line, so both numbers stand in the same
  // columns: 90 seconds shows 90.000 above 1.500.
  const std::string minutes_line = records::Formatted_Text(
      "(a,f10.3,a)", {std::string(23, ' '), seconds / 60.0f, " minutes"});
  Print_Message_Con(minutes_line);
  Listing_Line(minutes_line);
}

void Format_Date_Time(const std::array<int32_t, 8>& v, std::string& date, std::string& time,
                      std::string& line) {
  date = records::Formatted_Text("(i4.4,2i2.2)", {v[0], v[1], v[2]});
  // v[3], the offset from universal time, is left out. Zero filling keeps the positions fixed for
  // the cuts below: 9, 5, 2 and 45 give "090502.045", whose last six characters are the seconds
  // "02.045".
  time = records::Formatted_Text("(3i2.2,a,i3.3)", {v[4], v[5], v[6], ".", v[7]});
  line = "    Date: " + date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4) +
         "  Time: " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 6);
}

void Write_Date_Time(std::string& date, std::string& time) {
  using namespace std::chrono;
  // One reading serves both the calendar fields and the milliseconds, so they belong to the same
  // instant.
  const system_clock::time_point now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // std::tm counts years from 1900 and months from 0, and tm_gmtoff is in seconds, hence the
  // corrections. The order must match the indexes that Format_Date_Time uses.
  Timing.Date_Values = {
      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, static_cast<int32_t>(local.tm_gmtoff / 60),
      local.tm_hour,        local.tm_min,     local.tm_sec,  static_cast<int32_t>(ms)};
  Format_Date_Time(Timing.Date_Values, date, time, Date_Time_Line);
}

void Set_Random_Seed_Con(std::span<const int32_t> seed) {
  if (seed.empty() || seed[0] == 0) {
    // Afresh from the clock; a count of the calls keeps two seedings within
    // one clock tick apart.
    static uint32_t calls = 0;
    const auto ticks = static_cast<uint64_t>(vdl::random::Clock_Seed_Value());
    // Shifted by 40, the count changes the upper half, which becomes the second seed: the first
    // call flips its bit 8. The first seed is the lower half of the clock value alone.
    const uint64_t mixed = ticks ^ (static_cast<uint64_t>(++calls) << 40);
    vdl::random::Set_Random_Seeds(static_cast<int32_t>(static_cast<uint32_t>(mixed)),
                                  static_cast<int32_t>(static_cast<uint32_t>(mixed >> 32)));
    return;
  }
  vdl::random::Set_Random_Seeds(seed[0], seed.size() > 1 ? seed[1] : 0);
}

void Read_Keyboard_Line(std::string& text, std::size_t length) {
  text = vdl::Fit(msg::Read_Answer(), length);
}

void Update_Live_Plot_Con(int32_t&) {}
void Check_Stop_Request_Con(int32_t&) {}

}  // namespace qd::console
