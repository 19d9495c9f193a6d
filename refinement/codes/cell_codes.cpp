#include "qd/codes/cell_codes.hpp"

#include <cmath>
#include <cstddef>

#include "qd/run_state/run_state.hpp"

namespace qd::codes {

namespace {

enum { A, B, C, Alpha, Beta, Gamma };

// The unique axis of a monoclinic setting ('a', 'b', 'c'; another character
// when the setting names none): its first character, or the second after a
// "-".
char Unique_Axis(std::string_view setting) {
  char t = setting.empty() ? ' ' : setting[0];
  if (t == '-') t = setting.size() > 1 ? setting[1] : ' ';
  return t;
}

// The constants of the Laue class that the metric coefficients couple: a
// change of one moves the coefficients of the others. None for the classes
// whose free constants each have coefficients of their own.
std::array<bool, 6> Coupled_Constants(int32_t laue, std::string_view setting) {
  switch (laue) {
    case 1: return {true, true, true, true, true, true};
    case 2:
      switch (Unique_Axis(setting)) {
        case 'b': return {true, false, true, false, true, false};
        case 'c': return {true, true, false, false, false, true};
        case 'a': return {false, true, true, true, false, false};
        default: return {true, true, true, true, true, true};
      }
    case 6:
    case 7: return {true, false, false, true, false, false};
    default: return {};
  }
}

void Fresh_Number(float& code, int32_t& counter) {
  if (std::trunc(code / 10.0f) == 0.0f && std::fabs(code) >= 0.01f) {
    ++counter;
    code = 10.0f * static_cast<float>(counter) + 1.0f;
  }
}

}  // namespace

void Constrain_Cell(int32_t laue, std::string_view setting, std::array<float, 6>& cell,
                    std::array<float, 6>& codes, int32_t* counter) {
  if (counter) Fresh_Number(codes[A], *counter);
  auto right_angles = [&](std::initializer_list<int> which) {
    for (int k : which) {
      cell[static_cast<std::size_t>(k)] = 90.0f;
      codes[static_cast<std::size_t>(k)] = 0.0f;
    }
  };
  switch (laue) {
    case 2: {
      const char t = Unique_Axis(setting);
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

std::array<float, 6> Metric_Of(const std::array<float, 6>& cell) {
  const vdl::cell::Cell_Type t = Cell_Of(cell);
  return {t.GR[0][0], t.GR[1][1], t.GR[2][2], 2.0f * t.GR[1][2], 2.0f * t.GR[0][2], 2.0f * t.GR[0][1]};
}

bool Cell_Refined_Directly(int32_t j, int32_t p) {
  if (j < 1 || j > Max_Phases || p < 1 || p > Max_Patterns) return false;
  const Phase_Control& ph = Phase(j);
  const std::array<bool, 6> coupled = Coupled_Constants(ph.Laue, ph.Spg.Setting_Choice);
  bool refined = false, fixed = false;
  for (std::size_t i = 0; i < 6; ++i) {
    if (!coupled[i]) continue;
    const int32_t n = Phase_Param_No(j, 6 + static_cast<int32_t>(i), p);
    (n > 0 ? refined : fixed) = true;
  }
  return refined && fixed;
}

std::array<float, 6> Direct_Cell_Gradient(const std::array<float, 6>& cell,
                                          const std::array<float, 6>& metric, float h, float k, float l) {
  // 1/d^2 = h.G*.h with G* the inverse of the direct metric G, so that its
  // derivative by a constant x is -u.(dG/dx).u with u = G* h.
  const double g11 = metric[0], g22 = metric[1], g33 = metric[2];
  const double g23 = 0.5 * metric[3], g13 = 0.5 * metric[4], g12 = 0.5 * metric[5];
  const double u1 = g11 * h + g12 * k + g13 * l, u2 = g12 * h + g22 * k + g23 * l,
               u3 = g13 * h + g23 * k + g33 * l;
  constexpr double Deg = 3.14159265358979323846 / 180.0;
  const double a = cell[A], b = cell[B], c = cell[C];
  const double ca = std::cos(cell[Alpha] * Deg), cb = std::cos(cell[Beta] * Deg),
               cg = std::cos(cell[Gamma] * Deg);
  const double sa = std::sin(cell[Alpha] * Deg), sb = std::sin(cell[Beta] * Deg),
               sg = std::sin(cell[Gamma] * Deg);
  const double d[6] = {
      -2.0 * (a * u1 * u1 + b * cg * u1 * u2 + c * cb * u1 * u3),
      -2.0 * (b * u2 * u2 + a * cg * u1 * u2 + c * ca * u2 * u3),
      -2.0 * (c * u3 * u3 + a * cb * u1 * u3 + b * ca * u2 * u3),
      2.0 * b * c * sa * u2 * u3 * Deg,
      2.0 * a * c * sb * u1 * u3 * Deg,
      2.0 * a * b * sg * u1 * u2 * Deg,
  };
  std::array<float, 6> out{};
  for (std::size_t i = 0; i < 6; ++i) out[i] = static_cast<float>(d[i]);
  return out;
}

}  // namespace qd::codes
