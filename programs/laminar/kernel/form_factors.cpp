// Layer form factors at a reciprocal point and their interpolation along l.
#include <cmath>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

// Turns the atoms of a layer into one complex amplitude, exactly or by interpolation along l. An
// exact evaluation fills species_f for the point, sums the atoms of each unique layer by species,
// then copies the results to the equivalent layers. The interpolating path makes a few such
// evaluations and passes a polynomial through them for the other nodes of a 16-node set. In-layer
// phases come from work.hk_phase, so Set_Atom_HK_Phase must already have run for the same (h, k)
// on the calling thread. The arrays are per-thread scratch, overwritten by later calls.
thread_local std::array<double, Max_Species> species_f{};
thread_local std::array<double, Max_Species> real_sum{};
thread_local std::array<Complex, Max_Species> complex_sum{};
thread_local Per_Layer<Complex> unique_layer_f{};
thread_local std::array<Per_Layer<Complex>, 10> exact_f{};  // [exact node][layer]
thread_local std::array<Complex, 10> interp_y{};
thread_local std::array<Complex, 10> neville_c{}, neville_d{};

// e is (sin theta / lambda)^2, a quarter of 1/d^2. Electrons go through the X-ray sum first
// because the conversion below starts from that factor.
void Species_Factors(double e) {
  const int32_t types = layer.n_atom_types;
  const int32_t radiation = diffraction.radiation_type;
  if (radiation == X_RAY || radiation == ELECTRON) {
    for (int32_t t = 0; t < types; ++t) {
      const auto& c = layer.xray_coeffs[t];
      double f = c[0] * std::exp(-c[1] * e);
      f += c[2] * std::exp(-c[3] * e);
      f += c[4] * std::exp(-c[5] * e);
      f += c[6] * std::exp(-c[7] * e);
      species_f[t] = f + c[8];
    }
    // Mott-Bethe; at the origin of reciprocal space the division has no
    // value and the factor is taken as 0.
    if (radiation == ELECTRON)
      for (int32_t t = 0; t < types; ++t)
        species_f[t] = e == 0.0 ? 0.0 : (layer.atom_Z[t] - species_f[t]) * 0.023934 / e;
  } else if (radiation == NEUTRON) {
    // A nuclear scattering length does not vary with angle, so e plays no part.
    for (int32_t t = 0; t < types; ++t) species_f[t] = layer.neutron_length[t];
  }
}

}  // namespace

void Get_Layer_Form_Factors(Complex* f, double s2, double l) {
  const double e = 0.25 * s2;
  Species_Factors(e);
  const int32_t types = layer.n_atom_types;
  for (int32_t i = 0; i < layer.n_unique_layers; ++i) {
    const bool centro = layer.layer_symmetry[i] == CENTROSYMMETRIC;
    // With one Biso for the whole layer the thermal factor leaves the atom loop and multiplies the
    // finished sum once, read from atom 0.
    const bool same_b = setup.same_Biso[i];
    const int32_t atoms = layer.layer_n_atoms[i];
    // Each listed atom stands for itself and its inverse: exp(i phi) + exp(-i phi) = 2 cos(phi),
    // so the sines are skipped and the layer factor is real. At phi = pi/3 the pair adds 1.
    if (centro) {
      for (int32_t t = 0; t < types; ++t) real_sum[t] = 0.0;
      for (int32_t j = 0; j < atoms; ++j) {
        // The angle is in radians only if Scale_Layer_Atoms has already put the 2 pi into the
        // positions.
        const double phi = layer.atom_pos[i][j][2] * l + work.hk_phase[i][j];
        const int32_t t = layer.atom_type[i][j] - 1;
        if (same_b)
          real_sum[t] += std::cos(phi) * layer.Occ[i][j];
        else
          real_sum[t] += std::exp(-layer.Biso[i][j] * e) * std::cos(phi) * layer.Occ[i][j];
      }
      double sum = 0.0;
      for (int32_t t = 0; t < types; ++t) sum += real_sum[t] * species_f[t];
      const double value = same_b ? 2.0 * std::exp(-layer.Biso[i][0] * e) * sum : 2.0 * sum;
      unique_layer_f[i] = Complex(value, 0.0);
    } else {
      for (int32_t t = 0; t < types; ++t) complex_sum[t] = Complex(0.0, 0.0);
      for (int32_t j = 0; j < atoms; ++j) {
        const double phi = layer.atom_pos[i][j][2] * l + work.hk_phase[i][j];
        const int32_t t = layer.atom_type[i][j] - 1;
        const double weight = same_b ? layer.Occ[i][j] : std::exp(-layer.Biso[i][j] * e) * layer.Occ[i][j];
        complex_sum[t] += Complex(weight * std::cos(phi), weight * std::sin(phi));
      }
      Complex sum(0.0, 0.0);
      for (int32_t t = 0; t < types; ++t) sum += species_f[t] * complex_sum[t];
      unique_layer_f[i] = same_b && atoms > 0 ? std::exp(-layer.Biso[i][0] * e) * sum : sum;
    }
  }
  // layer_equiv is 1-based and names the unique layer whose factor each layer shares.
  for (int32_t i = 0; i < layer.n_layers; ++i) f[i] = unique_layer_f[layer.layer_equiv[i] - 1];
}

void POLINT(const double* xa, const Complex* ya, int32_t n, double x, Complex& y, Complex& dy, bool& ok) {
  if (n < 1 || n > 10) {
    Point_Message("(1X,A)", {"ERROR: POLINT takes 1 to 10 points."});
    ok = false;
    return;
  }
  for (int32_t i = 0; i < n; ++i) neville_c[i] = neville_d[i] = ya[i];
  // ns is the 1-based index of the point nearest x; on a tie the earlier one stays.
  int32_t ns = 1;
  double dif = std::fabs(x - xa[0]);
  for (int32_t i = 1; i <= n; ++i) {
    const double dift = std::fabs(x - xa[i - 1]);
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
  }
  y = ya[ns - 1];
  ns -= 1;
  for (int32_t m = 1; m <= n - 1; ++m) {
    for (int32_t i = 1; i <= n - m; ++i) {
      const double ho = xa[i - 1] - x;
      const double hp = xa[i + m - 1] - x;
      const Complex w = neville_c[i] - neville_d[i - 1];
      double den = ho - hp;
      // den is the difference of two abscissae, so this catches repeated points; y is then left at
      // a partial value.
      if (den == 0.0) {
        ok = false;
        Point_Message("(1X,A)", {"ERROR: Zero denominator in POLINT."});
        return;
      }
      const Complex q = w / den;
      neville_d[i - 1] = hp * q;
      neville_c[i - 1] = ho * q;
    }
    // Picks the correction that keeps the path through the tableau centred on x. For n = 3 with
    // the second point nearest, y starts at ya[1]; m = 1 adds neville_d[0] and m = 2 adds
    // neville_c[0]. The last dy serves as the error estimate.
    if (2 * ns < n - m) {
      dy = neville_c[ns];
    } else {
      dy = neville_d[ns - 1];
      ns -= 1;
    }
    y += dy;
  }
}

// node_list[p] is the 1-based node at which l_exact[p] lies. With the list {1, 8, 16} three nodes
// are copied from exact evaluations and the other 13 are interpolated, layer by layer.
void APPR_F(std::array<Per_Layer<Complex>, 16>& f, int32_t h, int32_t k, const double* l_exact,
            const double* l_nodes, int32_t m, const int32_t* node_list, bool& ok) {
  if (m < 1 || m > 10) {
    Point_Message("(1X,A)", {"ERROR: APPR_F takes 1 to 10 exact nodes."});
    ok = false;
    return;
  }
  for (int32_t p = 0; p < m; ++p)
    Get_Layer_Form_Factors(exact_f[p].data(), Reciprocal_Length2(h, k, l_exact[p]), l_exact[p]);
  const int32_t n = layer.n_layers;
  for (int32_t j = 1; j <= 16; ++j) {
    int32_t listed = -1;
    for (int32_t p = 0; p < m; ++p)
      if (node_list[p] == j) listed = p;
    if (listed >= 0) {
      for (int32_t i = 0; i < n; ++i) f[j - 1][i] = exact_f[listed][i];
      continue;
    }
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t p = 0; p < m; ++p) interp_y[p] = exact_f[p][i];
      Complex dy;
      // POLINT never sets ok to true, so the caller must pass it in true or the first
      // interpolation is taken as failed.
      POLINT(l_exact, interp_y.data(), m, l_nodes[j - 1], f[j - 1][i], dy, ok);
      if (!ok) {
        Point_Message("(1X,A)", {"POLINT returned an error to APPR_F."});
        return;
      }
    }
  }
}

}  // namespace laminar::kernel
