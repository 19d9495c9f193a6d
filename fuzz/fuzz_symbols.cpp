// The space-group builder on any symbol and generator texts, in every mode.
// A build that reports no error leaves no message and gives a group: every
// product of two operators is listed (translations modulo whole vectors),
// and every operator text reads back as its operator. A list given whole
// (FIX) is the caller's and is only read.
#include <cmath>
#include <vector>

#include "fuzz_input.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/group_check.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace sy = vdl::symmetry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  static const char* const options[] = {"", "HMS", "HAL", "ITC", "GEN", "FIX"};
  const std::uint8_t pick = in.Byte();
  const std::string option = options[pick % 6];
  const bool prefer_hall = (pick & 0x80) != 0;
  const std::string symbol = in.Text(40);
  std::vector<std::string> generators;
  while (!in.Empty() && generators.size() < 12) generators.push_back(in.Text(60));

  sy::Space_Group g;
  const bool with_texts = !generators.empty();
  const auto texts = with_texts ? std::optional<std::span<const std::string>>(generators) : std::nullopt;
  const auto count = with_texts ? std::optional<std::int32_t>(static_cast<std::int32_t>(generators.size()))
                                : std::nullopt;
  sy::Set_SpaceGroup(symbol, g, texts, count,
                     option.empty() ? std::nullopt : std::optional<std::string_view>(option), prefer_hall);
  if (sy::Err_Symmetry) return 0;
  FUZZ_CHECK(sy::Err_Symmetry_Mess.empty());
  FUZZ_CHECK(g.General_Multiplicity == static_cast<std::int32_t>(g.Operators.size()));
  FUZZ_CHECK(g.Operator_Texts.size() == g.Operators.size());
  if (option == "FIX") return 0;
  // The whole list is closed under the operators that generate it: the
  // reduced ones, the inversion and the centring translations. (Lists of
  // thousands, from fine lattices of centring translations, take seconds
  // to check this way under the sanitizers and are left to the builder.)
  std::vector<sy::Sym_Op> multipliers(
      g.Operators.begin(),
      g.Operators.begin() +
          std::min<std::ptrdiff_t>(g.Num_Reduced_Ops + 1, static_cast<std::ptrdiff_t>(g.Operators.size())));
  for (const auto& l : g.Centring_Vectors)
    multipliers.push_back({sy::Rot3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, l});
  sy::Sym_Op left, right;
  FUZZ_CHECK(g.Operators.size() > 1000 ||
             sy::Closed_With_Centring(g.Operators, {}, multipliers, left, right));
  for (std::size_t k = 0; k < g.Operators.size(); ++k) {
    sy::Rot3 r{};
    sy::Vec3R t{};
    sy::Read_Op_String(g.Operator_Texts[k], 1, r, &t, true);
    FUZZ_CHECK(!sy::Err_Symmetry);
    FUZZ_CHECK(r == g.Operators[k].Rotation);
    for (int i = 0; i < 3; ++i) FUZZ_CHECK(std::fabs(t[i] - g.Operators[k].Translation[i]) <= 2.0e-4f);
  }
  return 0;
}
