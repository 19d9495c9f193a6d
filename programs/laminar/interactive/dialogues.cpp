// The point and interval dialogues.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "laminar/interactive/interactive.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/values.hpp"

namespace laminar::interactive {
namespace {

using kernel::constants;
using kernel::diffraction;
using kernel::layer;
using kernel::stacking;
using records::Target;

void Line(int unit, const std::string& text) { records::Write_Formatted(unit, "(A)", {text}); }

// One reply line, as a Windows editor may save an answers file (a
// byte-order mark can only be the first reply's); false at the end of the
// input.
bool Reply(std::istream& in, std::string& line) {
  // Prompts may still be buffered; they are flushed before the read blocks, so that the user sees
  // the question.
  records::Flush_All();
  if (!std::getline(in, line)) return false;
  line = vdl::strings::Free_Format_Line(line, true);
  return true;
}

// The values of a reply read wholly ("1,5" is no 1 and 5, a word no 0):
// false, said, when they are not, and the question is asked again.
bool Reply_Values(int unit, const std::string& reply, std::initializer_list<Target> targets) {
  const std::string why = vdl::strings::Text_Values_Refusal(reply, targets, "the answer");
  if (why.empty()) return true;
  Line(unit, " => " + why);
  return false;
}

double Q_Of(int32_t h, int32_t k, double l) { return kernel::Reciprocal_Length2(h, k, l); }

}  // namespace

// Asks for points until the answer is not y or the input ends. The end of the input leaves ok as
// it is; a negative 1/d**2 or a failing kernel step clears it and ends the dialogue at once.
void POINT(bool& ok, std::istream& in, int unit) {
  const double lambda = diffraction.lambda;
  for (;;) {
    Line(unit, " ");
    int32_t h = 0, k = 0;
    double l = 0.0, Q = 0.0;
    for (;;) {
      Line(unit, " Enter h, k, l : ");
      std::string reply;
      if (!Reply(in, reply)) return;
      if (!Reply_Values(unit, reply, {Target(h), Target(k), Target(l)})) continue;
      Q = Q_Of(h, k, l);
      if (Q < 0.0) {
        records::Write_Formatted(unit, "(1X,A,G12.5)", {"ERROR: In POINT(), 1/d**2 = ", Q});
        ok = false;
        return;
      }
      // sin(theta) = lambda / 2 * sqrt(Q) cannot exceed 1, so Q may reach 4 / lambda**2: for
      // lambda = 1.54 that is about 1.687, a spacing d of 0.77.
      if (Q > 4.0 / (lambda * lambda)) {
        records::Write_Formatted(unit, "(1X,I3,I3,G12.5,A)",
                                 {h, k, l, " exceeds 180 degree scattering angle!"});
        Line(unit, " Re-enter. . . ");
        continue;
      }
      if (h == 0 && k == 0 && diffraction.radiation_type == kernel::ELECTRON && Q <= 0.0001) {
        Line(unit, " Cannot integrate across the origin for electron radiation");
        Line(unit, " Re-enter. . .");
        continue;
      }
      break;
    }
    kernel::Prepare_Row(h, k);
    kernel::Per_Layer<kernel::Complex> F{};
    kernel::Get_Layer_Form_Factors(F.data(), Q, l);
    double I = 0.0;
    kernel::Per_Layer<kernel::Complex> psi{};
    if (stacking.recursive) {
      I = kernel::INTENS(F.data(), h, k, l, ok);
      if (!ok) return;
      // INTENS has returned the intensity alone; the phases and the matrix are set up again here
      // to solve for the wavefunctions that are printed below.
      kernel::Set_Transition_Phases(h, k);
      kernel::Get_Stack_Matrix(h, k, l);
      if (stacking.infinite_stack) {
        kernel::Per_Layer<kernel::Complex> minus_f{};
        for (int32_t i = 0; i < layer.n_layers; ++i) minus_f[i] = -F[i];
        // psi goes into GET_S holding -F, the right-hand side, and is printed afterwards as the
        // solution. For a finite stack GET_S2 receives it zeroed instead.
        psi = minus_f;
        ok = kernel::GET_S(F.data(), psi.data(), h, k, l);
      } else {
        ok = kernel::GET_S2(F.data(), psi.data(), h, k, l);
      }
      if (!ok) return;
    } else {
      I = kernel::INTEN2(F.data(), h, k, l, ok);
    }
    // At the 180 degree limit rounding can push the argument just above 1, where asin gives NaN;
    // the bound prevents that.
    const double theta = std::asin(std::min(1.0, lambda / 2.0 * std::sqrt(Q)));
    if (diffraction.radiation_type == kernel::X_RAY) {
      // The polarisation factor for X-rays, (1 + cos(2theta)**2) / 2: 1 at theta = 0 and 0.5 at
      // theta = 45 degrees. Neutrons and electrons take none.
      const double c2 = std::cos(2.0 * theta);
      I *= 0.5 * (1.0 + c2 * c2);
    }
    records::Write_Formatted(unit, "(1X,A,G12.5,A)",
                             {"2theta = ", 2.0 * theta * constants.rad2deg, " degrees"});
    if (Q > 0.0) records::Write_Formatted(unit, "(1X,A,G12.5)", {"d = ", 1.0 / std::sqrt(Q)});
    if (Q >= 0.0) records::Write_Formatted(unit, "(1X,A,G12.5)", {"1/d = ", std::sqrt(Q)});
    Line(unit, " ");
    Line(unit, " Layer scattering factors");
    for (int32_t i = 0; i < layer.n_layers; ++i)
      records::Write_Formatted(unit, "(1X,A,I2,A,G14.7,A,G14.7,A)",
                               {"f(", i + 1, ") = (", F[i].real(), ",", F[i].imag(), ")"});
    Line(unit, " ");
    if (stacking.recursive) {
      Line(unit, " Average scattered wavefunctions");
      for (int32_t i = 0; i < layer.n_layers; ++i)
        records::Write_Formatted(unit, "(1X,A,I2,A,G14.7,A,G14.7,A)",
                                 {"psi(", i + 1, ") = (", psi[i].real(), ",", psi[i].imag(), ")"});
    } else {
      // An explicit sequence has one wavefunction for the whole crystal, read from the kernel's
      // shared work state; psi stays zero in this case.
      const kernel::Complex w = kernel::work.seq_wavefunction;
      records::Write_Formatted(unit, "(1X,A,A,G14.7,A,G14.7,A)",
                               {"Crystal wavefunction", " psi = (", w.real(), ",", w.imag(), ")"});
    }
    Line(unit, " ");
    records::Write_Formatted(unit, "(1X,A,I3,I3,G12.5,A,G14.7)", {"Intensity at ", h, k, l, " = ", I});
    Line(unit, "Another point? (y/n)");
    std::string answer;
    if (!Reply(in, answer) || answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) return;
  }
}

// False means that the input ended before an interval was accepted. A failing integrator returns
// true with ok cleared and prints no sum, so the caller has to test both.
bool Integrate_Interval(kernel::Integrator integrator, bool& ok, std::istream& in, int unit) {
  const double lambda = diffraction.lambda;
  const double Qmax = (2.0 / lambda) * (2.0 / lambda);
  int32_t h = 0, k = 0;
  double l0 = 0.0, l1 = 0.0;
  for (;;) {
    Line(unit, " Enter h, k, l0, l1: ");
    std::string reply;
    if (!Reply(in, reply)) return false;
    if (!Reply_Values(unit, reply, {Target(h), Target(k), Target(l0), Target(l1)})) continue;
    if (l1 == l0) {
      Line(unit, " Illegal input: l1 equals l0");
      continue;
    }
    // The product is zero or negative when the interval touches or crosses l = 0: -1 to 2 gives -2
    // and is refused, 0.5 to 2 gives 1 and passes.
    if (h == 0 && k == 0 && diffraction.radiation_type == kernel::ELECTRON && l0 * l1 <= 0.0) {
      Line(unit, " Cannot integrate across the origin for electron radiation");
      Line(unit, " Re-enter. . . ");
      continue;
    }
    bool beyond = false;
    // Testing the two ends is enough, because Q grows with l squared and so is largest at one of
    // them.
    for (const double l : {l0, l1})
      if (Q_Of(h, k, l) > Qmax) {
        records::Write_Formatted(unit, "(1X,I3,I3,G12.5,A)",
                                 {h, k, l, " exceeds 180 degree scattering angle!"});
        beyond = true;
      }
    if (!beyond) break;
  }
  if (l0 > l1) std::swap(l0, l1);
  struct Piece {
    int32_t h, k;
    double la, lb;
  };
  std::vector<Piece> pieces;
  // Parts with negative l are replaced by their inverse (-h, -k, -l), so that l and theta both
  // rise along each piece. For h = 1, k = 0 and l from -1 to 2 the pieces are (-1, 0) from 0 to 1
  // and (1, 0) from 0 to 2.
  if (l1 <= 0.0) {
    pieces.push_back({-h, -k, -l1, -l0});
  } else if (l0 < 0.0) {
    pieces.push_back({-h, -k, 0.0, -l0});
    pieces.push_back({h, k, 0.0, l1});
  } else {
    pieces.push_back({h, k, l0, l1});
  }
  const double delta = 0.001 * constants.deg2rad;
  double sum = 0.0;
  for (const Piece& p : pieces) {
    kernel::Prepare_Row(p.h, p.k);
    const auto theta_of = [&](double l) {
      return std::asin(std::min(1.0, lambda / 2.0 * std::sqrt(Q_Of(p.h, p.k, l))));
    };
    const double ta = theta_of(p.la), tb = theta_of(p.lb);
    // Rounding may give one step too many: a span of 2.7 steps becomes 3.7, then 4. The fourth
    // starts past tb, so w is negative, ti + w falls back on tb and the step adds nothing beyond
    // rounding.
    const auto n = static_cast<int64_t>(std::round((tb - 1.0e-14 - ta) / delta + 1.0));
    const double S = Q_Of(p.h, p.k, 0.0);
    double l_prev = p.la;
    for (int64_t i = 0; i < n; ++i) {
      const double ti = ta + static_cast<double>(i) * delta;
      const double w = std::min(delta, tb - ti);
      const double s = std::sin(ti + w);
      // Inverts theta_of: Qmax * s**2 is Q, and Q = S + c0 * l**2 gives l. The bounds keep
      // rounding from producing the root of a negative number or a value past the end of the
      // piece.
      const double l_next = std::min(p.lb, std::sqrt(std::max(0.0, (Qmax * s * s - S) / constants.c0)));
      double v = l_next > l_prev ? integrator(p.h, p.k, l_prev, l_next, ok) : 0.0;
      if (!ok) return true;
      if (diffraction.radiation_type == kernel::X_RAY) {
        // 2 * ti + w is twice the angle at the middle of the step, so the polarisation factor is
        // taken there and applied to the whole step.
        const double c = std::cos(2.0 * ti + w);
        v *= 0.5 * (1.0 + c * c);
      }
      sum += v;
      l_prev = std::max(l_prev, l_next);
    }
  }
  records::Write_Formatted(unit, "(1X,A,G15.8)", {"Integrated intensity = ", sum});
  return true;
}

void Run_Interval_Integration(bool& ok, std::istream& in, int unit) {
  int32_t reply = 1;
  for (;;) {
    std::string line;
    for (;;) {
      Line(unit, " ");
      Line(unit, " INTEGRATING INTENSITY IN AN INTERVAL ALONG l. . .");
      Line(unit, " Enter 1 for adaptive quadrature.");
      if (!Reply(in, line)) return;
      if (records::Read_List(line, {Target(reply)}) == records::Ok) break;
    }
    // Any number other than 1 selects GLQ16. The loop ends when the input does or when the
    // integration has failed.
    if (!Integrate_Interval(reply == 1 ? kernel::AGLQ16 : kernel::GLQ16, ok, in, unit) || !ok) return;
    // Reset so that the choice of method is not carried over into the answer to the next question.
    reply = 1;
    for (;;) {
      Line(unit, " Enter 1 to integrate another interval.");
      if (!Reply(in, line)) return;
      if (records::Read_List(line, {Target(reply)}) == records::Ok) break;
    }
    if (reply != 1) return;
  }
}

}  // namespace laminar::interactive
