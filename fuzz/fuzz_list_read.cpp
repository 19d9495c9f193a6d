// List-directed reads of any text into targets of any types; and values
// written list-directed read back to the same values.
#include <cmath>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "read_back.hpp"

namespace {

// The items serve twice, as the source of the text and as the values expected back, so the read
// must keep both the types and the order in which the input picked them.
void Round_Trip(fuzz::Input& in) {
  const int n = 1 + in.Byte() % 10;
  std::vector<records::Item> items;
  for (int k = 0; k < n; ++k) {
    switch (in.Byte() % 4) {
      case 0: items.emplace_back(in.Value<std::int32_t>()); break;
      case 1: items.emplace_back(in.Value<float>()); break;
      case 2: items.emplace_back(in.Value<double>()); break;
      default: items.emplace_back((in.Byte() & 1) != 0); break;
    }
  }
  const std::string line = records::Write_List(items);
  fuzz::Read_Back back(items, [](std::size_t) { return 0; });
  FUZZ_CHECK(records::Read_List(line, back.targets) == records::Ok);
  FUZZ_CHECK(back.Same_As(items));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  if (in.Byte() % 4 == 0) {
    Round_Trip(in);
    return 0;
  }
  // At most 15 targets, which fits the 16 logicals; with n = 0 the text is read into an empty
  // target list.
  const int n = in.Byte() % 16;
  // Each vector gets its full length before a target is built on one of its elements, since
  // growing it later would move the elements away from the targets.
  std::vector<std::int32_t> ints(static_cast<std::size_t>(n));
  std::vector<float> floats(static_cast<std::size_t>(n));
  std::vector<double> doubles(static_cast<std::size_t>(n));
  std::vector<std::string> texts(static_cast<std::size_t>(n));
  // A plain array, because the elements of a std::vector<bool> are proxies and cannot be bound as
  // bool references.
  bool logicals[16] = {};
  std::vector<records::Target> targets;
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    switch (in.Byte() % 5) {
      case 0: targets.emplace_back(ints[i]); break;
      case 1: targets.emplace_back(floats[i]); break;
      case 2: targets.emplace_back(doubles[i]); break;
      case 3: targets.emplace_back(logicals[i]); break;
      // The byte is the length given for the text, 0 to 255, and the size check after the read
      // rests on that range.
      default: targets.emplace_back(texts[i], in.Byte()); break;
    }
  }
  const std::string text = in.Rest();
  const int st = records::Read_List(text, targets);
  FUZZ_CHECK(st == records::Ok || st == records::End_Of_File || st == records::Err_Conversion);
  for (const auto& t : texts) FUZZ_CHECK(t.size() <= 255);
  return 0;
}
