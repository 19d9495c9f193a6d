/*
 * Supplies the parsing, text splitting and classification steps behind the magnetic group
 * builders. The functions keep no state between calls; results go back by value, through the
 * output strings or into the group record. Classify_Centre reads the operators and their time
 * inversions from the group, so both must be filled in before it runs.
 */
#include "vdl/magnetic/internal.hpp"

#include <charconv>

#include "vdl/common/text.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace vdl::magnetic::detail {

int32_t Time_Inversion_Of(const Rot3& rotation, const Rot3& moment) {
  // For the inversion, det is -1 and plain becomes the identity, so an identity moment matrix
  // gives +1 and its negative gives -1.
  const Rot3 plain = Scaled(rotation, Det(rotation));
  if (moment == plain) return 1;
  if (moment == Scaled(plain, -1)) return -1;
  if (moment == Rot3{}) return 1;
  return 0;
}

std::optional<int32_t> Read_Free_Integer(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  std::size_t end = i;
  while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '/') ++end;
  std::string_view item = text.substr(i, end - i);
  // std::from_chars does not accept a leading plus sign.
  if (!item.empty() && item[0] == '+') item.remove_prefix(1);
  int32_t v = 0;
  const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
  if (item.empty() || ec != std::errc() || ptr != item.data() + item.size()) return std::nullopt;
  return v;
}

void Operator_Texts(const Sym_Op& op, const Mag_Sym_Op& mag, bool mcif, std::string& op_text,
                    std::string& mag_text) {
  const std::string text = vdl::symmetry::Get_MagOp_Text(op.Rotation, mag.Rotation, op.Translation, mcif,
                                                         nullptr, 132);
  if (mcif) {
    const std::size_t a = text.find(' ');
    op_text = vdl::Fit(text.substr(0, a), Mag_Op_Text_Length);
    const std::size_t b = a == std::string::npos ? a : text.find_first_not_of(' ', a);
    const std::size_t c = b == std::string::npos ? b : text.find(' ', b);
    mag_text = b == std::string::npos ? std::string() : vdl::Fit(text.substr(b, c - b), Mag_Op_Text_Length);
    return;
  }
  const std::size_t j = text.find(';');
  const std::string used(vdl::Used(text));
  if (j == std::string::npos || used.size() < 2) {
    op_text = vdl::Fit(used, Mag_Op_Text_Length);
    mag_text.clear();
    return;
  }
  // For "(x,y,z;mx,my,mz)" j is 6 and the size 16: 5 characters from index 1 give "x,y,z" and 8
  // from index 7 give "mx,my,mz".
  op_text = vdl::Fit(used.substr(1, j - 1), Mag_Op_Text_Length);
  mag_text = j + 1 < used.size() - 1 ? vdl::Fit(used.substr(j + 1, used.size() - 2 - j), Mag_Op_Text_Length)
                                     : std::string();
}

void Classify_Centre(Magnetic_Space_Group_Type& group, int32_t count) {
  group.Centred = 0;
  std::size_t last = 0;
  bool found = false;
  // A negative count becomes 0, and a count beyond the stored operators is cut to their number.
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), group.Sym_Ops.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (group.Sym_Ops[k].Rotation != Inversion_Rot || !(group.Mag_Ops[k].Time_Inversion > 0.0f)) continue;
    last = k;
    found = true;
    const Vec3R& t = group.Sym_Ops[k].Translation;
    // An inversion at the origin settles the class and ends the search; otherwise the last one
    // found supplies the centre.
    if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 0.001f) {
      group.Centred = 2;
      break;
    }
    group.Centred = std::max(group.Centred, 1);
  }
  group.Centre_Coords = {};
  switch (group.Centred) {
    case 0: group.Centrosymmetry = "Non-Centrosymmetric"; break;
    case 1: {
      group.Centrosymmetry = "Centrosymmetric, -1 not @the origin";
      // x goes to t - x, which leaves t / 2 in place: a translation of 0.5 puts the centre at
      // 0.25.
      if (found)
        for (int i = 0; i < 3; ++i) group.Centre_Coords[i] = group.Sym_Ops[last].Translation[i] * 0.5f;
      break;
    }
    default: group.Centrosymmetry = "Centrosymmetric, -1@the origin"; break;
  }
}

}  // namespace vdl::magnetic::detail
