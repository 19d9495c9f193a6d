// Formatted writes and reads with a run-time format: any format text with
// any items and records must give a status, never a crash, and stay within
// the write limits. A write of integers and reals in forms that keep every
// digit reads back to the same values.
#include <cmath>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/records/format.hpp"
#include "platform/records/records.hpp"
#include "read_back.hpp"

namespace {

std::vector<records::Item> Items(fuzz::Input& in) {
  std::vector<records::Item> items;
  const int n = in.Byte() % 12;
  for (int k = 0; k < n; ++k) {
    switch (in.Byte() % 5) {
      case 0: items.emplace_back(in.Value<std::int32_t>()); break;
      case 1: items.emplace_back(in.Value<float>()); break;
      case 2: items.emplace_back(in.Value<double>()); break;
      case 3: items.emplace_back((in.Byte() & 1) != 0); break;
      default: items.emplace_back(in.Text(40)); break;
    }
  }
  return items;
}

// Integers in I12 and reals in ES forms with all their significant digits.
void Round_Trip(fuzz::Input& in) {
  std::vector<records::Item> items;
  std::string format = "(";
  const int n = 1 + in.Byte() % 8;
  for (int k = 0; k < n; ++k) {
    if (k > 0) format += ",";
    switch (in.Byte() % 3) {
      case 0:
        items.emplace_back(in.Value<std::int32_t>());
        format += "i12";
        break;
      case 1:
        items.emplace_back(in.Value<float>());
        format += "es17.8e2";
        break;
      default:
        items.emplace_back(in.Value<double>());
        format += "es26.16e3";
        break;
    }
    if (in.Byte() % 4 == 0) format += "/";
  }
  format += ")";
  int status = -99;
  const auto lines = records::Write_Formatted(format, items, &status);
  FUZZ_CHECK(status == records::Ok);
  fuzz::Read_Back back(items, [](std::size_t) { return 0; });
  FUZZ_CHECK(records::Read_Formatted(format, lines, back.targets) == records::Ok);
  FUZZ_CHECK(back.Same_As(items));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  if (in.Byte() % 4 == 0) {
    Round_Trip(in);
    return 0;
  }
  const std::string format = in.Text(300);
  const std::vector<records::Item> items = Items(in);
  int status = -99;
  const auto lines = records::Write_Formatted(format, items, &status);
  FUZZ_CHECK(status >= 0 || status == records::End_Of_File);
  FUZZ_CHECK(static_cast<std::int64_t>(lines.size()) <= records::Max_Records);
  for (const auto& line : lines) FUZZ_CHECK(line.size() <= records::Max_Record);

  // The same format reads records of the input into targets of the items' types.
  std::vector<std::string> records_in;
  while (!in.Empty() && records_in.size() < 20) records_in.push_back(in.Text(200));
  fuzz::Read_Back targets(items, [](std::size_t k) { return 1 + k * 7; });
  records::Read_Formatted(format, records_in, targets.targets);
  return 0;
}
