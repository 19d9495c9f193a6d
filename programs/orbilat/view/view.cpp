/*
 * Holds the run's view state, resets such a state between jobs and builds the status bar texts,
 * which depend on their arguments alone.
 */
#include "orbilat/view/view.hpp"

#include "platform/records/records.hpp"

namespace orbilat::view {

View_Settings View;

namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  // Blank or empty input ends here, since substr would throw on npos; the empty result lets
  // Group_Status_Text try its next choice.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

void Reset_State(View_Settings& view) {
  // Starts from the member defaults, so a field added to View_Settings is reset unless it is
  // copied back below.
  View_Settings fresh;
  fresh.Zone_Axis = view.Zone_Axis;
  fresh.Zone_Basis = view.Zone_Basis;
  fresh.Cell_Range = view.Cell_Range;
  fresh.Press_Point = view.Press_Point;
  fresh.Press_Pixel = view.Press_Pixel;
  fresh.Picked_Hkl = view.Picked_Hkl;
  fresh.Lattice_Window = view.Lattice_Window;
  view = fresh;
}

std::string Cell_Status_Text(const vdl::cell::Cell_Type& cell) {
  const auto& l = cell.Cell_Lengths;
  const auto& a = cell.Cell_Angles;
  return records::Formatted_Text("(3f12.4,3f8.2)", {l[0], l[1], l[2], a[0], a[1], a[2]});
}

std::string Group_Status_Text(const vdl::symmetry::Space_Group& group) {
  // The cut comes before the trim, so leading blanks count towards the 20 characters.
  if (std::string hm = Trim(group.HM_Symbol.substr(0, 20)); !hm.empty()) return hm;
  if (std::string hall = Trim(group.Hall_Symbol.substr(0, 16)); !hall.empty()) return hall;
  return "Unknown";
}

std::string Hkl_Status_Text(int32_t h, int32_t k, int32_t l) {
  const auto one = [](int32_t v) { return Trim(records::Formatted_Text("(i5)", {v})); };
  std::string text = one(h) + "  " + one(k) + "  " + one(l);
  return text.substr(0, 20);
}

}  // namespace orbilat::view
