/*
 * Turns a parameter vector into one weighted cost of the crystal model held in the global Job.
 * Total_Cost stores the vector, passes it on to the atoms and chooses between a full and a
 * one-parameter evaluation; Evaluate then walks the active terms, refreshes the tables they read
 * and adds weight times value. The one-parameter path corrects what the previous call left, so it
 * needs a full evaluation before it. The terms against observations also fit a scale and leave it
 * in Observations, where the last one evaluated wins.
 */
#include "thermion/run/total_cost.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "thermion/run/costs.hpp"
#include "thermion/run/observations.hpp"
#include "vdl/bond_valence/cost.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/operators.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace thermion::run {

namespace {

namespace rc = vdl::refinement_codes;
using vdl::cell::Vec3R;

// A negative index would wrap to a huge value, so numbers read from data are checked before they
// come here.
std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// An absolute limit, the same for every kind of parameter. A smaller move is still stored in the
// vector but does not count as a change.
constexpr float Change_Limit = 1.0e-5f;

// The image of atom a (1-based) under a symmetry code ("_n.ddd").
Vec3R Image(int32_t a, const std::string& code) {
  int32_t n = 1;
  Vec3R t{};
  vdl::symmetry::Read_Sym_Code(code, n, t);
  const Vec3R& x = Job.Atoms.Atoms[U(a - 1)].Coords;
  const auto& ops = Job.Group.Operators;
  // Operators are numbered from 1. A number outside the list leaves x as it is, and only the
  // translation is applied.
  Vec3R p = n >= 1 && U(n) <= ops.size() ? vdl::symmetry::Apply_Op(ops[U(n - 1)], x) : x;
  for (std::size_t i = 0; i < 3; ++i) p[i] += t[i];
  return p;
}

bool Valid_Atom(int32_t a) { return a >= 1 && a <= Job.Atoms.N_Atoms; }

// Sums ((Obs - Calc) / Sigma)^2, so Sigma must not be zero. With Obs 1.47, Sigma 0.02 and Calc
// 1.49 a record adds 0.0004 / 0.0004 = 1. An empty list gives 0.
template <typename Record>
float Restraint_Sum(const rc::Restraint_List<Record>& list) {
  float sum = 0.0f;
  for (int32_t r = 0; r < list.Count; ++r) {
    const Record& x = list.Items[U(r)];
    const float d = x.Obs - x.Calc;
    sum += d * d / (x.Sigma * x.Sigma);
  }
  return sum;
}

// The first atom is taken where the list has it and only the second goes through a symmetry code.
// A record naming an atom outside the list keeps its former Calc.
void Calc_Distance_Restraint(rc::Distance_Restraint& r) {
  if (!Valid_Atom(r.Atoms[0]) || !Valid_Atom(r.Atoms[1])) return;
  r.Calc = vdl::geometry::Calc_Distance(Job.Atoms.Atoms[U(r.Atoms[0] - 1)].Coords,
                                        Image(r.Atoms[1], r.Sym_Code), Job.Cell);
}

// The angle lies at the second atom, from which both vectors start: for O1 S O2 it is the angle at
// S. The differences are in cell axes, so the metric GD goes with them.
void Calc_Angle_Restraint(rc::Angle_Restraint& r) {
  for (const int32_t a : r.Atoms)
    if (!Valid_Atom(a)) return;
  const Vec3R x1 = Job.Atoms.Atoms[U(r.Atoms[0] - 1)].Coords;
  const Vec3R x2 = Image(r.Atoms[1], r.Sym_Codes[0]);
  const Vec3R x3 = Image(r.Atoms[2], r.Sym_Codes[1]);
  Vec3R u{}, w{};
  for (std::size_t i = 0; i < 3; ++i) {
    u[i] = x1[i] - x2[i];
    w[i] = x3[i] - x2[i];
  }
  r.Calc = vdl::geometry::Calc_Angle_Vectors(u, w, &Job.Cell.GD);
}

// The torsion routine takes four points and no cell, so fractional coordinates have to pass
// through the orthogonalising matrix first.
Vec3R Cartesian(const Vec3R& x) {
  const auto& m = Job.Cell.Cr_Orth_cel;
  Vec3R c{};
  for (std::size_t i = 0; i < 3; ++i) c[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
  return c;
}

void Calc_Torsion_Restraint(rc::Torsion_Restraint& r) {
  for (const int32_t a : r.Atoms)
    if (!Valid_Atom(a)) return;
  const Vec3R x1 = Cartesian(Job.Atoms.Atoms[U(r.Atoms[0] - 1)].Coords);
  const Vec3R x2 = Cartesian(Image(r.Atoms[1], r.Sym_Codes[0]));
  const Vec3R x3 = Cartesian(Image(r.Atoms[2], r.Sym_Codes[1]));
  const Vec3R x4 = Cartesian(Image(r.Atoms[3], r.Sym_Codes[2]));
  r.Calc = vdl::geometry::Calc_Torsion_Angle(x1, x2, x3, x4);
}

template <typename Record, typename Calc>
void Update_Restraints(rc::Restraint_List<Record>& list, int32_t atom, Calc calc) {
  for (int32_t r = 0; r < list.Count; ++r) {
    Record& x = list.Items[U(r)];
    // Atom numbers begin at 1, which leaves 0 free to mean the whole list.
    bool takes_part = atom == 0;
    for (const int32_t a : x.Atoms) takes_part = takes_part || a == atom;
    if (takes_part) calc(x);
  }
}

// The restraints in which the atom takes part (all for atom 0) recalculated,
// then the sum of the list.
template <typename Record, typename Calc>
float Restraint_Cost(rc::Restraint_List<Record>& list, int32_t atom, Calc calc) {
  Update_Restraints(list, atom, calc);
  return Restraint_Sum(list);
}

// The scale k = So / q (1 when q is not above 1e-7), stored. A sum of the
// calculated values that is not a number gives no scale (NaN), never 0:
// the cost of such a model is no number either, and the search stops.
float Scale(float q) {
  // Finiteness is tested first: NaN > 1.0e-7f is false, so a NaN sum would otherwise end up with
  // the scale 1.
  const float k = !std::isfinite(q) ? std::numeric_limits<float>::quiet_NaN()
                  : q > 1.0e-7f     ? Observations.Sum_Obs / q
                                    : 1.0f;
  Observations.Scale_Factor = k;
  return k;
}

// The atoms whose fields a parameter drives, and whether it drives
// positions or anisotropic terms (the geometric sums) and occupancies or
// isotropic B (the occupancy-temperature terms).
struct Driven {
  std::vector<int32_t> atoms;
  bool geometric = false, thermal = false;
};

// Finds the atoms by comparing p, counted from 1, with the codes of their fields. One parameter
// may drive several fields or atoms; an atom enters the list once however many of its fields
// match, and the two flags gather over all atoms.
Driven Driven_By(int32_t p) {
  Driven d;
  for (int32_t i = 0; i < Job.Atoms.N_Atoms; ++i) {
    const auto& a = Job.Atoms.Atoms[U(i)];
    bool g = false;
    for (const int32_t c : a.Coords_Code) g = g || c == p;
    for (const int32_t c : a.U_Code) g = g || c == p;
    const bool t = a.Occ_Code == p || a.Biso_Code == p;
    if (g || t) d.atoms.push_back(i + 1);
    d.geometric = d.geometric || g;
    d.thermal = d.thermal || t;
  }
  return d;
}

void Full_Structure_Factors(float wave) {
  vdl::structure_factors::Calc_List_Structure_Factors(Job.Atoms, Job.Group, Observations.Obs_Reflections,
                                                      Costs.Radiation, wave);
}

// A B or occupancy parameter makes the "TH" pass alone, a coordinate the "CO" pass alone, and a
// parameter that drives both kinds makes both. A parameter that drives no atom leaves the
// structure factors as they are.
void Update_Structure_Factors(const Driven& d) {
  const auto n = static_cast<int32_t>(d.atoms.size());
  if (n == 0) return;
  auto& refl = Observations.Obs_Reflections;
  if (d.thermal)
    vdl::structure_factors::Update_Structure_Factors_Atom(refl, Job.Atoms, Job.Group, d.atoms, n, "TH",
                                                          Costs.Radiation);
  if (d.geometric || !d.thermal)
    vdl::structure_factors::Update_Structure_Factors_Atom(refl, Job.Atoms, Job.Group, d.atoms, n, "CO",
                                                          Costs.Radiation);
}

void Evaluate(bool full, const Driven& moved, float& cost) {
  cost = 0.0f;
  bool coordination_done = false;
  // Terms 5, 6 and 9 read the same coordination table, so the first of them to run refreshes it
  // and the flag spares the others the work.
  const auto coordination = [&] {
    if (coordination_done) return;
    coordination_done = true;
    if (full) {
      vdl::geometry::Calc_Coordination_Dmax(Costs.Max_Coor, Costs.Dmax, Job.Cell, Job.Group, Job.Atoms);
    } else {
      for (const int32_t a : moved.atoms)
        vdl::geometry::Update_Coordination_Around_Atom(a, Costs.Max_Coor, Costs.Dmax, Job.Cell, Job.Group,
                                                       Job.Atoms);
    }
    // The bond-valence routines read the species list's atoms.
    auto& sl = Costs.Species_List.Atoms;
    for (int32_t i = 0; i < Job.Atoms.N_Atoms && U(i) < sl.size(); ++i)
      sl[U(i)].Coords = Job.Atoms.Atoms[U(i)].Coords;
  };
  const auto structure_factors = [&](float wave) {
    if (full)
      Full_Structure_Factors(wave);
    else
      Update_Structure_Factors(moved);
  };
  const auto restraints_of = [&](auto& list, auto calc) {
    if (full) {
      Update_Restraints(list, 0, calc);
    } else {
      // A restraint between two moved atoms is calculated twice, with the same result, since the
      // atoms already hold their new positions.
      for (const int32_t a : moved.atoms) Update_Restraints(list, a, calc);
    }
  };
  for (int32_t t = 0; t < Num_Cost_Terms; ++t) {
    if (!Active(t)) continue;
    // A reference, so each term's unweighted value stays in Cost_Value after the call. Inactive
    // terms keep whatever they held.
    float& value = Costs.Cost_Value[U(t)];
    const float w = Costs.Cost_Weight[U(t)];
    switch (t) {
      case 0:
        structure_factors(Costs.Wave);
        F2_Cost(value);
        break;
      case 1:
        structure_factors(Costs.Wave);
        F_Cost(value);
        break;
      case 2:
        restraints_of(rc::Distance_Restraints, Calc_Distance_Restraint);
        value = Restraint_Sum(rc::Distance_Restraints);
        break;
      case 3:
        restraints_of(rc::Angle_Restraints, Calc_Angle_Restraint);
        value = Restraint_Sum(rc::Angle_Restraints);
        break;
      case 4:
        restraints_of(rc::Torsion_Restraints, Calc_Torsion_Restraint);
        value = Restraint_Sum(rc::Torsion_Restraints);
        break;
      case 5:
        coordination();
        vdl::bond_valence::BVS_Deviation_Cost(Costs.Species_List, value);
        break;
      case 6: {
        coordination();
        float c5 = 0.0f;
        vdl::bond_valence::BVS_Coulomb_Cost(Costs.Species_List, c5, value);
        // One routine yields both bond-valence terms. Term 5 is stored and weighted here with its
        // own weight, and the continue skips the common addition below, which would count term 6 a
        // second time.
        Costs.Cost_Value[5] = c5;
        cost += Costs.Cost_Weight[5] * c5 + w * value;
        continue;
      }
      case 7:
        structure_factors(Observations.Obs_Wavelength);
        FoFc_Powder_Cost(value);
        break;
      case 8: Coordination_Cost(value); break;
      case 9:
        coordination();
        Anti_Bump_Cost(value);
        break;
      default:
        structure_factors(Costs.Wave);
        Profile_Cost(value);
        break;
    }
    cost += w * value;
  }
}

}  // namespace

void Total_Cost(std::span<const float> v, float& cost) {
  auto& p = rc::Refinable_Parameters;
  // Entries of v past Count are ignored; when v is shorter, the remaining parameters keep their
  // values.
  const int32_t n = std::min<int32_t>(p.Count, static_cast<int32_t>(v.size()));
  int32_t changed = 0, moved = 0;
  float largest = -1.0f;
  for (int32_t i = 0; i < n; ++i) {
    // The shift must be taken before the old value is overwritten on the next line.
    p.Shift[U(i)] = v[U(i)] - p.Value[U(i)];
    p.Value[U(i)] = v[U(i)];
    const float s = std::abs(p.Shift[U(i)]);
    if (s > Change_Limit) ++changed;
    if (s > largest) {
      largest = s;
      moved = i + 1;
    }
  }
  // With a single change above the limit, the largest shift is that change, so moved names it.
  // Shifts of 0, 3e-6 and 0.02 give changed = 1 and moved = 3. No change at all leads to a full
  // evaluation.
  if (changed == 1 && Total_Cost_Ready) {
    Costs.Moved_Atom = p.Owner_Index[U(moved - 1)];
    rc::Vector_To_Atom_Parameters(Job.Atoms);
    Evaluate(false, Driven_By(moved), cost);
    return;
  }
  rc::Vector_To_Atom_Parameters(Job.Atoms, "V");
  Evaluate(true, Driven{}, cost);
  Total_Cost_Ready = true;
}

// An agreement factor in percent, comparing Fobs with the scaled square of Fcalc. Observations 30
// and 10 (Sum_Obs 40) against Fcalc 5 and 5 give q = 50 and k = 0.8, so both calculated values are
// 20, the differences sum to 20 and the cost is 50. Sum_Obs must not be zero.
void F2_Cost(float& cost) {
  const auto& refl = Observations.Obs_Reflections;
  float q = 0.0f;
  for (int32_t r = 0; r < refl.Num_Refl; ++r) q += refl.Refl[U(r)].Fcalc * refl.Refl[U(r)].Fcalc;
  const float k = Scale(q);
  float sum = 0.0f;
  for (int32_t r = 0; r < refl.Num_Refl; ++r) {
    const auto& x = refl.Refl[U(r)];
    sum += std::abs(x.Fobs - k * x.Fcalc * x.Fcalc);
  }
  cost = 100.0f * sum / Observations.Sum_Obs;
}

// The form of F2_Cost with Fcalc itself in place of its square, in the scale as well as in the
// differences.
void F_Cost(float& cost) {
  const auto& refl = Observations.Obs_Reflections;
  float q = 0.0f;
  for (int32_t r = 0; r < refl.Num_Refl; ++r) q += std::abs(refl.Refl[U(r)].Fcalc);
  const float k = Scale(q);
  float sum = 0.0f;
  for (int32_t r = 0; r < refl.Num_Refl; ++r)
    sum += std::abs(refl.Refl[U(r)].Fobs - k * refl.Refl[U(r)].Fcalc);
  cost = 100.0f * sum / Observations.Sum_Obs;
}

// Each observation stands for a group of reflections whose Fcalc are added before the comparison.
// Indices count from 1 and those outside the list are passed over, while the scale is taken over
// the whole list.
void FoFc_Powder_Cost(float& cost) {
  const auto& refl = Observations.Obs_Reflections;
  float q = 0.0f;
  for (int32_t r = 0; r < refl.Num_Refl; ++r) q += std::abs(refl.Refl[U(r)].Fcalc);
  const float k = Scale(q);
  float sum = 0.0f;
  for (const Gobs_Group& g : Observations.Groups) {
    float gc = 0.0f;
    for (const int32_t ri : g.Ref_Index)
      if (ri >= 1 && ri <= refl.Num_Refl) gc += refl.Refl[U(ri - 1)].Fcalc;
    sum += std::abs(g.Gobs - k * gc);
  }
  cost = 100.0f * sum / Observations.Sum_Obs;
}

void Dis_Restr_Cost(float& cost) {
  cost = Restraint_Cost(rc::Distance_Restraints, 0, Calc_Distance_Restraint);
}
// Only the restraints naming the atom are recalculated, but the sum runs over the whole list, so
// the others must already be up to date.
void Dis_Restr_Cost_Atom(int32_t atom, float& cost) {
  cost = Restraint_Cost(rc::Distance_Restraints, atom, Calc_Distance_Restraint);
}
void Ang_Restr_Cost(float& cost) { cost = Restraint_Cost(rc::Angle_Restraints, 0, Calc_Angle_Restraint); }
void Ang_Restr_Cost_Atom(int32_t atom, float& cost) {
  cost = Restraint_Cost(rc::Angle_Restraints, atom, Calc_Angle_Restraint);
}
void Tor_Restr_Cost(float& cost) { cost = Restraint_Cost(rc::Torsion_Restraints, 0, Calc_Torsion_Restraint); }
void Tor_Restr_Cost_Atom(int32_t atom, float& cost) {
  cost = Restraint_Cost(rc::Torsion_Restraints, atom, Calc_Torsion_Restraint);
}

// Atoms whose Free_Values[3] is below 0.001 add nothing. With 4 there and 3.6 in Free_Values[2],
// an atom adds 0.4 before the factor Coord_Norm.
void Coordination_Cost(float& cost) {
  float sum = 0.0f;
  for (const auto& a : Costs.Species_List.Atoms) {
    const float e = a.Free_Values[3];
    if (e >= 0.001f) sum += std::abs(e - a.Free_Values[2]);
  }
  cost = Costs.Coord_Norm * sum;
}

// Adds (Dmin / d)^power for neighbours that match a bump entry: at d = Dmin this is 1, and at half
// of it with power 4 it is 16. Longer distances fade towards 0 without a cut here. It reads the
// coordination table, which must be current.
void Anti_Bump_Cost(float& cost) {
  const auto& table = vdl::geometry::Coordination_Table;
  const auto& sl = Costs.Species_List.Atoms;
  float sum = 0.0f;
  for (std::size_t a = 0; a < sl.size() && a < table.Neighbour_Count.size(); ++a) {
    const std::string sa = vdl::Padded(sl[a].Chem_Symbol, 2);
    for (int32_t k = 0; k < table.Neighbour_Count[a]; ++k) {
      const int32_t b = table.Neighbour_Atom[a][U(k)];
      if (b < 1 || b > Job.Atoms.N_Atoms) continue;
      const std::string sb = vdl::Padded(Job.Atoms.Atoms[U(b - 1)].Chem_Symbol, 2);
      const float d = table.Neighbour_Dist[a][U(k)];
      for (int32_t j = 0; j < Costs.Num_Bump; ++j) {
        const std::string& s1 = Costs.Bump_Species1[U(j)];
        const std::string& s2 = Costs.Bump_Species2[U(j)];
        if ((sa == s1 || sa == s2) && (sb == s1 || sb == s2) && d > 0.0f)
          sum += std::pow(Costs.Bump_Dmin[U(j)] / d, static_cast<float>(Costs.Bump_Power[U(j)]));
      }
    }
  }
  cost = sum;
}

void Profile_Cost(float& cost) {
  auto& obs = Observations;
  if (obs.Points.empty()) {
    cost = 0.0f;
    return;
  }
  const auto& refl = obs.Obs_Reflections;
  const auto intensity = [&](const Profile_Point& p, float k) {
    float y = 0.0f;
    for (int32_t j = 0; j < p.Num_Contrib && U(j) < p.Shape.size(); ++j) {
      const int32_t r = p.First_Ref + j;
      if (r < 1 || r > refl.Num_Refl) continue;
      const float fc = refl.Refl[U(r - 1)].Fcalc;
      y += p.Shape[U(j)] * k * fc * fc;
    }
    return y;
  };
  float q = 0.0f;
  // The sum is made with the present scale, so the new one is a correction of it: scale 2, q = 50
  // and Sum_Yobs = 100 give 4. A q of zero leaves the scale unchanged.
  for (const Profile_Point& p : obs.Points) q += intensity(p, obs.Scale_Factor);
  if (!std::isfinite(q))
    obs.Scale_Factor = std::numeric_limits<float>::quiet_NaN();
  else if (q > 0.0f)
    obs.Scale_Factor = obs.Sum_Yobs / q * obs.Scale_Factor;
  float sum = 0.0f;
  for (Profile_Point& p : obs.Points) {
    p.Ycalc = intensity(p, obs.Scale_Factor);
    const float d = p.Yobs - p.Ycalc;
    if (!obs.Weight_Given) {
      sum += std::abs(d);
      continue;
    }
    float var = p.Variance;
    if (obs.Weight_Scheme == 1) {
      var = obs.Mean_Variance;
    } else if (obs.Weight_Scheme == 2) {
      // The variance grows with a blend that leans on the calculated value: Yobs 10 and Ycalc 13
      // give m = 12 and 0.04 * 144 = 5.76, to which the point's own variance is added.
      const float m = (p.Yobs + 2.0f * p.Ycalc) / 3.0f;
      var = 0.04f * m * m + p.Variance;
    }
    if (var > 0.0f) sum += d * d / var;
  }
  // The weighted form is divided by points less refined parameters, so there must be more points
  // than parameters; the other is a percentage of the observed sum.
  cost = obs.Weight_Given ? sum / static_cast<float>(obs.Num_Points - rc::Refinable_Parameters.Count)
                          : 100.0f * sum / obs.Sum_Yobs;
}

}  // namespace thermion::run
