/*
 * Prints a reflection list as a fixed-width table through the formatted-record writer, framed by a
 * title and a closing summary. The index ranges are gathered before the table is written and
 * printed after it.
 */
#include "vdl/reflections/reflection_listing.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/records/records.hpp"

namespace vdl::reflections {

void Write_Reflection_List(const Reflection_List& list, std::optional<int> unit,
                           std::optional<std::string_view> mode) {
  const int u = unit.value_or(6);
  const bool neutrons = mode && (*mode == "NUC" || *mode == "nuc");
  const std::string title = neutrons ? "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"
                                     : "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
  records::Write_Formatted(u, mode ? "(/,/,A)" : "(A)", {title});
  // 51 and 49 are the lengths of the two titles without their four leading blanks, so a changed
  // title needs a new count.
  records::Write_Formatted(u, "(A)", {"    " + std::string(neutrons ? 51 : 49, '=')});
  // The starting values are reversed extremes, so the first record replaces both; without records
  // they stay as they are.
  Hkl_I hi{INT32_MIN, INT32_MIN, INT32_MIN}, lo{INT32_MAX, INT32_MAX, INT32_MAX};
  for (const Reflection& r : list.Refl)
    for (int m = 0; m < 3; ++m) {
      hi[m] = std::max(hi[m], r.Hkl[m]);
      lo[m] = std::min(lo[m], r.Hkl[m]);
    }
  records::Write_Formatted(u, "(/,A,/)",
                           {"   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta"});
  // A negative Num_Refl is raised to 0 before the cast, which would otherwise turn it into a huge
  // count.
  const auto n = std::min(static_cast<std::size_t>(std::max(list.Num_Refl, 0)), list.Refl.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Reflection& r = list.Refl[i];
    records::Write_Formatted(
        u, "(3I4,I5,5F12.5)",
        {r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult, r.Stl, r.Fobs, r.SFobs, r.Fcalc, r.Fobs - r.Fcalc});
  }
  records::Write_Formatted(u, "(A)", {" "});
  records::Write_Formatted(u, "(A)", {" "});
  // Prints the stored Num_Refl, which can differ from the number of rows written.
  records::Write_Formatted(u, "(A,I6)", {" => Number of Reflections: ", list.Num_Refl});
  records::Write_Formatted(u, "(A,I4,3X,A,I4,3X,A,I4)",
                           {" => H_max: ", hi[0], " K_max: ", hi[1], " L_max: ", hi[2]});
  records::Write_Formatted(u, "(A,I4,3X,A,I4,3X,A,I4)",
                           {" => H_min: ", lo[0], " K_min: ", lo[1], " L_min: ", lo[2]});
  records::Write_Formatted(u, "(A)", {" "});
}

}  // namespace vdl::reflections
