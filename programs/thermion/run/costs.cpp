/*
 * Turns the cost directives of a job file into the shared Costs record: the active terms, their
 * weights divided by their sum, and the settings and tables that some terms need.
 * Readn_Set_CostFunctPars goes over the lines twice, for the anti-bump relations and then for the
 * other directives, and prepares the species last because that depends on the terms switched on.
 * Errors are left in Err_Cost, which callers have to test since nothing is returned. The two
 * writers list the active terms from the same record, one with the weights, the other with the
 * final values too.
 */
#include "thermion/run/costs.hpp"

#include <algorithm>
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/bond_valence/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace thermion::run {

namespace {

// Turns a term or atom number into an index; a negative number would wrap to a huge one, so
// callers keep to zero and up.
std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// The word of each term on the optimisation line, in term order.
constexpr std::array<std::string_view, Num_Cost_Terms> Term_Words = {
    "f2obs-f2cal", "fobs-fcal",   "dis-restr",    "ang-restr", "tor-restr",      "bond-valence",
    "bvs_coulomb", "fofc-powder", "coordination", "anti_bump", "powder_profile", "powder_wprofile"};

// Indexed by term number like Term_Words, so the two tables must keep the same order.
const std::array<const char*, Num_Cost_Terms> Term_Texts = {
    "  => Cost(F2obs-F2cal): Optimization of C0=Sum|F2obs-F2cal|/Sum|F2obs|, with weight: ",
    "  => Cost(Fobs-Fcal): Optimization of C1=Sum|Fobs-Fcal|/Sum|Fobs|, with weight: ",
    "  => Cost(dis-restr): Optimization of C2=Sum{w(dobs-dcal)^2}, w=1/var(d),with weight: ",
    "  => Cost(Ang-restr): Optimization of C3=Sum{w(Ang_obs-Ang_cal)^2}, w=1/var(Ang),with weight: ",
    "  => Cost(Tor-restr): Optimization of C4=Sum{w(Tor_obs-Tor_cal)^2}, w=1/var(Tor),with weight: ",
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}, with weight: ",
    "  => Cost(Coulomb): Optimization of C6=Sum{qi qj/dij},          with weight: ",
    "  => Cost(FoFc-Powder): Optimization of C7=Sum|Gobs-Sum(Fcal)|/Sum|Gobs|, with weight: ",
    "  => Cost(Coordination): Optimization of C8=Sum|Coord-Efcn|/Sum|Coord|, with weight: ",
    "  => Cost(Anti_Bump): Optimization of C9=Sum{(dmin/d)**power}, with weight: ",
    "  => Cost(Powder_Profile): Optimization of C10=Sum{|yiobs-yicalc|/|yiobs|}, with weight: ",
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}=Chi2, with weight: "};
// Used for the bond-valence line that is printed together with the Coulomb line when term 6 is
// active.
const char* const BV_Text_With_Coulomb =
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}}, with weight: ";
// Takes the place of the text of term 11 in the final listing.
const char* const Final_Text_11 =
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}, with weight: ";

// The optimisation line's order of the names.
const std::array<int32_t, Num_Cost_Terms> Opti_Order = {0, 1, 7, 2, 3, 4, 5, 6, 8, 9, 10, 11};

// The values of a cost directive's line (1-based number in file) from
// column (1-based) on, read as every free-format line of numbers: true when
// they read as written; false when the line holds fewer (the caller keeps
// what it had); false with the cost error set, naming the file, the line
// and the field, for a value that is no number or a number more than the
// directive takes (a decimal comma).
bool Directive_Values(std::string_view file, int32_t number, const std::string& line, std::size_t column,
                      std::string_view directive, std::span<const records::Target> targets) {
  // Columns are 1-based here and 0-based in the reader, hence the - 1.
  const vdl::strings::Keyword_Values v = vdl::strings::Read_Keyword_Values(
      file, number, line, column - 1, targets, directive, vdl::strings::Comma_Named::As_Value_Too_Many);
  // A line that is merely short sets no error and gives false, so a caller has to look at Err_Cost
  // to tell the two kinds of false apart.
  if (v.verdict == vdl::strings::Line_Verdict::Refused) Set_Err_Cost(v.message);
  return v.verdict == vdl::strings::Line_Verdict::Read;
}

// The blank after the word is part of the match, so a longer word beginning with damin is not
// taken. Case and leading blanks do not matter.
bool Is_Relation_Line(const std::string& line) {
  const std::string l = vdl::Trimmed(vdl::strings::Lower_Copy(line), vdl::Trim::Leading);
  return l.compare(0, 6, "damin ") == 0;
}

// Counts the relation lines first to size the arrays, then fills them. Num_Bump is zeroed at the
// start and set at the very end, so a return on an error leaves no relation in force.
void Read_Bump_Relations(const vdl::structure_io::File_Lines& lines, std::string_view file) {
  Costs.Num_Bump = 0;
  const auto counted = static_cast<int32_t>(
      std::count_if(lines.Lines.begin(), lines.Lines.end(), Is_Relation_Line));
  if (counted < 1) return;
  // The arrays keep the counted size even when lines are skipped, so users must stop at Num_Bump
  // and not at the array's size.
  Costs.Bump_Species1.assign(U(counted), "  ");
  Costs.Bump_Species2.assign(U(counted), "  ");
  Costs.Bump_Dmin.assign(U(counted), 0.0f);
  Costs.Bump_Power.assign(U(counted), 0);
  int32_t n = 0;
  for (std::size_t k = 0; k < lines.Lines.size(); ++k) {
    const std::string& line = lines.Lines[k];
    if (!Is_Relation_Line(line)) continue;
    // The values go into locals first, so a line that fails half way leaves no partly filled
    // relation.
    std::string s1, s2;
    float d = 0.0f;
    int32_t p = 0;
    const records::Target t[] = {records::Target(s1, 2), records::Target(s2, 2), d, p};
    if (!Directive_Values(file, static_cast<int32_t>(k + 1), line, 7, "DAMIN", t)) {
      // A refused value ends the reading; a short line is skipped without raising n. With three
      // lines of which the second is short, the first and third fill places 0 and 1, Num_Bump is 2
      // and the warning is written.
      if (Err_Cost) return;
      continue;
    }
    Costs.Bump_Species1[U(n)] = vdl::Padded(s1, 2);
    Costs.Bump_Species2[U(n)] = vdl::Padded(s2, 2);
    Costs.Bump_Dmin[U(n)] = d;
    Costs.Bump_Power[U(n)] = p;
    ++n;
  }
  if (n < counted) records::Write_Record(6, " => Warning: some anti-bump relations are badly written! ");
  Costs.Num_Bump = n;
}

// Reads the optimisation line; coord_ready tells whether the expected
// coordination numbers were read.
// The weights after a term's word of the Optimize line: true when they
// read, false (the weights left) when the term's word is followed by
// another term's or by nothing; a weight that is no number (a word, "?",
// nan, infinity, a decimal comma) sets the error.
bool Term_Weights(const std::string& line, std::size_t from, std::string_view term,
                  std::initializer_list<records::Target> targets) {
  const std::string rest = line.substr(from);
  // With nothing after the term the search finds no position; taking the size instead keeps substr
  // within range and makes the weight empty.
  const std::size_t first = std::min(rest.find_first_not_of(' '), rest.size());
  const std::string weight = rest.substr(first, rest.find(' ', first) - first);
  // Tested before the numbers are read, so that a weight such as 1,5 gets a message of its own.
  if (vdl::strings::Decimal_Comma_Word(weight) > 0) {
    Set_Err_Cost(" => Error in the Optimize line: the weight '" + weight + "' of " + std::string(term) +
                 " is written with a decimal comma (numbers are written with a decimal point)");
    return false;
  }
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(rest, targets);
  if (r.status == records::Ok) return true;
  // No value was refused, the line just ended: the term stands without a weight and the caller
  // uses 1.
  if (r.bad == 0) return false;
  // In "dis-restr ang-restr 2" the reading for dis-restr stops at ang-restr. That is the next term
  // and no bad number, so dis-restr gets the default weight.
  for (const std::string_view w : Term_Words)
    if (r.value.rfind(w, 0) == 0) return false;
  Set_Err_Cost(" => Error in the Optimize line: the weight '" + r.value + "' of " + std::string(term) +
               " is not a number");
  return false;
}

void Read_Optimisation_Line(const std::string& line, bool coord_ready, const vdl::atoms::Atom_List& atoms) {
  // The order matters for terms 5 and 6: the Coulomb term also sets the bond-valence weight, and
  // if term 5 came later, a line without its word would put that weight back to zero.
  for (const int32_t term : Opti_Order) {
    const std::size_t t = U(term);
    const std::string word(Term_Words[t]);
    // A plain search within a line already in lower case, so the words must be lower case and none
    // may contain another: powder_profile is not found in powder_wprofile because of the w.
    const std::size_t at = line.find(word);
    // The Coulomb term takes two weights, bond valence first: "bvs_coulomb 2 3" gives term 5 the
    // weight 2 and term 6 the weight 3.
    if (term == 6) {
      if (at == std::string::npos) {
        Costs.Cost_Active[6] = 0;
        Costs.Cost_Weight[6] = 0.0f;
        continue;
      }
      float w5 = 1.0f, w6 = 1.0f;
      // Both go back to 1 if the pair does not read, as the first may have been filled before the
      // reading stopped.
      if (!Term_Weights(line, at + word.size(), word, {w5, w6})) w5 = w6 = 1.0f;
      Costs.Cost_Weight[5] = w5;
      Costs.Cost_Weight[6] = w6;
      Costs.Cost_Active[6] = 1;
      continue;
    }
    // The coordination term needs its expected numbers, so the coordination line has to stand
    // before the optimisation line; otherwise the term stays off even when named.
    if (at == std::string::npos || (term == 8 && !coord_ready)) {
      Costs.Cost_Active[t] = 0;
      Costs.Cost_Weight[t] = 0.0f;
      continue;
    }
    float w = 1.0f;
    if (!Term_Weights(line, at + word.size(), word, {w})) w = 1.0f;
    Costs.Cost_Active[t] = 1;
    Costs.Cost_Weight[t] = w;
    if (term == 8) {
      // Expected numbers of 4 and 6 add up to 10 and give a norm of 10, which turns a sum of
      // deviations into a percentage.
      float sum = 0.0f;
      for (int32_t i = 0; i < atoms.N_Atoms; ++i) sum += atoms.Atoms[U(i)].Free_Values[3];
      // Expected numbers that add up to zero make the term zero, not infinite.
      Costs.Coord_Norm = sum != 0.0f ? 100.0f / sum : 0.0f;
    }
  }
}

// Copies the atoms into the species list and builds the tables on top of it. The steps depend on
// each other: species first, then the coordination table, then the bond-valence table if a term
// uses it.
void Prepare_Species(vdl::atoms::Atom_List& atoms, const vdl::symmetry::Space_Group& group, bool tol_given,
                     float tol) {
  namespace bv = vdl::bond_valence;
  if (atoms.N_Atoms <= 0) {
    Set_Err_Cost(
        " Fatal Error: 0 atoms! => Atom-list must be allocated before calling Readn_Set_CostFunctPars");
    return;
  }
  bv::Allocate_Atom_Species_List(atoms.N_Atoms, Costs.Species_List);
  for (int32_t i = 0; i < atoms.N_Atoms; ++i) Costs.Species_List.Atoms[U(i)] = atoms.Atoms[U(i)];
  // The flag is tested after the calls below, so an earlier failure must not be left standing in
  // it.
  bv::Init_Err_Bond_Valence();
  if (tol_given)
    bv::Set_Species_List(Costs.Species_List, group.General_Multiplicity, tol);
  else
    bv::Set_Species_List(Costs.Species_List, group.General_Multiplicity);
  // Success leaves from inside this block; a failure of either bond-valence step falls through to
  // the one place that passes the message on.
  if (!bv::Err_Bond_Valence) {
    vdl::geometry::Allocate_Coordination_Table(atoms.N_Atoms, group.General_Multiplicity, Costs.Dmax,
                                               Costs.Max_Coor);
    // The anti-bump term brings the code here too, but it needs no bond-valence table.
    if (!Active(5) && !Active(6)) return;
    bv::Set_BVS_Table(Costs.Species_List);
    if (!bv::Err_Bond_Valence) return;
  }
  Set_Err_Cost(vdl::Fit(bv::Err_Bond_Valence_Mess, 132));
}

void Header(int32_t unit, const std::string& title) {
  const std::string rule(title.size(), '=');
  records::Write_Record(unit, "");
  records::Write_Record(unit, rule);
  records::Write_Record(unit, title);
  records::Write_Record(unit, rule);
  records::Write_Record(unit, "");
}

}  // namespace

// Views the constant table, so the span stays valid for the whole run; a word's position is its
// term number.
std::span<const std::string_view> Cost_Term_Words() { return Term_Words; }

// Besides Costs it changes the atoms: a coordination line puts the expected numbers into
// Free_Values[3]. After an error the record may be partly filled and its weights not yet
// normalised.
void Readn_Set_CostFunctPars(const vdl::structure_io::File_Lines& lines, vdl::atoms::Atom_List& atoms,
                             const vdl::symmetry::Space_Group& group, std::string_view file) {
  // Terms, weights and Dmax start afresh at each call, while Radiation and Wave keep their earlier
  // values unless a line sets them.
  Costs.Cost_Active.fill(0);
  Costs.Cost_Weight.fill(0.0f);
  Costs.Dmax = 3.2f;
  Read_Bump_Relations(lines, file);
  if (Err_Cost) return;
  bool coord_ready = false, tol_given = false;
  float tol = 20.0f;
  for (std::size_t k = 0; k < lines.Lines.size(); ++k) {
    const std::string& raw = lines.Lines[k];
    const auto number = static_cast<int32_t>(k + 1);
    // With the leading blanks gone, the columns passed on below count from the start of the
    // keyword and not from the start of the file's line.
    std::string line = vdl::Trimmed(vdl::strings::Lower_Copy(raw), vdl::Trim::Leading);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // The comment begins at the first "!", glued to a value or not.
    line.resize(std::min(vdl::strings::Comment_Start(line, "!"), line.size()));
    // Four letters decide, so optimisation and optimization are both accepted.
    const std::string key = line.substr(0, 4);
    if (key == "coor") {
      std::vector<float> e(U(std::max(atoms.N_Atoms, 0)), 0.0f);
      std::vector<records::Target> targets;
      for (float& v : e) targets.emplace_back(v);
      // Column 13 follows the twelve letters of coordination. One number is wanted per atom; with
      // no atoms there is nothing to read and the line counts as good.
      const bool ok = e.empty() || Directive_Values(file, number, line, 13, "COORDINATION", targets);
      if (Err_Cost) return;
      // A short line sets all expected numbers to zero rather than keeping the first few.
      for (int32_t i = 0; i < atoms.N_Atoms; ++i) atoms.Atoms[U(i)].Free_Values[3] = ok ? e[U(i)] : 0.0f;
      if (ok) coord_ready = true;
    } else if (key == "opti") {
      Read_Optimisation_Line(line, coord_ready, atoms);
      if (Err_Cost) return;
    } else if (key == "dmax") {
      // Read into a copy that starts from the present value, so Dmax changes only when the whole
      // directive reads.
      float d = Costs.Dmax;
      const records::Target t[] = {d};
      if (Directive_Values(file, number, line, 5, "DMAX", t)) Costs.Dmax = d;
    } else if (line.compare(0, 4, "tol ") == 0) {
      float v = tol;
      const records::Target t[] = {v};
      if (Directive_Values(file, number, line, 5, "TOL", t)) {
        tol = v;
        // The flag decides whether a tolerance is passed on at all: without a tol line,
        // Prepare_Species leaves it out and the 20 above is not used.
        tol_given = true;
      }
    } else if (key == "radi") {
      // A line naming neither kind leaves the radiation as it was; if it names both, electrons win
      // because they are tested last.
      if (line.find("xra") != std::string::npos || line.find("x-ra") != std::string::npos)
        Costs.Radiation = "XRA";
      if (line.find("elect") != std::string::npos) Costs.Radiation = "ELE";
    } else if (key == "wave") {
      float w = Costs.Wave;
      const records::Target t[] = {w};
      if (Directive_Values(file, number, line, 5, "WAVE", t)) Costs.Wave = w;
    }
    // Stops at the first refused dmax, tol or wave value, so a later line cannot replace its
    // message.
    if (Err_Cost) return;
  }
  float sum = 0.0f;
  for (const float w : Costs.Cost_Weight) sum += w;
  // A weight beyond the reals reads as infinite: normalised, every weight
  // would be NaN.
  if (!std::isfinite(sum)) {
    Set_Err_Cost(" => Error in the Optimize line: the weights add up to no finite number");
    return;
  }
  // Weights of 3 and 1 become 0.75 and 0.25. A sum of zero, as when no term was named, is left
  // alone to avoid dividing by it.
  if (sum != 0.0f)
    for (float& w : Costs.Cost_Weight) w /= sum;
  // Done after the loop because the directives may come in any order, and both the active terms
  // and Dmax must be final by now.
  if (Active(5) || Active(6) || Active(9)) Prepare_Species(atoms, group, tol_given, tol);
}

void Write_Cost_Functions(int32_t unit) {
  Header(unit, "= Cost functions to be minimized =");
  for (int32_t t = 0; t < Num_Cost_Terms; ++t) {
    if (!Active(t)) continue;
    // Term 6 prints two lines, since its directive also set the weight of term 5.
    if (t == 6) {
      records::Write_Formatted(unit, "(a,f8.4)", {BV_Text_With_Coulomb, Costs.Cost_Weight[5]});
      records::Write_Formatted(unit, "(a,f8.4)", {Term_Texts[6], Costs.Cost_Weight[6]});
      continue;
    }
    records::Write_Formatted(unit, "(a,f8.4)", {Term_Texts[U(t)], Costs.Cost_Weight[U(t)]});
  }
}

// Needs Cost_Value filled by the minimisation; apart from the values and the atom lines it follows
// the same pattern as Write_Cost_Functions.
void Write_Final_Costs(int32_t unit) {
  Header(unit, "= Final Cost of minimized functions =");
  const auto line = [&](const char* text, int32_t t) {
    records::Write_Formatted(unit, "(a,f8.4,a,f12.4)",
                             {text, Costs.Cost_Weight[U(t)], "  Final Cost: ", Costs.Cost_Value[U(t)]});
  };
  for (int32_t t = 0; t < Num_Cost_Terms; ++t) {
    if (!Active(t)) continue;
    if (t == 6) {
      line(BV_Text_With_Coulomb, 5);
      line(Term_Texts[6], 6);
    } else {
      line(t == 11 ? Final_Text_11 : Term_Texts[U(t)], t);
    }
    if (t >= 8 && t <= 11) records::Write_Record(unit, "");
    if (t == 8) {
      const auto& sl = Costs.Species_List;
      // Bounded by the atom count and by the size of the array, so a list that was never prepared
      // prints nothing.
      for (int32_t i = 0; i < sl.Num_Atoms && U(i) < sl.Atoms.size(); ++i) {
        const auto& a = sl.Atoms[U(i)];
        // Atoms without an expected coordination hold zero here and are left out of the
        // comparison.
        if (a.Free_Values[3] < 0.001f) continue;
        records::Write_Formatted(unit, "(a,a,2f8.4)",
                                 {"  Obs-Calc Coordination for Atom ", vdl::Padded(a.Label, 20),
                                  a.Free_Values[3], a.Free_Values[2]});
      }
    }
  }
}

}  // namespace thermion::run
