#pragma once
// Grupolin's model: the current space group built from a symbol or from
// generators, its setting change, and the listings of its operators,
// Wyckoff positions, orbits and reflection conditions into the shared
// listing text (calculators/text).
#include <string>
#include <string_view>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace grupolin::model {

inline vdl::symmetry::Space_Group Current_Space_Group;

// The boxes the window shows: Error ("Error Message") or Info
// ("Information Message").
enum class Box { Error, Info };
struct Message {
  Box kind;
  std::string text;
};
inline std::vector<Message> Messages;

inline constexpr int Max_Generators = 10;

// Builds the current group from a symbol or number; false (with the
// library's message) when it cannot, the group before kept.
bool Build_From_Symbol(std::string_view symbol);
// Builds the current group from generators separated by ";". More than
// Max_Generators are reported and the group is built from the first ten.
// False when the build failed; a blank text is only an information box
// (true, the group kept).
bool Build_From_Generators(std::string_view text);
// The setting step: setting is the text of the setting field, blank for the
// standard one (the text used comes back in setting). True when the group
// was transformed; its operators and its Wyckoff positions are then those
// of the new setting.
bool Apply_Setting(std::string& setting);

inline vdl::cell::Cell_Type Current_Cell;

// The metrics command: nothing for a blank axes or angles field; otherwise
// the cell of the two fields in the setting (which comes back as used, a
// blank one as the standard), listed with its metrics. False when no cell
// was built (with the message that says why).
bool Cell_Metrics(std::string_view axes, std::string_view angles, std::string& setting);

// The operator count of option 1 (full list), 2 (reduced set) or 3 (no
// centring); 0 for any other.
int Operator_Count(int option);
// The setting and centring text of the group display.
void Show_Setting_Text();
void List_Space_Group_Operators(int option);
void List_Wyckoff_Positions();
// False (with its message) when the text holds no three coordinates.
bool List_Orbit(std::string_view coordinates);
void List_Extinctions();

}  // namespace grupolin::model
