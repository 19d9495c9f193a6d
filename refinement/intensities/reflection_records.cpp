/*
 * Turns one line of text into a reflection record by building the list of fields its layout calls
 * for, reading them together and then checking their ranges, and picks a labelled number out of a
 * header line.
 */
#include "qd/intensities/reflection_records.hpp"

#include <vector>

#include "platform/records/records.hpp"

namespace qd::intensities {

std::string Parse_Reflection_Record(std::string_view text, int32_t irf, int32_t nvk, bool extra_column,
                                    Reflection_Record& r) {
  r = Reflection_Record{};
  std::vector<records::Target> t = {records::Target(r.h), records::Target(r.k), records::Target(r.l)};
  // Without vectors the line has no such column, so ivk stays 0 and passes the check against 0..0
  // below.
  if (nvk != 0) t.emplace_back(r.ivk);
  t.emplace_back(r.mult);
  if (irf == 1 && extra_column) t.emplace_back(r.extra);
  if (irf == 2) t.emplace_back(r.F);
  if (irf == 3) {
    t.emplace_back(r.A);
    t.emplace_back(r.B);
  }
  if (records::Read_List(text, t) != 0) return "unreadable reflection record";
  for (int32_t x : {r.h, r.k, r.l})
    if (x < -128 || x > 127) return "index " + std::to_string(x) + " outside -128..127";
  if (r.ivk < 0 || r.ivk > nvk)
    return "propagation vector " + std::to_string(r.ivk) + " outside 0.." + std::to_string(nvk);
  if (r.mult < 1) return "multiplicity " + std::to_string(r.mult) + " below 1";
  return {};
}

bool Header_ATZ(std::string_view header, float& atz) {
  const std::size_t at = header.find("ATZ:");
  if (at == std::string_view::npos) return false;
  // Read into a local so that atz keeps its value when the text does not read.
  float v = 0.0f;
  if (records::Read_List(header.substr(at + 4), {records::Target(v)}) != 0) return false;
  atz = v;
  return true;
}

}  // namespace qd::intensities
