// The parts at k of the physically irreducible representations of a block
// (FULL_GROUP_IR or EXTENDED_LITTLE_GROUP) wherever the block's operators
// are more than those of G_k.
//
// A representation of the full group induced over a star of several arms
// holds a block of rows for each k-vector it lists; an element of the group
// of k keeps the block of k (the first), an operator sending k to another
// arm moves it away. Over the coset representatives alone the blocks of the
// other arms do not cancel, as only the translations would separate them:
// the analysis runs over the operators of G_k with the matrices of the
// block of k, as over the small irreps, and the site is analysed at k.
//
// Where k is equivalent to -k that block is real and is the representation
// at k itself (or, joined with its conjugate, its real form). Where it is
// not, the representation is real and holds the components at k and at -k
// together: in its real form each k-vector has a block of h rows in pairs
// (r, h/2 + r); an element of the group of k keeps that pairing, its block
// at k being (A, B; -B, A), and Z = A + iB is its matrix at k, a
// translation t acting as exp(2pi.i.k.t). Where -k is in the star, Z of a
// complex or quaternionic representation holds two small irreps (that of k
// and the conjugate of its image at -k), and the overlap is divided by Z's
// norm, exact over G_k; the orbits stay those of the block's group, whose
// operators sending k to -k join orbits of G_k.
#include <cmath>
#include <complex>
#include <string>

#include "modalis/analysis/analysis.hpp"
#include "modalis/analysis/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/propagation_k.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace modalis::analysis {

namespace {

using detail::U;
constexpr double Two_Pi = 6.283185307179586;

std::string Irrep_Name(const Run& run, std::size_t j) {
  const std::string& name = run.irreps[j].name;
  return "Irrep " + std::to_string(j + 1) + (name.empty() ? std::string() : " (" + name + ")");
}

using Matrix = std::vector<std::complex<double>>;  // d x d, row by row

// Whether the matrices z[o] of the operators ops multiply as those of a
// representation at k: z(a) z(b) = exp(2pi.i.k.L) z(c), c the operator of
// the rotation of ab and L = R_a t_b + t_a - t_c a lattice vector.
bool Multiply_At_K(const std::vector<Gk_Operator>& ops, const std::vector<Matrix>& z, std::size_t d,
                   const Vec3R& k, std::string_view lattice) {
  for (std::size_t a = 0; a < ops.size(); ++a)
    for (std::size_t b = 0; b < ops.size(); ++b) {
      Rot3 r{};
      Vec3R l{};
      for (std::size_t i = 0; i < 3; ++i) {
        l[i] = ops[a].translation[i];
        for (std::size_t j = 0; j < 3; ++j) {
          l[i] += static_cast<float>(ops[a].rotation[i][j]) * ops[b].translation[j];
          for (std::size_t m = 0; m < 3; ++m) r[i][j] += ops[a].rotation[i][m] * ops[b].rotation[m][j];
        }
      }
      std::size_t c = 0;
      while (c < ops.size() && !(ops[c].rotation == r)) ++c;
      if (c == ops.size()) return false;
      for (std::size_t i = 0; i < 3; ++i) l[i] -= ops[c].translation[i];
      if (!vdl::symmetry::Is_Lattice_Vector(l, lattice)) return false;
      const std::complex<double> phase = std::polar(
          1.0, Two_Pi * static_cast<double>(k[0] * l[0] + k[1] * l[1] + k[2] * l[2]));
      for (std::size_t i = 0; i < d; ++i)
        for (std::size_t j = 0; j < d; ++j) {
          std::complex<double> p = 0;
          for (std::size_t m = 0; m < d; ++m) p += z[a][i * d + m] * z[b][m * d + j];
          if (std::abs(p - phase * z[c][i * d + j]) > 0.002) return false;
        }
    }
  return true;
}

// How the rows of a block's representations stand: real at k (k
// equivalent to -k) or in the real form of k and -k, and the k-vectors
// each lists.
struct Block_Shape {
  bool real_at_k = false;
  std::size_t listed = 1;
  int32_t n_arms = 1;
};

// The KVEC line the block is read at, for a refusal of the block's shape
// there: " (at the k-vector of <file>, line <n>: '<components>')".
std::string K_Line(const Run& run) {
  const Options& o = run.opt;
  if (o.kvec_line == 0) return std::string();
  return " (at the k-vector of " + run.input_file + ", line " + std::to_string(o.kvec_line) + ": '" +
         o.kvec_text + "')";
}

// The part at k of irrep j of the block: its matrices over the operators
// that keep k (keeps_k), as the irrep z and the complex values; false (a
// fatal stop) when the block has not the shape of a representation at k.
bool Part_At_K(Run& run, std::size_t j, const Block_Shape& shape, const std::vector<bool>& keeps_k, Irrep& z,
               std::vector<Matrix>& values) {
  const bool real_at_k = shape.real_at_k;
  const Irrep& ir = run.irreps[j];
  const std::size_t d = U(ir.dim);
  const std::size_t h = d / shape.listed;
  if (d % shape.listed != 0 || (!real_at_k && h % 2 != 0))
    return Fatal(run, " => " + Irrep_Name(run, j) + " of the irreps block has dimension " +
                          std::to_string(d) +
                          (real_at_k ? ": the star of k has " + std::to_string(shape.n_arms) +
                                           " arms, and a representation of the full group has a block of"
                                           " rows for each"
                                     : ": at k, not equivalent to -k, a physically irreducible" +
                                           std::string(" representation has an even block of rows for each of"
                                                       " its ") +
                                           std::to_string(shape.listed) + " k-vectors") +
                          K_Line(run));
  // The matrix at k has the h rows of k's block, or half of them, their
  // pairs (r, h/2 + r) joined as A + iB, where k is not equivalent to -k.
  const std::size_t hz = real_at_k ? h : h / 2;
  z.dim = static_cast<int32_t>(hz);
  z.name = ir.name;
  for (std::size_t g = 0; g < run.ops.size(); ++g) {
    auto element = [&](std::size_t r, std::size_t c) {
      const double m = ir.modulus[g][r * d + c], p = Two_Pi * static_cast<double>(ir.phase[g][r * d + c]);
      return std::complex<double>(m * std::cos(p), m * std::sin(p));
    };
    const std::string where =
        " => " + Irrep_Name(run, j) + " of the irreps block, operator " + std::to_string(g + 1) +
        (g < ir.lines.size() && ir.lines[g] > 0 ? ", line " + std::to_string(ir.lines[g]) : std::string()) +
        ": ";
    // The position (1-based) on the matrix's line of element (r, c).
    auto value = [&](std::size_t r, std::size_t c) { return std::to_string(r * d + c + 1); };
    if (real_at_k) {
      // An operator of G_k keeps the block of k apart from the other
      // arms' blocks; one sending k to another arm moves it away. (This
      // tests the block's shape only; that the block of k is a
      // representation at k is the multiplication test after it.)
      double off = 0;
      for (std::size_t r = 0; r < h; ++r)
        for (std::size_t c = 0; c < d; ++c) {
          const bool inside = c < h;
          if (keeps_k[g] && !inside) off += std::abs(element(r, c)) + std::abs(element(c, r));
          if (!keeps_k[g] && inside) off += std::abs(element(r, c));
          if (keeps_k[g] && inside) off += std::abs(element(r, c).imag());
        }
      if (off > 0.002)
        return Fatal(run, where +
                              (keeps_k[g] ? "its first " + std::to_string(h) +
                                                " rows are not a real block of k kept apart from the"
                                                " other arms"
                                          : "it sends k to another arm and keeps the block of k") +
                              ": the block is not one of a representation induced over the star of k");
    }
    if (!keeps_k[g]) continue;
    std::vector<float> modulus(hz * hz), phase(hz * hz);
    Matrix& v = values.emplace_back(hz * hz);
    for (std::size_t r = 0; r < hz; ++r)
      for (std::size_t c = 0; c < hz; ++c) {
        std::complex<double> zv;
        if (real_at_k) {
          zv = element(r, c).real();
        } else {
          const std::complex<double> a = element(r, c), b = element(r, hz + c);
          const std::complex<double> mb = element(hz + r, c), ma = element(hz + r, hz + c);
          const double off = std::abs(a.imag()) + std::abs(b.imag()) + std::abs(mb.imag()) +
                             std::abs(ma.imag()) + std::abs(ma - a) + std::abs(mb + b);
          if (off > 0.002) {
            // The values that break the form: A's element and its copy, or
            // B's and its opposite, or the first with a phase.
            const std::string which = std::abs(ma - a) > std::abs(mb + b)
                                          ? "values " + value(r, c) + " and " + value(hz + r, hz + c) +
                                                " (A and A) differ"
                                      : std::abs(mb + b) > 0.001
                                          ? "values " + value(r, hz + c) + " and " + value(hz + r, c) +
                                                " (B and -B) are not opposite"
                                          : "value " + value(r, c) + ", " + value(r, hz + c) + ", " +
                                                value(hz + r, c) + " or " + value(hz + r, hz + c) +
                                                " has a phase";
            return Fatal(run, where +
                                  "its block at k is not the real form (A, B; -B, A) of a representation"
                                  " at k, not equivalent to -k: " +
                                  which);
          }
          zv = std::complex<double>(a.real(), b.real());
        }
        v[r * hz + c] = zv;
        const double ph = std::arg(zv) / Two_Pi;
        modulus[r * hz + c] = static_cast<float>(std::abs(zv));
        phase[r * hz + c] = std::abs(zv) < 1e-6 ? 0.0f : static_cast<float>(ph - std::floor(ph));
      }
    z.modulus.push_back(std::move(modulus));
    z.phase.push_back(std::move(phase));
  }
  return true;
}

}  // namespace

const std::vector<Gk_Operator>& Orbit_Operators(const Run& run) {
  return run.orbit_ops.empty() ? run.ops : run.orbit_ops;
}

bool Take_Parts_At_K(Run& run) {
  Options& o = run.opt;
  if (!(o.full_group_irreps || o.extended_little_group) || run.irreps.empty()) return true;
  if (o.parts_at_k)
    return Fatal(run,
                 " => A KVEC line after the representations of the irreps block were taken at k: give one"
                 " KVEC line after the block");
  vdl::magnetic::Group_k gk;
  vdl::magnetic::Set_Group_k(o.kvec, run.lg.space_group, gk);
  // Where k is equivalent to -k the extended little group is G_k, and so is
  // the full group over a star of one arm: the block is taken as it is.
  const bool real_at_k = gk.minus_k_equivalent;
  if (real_at_k && (o.extended_little_group || gk.n_arms <= 1)) return true;
  const std::string lattice = vdl::Fit(run.lg.space_group.Lattice_Letter, 1);
  const Vec3R minus_k{-o.kvec[0], -o.kvec[1], -o.kvec[2]};
  bool minus_k_in_star = false;
  for (int32_t m = 0; m < gk.n_arms && !real_at_k; ++m)
    minus_k_in_star = minus_k_in_star || vdl::magnetic::Is_Equiv_K(minus_k, gk.arms[U(m)], lattice);
  // The full group's representation lists a block for k and each arm that
  // is not the -k of one before it (every arm where k is equivalent to -k);
  // the extended little group's only the block of k.
  const int32_t listed = real_at_k                 ? gk.n_arms
                         : o.extended_little_group ? 1
                         : minus_k_in_star         ? gk.n_arms / 2
                                                   : gk.n_arms;

  std::vector<bool> keeps_k(run.ops.size(), false);
  std::vector<std::size_t> in_gk;
  for (std::size_t g = 0; g < run.ops.size(); ++g) {
    const Rot3& r = run.ops[g].rotation;
    Vec3R kr{};
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < 3; ++i) kr[j] += o.kvec[i] * static_cast<float>(r[i][j]);
    keeps_k[g] = vdl::magnetic::Is_Equiv_K(kr, o.kvec, lattice);
    if (keeps_k[g]) in_gk.push_back(g);
  }
  if (static_cast<int32_t>(in_gk.size()) != gk.gk_order)
    return Fatal(run, " => The irreps block holds " + std::to_string(in_gk.size()) +
                          " operators of the group of k, which has " + std::to_string(gk.gk_order) +
                          ": its representations at k cannot be taken");

  std::vector<Irrep> parts(run.irreps.size());
  std::vector<std::vector<Matrix>> all_values(run.irreps.size());
  const Block_Shape shape{real_at_k, U(listed), gk.n_arms};
  for (std::size_t j = 0; j < run.irreps.size(); ++j)
    if (!Part_At_K(run, j, shape, keeps_k, parts[j], all_values[j])) return false;
  std::vector<Gk_Operator> ops;
  for (std::size_t g : in_gk) ops.push_back(run.ops[g]);
  for (std::size_t j = 0; j < parts.size(); ++j)
    if (!Multiply_At_K(ops, all_values[j], U(parts[j].dim), o.kvec, lattice))
      return Fatal(
          run,
          " => " + Irrep_Name(run, j) + " of the irreps block: its matrices at k do not multiply" +
              " as a representation of the group of k at k = (" +
              records::Formatted_Text("(f8.5,a,f8.5,a,f8.5)", {o.kvec[0], ",", o.kvec[1], ",", o.kvec[2]}) +
              "): the block is not one of this k");
  run.orbit_ops = std::move(run.ops);
  for (Gk_Operator& g : run.orbit_ops) {
    for (float& t : g.translation) t -= std::floor(t);
    g.symbol = vdl::symmetry::Get_Op_Text(g.rotation, g.translation, 30);
  }
  std::string block_dims = "    Dimensions of the block's representations:";
  for (const Irrep& ir : run.irreps) block_dims += records::Formatted_Text("(i3)", {ir.dim});
  run.ops = std::move(ops);
  run.irreps = std::move(parts);
  o.parts_at_k = true;
  (void)records::Write_Record(Listing_Unit, "");
  if (real_at_k) {
    (void)records::Write_Record(Listing_Unit,
                                " => The star of k has " + std::to_string(gk.n_arms) +
                                    " arms: each representation is taken at k, the block of its rows of k");
    (void)records::Write_Record(Listing_Unit, "    over the operators of G_k");
  } else {
    (void)records::Write_Record(
        Listing_Unit,
        " => k is not equivalent to -k: each representation is taken at k, its block (A, B; -B, A) at k");
    (void)records::Write_Record(Listing_Unit, "    giving the matrices A + iB over the operators of G_k");
  }
  (void)records::Write_Record(Listing_Unit, block_dims);
  return true;
}

}  // namespace modalis::analysis
