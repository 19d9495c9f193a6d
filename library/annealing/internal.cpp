/*
 * Writes the annealers' text to the screen and the listing unit, keeps their run log, checks costs
 * and draws trial values. The log is closed between writes: Start_Log creates it with its headers,
 * and each Append_Log opens it again at its end, so Start_Log has to come first. Sound_Cost
 * reports a bad configuration through the module's error and leaves the stopping to its caller.
 * Trial_Value draws from the shared random generator, so the order of its calls affects the course
 * of a run.
 */
#include "vdl/annealing/internal.hpp"

#include <algorithm>
#include <cmath>

#include "vdl/annealing/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/random/uniform.hpp"
#include "vdl/strings/files.hpp"

namespace vdl::annealing::detail {

void Both(int32_t unit, std::string_view text) {
  const std::string t = Trimmed(text, Trim::Trailing);
  messages::Print_Text_Con(t);
  records::Write_Record(unit, t);
}

void Both(int32_t unit, std::string_view format, std::initializer_list<records::Item> items) {
  Both(unit, records::Formatted_Text(format, items));
}

void Screen(std::string_view text) { messages::Print_Text_Con(text); }

// Parameters are looked at before the cost, so a bad parameter is named rather than the bad cost
// it may have led to.
bool Sound_Cost(std::string_view cost_name, float cost, std::span<const float> v, int32_t npar,
                const Name_Array& names) {
  // A negative npar counts as 0, and a span shorter than npar limits the check to its own length.
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(npar, 0)), v.size());
  // Called only for values that are not finite, so whatever is not NaN here is an infinity, and
  // its sign picks the word.
  const auto kind = [](float x) {
    return std::isnan(x) ? std::string("is not a number (NaN)")
                         : std::string("is infinite (") + (x > 0 ? "+" : "-") + "Infinity)";
  };
  std::string what;
  for (std::size_t i = 0; i < n && what.empty(); ++i)
    if (!std::isfinite(v[i]))
      what = " => The parameter " + Trimmed(names[i], Trim::Both) + " of a configuration " + kind(v[i]);
  if (what.empty() && std::isfinite(cost)) return true;
  if (what.empty())
    what = " => The cost " + Trimmed(cost_name, Trim::Both) + " of a configuration " + kind(cost);
  // The configuration, a few parameters a line.
  std::string lines = what + ": the annealing stops\n    The configuration:";
  std::string line;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string item = " " + Trimmed(names[i], Trim::Both) + " " +
                             Trimmed(records::Formatted_Text("(g14.6)", {v[i]}), Trim::Both);
    // The line is broken before the item that would take it past 120 characters, so a name is
    // never parted from its value.
    if (line.size() + item.size() > 120) {
      lines += line + "\n    ";
      line.clear();
    }
    line += item;
  }
  // The last, partly filled line is still outside lines and is joined here.
  Set_Err_Annealing(lines + line);
  return false;
}

std::string Name15(const Name_Array& names, int32_t i) { return Padded(names[U(i)], Anneal_Name_Length); }

void Start_Log(const Anneal_Outputs& outputs, const Annealing_Conditions& c, const Name_Array& names,
               int32_t npar) {
  if (!outputs.log_name) return;
  const int32_t unit = strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  // A negative unit means none was free; the test comes first so that no open is tried on it.
  if (unit < 0 ||
      records::Open(unit, Trimmed(*outputs.log_name, Trim::Trailing) + ".anl", o) != records::Ok) {
    // A log that cannot be opened costs only this message: nothing is returned to the caller, and
    // the run goes on.
    messages::Print_Text_Con(" => The annealing log " + Trimmed(*outputs.log_name, Trim::Trailing) +
                             ".anl cannot be written: " + records::Open_Failure_Reason());
    return;
  }
  records::Write_Record(
      unit, "! Simulated Anneling Run with cost function: " + Trimmed(c.cost_name, Trim::Trailing));
  std::string header = "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   ";
  for (int32_t i = 0; i < std::min(npar, 26); ++i) header += "  " + Name15(names, i);
  records::Write_Record(unit, header);
  records::Close(unit);
}

void Append_Log(const Anneal_Outputs& outputs, int32_t nt, std::span<const float> reals) {
  if (!outputs.log_name) return;
  const int32_t unit = strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Unknown;
  o.action = records::Open_Action::Write;
  o.position = records::Open_Position::Append;
  // Failure is silent here, or an unwritable log would repeat its message at every temperature.
  if (unit < 0 || records::Open(unit, Trimmed(*outputs.log_name, Trim::Trailing) + ".anl", o) != records::Ok)
    return;
  std::vector<records::Item> items{nt};
  // The cap of 31 matches the repeat count of the format below.
  for (std::size_t k = 0; k < std::min<std::size_t>(reals.size(), 31); ++k) items.emplace_back(reals[k]);
  records::Write_Formatted(unit, "(i4,31f10.4)", items);
  records::Close(unit);
}

void Write_Viewer(const Anneal_Outputs& outputs, std::span<const float> best, float cost) {
  if (outputs.viewer_text && outputs.write_viewer) outputs.write_viewer(*outputs.viewer_text, best, cost);
}

void Closing_Report(int32_t unit, std::string_view cost_line, int32_t npar, const Name_Array& names,
                    const Param_Array& best, const Param_Array& sigma) {
  const char* const title =
      " => Best configuration found by Simulated Annealing (Sigma of the last Montecarlo Cycles):";
  Screen("");
  Screen(title);
  records::Write_Formatted(unit, "(/,a,a,/)", {"     ", title});
  Screen(cost_line);
  records::Write_Record(unit, "");
  records::Write_Record(unit, cost_line);
  Screen(" -> Configuration parameters :");
  records::Write_Formatted(unit, "(a,/)", {" -> Configuration parameters :"});
  for (int32_t i = 0; i < npar; ++i)
    Both(unit, "(i6,a,2f16.5)", {i + 1, "  " + Name15(names, i), best[U(i)], sigma[U(i)]});
}

// With limits 0 and 10, x = 9.5, step 2 and a draw of 0.9, t is 9.5 + 0.8 * 2 = 11.1. A periodic
// parameter becomes 1.1; one with bcond 0 is drawn anew between 0 and 10, which uses a second
// random number.
float Trial_Value(float x, float step, float low, float high, int32_t bcond) {
  float t = x + (2.0f * random::Random_Uniform() - 1.0f) * step;
  const float range = high - low;
  if (bcond == 0) {
    if (t < low || t > high) t = low + random::Random_Uniform() * range;
  } else {
    // One shift is enough only while x lies within the limits and the step is no longer than the
    // range.
    if (t < low) t += range;
    if (t > high) t -= range;
  }
  return t;
}

}  // namespace vdl::annealing::detail
