// The list of every parameter name of a job and the decoding of a name.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qd/param_names/param_names.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::param_names {
namespace {

// The list and the decoder both build names at this length, so Find_Atom can compare a given name
// with a freshly built one character by character.
constexpr std::size_t L = Long_Name_Length;

// Background slots of pattern q by its background kind.
int32_t Background_Count(int32_t q) {
  const Pcr_Pattern& c = Pcr_Pat(q);
  // The sign flag is folded into the count so that one switch serves both kinds: NBCKGD 3 with
  // Nba_Sign -1 becomes -3 and yields 12 slots.
  const int32_t nba = c.Nba_Sign == -1 ? -c.NBCKGD : c.NBCKGD;
  // Walk adds this count to the 13 fixed slots, so the cap keeps the last slot number at or below
  // Pattern_Slots.
  if (nba >= 2) return std::min(nba, Pattern_Slots - 13);
  switch (nba) {
    case 0: return 6;
    case -1: return 18;
    case -3: return 12;
    case -4: return 18;
    default: return 0;
  }
}

// Atom slots named for an atom kind N_t; 0 for a kind that repeats the
// previous atom's count.
int32_t Atom_Slot_Count(int32_t n_t, int32_t jbt) {
  switch (n_t) {
    case 0: return std::abs(jbt) == 4 ? 15 : 5;
    case 1: return 12;
    case 2:
    case 3: return 18;
    case 4:
    case 5: return 32;
    default: return 0;
  }
}

// Walks every name of the list, calling emit(build) where build(name)
// writes it; returns the count.
template <typename Emit>
int64_t Walk(Emit&& emit) {
  int64_t count = 0;
  // Counting is separate from building: an emit that ignores its argument still yields the count.
  // The build lambdas hold copies of the loop indices and write nothing until they are called.
  const auto put = [&](auto&& build) {
    ++count;
    emit(build);
  };
  const bool powder = Pcr.ICRYG <= 0;
  // Clamping keeps the loops below within the array limits and turns a negative count into an
  // empty loop.
  const int32_t npatt = std::clamp(Dim.NPATT, 0, Max_Patterns);
  const int32_t nphase = std::clamp(Pcr.NPHASE, 0, Max_Phases);
  if (powder)
    for (int32_t q = 1; q <= npatt; ++q)
      for (int32_t j = 1; j <= 13 + Background_Count(q); ++j)
        put([=](std::string& n) { Name_Global_Params(j, q, n, L); });
  // Numbers the atoms through all phases, so it is not reset per phase; the loop over atoms stops
  // once it reaches Max_Atoms.
  int32_t a = 0;
  for (int32_t p = 1; p <= nphase; ++p) {
    const Phase_Control& ph = Phase(p);
    int32_t m = 0;
    for (int32_t i = 1; i <= ph.Nat && a < Max_Atoms; ++i) {
      ++a;
      const int32_t own = Atom_Slot_Count(Atom(a).N_t, ph.Jbt);
      // A kind without a count of its own leaves m unchanged: N_t 0 followed by N_t -5 gives 5
      // slots to each atom when |Jbt| is not 4. As m restarts at 0 in each phase, such a kind in
      // first place adds no names.
      if (own > 0) m = own;
      for (int32_t k = 1; k <= m; ++k) put([=](std::string& n) { Name_Atom_Params(a, k, p, n, L); });
    }
    if (powder)
      for (int32_t v = 1; v <= std::min(ph.Nvk, Max_Kvectors); ++v)
        for (int32_t c = 1; c <= 3; ++c) put([=](std::string& n) { Name_Kvector_Params(p, v, c, n, L); });
  }
  if (powder) {
    for (int32_t q = 1; q <= npatt; ++q)
      for (int32_t p = 1; p <= nphase; ++p)
        for (int32_t k = 1; k <= Phase_Slots; ++k)
          put([=](std::string& n) { Name_Phase_Pattern_Params(p, k, q, n, L); });
  } else {
    // Pattern 1 is used here whatever NPATT is, so these names still end in "_pat1".
    for (int32_t p = 1; p <= nphase; ++p)
      for (int32_t k = 1; k <= 19; ++k)
        put([=](std::string& n) { Name_Phase_Pattern_Params(p, k, 1, n, L); });
  }
  return count;
}

std::string Upper(std::string_view s) {
  // Changes ASCII letters only, whatever the locale; digits, hyphens and underscores pass through,
  // so the result can be compared with the upper-case tables.
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// A whole text of at most nine digits as a number.
std::optional<int32_t> Digits(std::string_view s) {
  // Nine digits reach at most 999999999, which fits int32_t, so the sum below cannot overflow. An
  // empty text, a sign or a blank is refused, while leading zeros are accepted: "01" gives 1.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The number after an upper-case stem prefix: "SCALE12" with "SCALE" gives 12.
std::optional<int32_t> Numbered(std::string_view stem, std::string_view prefix) {
  // The stem has to be longer than the prefix, so a bare "SCALE" yields nothing here and is left
  // to the table.
  if (stem.size() <= prefix.size() || stem.substr(0, prefix.size()) != prefix) return std::nullopt;
  return Digits(stem.substr(prefix.size()));
}

// One entry of a lookup table. Several stems may share a slot, because the builders name a slot
// differently by the kind of phase or pattern.
struct Stem_Slot {
  const char* stem;  // upper case
  int32_t slot;
};

// The pattern slot of an upper-case stem, 0 for none.
int32_t Pattern_Stem_Slot(std::string_view s) {
  static constexpr Stem_Slot Table[] = {
      {"ZERO", 1},     {"SYCOS", 2},    {"DTT1", 2},      {"SYSIN", 3},      {"DTT2", 3},   {"ZTHERM", 4},
      {"DTT1T", 5},    {"DTT2T", 6},    {"XCROSS", 7},    {"WCROSS", 8},     {"LAMBDA", 9}, {"TOF_2THETA", 9},
      {"P0_MABS", 10}, {"CP_MABS", 11}, {"TAU_MABS", 12}, {"LAMBDA_RAT", 13}};
  // Whole stems are compared, so "DTT1T" finds slot 5 and is not taken for "DTT1" with slot 2.
  for (const Stem_Slot& e : Table)
    if (s == e.stem) return e.slot;
  // These numbers start at 0: "BCK_0" is slot 14 and "BCK_3" slot 17. The bound keeps the result
  // within Pattern_Slots.
  if (const auto n = Numbered(s, "BCK_"); n && *n <= Pattern_Slots - 14) return 14 + *n;
  if (const auto n = Numbered(s, "LAUE_DEFF_"); n && *n >= 1 && *n <= 11) return *n;
  // Also counted from 0, as Name_Global_Params writes them: "LAUE_ABS_27" gives slot 39 and
  // "LAUE_FLUX_0" below gives slot 40.
  if (const auto n = Numbered(s, "LAUE_ABS_"); n && *n <= 27) return 12 + *n;
  if (const auto n = Numbered(s, "LAUE_FLUX_"); n && *n <= Pattern_Slots - 40) return 40 + *n;
  return 0;
}

// The atom slot of an upper-case stem (with its closing "_"), 0 for none.
int32_t Atom_Stem_Slot(std::string_view s, int32_t jbt) {
  static constexpr Stem_Slot Table[] = {
      {"X_", 1},      {"Y_", 2},      {"Z_", 3},      {"BISO_", 4},   {"OCC_", 5},    {"C1_", 6},
      {"RX_", 6},     {"RMOM_", 6},   {"MR_", 6},     {"C2_", 7},     {"RY_", 7},     {"RPHI_", 7},
      {"THRGB_", 7},  {"MI_", 7},     {"C3_", 8},     {"RZ_", 8},     {"RTHET_", 8},  {"PHRGB_", 8},
      {"HCHI_", 8},   {"C4_", 9},     {"IX_", 9},     {"IMON_", 9},   {"DM_IN_", 9},  {"HPHI_", 9},
      {"PHCON_", 9},  {"C5_", 10},    {"IY_", 10},    {"IPHI_", 10},  {"THEIN_", 10}, {"HTHET_", 10},
      {"THCON_", 10}, {"C6_", 11},    {"IZ_", 11},    {"ITHET_", 11}, {"PHIIN_", 11}, {"X_RGB_", 12},
      {"C7_", 13},    {"BET11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},    {"BET22_", 14}, {"Z_RGB_", 14},
      {"C9_", 15},    {"BET33_", 15}, {"CHRGB_", 15}, {"BET12_", 16}, {"BET13_", 17}, {"BET23_", 18}};
  // The phase of a spin-density kind names its slot 8 so; others slot 12.
  if (s == "MPHAS_") return jbt == 5 ? 8 : 12;
  for (const Stem_Slot& e : Table)
    if (s == e.stem) return e.slot;
  // Covers the slots from 19 on. The closing underscore is taken off to leave a plain number, so
  // "FF12_" gives 18 + 12 = 30; without the underscore the stem is refused.
  if (s.size() > 3 && s.back() == '_')
    if (const auto n = Numbered(s.substr(0, s.size() - 1), "FF"); n && *n >= 1 && *n <= Atom_Slots - 18)
      return 18 + *n;
  return 0;
}

// The phase slot of an upper-case stem below the further parameters, 0 for
// none. Every stem the builders give has one slot whatever the phase kind.
int32_t Phase_Stem_Slot(std::string_view s) {
  static constexpr Stem_Slot Table[] = {
      {"SCALE", 1},    {"BOVER", 2},     {"SIG-2", 3},      {"U-LEFT", 3},  {"U-CAGL", 3},
      {"SIG-1", 4},    {"V-LEFT", 4},    {"V-CAGL", 4},     {"SIG-0", 5},   {"W-LEFT", 5},
      {"W-CAGL", 5},   {"CELL_A", 6},    {"CELL_B", 7},     {"CELL_C", 8},  {"CELL_D", 9},
      {"CELL_E", 10},  {"CELL_F", 11},   {"OR1", 12},       {"EXT1", 13},   {"OR2", 13},
      {"EXT2", 14},    {"ALPHA0", 14},   {"ASYM1", 14},     {"EXT3", 15},   {"XTOF", 15},
      {"X-LEFT", 15},  {"X-TAN", 15},    {"EXT4", 16},      {"YTOF", 16},   {"Y-LEFT", 16},
      {"Y-COS", 16},   {"EXT5", 17},     {"EXTTOF", 17},    {"ETAPV", 17},  {"MPEARS", 17},
      {"EXT6", 18},    {"EXT7", 19},     {"LORSTR", 33},    {"Z1", 34},     {"G-SIZE", 34},
      {"BETA0", 35},   {"ASYM2", 35},    {"X-LAMB1_2", 35}, {"ALPHA1", 36}, {"ASYM3", 36},
      {"BETA1", 37},   {"ASYM4", 37},    {"SHIFT1", 38},    {"SHIFT2", 39}, {"CHIR_FRAC", 39},
      {"SHIFT3", 40},  {"TOF_ABS1", 41}, {"SL_ASYM", 41},   {"SHP1", 41},   {"TOF_ABS2", 42},
      {"DL_ASYM", 42}, {"SHP2", 42},     {"U-LAM2", 43},    {"V-LAM2", 44}, {"W-LAM2", 45},
      {"GAM-2", 46},   {"U-RGHT", 46},   {"GAM-1", 47},     {"V-RGHT", 47}, {"GAM-0", 48},
      {"W-RGHT", 48},  {"LSTR", 49},     {"ETARGHT0", 49},  {"LSIZ", 50},   {"X-RGHT", 50},
      {"Z0", 51},      {"L-SIZE", 51},   {"ALPH0T", 60},    {"BETA0T", 61}, {"ALPH1T", 62},
      {"BETA1T", 63},  {"PHZERO", 95},   {"PHSYCOS", 96},   {"PHSYSIN", 97}};
  for (const Stem_Slot& e : Table)
    if (s == e.stem) return e.slot;
  // The numbers jump over slots that carry other names: 6 sits at 12, 7 to 21 at 20 to 34, and 22
  // to 24 at 36 to 38, so "SCALE17" gives 30. This has to stay the inverse of the sc calls in
  // Phase_Slot_Stem.
  if (const auto n = Numbered(s, "SCALE")) {
    if (*n >= 1 && *n <= 5) return *n;
    if (*n == 6) return 12;
    if (*n >= 7 && *n <= 21) return *n + 13;
    if (*n >= 22 && *n <= 24) return *n + 14;
    return 0;
  }
  if (const auto n = Numbered(s, "DOM_X")) {
    // Entry n - 1 holds the slot of number n. The numbers run one behind those of "SCALE", so 6
    // maps to 20, and slot 35 is left out in both series.
    static constexpr std::array<int32_t, 23> Slots = {2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                                                      27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    return *n >= 1 && *n <= 23 ? Slots[static_cast<std::size_t>(*n - 1)] : 0;
  }
  if (const auto n = Numbered(s, "STRAIN")) return *n >= 1 && *n <= 15 ? 17 + *n : 0;
  if (const auto n = Numbered(s, "SIZE")) return *n >= 1 && *n <= 9 ? 50 + *n : 0;
  // Slots 64 to 84 carry either one series of 21 numbers or two series of 6 and 15, so "D4_SHF2"
  // and "SHF8" both give 71.
  if (const auto n = Numbered(s, "D2_SHF")) return *n >= 1 && *n <= 6 ? 63 + *n : 0;
  if (const auto n = Numbered(s, "D4_SHF")) return *n >= 1 && *n <= 15 ? 69 + *n : 0;
  if (const auto n = Numbered(s, "SHF")) return *n >= 1 && *n <= 21 ? 63 + *n : 0;
  // The two stems alternate from slot 85 on: number 5 gives 93 for this one and 94 for the next.
  if (const auto n = Numbered(s, "PO_MDOL_")) return *n >= 1 && *n <= 5 ? 83 + 2 * *n : 0;
  if (const auto n = Numbered(s, "PO_FRAC_")) return *n >= 1 && *n <= 5 ? 84 + 2 * *n : 0;
  return 0;
}

// The slot of a further parameter or special reflection of phase j in
// pattern q, 0 for none.
int32_t Further_Slot(std::string_view upper_stem, int32_t j, int32_t q) {
  const Phase_Control& ph = Phase(j);
  // Further parameter t has slot 97 + t and its label at index 96 + t; the clamp keeps that slot
  // within Phase_Slots.
  const int32_t furth = std::clamp(ph.Furth, 0, Phase_Slots - 97);
  for (int32_t t = 1; t <= furth; ++t) {
    const std::string label = Upper(vdl::Used(ph.Further_Labels[static_cast<std::size_t>(96 + t)]));
    // An empty label must not match, or the empty stem of "_ph1_pat1" would be taken for it.
    if (!label.empty() && label == upper_stem) return 97 + t;
  }
  if (Phase_Pat(j, q).Nsp_Ref == 0) return 0;
  static constexpr std::array<const char*, 5> Special = {"DHG2_REF", "DHLO_REF", "SHFT_REF", "DUS1_REF",
                                                         "DYG2_REF"};
  for (std::size_t m = 0; m < Special.size(); ++m)
    if (const auto k = Numbered(upper_stem, Special[m]); k && *k >= 1) {
      // Each special reflection takes five slots after the further parameters. With Furth 2,
      // "DUS1_REF2" has k = 2 and m = 3, so 97 + 2 + 5 + 3 + 1 = 108. The sum needs 64 bits
      // because five times a nine-digit k can exceed int32_t.
      const int64_t slot = 97 + int64_t{furth} + 5 * (int64_t{*k} - 1) + static_cast<int64_t>(m) + 1;
      return slot <= Phase_Slots ? static_cast<int32_t>(slot) : 0;
    }
  return 0;
}

// The decoder applies these two checks to numbers read from the text before it indexes the run
// state with them.
bool Is_Phase(int32_t j) { return j >= 1 && j <= std::min(Pcr.NPHASE, Max_Phases); }
bool Is_Pattern(int32_t q) { return q >= 1 && q <= std::min(Dim.NPATT, Max_Patterns); }

// The atom and slot of "<stem><label>" among the atoms of phase j: first
// the names the builder gives the phase's atoms, then the stems of every
// phase kind with a label of the phase.
std::optional<std::pair<int32_t, int32_t>> Find_Atom(const std::string& body, int32_t j) {
  const int32_t first = First_Atom(j);
  // A phase with no atoms makes last smaller than first, so both loops are skipped and nothing is
  // found.
  const int32_t last = std::min(first + Phase(j).Nat - 1, Max_Atoms);
  // The suffix is written afresh from the number, so a text that ended in "_ph01" still equals the
  // built "_ph1".
  const std::string name = body + "_ph" + std::to_string(j);
  std::string built;
  for (int32_t a = first; a <= last; ++a)
    for (int32_t k = 1; k <= Atom_Slots; ++k) {
      // A slot's stem depends on the phase, so the name this phase really gives has priority over
      // the table lookup. This comparison is exact, letter case included.
      Name_Atom_Params(a, k, j, built, L);
      if (built == name) return std::pair{a, k};
    }
  // Accepts stems that belong to other kinds of phase: where slot 6 is built as "Rmom_", "Rx_O2"
  // still finds slot 6 of atom O2 here.
  for (int32_t a = first; a <= last; ++a) {
    const std::string_view label = vdl::Used(Atom(a).Atom_Label);
    // The label must leave at least one character for the stem. Testing the sizes first also keeps
    // the unsigned subtraction in compare from wrapping.
    if (label.empty() || body.size() <= label.size() ||
        body.compare(body.size() - label.size(), label.size(), label) != 0)
      continue;
    const int32_t slot = Atom_Stem_Slot(Upper(body.substr(0, body.size() - label.size())), Phase(j).Jbt);
    // A label may be the tail of a longer one: "X_FeO1" also ends in "O1", but the stem "X_FE" has
    // no slot, so the search goes on to the atom labelled FeO1.
    if (slot > 0) return std::pair{a, slot};
  }
  return std::nullopt;
}

}  // namespace

void List_All_Param_Names(int32_t& count) {
  count = 0;
  // The old list is given up before the new one is reserved, and both early returns below then
  // leave an empty list with count 0.
  Param_Name_List.clear();
  Param_Name_List.shrink_to_fit();
  // This first walk only counts. The second reads the same run state, so reserve gets the exact
  // number and emplace_back need not reallocate.
  const int64_t n = Walk([](auto&&) {});
  std::vector<std::string> list;
  try {
    list.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return;
  } catch (const std::length_error&) {
    return;
  }
  Walk([&](auto&& build) {
    list.emplace_back();
    build(list.back());
  });
  Param_Name_List = std::move(list);
  count = static_cast<int32_t>(Param_Name_List.size());
}

void Decode_Param_Name(std::string_view name_in, Param_Identity& id, int32_t& status) {
  // Failure is set up front, so each early return below reports status 1 with a zero identity.
  id = {};
  status = 1;
  const std::size_t start = name_in.find_first_not_of(' ');
  if (start == std::string_view::npos) return;
  const std::string name(vdl::Used(name_in.substr(start)));
  // The last occurrence is taken because a stem or an atom label may contain the same letters as a
  // suffix.
  const std::size_t pat = name.rfind("_pat");
  const std::size_t ph = name.rfind("_ph");
  const bool has_pat = pat != std::string::npos, has_ph = ph != std::string::npos;
  Param_Identity found{};
  // The phase suffix has to precede the pattern suffix; the reverse order matches no branch and
  // fails in the final else.
  if (has_pat && has_ph && ph < pat) {  // phase slot of a pattern
    const auto j = Digits(std::string_view(name).substr(ph + 3, pat - ph - 3));
    const auto q = Digits(std::string_view(name).substr(pat + 4));
    if (!j || !q || !Is_Phase(*j) || !Is_Pattern(*q)) return;
    const std::string stem = Upper(name.substr(0, ph));
    int32_t slot = Phase_Stem_Slot(stem);
    if (slot == 0) slot = Further_Slot(stem, *j, *q);
    if (slot == 0) return;
    // The entries are kind, slot, atom, vector, phase and pattern, with 0 where one does not
    // apply.
    found = {3, slot, 0, 0, *j, *q};
  } else if (has_pat && !has_ph) {  // pattern slot
    const auto q = Digits(std::string_view(name).substr(pat + 4));
    if (!q || !Is_Pattern(*q)) return;
    const int32_t slot = Pattern_Stem_Slot(Upper(name.substr(0, pat)));
    if (slot == 0) return;
    found = {1, slot, 0, 0, 0, *q};
  } else if (!has_pat && has_ph && name.size() > 3 && name[0] == 'K' &&
             (name[1] == 'x' || name[1] == 'y' || name[1] == 'z') && name[2] == '_') {  // vector component
    // In "Kx_ph1" the underscore after the x already starts "_ph", so ph is 2 and ph - 3 would
    // wrap. The guard gives an empty text instead, which Digits refuses.
    const auto v = Digits(std::string_view(name).substr(3, ph > 3 ? ph - 3 : 0));
    const auto j = Digits(std::string_view(name).substr(ph + 3));
    if (!v || !j || *v < 1 || *v > Max_Kvectors || !Is_Phase(*j)) return;
    // The letters x, y and z are consecutive, so the difference gives components 1 to 3.
    found = {4, name[1] - 'x' + 1, 0, *v, *j, 0};
  } else if (!has_pat && has_ph) {  // atom slot
    const auto j = Digits(std::string_view(name).substr(ph + 3));
    if (!j || !Is_Phase(*j)) return;
    const auto atom = Find_Atom(name.substr(0, ph), *j);
    if (!atom) return;
    found = {2, atom->second, atom->first, 0, *j, 0};
  } else {
    return;
  }
  id = found;
  status = 0;
}

}  // namespace qd::param_names
