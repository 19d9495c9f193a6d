// The calculation set-up: validation of the stacking model, the shortcut
// flags of the intensity routines, the finite-width profile, the threshold
// estimate, the point group and the integration sector.
#include <cmath>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

// Prepares the shared set-up state that the intensity calculation relies on. OPTIMZ drives the
// work: it marks the possible layer pairs, rejects unphysical input, sets shortcut flags, then
// estimates the threshold intensity and settles the point group on temporarily scaled atom
// positions. Set_Integration_Sector next turns the point group into two edge directions, from
// which OPTIMZ computes the sector angles. The order matters, since later steps read the pair
// table and the point group left by earlier ones.
struct Direction {
  int32_t h, k;
};
// Written by Set_Integration_Sector and read back by OPTIMZ when it computes the sector angles.
Direction sector_low{1, 0}, sector_high{1, 0};

void Say(const std::string& text) { records::Write_Formatted(6, "(A)", {text}); }

// Each pair of diagonal factors must be large enough for its cross term. With metric factors of 1,
// C11 = 1, C22 = 4 and C12 = 3 give 4 - 9 = -5, which is refused. Only the first failing test is
// reported.
bool Check_Uncertainty(int32_t i, int32_t j) {
  const auto& c = constants;
  const auto& s = stacking;
  struct Test {
    double value;
    const char* name;
    const char* relative;
  };
  const std::array<Test, 3> tests = {{
      {c.a0 * c.b0 * s.C11[i][j] * s.C22[i][j] - (c.sqrt_a0b0 * s.C12[i][j]) * (c.sqrt_a0b0 * s.C12[i][j]),
       "C12", "C11 and C22"},
      {c.b0 * c.c0 * s.C22[i][j] * s.C33[i][j] - (c.sqrt_b0c0 * s.C23[i][j]) * (c.sqrt_b0c0 * s.C23[i][j]),
       "C23", "C22 and C33"},
      {c.a0 * c.c0 * s.C11[i][j] * s.C33[i][j] - (c.sqrt_a0c0 * s.C13[i][j]) * (c.sqrt_a0c0 * s.C13[i][j]),
       "C13", "C11 and C33"},
  }};
  for (const auto& t : tests) {
    if (!(t.value < 0.0)) continue;
    Say(std::string(" ERROR: Non-physical interlayer uncertainty factor ") + t.name);
    records::Write_Formatted(6, "(A,I2,A,I2)", {"        for stacking from layer ", i + 1, " to ", j + 1});
    Say(std::string("        It is too large relative to ") + t.relative);
    return false;
  }
  return true;
}

// The intensities of the set-up (threshold and point group) need the
// 2 pi scaled positions, which the driver makes only after the listing: a
// first set-up works on a scaled copy and gives the fractions back.
struct Scaled_Positions {
  // Both members are initialised before the constructor body scales the atoms, so they hold the
  // state from before. Positions that were already scaled are left scaled.
  bool restore = !setup.atoms_scaled;
  Per_Atom<Vec3> saved = layer.atom_pos;
  Scaled_Positions() { Scale_Layer_Atoms(); }
  // Runs on every return from OPTIMZ after the object is made, the failing ones included.
  ~Scaled_Positions() {
    if (!restore) return;
    layer.atom_pos = saved;
    setup.atoms_scaled = false;
  }
  Scaled_Positions(const Scaled_Positions&) = delete;
  Scaled_Positions& operator=(const Scaled_Positions&) = delete;
};

}  // namespace

// Splits n into binary digits, lowest first, and sets max_pow to the 1-based place of the highest
// one. For 6 the digits in places 2 and 3 are set and max_pow is 3.
bool BINPOW(float n) {
  // Values that cannot be cast become -1, which passes the larger powers with quotient 0 and fails
  // at power 1.
  int32_t rest = std::isfinite(n) && std::fabs(n) < 1.0e9f ? static_cast<int32_t>(n) : -1;
  const int32_t exponent = rest;
  setup.max_pow = 0;
  for (int32_t i = 10; i >= 1; --i) {
    const int32_t power = 1 << (i - 1);
    const int32_t q = rest / power;
    if (q == 1) {
      setup.pow_digits[i - 1] = 1;
      if (setup.max_pow == 0) setup.max_pow = i;
      rest -= power;
    } else if (q == 0) {
      setup.pow_digits[i - 1] = 0;
    } else {
      // Ten digits reach 1023. As OPTIMZ passes l_cnt + 1, the message gives 1022 layers as the
      // limit.
      records::Write_Formatted(6, "(A,I8)", {"  ERROR in BINPOW: Invalid exponent ", exponent});
      records::Write_Formatted(6, "(A,I8)", {"  Maximum No. of layers allowed = ", 1022});
      records::Write_Formatted(6, "(A,I8)", {"  Maximum supported by Plyform is", 2047});
      return false;
    }
  }
  return true;
}

bool Check_Uniform_Pairs(const Per_Pair<double>& values, double& mean) {
  const int32_t n = layer.n_layers;
  double sum = 0.0;
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (setup.pair_exists[i][j]) {
        sum += std::fabs(values[i][j]);
        ++count;
      }
  mean = count > 0 ? sum / count : 0.0;
  double deviation = 0.0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (setup.pair_exists[i][j]) deviation += std::fabs(values[i][j] - mean);
  // The summed deviation, not its average, must stay within a thousandth of the mean. Values 1.0
  // and 1.0004 deviate by 0.0004 in total and count as uniform. With no existing pair both sides
  // are 0 and the result is true.
  return deviation <= std::fabs(0.001 * mean);
}

void Set_Integration_Sector() {
  int32_t g = diffraction.point_group_no;
  // Group 3 needs exactly one of the two mirrors to choose its sector. If the flags agree, the
  // group is lowered to 1 in the shared record too, so callers must read point_group_no again
  // afterwards.
  if (g == 3 && setup.mirror_ac == setup.mirror_bc) {
    Say(" => Plyform is confused about vertical mirrors.");
    Say(" => To be safe, symmetry is being set to -1");
    g = diffraction.point_group_no = 1;
    diffraction.point_group = "-1          ";
  }
  // One sector and how it is counted: its edges, the number of equivalent sectors and the edge
  // weight. In the table a weight of 0.5 goes with keeping the upper edge, and a weight of 1 with
  // skipping it.
  struct Row {
    Direction low, high;
    double count, weight;
    bool skip;
  };
  static const std::array<Row, 12> rows = {{
      {{1, 0}, {1, 0}, 1, 1.0, true},    // -1
      {{1, 0}, {-1, 0}, 2, 1.0, true},   // 2/M(1)
      {{1, 0}, {-1, 0}, 2, 0.5, false},  // 2/M(2), mirror about a-c
      {{1, 0}, {0, 1}, 4, 0.5, false},   // MMM
      {{1, 0}, {-1, 1}, 3, 1.0, true},   // -3
      {{1, 0}, {0, 1}, 6, 0.5, false},   // -3M
      {{1, 0}, {0, 1}, 4, 1.0, true},    // 4/M
      {{1, 0}, {1, 1}, 8, 0.5, false},   // 4/MMM
      {{1, 0}, {0, 1}, 6, 1.0, true},    // 6/M
      {{1, 0}, {1, 1}, 12, 0.5, false},  // 6/MMM
      {{1, 0}, {1, 0}, 1, 1.0, true},    // AXIAL
      {{0, 1}, {0, -1}, 2, 0.5, false},  // 2/M(2), mirror about b-c
  }};
  // A group outside the table leaves the previous sector values in place.
  if (g < 1 || g > 11) return;
  const Row& row = g == 3 && setup.mirror_bc ? rows[11] : rows[g - 1];
  sector_low = row.low;
  sector_high = row.high;
  setup.sector_count = row.count;
  setup.edge_weight = row.weight;
  setup.skip_upper_edge = row.skip;
}

// The code here writes ok only to report a failure, so the caller must set it to true beforehand.
void OPTIMZ(bool& ok) {
  const int32_t n = layer.n_layers;
  auto& st = setup;
  const auto& s = stacking;
  // Pairs rarer than 1e-7 count as impossible. This table must be filled first, because the
  // uncertainty, uniformity and sequence checks below all read it.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) st.pair_exists[i][j] = s.alpha[i][j] >= 1.0e-7;

  if (s.recursive && !s.infinite_stack && !BINPOW(s.l_cnt + 1.0f)) {
    Say(" => ERROR returned by BINPOW to OPTIMZ");
    records::Write_Formatted(
        6, "(A,I6)",
        {"    The argument passed was l_cnt+1 = ", static_cast<int32_t>(std::lround(s.l_cnt)) + 1});
    ok = false;
    return;
  }

  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = layer.layer_equiv[i] - 1;
    const int32_t m = layer.layer_n_atoms[j];
    if (m < 1) {
      st.same_Biso[j] = false;
      continue;
    }
    double mean = 0.0;
    for (int32_t k = 0; k < m; ++k) mean += layer.Biso[j][k];
    mean /= m;
    double dev = 0.0;
    for (int32_t k = 0; k < m; ++k) dev += std::fabs(layer.Biso[j][k] - mean);
    // Makes the deviation relative to the mean, which a zero mean would not allow. Factors 1.0 and
    // 1.002 give 0.002 / 2.002, just under the limit of 0.001.
    if (mean != 0.0) dev /= m * mean;
    st.same_Biso[j] = std::fabs(dev) <= 0.001;
  }

  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (st.pair_exists[i][j] && !Check_Uncertainty(i, j)) {
        ok = false;
        return;
      }

  // Unlike same_C, this flag also takes in pairs that never occur.
  st.all_C_zero = true;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      st.pair_C_zero[i][j] = s.C11[i][j] == 0.0 && s.C22[i][j] == 0.0 && s.C33[i][j] == 0.0 &&
                             s.C12[i][j] == 0.0 && s.C23[i][j] == 0.0 && s.C13[i][j] == 0.0;
      st.all_C_zero = st.all_C_zero && st.pair_C_zero[i][j];
    }

  // The chain stops at the first factor that varies, and the averages after it are not updated.
  // They are meaningful together only when same_C is true.
  st.same_C = Check_Uniform_Pairs(s.C11, st.C11_avg) && Check_Uniform_Pairs(s.C22, st.C22_avg) &&
              Check_Uniform_Pairs(s.C33, st.C33_avg) && Check_Uniform_Pairs(s.C12, st.C12_avg) &&
              Check_Uniform_Pairs(s.C23, st.C23_avg) && Check_Uniform_Pairs(s.C13, st.C13_avg);

  st.all_centrosymmetric = true;
  for (int32_t j = 0; j < layer.n_unique_layers; ++j)
    st.all_centrosymmetric = st.all_centrosymmetric && layer.layer_symmetry[j] == CENTROSYMMETRIC;

  st.uniform_sequence = false;
  if (s.explicit_seq) {
    const auto count = static_cast<int32_t>(std::lround(s.l_cnt));
    // A single layer has no step to check and leaves uniform_sequence false.
    if (count != 1) {
      st.uniform_sequence = true;
      for (int32_t k = 1; k < count; ++k)
        st.uniform_sequence = st.uniform_sequence && s.layer_sequence[k] == s.layer_sequence[0];
      for (auto& row : st.conflict_reported) row.fill(false);
      Say(" => Checking for conflicts in layer stackings . . .");
      for (int32_t k = 0; k + 1 < count; ++k) {
        // The entries are 1-based layer types, so any position still to be drawn must be filled
        // before this point.
        const int32_t p = s.layer_sequence[k], q = s.layer_sequence[k + 1];
        if (st.pair_exists[p - 1][q - 1]) continue;
        // The first impossible step is reported and the set-up fails; the
        // driver ends the run.
        st.conflict_reported[p - 1][q - 1] = true;
        records::Write_Formatted(6, "(A,I2,A,I2)", {" ERROR: Layer ", q, " cannot stack after layer ", p});
        ok = false;
        return;
      }
    }
  }

  if (layer.finite_width) {
    st.width_shape_step = 0.10571428571428572;
    st.width_shape[100] = 1.0;
    for (int32_t k = 1; k <= 100; ++k) {
      const double x = k * st.width_shape_step;
      // The Lorentzian and its straight tail meet at x = 7, where both give 0.02. The step is
      // chosen so that the tail reaches 0 at k = 100, where x = 148 / 14.
      const double w = x <= 7.0 ? 1.0 / (1.0 + x * x) : (148.0 - 14.0 * x) * 0.0004;
      st.width_shape[100 + k] = st.width_shape[100 - k] = w;
    }
    // Combines the two widths as root of summed inverse squares: 3 and 4 give 5/12.
    const double da = layer.diameter_a * std::sin(constants.pi - layer.cell_gamma);
    st.width_factor = std::sqrt(1.0 / (da * da) + 1.0 / (layer.diameter_b * layer.diameter_b));
  }

  const Scaled_Positions scaled;
  // THRESH may halve the wavelength through Set_Sampling_Bounds. Each exit below puts the saved
  // value back, but only after the symmetry evaluation has used the changed one.
  const double saved_lambda = diffraction.lambda;
  st.n_trials = 25;
  st.max_deviation = 0.0;
  st.max_angle = constants.pi / 4.0;
  if (!THRESH(ok)) {
    diffraction.lambda = saved_lambda;
    ok = false;
    return;
  }

  if (!st.symmetry_done) {
    // A group number of -1 asks for the symmetry to be found; any other value is checked against
    // the model. Once this succeeds, later calls skip the block until the set-up state is reset.
    if (diffraction.point_group_no == -1) {
      diffraction.point_group_no = GET_SYM(ok);
      if (ok) {
        std::string padded = diffraction.point_group;
        padded.resize(12, ' ');
        Say(" => Diffraction point symmetry is " + padded);
        if (diffraction.point_group_no != 1)
          records::Write_Formatted(6, "(A,I6)",
                                   {"    to within a tolerance of one part in ",
                                    static_cast<int32_t>(std::lround(1.0 / diffraction.tolerance))});
      }
    } else {
      CHK_SYM(ok);
    }
    if (!ok) {
      diffraction.lambda = saved_lambda;
      return;
    }
    st.symmetry_done = true;
  }
  diffraction.lambda = saved_lambda;
  const int32_t g = diffraction.point_group_no;
  if (g == 11) Say(" => Axial integration only selected.");
  // Read before the sector is set. A change from group 3 to 1 there does not matter, since both
  // give false.
  st.l_mirror = !(g == 1 || g == 3 || g == 5 || g == 6 || g == 11);

  Set_Integration_Sector();
  const int32_t gs = diffraction.point_group_no;
  // These groups have equal edges in the table, which would give an empty range, so the full
  // circle is set directly.
  if (gs == 1 || gs == 11) {
    st.sector_phi_min = -constants.pi;
    st.sector_phi_max = constants.pi;
  } else if (gs >= 2 && gs <= 10) {
    const auto& c = constants;
    // Turns an (h, k) direction into an angle using the reciprocal metric. With a0 = b0 = d0 = 1,
    // (0, 1) lies at 60 degrees and (-1, 1) at 120, matching the six and three sectors of groups 9
    // and 5.
    auto phi = [&](Direction d) {
      return std::atan2(d.k * std::sqrt(c.a0 * c.b0 - c.d0 * c.d0 / 4.0), c.a0 * d.h + c.d0 * d.k / 2.0);
    };
    st.sector_phi_min = phi(sector_low);
    st.sector_phi_max = phi(sector_high);
  }
}

}  // namespace laminar::kernel
