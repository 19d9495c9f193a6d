#pragma once
// The recording sink of the tests: the screen is kept as the bytes the
// console would show (lines ended by a line feed, questions unended),
// answers are taken from a queue (the end of the queue is the end of the
// input), and a stop is noted and thrown as Recorded_Stop so that nothing
// after it runs.
#include <deque>
#include <string>
#include <vector>

#include "vdl/messages/sink.hpp"

namespace vdl::messages {

struct Recorded_Stop {
  int status = 0;
};

struct Recording {
  std::string screen;               // every byte put on the screen
  std::deque<std::string> answers;  // answer lines still to be read
  std::vector<int> stops;           // the status of each stop
  int warnings = 0;                 // warnings handed to the sink
};

// The record of the recording sink.
Recording& Recorded();
// Clears the record and makes the recording sink the one in use.
void Start_Recording();
// The recorded screen split into its lines (an unended last line counts).
std::vector<std::string> Recorded_Lines();

extern const Message_Sink Recording_Sink;

}  // namespace vdl::messages
