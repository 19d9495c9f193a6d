/*
 * Turns fix, vary, equality and restraint lines into requests on the codes of atom lists, magnetic
 * atoms, domains, molecules and molecular crystals. A line becomes a four-character key and a
 * rest, the rest becomes option groups, and in a group each label takes the numbers that follow
 * it; the setters named in the callbacks then do the work. Failures travel through the shared
 * refinement-code error state, which the group reader and the atom setter clear on entry, so the
 * loops test it right after a request. The line readers save the first message and put it back at
 * the end.
 */
#include "vdl/refinement_codes/directives.hpp"

#include <algorithm>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/atom_codes.hpp"
#include "vdl/refinement_codes/equal.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/magnetic_codes.hpp"
#include "vdl/refinement_codes/molecular_codes.hpp"
#include "vdl/refinement_codes/restraints.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Atom_List;
using vdl::symmetry::Space_Group;

// A floor for the padded search text in Split_Option_Groups, not a limit: longer text gets its own
// length plus one.
constexpr std::size_t Work_Length = 150;

// Nothing marks keys that are known but have no effect here; such a line passes without an error,
// as a line with an unknown key does.
enum class Action { Fix, Vary, Equal, Angles, Distances, Torsions, Nothing };

// The key has to be exactly four characters, padded with blanks, because it is compared whole with
// the key that Directive_Of makes: "FIX xyz" gives "fix " and "FIXED xyz" gives "fixe", hence two
// entries for one action.
struct Directive_Entry {
  std::string_view key;  // first four characters, lower case
  Action action;
};

constexpr std::array<Directive_Entry, 11> Atom_Directives = {{{"fix ", Action::Fix},
                                                              {"fixe", Action::Fix},
                                                              {"vary", Action::Vary},
                                                              {"equa", Action::Equal},
                                                              {"afix", Action::Angles},
                                                              {"dfix", Action::Distances},
                                                              {"tfix", Action::Torsions},
                                                              {"aequ", Action::Nothing},
                                                              {"dequ", Action::Nothing},
                                                              {"flat", Action::Nothing},
                                                              {"tequ", Action::Nothing}}};

// Option words that open a group of another kind of model.
constexpr int32_t First_Molecule_Option = 6;

// One word as a number: the value and the integer part GETNUM gives.
bool Number_Word(const std::string& word, float& value, int32_t& integer) {
  // A label makes the number reader fail as a matter of course, so the string error state is
  // cleared below and a failed test leaves no trace. Both outputs are written in either case and
  // mean something only when the result is true.
  std::array<float, 1> v{};
  std::array<int32_t, 1> i{};
  int32_t count = 0;
  vdl::strings::GETNUM(word, v, i, count);
  const bool ok = !vdl::strings::Err_Strings && count == 1;
  vdl::strings::Init_Err_Strings();
  value = v[0];
  integer = i[0];
  return ok;
}

// The numbers of one request in their written order: lower bound, upper bound, step, condition. "0
// 1 0.01 1" fills all four, while a lone "0.5" sets both bounds to 0.5 and leaves step and
// condition at 0. A non-empty refused means the request must not be made.
struct Numbers {
  float lower = 0.0f, upper = 0.0f, step = 0.0f;
  int32_t condition = 0;
  std::string lower_word;
  std::string refused;  // why the limits or the condition written are none
  // The k-th number (0-based) read after a label or in a group of numbers,
  // written word, of the request on what.
  void Take(std::size_t k, float value, int32_t integer, std::string_view word, std::string_view what) {
    // Has to be called with k rising from 0: the check at the second number needs the lower bound
    // and its word from the first. That word is kept as a string of its own, since the view passed
    // in need not outlive the call.
    switch (k) {
      case 0:
        lower = upper = value;
        lower_word = word;
        break;
      case 1:
        upper = value;
        refused = detail::Limits_Refusal(lower, upper, lower_word, word, what);
        break;
      case 2: step = value; break;
      case 3:
        condition = integer;
        // A refusal of the limits stands; the condition is reported only when the limits were
        // accepted.
        if (refused.empty()) refused = detail::Condition_Refusal(value, integer, word, what);
        break;
      default: break;
    }
  }
};

void Every_Atom(int32_t option, std::string_view kind, const Numbers& n, Atom_List& atoms,
                const Space_Group& group) {
  // Set_Atom_Codes clears the error state on entry, so without the test after each atom the next
  // one would wipe out a failure. Atoms already handled keep their new codes.
  for (std::size_t i = 0; i < detail::Atoms_In(atoms); ++i) {
    Set_Atom_Codes(option, kind, static_cast<int32_t>(i + 1), 0, n.lower, n.upper, n.step, n.condition, atoms,
                   group);
    if (Err_Refinement_Codes) return;
  }
}

// The option number of a group's first four characters (0 for none).
int32_t Option_Of(std::string_view group, Option_Word_List words) {
  // The key is folded to upper case and padded to four characters, so the option words must be
  // stored in that form. The result is the 1-based place in the list, which makes the order of the
  // list part of its meaning: reordering it would renumber the options.
  const std::string key = vdl::Padded(
      vdl::strings::Upper_Copy(group.substr(0, std::min<std::size_t>(group.size(), 4))), 4);
  for (std::size_t k = 0; k < words.size(); ++k)
    if (key == words[k]) return static_cast<int32_t>(k + 1);
  return 0;
}

// Groups take effect one after another. Too many groups are refused before the first is applied,
// but an error in a later group leaves the earlier ones in force.
void Fix_Or_Vary(std::string_view kind, const std::string& text, Atom_List& atoms, const Space_Group& group) {
  std::array<std::string, Max_Option_Groups> groups;
  int32_t n = 0;
  Split_Option_Groups(text, n, groups);
  if (Err_Refinement_Codes) return;
  for (int32_t g = 0; g < n; ++g) {
    std::string piece = groups[static_cast<std::size_t>(g)];
    const int32_t option = Option_Of(piece, Option_Word_Table);
    // Options from 6 up are refused here, before an atom of the group is touched, so the message
    // can quote the option word and the text of the line.
    if (option >= First_Molecule_Option) {
      Set_Err_Refinement_Codes(
          "The option " + vdl::Trimmed(vdl::Padded(piece, 4), vdl::Trim::Trailing) +
          " belongs to molecules, not to an atom list: " + vdl::Trimmed(text, vdl::Trim::Trailing));
      return;
    }
    // With option 0 the first word is already a label or a number and has to stay in the group.
    if (option > 0) vdl::strings::Cut_First_Word(piece);
    Read_Atom_Group_Codes(option, kind, piece, atoms, group);
    if (Err_Refinement_Codes) return;
  }
}

}  // namespace

// A directive starts in the first column; a line opening with a blank or "!" is none, so readers
// of indented lines strip the blanks beforehand. key and rest are written only when the result is
// true.
bool Directive_Of(std::string_view line, std::string& key, std::string& rest) {
  std::string work(line);
  if (work.empty() || work[0] == ' ' || work[0] == '!') return false;
  // The comment begins at the first "!", glued to a value or not.
  work.resize(std::min(vdl::strings::Comment_Start(work, "!"), work.size()));
  // The key takes four characters while the rest drops the whole first word: "Vary xyz Fe1 0 1
  // !note" gives "vary" and "xyz Fe1 0 1". Shortening the text at the comment first keeps "note"
  // out of the words.
  key = vdl::Padded(
      vdl::strings::Lower_Copy(std::string_view(work).substr(0, std::min<std::size_t>(work.size(), 4))), 4);
  rest = vdl::Trimmed(work, vdl::Trim::Trailing);
  vdl::strings::Cut_First_Word(rest);
  return true;
}

void Split_Option_Groups(std::string_view text, int32_t& count, std::span<std::string> groups,
                         Option_Word_List words) {
  // Count and groups are emptied first, so a caller that meets the refusal below finds no groups
  // and no text left from an earlier call.
  count = 0;
  for (auto& g : groups) g.clear();
  // The whole text is searched, with a blank after it at least.
  const std::string work = vdl::Padded(vdl::strings::Upper_Copy(text),
                                       std::max(Work_Length, text.size() + 1));
  // Positions found in the upper-case copy are used to cut the original text, which keeps the case
  // of the labels. The blank added at the end lets a three-letter option word stored with its
  // padding blank match as the last word too.
  std::vector<std::size_t> found;  // 0-based positions
  for (const auto word : words) {
    const auto p = work.find(word);
    if (p == std::string::npos) continue;
    const auto blank = work.find(' ', p);
    const std::string_view head = std::string_view(work).substr(p, std::min<std::size_t>(blank - p, 10));
    // An underscore within the first ten characters from the match, before the next blank, shows
    // that the match is part of a code name with its label and opens no group.
    if (head.find('_') != std::string_view::npos) continue;
    found.push_back(p);
  }
  // Positions refer to the padded copy, which is longer than the text, so both ends are held
  // within the text before cutting.
  const auto cut = [&](std::size_t from, std::size_t to) {
    if (from >= text.size()) return std::string();
    return std::string(vdl::Used(text.substr(from, std::min(to, text.size()) - from)));
  };
  std::vector<std::string> made;
  // Without an option word the whole text is one group, even when it is empty; the group readers
  // take an empty group as a request on every atom.
  if (found.empty()) {
    made.emplace_back(vdl::Used(text));
  } else {
    // The words were searched in list order, so their places must be sorted before neighbours can
    // bound a group. "xyz Fe1 occ Fe2" with matches at 0 and 8 gives "xyz Fe1" and "occ Fe2". Text
    // ahead of the first match becomes a group of its own, which has no option word.
    std::sort(found.begin(), found.end());
    if (found.front() > 0) made.push_back(cut(0, found.front()));
    for (std::size_t k = 0; k < found.size(); ++k)
      made.push_back(cut(found[k], k + 1 < found.size() ? found[k + 1] : text.size()));
  }
  // Tested before a group is handed over, so a refused text gives count 0 rather than its first
  // few groups.
  if (made.size() > groups.size()) {
    Set_Err_Refinement_Codes("More than " + std::to_string(groups.size()) +
                             " option groups in: " + vdl::Trimmed(text, vdl::Trim::Trailing));
    return;
  }
  for (std::size_t k = 0; k < made.size(); ++k) groups[k] = made[k];
  count = static_cast<int32_t>(made.size());
}

namespace {

// One fix or vary group read against a model: find(label) gives the atom
// number a label names (0 for none), apply(atom, code_name, numbers) makes
// the request on one atom, every(numbers) on every atom.
template <typename Find, typename Apply, typename Every, typename Names = int32_t (*)(std::string_view)>
void Read_Group(std::string_view group_text, Find&& find, Apply&& apply, Every&& every,
                Names code_names = detail::Find_Code_Name) {
  // A leftover error would be taken for a failure of the first request, since the state is tested
  // after each apply.
  Init_Err_Refinement_Codes();
  const std::string text = vdl::Trimmed(group_text, vdl::Trim::Trailing);
  // A blank group asks for every atom with zero bounds, step and condition; what is fixed or
  // varied then rests on the option alone.
  if (text.find_first_not_of(' ') == std::string::npos) {
    every(Numbers{});
    return;
  }
  // One slot beyond the limit lets a 31st word be counted and refused. The arrays below hold only
  // the permitted number of words, so this test has to come before they are filled.
  std::array<std::string, Max_Group_Words + 1> words;
  int32_t n = 0;
  vdl::strings::Split_Words(text, words, n, Group_Word_Length);
  vdl::strings::Init_Err_Strings();
  if (n > static_cast<int32_t>(Max_Group_Words)) {
    Set_Err_Refinement_Codes("More than 30 words in the group: " + text);
    return;
  }
  const auto nw = static_cast<std::size_t>(n);
  std::array<bool, Max_Group_Words> is_number{};
  std::array<float, Max_Group_Words> value{};
  std::array<int32_t, Max_Group_Words> integer{};
  bool any_label = false;
  for (std::size_t w = 0; w < nw; ++w) {
    is_number[w] = Number_Word(words[w], value[w], integer[w]);
    any_label = any_label || !is_number[w];
  }

  // Numbers alone apply to every atom. The buffer holds five although four are allowed, so that a
  // fifth number shows up in the count and is refused instead of being dropped.
  if (!any_label) {
    std::array<float, 5> v{};
    std::array<int32_t, 5> iv{};
    int32_t count = 0;
    vdl::strings::GETNUM(text, v, iv, count);
    const bool bad = vdl::strings::Err_Strings;
    vdl::strings::Init_Err_Strings();
    if (bad || count < 1 || count > 4) {
      Set_Err_Refinement_Codes("Only numbers in " + text);
      return;
    }
    Numbers numbers;
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
      numbers.Take(k, v[k], iv[k], vdl::strings::Failed_Word(text, static_cast<int32_t>(k)), "every atom");
    // Checked before the request goes out, so refused limits change no atom.
    if (!numbers.refused.empty()) {
      Set_Err_Refinement_Codes(numbers.refused);
      return;
    }
    every(numbers);
    return;
  }

  // Each label is handled with the run of numbers behind it. In "Fe1 0 1 O1 0.5" Fe1 gets the
  // bounds 0 and 1 and O1 gets 0.5 for both; the numbers themselves are skipped by this loop. A
  // bad label stops the group, but the labels before it have already been applied.
  for (std::size_t w = 0; w < nw; ++w) {
    if (is_number[w]) continue;
    const std::string& label = words[w];
    int32_t code_name = 0;
    // An underscore marks a word that names its parameter as well as its atom, such as "X_Fe1"
    // with code name 1 for an atom list. Other labels keep code name 0 and leave the choice to the
    // option.
    if (label.find('_') != std::string::npos) {
      code_name = code_names(label);
      if (code_name == 0) {
        Set_Err_Refinement_Codes("Code-name not found for " + label);
        return;
      }
    }
    const int32_t atom = find(label);
    if (atom == 0) {
      // The word of a group that is neither a number nor an atom's label,
      // named when the group holds more than it.
      Set_Err_Refinement_Codes(
          " Atom label not found for " + text +
          (vdl::Trimmed(text, vdl::Trim::Both) == label ? std::string() : " ('" + label + "')"));
      return;
    }
    Numbers numbers;
    // The run ends at the next word that is no number, so a label directly followed by another
    // label goes out with all zeros.
    for (std::size_t k = w + 1, taken = 0; k < nw && is_number[k]; ++k, ++taken)
      numbers.Take(taken, value[k], integer[k], words[k], label);
    if (!numbers.refused.empty()) {
      Set_Err_Refinement_Codes(numbers.refused);
      return;
    }
    apply(atom, code_name, numbers);
    if (Err_Refinement_Codes) return;
  }
}

// The first error of the lines of a call is the one the caller sees.
struct First_Error {
  bool failed = false;
  std::string message;
  // Must run before the error state is cleared for the next line, because the message is copied
  // from that state. Later failures do not replace the first.
  void Note() {
    if (Err_Refinement_Codes && !failed) {
      failed = true;
      message = Err_Refinement_Codes_Mess;
    }
  }
  // With nothing noted the state is left as it is, so an error of the current line that was not
  // noted yet still reaches the caller.
  void Restore() const {
    if (failed) Set_Err_Refinement_Codes(message);
  }
};

// The form of a vary line by which a repeat of it is found: "VARY" and its
// words that are no numbers (the kind and the labels), "" for another line.
// A second line varying the same parameters would be passed over, its
// bounds never taken.
std::string Vary_Key(std::string_view line, bool indented) {
  if (indented) {
    const auto lead = line.find_first_not_of(' ');
    if (lead == std::string_view::npos) return std::string();
    line.remove_prefix(lead);
  }
  std::string key, rest;
  if (!Directive_Of(line, key, rest) || key != "vary") return std::string();
  std::string form = "VARY";
  std::string words = rest;
  // Numbers are dropped and words kept in order: "vary xyz Fe1 0 1" and "vary xyz Fe1 0 2" both
  // give "VARY xyz Fe1", whereas "Fe1 O1" and "O1 Fe1" give different forms.
  for (std::string word; vdl::strings::Cut_First_Word(words, nullptr, &word), !word.empty();) {
    float value = 0.0f;
    int32_t integer = 0;
    if (!Number_Word(word, value, integer)) form += " " + word;
  }
  return form;
}

// Whether a vary line of lines first to last (1-based) stands twice, the
// error then naming both lines.
bool Vary_Repeated(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last, bool indented) {
  // The range is cut to the lines that exist before the span is taken; an empty range has no
  // repeat. The number of its first line goes along with the span so that the error can name lines
  // by their place in the whole text rather than in the span.
  const int32_t from = std::max(first, 1);
  const int32_t to = std::min(last, static_cast<int32_t>(lines.Lines.size()));
  if (from > to) return false;
  const auto span = std::span<const std::string>(lines.Lines)
                        .subspan(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  const vdl::strings::Keyword_Twice twice = vdl::strings::Keyword_Given_Twice(
      span, {[indented](const std::string& l) { return Vary_Key(l, indented); }}, from);
  if (twice.key.empty()) return false;
  Set_Err_Refinement_Codes("line " + std::to_string(twice.second) + ": " +
                           vdl::strings::Twice_Reason(twice.key, twice.first));
  return true;
}

// Whether a fix or vary line is refused for words after a "!" glued to a
// value, which would be left out with the comment, their parameters kept as
// they were: the error names the word.
bool Refused_Glued_Comment(std::string_view line) {
  const std::size_t bang = vdl::strings::Comment_Start(line, "!");
  // The test for position 0 comes before the look at the preceding character, which would
  // otherwise lie outside the line. A "!" after a blank or tab is an ordinary comment and passes.
  if (bang == std::string_view::npos || bang == 0 || line[bang - 1] == ' ' || line[bang - 1] == '\t')
    return false;
  const std::size_t end = std::min(line.find_first_of(" \t", bang), line.size());
  // Nothing but blanks after the glued word means no word is lost, so "Fe1 0.5!old" is accepted
  // while "Fe1 0.5!old O1" is refused with '0.5!old' quoted, because O1 would vanish with the
  // comment.
  if (line.find_first_not_of(" \t", end) == std::string_view::npos) return false;
  const std::size_t blank = line.find_last_of(" \t", bang);
  const std::size_t from = blank == std::string_view::npos ? 0 : blank + 1;
  Set_Err_Refinement_Codes(
      "the '!' of '" + std::string(line.substr(from, end - from)) +
      "' begins a comment: the words after it are not read (a blank before it keeps them "
      "apart)");
  return true;
}

// The fix, vary and equa lines first to last of a model's directives (lines
// that may be indented when indented is set): fix_or_vary(kind, rest) and
// equal(rest). A failed fix or vary line ends the reading; the first error of
// any line is the one the caller sees.
template <typename Fix_Or_Vary, typename Equal>
void Read_Model_Directives(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                           bool indented, Fix_Or_Vary&& fix_or_vary, Equal&& equal) {
  Init_Err_Refinement_Codes();
  if (last < first) return;
  // A negative N_Lines is raised to 0 before the cast; as an unsigned size it would become huge
  // and the minimum would then pick all stored lines.
  const auto held = static_cast<int32_t>(
      std::min(lines.Lines.size(), static_cast<std::size_t>(std::max(lines.N_Lines, 0))));
  // Repeats are looked for over the whole range before the first line is applied, so this refusal
  // leaves the model untouched.
  if (Vary_Repeated(lines, first, std::min(last, held), indented)) return;
  First_Error error;
  for (int32_t ln = std::max(first, 1); ln <= std::min(last, held); ++ln) {
    std::string_view line = lines.Lines[static_cast<std::size_t>(ln - 1)];
    if (indented) {
      // An all-blank line has no first character to strip to, so it is skipped before the prefix
      // is removed.
      const auto lead = line.find_first_not_of(' ');
      if (lead == std::string_view::npos) continue;
      line.remove_prefix(lead);
    }
    std::string key, rest;
    if (!Directive_Of(line, key, rest)) continue;
    const bool fix = key == "fix " || key == "fixe";
    if (fix || key == "vary") {
      // Needs the full line: rest has already lost the comment and the "!" that this test looks
      // for.
      if (Refused_Glued_Comment(line)) {
        error.Restore();
        return;
      }
      fix_or_vary(fix ? "fix" : "var", rest);
      // An error here ends the reading, and Restore puts an earlier equality error, if there was
      // one, in front of this one.
      if (Err_Refinement_Codes) {
        error.Restore();
        return;
      }
    } else if (key == "equa") {
      // A failed equality line does not stop the loop: its error is noted below, the state is
      // cleared and the following lines still take effect.
      equal(rest);
    }
    error.Note();
    Init_Err_Refinement_Codes();
  }
  error.Restore();
}

// The option groups of a fix or vary text, each with its option number (its
// option word cut off) to apply(option, group); stops at an error.
template <typename Apply>
void For_Each_Group(const std::string& text, Option_Word_List words, Apply&& apply) {
  // Expects a clear error state on entry, since the loop runs only while no error is set. A failed
  // split gives count 0, so nothing is applied and its error is left for the caller.
  std::array<std::string, Max_Option_Groups> groups;
  int32_t count = 0;
  Split_Option_Groups(text, count, groups, words);
  for (int32_t g = 0; g < count && !Err_Refinement_Codes; ++g) {
    std::string piece = groups[static_cast<std::size_t>(g)];
    const int32_t option = Option_Of(piece, words);
    if (option > 0) vdl::strings::Cut_First_Word(piece);
    apply(option, piece);
  }
}

}  // namespace

void Read_Magnetic_Atom_Group_Codes(int32_t option, std::string_view kind, std::string_view group_text,
                                    vdl::atoms::Magnetic_Atom_List& atoms,
                                    vdl::magnetic::Magnetic_Domain* domains,
                                    std::optional<std::string_view> moment_frame) {
  // One request serves both paths: a labelled atom passes its own code name, the loop over all
  // atoms passes 0 and relies on the option.
  const auto apply = [&](int32_t atom, int32_t code_name, const Numbers& n) {
    Set_Magnetic_Atom_Codes(option, kind, atom, code_name, n.lower, n.upper, n.step, n.condition, atoms,
                            domains, moment_frame);
  };
  Read_Group(
      group_text, [&](const std::string& label) { return detail::Find_Atom_Index(label, atoms); }, apply,
      [&](const Numbers& n) {
        for (std::size_t i = 0; i < detail::Atoms_In(atoms); ++i) {
          apply(static_cast<int32_t>(i + 1), 0, n);
          if (Err_Refinement_Codes) return;
        }
      },
      Find_Magnetic_Code_Name);
}

void Read_Domain_Group_Codes(int32_t option, std::string_view kind, std::string_view group_text,
                             vdl::magnetic::Magnetic_Domain& domains, vdl::atoms::Magnetic_Atom_List* atoms) {
  Init_Err_Refinement_Codes();
  // With chirality each domain has two populations, so three domains give the indices 1 to 6 in
  // the loop below, otherwise 1 to 3.
  const int32_t chiralities = domains.chirality ? 2 : 1;
  // The count is held within the label table, which the loops below index directly.
  const int32_t held = std::clamp(domains.n_domains, 0, vdl::magnetic::Max_Magnetic_Domains);
  const std::string text = vdl::Trimmed(group_text, vdl::Trim::Trailing);
  if (text.find_first_not_of(' ') == std::string::npos) {
    for (int32_t index = 1; index <= held * chiralities; ++index) {
      Set_Domain_Codes_Indexed(option, kind, index, 0.0f, 0.0f, 0.0f, 0, domains, atoms);
      if (Err_Refinement_Codes) return;
    }
    return;
  }
  std::array<std::string, Max_Group_Words + 1> words;
  int32_t n = 0;
  vdl::strings::Split_Words(text, words, n, Group_Word_Length);
  vdl::strings::Init_Err_Strings();
  if (n > static_cast<int32_t>(Max_Group_Words)) {
    Set_Err_Refinement_Codes("More than 30 words in the group: " + text);
    return;
  }
  // A labelled population is a fraction: bounds 0 to 1, step 0.01, condition 1.
  for (int32_t d = 1; d <= held; ++d)
    for (int32_t j = 1; j <= chiralities; ++j)
      for (int32_t w = 0; w < n; ++w) {
        // Domains form the outer loop, so requests follow the order of the domains and not that of
        // the words: "d2 d1" still asks for d1 first if that domain is stored first. Both sides
        // are raised to upper case, so the case of a label does not matter.
        const std::string& label =
            domains.domain_label[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(j - 1)];
        if (!vdl::Same_Text(vdl::strings::Upper_Copy(label),
                            vdl::strings::Upper_Copy(words[static_cast<std::size_t>(w)])))
          continue;
        Set_Domain_Codes(option, kind, d, j, 0.0f, 1.0f, 0.01f, 1, domains, atoms);
        if (Err_Refinement_Codes) return;
      }
}

void Read_Magnetic_Refinement_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                                    vdl::atoms::Magnetic_Atom_List& atoms,
                                    vdl::magnetic::Magnetic_Domain& domains,
                                    std::optional<std::string_view> moment_frame) {
  // Outlives the single line on purpose: an equality line does not say which model it means, so it
  // goes to the domains when the latest fix or vary group had option 4 and to the atoms otherwise,
  // also when no group came before. Moving an equality line can therefore change its target.
  int32_t latest_option = 0;
  Read_Model_Directives(
      lines, first, last, false,
      [&](std::string_view kind, const std::string& rest) {
        For_Each_Group(rest, Magnetic_Option_Word_Table, [&](int32_t option, const std::string& piece) {
          latest_option = option;
          if (option == 4)
            Read_Domain_Group_Codes(4, kind, piece, domains, &atoms);
          else
            Read_Magnetic_Atom_Group_Codes(option, kind, piece, atoms, &domains, moment_frame);
        });
      },
      [&](const std::string& rest) {
        if (latest_option == 4)
          Read_Domain_Equal(rest, domains, &atoms);
        else
          Read_Magnetic_Atom_Equal(rest, atoms, &domains);
      });
}

// The option word has to be cut off group_text beforehand, as Fix_Or_Vary does; left in, it would
// be looked up as an atom label.
void Read_Atom_Group_Codes(int32_t option, std::string_view kind, std::string_view group_text,
                           Atom_List& atoms, const Space_Group& group) {
  Read_Group(
      group_text, [&](const std::string& label) { return detail::Find_Atom_Index(label, atoms); },
      [&](int32_t atom, int32_t code_name, const Numbers& n) {
        Set_Atom_Codes(option, kind, atom, code_name, n.lower, n.upper, n.step, n.condition, atoms, group);
      },
      [&](const Numbers& n) { Every_Atom(option, kind, n, atoms, group); });
}

void Read_Molecule_Code_Line(int32_t option, std::string_view kind, std::string_view group_text,
                             vdl::molecules::Molecule& molecule, const Space_Group& group) {
  Read_Group(
      group_text, [&](const std::string& label) { return detail::Find_Molecule_Atom_Index(label, molecule); },
      [&](int32_t atom, int32_t code_name, const Numbers& n) {
        Fill_Molecule_Codes(option, kind, atom, code_name, n.lower, n.upper, n.step, n.condition, molecule,
                            group);
      },
      [&](const Numbers& n) {
        // As for an atom list, the first failure ends the group.
        const auto count = static_cast<int32_t>(
            std::min(vdl::molecules::Atoms_In_Use(molecule),
                     static_cast<std::size_t>(std::max(molecule.Atom_Count, 0))));
        // Code name 0 goes with each atom here, so the option has to say which parameters are
        // meant.
        for (int32_t atom = 1; atom <= count; ++atom) {
          Fill_Molecule_Codes(option, kind, atom, 0, n.lower, n.upper, n.step, n.condition, molecule, group);
          if (Err_Refinement_Codes) return;
        }
      });
}

void Read_Refinement_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                           Atom_List& atoms, const Space_Group& group) {
  Init_Err_Refinement_Codes();
  if (last < first) return;
  const auto held = static_cast<int32_t>(
      std::min(lines.Lines.size(), static_cast<std::size_t>(std::max(lines.N_Lines, 0))));
  // A repeated vary line refuses the whole range before a code or restraint is read from it.
  if (Vary_Repeated(lines, first, std::min(last, held), false)) return;
  std::string first_error;
  bool failed = false;
  for (int32_t ln = std::max(first, 1); ln <= std::min(last, held); ++ln) {
    std::string key, rest;
    if (!Directive_Of(lines.Lines[static_cast<std::size_t>(ln - 1)], key, rest)) continue;
    const auto entry = std::find_if(Atom_Directives.begin(), Atom_Directives.end(),
                                    [&](const Directive_Entry& e) { return e.key == key; });
    if (entry == Atom_Directives.end()) continue;
    switch (entry->action) {
      case Action::Fix:
      case Action::Vary:
        // A glued comment sets the error state itself, so the test below covers both this refusal
        // and a failure inside the groups.
        if (!Refused_Glued_Comment(lines.Lines[static_cast<std::size_t>(ln - 1)]))
          Fix_Or_Vary(entry->action == Action::Fix ? "fix" : "var", rest, atoms, group);
        // Fix and vary failures stop the reading, whereas a failed equality or restraint line is
        // only remembered and the lines after it are still carried out.
        if (Err_Refinement_Codes) {
          // The reading ends here; an earlier failure is the first one.
          if (failed) Set_Err_Refinement_Codes(first_error);
          return;
        }
        break;
      case Action::Equal: Read_Atom_Equal(rest, atoms); break;
      case Action::Angles: Read_Angle_Restraints(rest, atoms); break;
      case Action::Distances: Read_Distance_Restraints(rest, atoms); break;
      case Action::Torsions: Read_Torsion_Restraints(rest, atoms); break;
      case Action::Nothing: break;
    }
    if (Err_Refinement_Codes && !failed) {
      failed = true;
      first_error = Err_Refinement_Codes_Mess;
    }
    // Done only after the message is saved. An error left standing would make Fix_Or_Vary give up
    // on the next fix or vary line, since it tests the state right after splitting the groups.
    Init_Err_Refinement_Codes();
  }
  if (failed) Set_Err_Refinement_Codes(first_error);
}

namespace {

// The crystal atoms (1-based numbers: free atoms, then molecule 1's, ...)
// a molecule selector chooses: -1 the free atoms, 0 every molecule's, n
// molecule n's; none for a selector below -1 or beyond the molecules.
std::vector<int32_t> Selected_Atoms(const vdl::molecules::Molecular_Crystal& crystal, int32_t selector) {
  std::vector<int32_t> atoms;
  const auto n_free = static_cast<int32_t>(detail::Free_Atoms_In(crystal));
  if (selector == -1) {
    for (int32_t i = 1; i <= n_free; ++i) atoms.push_back(i);
    return atoms;
  }
  // The offset grows by each molecule's atoms whether chosen or not, which keeps the numbers
  // crystal-wide. With 2 free atoms and molecules of 3 and 4 atoms, selector 2 gives 6 to 9,
  // selector 0 gives 3 to 9 and selector -1 gives 1 and 2.
  int32_t offset = n_free;
  for (std::size_t m = 0; m < detail::Molecules_In(crystal); ++m) {
    const auto n = static_cast<int32_t>(detail::Molecule_Atoms_In(crystal.Molecules[m]));
    if (selector == 0 || selector == static_cast<int32_t>(m + 1))
      for (int32_t k = 1; k <= n; ++k) atoms.push_back(offset + k);
    offset += n;
  }
  return atoms;
}

// The label (its own part, as Find_Atom_Index takes it) among the atoms a
// selector chooses: the crystal number of the first match, 0 for none.
int32_t Find_Crystal_Atom(std::string_view word, const vdl::molecules::Molecular_Crystal& crystal,
                          int32_t selector) {
  if (selector == -1) {
    // Gives the free atoms the member names Find_Atom_Index reads from an atom list. The vector is
    // held by reference, so no atom is copied, and the view must not outlive the crystal.
    const struct {
      const std::vector<vdl::atoms::Atom>& Atoms;
      int32_t N_Atoms;
    } free_atoms{crystal.Free_Atoms, crystal.Free_Count};
    return detail::Find_Atom_Index(word, free_atoms);
  }
  // Counts in the same way as Selected_Atoms, so that a label and a run over all atoms give the
  // same number for the same atom; the two have to be changed together. With selector 0 a label
  // present in several molecules means the first of them.
  auto offset = static_cast<int32_t>(detail::Free_Atoms_In(crystal));
  for (std::size_t m = 0; m < detail::Molecules_In(crystal); ++m) {
    const auto& mol = crystal.Molecules[m];
    if (selector == 0 || selector == static_cast<int32_t>(m + 1))
      if (const int32_t k = detail::Find_Molecule_Atom_Index(word, mol)) return offset + k;
    offset += static_cast<int32_t>(detail::Molecule_Atoms_In(mol));
  }
  return 0;
}

// Line numbers first to last as far as the lines reach.
}  // namespace

void Read_Molecular_Group_Codes(int32_t option, std::string_view kind, std::string_view group_text,
                                vdl::molecules::Molecular_Crystal& crystal, int32_t selector) {
  // The selector is used twice: it limits where a label is searched and is passed on with the
  // request, next to an atom number that counts through the whole crystal.
  const auto apply = [&](int32_t atom, int32_t code_name, const Numbers& n) {
    Set_Molecular_Crystal_Codes(option, kind, atom, code_name, n.lower, n.upper, n.step, n.condition, crystal,
                                selector);
  };
  Read_Group(
      group_text, [&](const std::string& label) { return Find_Crystal_Atom(label, crystal, selector); },
      apply,
      [&](const Numbers& n) {
        // As for an atom list, the first failure ends the group.
        for (int32_t atom : Selected_Atoms(crystal, selector)) {
          apply(atom, 0, n);
          if (Err_Refinement_Codes) return;
        }
      });
}

void Read_Molecular_Crystal_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                                  vdl::molecules::Molecular_Crystal& crystal) {
  Read_Model_Directives(
      lines, first, last, true,
      [&](std::string_view kind, std::string rest) {
        // The word after the directive word is the molecule selector: MOLn
        // molecule n, MOL (or MOL and no single number) every molecule, any
        // other word the free atoms.
        int32_t selector = -1;
        // "MOL2 xyz C1" gives the word "MOL2", whose tail "2" becomes the selector, and a bare
        // "MOL" has an empty tail and gives 0. Cutting at the third character is valid because the
        // prefix test has shown that the word has at least three.
        const std::string word = rest.substr(0, rest.find(' '));
        if (vdl::strings::Upper_Copy(word.substr(0, std::min<std::size_t>(word.size(), 3))) == "MOL") {
          std::array<float, 5> v{};
          std::array<int32_t, 5> iv{};
          int32_t count = 0;
          vdl::strings::GETNUM(word.substr(3), v, iv, count);
          // "MOL1.5" names no molecule: refused, never taken for MOL1.
          const bool one = !vdl::strings::Err_Strings && count == 1;
          vdl::strings::Init_Err_Strings();
          if (one && !vdl::strings::Whole_Number(v[0], iv[0])) {
            // The error set here makes Read_Model_Directives stop at this line, before a group of
            // it is read.
            Set_Err_Refinement_Codes("The molecule " + word +
                                     " is named by its whole number (MOL1, MOL2, ...)");
            return;
          }
          selector = one ? iv[0] : 0;
        }
        // The first word is cut off whatever it is, so a line for the free atoms needs a word in
        // this place too; an option word standing there would be consumed as the selector.
        vdl::strings::Cut_First_Word(rest);
        For_Each_Group(rest, Option_Word_Table, [&](int32_t option, const std::string& piece) {
          Read_Molecular_Group_Codes(option, kind, piece, crystal, selector);
        });
      },
      [&](const std::string& rest) { Read_Molcrys_Equal_Line(rest, crystal); });
}

void Read_Molecule_Refinement_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                                    vdl::molecules::Molecule& molecule, const Space_Group& group) {
  Read_Model_Directives(
      lines, first, last, false,
      [&](std::string_view kind, const std::string& rest) {
        For_Each_Group(rest, Option_Word_Table, [&](int32_t option, const std::string& piece) {
          // Refused before this group changes a code; groups ahead of it on the same line have
          // already been applied.
          if (option == 4)
            Set_Err_Refinement_Codes("The option bani belongs to atom lists, not to a molecule: " +
                                     vdl::Trimmed(rest, vdl::Trim::Trailing));
          else
            Read_Molecule_Code_Line(option, kind, piece, molecule, group);
        });
      },
      [&](const std::string& rest) { Read_Molecule_Equal(rest, molecule); });
}

}  // namespace vdl::refinement_codes
