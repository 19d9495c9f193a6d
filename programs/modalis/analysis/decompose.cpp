// How often each irrep occurs in the magnetic or mechanical representation
// of a site, in its permutation representation and, for axial vectors, in
// the exchange multiplets. A share that is not a whole number (or not real)
// stops the run: the irreps do not reduce the representation.
#include <cmath>
#include <complex>
#include <string>

#include "modalis/analysis/analysis.hpp"
#include "modalis/analysis/internal.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/numerics/scalar.hpp"

namespace modalis::analysis {

namespace {

using Cd = std::complex<double>;
using detail::Out;
using detail::U;

// Re(S)/n rounded; the warnings of a value that is no integer or not real,
// and whole false for such a value.
int32_t Multiplicity(Cd s, std::size_t n, std::string_view tag, bool& whole, std::string& value,
                     std::string_view after = "") {
  const double a = s.real() / static_cast<double>(n);
  const double b = s.imag() / static_cast<double>(n);
  const bool integer = vdl::numerics::Is_Integer(static_cast<float>(a)), real = std::fabs(b) <= 0.0002;
  if (!integer)
    vdl::messages::Write_Line(
        6, records::Formatted_Text("(a,f8.5)", {" => Warning! Non-integer N_nu" + std::string(tag) + "!" +
                                                    std::string(after) + " ->",
                                                static_cast<float>(a)}));
  if (!real)
    vdl::messages::Write_Line(
        6, records::Formatted_Text("(a,f8.5)", {" => Warning! Imaginary N_nu" + std::string(tag) + "!" +
                                                    std::string(after) + " ->",
                                                static_cast<float>(b)}));
  if (whole && !(integer && real)) {
    whole = false;
    value = vdl::Trimmed(records::Formatted_Text("(f9.5)", {static_cast<float>(a)}), vdl::Trim::Both);
    if (!real)
      value += (b < 0 ? " - " : " + ") +
               vdl::Trimmed(records::Formatted_Text("(f9.5)", {static_cast<float>(std::fabs(b))}),
                            vdl::Trim::Both) +
               "i";
  }
  return static_cast<int32_t>(std::lround(a));
}

// Stops the run on a share of an irrep that is not whole.
bool Not_Whole(Run& run, int32_t s, std::size_t nu, std::string_view what, std::string_view value) {
  return Fatal(run, " => Site " + std::to_string(s + 1) + ": " + std::string(what) + " holds Irep_k(" +
                        std::to_string(nu + 1) + ") " + std::string(value) +
                        " times, which is no whole number: these irreps do not reduce it (irreps of another"
                        " group or k?), and the site's basis functions are not written");
}

std::string Terms(const std::vector<int32_t>& counts) {
  std::string t;
  for (std::size_t nu = 0; nu < counts.size(); ++nu)
    if (counts[nu] != 0)
      t += records::Formatted_Text("(a,i2,a,i2,a)",
                                   {" +", counts[nu], " Irep_k(", static_cast<int32_t>(nu + 1), ")"});
  if (t.size() >= 2) t[1] = ' ';
  return std::string(vdl::Used(t));
}

}  // namespace

bool Decompose_Representation(Run& run, int32_t s) {
  const int u = Listing_Unit;
  const std::size_t n = run.ops.size(), nr = run.irreps.size();
  const Site_Representation& rep = run.rep;
  Decomposition& dec = run.dec;
  dec.n_gamma.assign(nr, 0);
  dec.n_perm.assign(nr, 0);
  dec.n_exchange.assign(nr, 0);
  auto chi_nu = [&](std::size_t nu, std::size_t g) {
    return Cd(run.irreps[nu].char_re[g], run.irreps[nu].char_im[g]);
  };
  // A physically irreducible representation read from a database block may
  // join a complex irrep with its conjugate (or a quaternionic one with
  // itself): the overlap is divided by its own norm, 2 or 4 for those. Over
  // the operators alone the norm is exact when k is equivalent to -k (a
  // translation then multiplies a character by +1 or -1), and for the parts
  // at k of the representations elsewhere (a translation multiplies them by
  // exp(2pi.i.k.t)), where the part at k of a complex or quaternionic one
  // holds two small irreps.
  const bool physical = (run.opt.full_group_irreps || run.opt.extended_little_group) &&
                        (run.opt.k_equiv_minus_k || run.opt.parts_at_k);
  for (std::size_t nu = 0; nu < nr; ++nu) {
    Cd sg = 0, sp = 0;
    double norm = 0;
    for (std::size_t g = 0; g < n; ++g) {
      const Cd perm(rep.char_perm_re[g], rep.char_perm_im[g]);
      sg += static_cast<double>(rep.char_vec[g]) * perm * std::conj(chi_nu(nu, g));
      sp += perm * std::conj(chi_nu(nu, g));
      norm += std::norm(chi_nu(nu, g));
    }
    const std::size_t nu_norm = physical && n > 0
                                    ? static_cast<std::size_t>(std::max(1L, std::lround(norm / double(n))))
                                    : 1;
    bool whole = true;
    std::string value;
    dec.n_gamma[nu] = Multiplicity(sg, n * nu_norm, "", whole, value);
    const bool gamma_whole = whole;
    dec.n_perm[nu] = Multiplicity(sp, n * nu_norm, "(Perm)", whole, value);
    // A representation holds each irrep a whole number of times: a share
    // that is not whole means irreps that do not reduce it (irreps of
    // another group or k, or a block not of irreducible representations),
    // and nothing is written from them.
    if (!whole)
      return Not_Whole(run, s, nu,
                       gamma_whole             ? "the permutation representation"
                       : run.opt.polar_vectors ? "the mechanical representation"
                                               : "the magnetic representation",
                       value);
  }
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, " => Decomposition of the Magnetic/Mechanic representation:");
  (void)records::Write_Record(u, "");
  const bool lo = run.opt.long_output;
  if (lo) {
    (void)records::Write_Record(u, " -> Characters of GAMMA and IRreps:");
    (void)records::Write_Record(u, "");
    std::string heads;
    for (std::size_t g = 0; g < n; ++g)
      heads += records::Formatted_Text("(a,i2,a)", {"    G(", static_cast<int32_t>(g + 1), ")"});
    (void)records::Write_Record(u, "  GAMMA   " + heads);
    std::string values(10, ' ');
    for (std::size_t g = 0; g < n; ++g)
      values += " " + detail::Fixed_Or_Wider(rep.char_vec[g] * rep.char_perm_re[g], 4, 1) +
                detail::Fixed_Or_Wider(rep.char_vec[g] * rep.char_perm_im[g], 4, 1);
    (void)records::Write_Record(u, values);
    for (std::size_t nu = 0; nu < nr; ++nu) {
      (void)records::Write_Record(u, "");
      (void)records::Write_Record(
          u, records::Formatted_Text("(a,i2,a)", {"Irep_k(", static_cast<int32_t>(nu + 1), ")"}) + heads);
      std::string v(10, ' ');
      for (std::size_t g = 0; g < n; ++g)
        v += " " + detail::Fixed_Or_Wider(run.irreps[nu].char_re[g], 4, 1) +
             detail::Fixed_Or_Wider(run.irreps[nu].char_im[g], 4, 1);
      (void)records::Write_Record(u, v);
    }
  }
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(
      u, std::string(run.opt.polar_vectors ? " -> GAMMA(Mechanic):" : " -> GAMMA(Magnetic):") +
             Terms(dec.n_gamma));
  (void)records::Write_Record(u, "  ");
  (void)records::Write_Record(u, std::string(80, '-'));
  if (!lo) return true;
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, " => Decomposition of the Permutational Representation:");
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, " -> GAMMA(Permutation):" + Terms(dec.n_perm));
  if (run.opt.polar_vectors) {
    (void)records::Write_Record(u, "  ");
    (void)records::Write_Record(u, std::string(80, '-'));
    return true;
  }
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, " => Exchange multiplets: ");
  bool any = false;
  for (std::size_t mu = 0; mu < nr; ++mu) {
    if (dec.n_perm[mu] == 0) continue;
    for (std::size_t nu = 0; nu < nr; ++nu) {
      Cd x = 0;
      for (std::size_t g = 0; g < n; ++g)
        x += chi_nu(mu, g) * static_cast<double>(rep.char_vec[g]) * std::conj(chi_nu(nu, g));
      bool whole = true;
      std::string value;
      dec.n_exchange[nu] = Multiplicity(x, n, "", whole, value, " (In exchange Multiplets)");
      if (!whole)
        return Not_Whole(run, s, nu,
                         "the exchange multiplet of Irep_k(" + std::to_string(mu + 1) + ") x Axial", value);
    }
    const std::string t = Terms(dec.n_exchange);
    if (!t.empty()) {
      (void)records::Write_Record(u, "");
      (void)records::Write_Record(
          u, records::Formatted_Text(
                 "(a,i2,a)", {"    Representation Irep_k(", static_cast<int32_t>(mu + 1), ") x Axial:"}) +
                 t);
      any = true;
    }
  }
  if (!any)
    (void)records::Write_Record(u, "    No mixing of representations allowed for isotropic exchange   ");
  (void)records::Write_Record(u, "  ");
  (void)records::Write_Record(u, std::string(80, '-'));
  return true;
}

}  // namespace modalis::analysis
