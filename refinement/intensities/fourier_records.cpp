/*
 * Turns one reflection into one formatted line, with the layout number choosing both the format
 * and the fields passed, so each format must match its value list in order and type.
 */
#include "qd/intensities/fourier_records.hpp"

#include <cmath>
#include <string>

#include "platform/records/records.hpp"

namespace qd::intensities {

bool Write_Fourier_Record(int unit, int32_t layout, const Fourier_Record& e, std::string_view text) {
  constexpr float Degrees = 57.29578f;
  const std::string what = records::Formatted_Text("(a,3i4)", {"reflection", e.h, e.k, e.l});
  const std::string tail(text);
  // Starting from Ok means a layout outside 1 to 6 returns true, although no line was written.
  int status = records::Ok;
  switch (layout) {
    case 1:
      status = records::Write_Readable(unit, "(3i5,4f10.4)", {e.h, e.k, e.l, e.fc, e.phase, e.fo, e.sigma},
                                       what);
      break;
    // The narrowest real fields: f8.2 holds at most 99999.99, so a larger fo makes the call return
    // false.
    case 2:
      status = records::Write_Readable(unit, "(3i4,2f8.2)", {e.h, e.k, e.l, e.fo, e.sigma}, what);
      break;
    case 3:
      status = records::Write_Readable(unit, "(3i4,3f10.4,f8.5)", {e.h, e.k, e.l, e.a, e.b, e.fo, e.stl},
                                       what);
      break;
    // The text follows the last number without a separator, so it must bring its own leading
    // blank.
    case 4:
      status = records::Write_Readable(unit, "(3i4,3f12.4,a)", {e.h, e.k, e.l, e.fo, e.fc, e.phase, tail},
                                       what);
      break;
    case 5:
      status = records::Write_Readable(unit, "(3i4,5f14.6,a)",
                                       {e.h, e.k, e.l, e.fc, e.phase, e.fo, e.sigma, e.stl, tail}, what);
      break;
    case 6: {
      // Radians for cos and sin: fo = 10 with phase = 60 gives the components 5 and 8.660254.
      const float r = e.phase / Degrees;
      status = records::Write_Readable(unit, "(3i4,3f14.6,a)",
                                       {e.h, e.k, e.l, e.fo * std::cos(r), e.fo * std::sin(r), e.sigma, tail},
                                       what);
      break;
    }
    default: break;
  }
  return status == records::Ok;
}

}  // namespace qd::intensities
