/*
 * Turns gfix and gvary lines into refinement codes on the records of a non-atomic list. The line
 * reader cuts a line into pieces, the piece reader parts labels from limits, and the code setter
 * picks the records and gives or removes their codes. Par_Code is the number of a record's
 * parameter in the shared refinable vectors, 0 when the record is fixed, so a removal has to
 * renumber the list and shorten the vectors together. Several records may carry one number, which
 * is how equal cell lengths follow a single parameter. Failures are passed on through the shared
 * error state, which is tested between steps to stop the work.
 */
#include "vdl/refinement_codes/nonatomic.hpp"

#include <algorithm>
#include <cstdio>

#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::refinement_codes {

namespace {

constexpr std::size_t Work_Length = 150;
constexpr std::size_t Max_Pieces = 5;
// The refusal text in Read_NonAtomic_Piece spells out 30, so both have to change together.
constexpr std::size_t Max_Words = 30;

using vdl::strings::Lower_Copy;
using vdl::strings::Upper_Copy;

// A text shorter than head compares unequal, because substr stops at the end of the text; no
// length test is needed.
bool Starts(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }
bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Two digits with a leading zero, or two blanks without a phase.
std::string Phase_Digits(std::optional<int32_t> phase) {
  // Phase 3 gives "03" and phase 12 gives "12"; only the first two characters are kept, to match
  // the two-digit phase part of a record name.
  if (!phase) return "  ";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", *phase);
  return std::string(buf).substr(0, 2);
}

// r counts from 1 and is not checked here; callers must pass 1 to Records_In(list).
NonAtomic_Param& Record(NonAtomic_List& list, int32_t r) {
  return list.NonAtomic_Params[static_cast<std::size_t>(r - 1)];
}

// Whether record name (lower case) is one that keyword k selects.
bool Selected(int32_t k, const std::string& name, bool gfix, std::optional<int32_t> phase) {
  // k is the keyword's place in NonAtomic_Keywords, counted from 1, so the cases depend on the
  // order of that table. Only the cell case looks at the phase, and 8 takes the whole list.
  switch (k) {
    case 1: return Starts(name, "bkg");
    case 2: return Holds(name, "cell") && (!phase || Holds(name, Phase_Digits(phase)));
    case 3: return name == "up" || name == "vp" || name == "wp";
    case 4: return Starts(name, "siz") || Starts(name, "gsiz");
    case 5: return Starts(name, "str") || Starts(name, "lstr");
    case 6: return Starts(name, "ext") || (gfix && Starts(name, "bcext"));
    case 7: return Starts(name, "sc");
    case 8: return true;
    default: return false;
  }
}

// The first record of the cell block (1-based, 0 when none).
int32_t First_Cell_Record(const NonAtomic_List& list, std::optional<int32_t> phase) {
  // The name and phase test is the one Selected applies for keyword 2, so both ways of varying a
  // cell start from the same records.
  for (std::size_t i = 0; i < Records_In(list); ++i) {
    const std::string name = Lower_Copy(list.NonAtomic_Params[i].Par_Name);
    if (Holds(name, "cell") && (!phase || Holds(name, Phase_Digits(phase))))
      return static_cast<int32_t>(i + 1);
  }
  return 0;
}

// Varies a cell under the constraints of its crystal system. Expects six consecutive records,
// lengths at offsets 0 to 2 and angles at 3 to 5. Old codes go first; each Par_Code is read afresh
// in that loop because a removal renumbers the others, and a length tied to one already removed
// then reads 0 and is skipped. Metric values are set before the codes are made, so the vectors
// receive the constrained values.
void Crystal_System_Cell(std::string_view crystal_system, const std::array<float, 3>& limits,
                         int32_t condition, NonAtomic_List& list, std::optional<int32_t> phase) {
  std::string text(crystal_system);
  // The system ends at the first blank and the axis word follows it: "Monoclinic b" gives
  // "Monoclinic" and "b". With no blank the axis is empty.
  const auto blank = text.find(' ');
  const std::string system = text.substr(0, std::min<std::size_t>(blank, 15));
  const std::string axis = blank == std::string::npos ? std::string() : text.substr(blank + 1, 5);
  static constexpr std::array<std::string_view, 7> systems = {
      "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};
  // The comparison is case-sensitive, and an unknown system leaves the list as it was, without an
  // error.
  if (std::find(systems.begin(), systems.end(), system) == systems.end()) return;
  const int32_t c = First_Cell_Record(list, phase);
  // The block needs records c to c + 5; a cell starting at record 4 therefore needs at least 9
  // records.
  if (c == 0 || static_cast<std::size_t>(c) + 5 > Records_In(list)) {
    Set_Err_Refinement_Codes("The list holds no six cell parameters for the crystal system " + system);
    return;
  }
  // A repeated crystal-system vary starts again from a cell without codes.
  for (int32_t k = 0; k < 6; ++k)
    if (Record(list, c + k).Par_Code != 0) Fix_NonAtomic_Param(Record(list, c + k).Par_Code, list);
  const auto value = [&](int32_t k) -> float& { return Record(list, c + k).Par_Value; };
  // After a failure the remaining steps are skipped, since a tie would otherwise take the number
  // of some earlier parameter.
  const auto make = [&](int32_t k) {
    if (!Err_Refinement_Codes) Vary_NonAtomic_Param(limits, condition, c + k, list, true);
  };
  // A tie takes the newest parameter's number, so it must directly follow the make of the length
  // it copies.
  const auto tie = [&](int32_t k) {
    if (!Err_Refinement_Codes) Vary_NonAtomic_Param(limits, condition, c + k, list, false);
  };
  const auto right_angles = [&](std::initializer_list<int32_t> ks) {
    for (int32_t k : ks) value(k) = 90.0f;
  };
  if (system == "Triclinic") {
    for (int32_t k = 0; k < 6; ++k) make(k);
  } else if (system == "Monoclinic") {
    // Stays -1 when the axis word holds none of a, b or c: the three lengths are then varied, and
    // no angle is changed or varied. For axis b, offsets 3 and 5 become 90 and offset 4 is
    // refined, four parameters in all.
    int32_t free_angle = -1;
    if (Holds(axis, "b")) {
      right_angles({3, 5});
      free_angle = 4;
    } else if (Holds(axis, "c")) {
      right_angles({3, 4});
      free_angle = 5;
    } else if (Holds(axis, "a")) {
      right_angles({4, 5});
      free_angle = 3;
    }
    for (int32_t k = 0; k < 3; ++k) make(k);
    if (free_angle >= 0) make(free_angle);
  } else if (system == "Orthorhombic") {
    right_angles({3, 4, 5});
    for (int32_t k = 0; k < 3; ++k) make(k);
  } else if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") {
    value(1) = value(0);
    if (system == "Tetragonal") {
      right_angles({3, 4, 5});
    } else {
      right_angles({3, 4});
      value(5) = 120.0f;
    }
    // With 7 parameters present, the first length becomes 8, the second shares 8 and the third
    // becomes 9. Tying the second after the third would bind it to 9 instead.
    make(0);
    tie(1);
    make(2);
  } else {
    value(1) = value(0);
    value(2) = value(0);
    right_angles({3, 4, 5});
    make(0);
    tie(1);
    tie(2);
  }
}

}  // namespace

// Num_NonAtomic may be larger than the vector or negative; the smaller bound is used and a
// negative count means no records, so loops up to this value stay inside the vector.
std::size_t Records_In(const NonAtomic_List& list) {
  return std::min(list.NonAtomic_Params.size(), static_cast<std::size_t>(std::max(list.Num_NonAtomic, 0)));
}

// With is_new a parameter is added for record r; otherwise the record joins the last parameter
// added, and limits and condition are not used.
void Vary_NonAtomic_Param(const std::array<float, 3>& limits, int32_t condition, int32_t r,
                          NonAtomic_List& list, bool is_new) {
  auto& rec = Record(list, r);
  if (!is_new) {
    rec.Par_Code = Refinable_Parameters.Count;
    rec.Par_Mult = 1.0f;
    return;
  }
  const int32_t n = Add_Refinable_Parameter(rec.Par_Value, "", rec.Par_Name, limits, condition, r);
  // No number was given, so the record keeps its former code and multiplier.
  if (n == 0) return;
  rec.Par_Code = n;
  rec.Par_Mult = 1.0f;
}

// Frees all records that carry parameter n, tied ones included, and closes the gap in the
// numbering: codes 1, 2, 2, 3 with n = 2 become 1, 0, 0, 2. n is taken by value because callers
// pass a record's own Par_Code, which is zeroed during the loop.
void Fix_NonAtomic_Param(int32_t n, NonAtomic_List& list) {
  if (n < 1) return;
  bool found = false;
  for (std::size_t i = 0; i < Records_In(list); ++i) {
    auto& rec = list.NonAtomic_Params[i];
    if (rec.Par_Code == n) {
      rec.Par_Code = 0;
      rec.Par_Mult = 0.0f;
      found = true;
    }
  }
  for (std::size_t i = 0; i < Records_In(list); ++i)
    if (list.NonAtomic_Params[i].Par_Code > n) --list.NonAtomic_Params[i].Par_Code;
  // The vectors are shortened once, however many records shared the parameter.
  if (found) Delete_Refinable_Parameter(n);
}

// Applies one request. Keyword 0 picks a record by its full name, ignoring case; 1 to 8 pick by
// Selected, and the name then only has to be non-blank. A negative keyword or another directive
// does nothing beyond clearing the error state.
void Set_NonAtomic_Codes(int32_t keyword, std::string_view directive, std::string_view name, float low,
                         float high, float step, int32_t condition, NonAtomic_List& list,
                         std::optional<std::string_view> crystal_system, std::optional<int32_t> phase) {
  Init_Err_Refinement_Codes();
  if (vdl::Trimmed(name, vdl::Trim::Both).empty()) {
    Set_Err_Refinement_Codes("No name for a parameter to be refined");
    return;
  }
  if (keyword >= 9) {
    Set_Err_Refinement_Codes("Incompatible information for this Non-atomic parameter " +
                             vdl::Trimmed(name, vdl::Trim::Both));
    return;
  }
  if (keyword < 0) return;
  const bool gfix = directive == "gfix";
  if (!gfix && directive != "gvar") return;
  const std::array<float, 3> limits{low, high, step};
  const std::string wanted = Lower_Copy(vdl::Trimmed(name, vdl::Trim::Both));
  const std::size_t n = Records_In(list);
  if (gfix) {
    for (std::size_t i = 0; i < n; ++i) {
      auto& rec = list.NonAtomic_Params[i];
      const std::string own = Lower_Copy(rec.Par_Name);
      if (keyword == 0) {
        if (own != wanted) continue;
        // Fixing a record also fixes those tied to it, since they share the number.
        if (rec.Par_Code != 0) Fix_NonAtomic_Param(rec.Par_Code, list);
        return;
      }
      if (Selected(keyword, own, true, phase) && rec.Par_Code != 0) Fix_NonAtomic_Param(rec.Par_Code, list);
    }
    return;
  }
  // The crystal system replaces the record-by-record choice for the cell only; varying each cell
  // record separately would lose the ties between equal lengths.
  if (keyword == 2 && crystal_system) {
    Crystal_System_Cell(*crystal_system, limits, condition, list, phase);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto& rec = list.NonAtomic_Params[i];
    // A record that is already varied keeps its number and its limits, so overlapping requests do
    // not create a second parameter for it.
    if (rec.Par_Code != 0) continue;
    const std::string own = Lower_Copy(rec.Par_Name);
    const bool chosen = keyword == 0 ? own == wanted : Selected(keyword, own, false, phase);
    if (!chosen) continue;
    Vary_NonAtomic_Param(limits, condition, static_cast<int32_t>(i + 1), list, true);
    // On failure, records varied earlier in this loop keep their codes.
    if (Err_Refinement_Codes || keyword == 0) return;
  }
}

// Reads what follows a keyword, in three forms: nothing, which applies the request with zero
// limits and condition 0; numbers only, which apply to label; or labels, each followed by its own
// numbers.
void Read_NonAtomic_Piece(int32_t keyword, std::string_view directive, std::string_view piece,
                          std::string_view label, NonAtomic_List& list,
                          std::optional<std::string_view> crystal_system, std::optional<int32_t> phase) {
  Init_Err_Refinement_Codes();
  const std::string text = vdl::Trimmed(piece, vdl::Trim::Both);
  if (text.empty()) {
    Set_NonAtomic_Codes(keyword, directive, label, 0.0f, 0.0f, 0.0f, 0, list, crystal_system, phase);
    return;
  }
  std::array<std::string, Max_Words + 1> words;
  int32_t nw = 0;
  vdl::strings::Split_Words(text, words, nw, 20);
  // The string module has its own error state; it is cleared here so that the tests below see only
  // what GETNUM reports.
  vdl::strings::Init_Err_Strings();
  if (nw > static_cast<int32_t>(Max_Words)) {
    Set_Err_Refinement_Codes("More than 30 words in " + text);
    return;
  }
  const auto count = static_cast<std::size_t>(nw);
  std::array<bool, Max_Words> number{};
  std::array<float, Max_Words> value{};
  std::array<int32_t, Max_Words> integer{};
  bool any_label = false;
  for (std::size_t w = 0; w < count; ++w) {
    std::array<float, 1> v{};
    std::array<int32_t, 1> iv{};
    int32_t found = 0;
    vdl::strings::GETNUM(words[w], v, iv, found);
    // A word counts as a number only if GETNUM reads exactly one value from it. Failure here
    // simply marks a label, hence the reset that follows.
    number[w] = !vdl::strings::Err_Strings && found == 1;
    vdl::strings::Init_Err_Strings();
    value[w] = v[0];
    integer[w] = iv[0];
    any_label = any_label || !number[w];
  }
  struct Limits {
    float low = 0.0f, high = 0.0f, step = 0.0f;
    int32_t condition = 0;
    std::string low_word;
    std::string refused;  // why the limits or the condition written are none
    // Takes the number at position k, counted from 0: lower limit, upper limit, step, condition.
    // "0.5 2 0.01 1" gives low 0.5, high 2, step 0.01 and condition 1. A lone number sets both
    // limits. Positions from 4 on are ignored, and a refusal of the limits is not overwritten by
    // one of the condition.
    void Take(std::size_t k, float v, int32_t i, std::string_view word, std::string_view what) {
      if (k == 0) low = high = v, low_word = word;
      if (k == 1) high = v, refused = detail::Limits_Refusal(low, high, low_word, word, what);
      if (k == 2) step = v;
      if (k == 3 && refused.empty()) refused = detail::Condition_Refusal(v, i, word, what);
      if (k == 3) condition = i;
    }
  };
  if (!any_label) {
    std::array<float, 5> v{};
    std::array<int32_t, 5> iv{};
    int32_t found = 0;
    vdl::strings::GETNUM(text, v, iv, found);
    const bool bad = vdl::strings::Err_Strings;
    vdl::strings::Init_Err_Strings();
    if (bad || found < 1 || found > 4) {
      Set_Err_Refinement_Codes("Maximum of 4 numbers in " + vdl::Trimmed(label, vdl::Trim::Both));
      return;
    }
    Limits l;
    for (std::size_t k = 0; k < static_cast<std::size_t>(found); ++k)
      l.Take(k, v[k], iv[k], vdl::strings::Failed_Word(text, static_cast<int32_t>(k)),
             vdl::Trimmed(label, vdl::Trim::Both));
    // Refusals are reported before any code is set, so refused numbers leave the list unchanged.
    if (!l.refused.empty()) {
      Set_Err_Refinement_Codes(l.refused);
      return;
    }
    Set_NonAtomic_Codes(keyword, directive, label, l.low, l.high, l.step, l.condition, list, crystal_system,
                        phase);
    return;
  }
  const std::string digits = Phase_Digits(phase);
  for (std::size_t w = 0; w < count; ++w) {
    // Numbers are consumed by the label before them; those ahead of the first label are passed
    // over.
    if (number[w]) continue;
    std::string wanted = Upper_Copy(words[w]);
    // With phase 2, "cell" becomes "CELL_02", while a word already containing "02" stays as
    // written.
    if (phase && !Holds(wanted, digits)) wanted = vdl::Trimmed(wanted, vdl::Trim::Both) + "_" + digits;
    std::size_t r = 0;
    // The first record whose name contains the word wins, so the order of the list decides between
    // similar names.
    while (r < Records_In(list) &&
           !Holds(Upper_Copy(list.NonAtomic_Params[r].Par_Name), vdl::Trimmed(wanted, vdl::Trim::Both)))
      ++r;
    if (r == Records_In(list)) {
      Set_Err_Refinement_Codes(" NonAtomic label not found for " + text);
      return;
    }
    Limits l;
    for (std::size_t k = w + 1, taken = 0; k < count && number[k]; ++k, ++taken)
      l.Take(taken, value[k], integer[k], words[k], words[w]);
    if (!l.refused.empty()) {
      Set_Err_Refinement_Codes(l.refused);
      return;
    }
    Set_NonAtomic_Codes(keyword, directive, list.NonAtomic_Params[r].Par_Name, l.low, l.high, l.step,
                        l.condition, list, crystal_system, phase);
    // Labels handled earlier in the piece keep their effect when a later one fails.
    if (Err_Refinement_Codes) return;
  }
}

// Cuts a line before each keyword of Split_Name_Table. Text ahead of the first keyword forms a
// piece of its own, and a line without keywords is one piece. Cuts at 4 and 12 in a text of 20
// characters give 0 to 3, 4 to 11 and 12 to 19.
void Split_NonAtomic_Line(std::string_view text, int32_t& count, std::span<std::string> pieces) {
  count = 0;
  for (auto& p : pieces) p.clear();
  // The whole text is searched, with a blank after it at least.
  const std::string work = vdl::Padded(Upper_Copy(text), std::max(Work_Length, text.size() + 1));
  std::vector<std::size_t> found;
  for (const auto name : Split_Name_Table) {
    const std::string key = vdl::Padded(Upper_Copy(vdl::Padded(name, 7)), 10);
    for (auto p = work.find(key); p != std::string::npos; p = work.find(key, p + 1)) {
      // The key must open a word. Only its first such place is recorded, so a keyword repeated
      // later in the line does not cut again.
      if (p == 0 || work[p - 1] == ' ') {
        found.push_back(p);
        break;
      }
      // Size and Strain end the keywords asize and astrain: the keyword
      // opens the piece.
      if ((name == "Size" || name == "Strain") && work[p - 1] == 'A' && (p == 1 || work[p - 2] == ' ')) {
        found.push_back(p - 1);
        break;
      }
    }
  }
  // Positions were collected in table order; cutting needs them ascending, and a duplicate would
  // produce an empty piece.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  const auto cut = [&](std::size_t from, std::size_t to) {
    // Positions refer to the padded copy, so both ends are held within the real text.
    if (from >= text.size()) return std::string();
    return std::string(vdl::Used(text.substr(from, std::min(to, text.size()) - from)));
  };
  std::vector<std::string> made;
  if (found.empty()) {
    made.emplace_back(vdl::Used(text));
  } else {
    if (found.front() > 0) made.push_back(cut(0, found.front()));
    for (std::size_t k = 0; k < found.size(); ++k)
      made.push_back(cut(found[k], k + 1 < found.size() ? found[k + 1] : text.size()));
  }
  // On refusal count stays 0 and the pieces stay blank; nothing is handed over in part.
  if (made.size() > pieces.size()) {
    Set_Err_Refinement_Codes("More than " + std::to_string(pieces.size()) +
                             " pieces in: " + vdl::Trimmed(text, vdl::Trim::Both));
    return;
  }
  for (std::size_t k = 0; k < made.size(); ++k) pieces[k] = made[k];
  count = static_cast<int32_t>(made.size());
}

// Reads lines first to last, counted from 1 and clipped to the lines held. The first error ends
// the reading, and requests already carried out stay in force.
void Read_NonAtomic_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                          NonAtomic_List& list, std::optional<std::string_view> crystal_system,
                          std::optional<int32_t> phase) {
  Init_Err_Refinement_Codes();
  if (last < first) return;
  const auto held = static_cast<int32_t>(
      std::min(lines.Lines.size(), static_cast<std::size_t>(std::max(lines.N_Lines, 0))));
  for (int32_t ln = std::max(first, 1); ln <= std::min(last, held); ++ln) {
    std::string line = lines.Lines[static_cast<std::size_t>(ln - 1)];
    // A directive must start in the first column; a leading blank makes the line be skipped just
    // like a comment.
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    const auto bang = line.find('!');
    if (bang != std::string::npos) line = std::string(vdl::Used(line.substr(0, bang)));
    // Five characters are compared, so "gfix" must be followed by a blank or the end of the line,
    // while "gvary" fills the width.
    const std::string key = vdl::Padded(Lower_Copy(vdl::Padded(line, 5)), 5);
    std::string directive;
    if (key == "gfix ") directive = "gfix";
    if (key == "gvary") directive = "gvar";
    if (directive.empty()) continue;
    vdl::strings::Cut_First_Word(line);
    std::array<std::string, Max_Pieces> pieces;
    int32_t n = 0;
    Split_NonAtomic_Line(line, n, pieces);
    if (Err_Refinement_Codes) return;
    for (std::size_t p = 0; p < static_cast<std::size_t>(n); ++p) {
      std::string piece = pieces[p];
      const std::string label = vdl::Trimmed(Lower_Copy(vdl::Padded(piece, NonAtomic_Name_Length)),
                                             vdl::Trim::Both);
      // The place in the table plus 1 is the number Selected switches on; 0 means no keyword. Only
      // a keyword is cut from the piece, since any other first word is itself a label to look up.
      const auto k = std::find(NonAtomic_Keywords.begin(), NonAtomic_Keywords.end(), label);
      int32_t number = 0;
      if (k != NonAtomic_Keywords.end()) {
        number = static_cast<int32_t>(k - NonAtomic_Keywords.begin()) + 1;
        vdl::strings::Cut_First_Word(piece);
      }
      // The crystal system is passed on for gvary alone, because fixing goes by record name.
      Read_NonAtomic_Piece(number, directive, piece, label, list,
                           directive == "gvar" ? crystal_system : std::nullopt, phase);
      if (Err_Refinement_Codes) return;
    }
  }
}

}  // namespace vdl::refinement_codes
