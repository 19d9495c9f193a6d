/*
 * Draws random configurations for each intensity phase, scores them against the observed
 * intensities and keeps the best in a ranked list. Run_MonteCarlo_Search loops over the phases: it
 * draws, scores by Score_Configuration and stores, then restores the best solution and scores it
 * again on all reflections. The score works on the model in place, using Kind_F2 to choose the
 * structure-factor kernel by phase kind. Reflection slots are shared by the phases and filled from
 * the top down, so slot ranges depend on the phases before. The configuration file is written
 * after the last phase.
 */
#include "qd/global_search/monte_carlo.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/cycles/computed_values.hpp"
#include "qd/global_search/anneal_seed.hpp"
#include "qd/global_search/monte_carlo_files.hpp"
#include "qd/global_search/solutions.hpp"
#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/rigid_body/rigid_body.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"
#include "vdl/common/text.hpp"

namespace qd::global_search {

namespace {

using records::Item;

// Cost given to the ranks of an empty list; an ordinary percentage lies far below it, so the first
// scores find a free rank.
constexpr float Not_Found = 9.9999e24f;
constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;

// The phase-parameter slot of the scale factor a reflection code selects
// (0: none).
int32_t Scale_Slot(int32_t code) {
  // The sign of the code is dropped. Code -8 gives slot 21, code 6 gives slot 12 and code 24 gives
  // slot 38; a code outside 1 to 24 gives 0, and its reflection then adds nothing to the
  // calculated sums.
  const int32_t c = std::abs(code);
  if (c >= 1 && c <= 5) return c;
  if (c == 6) return 12;
  if (c >= 7 && c <= 21) return c + 13;
  if (c >= 22 && c <= 24) return c + 14;
  return 0;
}

// A phase takes part in the search, and takes up reflection slots, when it contributes to the
// pattern and its Irf is 4 or -4.
bool Intensity_Phase(int32_t phase, int32_t pattern) {
  const qd::Phase_Pattern& pp = qd::Phase_Pat(phase, pattern);
  return pp.Contrib != 0 && std::abs(pp.Irf) == 4;
}

// Reflections of the phase in the pattern, and the slots taken by the
// phases before it (the intensity phases fill the slots from MaxREFLX
// down, phase 1 highest).
int32_t Phase_Reflections(int32_t phase, int32_t pattern) {
  return Intensity_Phase(phase, pattern) ? qd::intensities::Int_Data(phase, pattern).NREF
                                         : qd::Phase_Pat(phase, pattern).Nrefl_Phase;
}
int32_t Slots_Before(int32_t phase, int32_t pattern) {
  int32_t m = 0;
  for (int32_t q = 1; q < phase; ++q)
    if (Intensity_Phase(q, pattern)) m += qd::intensities::Int_Data(q, pattern).NREF;
  return m;
}

void Screen(const std::string& text) { console::Print_Message_Con(text); }

// Writes the same record to both units. A unit that is not connected is passed over and a failed
// write is ignored, so missing listings do not stop the search.
void Both_Listings(std::string_view format, const std::vector<Item>& items, bool summary_first = false) {
  for (int unit : summary_first ? std::array<int, 2>{Summary_Unit, Listing_Unit}
                                : std::array<int, 2>{Listing_Unit, Summary_Unit})
    if (records::Is_Connected(unit)) (void)records::Write_Formatted(unit, format, items);
}

// The parameter rows of solution j: the numbers of the limits lines eight
// to a row, each row followed by the stored values.
void Parameter_Rows(int32_t j) {
  // With 10 limits lines the first pass covers 1 to 8 and the second 9 and 10.
  for (int32_t start = 1; start <= qd::Pcr.NRELL; start += 8) {
    std::vector<Item> numbers, values;
    for (int32_t m = start; m <= std::min(start + 7, qd::Pcr.NRELL); ++m) {
      const int32_t p = qd::Arr.ILI(m);
      numbers.emplace_back(p);
      // A parameter number outside 1..MaxPARAM is shown with the value 0, which keeps SOLUC from
      // being read outside its range.
      values.emplace_back(p >= 1 && p <= qd::Dim.MaxPARAM ? qd::Arr.SOLUC(p, j) : 0.0f);
    }
    for (const auto* row : {&numbers, &values}) {
      const char* format = row == &numbers ? "(2X,8I9)" : "(2X,8F9.4)";
      const std::vector<std::string> text = records::Write_Formatted(format, *row);
      Screen(text.empty() ? std::string() : text.front());
      Both_Listings(format, *row);
    }
  }
}

// The search's value X(i) of every limits line: the value of the first
// place of its parameter met on the walk of the phases (atoms, phase slots
// of the pattern, domain populations).
std::vector<float> Start_Values(int32_t pattern) {
  std::vector<float> x(static_cast<std::size_t>(std::max(qd::Pcr.NRELL, 0)), 0.0f);
  std::vector<bool> seen(x.size(), false);
  auto take = [&](int32_t p, float value) {
    // The inner loop does not stop at a match, so two limits lines with the same parameter number
    // both get the value. The seen flag keeps later places from replacing the first, and a line
    // without a place stays at 0.
    for (int32_t i = 1; i <= qd::Pcr.NRELL; ++i)
      if (qd::Arr.ILI(i) == p && !seen[static_cast<std::size_t>(i - 1)]) {
        x[static_cast<std::size_t>(i - 1)] = value;
        seen[static_cast<std::size_t>(i - 1)] = true;
      }
  };
  int32_t offset = 0;
  for (int32_t n = 1; n <= std::clamp(qd::Pcr.NPHASE, 0, qd::Max_Phases); ++n) {
    const qd::Phase_Control& ph = qd::Phase(n);
    for (int32_t a = offset + 1; a <= std::min(offset + ph.Nat, qd::Max_Atoms); ++a)
      for (int32_t k = 1; k <= qd::Atom_Slots; ++k) take(qd::Atom_Param_No(a, k), qd::Atom_Value(a, k));
    for (int32_t k = 1; k <= qd::Phase_Slots; ++k)
      take(qd::Phase_Param_No(n, k, pattern), qd::Phase_Value(n, k, pattern));
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= qd::Max_Dom_Sets) {
      const qd::Magnetic_Domain_Set& set = qd::MagDom(ph.Dom_Set);
      for (int32_t e = 0; e < std::min(set.N_Dom, qd::Max_Domains); ++e)
        for (int32_t c = 0; c < 2; ++c)
          take(set.Dom_Pop_Param[static_cast<std::size_t>(e)][static_cast<std::size_t>(c)],
               set.Dom_Pop[static_cast<std::size_t>(e)][static_cast<std::size_t>(c)]);
    }
    // Advanced by the phase's full atom count, because atoms of all phases are numbered in one
    // sequence.
    offset += ph.Nat;
  }
  return x;
}

// The run's cycle counter as the searches advance it: every change makes
// the rigid-body kernels set the phase up again.
void Set_Cycle(int32_t cycle) {
  qd::rigid_body::Cycle = cycle;
  qd::rigid_body::Model_Changed();
}

float Observed_Total(int32_t pattern, int32_t first, int32_t last, float rmub) {
  float d = 0.0f;
  for (int32_t i = last; i >= first; --i) {
    const float f = qd::Arr.FOBS(i, pattern);
    // Keeps positive intensities of at least rmub sigmas. The sum is both the denominator of RF2
    // and the total to which the scale is fitted.
    if (f >= rmub * qd::Arr.SIGM(i, pattern) && f > 0.0f) d += f;
  }
  return d;
}

// The magnetic F2 of slot i: the helix, the basis functions, or the
// magnetic operators (the two chirality senses mixed by Chir_frac when the
// phase has a vector not equivalent to its opposite).
float Magnetic_F2(int32_t pattern, int32_t i, int32_t phase, int32_t atom_offset,
                  const vdl::math3d::Vec3<float>& h, float s2) {
  namespace sf = qd::structure_factors;
  const qd::Phase_Control& ph = qd::Phase(phase);
  float f2 = 0.0f;
  // The order of the tests matters: a helix is taken as such even when Isy is -2, and the
  // chirality mix is reached by neither of these two kinds.
  if (ph.Hel == 2) {
    sf::Calc_StrFac_Magnetic_Helix(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, f2);
  } else if (ph.Isy == -2) {
    sf::Calc_StrFac_Magnetic_Irreps(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, f2);
  } else if (!ph.Chirality_Flag) {
    sf::Calc_StrFac_Magnetic(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, f2);
  } else {
    float plus = 0.0f, minus = 0.0f;
    sf::Magnetic_Domain_Args opposite;
    opposite.Chirality = true;
    sf::Calc_StrFac_Magnetic(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, plus);
    sf::Calc_StrFac_Magnetic(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, minus,
                             &opposite);
    const float c = qd::Phase_Value(phase, qd::Ph_Chiral_Fraction, pattern);
    // With a fraction of 0.25 and F2 values of 80 and 40 for the two senses, the result is 0.75 *
    // 80 + 0.25 * 40 = 70.
    f2 = (1.0f - c) * plus + c * minus;
  }
  return f2;
}

// F2 of slot i by the phase kind; the magnetic part of the magnetic kinds
// is kept where the listings read it.
float Kind_F2(int32_t pattern, int32_t i, int32_t phase, int32_t atom_offset,
              const vdl::math3d::Vec3<float>& h, float s2, const std::array<int32_t, 3>& indices) {
  namespace sf = qd::structure_factors;
  const qd::Phase_Control& ph = qd::Phase(phase);
  const int32_t kind = std::abs(ph.Jbt);
  float f2 = 0.0f, magnetic = 0.0f;
  // Crystal and rigid-body phases return at once, before the magnetic part is stored, and leave
  // that table untouched.
  if (ph.Jbt == Jbt_Crystal) {
    sf::Calc_StrFac_Crystal(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, f2);
    return f2;
  }
  if (ph.Jbt == Jbt_Rigid_Body) {
    sf::Calc_StrFac_Rigid_Sxtal(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, f2);
    return f2;
  }
  if (kind == Abs_Jbt_Magnetic) {
    magnetic = f2 = Magnetic_F2(pattern, i, phase, atom_offset, h, s2);
  } else if (kind == Abs_Jbt_User_Magnetic) {
    sf::Calc_StrFac_Magnetic_User(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, indices, h, s2,
                                  f2);
    magnetic = f2;
  } else if (kind == Abs_Jbt_Crystal_Magnetic) {
    // A reflection with a propagation-vector number is purely magnetic here. Without one the
    // crystal part is calculated, and the magnetic part is added when the phase has magnetic
    // matrices, a nonzero Isy and no propagation vector: 50 and 8 give an F2 of 58, of which 8 is
    // stored as magnetic.
    if (qd::Arr.IHKL(i, pattern) != 0) {
      magnetic = f2 = Magnetic_F2(pattern, i, phase, atom_offset, h, s2);
    } else {
      sf::Calc_StrFac_Crystal(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, f2);
      if (ph.MagMat >= 1 && ph.Isy != 0 && ph.Nvk == 0) {
        if (ph.Isy == -2)
          sf::Calc_StrFac_Magnetic_Irreps(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2,
                                          magnetic);
        else
          sf::Calc_StrFac_Magnetic(pattern, i, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, magnetic);
        f2 += magnetic;
      }
    }
  } else {
    return 0.0f;
  }
  // The two tables are aligned at their upper ends: with MaxPOINT 5000 and MaxREFLX 1000, slot 990
  // goes to entry 4990. The test below drops an entry outside the table.
  const int32_t t = i + qd::Dim.MaxPOINT - qd::Dim.MaxREFLX;
  if (t >= 1 && t <= qd::Dim.MaxPOINT && qd::Arr.BK.Allocated()) qd::Arr.BK(t, pattern) = magnetic;
  return f2;
}

}  // namespace

std::string Monte_Carlo_Unsupported(int32_t pattern) {
  for (int32_t n = 1; n <= std::clamp(qd::Pcr.NPHASE, 0, qd::Max_Phases); ++n) {
    if (!Intensity_Phase(n, pattern)) continue;
    const int32_t jbt = qd::Phase(n).Jbt;
    const int32_t kind = std::abs(jbt);
    // Crystal and rigid-body kinds must match with their sign, while the magnetic kinds are
    // accepted with either sign, just as Kind_F2 tells them apart.
    if (jbt != Jbt_Crystal && jbt != Jbt_Rigid_Body && kind != Abs_Jbt_Magnetic &&
        kind != Abs_Jbt_User_Magnetic && kind != Abs_Jbt_Crystal_Magnetic)
      return "the Monte Carlo search of phase " + std::to_string(n) + " (Jbt = " + std::to_string(jbt) +
             "; phase kinds other than crystal, rigid-body and magnetic)";
  }
  return {};
}

// Works in two passes over the slots: the first calculates F2 and the scaled total, from which the
// common scale follows, and the second needs that scale to form the differences. Slots with code 0
// are left out of both.
bool Score_Configuration(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t first, int32_t last,
                         float d, float& rf2, float& scale) {
  const qd::Phase_Control& ph = qd::Phase(phase);
  const qd::Phase_Pattern& pp = qd::Phase_Pat(phase, pattern);
  const float lambda = qd::intensities::Int_Data(phase, pattern).Lambda;
  std::array<float, 6> metric{};
  for (int32_t k = 0; k < 6; ++k)
    metric[static_cast<std::size_t>(k)] = qd::Phase_Value(phase, 6 + k, pattern);
  float total = 0.0f;
  for (int32_t i = last; i >= first; --i) {
    if (qd::Arr.ICOD(i, pattern) == 0) continue;
    const int32_t c = std::abs(qd::Arr.IREFS(i, pattern));
    // The three indices are packed as base-256 digits, each raised by 128. For 1, 0, -2 the digits
    // are 129, 128 and 126, packed as 8487038; dividing and taking remainders gives them back.
    const std::array<int32_t, 3> indices = {(c / 65536) % 256 - 128, (c / 256) % 256 - 128, c % 256 - 128};
    float h[3] = {static_cast<float>(indices[0]), static_cast<float>(indices[1]),
                  static_cast<float>(indices[2])};
    // Adding the propagation vector makes h fractional, while indices keeps the whole numbers that
    // the user magnetic kernel also receives.
    if (const int32_t v = qd::Arr.IHKL(i, pattern); v >= 1 && v <= qd::Max_Kvectors)
      for (int q = 0; q < 3; ++q) h[q] += ph.Prop_Vectors[static_cast<std::size_t>(v - 1)][q];
    // This is 1/(4 d^2), the square of sin(theta)/lambda. For a cubic cell of edge 4 the first
    // coefficient is 0.0625, so reflection 2 0 0 gives 0.25 * 0.0625 * 4 = 0.0625. The cross terms
    // take no factor 2 here; the coefficients must include it.
    const float s2 = 0.25f * (metric[0] * h[0] * h[0] + metric[1] * h[1] * h[1] + metric[2] * h[2] * h[2] +
                              metric[3] * h[1] * h[2] + metric[4] * h[0] * h[2] + metric[5] * h[0] * h[1]);
    const vdl::math3d::Vec3<float> hv{h[0], h[1], h[2]};
    const float f2 = Kind_F2(pattern, i, phase, atom_offset, hv, s2, indices);
    qd::Arr.FF(i, pattern) = f2;
    // With Jtyp -1 each reflection brings its own wavelength from column 5 of REFS; otherwise the
    // one of the intensity data serves for all.
    qd::intensities::Calc_Extinction(pattern, i, phase, h, s2,
                                     pp.Jtyp == -1 ? qd::Arr.REFS(i, 5, pattern) : lambda);
    const int32_t slot = Scale_Slot(qd::Arr.ICOD(i, pattern));
    const float sc = slot > 0 ? qd::Phase_Value(phase, slot, pattern) : 0.0f;
    total += sc * f2 * qd::Arr.CORR(i, pattern);
  }
  // With an observed total of 500 and a calculated one of 250 the scale is 2. It stays 1 when no
  // scale is asked for or when the calculated total is 0, which could not be divided by.
  scale = qd::Pcr.Nscalef != 0 && total != 0.0f ? d / total : 1.0f;
  float group = 0.0f, numerator = 0.0f;
  for (int32_t i = last; i >= first; --i) {
    if (qd::Arr.ICOD(i, pattern) == 0) continue;
    const int32_t slot = Scale_Slot(qd::Arr.ICOD(i, pattern));
    const float sc = slot > 0 ? qd::Phase_Value(phase, slot, pattern) : 0.0f;
    // Calculated intensity piles up until a slot's observation passes the threshold, and that
    // observation is compared with the whole sum. If two slots give 10 and 15 and only the second
    // passes, with 30 observed, the difference added is 5 and the sum starts again from 0.
    group += scale * sc * qd::Arr.CORR(i, pattern) * qd::Arr.FF(i, pattern);
    if (qd::Arr.FOBS(i, pattern) >= pp.RMub * qd::Arr.SIGM(i, pattern)) {
      numerator += std::fabs(qd::Arr.FOBS(i, pattern) - group);
      group = 0.0f;
    }
  }
  // Written as a negation so that a total that is not a number is refused along with 0. On refusal
  // rf2 keeps the caller's value, although scale and the calculated F2 values have already been
  // set.
  if (!(d > 0.0f)) return false;
  rf2 = 100.0f * numerator / d;
  return true;
}

namespace {

// Whether the configuration x of phase n scored rf2 over slots
// first..last is all numbers; if not it is named and the search stops.
bool Sound_Score(int32_t pattern, int32_t n, int32_t first, int32_t last, const std::vector<float>& x,
                 float rf2, int32_t configuration) {
  // The limits are passed with first below last, although the scoring loops run downwards.
  const std::vector<std::string> lines = cycles::Unsound_Search_Values({.pattern = pattern,
                                                                        .phase = n,
                                                                        .first = first,
                                                                        .last = last,
                                                                        .x = x,
                                                                        .cost = rf2,
                                                                        .cost_name = "RF2"});
  if (lines.empty()) return true;
  cycles::Stop_On_Unsound_Search(configuration, lines);
  return false;
}

}  // namespace

Search_End Run_MonteCarlo_Search(int32_t pattern) {
  const int32_t ip = pattern;
  // Eight zero words ask for the clock seed, so runs draw different configurations unless a pair
  // has been fixed with Fix_Clock_Seed.
  const std::array<int32_t, Seed_Words> no_seed{};
  (void)Set_Search_Seed(no_seed);
  std::vector<float> x = Start_Values(ip);
  const int32_t nsolu = std::clamp(qd::Pcr.Nsolu, 0, NSOL);
  const std::string title = qd::Pcr.ICRYG == -2 ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                                : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
  int32_t offset = 0;
  // The atom offset advances in the loop header, so a phase skipped by continue still moves it
  // past its atoms.
  for (int32_t n = 1; n <= std::clamp(qd::Pcr.NPHASE, 0, qd::Max_Phases); offset += qd::Phase(n).Nat, ++n) {
    const qd::Phase_Control& ph = qd::Phase(n);
    const qd::Phase_Pattern& pp = qd::Phase_Pat(n, ip);
    const int32_t nref = Phase_Reflections(n, ip);
    // With MaxREFLX 1000 and 300 reflections in phase 1, phase 2 has its highest slot at 700.
    const int32_t last = std::max(qd::Dim.MaxREFLX - Slots_Before(n, ip), 0);
    // 0 means all reflections, and a larger number is cut to what the phase has. The result is
    // kept in Pcr, where the heading of the listing reads it.
    if (qd::Pcr.Num_Ref == 0 || qd::Pcr.Num_Ref > nref) qd::Pcr.Num_Ref = nref;
    // For last 700 and 50 reflections the range is 651 to 700; the max keeps first from falling
    // below 1.
    const int32_t first = std::max(0, last - qd::Pcr.Num_Ref) + 1;
    if (!Intensity_Phase(n, ip)) continue;
    const float d = Observed_Total(ip, first, last, pp.RMub);
    // Ranks are kept per phase, so costs of the previous phase must not compete with this one's.
    Reset_Solution_List(Not_Found);
    int32_t entries = 0;
    int32_t cycle = qd::Pcr.NCyclM < 1 ? 0 : 1;
    Set_Cycle(cycle);
    for (int32_t t = 1; t <= qd::Pcr.NCyclM; ++t) {
      Draw_MC_Configuration(ip, n, offset, ph.Nat, x);
      float rf2 = 0.0f, scale = 1.0f;
      // The score fails when d is not above 0. As d is the same for each draw of the phase,
      // further draws would fail too and the loop is left.
      if (!Score_Configuration(ip, n, offset, first, last, d, rf2, scale)) {
        (void)Rf2_Percent(0.0f, d, n, rf2);
        break;
      }
      // Tested before the ranking, so a score that is not a number never reaches the solution
      // list.
      if (!Sound_Score(ip, n, first, last, x, rf2, t)) return Search_End::Stopped;
      // A single cycle draws and scores its configuration without ranking it.
      if (qd::Pcr.NCyclM >= 2) {
        int32_t place = 0;
        // Takes the first rank with a higher cost. For ranks at 12, 15 and 20 a score of 15 goes
        // to place 3, behind the equal one; a score no better than the last rank leaves place at
        // 0.
        for (int32_t j = 1; j <= nsolu && place == 0; ++j)
          if (SOLCOST[static_cast<std::size_t>(j - 1)] > rf2) place = j;
        if (place > 0) {
          // The title is repeated before every fourth new entry.
          if (entries % 4 == 0) {
            Screen(" ");
            Screen(title);
            Screen(" ");
          }
          ++entries;
          Screen(" ");
          Screen(records::Formatted_Text("(A,I2,A,F8.3)",
                                         {" => RF2-Factor for the best", place, "th solution: ", rf2}));
          Store_MC_Solution(ip, place, t, n, offset, ph.Nat, rf2, 1, x);
        }
      }
      // Not advanced after the last draw; the final pass below does that once the best
      // configuration is back in the model.
      if (t < qd::Pcr.NCyclM) Set_Cycle(++cycle);
    }
    // Final pass: the best configuration back in the model, listed and
    // scored on every reflection of the phase.
    (void)Restore_Best_Solution(ip, n, offset, ph.Nat, x);
    const std::string best = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";
    Screen(" ");
    console::Print_Message_Number_Con(best, n, 0.0f, 1);
    Both_Listings("(/,5X,A,I3,/)", {best, n});
    std::string refl = " -> Configuration parameters (       reflections):";
    // Positions 30 to 35 are the first six of the seven blanks after the bracket. The number 50
    // gives four blanks and 50, and the seventh blank still parts it from the word.
    refl.replace(30, 6, records::Formatted_Text("(I6)", {qd::Pcr.Num_Ref}));
    Screen(refl);
    Both_Listings("(A,/)", {vdl::Padded(refl, 80)});
    for (int32_t j = 1; j <= nsolu; ++j) {
      Screen(" ");
      const float cost = SOLCOST[static_cast<std::size_t>(j - 1)];
      // The ranks are in the order of their costs: from the first that no
      // configuration filled on, none holds one.
      if (!Rank_Filled(j)) {
        Screen(records::Formatted_Text("(A,I2,A)", {" Sol#:", j, " and after: no configuration found"}));
        Both_Listings("(/,A,I2,A)", {" Sol#:", j, " and after: no configuration found"}, true);
        break;
      }
      Screen(records::Formatted_Text("(A,I2,A,F8.3,A)", {" Sol#:", j, " RF2=", cost, " :: "}));
      Both_Listings("(/,A,I2,A,F8.3,A)", {" Sol#:", j, " RF2=", cost, " :: "}, true);
      Parameter_Rows(j);
    }
    // Needed after restoring the solution: the model has changed, and without a new cycle the
    // rigid-body kernels could work from the setup of the last draw.
    Set_Cycle(++cycle);
    // Goes down over all nref reflections of the phase, not just Num_Ref, and so the divisor is
    // the sum stored with the intensity data instead of d.
    const int32_t first_all = std::max(0, qd::Dim.MaxREFLX - Slots_Before(n, ip) - nref) + 1;
    const float sum_obs = qd::intensities::Int_Data(n, ip).SumF2;
    float rf2 = 0.0f, scale = 1.0f;
    if (Score_Configuration(ip, n, offset, first_all, last, sum_obs, rf2, scale)) {
      // The number NCyclM + 1 marks the final pass in the message, as the draws use 1 to NCyclM.
      if (!Sound_Score(ip, n, first_all, last, x, rf2, qd::Pcr.NCyclM + 1)) return Search_End::Stopped;
      Screen(" ");
      Screen(records::Formatted_Text("(A,F8.3)",
                                     {" => RF2-Factor for the best solution (all reflections): ", rf2}));
      Screen(" ");
    } else {
      (void)Rf2_Percent(0.0f, sum_obs, n, rf2);
    }
    // These are the slots that reflection codes 1 to 6 select. The fitted factor is moved into the
    // model here: a scale of 0.5 with a factor of 2 becomes 1.0.
    if (qd::Pcr.Nscalef != 0)
      for (int32_t k : {1, 2, 3, 4, 5, 12}) qd::Phase_Value(n, k, ip) *= scale;
  }
  std::string failed;
  // Written once, with the values x holds after all phases; a failure gives its own end state and
  // the name of the file.
  if (!Write_MC_Configurations(ip, x, &failed)) {
    Screen(" => Error writing the configuration file " + failed);
    return Search_End::Not_Written;
  }
  return Search_End::Done;
}

}  // namespace qd::global_search
