/*
 * Turns the keywords of each phase into refinement codes. A code packs a parameter number and a
 * multiplier as 10 * number + multiplier, with the multiplier's sign on the whole. For each phase
 * the keywords of the name line and the command lines are gathered in one Phase_Keywords, then
 * applied to the cell codes and to the atoms in ascending order. Coordinate keywords write only a
 * bare multiplier, which the site constraints number afterwards. Fresh numbers come from the
 * shared counter Maximum_Lcode, so it must be set before the first phase.
 */
#include "qd/phase_symmetry/phase_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/codes/codes.hpp"
#include "qd/phase_symmetry/site_constraints.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_constraints.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/numerics/tolerance.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/lattice.hpp"

namespace qd::phase_symmetry {

namespace {

using codes::Maximum_Lcode;

constexpr int32_t Max_Labels = 48;
constexpr int32_t Max_Fix_Types = 10;
// Twenty words make ten pairs of atom type and value; Words keeps no more than this.
constexpr int32_t Max_Same_Words = 20;

// Take_Labels indexes its keys in this order, and Atom_Codes reaches L_y and L_z as L_x + 1 and
// L_x + 2. Label_Kinds must stay last because it sizes the arrays.
enum Label_Kind { L_xyz, L_x, L_y, L_z, L_b, Label_Kinds };

// One label list of the VARY or FIX keywords.
struct Label_List {
  // Stored fitted to Label_Length, the width Holds gives its key, so texts of one width are
  // compared.
  std::vector<std::string> Labels;
  bool Holds(const std::string& label) const {
    const std::string key = vdl::Fit(label, Label_Length);
    return std::find(Labels.begin(), Labels.end(), key) != Labels.end();
  }
};

// The flags xyz, mxmymz and b act on the phase as a whole; Lists holds the atoms named one by one
// with xyz_, x_, y_, z_ or b_.
struct Keyword_Set {
  bool xyz = false, mxmymz = false, b = false, cell = false;
  std::array<Label_List, Label_Kinds> Lists;
};

// Working state of one phase.
struct Phase_Keywords {
  Keyword_Set Vary, Fix;
  // The multipliers belong to Vary alone and count only when its flag is set; Fix writes zeros and
  // needs none.
  float Xyz_Multiplier = 0.0f;
  float Mxmymz_Multiplier = 0.0f;
  std::vector<std::string> Fix_Types;   // 4 characters each
  std::vector<std::string> Same_Words;  // 12 characters each
  // Same_Numbers[i] is the parameter number of the pair Same_Words[2i] (atom type) and
  // Same_Words[2i + 1] (value).
  std::vector<int32_t> Same_Numbers;
};

// Column (1-based) of the first occurrence of key in text(from..to), the
// whole key inside the range; 0 when absent.
std::size_t Find(const std::string& text, std::string_view key, std::size_t from = 1,
                 std::size_t to = std::string::npos) {
  if (from < 1) from = 1;
  to = std::min(to, text.size());
  // Testing to < from first keeps the unsigned to - from + 1 from wrapping round.
  if (to < from || key.size() > to - from + 1) return 0;
  const std::size_t p = text.substr(from - 1, to - from + 1).find(key);
  return p == std::string::npos ? 0 : from + p;
}

// text(from..), blank when from is past the end.
std::string From_Column(const std::string& text, std::size_t from) {
  return from >= 1 && from <= text.size() ? text.substr(from - 1) : std::string();
}

// The multiplier of a keyword ending at column last: read from two columns
// after it; 1.0 when that does not read as a number.
float Keyword_Multiplier(const std::string& text, std::size_t last) {
  // last + 2 skips one separator: in "xyz 0.5" with the x in column 6, last is 8 and reading
  // starts in column 10.
  float m = 0.0f;
  if (records::Read_List(From_Column(text, last + 2), {records::Target(m)}) != records::Ok) return 1.0f;
  return m;
}

// Uses up a number even if the code is cleared later. With Maximum_Lcode at 20 the result is
// 211.0, number 21 with multiplier 1.
float Fresh_Code() {
  ++Maximum_Lcode;
  return 10.0f * static_cast<float>(Maximum_Lcode) + 1.0f;
}

// A code below 0.001 in size counts as empty; a code already given is left as it stands.
void Fresh_When_Empty(float& code) {
  if (std::fabs(code) < 0.001f) code = Fresh_Code();
}

// Writes m without a number. For coordinates Get_atompos_ctr adds the number once the FIX keywords
// have been applied.
void Set_When_Empty(float& code, float m) {
  if (std::fabs(code) < 0.001f) code = m;
}

// These kinds keep six betas in columns 13 to 18 of Value and Code; the single B sits in column 4.
bool Carries_Betas(int32_t n_t) { return n_t == 2 || n_t == 5; }

// DLIM groups of a text: the first at column first (0: search the whole
// text), each next one sought from 5 columns after the previous one.
void Take_Dlim(int32_t j, const std::string& text, std::size_t first) {
  std::size_t p = first > 0 ? first : Find(text, "DLIM");
  while (p > 0) {
    int32_t n_pat = 0;
    float dlim = 0.0f;
    const int status = records::Read_List(From_Column(text, p + 5),
                                          {records::Target(n_pat), records::Target(dlim)});
    // Printed before the checks, so the log shows what was read even when the group is refused.
    const std::vector<std::string> line = records::Write_Formatted(
        "(a,i3,f8.3)", {" Values of n_pat and dlim: ", n_pat, dlim});
    Print_Message(line.empty() ? std::string() : line.front());
    if (status != records::Ok)
      Print_Message(" => W A R N I N G: Dlim not applied!");
    else if (n_pat < 1 || n_pat > Max_Patterns)
      Print_Message(" => W A R N I N G: Dlim not applied! (pattern number outside 1..80)");
    else
      Phase_Pat(j, n_pat).Dlim = dlim;
    p = Find(text, "DLIM", p + 5);
  }
}

// The keyword flags of a VARY or FIX range of the phase name line.
void Name_Line_Keywords(const std::string& name, std::size_t from, std::size_t to, Keyword_Set& set,
                        Phase_Keywords* multipliers) {
  if (const std::size_t c = Find(name, "xyz", from, to)) {
    set.xyz = true;
    if (multipliers) multipliers->Xyz_Multiplier = Keyword_Multiplier(name, c + 2);
  }
  if (const std::size_t c = Find(name, "mxmymz", from, to)) {
    set.mxmymz = true;
    if (multipliers) multipliers->Mxmymz_Multiplier = Keyword_Multiplier(name, c + 5);
  }
  if (Find(name, "b", from, to)) set.b = true;
  if (Find(name, "cell", from, to)) set.cell = true;
}

// Tells "xyz", which acts on the whole phase, from "xyz_Fe1", which names one label. c + length is
// the column just after the keyword; a keyword that ends the text counts as not followed.
bool Followed_By_Underscore(const std::string& t, std::size_t c, std::size_t length) {
  const std::size_t next = c + length;
  return next <= t.size() && t[next - 1] == '_';
}

// The labels of a VARY or FIX command line.
void Take_Labels(const std::string& t, Keyword_Set& set) {
  // The keys stand in Label_Kind order. " z_" starts with a blank because "z_" alone would also
  // match the end of "xyz_"; "x_" and "y_" do not occur inside it.
  static constexpr std::array<std::string_view, Label_Kinds> keys{"xyz_", "x_", "y_", " z_", "b_"};
  for (int kind = 0; kind < Label_Kinds; ++kind) {
    const std::string_view key = keys[static_cast<std::size_t>(kind)];
    std::size_t p = Find(t, key);
    while (p > 0) {
      const std::size_t start = p + key.size();
      std::string label = vdl::Fit(From_Column(t, start), Label_Length);
      // The label ends at the first blank: "xyz_Fe1 b_O2" gives "Fe1" to the xyz_ list and "O2" to
      // the b_ list.
      label = label.substr(0, label.find(' '));
      Label_List& list = set.Lists[static_cast<std::size_t>(kind)];
      if (static_cast<int32_t>(list.Labels.size()) < Max_Labels)
        list.Labels.push_back(vdl::Fit(label, Label_Length));
      else
        Print_Message(" => W A R N I N G: more than 48 labels of one kind, " + std::string(key) + label +
                      " not taken!");
      p = Find(t, key, start);
    }
  }
}

// The words of text(from..), at most capacity, each cut to length.
std::vector<std::string> Words(const std::string& text, std::size_t from, int32_t capacity,
                               std::size_t length) {
  std::vector<std::string> words(static_cast<std::size_t>(capacity));
  int32_t count = 0;
  vdl::strings::Split_Words(From_Column(text, from), words, count, length);
  words.resize(static_cast<std::size_t>(std::clamp(count, 0, capacity)));
  return words;
}

void Command_Line_Keywords(int32_t j, int32_t line, Phase_Keywords& kw) {
  // stored is the phase's own line and t a left-justified copy. The SAME branch changes stored but
  // takes its words from t, so they still carry their minus signs.
  std::string& stored = Phase(j).Command_Lines[static_cast<std::size_t>(line)];
  std::string t = stored;
  t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
  t = vdl::Padded(t, Command_Length);
  const std::string head = t.substr(0, std::min<std::size_t>(4, t.size()));
  if (head == "DLIM") {
    Take_Dlim(j, t, 1);
  } else if (head == "VARY" || t.compare(0, 4, "FIX ") == 0) {
    const bool vary = head == "VARY";
    Keyword_Set& set = vary ? kw.Vary : kw.Fix;
    if (const std::size_t c = Find(t, "xyz"); c && !Followed_By_Underscore(t, c, 3)) {
      set.xyz = true;
      // Command lines are read after the name line, so this replaces a multiplier given there.
      if (vary) kw.Xyz_Multiplier = Keyword_Multiplier(t, c + 2);
    }
    if (vary)
      if (const std::size_t c = Find(t, "mxmymz"); c && !Followed_By_Underscore(t, c, 6)) {
        set.mxmymz = true;
        kw.Mxmymz_Multiplier = Keyword_Multiplier(t, c + 5);
      }
    if (const std::size_t c = Find(t, "b"); c && !Followed_By_Underscore(t, c, 1)) set.b = true;
    if (Find(t, "cell")) set.cell = true;
    Take_Labels(t, set);
  } else if (head == "FIX_") {
    kw.Fix_Types = Words(t, 8, Max_Fix_Types, Atom_Type_Length);
  } else if (head == "SAME") {
    kw.Same_Words = Words(t, 10, Max_Same_Words, 12);
    // A negative value is applied once: the line is written back unsigned.
    std::replace(stored.begin(), stored.end(), '-', ' ');
    stored = vdl::Fit(stored, Command_Length);
    // An odd last word has no partner and is left out. With Maximum_Lcode at 12 and the words Fe
    // -0.5 O 0.7, Fe gets number 13, O gets 14, and the counter ends at 14.
    const int32_t pairs = static_cast<int32_t>(kw.Same_Words.size()) / 2;
    kw.Same_Numbers.clear();
    for (int32_t i = 1; i <= pairs; ++i) kw.Same_Numbers.push_back(Maximum_Lcode + i);
    Maximum_Lcode += pairs;
  }
}

// The opposite of vector r goes to slot n + r, so twice the count must fit in Max_Kvectors.
// Nvk_Sign stays 'Y', so a second call would mirror the doubled list again.
void Opposite_Vectors(int32_t j) {
  Phase_Control& ph = Phase(j);
  if (ph.Nvk_Sign != 'Y') return;
  const int32_t n = ph.Nvk;
  if (n < 0 || 2 * n > Max_Kvectors) {
    Print_Message(" => W A R N I N G: too many propagation vectors to add their opposites!");
    return;
  }
  for (int32_t r = 0; r < n; ++r)
    for (int q = 0; q < 3; ++q) {
      ph.Prop_Vectors[static_cast<std::size_t>(n + r)][q] = -ph.Prop_Vectors[r][q];
      float c = ph.Prop_Vector_Codes[r][q];
      // A bare multiplier is numbered here so that a vector and its opposite share one parameter:
      // with the counter at 20, code 1.0 becomes 211.0 and the opposite takes -211.0. A code that
      // already has a number is only copied with its sign reversed.
      if (std::trunc(c / 10.0f) == 0.0f && std::fabs(c) > 1.0e-4f && Pcr.Aut) {
        ++Maximum_Lcode;
        const float packed = 10.0f * static_cast<float>(Maximum_Lcode) + std::fabs(c);
        c = c < 0.0f ? -packed : packed;
        ph.Prop_Vector_Codes[r][q] = c;
      }
      ph.Prop_Vector_Codes[static_cast<std::size_t>(n + r)][q] = -c;
    }
  ph.Nvk = 2 * n;
}

// Keywords of the phase name line and of the command lines.
Phase_Keywords Phase_Keywords_Of(int32_t j) {
  Phase_Keywords kw;
  const std::string name = vdl::Padded(Phase(j).Phase_Name, Phase_Name_Length);
  const std::size_t v = Find(name, "VARY"), f = Find(name, "FIX");
  // The VARY range stops where FIX starts, so words after FIX count for Fix only.
  if (v != 0) Name_Line_Keywords(name, v, f != 0 ? f : name.size(), kw.Vary, &kw);
  if (f != 0) Name_Line_Keywords(name, f, name.size(), kw.Fix, nullptr);
  for (int32_t l = 0; l < std::clamp(Phase(j).N_Commands, 0, Max_Commands); ++l)
    Command_Line_Keywords(j, l, kw);
  return kw;
}

// FIX is applied after VARY and wins when both are given. Constrain_Cell_Codes runs for each
// pattern even without a cell keyword, because codes from the file must follow the crystal system
// too.
void Cell_Keywords(int32_t j, const Phase_Keywords& kw) {
  for (int32_t p = 1; p <= std::clamp(Dim.NPATT, 0, Max_Patterns); ++p) {
    for (int32_t k = 6; k <= 11; ++k) {
      float& c = Phase_Code(j, k, p);
      if (kw.Vary.cell && std::fabs(c) < 0.001f) c = 1.0f;
      if (kw.Fix.cell) c = 0.0f;
    }
    codes::Constrain_Cell_Codes(j, p, &Maximum_Lcode);
  }
}

// Writes complete codes, unlike the coordinate keywords. Six betas get six numbers at first;
// get_atombet_ctr later ties them where the site demands it.
void Vary_B(Atom_Params& at) {
  if (Carries_Betas(at.N_t))
    for (int k = 12; k < 18; ++k) Fresh_When_Empty(at.Code[static_cast<std::size_t>(k)]);
  else
    Fresh_When_Empty(at.Code[3]);
}

// The atom before a (down to first) on the same site with the same kind.
int32_t Same_Site_Atom(int32_t a, int32_t first) {
  const Atom_Params& at = Atom(a);
  // Searching backwards gives the nearest earlier atom. Its codes are already final, since atoms
  // are handled in ascending order.
  for (int32_t i = a - 1; i >= first; --i) {
    const Atom_Params& other = Atom(i);
    if (other.N_t == at.N_t && vdl::numerics::Same_Vector_R(std::span<const float>(other.Value.data(), 3),
                                                            std::span<const float>(at.Value.data(), 3), 3))
      return i;
  }
  return 0;
}

// The order of the steps decides which keyword wins. Among the VARY keywords the first to fill an
// empty code keeps it, so labels come before the general xyz; FIX_, SAME and the FIX keywords
// follow and overwrite. The site constraints come last, so they number only coordinates that are
// still varied.
void Atom_Codes(int32_t j, int32_t a, int32_t first, const Phase_Keywords& kw) {
  Phase_Control& ph = Phase(j);
  Atom_Params& at = Atom(a);
  // Both lambdas take 1-based columns: code(4) is at.Code[3] and code(13) is at.Code[12].
  auto code = [&at](int32_t k) -> float& { return at.Code[static_cast<std::size_t>(k - 1)]; };
  auto value = [&at](int32_t k) -> float& { return at.Value[static_cast<std::size_t>(k - 1)]; };
  // A negative kind asks for its isotropic B to be spread over the betas. Dropping the sign
  // afterwards lets the later tests see 2 or 5 and keeps the conversion from being repeated.
  if (at.N_t == -2 || at.N_t == -5) {
    std::array<float, 6> betas, bcodes;
    Biso_To_Betas(ph.Cell, value(4), code(4), betas, bcodes);
    for (int k = 0; k < 6; ++k) {
      value(13 + k) = betas[static_cast<std::size_t>(k)];
      code(13 + k) = bcodes[static_cast<std::size_t>(k)];
    }
    value(4) = 0.0f;
    code(4) = 0.0f;
    at.N_t = -at.N_t;
  }
  if (kw.Vary.b) Vary_B(at);
  if (kw.Vary.Lists[L_b].Holds(at.Atom_Label)) Vary_B(at);
  // An atom on an occupied site takes over the earlier atom's coordinates and codes, and the
  // function ends here, so the remaining VARY and FIX keywords are not consulted for it.
  if (const int32_t i = Same_Site_Atom(a, first)) {
    const Atom_Params& other = Atom(i);
    for (int k = 0; k < 3; ++k) {
      at.Value[static_cast<std::size_t>(k)] = other.Value[static_cast<std::size_t>(k)];
      at.Code[static_cast<std::size_t>(k)] = other.Code[static_cast<std::size_t>(k)];
    }
    if (at.N_t != 0)
      std::copy(other.Code.begin() + 12, other.Code.begin() + 18, at.Code.begin() + 12);
    else
      at.Code[3] = other.Code[3];
    return;
  }
  const Vec3R x{value(1), value(2), value(3)};
  const Site_Stabilizer stab = Site_Stabilizer_Of(x, ph.Spg);
  if (kw.Vary.Lists[L_xyz].Holds(at.Atom_Label))
    for (int k = 1; k <= 3; ++k) Set_When_Empty(code(k), 1.0f);
  for (int k = 1; k <= 3; ++k)
    if (kw.Vary.Lists[static_cast<std::size_t>(L_x + k - 1)].Holds(at.Atom_Label))
      Set_When_Empty(code(k), 1.0f);
  // If xyz has the multiplier 0.5 and Fe1 is also named with xyz_, Fe1 already holds 1.0 here and
  // keeps it, while atoms with empty codes get 0.5.
  if (kw.Vary.xyz)
    for (int k = 1; k <= 3; ++k) Set_When_Empty(code(k), kw.Xyz_Multiplier);
  if (kw.Vary.mxmymz && (at.N_t == 1 || at.N_t == 3))
    for (int k = 6; k <= 8; ++k) Set_When_Empty(code(k), kw.Mxmymz_Multiplier);
  const std::string type = vdl::Fit(at.Atom_Type, Atom_Type_Length);
  if (std::find(kw.Fix_Types.begin(), kw.Fix_Types.end(), type) != kw.Fix_Types.end()) at.Code.fill(0.0f);
  for (std::size_t k = 0; k + 1 < kw.Same_Words.size(); k += 2) {
    if (vdl::Fit(kw.Same_Words[k], Atom_Type_Length) != type) continue;
    float v = 0.0f;
    // Only a negative word sets the value: -0.5 makes B 0.5, while 0.7 leaves B alone and merely
    // shares the number.
    if (records::Read_List(kw.Same_Words[k + 1], {records::Target(v)}) == records::Ok && v < 0.0f)
      value(4) = std::fabs(v);
    // Written after the FIX_ step, so a type named in both still gets the shared B code.
    code(4) = 10.0f * static_cast<float>(kw.Same_Numbers[k / 2]) + 1.0f;
    break;
  }
  if (kw.Fix.Lists[L_xyz].Holds(at.Atom_Label))
    for (int k = 1; k <= 3; ++k) code(k) = 0.0f;
  for (int k = 1; k <= 3; ++k)
    if (kw.Fix.Lists[static_cast<std::size_t>(L_x + k - 1)].Holds(at.Atom_Label)) code(k) = 0.0f;
  if (kw.Fix.Lists[L_b].Holds(at.Atom_Label)) {
    if (at.N_t == 2 || std::abs(at.N_t) == 5)
      for (int k = 13; k <= 18; ++k) code(k) = 0.0f;
    else
      code(4) = 0.0f;
  }
  if (kw.Fix.xyz)
    for (int k = 1; k <= 3; ++k) code(k) = 0.0f;
  if (kw.Fix.mxmymz)
    for (int k = 6; k <= 8; ++k) code(k) = 0.0f;
  if (kw.Fix.b) {
    code(4) = 0.0f;
    if (Carries_Betas(at.N_t))
      for (int k = 13; k <= 18; ++k) code(k) = 0.0f;
  }
  std::array<float, 3> xyz{code(1), code(2), code(3)};
  Get_atompos_ctr(x, ph.Spg, Maximum_Lcode, xyz, stab);
  for (int k = 0; k < 3; ++k) code(k + 1) = xyz[static_cast<std::size_t>(k)];
  if (Carries_Betas(at.N_t)) {
    std::array<float, 6> betas, bcodes;
    for (int k = 0; k < 6; ++k) {
      betas[static_cast<std::size_t>(k)] = value(13 + k);
      bcodes[static_cast<std::size_t>(k)] = code(13 + k);
    }
    // The betas go in as well as their codes, because the site symmetry can force values to zero
    // or to a fixed ratio.
    get_atombet_ctr(betas, ph.Spg, Maximum_Lcode, bcodes, stab);
    for (int k = 0; k < 6; ++k) {
      value(13 + k) = betas[static_cast<std::size_t>(k)];
      code(13 + k) = bcodes[static_cast<std::size_t>(k)];
    }
  }
  if ((at.N_t == 1 || at.N_t == 3) && ph.Shubnikov_Phase && ph.Mag_Spg.Multip > 0) {
    vdl::magnetic::Vec3R mom{value(6), value(7), value(8)};
    std::array<float, 3> mcodes{code(6), code(7), code(8)};
    vdl::magnetic::Get_Magnetic_Moment_Constraints(x, mom, ph.Mag_Spg, Maximum_Lcode, mcodes);
    for (int k = 0; k < 3; ++k) {
      value(6 + k) = mom[static_cast<std::size_t>(k)];
      code(6 + k) = mcodes[static_cast<std::size_t>(k)];
    }
  }
}

void Phase_Pass(int32_t j) {
  Phase_Control& ph = Phase(j);
  Opposite_Vectors(j);
  Take_Dlim(j, vdl::Padded(ph.Phase_Name, Phase_Name_Length), 0);
  // The opposite vectors and the DLIM groups of the name line are done for each phase; all that
  // follows needs automatic numbering.
  if (!Pcr.Aut || Pcr.ICRYG == 3) return;
  const Phase_Keywords kw = Phase_Keywords_Of(j);
  Cell_Keywords(j, kw);
  const int32_t kind = std::abs(ph.Jbt);
  // The cell codes are already tied for any Jbt; the atoms are treated only for 0 and for 6 or 10
  // of either sign.
  if (!(ph.Jbt == 0 || kind == 6 || kind == 10)) return;
  vdl::symmetry::Get_Centring_Vectors(ph.Spg.Lattice_Letter);
  const int32_t first = First_Atom(j);
  for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a) Atom_Codes(j, a, first, kw);
}

}  // namespace

void Set_Phase_Symmetry() {
  codes::Get_Max_Code_Number(Maximum_Lcode);
  // The tolerance is set for the whole pass and reset at the end, so that code running later does
  // not inherit it.
  vdl::numerics::Set_Numerics_Tolerance(0.001f);
  for (int32_t j = 1; j <= std::clamp(Pcr.NPHASE, 0, Max_Phases); ++j) Phase_Pass(j);
  vdl::numerics::Reset_Numerics_Tolerance();
}

}  // namespace qd::phase_symmetry
