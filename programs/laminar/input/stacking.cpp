// The section readers STACKING, TRANSITIONS and CALCULATION.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace laminar::input {
namespace {

using records::Target;

// The rule a stacking probability given on an LT line or in a TABLE ALPHA
// keeps; a value outside it is refused.
constexpr const char* Probability_Rule = "a stacking probability must lie between 0 and 1";

// The line after line i that is not blank or a comment, skipping one such
// line at most; 0 when the section ends first.
int32_t Next_Line(int32_t i, const Section_Range& r) {
  // The result is a 1-based line number, so 0 can stand for no line. Callers must test for it
  // before they index Input_Lines with j - 1.
  int32_t j = i + 1;
  if (j <= r.last && Is_Blank_Or_Comment(Input_Lines[j - 1])) ++j;
  return j <= r.last ? j : 0;
}

// The text is padded to the width w, as a Fortran field is, so the callers trim it before they put
// it in a sentence.
std::string Fixed(double value, int w, int d) {
  return records::Formatted_Text("(F" + std::to_string(w) + "." + std::to_string(d) + ")", {value});
}

}  // namespace

// EXPLICIT and RECURSIVE both take their details from the lines that follow, so the branches move
// i past what they have used. The answer is true only if some branch set complete, and layer types
// are checked against the n_layers of the STRUCTURAL section, which must have been read first.
bool Read_Stacking_Section() {
  auto& s = model.stacking;
  auto& g = model.gen_values;
  auto& gc = model.gen_codes;
  s.specific_seq = s.semirandom_seq = s.random_seq = false;
  bool complete = false;
  const Section_Range r = Section(4);
  Keyword_Line kl;
  for (int32_t i = r.first; i <= r.last; ++i) {
    if (!Split_Keyword(Input_Lines[i - 1], kl)) continue;
    if (!Takes(Section_Keywords("STACKING"), kl.key)) continue;
    if (kl.key == "EXPLICIT") {
      s.explicit_seq = true;
      s.l_cnt = 0.0f;
      const int32_t j = Next_Line(i, r);
      if (j == 0) return Fail("ERROR reading explicit layer sequence" + At_Line(i));
      i = j;
      const std::string line = Upper(Left_Trim(Input_Lines[j - 1]));
      // The rest of the section is the sequence itself, over as many lines as it needs. No keyword
      // is looked for after SPECIFIC, which is why i is then set to the last line.
      if (line.find("SPECIFIC") != std::string::npos) {
        s.specific_seq = true;
        s.infinite_stack = false;
        int32_t count = 0;
        for (int32_t m = j + 1; m <= r.last; ++m) {
          std::array<std::string, 200> words;
          int32_t n = 0;
          vdl::strings::Split_Words(Input_Lines[m - 1], words, n, 20);
          for (int32_t w = 0; w < n; ++w) {
            int32_t t = 0;
            // The first word that is not a number ends its line only, so a remark may follow the
            // layers, and the next line is still read.
            if (!Read_Numbers(words[w], {Target(t)})) break;
            if (count >= kernel::Max_Sequence)
              return Fail("ERROR: an explicit sequence holds at most " +
                          std::to_string(kernel::Max_Sequence) + " layers" + At_Line(m));
            // The type is checked before it is stored, so layer_sequence receives only numbers
            // from 1 to n_layers.
            if (t < 1 || t > model.layer.n_layers)
              return Fail("ERROR: an explicit sequence holds layer types 1 to " +
                          std::to_string(model.layer.n_layers) + At_Line(m));
            s.layer_sequence[count++] = t;
          }
        }
        s.l_cnt = static_cast<float>(count);
        i = r.last;
        complete = true;
      } else if (line.find("SEMIRANDOM") != std::string::npos || line.find("RANDOM") != std::string::npos) {
        // SEMIRANDOM contains RANDOM, so the longer word must be looked for first; a search for
        // RANDOM alone would match both.
        const bool semi = line.find("SEMIRANDOM") != std::string::npos;
        std::string word;
        float count = 0.0f;
        if (!Read_Numbers(line, {Target(word, 20), Target(count)}) || count == 0.0f)
          return Fail("ERROR :  Number of layers is missing" + At_Line(j));
        // The negated comparison refuses a NaN as well as a count below 1. The upper limit is
        // tested on the rounded count, although the count is stored as read.
        if (!(count >= 1.0f) || std::lround(count) > kernel::Max_Sequence)
          return Fail("ERROR: the number of layers of an explicit sequence is 1 to " +
                      std::to_string(kernel::Max_Sequence) + At_Line(j));
        (semi ? s.semirandom_seq : s.random_seq) = true;
        // Slot 16 is shared with the recursive stacking. An explicit sequence has no code line for
        // its length, so the code is set to zero here.
        g[16] = count, gc[16] = 0.0f;
        s.l_cnt = count;
        s.infinite_stack = false;
        s.generate_sequence = true;
        // RANDOM needs nothing more. SEMIRANDOM goes on to look for its SEQ line and is complete
        // only when that has been read.
        if (!semi) {
          complete = true;
          continue;
        }
        model.seq_line_count = 0;
        // Input_Lines[j] is line j + 1, as the array counts from 0. With no SEQ line directly
        // there, complete stays as it was and the loop goes on after that line.
        if (j + 1 > r.last || Is_Blank_Or_Comment(Input_Lines[j])) {
          i = j + 1;
          continue;
        }
        i = j + 1;
        const std::string seq = Upper(Left_Trim(Input_Lines[j]));
        if (seq.rfind("SEQ", 0) != 0) return Fail("ERROR : Layer explicit sequences missing" + At_Line(i));
        auto& v = model.seq_values;
        if (!Read_Numbers(seq, {Target(word, 20), Target(v[0]), Target(v[1]), Target(v[2]), Target(v[3])}))
          return Fail("ERROR reading the SEQ line: four integers i1 i2 t1 t2 are needed" + At_Line(i));
        // The positions are bounded before the loop below writes layer_sequence[p - 1], so the
        // index runs from 0 to Max_Sequence - 1 at the widest.
        if (v[0] < 1 || v[1] < v[0] || v[1] > kernel::Max_Sequence)
          return Fail("ERROR: SEQ positions must satisfy 1 <= i1 <= i2 <= " +
                      std::to_string(kernel::Max_Sequence) + At_Line(i));
        const int32_t n_types = model.layer.n_layers;
        if (v[2] < 1 || v[2] > n_types || v[3] < 1 || v[3] > n_types)
          return Fail("ERROR: SEQ names layer types 1 to " + std::to_string(n_types) + At_Line(i));
        model.seq_line_count = 1;
        // The two types alternate from i1 on, starting with t1: "SEQ 3 6 1 2" puts 1, 2, 1, 2 at
        // positions 3, 4, 5 and 6. When i1 equals i2, only t1 is placed.
        for (int32_t p = v[0]; p <= v[1]; ++p) s.layer_sequence[p - 1] = (p - v[0]) % 2 == 0 ? v[2] : v[3];
        complete = true;
      } else {
        return Fail("ERROR reading explicit layer sequence" + At_Line(j));
      }
    } else if (kl.key == "RECURSIVE") {
      s.recursive = true;
      const int32_t j = Next_Line(i, r);
      if (j == 0)
        return Fail("ERROR: the number of layers of the recursive stacking is missing" + At_Line(i));
      i = j;
      const std::string line = Upper(Left_Trim(Input_Lines[j - 1]));
      // An infinite crystal has no layer count to refine, so no code line is read after this word.
      if (line.rfind("INFINITE", 0) == 0) {
        s.infinite_stack = true;
        complete = true;
        continue;
      }
      float count = s.l_cnt;
      if (Read_Numbers(line, {Target(count)})) {
        if (!(count >= 1.0f) || count > 1.0e6f)
          return Fail("ERROR: the number of layers of the recursive stacking is 1 or more" + At_Line(j));
        s.l_cnt = count;
        g[16] = count;
      }
      // A count of 1023 or more is treated as infinite: 1022 gives a finite stack, 1023 an
      // infinite one. l_cnt keeps the number either way, and the code line is still required.
      s.infinite_stack = s.l_cnt >= 1023.0f;
      if (j + 1 > r.last || !Read_Numbers(Left_Trim(Input_Lines[j]), {Target(gc[16])}))
        return Fail("ERROR reading the refinement codes of the number of layers in the crystal" +
                    At_Line(j + 1));
      i = j + 1;
      complete = true;
    }
  }
  if (!complete) return Fail("ERROR: layer stacking parameters missing!");
  return true;
}

// LT lines carry no layer numbers; their order alone says which pair they describe. row and col
// walk through the pairs, the second layer fastest. TABLE lines give one quantity for all pairs
// instead, and FW lines add to the pair of the LT line before them. The sums of the probabilities
// are checked once the whole section has been read.
bool Read_Transitions_Section() {
  auto& s = model.stacking;
  const int32_t n = model.layer.n_layers;
  int32_t row = 1, col = 0;
  const Section_Range r = Section(5);
  Keyword_Line kl;
  // Where each stacking probability was given: its line, field and word.
  std::map<std::pair<int32_t, int32_t>, std::string> given;
  // The latest place wins: a TABLE ALPHA after the LT lines replaces their entries, as its numbers
  // replace theirs in alpha. The notes are used only in the message on a wrong sum.
  const auto Given_At = [&](int32_t a, int32_t b, int32_t line, int32_t field, const std::string& word) {
    given[{a, b}] = "line " + std::to_string(line) + ", field " + std::to_string(field) + ", '" + word + "'";
  };
  for (int32_t i = r.first; i <= r.last; ++i) {
    if (!Split_Keyword(Input_Lines[i - 1], kl)) continue;
    if (!Takes(Section_Keywords("TRANSITIONS"), kl.key)) continue;
    if (kl.key == "LT") {
      // With n = 2 the lines fill pairs (1,1), (1,2), (2,1) and (2,2). A fifth LT line finds col
      // at 2, moves row to 3 and is refused before the arrays are indexed.
      if (col == n) {
        ++row;
        col = 1;
      } else {
        ++col;
      }
      if (row > n)
        return Fail("ERROR: more LT lines than layer pairs (" + std::to_string(n * n) + ")" + At_Line(i));
      const int32_t a = row - 1, b = col - 1;
      // Entry 0 is the probability, 1 to 3 the vector and 4 to 9 the FW numbers, and trans_codes
      // has the same layout. Values are also stored in the stacking arrays, so a change to one
      // place needs the other.
      auto& values = model.trans_values[a][b];
      std::array<std::string, 30> words;
      int32_t count = 0;
      vdl::strings::Split_Words(kl.rest_raw, words, count, 20);
      std::string message;
      for (int32_t c = 1; c <= 3; ++c) {
        // The word count is tested first, so a short line is reported as an unreadable number and
        // no word beyond those found is read. For c = 1 to 3 the word's index is also that of its
        // value.
        if (c >= count || !Get_Real_Or_Fraction(words[c], values[c], message)) {
          Fail_Console(" => ERROR reading transition vectors coordinates");
          return Fail(Trim(c >= count ? std::string(" Error reading a real number! ") : message) +
                      At_Line(i));
        }
        if (!(std::abs(values[c]) <= Max_Coordinate))
          return Fail("ERROR: the transition vector lies within " +
                      std::to_string(static_cast<int>(Max_Coordinate)) +
                      " cells of the layer's origin, not " + words[c] + At_Line(i));
        s.R_ij[a][b][c - 1] = values[c];
      }
      if (count < 1 || !Get_Real_Or_Fraction(words[0], values[0], message)) {
        Fail_Console(" => ERROR reading layer probabilities");
        return Fail(Trim(count < 1 ? std::string(" Error reading a real number! ") : message) + At_Line(i));
      }
      // Written as a negation, the test refuses a NaN along with numbers outside 0 to 1.
      if (!(values[0] >= 0.0f && values[0] <= 1.0f)) return Fail_Value(i, kl, 1, Probability_Rule);
      s.alpha[a][b] = values[0];
      Given_At(a, b, i, 1, words[0]);
      // Input_Lines[i] is the line right after the LT line, and it must hold the codes; no blank
      // or comment line is skipped. An LT line that ends the section has none, and its codes stay
      // as they were.
      if (i + 1 <= r.last) {
        auto& codes = model.trans_codes[a][b];
        if (!Read_Numbers(Left_Trim(Input_Lines[i]),
                          {Target(codes[0]), Target(codes[1]), Target(codes[2]), Target(codes[3])}) ||
            !Codes_In_Range(Left_Trim(Input_Lines[i]), std::span<const float>(codes.data(), 4)))
          return Fail("ERROR reading the refinement codes of a stacking vector" + At_Line(i + 1));
        ++i;
      }
    } else if (kl.key == "FW") {
      // col is 0 before the first LT line and again after a TABLE, when there is no current pair
      // and b would be -1.
      if (col == 0)
        return Fail("ERROR: an FW line needs the LT line of its layer pair before it" + At_Line(i));
      const int32_t a = row - 1, b = col - 1;
      // This order, 11, 22, 33, 12, 13, 23, is that of the numbers on the line, of entries 4 to 9
      // of the values and of their codes. All three must keep to it.
      std::array<double*, 6> c = {&s.C11[a][b], &s.C22[a][b], &s.C33[a][b],
                                  &s.C12[a][b], &s.C13[a][b], &s.C23[a][b]};
      if (!Read_Numbers(kl.rest, {Target(*c[0]), Target(*c[1]), Target(*c[2]), Target(*c[3]), Target(*c[4]),
                                  Target(*c[5])}))
        return Fail("ERROR reading fats waller parameters" + At_Line(i));
      auto& values = model.trans_values[a][b];
      for (int32_t m = 0; m < 6; ++m) values[4 + m] = static_cast<float>(*c[m]);
      auto& codes = model.trans_codes[a][b];
      // The code line is required here, while an LT line at the end of the section may go without
      // one. Codes 0 to 3 of the pair belong to LT and are left alone.
      if (i + 1 > r.last ||
          !Read_Numbers(Left_Trim(Input_Lines[i]), {Target(codes[4]), Target(codes[5]), Target(codes[6]),
                                                    Target(codes[7]), Target(codes[8]), Target(codes[9])}) ||
          !Codes_In_Range(Left_Trim(Input_Lines[i]), std::span<const float>(codes.data() + 4, 6)))
        return Fail("ERROR reading fats waller parameters" + At_Line(i + 1));
      ++i;
    } else if (kl.key == "TABLE") {
      static const std::array<const char*, 10> words = {"A",    "B",    "C",    "ALPHA", "FW11",
                                                        "FW22", "FW33", "FW12", "FW13",  "FW23"};
      const std::string w = Trim(kl.rest);
      int32_t form = -1;
      // The index of the name becomes form, and the mapping and the switch below rely on it.
      // Changing the order of the names would send a table to another array.
      for (int32_t f = 0; f < 10; ++f)
        if (w == words[f]) form = f;
      if (form < 0)
        return Fail("ERROR: TABLE names one of A, B, C, ALPHA, FW11, FW22, FW33, FW12, FW13, FW23" +
                    At_Line(i));
      model.table_given[form] = true;
      for (int32_t row_t = 0; row_t < n; ++row_t) {
        ++i;
        while (i <= r.last && Is_Blank_Or_Comment(Input_Lines[i - 1])) ++i;
        // i has run past the section here, so the message names the line before it, the last one
        // that was looked at.
        if (i > r.last)
          return Fail("ERROR: the table ends before its " + std::to_string(n) + " rows" + At_Line(i - 1));
        std::array<std::string, 30> cells;
        int32_t count = 0;
        vdl::strings::Split_Words(Input_Lines[i - 1], cells, count, 20);
        if (count != n)
          return Fail("ERROR reading table of probabilities. Number of columns is not equal to n_layers." +
                      At_Line(i));
        for (int32_t c = 0; c < n; ++c) {
          float v = 0.0f;
          std::string message;
          if (!Get_Real_Or_Fraction(cells[c], v, message))
            return Fail("ERROR reading the table:" + message + At_Line(i));
          if (form == 3 && !(v >= 0.0f && v <= 1.0f))
            return Fail("ERROR: " + std::string(Probability_Rule) + At_Line(i) + ": field " +
                        std::to_string(c + 1) + ", '" + cells[c] + "'");
          // ALPHA, form 3, goes to entry 0; A, B and C, forms 0 to 2, go to entries 1 to 3; the FW
          // forms 4 to 9 are already the entry's number. FW11, for example, is form 4 and entry 4.
          model.trans_values[row_t][c][form == 3 ? 0 : form < 3 ? form + 1 : form] = v;
          if (form == 3) Given_At(row_t, c, i, c + 1, cells[c]);
          switch (form) {
            case 0: s.R_ij[row_t][c][0] = v; break;
            case 1: s.R_ij[row_t][c][1] = v; break;
            case 2: s.R_ij[row_t][c][2] = v; break;
            case 3: s.alpha[row_t][c] = v; break;
            case 4: s.C11[row_t][c] = v; break;
            case 5: s.C22[row_t][c] = v; break;
            case 6: s.C33[row_t][c] = v; break;
            case 7: s.C12[row_t][c] = v; break;
            case 8: s.C13[row_t][c] = v; break;
            default: s.C23[row_t][c] = v; break;
          }
        }
      }
      // A table ends the walk of the LT lines: the next LT line starts again at pair (1,1), and an
      // FW line must wait for it.
      row = 1, col = 0;
    }
  }
  bool sums_ok = true;
  for (int32_t a = 0; a < n; ++a) {
    double sum = 0.0;
    // The probabilities are summed over the second layer, for all that may follow layer a + 1.
    // Three fields of 0.33333 give 0.99999 and pass; three of 0.333 give 0.999 and fail.
    for (int32_t b = 0; b < n; ++b) sum += static_cast<float>(s.alpha[a][b]);
    if (std::fabs(sum - 1.0) > 1.0e-4) {
      records::Write_Formatted(6, "(A,I3,A)",
                               {" => Stacking probabilities from LAYER ", a + 1, " do not sum  1."});
      records::Write_Formatted(6, "(A,F10.5)", {" => The sum is ", sum});
      // The layers with a wrong sum are all listed on the console, but only the first goes to
      // Fail.
      if (!sums_ok) continue;
      // The probabilities of the layer named where they were given, for
      // the file's line to be found.
      std::string where;
      // A pair without an entry in given had no probability in the section, so it adds nothing to
      // the list of places.
      for (int32_t b = 0; b < n; ++b)
        if (const auto at = given.find({a, b}); at != given.end())
          where += (where.empty() ? "" : "; ") + at->second;
      Fail("ERROR: the stacking probabilities from layer " + std::to_string(a + 1) + " sum to " +
           Trim(Fixed(sum, 10, 5)) + ", not 1" + (where.empty() ? std::string() : " (" + where + ")"));
      sums_ok = false;
    }
  }
  return sums_ok;
}

namespace {

// The words of a line after its keyword, split at blanks and commas, up
// to a "!" that opens a comment.
std::vector<std::string> Value_Words(const std::string& rest) {
  std::vector<std::string> words;
  std::string w;
  // The added blank ends the last word, so no step is needed after the loop. Empty words are not
  // kept: "10, 80  0.02" gives three words, not five.
  for (const char ch : rest + " ") {
    if (ch == ' ' || ch == ',' || ch == '\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      // An exclamation mark opens a comment only at the start of a word; inside one, as in "a!b",
      // it is an ordinary character.
      if (w.empty() && ch == '!') break;
      w += ch;
    }
  }
  return words;
}

// The keywords of the calculation section, each with the number of values
// its line takes.
struct Calculation_Keyword {
  std::string_view key;
  std::size_t values;
};
// The table serves the check of extra words and the list of names in messages. A new keyword needs
// its row here and its branch in Read_Calculation_Section; with the row alone it would still end
// in that reader's refusal.
constexpr std::array<Calculation_Keyword, 17> Calculation_Keywords = {{{"REPLACE_FILES", 0},
                                                                       {"SIMULATION", 0},
                                                                       {"STREAK", 6},
                                                                       {"UNBROADEN", 0},
                                                                       {"LOGARITHM", 0},
                                                                       {"POWDER", 3},
                                                                       {"SADP", 4},
                                                                       {"LMA", 0},
                                                                       {"CORRMAX", 1},
                                                                       {"MAXFUN", 1},
                                                                       {"TOL", 1},
                                                                       {"NPRINT", 1},
                                                                       {"LOCAL_OPTIMIZER", 1},
                                                                       {"MXFUN", 1},
                                                                       {"EPS", 1},
                                                                       {"IOUT", 1},
                                                                       {"ACC", 1}}};

// A line of the calculation section with a word after the values it takes
// (a keyword written on another's line, as "STREAK ... UNBROADEN") is refused
// rather than passed over: the message names the word and the line.
bool Check_Calculation_Words(const std::string& key, const std::string& rest, int32_t line) {
  const auto entry = std::find_if(Calculation_Keywords.begin(), Calculation_Keywords.end(),
                                  [&](const Calculation_Keyword& c) { return c.key == key; });
  // An unknown keyword passes here, because Read_Calculation_Section refuses it with the list of
  // the words it takes.
  if (entry == Calculation_Keywords.end()) return true;
  // A decimal comma ("0,05", two values to a free-format read) is named as
  // written, not as the value too many it makes.
  if (const std::size_t at = vdl::strings::Decimal_Comma_Word(rest); at > 0)
    return Fail("ERROR: the " + key + " line holds '" +
                rest.substr(at - 1, rest.find_first_of(" \t", at - 1) - (at - 1)) +
                "': numbers are written with a decimal point, not a comma" + At_Line(line));
  std::vector<std::string> words = Value_Words(rest);
  if (key == "POWDER") {
    // The optional settings, each with its value, wherever they stand.
    for (const std::string_view option : {"BCKG_LEVEL", "SCALEF"})
      for (std::size_t w = 0; w < words.size(); ++w)
        if (words[w] == option) {
          // The setting is removed with its value, so that only the three range numbers are left
          // to count: "10 80 0.02 SCALEF 2.5" goes from five words to three. The minimum keeps the
          // end inside the vector when the setting is the last word and has no value.
          words.erase(words.begin() + static_cast<std::ptrdiff_t>(w),
                      words.begin() + static_cast<std::ptrdiff_t>(std::min(w + 2, words.size())));
          break;
        }
  }
  // Too few words pass as well; the reader then fails on the missing number with its own message.
  if (words.size() <= entry->values) return true;
  // "STREAK 8 1 0 0 5 0.01 UNBROADEN" has six values, so words[6] is the extra one. As it is
  // itself a keyword, the message adds that it goes on a line of its own.
  const std::string& extra = words[entry->values];
  const bool keyword = std::any_of(Calculation_Keywords.begin(), Calculation_Keywords.end(),
                                   [&](const Calculation_Keyword& c) { return c.key == extra; });
  return Fail("ERROR: the " + key + " line does not take " + extra +
              (keyword ? " (" + extra + " goes on a line of its own)" : std::string()) + At_Line(line));
}

}  // namespace

// The names are copied from the table once, on the first call, in the table's order. The array is
// static, so the span stays valid after the return.
std::span<const std::string_view> Calculation_Keyword_Names() {
  static const auto names = [] {
    std::array<std::string_view, Calculation_Keywords.size()> n{};
    for (std::size_t k = 0; k < n.size(); ++k) n[k] = Calculation_Keywords[k].key;
    return n;
  }();
  return names;
}

// The keywords set the run mode and the kind of calculation as they come, and the flags record
// which groups are complete. Some orders matter: LMA resets the limits that CORRMAX, MAXFUN and
// TOL give, and NPRINT closes that group.
bool Read_Calculation_Section() {
  auto& c = model.calculation;
  bool simulation = false, powder = false, sadp = false, streak = false;
  bool corrmax = false, maxfun = false, tol = false, lma = false;
  bool opt[5] = {false, false, false, false, false};
  const Section_Range r = Section(6);
  Keyword_Line kl;
  for (int32_t i = r.first; i <= r.last; ++i) {
    if (!Split_Keyword(Input_Lines[i - 1], kl)) continue;
    const std::string& k = kl.key;
    // The words are counted before the branches run, so a line with one too many changes nothing
    // in the model.
    if (!Check_Calculation_Words(k, kl.rest, i)) return false;
    if (k == "REPLACE_FILES") {
      c.replace_files = true;
    } else if (k == "SIMULATION") {
      model.run_mode = SIMULATION;
      simulation = true;
    } else if (k == "STREAK") {
      model.calc_kind = STREAK;
      int32_t aq = 0, h = 0, kk = 0;
      float l0 = 0.0f, l1 = 0.0f;
      double dl = 0.0;
      if (!Read_Numbers(kl.rest, {Target(aq), Target(h), Target(kk), Target(l0), Target(l1), Target(dl)}))
        return Fail("ERROR reading STREAK information" + At_Line(i));
      // A step of zero must be refused before the divisions below.
      if (dl == 0.0) return Fail("ERROR reading STREAK information: the step dl cannot be zero" + At_Line(i));
      // The streak runs from l0 to l1 by steps of dl: l1 on the side of l0
      // the step goes to, and no more points than a spectrum holds.
      if (static_cast<double>(l1 - l0) / dl < 0.0)
        return Fail_Value(i, kl, 5,
                          "a streak runs from l0 to l1 by steps of dl, l1 beyond l0 in the step's way");
      // Both ends count as points: l0 = 0, l1 = 5 and dl = 0.01 give 501, and so do 5, 0 and
      // -0.01. With l1 equal to l0 there is one point. The rounding absorbs the small error of the
      // division.
      const double points = std::round(static_cast<double>(l1 - l0) / dl + 1.0);
      if (!(points <= kernel::Max_Spectrum))
        return Fail_Value(i, kl, 6,
                          "a streak holds 1 to " + std::to_string(kernel::Max_Spectrum) +
                              " points, and l0, l1 and dl give more");
      model.adapt_quad = aq;
      model.n_streaks = 1;
      model.h_streak = {h}, model.k_streak = {kk};
      model.l0_streak = {l0}, model.l1_streak = {l1};
      model.dl_streak = {dl};
      c.n_points = static_cast<int32_t>(points);
      model.streak_start = {1, c.n_points};
      streak = true;
    } else if (k == "UNBROADEN") {
      model.unbroaden = true;
    } else if (k == "LOGARITHM") {
      model.log_intensity = true;
    } else if (k == "POWDER") {
      model.calc_kind = POWDER;
      std::string text = kl.rest;
      // The settings, when the line gives them, with their values.
      if (const std::size_t b = text.find("BCKG_LEVEL"); b != std::string::npos)
        if (!Read_Numbers(text.substr(b + 10), {Target(c.Bckg_Level)}))
          return Fail("ERROR reading the value of BCKG_LEVEL" + At_Line(i));
      // The scale goes back to 1 at a POWDER line without SCALEF, whereas Bckg_Level keeps the
      // value it had.
      c.Scale_Factor = 1.0f;
      if (const std::size_t p = text.find("SCALEF"); p != std::string::npos) {
        if (!Read_Numbers(text.substr(p + 6), {Target(c.Scale_Factor)}))
          return Fail("ERROR reading the value of SCALEF" + At_Line(i));
        text = text.substr(0, p);
      }
      double lo = 0.0, hi = 0.0, step = 0.0;
      if (!Read_Numbers(text, {Target(lo), Target(hi), Target(step)}))
        return Fail("ERROR reading 2theta ranges" + At_Line(i));
      if (lo < 0.0) return Fail_Value(i, kl, 1, "2theta min is negative.");
      if (lo >= 180.0) return Fail_Value(i, kl, 1, "2theta min exceeds 180 degrees.");
      if (hi <= 0.0) return Fail_Value(i, kl, 2, "Negative (or zero) value for 2theta max.");
      if (hi > 180.0) return Fail_Value(i, kl, 2, "2theta max exceeds 180 degrees.");
      // An upper end of exactly 180 is accepted but drawn in to 179.9999, before it is compared
      // with the lower end and the step, so th2_max stays below pi.
      if (hi == 180.0) hi = 180.0 - 0.0001;
      if (step <= 0.0) return Fail_Value(i, kl, 3, "Negative (or zero) value for 2theta increment.");
      if (lo >= hi) return Fail_Value(i, kl, 1, "2theta min is larger than 2theta max.");
      if (step > hi - lo)
        return Fail_Value(i, kl, 3, "2theta increment is larger than 2theta max - 2theta min.");
      // The range 10 to 80 with a step of 0.02 gives 3501 points. The limit is tested while the
      // number is still a double, as a tiny step could give more than an int32_t holds.
      const double points = std::round((hi - lo) / step + 1.0);
      if (points > kernel::Max_Spectrum)
        return Fail("ERROR: a powder pattern holds at most " + std::to_string(kernel::Max_Spectrum) +
                    " points; the range and step give " + Trim(Fixed(points, 12, 0)) + At_Line(i));
      c.n_points = static_cast<int32_t>(points);
      model.th2_min_deg = static_cast<float>(lo), model.th2_max_deg = static_cast<float>(hi);
      model.d_theta_deg = static_cast<float>(step);
      records::Write_Formatted(6, "(A,3F7.2)", {" => 2Theta min, 2Theta max, stepsize:", lo, hi, step});
      const double deg2rad = kernel::constants.pi / 180.0;
      // The model keeps the range in degrees and the calculation in radians. The ends stay 2theta,
      // but d_theta is a step of theta, hence the half: a step of 0.02 degrees becomes 0.01
      // degrees, about 1.745E-4 radians.
      c.th2_min = lo * deg2rad, c.th2_max = hi * deg2rad, c.d_theta = 0.5 * step * deg2rad;
      powder = true;
    } else if (k == "SADP") {
      model.calc_kind = SADP;
      if (!Read_Numbers(kl.rest,
                        {Target(c.i_plane), Target(c.l_upper), Target(c.loglin), Target(c.brightness)}))
        return Fail("ERROR reading SADP parameters" + At_Line(i));
      if (c.i_plane < 1 || c.i_plane > 4) return Fail_Value(i, kl, 1, "Illegal reciprocal plane choice");
      if (c.loglin < 0 || c.loglin > 1) return Fail_Value(i, kl, 3, "Illegal intensity scaling type.");
      if (c.brightness <= 0.0) return Fail_Value(i, kl, 4, "Illegal value for brightness. Must be positive");
      sadp = true;
    } else if (k == "LMA") {
      model.run_mode = LMA;
      // These are starting values, so LMA must stand before CORRMAX, MAXFUN and TOL; after them it
      // would overwrite what they gave.
      model.corrmax = 50, model.maxfun = 0, model.tol = 1.0e-5f;
    } else if (k == "CORRMAX") {
      if (!Read_Numbers(kl.rest, {Target(model.corrmax)})) return Fail("ERROR reading corrmax" + At_Line(i));
      corrmax = true;
    } else if (k == "MAXFUN") {
      if (!Read_Numbers(kl.rest, {Target(model.maxfun)})) return Fail("ERROR reading maxfun" + At_Line(i));
      maxfun = true;
    } else if (k == "TOL") {
      if (!Read_Numbers(kl.rest, {Target(model.tol)})) return Fail("ERROR reading tolerance" + At_Line(i));
      tol = true;
    } else if (k == "NPRINT") {
      if (!Read_Numbers(kl.rest, {Target(model.nprint)})) return Fail("ERROR reading nprint" + At_Line(i));
      // NPRINT completes the group only if the other three came before it. Written earlier, it
      // sets nprint but leaves lma false, and the section is then reported as lacking its
      // parameters.
      if (corrmax && maxfun && tol) lma = true;
    } else if (k == "LOCAL_OPTIMIZER") {
      if (!Read_Numbers(kl.rest, {Target(model.optimizer_name, 20)}))
        return Fail("ERROR reading optimization method" + At_Line(i));
      model.run_mode = LOCAL_OPTIMIZER;
      // The five optimizer keywords set one flag each and may come in any order, unlike the LMA
      // group.
      opt[0] = true;
    } else if (k == "MXFUN") {
      if (!Read_Numbers(kl.rest, {Target(model.MXFUN)}))
        return Fail(
            "ERROR reading max no of function evaluations. Recommended 20 * no of parameters to refine" +
            At_Line(i));
      opt[1] = true;
    } else if (k == "EPS") {
      if (!Read_Numbers(kl.rest, {Target(model.EPS)}))
        return Fail("ERROR reading stopping criterion" + At_Line(i));
      opt[2] = true;
    } else if (k == "IOUT") {
      if (!Read_Numbers(kl.rest, {Target(model.IOUT)}))
        return Fail("ERROR reading creation of output file instruction" + At_Line(i));
      opt[3] = true;
    } else if (k == "ACC") {
      if (!Read_Numbers(kl.rest, {Target(model.ACC)}))
        return Fail("ERROR reading stopping accuracy" + At_Line(i));
      opt[4] = true;
    } else {
      // A word this section does not take would leave the calculation to
      // another kind than the one meant (REFINEMENT for LMA): it stops.
      std::string words;
      for (const std::string_view name : Calculation_Keyword_Names())
        words += (words.empty() ? "" : ", ") + std::string(name);
      return Fail("ERROR: the CALCULATION section takes no " +
                  vdl::strings::Unknown_Word_Text(k, Calculation_Keyword_Names()) + "; its keywords are " +
                  words + At_Line(i));
    }
  }
  // The copies are made after the loop, so the last line that sets a mode or a kind decides:
  // POWDER followed by SADP leaves SADP.
  c.calc_mode = model.run_mode;
  c.simulation_type = model.calc_kind;
  const bool optimizer = opt[0] && opt[1] && opt[2] && opt[3] && opt[4];
  // SIMULATION needs a POWDER or SADP line with it, while a STREAK line is enough alone. A
  // refinement needs its whole group of settings: the five optimizer keywords, or the LMA limits
  // closed by NPRINT.
  if ((simulation && (powder || sadp)) || optimizer || lma || streak) return true;
  return Fail("ERROR:  calculation parameters missing!");
}

}  // namespace laminar::input
