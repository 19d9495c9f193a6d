#include "qd/codes/cell_codes.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace qd::codes {

namespace {

enum { A, B, C, Alpha, Beta, Gamma };

// An angle this close to 90 degrees is a right angle, as the cell update
// snaps it.
constexpr float Right_Angle_Tolerance = 2.0e-5f;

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

namespace {

// Whether the metric of the cell of phase j in pattern p would move a
// constant whose code is 0: some of the constants it couples refined and
// others fixed, unless every coupled angle is a right angle that is fixed
// (a metric without cross terms keeps its angles and lengths apart).
bool Metric_Moves_Fixed_Constant(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  const std::array<bool, 6> coupled = Coupled_Constants(ph.Laue, ph.Spg.Setting_Choice);
  const std::array<float, 6>& cell = Phase_Pat(j, p).Cell_Constants;
  bool refined = false, fixed = false, right = true;
  for (std::size_t i = 0; i < 6; ++i) {
    if (!coupled[i]) continue;
    const int32_t n = Phase_Param_No(j, 6 + static_cast<int32_t>(i), p);
    (n > 0 ? refined : fixed) = true;
    if (i >= Alpha && (n > 0 || std::fabs(cell[i] - 90.0f) > Right_Angle_Tolerance)) right = false;
  }
  return refined && fixed && !right;
}

// Whether a cell slot of phase q in pattern r carries one of the numbers.
bool Shares_Number(int32_t q, int32_t r, const std::vector<int32_t>& numbers) {
  for (int32_t s = 6; s <= 11; ++s) {
    const int32_t n = Phase_Param_No(q, s, r);
    if (n > 0 && std::find(numbers.begin(), numbers.end(), n) != numbers.end()) return true;
  }
  return false;
}

void Add_Numbers(int32_t q, int32_t r, std::vector<int32_t>& numbers) {
  for (int32_t s = 6; s <= 11; ++s) {
    const int32_t n = Phase_Param_No(q, s, r);
    if (n > 0 && std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
  }
}

}  // namespace

bool Cell_Refined_Directly(int32_t j, int32_t p) {
  if (j < 1 || j > Max_Phases || p < 1 || p > Max_Patterns) return false;
  if (Metric_Moves_Fixed_Constant(j, p)) return true;
  // The cells that parameter numbers tie to this one, of any phase and
  // pattern, are refined the same way: one parameter has one unit.
  std::vector<int32_t> numbers;
  Add_Numbers(j, p, numbers);
  if (numbers.empty()) return false;
  const int32_t nphase = std::clamp(Pcr.NPHASE, 0, Max_Phases),
                npatt = std::clamp(Dim.NPATT, 0, Max_Patterns);
  std::vector<char> seen(static_cast<std::size_t>(Max_Phases * Max_Patterns), 0);
  auto mark = [&](int32_t q, int32_t r) -> char& {
    return seen[static_cast<std::size_t>((q - 1) * Max_Patterns + r - 1)];
  };
  mark(j, p) = 1;
  for (bool grew = true; grew;) {
    grew = false;
    for (int32_t q = 1; q <= nphase; ++q)
      for (int32_t r = 1; r <= npatt; ++r) {
        if (mark(q, r) || !Shares_Number(q, r, numbers)) continue;
        mark(q, r) = 1;
        if (Metric_Moves_Fixed_Constant(q, r)) return true;
        Add_Numbers(q, r, numbers);
        grew = true;
      }
  }
  return false;
}

bool Constant_Slot(int32_t j, int32_t i) {
  const int32_t laue = j >= 1 && j <= Max_Phases ? Phase(j).Laue : 0;
  return !(i == Gamma && laue >= 8 && laue <= 12);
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
