// The magnetic CIF files of a run: the refined model in its magnetic space
// group, and the magnetic cell of a propagation-vector model expanded in P1.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/magnetic_listing.hpp"
#include "qd/final_output/mode_structures.hpp"
#include "qd/final_output/report_cif.hpp"
#include "qd/final_output/viewer_lines.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/moment_helpers.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/lattice.hpp"

namespace qd::final_output {

namespace {

// 8 times pi squared, the factor between the isotropic B and U: B = 0.8 gives U = 0.8 / 78.957 =
// 0.0101.
constexpr double Eight_Pi2 = 78.95683520871486;
// The limit on generated atoms, tested in P1_Mcif_Lines before memory is reserved for them.
constexpr std::size_t Max_P1_Atoms = 1000000;

// The value(sigma) text with its leading blank (none before a minus sign),
// trailing blanks removed.
std::string Value_Text(float value, float sigma) {
  return vdl::Trimmed(vdl::strings::Format_Value_Sigma(value, sigma, 40), vdl::Trim::Trailing);
}

// Parameter numbers count from 1, and 0 or less means that the value is not refined, so its sigma
// is 0 and the text gets no uncertainty from the fit.
float Sigma_Of(int32_t code) { return code > 0 ? Arr.SVALX(code) : 0.0f; }

// True for the two kinds of phase described by a magnetic space group: the crystal and magnetic
// type with Isy 2, under either sign of Jbt, and the magnetic symmetry-mode type.
bool Magnetic_Group_Flag(const Phase_Control& pc) {
  return (std::abs(pc.Jbt) == Abs_Jbt_Crystal_Magnetic && pc.Isy == 2) || pc.Jbt == Jbt_Magnetic_Modes;
}

// Opens the data block and adds the items the program has no value for, as "?" or empty text
// fields. Both CIF writers call it, so their blocks carry the same name for the same phase.
void Placeholder_Block(std::vector<std::string>& out, int32_t n) {
  out.push_back("data_" + Mcif_Block_Name(n));
  for (const char* l : {"_citation_journal_abbrev ?",
                        "_citation_journal_volume ?",
                        "_citation_page_first     ?",
                        "_citation_page_last      ?",
                        "_citation_article_id     ?",
                        "_citation_year           ?",
                        "loop_",
                        "_citation_author_name",
                        "?",
                        "",
                        "_atomic_positions_source_database_code_ICSD  ?",
                        "_atomic_positions_source_other    .  ",
                        "",
                        "_Neel_temperature  ?",
                        "_magn_diffrn_temperature  ?",
                        "_exptl_crystal_magnetic_properties_details",
                        ";",
                        ";",
                        "_active_magnetic_irreps_details",
                        ";",
                        ";",
                        " ",
                        "_magnetic_space_group_standard_setting  'no'"})
    out.emplace_back(l);
}

// The order is that of the stored cell constants, since the writers index both with the same j.
// The tags are padded to one width so that the values line up.
const std::array<const char*, 6> Cell_Tags = {"_cell_length_a    ", "_cell_length_b    ",
                                              "_cell_length_c    ", "_cell_angle_alpha ",
                                              "_cell_angle_beta  ", "_cell_angle_gamma "};

// The refined value and sigma of cell parameter j (0..5) of phase n in
// pattern p.
void Cell_Value(int32_t n, int32_t p, int32_t j, float& value, float& sigma) {
  // Cell parameters occupy the phase's parameter slots 6 to 11. A refined one is read from the
  // list of refined values, and one without a parameter number from the stored cell constants.
  const int32_t code = Phase_Param_No(n, 6 + j, p);
  value = code > 0 ? Arr.VALX(code) : Phase_Pat(n, p).Cell_Constants[static_cast<std::size_t>(j)];
  sigma = Sigma_Of(code);
}

// The element of an atom's form-factor code in the refined model: the
// magnetic form-factor name without its leading letter for the magnetic
// atoms of a group phase, the code itself otherwise.
std::string Mcif_Type_Symbol(const Phase_Control& pc, const Atom_Params& a) {
  if ((std::abs(pc.Jbt) == Abs_Jbt_Crystal_Magnetic || Magnetic_Group_Flag(pc)) && (a.N_t == 1 || a.N_t == 3))
    return vdl::Trimmed(Magnetic_Element(a.Atom_Type), vdl::Trim::Trailing);
  // Padding to four characters makes the first two exist even for an empty code. Only those two
  // change case, so "FE" becomes "Fe".
  std::string s = vdl::Padded(a.Atom_Type, 4).substr(0, 4);
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return vdl::Trimmed(s, vdl::Trim::Trailing);
}

// The coordinate c (1..3) of atom k of a symmetry-mode phase: the stored
// value moved by every mode vector acting on the atom, with the sigma of
// the refined amplitudes.
void Mode_Coordinate(int32_t n, int32_t k, int32_t c, float& value, float& sigma) {
  const Atom_Params& a = Atom(k);
  double v = Mode_Parent_Position(n, k)[static_cast<std::size_t>(c - 1)], s2 = 0.0;
  const auto ph = static_cast<std::size_t>(n - 1);
  if (ph < Vector_Modes.size()) {
    const auto& modes = Vector_Modes[ph];
    // The count is limited both by the modes stored and by the number the phase declares, so
    // neither a short list nor a negative number is overrun.
    const auto count = std::min<std::size_t>(modes.size(),
                                             static_cast<std::size_t>(std::max(Phase(n).N_vector_modes, 0)));
    for (std::size_t r = 0; r < count; ++r) {
      const Polarisation_Vector& m = modes[r];
      // Both labels are padded to the same length before the comparison, so a difference in
      // trailing blanks does not separate a mode from its atom.
      if (vdl::Padded(m.Atm, Label_Length) != vdl::Padded(a.Atom_Label, Label_Length)) continue;
      // The amplitude of mode Nm is in phase slot 97 + Nm, the first in 98. A number that falls
      // outside the slots is skipped instead of reading past them.
      if (m.Nm < 1 || 97 + m.Nm > Phase_Slots) continue;
      // The shift is the amplitude times this factor: an amplitude of 0.02 on a component of 0.5
      // with Coeff 1 moves the coordinate by 0.01.
      const double e = static_cast<double>(m.V[static_cast<std::size_t>(c - 1)]) * m.Coeff;
      v += static_cast<double>(Phase_Value(n, 97 + m.Nm, 1)) * e;
      const int32_t code = Phase_Param_No(n, 97 + m.Nm, 1);
      // The contributions add as squares, which treats the amplitudes as uncorrelated: 0.003 and
      // 0.004 give a sigma of 0.005. Amplitudes that are not refined move the atom but add nothing
      // here.
      if (code > 0) s2 += std::pow(static_cast<double>(Arr.SVALX(code)) * e, 2);
    }
  }
  value = static_cast<float>(v);
  sigma = static_cast<float>(std::sqrt(s2));
}

// The operator text of entry k of the group with its time-inversion sign.
std::string Operator_Row(int32_t row, const vdl::magnetic::Magnetic_Space_Group_Type& g, std::size_t k,
                         bool force_plus) {
  // An entry beyond the stored texts is written as the identity, and one beyond the stored
  // magnetic operators as +1, so short lists never cause a read past their end. With force_plus
  // the sign is +1 whatever is stored.
  const std::string text = k < g.Sym_Op_Texts.size() ? vdl::Trimmed(g.Sym_Op_Texts[k], vdl::Trim::Trailing)
                                                     : std::string("x,y,z");
  const bool plus = force_plus || k >= g.Mag_Ops.size() || g.Mag_Ops[k].Time_Inversion > 0.0f;
  return records::Write_Formatted("(i4,a)", {row, "  " + text + (plus ? ",+1" : ",-1")}).front();
}

// Tells a pure translation from the other operators, which is how Mcif_Operator_Loops picks out
// the centring entries.
bool Identity_Rotation(const vdl::symmetry::Rot3& r) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (r[i][j] != (i == j ? 1 : 0)) return false;
  return true;
}

// X starts in units of the phase's cell and may lie outside it; Reduced_To_Magnetic_Cell turns it
// into a fraction of the magnetic cell. M is unaffected by that step.
struct P1_Atom {
  Vec3R X{}, M{};
  std::size_t Source = 0;  // the atom of the phase it comes from
};

// Positions within 0.001 (sum over the three coordinates, modulo lattice
// translations) of one already kept: a grid of 0.002 buckets, each position
// compared with the kept ones of its bucket and the neighbours.
class Site_Grid {
 public:
  // A position within the tolerance differs by at most 0.001 on each axis, half a bucket, so it is
  // in the same bucket or a direct neighbour and 27 lookups are enough. Widening the tolerance
  // beyond the bucket width would need a wider search.
  bool Taken(const Vec3R& x) const {
    const std::array<int64_t, 3> b = Bucket(x);
    for (int64_t i = -1; i <= 1; ++i)
      for (int64_t j = -1; j <= 1; ++j)
        for (int64_t k = -1; k <= 1; ++k) {
          // Wrapping makes the first and last buckets neighbours, so 0.9998 and 0.0001 are
          // compared although they lie at opposite ends of the cell.
          const auto it = cells_.find(Key({Wrap(b[0] + i), Wrap(b[1] + j), Wrap(b[2] + k)}));
          if (it == cells_.end()) continue;
          for (const Vec3R& y : it->second) {
            float d = 0.0f;
            for (std::size_t c = 0; c < 3; ++c) {
              float e = x[c] - y[c];
              // Removes whole lattice translations from the difference: 0.9996 against 0.0001
              // gives 0.9995, which becomes -0.0005 and counts as 0.0005.
              e -= std::round(e);
              d += std::fabs(e);
            }
            if (d <= 0.001f) return true;
          }
        }
    return false;
  }
  // Stores the position without testing it, so the caller asks Taken first.
  void Add(const Vec3R& x) { cells_[Key(Bucket(x))].push_back(x); }

 private:
  static constexpr int64_t N = 500;
  // The remainder of a negative number is negative in C++, hence the added N: -1 gives 499.
  static int64_t Wrap(int64_t i) { return ((i % N) + N) % N; }
  static std::array<int64_t, 3> Bucket(const Vec3R& x) {
    std::array<int64_t, 3> b{};
    for (std::size_t c = 0; c < 3; ++c)
      b[c] = Wrap(static_cast<int64_t>(std::floor(x[c] * static_cast<float>(N))));
    return b;
  }
  // Each index is below 500, so every bucket has its own key, up to 499 * 250000 + 499 * 500 + 499
  // = 124999999.
  static int64_t Key(const std::array<int64_t, 3>& b) { return (b[0] * N + b[1]) * N + b[2]; }
  std::unordered_map<int64_t, std::vector<Vec3R>> cells_;
};

float Reduced(float v) {
  float r = v - std::floor(v);
  // For a tiny negative value the sum with 1 rounds to exactly 1.0 in single precision; it is set
  // to 0 so that the result stays below 1.
  if (r >= 1.0f) r = 0.0f;
  return r;
}

}  // namespace

// Takes the job name without its folders, accepting either kind of slash, and adds the phase
// number to tell the phases of one job apart. The set of used names starts empty on each call, so
// nothing is carried over from the names made before.
std::string Mcif_Block_Name(int32_t n) {
  std::string job = vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing);
  if (const auto slash = job.find_last_of("/\\"); slash != std::string::npos) job = job.substr(slash + 1);
  std::set<std::string> used;
  return Cif_Block_Name(vdl::Fit(job, 20) + "_phase" + std::to_string(n), n, used);
}

namespace {

// The line that tells a magnetic CIF report of this program.
constexpr std::string_view Mcif_Banner =
    "###      Quandrel-generated mCIF output file  (version: May 2016)          ###";
// And of one in P1 of the magnetic cell, which takes the same name.
constexpr std::string_view P1_Mcif_Banner = "#  Magnetic CIF file generated by Quandrel in P1";

// The banner, the placeholders of the data block and the magnetic group
// with its parent.
void Mcif_Group_Lines(int32_t n, const vdl::magnetic::Magnetic_Space_Group_Type& g,
                      std::vector<std::string>& out) {
  const std::string hashes(78, '#'), rule = "#" + std::string(77, '=');
  out.push_back(hashes);
  out.emplace_back(Mcif_Banner);
  out.push_back(hashes);
  out.emplace_back(" ");
  out.emplace_back("# Please notify any error or suggestion to: ");
  out.push_back("#           " + Cif_Contact + " (" + Cif_Contact_Address + ")");
  out.emplace_back("# Improvements will be progressively added as needed.");
  out.emplace_back(" ");
  out.push_back(rule);
  out.emplace_back(" data_global");
  out.push_back(rule);
  out.emplace_back(" ");
  Placeholder_Block(out, n);
  // Blanks inside the symbol are removed, so "P n m a" is written as "Pnma", while the group
  // number below only loses its trailing blanks.
  out.push_back("_parent_space_group_name_H-M  \"" + vdl::strings::Remove_Blanks(g.Parent_Symbol) + "\"");
  out.push_back(
      records::Write_Formatted("(a,i3)", {"_parent_space_group.IT_number  ", g.Parent_Number}).front());
  out.emplace_back("");
  out.push_back("_space_group.magn_number_BNS " + vdl::Trimmed(g.BNS_Number, vdl::Trim::Trailing));
  out.push_back("_space_group.magn_name_BNS   " + vdl::strings::Remove_Blanks(g.BNS_Symbol));
  out.push_back("_magnetic_space_group.transform_from_parent_Pp_abc  '" +
                vdl::Trimmed(g.Transform_From_Parent, vdl::Trim::Trailing) + "'");
  out.push_back("_magnetic_space_group.transform_to_standard_Pp_abc  '" +
                vdl::Trimmed(g.Transform_To_Standard, vdl::Trim::Trailing) + "'");
  out.emplace_back("_space_group.magn_number_OG  ?");
  out.emplace_back("_space_group.magn_name_OG    ?");
  out.emplace_back("");
  out.emplace_back("");
}

// The cell of phase n in pattern p; a hexagonal cell has a = b and its
// angles fixed.
void Mcif_Cell_Lines(int32_t n, int32_t p, std::vector<std::string>& out) {
  const Phase_Control& pc = Phase(n);
  const bool hexagonal = pc.Laue >= 8 && pc.Laue <= 12;
  std::array<std::string, 6> cell;
  for (int32_t j = 0; j < 6; ++j) {
    float v = 0.0f, s = 0.0f;
    Cell_Value(n, p, j, v, s);
    // The angles come straight from the stored constants with sigma 0, even if a parameter number
    // is attached to them.
    if (hexagonal && j >= 3) {
      v = Phase_Pat(n, p).Cell_Constants[static_cast<std::size_t>(j)];
      s = 0.0f;
    }
    cell[static_cast<std::size_t>(j)] = Value_Text(v, s);
  }
  // The finished text is copied, so b repeats both the value and the uncertainty of a.
  if (hexagonal) cell[1] = cell[0];
  for (std::size_t j = 0; j < 6; ++j) out.push_back(Cell_Tags[j] + cell[j]);
  out.emplace_back("");
  out.emplace_back("");
}

// The operators of the group and, when it has them, its centring and
// anti-centring translations.
void Mcif_Operator_Loops(const vdl::magnetic::Magnetic_Space_Group_Type& g, std::vector<std::string>& out) {
  out.emplace_back("loop_");
  out.emplace_back("    _space_group_symop.magn_id");
  out.emplace_back("    _space_group_symop.magn_operation_xyz");
  const auto total = static_cast<std::size_t>(std::max(g.Multip, 0));
  // The number of leading entries listed as operators: the reduced ones, doubled when Centred is
  // 2, and never more than the whole list. With Multip 16, 4 reduced operators and Centred 2, m is
  // 8, and entries 9 to 16 are left for the translation loop.
  const auto m = std::min<std::size_t>(
      total, static_cast<std::size_t>(std::max(g.Num_Reduced_Ops, 0) * (g.Centred == 2 ? 2 : 1)));
  for (std::size_t k = 0; k < m; ++k) out.push_back(Operator_Row(static_cast<int32_t>(k + 1), g, k, false));
  if (g.Num_Centring > 1 || g.Num_Anti_Centring > 0) {
    out.emplace_back("");
    out.emplace_back("loop_");
    out.emplace_back("    _space_group_symop.magn_centering_id");
    out.emplace_back("    _space_group_symop.magn_centering_xyz");
    // The centring loop starts with the identity, forced to +1; the entries found after it are
    // numbered from 2.
    out.push_back(Operator_Row(1, g, 0, true));
    int32_t row = 1;
    // Past the first m entries only those with an identity rotation are wanted, as the others
    // repeat an operator combined with a translation. Their own sign is kept, so an anti-centring
    // translation ends in -1.
    for (std::size_t k = m; k < total && k < g.Sym_Ops.size(); ++k)
      if (Identity_Rotation(g.Sym_Ops[k].Rotation)) out.push_back(Operator_Row(++row, g, k, false));
  }
}

// The rows of the loops of atom sites, anisotropic displacements and
// magnetic moments of phase n.
struct Mcif_Atom_Rows {
  // The lists may differ in length: each atom has a row in Sites, while Aniso takes only those
  // with N_t 2 or 3 and Moments those with N_t 1 or 3.
  std::vector<std::string> Sites, Aniso, Moments;
};

Mcif_Atom_Rows Mcif_Atoms(int32_t n) {
  const Phase_Control& pc = Phase(n);
  const vdl::magnetic::Magnetic_Space_Group_Type& g = pc.Mag_Spg;
  Mcif_Atom_Rows rows;
  std::vector<std::string>&sites = rows.Sites, &aniso = rows.Aniso, &moments = rows.Moments;
  const int32_t first = First_Atom(n);
  const float general = static_cast<float>(g.Multip);
  const float norm = Occ_Factor[static_cast<std::size_t>(n - 1)];
  // The moments and sigmas held by the cycle listing. They have one entry per magnetic atom in
  // atom order, not one per atom, so they are read with the separate counter "magnetic".
  const auto& table = qd::cycle_listing::Mag_Mom[static_cast<std::size_t>(n - 1)];
  const auto& table_sig = qd::cycle_listing::Mag_Mom_Sig[static_cast<std::size_t>(n - 1)];
  std::size_t magnetic = 0;
  for (int32_t k = first; k < first + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    const std::string label = vdl::Trimmed(a.Atom_Label, vdl::Trim::Trailing), type = Mcif_Type_Symbol(pc, a);
    std::string row = " " + label + " " + type;
    for (int32_t c = 1; c <= 3; ++c) {
      float v = Atom_Value(k, c), s = Sigma_Of(Atom_Param_No(k, c));
      // In a symmetry-mode phase the coordinate follows from the mode amplitudes, so this replaces
      // the value and sigma just read from the atom.
      if (pc.Jbt == Jbt_Magnetic_Modes) Mode_Coordinate(n, k, c, v, s);
      row += " " + Value_Text(v, s);
    }
    std::string adp = ".";
    // N_t selects the kind of displacement: 0, 1 and 4 are isotropic and converted from B, 2, 3
    // and 5 take an equivalent U from the betas, and other values get "?" with "." as the type.
    if (a.N_t == 0 || a.N_t == 1 || a.N_t == 4) {
      adp = "Uiso";
      const int32_t c = Atom_Param_No(k, At_Biso);
      const double b = c > 0 ? Arr.VALX(c) : Atom_Value(k, At_Biso);
      row += " " + Value_Text(static_cast<float>(b / Eight_Pi2), static_cast<float>(Sigma_Of(c) / Eight_Pi2));
    } else if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5) {
      adp = "Uani";
      float s = 0.0f;
      const float u = Ueq_Of_Betas(k, pc.Cell, s);
      row += " " + Value_Text(u, s);
    } else {
      row += " ?";
    }
    const float mult = static_cast<float>(Site_Mult[static_cast<std::size_t>(k - 1)]);
    if (mult > 0.0f && general > 0.0f && norm != 0.0f) {
      // The stored occupancy includes the site multiplicity over the general one and the phase's
      // factor, which are divided out here. A full site of multiplicity 4 in a group of 8 with
      // factor 1 is stored as 0.5, f is 0.5 and the file gets 1. If one of the three numbers is
      // missing, the row takes "?" instead.
      const float f = mult / general * norm;
      float o = Atom_Value(k, At_Occ) / f;
      // Rounding in a stored occupancy such as 0.9996 would otherwise show up as a partly filled
      // site.
      if (std::fabs(o - 1.0f) <= 0.001f) o = 1.0f;
      row += " " + Value_Text(o, Sigma_Of(Atom_Param_No(k, At_Occ)) / f);
    } else {
      row += " ?";
    }
    sites.push_back(row + " " + adp);

    if (a.N_t == 2 || a.N_t == 3) {
      // The six betas are in atom slots 13 to 18. Their sigmas go through the same conversion, and
      // the magnitude is written because a converted sigma can come out negative.
      vdl::cell::Tensor6 b{}, sb{};
      for (std::size_t q = 0; q < 6; ++q) {
        b[q] = Atom_Value(k, 13 + static_cast<int32_t>(q));
        sb[q] = Sigma_Of(Atom_Param_No(k, 13 + static_cast<int32_t>(q)));
      }
      const auto u = vdl::cell::Convert_Betas_U(b, pc.Cell), su = vdl::cell::Convert_Betas_U(sb, pc.Cell);
      std::string r = " " + label;
      for (std::size_t q = 0; q < 6; ++q) r += " " + Value_Text(u[q], std::fabs(su[q]));
      aniso.push_back(r + "  " + type);
    }
    if (a.N_t == 1 || a.N_t == 3) {
      std::string r = " " + label;
      for (std::size_t c = 0; c < 3; ++c) {
        float v = 0.0f, s = 0.0f;
        // The atom's own slots 6 to 8 are used for the crystal and magnetic type, and also when
        // the listing's table has no entry for this atom. Otherwise the components come from that
        // table.
        if (std::abs(pc.Jbt) == Abs_Jbt_Crystal_Magnetic || magnetic >= table.size()) {
          v = Atom_Value(k, 6 + static_cast<int32_t>(c));
          s = Sigma_Of(Atom_Param_No(k, 6 + static_cast<int32_t>(c)));
        } else {
          v = table[magnetic][c];
          s = magnetic < table_sig.size() ? table_sig[magnetic][c] : 0.0f;
          // Written as a negated test so that a NaN sigma becomes 0 as well as a negligible one.
          if (!(s > 1.0e-4f)) s = 0.0f;
        }
        r += " " + Value_Text(v, s);
      }
      moments.push_back(r);
      // Advances for each magnetic atom, even one that used its own slots, to stay in step with
      // the table.
      ++magnetic;
    }
  }
  return rows;
}

// The tags of each loop must keep the order in which Mcif_Atoms joins the columns of a row, for
// instance label, type, three coordinates, U, occupancy and displacement type for the sites.
void Mcif_Atom_Loops(const Mcif_Atom_Rows& rows, std::vector<std::string>& out) {
  const std::vector<std::string>&sites = rows.Sites, &aniso = rows.Aniso, &moments = rows.Moments;
  // A loop without rows is not CIF: the loops of a phase without atoms (or
  // without magnetic or anisotropic ones) are left out.
  if (!sites.empty()) {
    out.emplace_back("");
    out.emplace_back("loop_");
    for (const char* t : {"    _atom_site_label", "    _atom_site_type_symbol", "    _atom_site_fract_x",
                          "    _atom_site_fract_y", "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv",
                          "    _atom_site_occupancy", "    _atom_site_adp_type"})
      out.emplace_back(t);
    out.insert(out.end(), sites.begin(), sites.end());
  }
  if (!aniso.empty()) {
    out.emplace_back(" ");
    out.emplace_back("loop_");
    for (const char* t :
         {"    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
          "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
          "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"})
      out.emplace_back(t);
    out.insert(out.end(), aniso.begin(), aniso.end());
  }
  if (!moments.empty()) {
    out.emplace_back(" ");
    out.emplace_back("");
    out.emplace_back("loop_");
    for (const char* t : {"    _atom_site_moment_label", "    _atom_site_moment_crystalaxis_x",
                          "    _atom_site_moment_crystalaxis_y", "    _atom_site_moment_crystalaxis_z"})
      out.emplace_back(t);
    out.insert(out.end(), moments.begin(), moments.end());
  }
}

}  // namespace

// Builds the file in order: group, cell, operators, atoms. The cell is that of pattern p, while
// Mcif_Atoms reads values that belong to the phase as a whole. Nothing is written to disk here, so
// the lines can be used apart from Write_Mcif_File.
std::vector<std::string> Mcif_Lines(int32_t n, int32_t p) {
  const vdl::magnetic::Magnetic_Space_Group_Type& g = Phase(n).Mag_Spg;
  std::vector<std::string> out;
  Mcif_Group_Lines(n, g, out);
  Mcif_Cell_Lines(n, p, out);
  Mcif_Operator_Loops(g, out);
  Mcif_Atom_Loops(Mcif_Atoms(n), out);
  out.emplace_back("");
  return out;
}

bool Write_Mcif_File(const std::string& file_name, int32_t n, int32_t p) {
  return Write_Report_File(file_name, Mcif_Lines(n, p), {Mcif_Banner, P1_Mcif_Banner});
}

namespace {

// The propagation vectors of a phase, their labels, and the multipliers of
// the magnetic cell along the three axes.
struct Magnetic_Cell {
  std::vector<Vec3R> Kv;
  std::vector<std::string> Labels;
  std::array<int32_t, 3> Mult{1, 1, 1};
};

bool Propagation_Vectors(int32_t n, Magnetic_Cell& cell, std::string& refusal) {
  const Phase_Control& pc = Phase(n);
  // With Nvk_Sign 'Y' only the first half of the stored vectors is taken, so 4 gives 2. The limit
  // keeps the index within the phase's array.
  const int32_t nk = std::min(pc.Nvk_Sign == 'Y' ? pc.Nvk / 2 : pc.Nvk, Max_Kvectors);
  std::vector<Vec3R>& kv = cell.Kv;
  std::vector<std::string>& labels = cell.Labels;
  for (int32_t i = 0; i < nk; ++i) {
    kv.push_back(pc.Prop_Vectors[static_cast<std::size_t>(i)]);
    labels.push_back(vdl::strings::Remove_Blanks(records::Write_Formatted("(a,i2)", {"Kv_", i + 1}).front()));
  }
  // A phase without propagation vectors gets the zero vector. This gives a multiplier of 1 on each
  // axis and ensures the first vector exists when Generated_P1_Atoms reads it.
  if (kv.empty()) {
    kv.push_back(Vec3R{});
    labels.emplace_back("GM");
  }
  std::array<int32_t, 3>& mult = cell.Mult;
  for (const Vec3R& k : kv)
    for (std::size_t i = 0; i < 3; ++i) {
      // Looks for the smallest multiplier up to 8 that makes the component whole: 0.25 gives 4 and
      // 0 gives 1. A component of 0.1 would need 10, so the phase is refused with a message and
      // false.
      int32_t j = 1;
      while (j <= 8 && !vdl::numerics::Is_Integer(static_cast<float>(j) * k[i])) ++j;
      if (j > 8) {
        refusal = "The magnetic cell of phase " + std::to_string(n) +
                  " needs a multiplier above 8 (propagation vector component " +
                  vdl::Trimmed(records::Write_Formatted("(f10.5)", {k[i]}).front(), vdl::Trim::Trailing) +
                  "): no P1 magnetic CIF written";
        return false;
      }
      mult[i] = std::max(mult[i], j);
    }
  return true;
}

// The lattice translations of the magnetic cell in units of the phase's
// cell, each with the centring translations of the phase's lattice.
std::vector<Vec3R> Magnetic_Cell_Translations(const Phase_Control& pc, const std::array<int32_t, 3>& mult) {
  // The translations that the lattice letter adds to the origin, with R in hexagonal axes. A
  // letter not listed, such as P, adds none.
  std::vector<Vec3R> centring;
  switch (vdl::symmetry::Symbol_Lattice_Letter(pc.Spg_Symbol)[0]) {
    case 'A': centring = {{0.0f, 0.5f, 0.5f}}; break;
    case 'B': centring = {{0.5f, 0.0f, 0.5f}}; break;
    case 'C': centring = {{0.5f, 0.5f, 0.0f}}; break;
    case 'I': centring = {{0.5f, 0.5f, 0.5f}}; break;
    case 'R':
      centring = {{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}};
      break;
    case 'F': centring = {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}; break;
    default: break;
  }
  std::vector<Vec3R> trans;
  for (int32_t a = 0; a < mult[0]; ++a)
    for (int32_t b = 0; b < mult[1]; ++b)
      for (int32_t c = 0; c < mult[2]; ++c) {
        const Vec3R l{static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)};
        trans.push_back(l);
        for (const Vec3R& t : centring) trans.push_back({l[0] + t[0], l[1] + t[1], l[2] + t[2]});
      }
  return trans;
}

// The operators of phase n applied to its atoms (from atom_offset + 1) in
// every translation of the magnetic cell, with their moments.
std::vector<P1_Atom> Generated_P1_Atoms(int32_t n, int32_t atom_offset, const std::vector<Vec3R>& kv,
                                        const std::vector<Vec3R>& trans, int32_t nsym, std::size_t size) {
  const Phase_Control& pc = Phase(n);
  const bool basis = pc.Isy == -2;
  const bool centric = pc.Cen == 2;
  int32_t irrep_offset = 0;
  // Counts the magnetic matrices of the phases before this one, so the matrix number of an atom
  // within its phase can be turned into one that runs over all phases for Basis_Components.
  for (int32_t q = 1; q < n; ++q) irrep_offset += std::abs(Phase(q).MagMat);
  // Decides whether the inversion centre reverses the moment: entry 0 of the time-reversal signs
  // is 1 and the entry at Nsym is -1. The index is limited to the array, and basis-vector phases
  // never reverse here.
  const bool flip_centre = !basis && pc.Time_Rev[0] == 1 &&
                           pc.Time_Rev[static_cast<std::size_t>(std::min(pc.Nsym, Max_Time_Rev - 1))] == -1;
  constexpr double Two_Pi = 6.283185307179586;

  std::vector<P1_Atom> gen;
  gen.reserve(size);
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    // In a basis-vector phase the atoms with N_t 0 or 2, which carry no moment, are left out of
    // the file.
    if (basis && (a.N_t == 0 || a.N_t == 2)) continue;
    const auto v = [&](int32_t c) { return Atom_Value(k, c); };
    // Slots 6 to 8 hold the real part of the moment and 9 to 11 the imaginary part. For the
    // spherical types they are converted to vectors before an operator acts on them.
    Vec3R re{v(6), v(7), v(8)}, im{v(9), v(10), v(11)};
    if (!basis && (pc.Jbt == Jbt_Magnetic_Spherical || pc.Jbt == Jbt_Crystal_Magnetic_Spherical)) {
      vdl::magnetic::Sph_Moment_To_Vector(v(6), v(7), v(8), pc.Cell.Orth_Cr_cel, pc.Cell.Cell_Lengths, re);
      vdl::magnetic::Sph_Moment_To_Vector(v(9), v(10), v(11), pc.Cell.Orth_Cr_cel, pc.Cell.Cell_Lengths, im);
    }
    for (int32_t s = 1; s <= nsym; ++s) {
      const auto& op = pc.Spg.Operators[static_cast<std::size_t>(s - 1)];
      Vec3R x{};
      // The operator acts on the atom's coordinates as rotation plus translation, without
      // reduction to the cell. The phase of the moment depends on the translation added later, so
      // wrapping is left to Reduced_To_Magnetic_Cell.
      for (std::size_t i = 0; i < 3; ++i)
        x[i] = static_cast<float>(op.Rotation[i][0]) * v(1) + static_cast<float>(op.Rotation[i][1]) * v(2) +
               static_cast<float>(op.Rotation[i][2]) * v(3) + op.Translation[i];
      Vec3R P{}, Q{};
      // Starts from the atom's own phase in slot 12, in fractions of a turn, as the factor of two
      // pi below shows.
      double phi = v(12);
      if (!basis) {
        const int32_t m = a.Mag;
        // A matrix number outside the table leaves the moment as it is for every operator; inside
        // it, the code for matrix m and operator s selects the rotation of both parts.
        if (m <= 0 || m > Max_Mag_Matrices) {
          P = re;
          Q = im;
        } else {
          const int32_t code =
              pc.Mag_Rot_Num[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(s - 1)];
          P = Model_Rotated(code, re);
          Q = Model_Rotated(code, im);
        }
        const int32_t set = m >= 1 && m <= Max_Mag_Matrices ? m : 1;
        phi += pc.Mag_Phase[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(s - 1)];
      } else {
        Basis_Components(pc, irrep_offset + std::max(a.Mag, 1), s, k, P, Q);
      }
      for (std::size_t t = 0; t < trans.size(); ++t) {
        const Vec3R& L = trans[t];
        // For k = (0.5, 0, 0), L = (1, 0, 0) and phase 0 the angle is pi, so the moment in the
        // second cell is -P. A zero vector repeats the same moment in each cell.
        const double theta = Two_Pi *
                             (static_cast<double>(kv[0][0] * L[0] + kv[0][1] * L[1] + kv[0][2] * L[2]) + phi);
        Vec3R mom{};
        for (std::size_t i = 0; i < 3; ++i)
          mom[i] = static_cast<float>(P[i] * std::cos(theta) + Q[i] * std::sin(theta));
        gen.push_back({{x[0] + L[0], x[1] + L[1], x[2] + L[2]}, mom, static_cast<std::size_t>(k)});
        // A centric group stores only half of its operators, so the inverted position is added
        // here, in the same lattice translation and with the moment kept or reversed.
        if (centric) {
          Vec3R inv = mom;
          if (flip_centre)
            for (float& c : inv) c = -c;
          gen.push_back({{-x[0] + L[0], -x[1] + L[1], -x[2] + L[2]}, inv, static_cast<std::size_t>(k)});
        }
      }
    }
  }
  return gen;
}

// The generated atoms reduced to the magnetic cell; the later of two copies
// on one site (modulo lattice translations) is dropped.
std::vector<P1_Atom> Reduced_To_Magnetic_Cell(std::vector<P1_Atom>& gen, const std::array<int32_t, 3>& mult) {
  std::vector<P1_Atom> kept;
  Site_Grid grid;
  for (P1_Atom& g : gen) {
    // Dividing by the multiplier makes the coordinate a fraction of the magnetic cell: 1.25 in a
    // doubled cell becomes 0.625. This must come before the test for copies, or atoms in different
    // parts of the magnetic cell would be taken for the same site. It changes the caller's list in
    // place.
    for (std::size_t i = 0; i < 3; ++i) g.X[i] = Reduced(g.X[i] / static_cast<float>(mult[i]));
    // Several operators take an atom on a special position to the same point, and this keeps one
    // atom there, with the moment generated first.
    if (grid.Taken(g.X)) continue;
    grid.Add(g.X);
    kept.push_back(g);
  }
  return kept;
}

// The banner, the placeholders, the parent group, the magnetic cell and its
// propagation vectors, and the one operator of P1.
void P1_Header_Lines(int32_t n, const Magnetic_Cell& cell, std::vector<std::string>& out) {
  const Phase_Control& pc = Phase(n);
  const std::vector<Vec3R>& kv = cell.Kv;
  const std::vector<std::string>& labels = cell.Labels;
  const std::array<int32_t, 3>& mult = cell.Mult;
  std::string date;
  vdl::strings::Print_Date_Time(std::nullopt, &date, 132);
  for (const std::string_view l : std::initializer_list<std::string_view>{
           "#  ---------------------------------------------", P1_Mcif_Banner,
           "#  ---------------------------------------------",
           "# This is a simple mCIF in P1 in the magnetic unit cell",
           "# This is valid only for simple commensurate structures",
           "# (waiting for a more appropriate tool in the future...)"})
    out.emplace_back(l);
  out.push_back("# MagCIF file for: " + vdl::Trimmed(pc.Phase_Name, vdl::Trim::Trailing));
  out.push_back(vdl::Trimmed(date, vdl::Trim::Trailing));
  out.emplace_back(" ");
  Placeholder_Block(out, n);
  out.push_back("_parent_space_group.name_H-M  \"" + vdl::Trimmed(pc.Spg_Symbol, vdl::Trim::Trailing) + "\"");
  out.emplace_back("");
  for (const char* l : {"_space_group.magn_number_BNS  ?", "_space_group.magn_name_BNS    ?",
                        "_space_group.magn_number_OG   ?", "_space_group.magn_name_OG     ?", "", "loop_",
                        "_irrep_id", "_irrep_dimension", "_small_irrep_dimension", "_irrep_direction_type",
                        "_irrep_action", "_irrep_modes_number", " ?  ?  ?  ?  ?  ?", ""})
    out.emplace_back(l);
  for (std::size_t j = 0; j < 6; ++j) {
    float v = 0.0f, s = 0.0f;
    Cell_Value(n, 1, static_cast<int32_t>(j), v, s);
    // The three lengths and their sigmas are multiplied, the angles are not: a = 5 with multiplier
    // 2 is written as 10, with its sigma doubled.
    const float f = j < 3 ? static_cast<float>(mult[j]) : 1.0f;
    out.push_back(Cell_Tags[j] + Value_Text(f * v, f * s));
  }
  out.emplace_back("");
  out.emplace_back("loop_");
  out.emplace_back("_magnetic_propagation_vector_seq_id");
  out.emplace_back("_magnetic_propagation_vector_kxkykz");
  for (std::size_t i = 0; i < kv.size(); ++i) {
    std::string f = vdl::strings::Vector_To_Fractions(kv[i]);
    // The vector is written between quotes, so a surrounding pair of parentheses is removed; text
    // of another form is left alone.
    if (f.size() >= 2 && f.front() == '(' && f.back() == ')') f = f.substr(1, f.size() - 2);
    out.push_back(labels[i] + "  '" + f + "'");
  }
  out.emplace_back("");
  // One identity operator is enough because the atom loop lists the whole content of the magnetic
  // cell.
  for (const char* l : {"loop_", "_space_group_symop.magn_id", "_space_group_symop.magn_operation_xyz",
                        "_space_group_symop.magn_operation_mxmymz", "1   x,y,z,+1  mx,my,mz", ""})
    out.emplace_back(l);
}

// The loops of the atoms of the magnetic cell and of their moments.
void P1_Atom_Loops(const std::vector<P1_Atom>& kept, std::vector<std::string>& out) {
  // Labels: the atom's label and a counter restarting with every new label,
  // never cut (two names would read alike).
  std::vector<std::string> names;
  // The atoms arrive grouped by their source, because Generated_P1_Atoms has the atom as its outer
  // loop and the reduction keeps the order. Copies of "Fe1" therefore become Fe1_1, Fe1_2 and so
  // on.
  std::string previous;
  int32_t counter = 0;
  for (const P1_Atom& g : kept) {
    const std::string label = vdl::Trimmed(Atom(static_cast<int32_t>(g.Source)).Atom_Label,
                                           vdl::Trim::Trailing);
    counter = label == previous && !names.empty() ? counter + 1 : 1;
    previous = label;
    names.push_back(label + "_" + std::to_string(counter));
  }
  // The label column is at least 8 wide and always one wider than the longest name, so a blank
  // separates it from the next column in both loops.
  std::size_t width = 8;
  for (const std::string& s : names) width = std::max(width, s.size() + 1);
  if (!kept.empty()) {
    for (const char* l : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                          "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy"})
      out.emplace_back(l);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      std::string t = vdl::Trimmed(vdl::Padded(Atom(static_cast<int32_t>(kept[i].Source)).Atom_Type, 4),
                                   vdl::Trim::Trailing);
      // A magnetic form-factor name loses its leading M or J and its last digit: "MFE3" gives
      // "FE", written as "Fe". The test for the digit keeps a plain "MN" from being cut.
      if (!t.empty() && (t[0] == 'M' || t[0] == 'J') &&
          std::isdigit(static_cast<unsigned char>(t.back())) != 0)
        t = t.size() > 2 ? t.substr(1, t.size() - 2) : std::string();
      // The symbol may be empty after the cut, so it is padded again before its first two
      // characters are touched.
      t = vdl::Padded(t, 4);
      t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
      t[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[1])));
      const Vec3R& x = kept[i].X;
      out.push_back(records::Write_Formatted("(a,a6,3f14.5,f8.4)",
                                             {vdl::Padded(names[i], width), t, x[0], x[1], x[2], 1.0f})
                        .front());
    }
    out.emplace_back("");
    for (const char* l : {"loop_", "_atom_site_moment_label", "_atom_site_moment_crystalaxis_x",
                          "_atom_site_moment_crystalaxis_y", "_atom_site_moment_crystalaxis_z"})
      out.emplace_back(l);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const Vec3R& m = kept[i].M;
      out.push_back(
          records::Write_Formatted("(a,3f14.5)", {vdl::Padded(names[i], width), m[0], m[1], m[2]}).front());
    }
  }
}

}  // namespace

// Settles the magnetic cell and makes all the tests that can refuse the phase before an atom is
// generated. On false, out is empty and refusal holds the reason; on true, refusal is empty.
// atom_offset is the number of atoms before this phase, whose own start at atom_offset + 1.
bool P1_Mcif_Lines(int32_t n, int32_t atom_offset, std::vector<std::string>& out, std::string& refusal) {
  const Phase_Control& pc = Phase(n);
  out.clear();
  refusal.clear();
  Magnetic_Cell cell;
  if (!Propagation_Vectors(n, cell, refusal)) return false;
  const std::vector<Vec3R> trans = Magnetic_Cell_Translations(pc, cell.Mult);

  const bool basis = pc.Isy == -2;
  // At least one operator is applied when the phase counts none, but never more than are stored.
  const int32_t nsym = std::min<int32_t>(std::max(pc.Nsym, 1), static_cast<int32_t>(pc.Spg.Operators.size()));
  const bool centric = pc.Cen == 2;
  // The exact number of atoms generated, except that basis-vector phases may skip some: 4 atoms, 8
  // operators, a centre and 2 translations give 128. It is also the amount reserved in
  // Generated_P1_Atoms.
  const std::size_t size = static_cast<std::size_t>(std::max(pc.Nat, 0)) * static_cast<std::size_t>(nsym) *
                           (centric ? 2u : 1u) * trans.size();
  if (size > Max_P1_Atoms) {
    refusal = "The magnetic cell of phase " + std::to_string(n) + " holds " + std::to_string(size) +
              " atoms, more than " + std::to_string(Max_P1_Atoms) + ": no P1 magnetic CIF written";
    return false;
  }
  if (basis && pc.N_Bas > Max_Atom_Coefficients) {
    refusal = "Phase " + std::to_string(n) + " has N_Bas = " + std::to_string(pc.N_Bas) + ", more than the " +
              std::to_string(Max_Atom_Coefficients) + " coefficients of an atom: no P1 magnetic CIF written";
    return false;
  }
  std::vector<P1_Atom> gen = Generated_P1_Atoms(n, atom_offset, cell.Kv, trans, nsym, size);
  const std::vector<P1_Atom> kept = Reduced_To_Magnetic_Cell(gen, cell.Mult);
  P1_Header_Lines(n, cell, out);
  P1_Atom_Loops(kept, out);
  out.emplace_back("");
  return true;
}

// A refusal is reported on the screen and still returns true, so false comes only from writing the
// file.
bool Write_P1_Mcif(int32_t n, int32_t atom_offset) {
  std::vector<std::string> lines;
  std::string refusal;
  if (!P1_Mcif_Lines(n, atom_offset, lines, refusal)) {
    console::Print_Message_Con(" => " + refusal);
    return true;
  }
  // A user's file of its name is kept as the other magnetic CIF keeps it.
  return Write_Report_File(vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing) + std::to_string(n) + ".mcif",
                           lines, {Mcif_Banner, P1_Mcif_Banner});
}

}  // namespace qd::final_output
