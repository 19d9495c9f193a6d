#include "qd/codes/cell_codes.hpp"

#include <cmath>

namespace qd::codes {

namespace {

void Fresh_Number(float& code, int32_t& counter) {
  if (std::trunc(code / 10.0f) == 0.0f && std::fabs(code) >= 0.01f) {
    ++counter;
    code = 10.0f * static_cast<float>(counter) + 1.0f;
  }
}

}  // namespace

void Constrain_Cell(int32_t laue, std::string_view setting, std::array<float, 6>& cell,
                    std::array<float, 6>& codes, int32_t* counter) {
  enum { A, B, C, Alpha, Beta, Gamma };
  if (counter) Fresh_Number(codes[A], *counter);
  auto right_angles = [&](std::initializer_list<int> which) {
    for (int k : which) {
      cell[static_cast<std::size_t>(k)] = 90.0f;
      codes[static_cast<std::size_t>(k)] = 0.0f;
    }
  };
  switch (laue) {
    case 2: {
      char t = setting.empty() ? ' ' : setting[0];
      if (t == '-') t = setting.size() > 1 ? setting[1] : ' ';
      if (t == 'b') right_angles({Alpha, Gamma});
      if (t == 'c') right_angles({Alpha, Beta});
      if (t == 'a') right_angles({Beta, Gamma});
      break;
    }
    case 3: right_angles({Alpha, Beta, Gamma}); break;
    case 4:
    case 5:
      cell[B] = cell[A];
      codes[B] = codes[A];
      right_angles({Alpha, Beta, Gamma});
      break;
    case 6:
    case 7:
      cell[B] = cell[C] = cell[A];
      cell[Beta] = cell[Gamma] = cell[Alpha];
      if (counter) Fresh_Number(codes[Alpha], *counter);
      codes[B] = codes[C] = codes[A];
      codes[Beta] = codes[Gamma] = codes[Alpha];
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      // Slot 11 is 2 GR12, which equals GR11 in hexagonal axes.
      cell[B] = cell[A];
      right_angles({Alpha, Beta});
      cell[Gamma] = 120.0f;
      codes[B] = codes[Gamma] = codes[A];
      break;
    case 13:
    case 14:
      cell[B] = cell[C] = cell[A];
      codes[B] = codes[C] = codes[A];
      right_angles({Alpha, Beta, Gamma});
      break;
    default: break;
  }
}

vdl::cell::Cell_Type Cell_Of(const std::array<float, 6>& cell) {
  vdl::cell::Cell_Type t;
  vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, t, "A");
  return t;
}

}  // namespace qd::codes
