// The free-format number and fraction readers of the strings module on any
// text; and every value that Real_To_Fraction writes reads back as itself.
#include <array>
#include <cmath>

#include "fuzz_input.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/numbers.hpp"

namespace st = vdl::strings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  // The bytes can form any float, so infinities and NaN are screened out before the round trip.
  const float v = in.Value<float>();
  if (std::isfinite(v) && std::fabs(v) < 999.0f) {
    const std::string text = st::Real_To_Fraction(v);
    float back = 0;
    // The error state outlives a call; clearing it makes the check below judge this reading alone.
    st::Init_Err_Strings();
    st::Coefficient_Text_To_Real(text, back);
    FUZZ_CHECK(!st::Err_Strings);
    // The tolerance grows with the value: 1.5e-4 for 0.5, but 5.1e-3 for 100.
    FUZZ_CHECK(std::fabs(back - v) <= 5.0e-5f * std::max(1.0f, std::fabs(v)) + 1.0e-4f);
  }
  const std::string text = in.Rest();
  std::array<float, 20> reals{};
  std::array<std::int32_t, 20> ints{};
  std::int32_t count = 0;
  st::GETNUM(text, reals, ints, count);
  FUZZ_CHECK(count >= 0 && count <= 20);
  std::array<float, 20> values{}, sigmas{};
  // Both readers share count, so it is checked after each call against the 20 places of the
  // arrays.
  st::Get_Numbers_Sigmas(text, values, sigmas, count);
  FUZZ_CHECK(count >= 0 && count <= 20);
  float c = 0;
  // From here on the calls need only return, whatever the text; their results are not checked.
  st::Coefficient_Text_To_Real(text, c);
  std::array<float, 3> row{};
  st::Triplet_Component_To_Row(text, row, "xyz");
  st::Triplet_Matrix m{};
  st::Triplet_Text_To_Matrix(text, m, "abc");
  std::array<float, 3> origin{};
  st::Setting_Text_To_Transform(text, m, origin);
  return 0;
}
