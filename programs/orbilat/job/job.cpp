/*
 * Holds the run's job record and passes errors to a replaceable sink, standard error by default.
 */
#include "orbilat/job/job.hpp"

#include <cstdio>

#include "platform/records/records.hpp"

namespace orbilat::job {

Job_Data Job;

namespace {

void Default_Sink(std::string_view text) {
  std::fprintf(stderr, "Error Message: %.*s\n", static_cast<int>(text.size()), text.data());
}

Error_Sink Sink = Default_Sink;

}  // namespace

// Null restores the default, so Error_Message can call Sink unchecked.
void Set_Error_Sink(Error_Sink sink) { Sink = sink ? sink : Default_Sink; }

void Error_Message(Job_Data& job, std::string_view text) {
  job.error_text = std::string(text);
  job.input_error = true;
  Sink(text);
}

void Console(std::string_view line) { records::Write_Record(6, line); }

bool Inside_Limits(const Job_Data& job, float x, float y, float z) {
  const auto& l = job.limits;
  // Bounds are inclusive; a NaN coordinate fails its comparisons and counts as outside.
  return l[2] <= z && z <= l[5] && l[0] <= x && x <= l[3] && l[1] <= y && y <= l[4];
}

}  // namespace orbilat::job
