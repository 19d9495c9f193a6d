// The micro-structure sections of the profile block of a phase.
#include "qd/cycle_listing/microstructure_listing.hpp"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/records/unsound_fields.hpp"
#include "qd/cycle_listing/internal.hpp"

namespace qd::cycle_listing {

namespace {

// Prints the peak-shift, strain and size parameters of one phase in one pattern, each taken by
// slot number through a Slot_Section built from the pattern, the phase and the caller's slot
// lists. The three entry points at the end choose their blocks from the phase's model codes, and
// the label tables supply the headings and the counts that move the slot forward. With full set, a
// block goes to the cycle listing, mostly as three numbers per parameter; with final set, it goes
// to the summary as values and sigmas. Some final blocks also go to a keyed record when JCIL is
// positive. Slot numbers are fixed here by hand, so they must agree with the code that fills those
// slots.
std::string Count(int32_t k) { return std::to_string(k); }

// ---- Peak shifts ----

// One header line of an anisotropic shift model and the count of its
// parameters, of second or fourth order.
struct Shift_Labels {
  // Names the parameters in the order of their slots; the numbers are printed beneath in that same
  // order.
  const char* Header;
  // Must equal the number of names in Header, because it sets both the repeat count of the format
  // and how far the slot advances for the next line.
  int32_t K;
  // Chooses which of two running slots the line reads from: 70 onwards when true, 64 onwards when
  // false.
  bool Fourth;
};

// Shared by the triclinic, both monoclinic and the orthorhombic tables, so a change in its wording
// or order alters all four.
constexpr const char* D4_Main =
    " =>        D4_400                   D4_040                   D4_004                   D4_220                     D4_202 ";

// Row order is slot order within each order of parameter. Here six second-order terms take slots
// 64 to 69 and the three rows of five fourth-order terms take 70 to 84.
constexpr Shift_Labels Shift_Triclinic[] = {
    {" =>        D2_200              D2_020              D2_002              D2_011              D2_101              D2_110",
     6, false},
    {D4_Main, 5, true},
    {" =>        D4_022                   D4_211                   D4_121                   D4_112                     D4_310",
     5, true},
    {" =>        D4_301                   D4_130                   D4_103                   D4_013                     D4_031",
     5, true}};
constexpr Shift_Labels Shift_Monoclinic_B[] = {
    {" =>        D2_200              D2_020              D2_002              D2_101", 4, false},
    {D4_Main, 5, true},
    {" =>        D4_022                   D4_121                   D4_301                   D4_103", 4,
     true}};
constexpr Shift_Labels Shift_Monoclinic_C[] = {
    {" =>        D2_200              D2_020              D2_002              D2_110", 4, false},
    {D4_Main, 5, true},
    {" =>        D4_022                   D4_112                   D4_310                   D4_130", 4,
     true}};
constexpr Shift_Labels Shift_Orthorhombic[] = {
    {" =>        D2_200              D2_020              D2_002", 3, false},
    {D4_Main, 5, true},
    {" =>        D4_022                 ", 1, true}};
constexpr Shift_Labels Shift_Tetragonal[] = {
    {" =>        D2_200              D2_002", 2, false},
    {" =>        D4_400                   D4_004                   D4_220                     D4_202 ", 4,
     true}};
constexpr Shift_Labels Shift_Rhombohedral[] = {
    {" =>        D2_200              D2_002", 2, false},
    {" =>        D4_400                   D4_004                   D4_112                    D4_211 ", 4,
     true}};
constexpr Shift_Labels Shift_Hexagonal[] = {
    {" =>        D2_200              D2_002", 2, false},
    {" =>        D4_400                   D4_004                   D4_112", 3, true}};
constexpr Shift_Labels Shift_Cubic[] = {{" =>        D2_200", 1, false},
                                        {" =>        D4_400                   D4_220", 2, true}};

// Returns a view of a table with static storage, so it stays valid after the call. The sign
// matters only for 102, where -102 picks the table with D2_110 in place of D2_101. An unknown code
// gives an empty span, and the caller's loop then prints no lines.
std::span<const Shift_Labels> Anisotropic_Shift_Labels(int32_t mods) {
  switch (mods) {
    case 101: return Shift_Triclinic;
    case 102: return Shift_Monoclinic_B;
    case -102: return Shift_Monoclinic_C;
    case 103: return Shift_Orthorhombic;
    case 104:
    case 105: return Shift_Tetragonal;
    case 106:
    case 107: return Shift_Rhombohedral;
    case 108:
    case 109:
    case 110:
    case 111:
    case 112: return Shift_Hexagonal;
    case 113:
    case 114: return Shift_Cubic;
    default: return {};
  }
}

// The hkl condition j with the triple or pair of its shift parameter.
void Shift_Condition_Line(const Slot_Section& c, int unit, int32_t j, bool triple) {
  // j counts from 1, while the array counts from 0.
  const auto& r = Phase(c.ph).Shift_Conditions[static_cast<std::size_t>(j - 1)];
  // Numbers and texts must alternate strictly, five of each, to match the 5(I3,A) of the format;
  // the parameter's own numbers follow them.
  std::vector<records::Item> items{r[0],   "H + ", r[1],     "K + ", r[2],
                                   "L = ", r[3],   "n +/- ", r[4],   "   Shift-param:"};
  // Condition 1 reads slot 64, the slot where the second-order anisotropic terms also start. The
  // two uses do not meet, since conditions need a code from -10 to -2 and the anisotropic tables
  // need one of magnitude 101 or more.
  c.Add(items, 63 + j, 1, triple);
  records::Write_Listing(unit, triple ? "(3X,5(I3,A),3F12.5)" : "(3X,5(I3,A),2F12.5)", items);
}

// The negated code is the number of conditions, capped by the size limit: -4 gives 4, while 1, 101
// and -102 all give 0. The lower bound of -10 is what keeps -102, an anisotropic model, from being
// taken for a count.
int32_t Shift_Conditions_Listed(int32_t mods) {
  return mods <= -2 && mods >= -10 ? std::min(-mods, Max_Shift_Conditions) : 0;
}

// ---- Strain ----

// One group of anisotropic strain coefficients: its headers on the
// listing (a second piece on the same line, or null) and the summary, and
// its count.
struct Strain_Group {
  // Spaced for three numbers per parameter, whereas Summary is spaced for one number per
  // parameter, with the sigmas on the line below.
  const char* Listing;
  const char* Listing_Rest;
  const char* Summary;
  // Must equal the number of names in the headers, as it builds the formats and advances the slot
  // to the next group.
  int32_t K;
};

constexpr const char* S4_Summary_Main = " =>    S_400       S_040       S_004       S_220       S_202 ";

// Groups are read one after another from slot 18, so these take 18 to 22, 23 to 27 and 28 to 32.
// That fills the range right up to slot 33, which holds the mixing parameter.
constexpr Strain_Group Strain_Triclinic[] = {
    {" =>           S_400                      S_040                      S_004                      S_220                        S_202 ",
     nullptr, S4_Summary_Main, 5},
    {" =>           S_022                      S_211                      S_121                      S_112                        S_310",
     nullptr, " =>    S_022       S_211       S_121       S_112       S_310", 5},
    {" =>           S_301                      S_130                      S_103                      S_013                        S_031",
     nullptr, " =>    S_301       S_130       S_103       S_013       S_031", 5}};
constexpr Strain_Group Strain_Monoclinic_B[] = {
    {" =>           S_400                      S_040                      S_004                      S_220                      S_202 ",
     nullptr, S4_Summary_Main, 5},
    {" =>           S_022                      S_121                      S_301                      S_103",
     nullptr, " =>    S_022       S_121       S_301       S_103", 4}};
constexpr Strain_Group Strain_Monoclinic_C[] = {
    {" =>           S_400                      S_040                      S_004                      S_220                        S_202 ",
     nullptr, S4_Summary_Main, 5},
    {" =>           S_022                      S_112                      S_310                      S_130",
     nullptr, " =>    S_022       S_112       S_310       S_130", 4}};
// The only table whose listing header comes in two pieces; they are written with one (A,A) format
// and so form a single line over six parameters.
constexpr Strain_Group Strain_Orthorhombic[] = {
    {" =>            S_400                       S_040                       S_004                       S_220                         ",
     "S_202                       S_022",
     " =>    S_400       S_040       S_004       S_220       S_202       S_022", 6}};
constexpr Strain_Group Strain_Tetragonal[] = {
    {" =>             S_400                        S_004                        S_220                        S_202",
     nullptr, " =>    S_400       S_004       S_220       S_202", 4}};
constexpr Strain_Group Strain_Rhombohedral[] = {
    {" =>             S_400                        S_004                        S_112                        S_211",
     nullptr, " =>    S_400       S_004       S_112       S_211", 4}};
constexpr Strain_Group Strain_Hexagonal[] = {
    {" =>             S_400                        S_004                        S_112", nullptr,
     " =>    S_400       S_004       S_112", 3}};
constexpr Strain_Group Strain_Cubic[] = {
    {" =>             S_400                        S_220", nullptr, " =>    S_400       S_220", 2}};

// Uses the same grouping as the shift models, with codes lower by 100: 3 here corresponds to 103
// there, and -2 to -102. A code without a table gives an empty span, so only the section titles
// are printed.
std::span<const Strain_Group> Strain_Groups(int32_t model) {
  switch (model) {
    case 1: return Strain_Triclinic;
    case 2: return Strain_Monoclinic_B;
    case -2: return Strain_Monoclinic_C;
    case 3: return Strain_Orthorhombic;
    case 4:
    case 5: return Strain_Tetragonal;
    case 6:
    case 7: return Strain_Rhombohedral;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return Strain_Hexagonal;
    case 13:
    case 14: return Strain_Cubic;
    default: return {};
  }
}

// Walks the groups of the model with one running slot, which advances once per group whether or
// not anything was printed. Listing, summary and record therefore read the same slots in any
// combination of the flags.
void Shkl_Strain(const Slot_Section& c, bool full, bool final, bool record) {
  const int32_t model = Phase(c.ph).Strain_Model;
  if (full) Write(Listing_Unit, "(/a/)", {" => Generalized S_HKL strain parameters:"});
  if (final) Write(Summary_Unit, "(/a/)", {" => Generalized S_HKL strain parameters ==>"});
  int32_t slot = 18;
  int32_t group = 0;
  for (const Strain_Group& g : Strain_Groups(model)) {
    ++group;
    const std::string k = Count(g.K);
    if (full) {
      if (g.Listing_Rest != nullptr)
        Write(Listing_Unit, "(A,A)", {g.Listing, g.Listing_Rest});
      else
        Write(Listing_Unit, "(A)", {g.Listing});
      // For a group of four this builds (1X,4(3F12.6,1X)), one block of three numbers under each
      // name.
      c.Line(Listing_Unit, "(1X," + k + "(3F12.6,1X))", slot, g.K, true);
    }
    if (final) {
      Write(Summary_Unit, "(A)", {g.Summary});
      // The triclinic summary gives the sigmas of its first group and the
      // values of its second with five decimals.
      const char* values = model == 1 && group == 2 ? "F12.5" : "F12.6";
      // Compares with group 1 where the line above compares with group 2, so for model 1 the first
      // group uses F12.6 over F12.5 and the second F12.5 over F12.6. The third group, like the
      // other models, uses F12.6 for both.
      const char* sigmas = model == 1 && group == 1 ? "F12.5" : "F12.6";
      c.Values_Then_Sigmas(Summary_Unit, "(" + k + values + "/" + k + sigmas + ")", slot, g.K);
    }
    // The key opens both lines of the record, values first and sigmas second. Each group writes
    // its own pair under the same key, so a reader must tell groups apart by their order.
    if (record) c.Keyed_Record("GSTR ", "(A," + k + "F12.6/A," + k + "F12.6)", slot, g.K);
    slot += g.K;
  }
}

// Five and five coefficients from slot 18: generalized or harmonic strain.
void Ten_Coefficients(const Slot_Section& c, bool full, bool final, const char* title,
                      const char* triple_format, const char* pair_format, bool record) {
  // The ten coefficients are printed as slots 18 to 22 and 23 to 27. The caller passes the formats
  // because its two uses differ in number of decimals; triple_format must take three numbers per
  // coefficient, and pair_format five values, a line break and five sigmas.
  if (full) {
    Write(Listing_Unit, "(//a//)", {std::string(title) + ":"});
    c.Line(Listing_Unit, triple_format, 18, 5, true);
    Write(Listing_Unit, "(//)", {});
    c.Line(Listing_Unit, triple_format, 23, 5, true);
  }
  if (final) {
    Write(Summary_Unit, "(/a/)", {std::string(title) + " ==>"});
    c.Values_Then_Sigmas(Summary_Unit, pair_format, 18, 5);
    c.Values_Then_Sigmas(Summary_Unit, pair_format, 23, 5);
    Write(Summary_Unit, "(a)", {" "});
  }
  if (record) {
    c.Keyed_Record("GSTR ", "(A,5F10.5/A,5F10.5)", 18, 5);
    c.Keyed_Record("GSTR ", "(A,5F10.5/A,5F10.5)", 23, 5);
  }
}

// ---- Size ----

void Size_Condition_Line(const Slot_Section& c, int unit, int32_t j, bool triple) {
  // The five numbers of a size condition are printed as F6.2, unlike the I3 of a shift condition,
  // so the two line builders cannot share a format.
  const Size_Condition& sc = Phase(c.ph).Size_Conditions[static_cast<std::size_t>(j - 1)];
  std::vector<records::Item> items{sc.N[0], " H + ", sc.N[1],   " K + ", sc.N[2],
                                   " L = ", sc.N[3], " n +/- ", sc.N[4], "   Size-param:"};
  // Condition 1 reads slot 51, so up to nine conditions cover 51 to 59, the same range that the
  // nine-coefficient models use.
  c.Add(items, 50 + j, 1, triple);
  records::Write_Listing(unit, triple ? "(3X,5(F6.2,A),3F12.5)" : "(3X,5(F6.2,A),2F12.5)", items);
}

// Nine coefficients from slot 51, three lines of three.
void Nine_Coefficients(const Slot_Section& c, bool full, bool final, const char* title) {
  if (full) {
    Write(Listing_Unit, "(/a)", {title});
    // Each of the three repeats starts with a line break and prints three coefficients, so slots
    // 51 to 59 come out three to a line.
    c.Line(Listing_Unit, "(3(/3(1X,3F14.6)))", 51, 9, true);
  }
  if (final) {
    Write(Summary_Unit, "(/a)", {title});
    c.Line(Summary_Unit, "(3(/3(1X,2F11.5)))", 51, 9, false);
  }
}

// The first slot of special reflection r of the phase: five slots to a
// reflection, after those of the phases before it in the pattern.
int32_t Special_Slot(int32_t p, int32_t ph, int32_t r) {
  // Counts the special reflections of the earlier phases in this pattern, with a negative count
  // taken as zero. If phase 1 has 3 and this is reflection 2 of phase 2, m is 3 and the result is
  // Last_Further_Slot + 5 * 4 + 1, that is 21 past the last further slot.
  int32_t m = 0;
  for (int32_t q = 1; q < ph; ++q) m += std::max(Phase_Pat(q, p).Nsp_Ref, 0);
  return Phase(ph).Last_Further_Slot + 5 * (m + r - 1) + 1;
}

// Goes to the listing only, as value and sigma pairs: five slots make the ten numbers that follow
// the four integers in either format. With no reflections it returns before the heading is
// written.
void Special_Reflections(const Slot_Section& c) {
  const Phase_Pattern& pp = Phase_Pat(c.ph, c.p);
  if (pp.Nsp_Ref <= 0) return;
  Write(Listing_Unit, "(//a/a,a)",
        {" => Parameters of special reflections selected by the user:",
         "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma",
         "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma"});
  const char* format = Pcr_Pat(c.p).IXUNIT == 1 ? "(3i4,i5,2f12.3,8f12.5)" : "(3i4,i5,10f12.5)";
  // The stored count may not exceed the table of indices, so the smaller of the two bounds the
  // loop.
  const int32_t n = std::min(pp.Nsp_Ref, static_cast<int32_t>(pp.Special_Refl_HKL.size()));
  for (int32_t r = 1; r <= n; ++r) {
    const int32_t first = Special_Slot(c.p, c.ph, r);
    // All five slots must fit, hence the test on first + 4. The slot grows by five with each
    // reflection, so once the upper end is passed no later reflection could fit either.
    if (first < 1 || first + 4 > Phase_Slots) break;  // outside the phase's slots: nothing to list
    const auto& h = pp.Special_Refl_HKL[static_cast<std::size_t>(r - 1)];
    std::vector<records::Item> items{h[0], h[1], h[2], h[3]};
    c.Add(items, first, 5, false);
    records::Write_Listing(Listing_Unit, format, items);
  }
}

}  // namespace

void Write_Shift_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists) {
  const Slot_Section c{p, ph, lists};
  const Phase_Control& pc = Phase(ph);
  if (Phase_Pat(ph, p).Ph_Shift != 0) {
    const char* names[3] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
    // One loop serves both outputs. The flag triple also tells which unit is being written: the
    // listing depends on full and takes three numbers, the summary depends on final and takes two.
    for (int unit : {Listing_Unit, Summary_Unit}) {
      const bool triple = unit == Listing_Unit;
      if (!(triple ? full : final)) continue;
      Write(unit, "(//a)", {" =>  Phase-dependent shift parameters "});
      for (int32_t i = 0; i < 3; ++i) {
        std::vector<records::Item> items{names[i]};
        // The three phase-dependent shifts sit in slots 95, 96 and 97, in the order of names.
        c.Add(items, 95 + i, 1, triple);
        records::Write_Listing(unit, triple ? "(A,3F14.6)" : "(A,2F14.6)", items);
      }
    }
  }
  // The phase-dependent shifts above do not depend on Sol and must stay ahead of this return;
  // everything below is skipped when Sol is zero.
  if (pc.Sol == 0) return;
  const int32_t mods = pc.ModS;
  if (full) {
    Write(Listing_Unit, "(//a/)", {" => Additional Shift Parameters"});
    if (mods == 1 || mods == 2) {
      Write(Listing_Unit, "(a)",
            {"    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma "});
      c.Line(Listing_Unit, "(1X,5(3F8.4,1X))", 38, 3, true);
    }
    for (int32_t j = 1; j <= Shift_Conditions_Listed(mods); ++j)
      Shift_Condition_Line(c, Listing_Unit, j, true);
    // Second-order and fourth-order terms keep separate running slots. The largest second-order
    // set has six terms, 64 to 69, so it ends just before the fourth-order ones begin.
    int32_t second = 64, fourth = 70;
    for (const Shift_Labels& l : Anisotropic_Shift_Labels(mods)) {
      Write(Listing_Unit, "(a)", {l.Header});
      // A reference, so that the advance below moves the counter of this row's order and leaves
      // the other alone. For the orthorhombic model the rows read 64 to 66, then 70 to 74, then
      // 75.
      int32_t& slot = l.Fourth ? fourth : second;
      // The triclinic second-order row is the only one with six parameters. At F7.3 it takes 1 + 6
      // * 22 = 133 columns; at F8.4 it would take 151.
      const bool narrow = mods == 101 && !l.Fourth;
      c.Line(Listing_Unit, "(1X," + Count(l.K) + (narrow ? "(3F7.3,1X))" : "(3F8.4,1X))"), slot, l.K, true);
      slot += l.K;
    }
    Write(Listing_Unit, "(//)", {});
  }
  if (final) {
    Write(Summary_Unit, "(/a/)", {" => Additional Shift Parameters"});
    if (mods == 1 || mods == 2) {
      Write(Summary_Unit, "(22X,A)", {" Shift1    Shift2    Shift3"});
      c.Values_Then_Sigmas(Summary_Unit, "(22X,3F10.5/22X,3F10.5)", 38, 3);
    }
    for (int32_t j = 1; j <= Shift_Conditions_Listed(mods); ++j)
      Shift_Condition_Line(c, Summary_Unit, j, false);
  }
}

void Write_Strain_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists) {
  const Slot_Section c{p, ph, lists};
  const Phase_Control& pc = Phase(ph);
  // Records are written only in the final cycle, and only when JCIL is positive.
  const bool record = final && Pcr.JCIL > 0;
  // This block reads slots 21 to 25, which also belong to the coefficient blocks below. Those need
  // Str to be 1, 3 or 4, so the same slots are not printed twice under different titles.
  if (pc.Str == 0 && pc.Strain_Model > 8) {
    if (full) {
      Write(Listing_Unit, "(//a//)", {" => Additional strain parameters:"});
      c.Line(Listing_Unit, "(1X,5(3F8.2,1X))", 21, 5, true);
      Write(Listing_Unit, "(//)", {});
    }
    if (final) {
      Write(Summary_Unit, "(/a/)", {" => Additional strain parameters ==>"});
      c.Values_Then_Sigmas(Summary_Unit, "(5F10.5/5F10.5)", 21, 5);
    }
  }
  // Str equal to 1 or 3 means strain coefficients, and Strain_Model decides between the named
  // S_HKL groups and the plain ten. Value 3 also turns on the generalized size block in
  // Write_Size_Listing, while value 2 turns on that block alone.
  if ((pc.Str == 1 || pc.Str == 3) && pc.Strain_Model != 0) Shkl_Strain(c, full, final, record);
  if ((pc.Str == 1 || pc.Str == 3) && pc.Strain_Model == 0)
    Ten_Coefficients(c, full, final, " => Generalized strain parameters", "(1X,5(3F8.2,1X))",
                     "(5F10.5/5F10.5)", record);
  // The harmonic coefficients are printed with six decimals and, unlike the generalized ones, are
  // never sent to the record, whatever JCIL is.
  if (pc.Str == 4)
    Ten_Coefficients(c, full, final, " => Spherical harmonics strain parameters", "(1X,5(3F12.6,1X))",
                     "(5F12.6/5F12.6)", false);
  // Independent of Str, so this line can follow any of the blocks above or stand alone. It reads
  // slot 33, the first one after the fifteen triclinic coefficients.
  if (pc.Strain_Model != 0 && Phase_Pat(ph, p).Npr > 6) {
    const char* title = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
    if (full) {
      Write(Listing_Unit, "(/a)", {title});
      c.Line(Listing_Unit, "(5X,3F12.6)", 33, 1, true);
    }
    if (final) {
      Write(Summary_Unit, "(/a)", {title});
      c.Line(Summary_Unit, "(5X,2F12.6)", 33, 1, false);
    }
  }
}

void Write_Size_Listing(int32_t p, int32_t ph, bool full, bool final, const Slot_Lists& lists) {
  const Slot_Section c{p, ph, lists};
  const Phase_Control& pc = Phase(ph);
  const int32_t sm = pc.Size_Model;
  if (sm >= -9 && sm <= -2) {
    // The negated model code is the number of conditions: -4 lists four, from slots 51 to 54,
    // unless the size limit is lower.
    const int32_t n = std::min(-sm, Max_Size_Conditions);
    const char* title = " => Size-broadening parameters + hkl-conditions:";
    if (full) {
      Write(Listing_Unit, "(/a)", {title});
      for (int32_t j = 1; j <= n; ++j) Size_Condition_Line(c, Listing_Unit, j, true);
    }
    if (final) {
      Write(Summary_Unit, "(/a)", {title});
      for (int32_t j = 1; j <= n; ++j) Size_Condition_Line(c, Summary_Unit, j, false);
    }
  } else if (sm == 30) {
    Nine_Coefficients(c, full, final, " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl");
  } else if (sm > 14) {
    // Reached for codes above 14 other than 30, so the test for 30 has to come first. Codes from
    // -1 to 14, and those below -9, print nothing in this chain.
    Nine_Coefficients(c, full, final, " => Spherical Harmonics coeff.(size):");
  }
  // Tested apart from the size model, so this block may be printed in addition to one above; it
  // reads slots 51 to 56, the start of the same range.
  if (pc.Str == 2 || pc.Str == 3) {
    const char* title = " => Generalized size parameters ==>";
    if (full) {
      Write(Listing_Unit, "(//a//)", {title});
      // Six parameters of three numbers make eighteen, set as nine to a line, so each line holds
      // three parameters.
      c.Line(Listing_Unit, "(2X,9F12.4/2X,9F12.4)", 51, 6, true);
    }
    if (final) {
      Write(Summary_Unit, "(/a/)", {title});
      c.Values_Then_Sigmas(Summary_Unit, "(6F12.6/6F12.6)", 51, 6);
      Write(Summary_Unit, "(a)", {" "});
    }
    // The record file keeps the generalized size under its own key, as it
    // keeps the strain coefficients.
    if (final && Pcr.JCIL > 0) c.Keyed_Record("GSIZ ", "(A,6F12.6/A,6F12.6)", 51, 6);
  }
  if (full) Special_Reflections(c);
}

}  // namespace qd::cycle_listing
