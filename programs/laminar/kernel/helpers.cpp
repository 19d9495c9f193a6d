// Set-up helpers of the model: reciprocal metric, phase damping, the 2 pi
// scaling of atom positions, in-layer phases, the banner and small numeric
// helpers.
#include <cmath>
#include <random>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

// Prepares model state that the point routines read, and supplies small numeric tools and the
// banner. The metric must be set before Reciprocal_Length2 is used, and atom positions must be
// scaled before Set_Atom_HK_Phase turns them into phases. The random helpers draw from this one
// generator, which all threads share without a lock, whereas the in-layer phases and the message
// flags belong to the calling thread.
std::mt19937_64 platform_generator{20161};

// text must not exceed 55 characters, since the subtraction is unsigned. An odd leftover space
// goes to the right: 12 characters get 21 spaces before and 22 after.
std::string Centred(const std::string& text) {
  const std::size_t width = 55;
  const std::size_t left = (width - text.size()) / 2;
  std::string line(left, ' ');
  line += text;
  line.resize(width, ' ');
  return line;
}

}  // namespace

// The held flag is only raised here; whoever holds messages back must clear it to learn about a
// new point.
int Point_Message(std::string_view format, std::initializer_list<records::Item> items) {
  if (!hold_point_messages) return records::Write_Formatted(6, format, items);
  point_messages_held = true;
  return 0;
}

void Set_Reciprocal_Metric() {
  const double s = std::sin(layer.cell_gamma);
  const double c = std::cos(layer.cell_gamma);
  auto& k = constants;
  k.a0 = 1.0 / ((layer.cell_a * s) * (layer.cell_a * s));
  k.b0 = 1.0 / ((layer.cell_b * s) * (layer.cell_b * s));
  k.c0 = 1.0 / (layer.cell_c * layer.cell_c);
  // The cross term is 2 a* b* cos(gamma*), with cos(gamma*) = -cos(gamma). For a = b = 1 and gamma
  // = 120 degrees, a0, b0 and d0 are all 4/3, so (1, 1, 0) gives 1/d^2 = 4.
  k.d0 = -2.0 * c / (layer.cell_a * layer.cell_b * s * s);
  k.sqrt_a0b0 = std::sqrt(k.a0 * k.b0);
  k.sqrt_b0c0 = std::sqrt(k.b0 * k.c0);
  k.sqrt_a0c0 = std::sqrt(k.a0 * k.c0);
}

double Reciprocal_Length2(int32_t h, int32_t k, double l) {
  const double H = h, K = k;
  return H * H * constants.a0 + K * K * constants.b0 + l * l * constants.c0 + H * K * constants.d0;
}

void Init_Phase_Damping() {
  for (int32_t i = 0; i < layer.n_layers; ++i)
    for (int32_t j = 0; j < layer.n_layers; ++j) stacking.phase_damping[i][j] = 0.999;
}

// The flag, not the data, records the scaling: positions loaded while it is still set stay
// unscaled.
void Scale_Layer_Atoms() {
  if (setup.atoms_scaled) return;
  setup.atoms_scaled = true;
  for (int32_t i = 0; i < layer.n_unique_layers; ++i)
    for (int32_t j = 0; j < layer.layer_n_atoms[i]; ++j)
      for (double& x : layer.atom_pos[i][j]) x *= constants.pi2;
}

void Write_Laminar_Banner(int unit) {
  const std::string rule = " " + std::string(54, '_');
  const std::string blank(55, ' ');
  const std::array<std::string, 21> lines = {
      rule,
      blank,
      Centred("_______ LAMINAR 2016 _______"),
      rule,
      rule,
      blank,
      Centred("A computer program based on Plyform for"),
      Centred("refining faulted layered structures"),
      blank,
      Centred("Stacking kernel"),
      Centred("The Quandrel Suite developers"),
      blank,
      Centred("Recursive layer-stacking model"),
      Centred("after the method of recursive"),
      Centred("sequence averaging of layer"),
      Centred("wavefunctions"),
      blank,
      blank,
      blank,
      Centred("[version: July. 2016]"),
      rule,
  };
  for (const auto& line : lines) records::Write_Formatted(unit, "(A)", {line});
  records::Write_Formatted(unit, "(A)", {""});
  records::Write_Formatted(unit, "(A)", {""});
}

void Seed_Platform_Random(uint64_t seed) { platform_generator.seed(seed); }

// Keeps the top 53 bits, as many as a double holds exactly, which gives values from 0 up to but
// not including 1.
double Platform_Random() { return static_cast<double>(platform_generator() >> 11) * 0x1.0p-53; }

// Fills each row so that it sums to 1: t adds up the raw draws, s what was actually assigned. With
// three layers and draws 0.7 and 0.6, the row becomes 0.7, 0.3, 0.
bool Random_Stacking_Probabilities() {
  const int32_t n = layer.n_layers;
  for (int32_t i = 0; i < n; ++i) {
    double t = 0.0, s = 0.0;
    for (int32_t j = 0; j < n - 1; ++j) {
      const double r = Platform_Random();
      t += r;
      if (t > 1.0) {
        // The draw that overshoots is cut to what remains; s is then 1, so later entries of the
        // row get 0.
        stacking.alpha[i][j] = 1.0 - s;
        s += 1.0 - s;
      } else if (std::fabs(t - 1.0) < 1.0e-6) {
        stacking.alpha[i][j] = 0.0;
      } else {
        stacking.alpha[i][j] = r;
        s += r;
      }
    }
    if (n > 0) stacking.alpha[i][n - 1] = 1.0 - s;
  }
  return true;
}

// Adding 1 brings negative x into range: -0.25 gives 0.75. Results within 1e-5 of 1 become 0, so
// rounding noise just below an integer does not read as almost a full period.
double Fractional_Part(double x) {
  double r = 1.0 + x - std::trunc(x);
  r -= std::trunc(r);
  return 1.0 - r < 1.0e-5 ? 0.0 : r;
}

// Writes the calling thread's work, so each thread computing points of a row needs its own call.
void Set_Atom_HK_Phase(int32_t h, int32_t k) {
  const double H = h, K = k;
  for (int32_t i = 0; i < layer.n_unique_layers; ++i)
    for (int32_t j = 0; j < layer.layer_n_atoms[i]; ++j)
      work.hk_phase[i][j] = H * layer.atom_pos[i][j][0] + K * layer.atom_pos[i][j][1];
}

bool Is_Multiple_Of(double& x, double y, bool& flag) {
  if (y == 0.0) {
    flag = false;
    return false;
  }
  if (x == 0.0) {
    x = y;
    return true;
  }
  const double q = y / x;
  return std::fabs(std::round(q) - q) <= 0.001 * q;
}

}  // namespace laminar::kernel
