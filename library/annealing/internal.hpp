#pragma once
// Output helpers shared by the annealers.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/records/records.hpp"
#include "vdl/annealing/annealers.hpp"

namespace vdl::annealing::detail {

inline std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// A line on the screen and, without trailing blanks, on the listing unit.
void Both(int32_t unit, std::string_view text);
// The same with a formatted text.
void Both(int32_t unit, std::string_view format, std::initializer_list<records::Item> items);
// A screen line alone.
void Screen(std::string_view text);

// The 15-character name of parameter i (padded).
std::string Name15(const Name_Array& names, int32_t i);

// The two header lines of the run log, replacing an existing log.
void Start_Log(const Anneal_Outputs& outputs, const Annealing_Conditions& c, const Name_Array& names,
               int32_t npar);
// One line appended to the log: nt, then the reals in F10.4.
void Append_Log(const Anneal_Outputs& outputs, int32_t nt, std::span<const float> reals);

// The viewer writer on a new best configuration, when the caller asked for it.
void Write_Viewer(const Anneal_Outputs& outputs, std::span<const float> best, float cost);

// Corana's step-variation factor of every parameter.
inline constexpr float Variation_Factor = 2.0f;

// The closing report of a run: the best configuration's title, its cost
// line, and each parameter with its value and spread.
void Closing_Report(int32_t unit, std::string_view cost_line, int32_t npar, const Name_Array& names,
                    const Param_Array& best, const Param_Array& sigma);

// Whether the cost of the configuration v (its first npar parameters,
// named by names) is a number; if not, or when a parameter is not, the
// error of the module is set naming the cost and the parameters, and the
// annealer that asked stops there: no NaN or infinity reaches a listing.
bool Sound_Cost(std::string_view cost_name, float cost, std::span<const float> v, int32_t npar,
                const Name_Array& names);

// A trial value of parameter k from x with the step: inside the limits it is
// kept; a parameter with limits that leaves them gets a uniform point of its
// range, a periodic one is wrapped by one range.
float Trial_Value(float x, float step, float low, float high, int32_t bcond);

}  // namespace vdl::annealing::detail
