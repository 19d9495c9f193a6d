// Operator texts: the readers never fail but through the error state; the
// generator check and the reader agree (a generator the check passes reads
// as an operator of determinant +-1 with the same rotation); and an
// operator with small coefficients written as a text reads back as itself.
#include <cmath>

#include "fuzz_input.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/generator_check.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace sy = vdl::symmetry;

namespace {

void Write_And_Read(fuzz::Input& in) {
  sy::Rot3 r{};
  sy::Vec3R t{};
  for (auto& row : r)
    for (auto& v : row) v = static_cast<std::int32_t>(in.Byte() % 19) - 9;
  for (auto& v : t) v = static_cast<float>(static_cast<std::int32_t>(in.Value<std::int16_t>())) / 48.0f;
  if (vdl::math3d::Determinant_I3(r) == 0) return;
  const std::string text = sy::Get_Op_Text(r, t);
  sy::Rot3 r2{};
  sy::Vec3R t2{};
  sy::Read_Op_String(text, 1, r2, &t2, true);
  FUZZ_CHECK(!sy::Err_Symmetry);
  FUZZ_CHECK(r2 == r);
  for (int i = 0; i < 3; ++i)
    FUZZ_CHECK(std::fabs(t2[i] - t[i]) <= 1.0e-4f * std::max(1.0f, std::fabs(t[i])));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  if (mode % 4 == 0) {
    Write_And_Read(in);
    return 0;
  }
  const std::int32_t start = static_cast<std::int32_t>(in.Byte() % 8) - 1;
  const std::string text = in.Rest();
  sy::Rot3 r{};
  sy::Vec3R t{};
  sy::Read_Op_String(text, start, r, &t, (mode & 2) != 0);
  std::int32_t ti = 0;
  sy::Read_Sym_Op_Text(text, r, ti, (mode & 4) != 0);

  bool ok = false;
  std::string label(16, ' ');
  sy::Check_Generator(text, ok, &label, 16);
  FUZZ_CHECK(label.size() <= 16);
  if (ok) {
    FUZZ_CHECK(!sy::Err_Symmetry);
    sy::Read_Op_String(text, 1, r, &t, true);
    FUZZ_CHECK(!sy::Err_Symmetry);
    const std::int32_t det = vdl::math3d::Determinant_I3(r);
    FUZZ_CHECK(det == 1 || det == -1);
  }
  return 0;
}
