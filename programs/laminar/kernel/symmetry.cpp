// Evaluation of the diffraction point group from random reciprocal points
// and their symmetry images, and the check of a given group.
#include <algorithm>
#include <cmath>
#include <vector>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"
#include "vdl/threads/pool.hpp"

namespace laminar::kernel {
namespace {

struct Hk {
  int32_t h, k;
};

int32_t Draw_Index(int32_t bound, int32_t& seed) {
  return static_cast<int32_t>((bound + 1) * Uniform_Random(seed));
}

// With beyond_plane set, draws are repeated until l is clear of the plane l = 0. This ends only if
// l_bound exceeds 0.01, which Refuse_Flat_Sampling checks beforehand.
double Draw_L(bool beyond_plane, int32_t& seed) {
  double l = setup.l_bound * Uniform_Random(seed);
  while (beyond_plane && !(std::fabs(l) > 0.01)) l = setup.l_bound * Uniform_Random(seed);
  return l;
}

bool Inside_Cone(int32_t h, int32_t k, double l) {
  const double sine = diffraction.lambda / 2.0 * std::sqrt(Reciprocal_Length2(h, k, l));
  // Beyond the limiting sphere sine exceeds 1 and asin returns NaN. The comparison is then false,
  // so such points are rejected without a test of their own.
  return 2.0 * std::asin(sine) <= setup.max_angle;
}

// The angle must match to one part in a million, far closer than the margin TST_MIR allows when it
// picks its image formula.
bool Right_Angle() { return std::fabs(layer.cell_gamma - constants.pi / 2.0) < 1.0e-6 * constants.pi / 2.0; }
bool Hexagonal_Angle() {
  return std::fabs(layer.cell_gamma - 2.0 * constants.pi / 3.0) < 1.0e-6 * 2.0 * constants.pi / 3.0;
}
bool Equal_Edges() {
  // The factor is half of 1e-6 because it multiplies a + b, so the edges may differ by a millionth
  // of their mean. Edges 5 and 5.000004 still count as equal.
  return std::fabs(layer.cell_a - layer.cell_b) <= 5.0e-7 * (layer.cell_a + layer.cell_b);
}

// Tests with |l| > 0.01 cannot draw a point when l_bound does not reach it.
bool Refuse_Flat_Sampling(const char* test, bool& ok) {
  // True means the test was refused, in which case ok has been set to false and the reason
  // printed.
  if (setup.l_bound > 0.01) return false;
  records::Write_Formatted(6, "(1X,A,A,A)",
                           {"ERROR in ", test, ": the layer repeat is too short to sample l beyond 0.01"});
  ok = false;
  return true;
}

// A trial: a point's images (m of them) at l, and their intensities.
struct Trial {
  std::array<Hk, 4> images{};
  int32_t m = 0;
  double l = 0.0;
  std::array<double, 4> I{};
};

// Trials per chunk when their intensities are worked out on the threads.
constexpr int32_t Trials_Per_Chunk = 8;

// Whether the trial's images agree within the tolerance; the largest
// deviation is kept.
bool Images_Agree(const Trial& tr) {
  const int32_t m = tr.m;
  double t = 0.0;
  for (int32_t i = 0; i < m; ++i) t += tr.I[i];
  t /= m;
  double D = 0.0;
  std::array<double, 4> d{};
  for (int32_t i = 0; i < m; ++i) {
    d[i] = std::fabs(t - tr.I[i]);
    D += d[i];
  }
  D /= m;
  // Weak points, with a mean below the threshold, are judged by an absolute allowance and leave
  // max_deviation alone, since a ratio to a tiny mean says little. Others are judged relative to
  // the mean.
  double allowance = setup.threshold_intensity;
  if (!(setup.threshold_intensity > t)) {
    allowance = diffraction.tolerance * t;
    // What is kept is the mean deviation over the mean intensity: 98 and 102 have mean 100 and
    // deviations of 2, which gives 0.02.
    setup.max_deviation = std::fmax(setup.max_deviation, D / t);
  }
  bool all = true;
  for (int32_t i = 0; i < m; ++i)
    if (!(d[i] < allowance)) all = false;
  return all;
}

// The common trial scheme: draw(seed) gives a point and its images. The
// points are drawn in order and their intensities worked out on the
// threads, the point routines' messages held back; when one fails or says
// something, the trials are made again in order from the seed as it was,
// which says why.
template <typename Draw>
bool Run_Trials(const char* test, int32_t& seed, bool& ok, Draw draw) {
  // Without trials nothing is shown, so the element counts as not found; ok stays as it was.
  if (setup.n_trials < 1) return false;
  const int32_t seed_before = seed;
  std::vector<Trial> trials(static_cast<std::size_t>(setup.n_trials));
  // Drawing happens on the calling thread before any intensity is computed, so the sequence of
  // random numbers does not depend on how the chunks are scheduled. Only the first image is tested
  // against the cone.
  for (Trial& tr : trials) do {
      tr.m = draw(seed, tr.images, tr.l);
    } while (!Inside_Cone(tr.images[0].h, tr.images[0].k, tr.l));
  const int32_t chunks = vdl::threads::Chunk_Count(setup.n_trials, Trials_Per_Chunk);
  // One char per chunk lets threads write their own entries at the same time. A vector<bool> packs
  // several flags into a byte, and neighbouring writes would race.
  std::vector<char> failed(static_cast<std::size_t>(chunks), 0);
  vdl::threads::For_Chunks(chunks, [&](int32_t c) {
    // The message flags are saved and restored around the chunk, so whatever the thread had set
    // before is unchanged afterwards.
    const bool held = hold_point_messages, said = point_messages_held;
    hold_point_messages = true;
    point_messages_held = false;
    const auto range = vdl::threads::Chunk_Of(c, setup.n_trials, Trials_Per_Chunk);
    bool fine = true;
    for (int32_t t = range.first; fine && t < range.last; ++t) {
      Trial& tr = trials[static_cast<std::size_t>(t)];
      for (int32_t i = 0; fine && i < tr.m; ++i) {
        bool point_ok = true;
        tr.I[i] = PNTINT(tr.images[i].h, tr.images[i].k, tr.l, point_ok);
        // A message counts as a failure even when the point itself succeeded, because the message
        // was held back and has to be produced by the second run.
        fine = point_ok && !point_messages_held;
      }
    }
    failed[static_cast<std::size_t>(c)] = fine ? 0 : 1;
    hold_point_messages = held;
    point_messages_held = said;
  });
  bool all = true;
  if (std::find(failed.begin(), failed.end(), 1) == failed.end()) {
    ok = true;
    // Images_Agree stands before && so that it runs for every trial. The other way round, the
    // first disagreement would stop max_deviation from being updated.
    for (const Trial& tr : trials) all = Images_Agree(tr) && all;
    return all;
  }
  // Restoring the seed makes the second run draw the same points, this time in order and with
  // messages let through. It stops at the first failing point; if there were only messages, it
  // ends with a normal verdict.
  seed = seed_before;
  for (int32_t trial = 0; trial < setup.n_trials; ++trial) {
    Trial tr;
    do {
      tr.m = draw(seed, tr.images, tr.l);
    } while (!Inside_Cone(tr.images[0].h, tr.images[0].k, tr.l));
    for (int32_t i = 0; i < tr.m; ++i) {
      tr.I[i] = PNTINT(tr.images[i].h, tr.images[i].k, tr.l, ok);
      if (!ok) {
        records::Write_Formatted(6, "(A,A)", {" => ERROR in intensity calculation in ", test});
        records::Write_Formatted(6, "(A,I3,A,I3,A,F7.2)",
                                 {"   at h,k,l = ", tr.images[i].h, ",", tr.images[i].k, ",", tr.l});
        return false;
      }
    }
    all = Images_Agree(tr) && all;
  }
  return all;
}

void Say(const std::string& text) { records::Write_Formatted(6, "(1X,A)", {text}); }

// Drops the blank padding of a symbol; one without a blank is returned whole.
std::string Cut(const std::string& symbol) { return symbol.substr(0, symbol.find(' ')); }

void Tolerance_Line(const char* lead, double e) {
  const std::string text = std::string(lead) + "with a tolerance ";
  // The three ranges differ in format: 0.02 prints as one part in 50, 0.25 as one part in 4.0, and
  // 0 falls to the last branch, which avoids dividing by it.
  if (e > 1.0e-6 && e <= 0.1)
    records::Write_Formatted(6, "(1X,A,A,I6)",
                             {text, "of one part in ", static_cast<int32_t>(std::lround(1.0 / e))});
  else if (e > 0.1)
    records::Write_Formatted(6, "(1X,A,A,F4.1)", {text, "of one part in ", 1.0 / e});
  else
    records::Write_Formatted(6, "(1X,A,A)", {text, "better than one part in a million."});
}

}  // namespace

std::string Point_Group_Symbol(int32_t code) {
  static const std::array<const char*, 12> symbols = {"UNKNOWN", "-1",  "2/M(1)", "2/M(2)", "MMM",   "-3",
                                                      "-3M",     "4/M", "4/MMM",  "6/M",    "6/MMM", "AXIAL"};
  // The code -1 stands for an unknown group. Codes 1 to 11 index the table directly, and others, 0
  // included, give an empty string.
  if (code == -1) return symbols[0];
  if (code < 1 || code > 11) return "";
  return symbols[code];
}

// Tests an n-fold axis along l by comparing points turned about it at the same l. An unsupported n
// returns false without touching ok.
bool TST_ROT(int32_t n, int32_t& seed, bool& ok) {
  if (n != 2 && n != 3 && n != 4) return false;
  // The threefold test may draw l near 0 and needs no such check. For twofold and fourfold, (-h,
  // -k) at l = 0 is the Friedel mate of (h, k) and would agree even without an axis.
  if (n != 3 && setup.n_trials >= 1 && Refuse_Flat_Sampling("TST_ROT", ok)) return false;
  return Run_Trials("TST_ROT", seed, ok, [n](int32_t& s, std::array<Hk, 4>& im, double& l) {
    int32_t h = 0, k = 0;
    do {
      h = Draw_Index(setup.h_bound, s);
      k = Draw_Index(setup.k_bound, s);
    } while (h == 0 && k == 0);
    l = Draw_L(n != 3, s);
    im[0] = {h, k};
    if (n == 3) {
      // Threefold images on hexagonal axes: (1, 0) goes to (-1, 1) and (0, -1), and the three
      // indices add up to zero.
      im[1] = {-h - k, h};
      im[2] = {k, -h - k};
      return 3;
    }
    im[1] = {-h, -k};
    if (n == 2) return 2;
    // The quarter turns: (1, 2) has the images (-2, 1) and (2, -1) beside the half turn (-1, -2).
    im[2] = {-k, h};
    im[3] = {k, -h};
    return 4;
  });
}

bool TST_MIR(int32_t m, int32_t& seed, bool& ok) {
  if (m < 1 || m > 3) return false;
  // The margins are 0.045 degrees around 90 and 0.06 around 120. At other angles the first two
  // mirrors have no image formula here and are refused; the diagonal one only swaps h and k and
  // takes any angle.
  const bool right = std::fabs(layer.cell_gamma - constants.pi / 2.0) < 2.5e-4 * constants.pi;
  const bool hexagonal = std::fabs(layer.cell_gamma - 2.0 * constants.pi / 3.0) <
                         5.0e-4 * 2.0 * constants.pi / 3.0;
  if (m != 3 && !right && !hexagonal) return false;
  if (setup.n_trials >= 1 && Refuse_Flat_Sampling("TST_MIR", ok)) return false;
  return Run_Trials("TST_MIR", seed, ok, [m, right](int32_t& s, std::array<Hk, 4>& im, double& l) {
    int32_t h = 0, k = 0;
    if (m == 1) {
      h = Draw_Index(setup.h_bound, s);
      do k = Draw_Index(setup.k_bound, s);
      while (k == 0);
    } else {
      k = Draw_Index(setup.k_bound, s);
      do h = Draw_Index(setup.h_bound, s);
      while (m == 2 ? h == 0 : h == k);
    }
    l = Draw_L(true, s);
    im[0] = {h, k};
    if (m == 1)
      im[1] = right ? Hk{h, -k} : Hk{h + k, -k};
    else if (m == 2)
      im[1] = right ? Hk{-h, k} : Hk{-h, h + k};
    else
      im[1] = {k, h};
    return 2;
  });
}

// Finds the group by testing rotations first and mirrors second, then combining the answers into a
// code from 1 to 10. On an error it returns 0 and leaves the point group symbol alone. Tests that
// decline their case do not write ok, so it must be true on entry.
int32_t GET_SYM(bool& ok) {
  setup.max_deviation = 0.0;
  // A fixed seed makes each evaluation use the same points. It is passed on from test to test, so
  // changing their order changes the points drawn.
  int32_t seed = -1;
  auto fail_rot = [&](int32_t n) {
    Say("ERROR in GET_SYM: error returned by TST_ROT");
    records::Write_Formatted(6, "(1X,A,I2,A)", {"      while testing for ", n, "-fold axis."});
    return 0;
  };
  const bool two = TST_ROT(2, seed, ok);
  if (!ok) return fail_rot(2);
  if (!two) setup.max_deviation = 0.0;
  int32_t code = 1;
  // In an oblique cell only a twofold axis is possible here, so the mirror tests are skipped and
  // the mirror flags keep their earlier values.
  if (!Right_Angle() && !Hexagonal_Angle()) {
    code = two ? 2 : 1;
    diffraction.point_group = Point_Group_Symbol(code);
    return code;
  }
  // A test that does not find its element leaves max_deviation as before it.
  auto keep = [&](bool found, double before) {
    if (!found) setup.max_deviation = before;
    return found;
  };
  bool three = false, four = false;
  if (Equal_Edges()) {
    if (Hexagonal_Angle()) {
      // The value is read before the call, since the test itself may raise max_deviation.
      const double before = setup.max_deviation;
      three = keep(TST_ROT(3, seed, ok), before);
      if (!ok) return fail_rot(3);
    }
    // A fourfold axis contains the twofold one, so without the latter there is nothing to test.
    if (two && Right_Angle() && !three) {
      const double before = setup.max_deviation;
      four = keep(TST_ROT(4, seed, ok), before);
      if (!ok) return fail_rot(4);
    }
  }
  const bool six = two && three;
  const std::array<const char*, 3> planes = {"   while testing for mirror about the a - c plane",
                                             "   while testing for mirror about the b - c plane", nullptr};
  std::array<bool*, 3> flags = {&setup.mirror_ac, &setup.mirror_bc, &setup.mirror_diag};
  for (int32_t m = 1; m <= 3; ++m) {
    const double before = setup.max_deviation;
    *flags[m - 1] = keep(TST_MIR(m, seed, ok), before);
    if (!ok) {
      Say("ERROR in GET_SYM: error returned by TST_MIR");
      if (planes[m - 1] != nullptr) Say(planes[m - 1]);
      return 0;
    }
  }
  const bool mirrors = setup.mirror_ac || setup.mirror_diag;
  // One of the two axial mirrors without the other rules out the higher groups, so this comes
  // before the rotation cases. After it, the highest axis decides: a fourfold axis with mirrors
  // gives 8, "4/MMM".
  if (setup.mirror_ac != setup.mirror_bc)
    code = two ? 2 : 3;
  else if (six)
    code = mirrors ? 10 : 9;
  else if (four)
    code = mirrors ? 8 : 7;
  else if (three)
    code = mirrors ? 6 : 5;
  else if (two)
    code = mirrors && Right_Angle() ? 4 : 2;
  diffraction.point_group = Point_Group_Symbol(code);
  return code;
}

// Takes the group given by the user. If the cell's shape contradicts it, GET_SYM finds another and
// the function is done; otherwise the group's elements are run to measure how closely the data
// follow it.
void CHK_SYM(bool& ok) {
  const int32_t g = diffraction.point_group_no;
  const std::string symbol = Cut(diffraction.point_group);
  bool consistent = true;
  if (g >= 5 && !Equal_Edges()) {
    records::Write_Formatted(
        6, "(1X,A,F7.3,A,F7.3,A)",
        {"The cell a and b dimensions, ", layer.cell_a, " Angstroms by ", layer.cell_b, " Angstroms,"});
    Say("   are inconsistent with point group symmetry '" + symbol + "'");
    consistent = false;
  }
  if (consistent) {
    // Group 4 and the tetragonal 7 and 8 need a right angle, the trigonal and hexagonal 5, 6, 9
    // and 10 an angle of 120 degrees.
    const bool need_right = g == 4 || g == 7 || g == 8;
    const bool need_hex = g == 5 || g == 6 || g == 9 || g == 10;
    if ((need_right && !Right_Angle()) || (need_hex && !Hexagonal_Angle())) {
      records::Write_Formatted(6, "(1X,A,F7.3,A)",
                               {"The cell angle of", layer.cell_gamma * constants.rad2deg, " degrees,"});
      Say(" is inconsistent with point group symmetry '" + symbol + "'");
      consistent = false;
    }
  }
  if (!consistent) {
    Say("Re-evaluating diffraction symmetry");
    diffraction.point_group_no = GET_SYM(ok);
    if (!ok) {
      Say("ERROR in CHK_SYM");
      return;
    }
    Say("Diffraction point symmetry is found to be '" + Cut(diffraction.point_group) + "'");
    Tolerance_Line(" ", diffraction.tolerance);
    return;
  }
  int32_t seed = -1;
  setup.max_deviation = 0.0;
  bool failed = false;
  // The verdict of a rotation is not stored; its effect is on max_deviation, printed at the end as
  // the tolerance. After one error the remaining tests are skipped and their flags left as they
  // are.
  auto rot = [&](int32_t n) {
    if (!failed) TST_ROT(n, seed, ok);
    failed = failed || !ok;
  };
  auto mir = [&](int32_t m, bool& flag) {
    if (!failed) flag = TST_MIR(m, seed, ok);
    failed = failed || !ok;
  };
  switch (g) {
    case 2: rot(2); break;
    case 3:
      mir(1, setup.mirror_ac);
      mir(2, setup.mirror_bc);
      break;
    case 4:
      rot(2);
      mir(1, setup.mirror_ac);
      mir(2, setup.mirror_bc);
      break;
    case 5:
    case 6:
      rot(3);
      mir(1, setup.mirror_ac);
      mir(3, setup.mirror_diag);
      break;
    case 7: rot(4); break;
    case 8:
      rot(4);
      mir(1, setup.mirror_ac);
      // Either mirror is enough for this group, as in GET_SYM, so the diagonal one is tried only
      // when the first is not found.
      if (!setup.mirror_ac) mir(3, setup.mirror_diag);
      break;
    case 9:
      rot(2);
      rot(3);
      break;
    case 10:
      rot(2);
      rot(3);
      mir(1, setup.mirror_ac);
      if (!setup.mirror_ac) mir(3, setup.mirror_diag);
      break;
    default: break;
  }
  if (failed) {
    Say("ERROR in CHK_SYM");
    return;
  }
  // Other codes have no test above and end without a message. Group 1 has none either, but is
  // reported with a deviation of 0.
  if (g < 1 || g > 10) return;
  Say("=> The diffraction data fits the point group symmetry '" + symbol + "'");
  Tolerance_Line("  ", setup.max_deviation);
}

}  // namespace laminar::kernel
