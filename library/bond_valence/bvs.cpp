/*
 * Sums the valences of the bonds from an atom to its oppositely charged neighbours, compares the
 * sum with the atom's charge, and reports the result in a listing and a summary file. Calc_BVS
 * settles the tolerance and pair parameters, then walks the neighbour table atom by atom.
 * Coordinated atoms add their deviations to four running sums, which Write_Instability_Indices
 * turns into global figures after the loop. Text goes through Output, which drops what is meant
 * for an absent destination. Atom and species numbers count from 1, so vectors are indexed with
 * one less, while d0 and b0 take the species number itself.
 */
#include "vdl/bond_valence/bvs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/bond_valence/internal.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/bond_valence/tables.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/strings/files.hpp"

namespace vdl::bond_valence {

namespace {

using records::Item;

// Nearest integer, halves away from zero, kept inside the 32-bit range (a
// field too narrow for it then shows asterisks).
int32_t Nint(float x) {
  // Negated so that NaN, for which the comparison is false, is caught here too; it then yields the
  // largest value, as NaN < 0 is also false. The limit of 2.0e9 lies below 2147483647, so the
  // conversion further down cannot overflow.
  if (!(std::fabs(x) < 2.0e9f))
    return x < 0.0f ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::lround(x));
}

struct Output {
  std::optional<int32_t> listing;
  int32_t summary = -1;  // -1 when the summary file is not open

  void Line(std::string_view text) const {
    if (listing) records::Write_Record(*listing, text);
  }
  void Formatted(std::string_view format, std::initializer_list<Item> items) const {
    if (listing) records::Write_Formatted(*listing, format, items);
  }
  void Summary(std::string_view format, std::initializer_list<Item> items) const {
    if (summary >= 0) records::Write_Formatted(summary, format, items);
  }
};

float Ratio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

}  // namespace

// The deviation is the slope of the exponential, Valence / B0, times the deviation of the
// distance. With d0 = 2.0, B0 = 0.4 and Dist = 2.4 the valence is exp(-1) = 0.368, and a
// Dist_Sigma of 0.004 gives 0.0037.
void Calc_Bond_Valence(float d0, float B0, float Dist, float Dist_Sigma, float& Valence,
                       float& Valence_Sigma) {
  Valence = std::exp((d0 - Dist) / B0);
  Valence_Sigma = Valence * Dist_Sigma / B0;
}

namespace {

// The summary file (code_sum.bvs, or summary.bvs without a code), created
// anew, with its heading.
void Open_Summary(Output& out, const std::optional<std::string>& File_Code) {
  const std::string name = File_Code ? std::string(vdl::Used(*File_Code)) + "_sum.bvs" : "summary.bvs";
  const int32_t unit = strings::Get_Free_Unit();
  if (unit > 0 && records::Open(unit, name,
                                {records::Open_Status::Replace, records::Open_Action::Write,
                                 records::Open_Access::Sequential, records::Open_Form::Formatted,
                                 records::Open_Position::Append}) == records::Ok) {
    out.summary = unit;
  } else {
    // A failed open is recorded but does not stop the run: summary stays -1, so the heading and
    // the later summary lines are dropped.
    Set_Err_Bond_Valence("Error opening the file: " + name + ": " + records::Open_Failure_Reason());
  }
  out.Summary("(a)", {"  Subroutine Calc_BVS (TMV-ORX, version: March-2005)"});
  out.Summary("(a)", {File_Code ? "  Title: Summary of Bond-Valence calculations for file: " +
                                      std::string(vdl::Used(*File_Code)) + ".vdf"
                                : std::string("  Title: Summary of Bond-Valence calculations ")});
  out.Summary("(a)", {"   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)"});
}

// The global instability indices from the sums of the deviations t0 (over
// the asymmetric unit), ta, tb and tc (weighted by the multiplicities), and
// their explanation; an empty list or cell gives 0.
void Write_Instability_Indices(Output& out, const Atom_Species_List& list, float t0, float ta, float tb,
                               float tc) {
  // Two atoms that miss their charge by 0.1 and 0.2 give t0 = 0.05 and an index of 100 * sqrt(0.05
  // / 2) = 15.8.
  const float gii_old = 100.0f * std::sqrt(Ratio(t0, static_cast<float>(list.Num_Atoms)));
  const float gii_a = 100.0f * Ratio(ta, list.N_Atoms_UCell);
  // Not multiplied by 100, because tb is summed from deviations that are already percentages.
  const float gii_b = Ratio(tb, list.N_Atoms_UCell);
  const float gii_c = 100.0f * std::sqrt(Ratio(tc, list.N_Atoms_UCell));
  out.Line("");
  out.Line(" => Lines concerning predicted average distances and single");
  out.Line("    bond-valence values, as well as the deviations from the");
  out.Line("    Equal Valence Rule,  apply only to those central atoms");
  out.Line("    having N coordination-atoms of the same chemical species. ");
  out.Line("    (The term 'single bond-valence' refers to the valence value");
  out.Line("    of a single bond for a regular polyhedron, so S=Valence/N)");
  out.Line("");
  out.Line("");
  out.Line(
      " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).");
  out.Line(
      "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ");
  out.Line(
      "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ");
  out.Line(
      "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0");
  out.Line("");
  const std::array<std::pair<std::string_view, float>, 4> gii = {{
      {" =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =", gii_old},
      {" =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =", gii_a},
      {" =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =", gii_b},
      {" =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=", gii_c},
  }};
  for (std::size_t g = 0; g < gii.size(); ++g) {
    const char* unit_text = g == 2 ? " %" : " /100";
    out.Formatted("(a,f7.2,a)", {gii[g].first, gii[g].second, unit_text});
  }
  for (std::size_t g = 0; g < gii.size(); ++g)
    out.Summary("(a,f7.2,a)", {gii[g].first, gii[g].second, g == 2 ? " %" : " /100"});
}

}  // namespace

void Calc_BVS(const Atom_Species_List& list, std::optional<int32_t> Listing_Unit,
              std::optional<int32_t> Num_User_Pars, std::span<const std::string> User_Pars,
              std::optional<std::string> File_Code) {
  Init_Err_Bond_Valence();
  Output out{Listing_Unit};
  float tol = list.Tolerance * 0.01f;
  // Tolerance is a percentage, so 20 becomes 0.2; zero, negative or tiny values fall back to that
  // same 20 %.
  if (tol <= 0.001f) tol = 0.2f;

  out.Line("");
  out.Line("  ------------------------------------------------");
  out.Line("  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
  out.Line("  ------------------------------------------------");
  out.Line("");
  out.Line(" Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
  out.Line(Num_User_Pars ? "   (read from external conditions)" : "   (data read from internal table)");
  out.Line("");

  // Must precede the sums below, which read the pair table through d0 and b0 and would otherwise
  // use the values from before the override.
  if (Num_User_Pars && !User_Pars.empty()) Set_BVS_User_Pars(list, *Num_User_Pars, User_Pars);

  const auto& d0 = BVS_Pair_Table.d0;
  const auto& b0 = BVS_Pair_Table.B0;
  // The smallest of the sizes, so that a species number from 1 to ns is valid in the pair tables,
  // the species list and the radii alike.
  const int32_t ns = std::min<int32_t>({list.Num_Species, d0.Order, b0.Order, BV_Pair_Ref.Order,
                                        static_cast<int32_t>(list.Species.size()),
                                        static_cast<int32_t>(list.Radii.size())});
  // Species are numbered with the cations first, so k1 and k2 run over cation-anion pairs. Testing
  // Listing_Unit in the loop condition skips the loop when there is no listing.
  for (int32_t k1 = 1; Listing_Unit && k1 <= std::min(list.Num_Cations, ns); ++k1)
    for (int32_t k2 = list.Num_Cations + 1; k2 <= ns; ++k2)
      detail::Write_BVS_Pair_Lines(*Listing_Unit, list, k1, k2);

  Open_Summary(out, File_Code);
  const auto& ct = geometry::Coordination_Table;
  const int32_t na = std::min(list.Num_Atoms, static_cast<int32_t>(list.Atoms.size()));
  float t0 = 0.0f, ta = 0.0f, tb = 0.0f, tc = 0.0f;
  for (int32_t i = 1; i <= na; ++i) {
    const atoms::Atom& ai = list.Atoms[i - 1];
    const float q = ai.Charge;
    const float sign_q = q < 0.0f ? -1.0f : 1.0f;
    const int32_t c = ai.Aux_Index[0];
    const std::string label_i = vdl::Padded(ai.Label, atoms::Label_Length);
    out.Line("");
    out.Line("");
    out.Line("    -------------------------------------------------------------------");
    // The bracketed deviation is in units of the last printed digit: the occupancy has three
    // decimals, so 0.012 appears as (12).
    out.Formatted("(a,a4,a,f6.3,a,i3,a)",
                  {" => Bond-valence and coordination of atom: ", label_i, " occupancy: ", ai.Free_Values[0],
                   "(", Nint(1000.0f * ai.Free_Values[1]), ")"});
    out.Line("    -------------------------------------------------------------------");
    out.Line("");

    int32_t n_bonds = 0, last = 0;
    float neff = 0.0f, sum_d = 0.0f, sum_d2 = 0.0f, sum_sd2 = 0.0f, bvs = 0.0f, sum_s2 = 0.0f, sum_ss2 = 0.0f;
    // An atom without a valid species, or beyond the end of the neighbour table, gets no
    // neighbours and is reported as non-coordinated. The loop relies on this check when it uses c
    // as an index.
    const int32_t n_neigh = c >= 1 && c <= ns && i <= ct.Atom_Count &&
                                    i <= static_cast<int32_t>(ct.Neighbour_Count.size())
                                ? std::min(ct.Neighbour_Count[i - 1], ct.Max_Neighbours)
                                : 0;
    for (int32_t j = 1; j <= n_neigh; ++j) {
      const auto row = static_cast<std::size_t>(i - 1), entry = static_cast<std::size_t>(j - 1);
      const int32_t k = ct.Neighbour_Atom[row][entry];
      if (k < 1 || k > na) continue;
      const atoms::Atom& ak = list.Atoms[k - 1];
      const int32_t e = ak.Aux_Index[0];
      if (e < 1 || e > ns) continue;  // an atom without a species bonds nothing
      if ((ak.Charge < 0.0f ? -1.0f : 1.0f) == sign_q) continue;
      const float d = ct.Neighbour_Dist[row][entry];
      const float sd = ct.Neighbour_Dist_Sigma[row][entry];
      // With radii 0.6 and 1.4 and tol = 0.2 the longest bond kept is 2.0 * 1.2 = 2.4.
      if (d > (list.Radii[c - 1] + list.Radii[e - 1]) * (1.0f + tol)) continue;
      ++n_bonds;
      const float occ_k = ak.Free_Values[0];
      neff += occ_k;
      sum_d += d;
      sum_d2 += d * d;
      sum_sd2 += sd * sd;
      // Remembers the species of the last bond accepted, which the predicted distance below uses
      // for the whole polyhedron; that figure therefore applies to neighbours of one species.
      last = e;
      const float s = std::exp((d0(c, e) - d) / b0(c, e));
      // A half-occupied neighbour gives half a bond, here and in neff, while the distance averages
      // below count every kept bond as one.
      const float sij = occ_k * s;
      const float ssij = occ_k * (s * sd / b0(c, e));
      bvs += sij;
      sum_s2 += sij * sij;
      sum_ss2 += ssij * ssij;
      out.Formatted("(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)",
                    {" (", label_i, ")-(", vdl::Padded(ak.Label, atoms::Label_Length), ") :", d, "(",
                     Nint(10000.0f * sd), ")  ", sij, "(", Nint(1000.0f * ssij), ")"});
    }
    // Leaves before the averages, which divide by the number of bonds, and adds nothing to the
    // four sums.
    if (n_bonds == 0) {
      if (Listing_Unit) {
        records::Write_List(*Listing_Unit, {" => Warning!! atom: ", label_i, " is non-coordinated"});
        records::Write_List(*Listing_Unit, {"    Increase the tolerance factor for ionic radii"});
      }
      continue;
    }
    const float n_f = static_cast<float>(n_bonds);
    const float dav = sum_d / n_f;
    const float sdav = std::sqrt(sum_sd2) / n_f;
    // Relative variance of the bond lengths in units of 1e-4. Lengths 1.9 and 2.1 have a mean
    // square of 4.01 and a mean of 2.0, so 4.01 / 4 - 1 = 0.0025 is shown as 25.
    const float distortion = (sum_d2 / n_f / (dav * dav) - 1.0f) * 10000.0f;
    const float sbvs = std::sqrt(sum_ss2);
    const float r1 = bvs - std::fabs(q);
    const float dev = std::fabs(r1 / q) * 100.0f;
    // With every kept neighbour of zero occupancy there is no regular
    // polyhedron to speak of: S and the predicted distance are shown as 0.
    const float s_single = neff == 0.0f ? 0.0f : std::fabs(q) / neff;
    // The valence formula solved for the distance, d = d0 - B0 ln S, so S = 1 gives d0 itself. S
    // is also 0 for a neutral atom, and the test keeps log away from that.
    const float dpred = s_single > 0.0f ? d0(c, last) - b0(c, last) * std::log(s_single) : 0.0f;
    // Spread of the valences, as the root of the mean square minus the squared mean: 0.4 and 0.6
    // give sqrt(0.26 - 0.25) = 0.1. For equal valences rounding can leave a tiny negative
    // difference, which fabs keeps out of the root.
    const float r2 = std::sqrt(std::fabs(sum_s2 / n_f - (bvs / n_f) * (bvs / n_f)));
    // Multiplicity times occupancy weights the atom by its share of the full cell, to match the
    // division by N_Atoms_UCell in the indices.
    const float w = static_cast<float>(ai.Multiplicity) * ai.Free_Values[0];
    t0 += r1 * r1;
    ta += std::fabs(r1) * w;
    tb += dev * w;
    tc += r1 * r1 * w;

    if (Listing_Unit) {
      out.Line("");
      out.Formatted("(a,i5,a,f5.2,a,a4)", {" Coordination number: ", n_bonds,
                                           "      Eff.Coor. number: ", neff, "  for atom: ", label_i});
      out.Formatted("(a,f8.4,a,i4,a,f8.3,a)", {" Average distance  :", dav, "(", Nint(10000.0f * sdav),
                                               ")  Distortion:  ", distortion, " xE-04"});
      out.Formatted("(a,f8.4,a,f6.3)",
                    {" Predicted distance:", dpred, "        Single bond-valence S=", s_single});
      out.Formatted("(a,f8.3/a,f8.3,a,i3,a)",
                    {"                                      Valence: ", q,
                     "                                         Sums: ", bvs, "(", Nint(1000.0f * sbvs), ")"});
      out.Formatted("(a,2f8.3/a)", {" Deviation from the Valence Sum Rule (r1,%dev):", r1, dev,
                                    " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} "});
      out.Formatted("(a,f8.3/a)",
                    {" Deviation from the Equal Valence Rule    (r2):", r2, " {r2=<sij-<sij>>rms}"});
      out.Summary("(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,2f12.3,a,i3,a)",
                  {label_i, neff, dav, "(", Nint(10000.0f * sdav), ")", distortion, q, bvs, "(",
                   Nint(1000.0f * sbvs), ")"});
    }
  }

  // Runs once the four sums are complete and before the summary is closed, as the indices are
  // appended there too.
  Write_Instability_Indices(out, list, t0, ta, tb, tc);
  if (out.summary >= 0) records::Close(out.summary);
}

}  // namespace vdl::bond_valence
