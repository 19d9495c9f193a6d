// List-directed writes as gfortran makes them: the record starts with a
// blank, every value but a text that follows a text is preceded by a
// separating blank, integers take 11 columns, reals their list form,
// logicals T or F, texts their characters.
#include <cmath>
#include <string>

#include "platform/records/format.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"

namespace records {

namespace {

// The list form of a real; one that is not finite is noted as no number.
std::string Listed_Real(double x, bool single) {
  std::string field = Write_List_Real(x, single);
  if (!std::isfinite(x)) Note_Unsound_Field(field, field.substr(field.find_first_not_of(' ')), "list form");
  return field;
}

}  // namespace

std::string Write_List(std::span<const Item> items) {
  std::string out;
  bool after_text = false;
  for (const Item& item : items) {
    const auto& v = item.value;
    if (std::holds_alternative<std::string>(v)) {
      if (out.empty() || !after_text) out += ' ';
      out += std::get<std::string>(v);
      after_text = true;
      continue;
    }
    out += ' ';
    after_text = false;
    if (std::holds_alternative<std::int32_t>(v))
      out += Write_Integer_Field(std::get<std::int32_t>(v), 11, -1, Sign_Mode::Default);
    else if (std::holds_alternative<float>(v) || std::holds_alternative<double>(v))
      out += Listed_Real(
          std::holds_alternative<float>(v) ? static_cast<double>(std::get<float>(v)) : std::get<double>(v),
          std::holds_alternative<float>(v));
    else
      out += std::get<bool>(v) ? 'T' : 'F';
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace records
