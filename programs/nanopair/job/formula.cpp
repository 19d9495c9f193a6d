/*
 * Turns a formula text into parallel lists of symbols and amounts. The text is cut at its
 * parentheses into groups: a group that begins with a digit or a point multiplies the amounts of
 * the latest symbol group, and other groups are scanned for symbols by Read_Symbol_Group. A
 * failure leaves a message and empty entries.
 */
#include "nanopair/job/formula.hpp"

#include "nanopair/job/text.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace nanopair::job {

namespace {

constexpr std::string_view Number_Chars = ".0123456789";

bool Read_Real(std::string_view text, float& value) {
  value = 0.0f;
  return records::Read_List(text, {value}) == records::Ok;
}

// One symbol group: its symbols and amounts appended to entries.
bool Read_Symbol_Group(std::string group, std::size_t capacity, Formula_Entries& entries, std::size_t& made,
                       std::string& message) {
  std::vector<std::string> amount_texts;
  const std::size_t first = entries.Symbols.size();
  group = vdl::Trimmed(group, vdl::Trim::Trailing);
  while (!group.empty()) {
    const char ch1 = group[0];
    const char ch2 = group.size() > 1 ? group[1] : ' ';
    if (Number_Chars.find(ch1) != std::string_view::npos) {
      std::size_t end = group.find_first_not_of(Number_Chars);
      if (end == std::string::npos) end = group.size();
      if (amount_texts.empty()) {
        message = " The formula has an amount before any element: " + group.substr(0, end);
        return false;
      }
      // An amount keeps its first six characters although the whole run of digits is consumed:
      // 12.34567 is read as 12.345.
      amount_texts.back() = group.substr(0, std::min<std::size_t>(end, 6));
      group.erase(0, end);
    } else {
      // entries is shared by the groups, so the limit counts the symbols of the whole formula.
      if (entries.Symbols.size() + 1 > capacity) {
        message = " Formula is too long! Limited to " + std::to_string(capacity) + " elements";
        return false;
      }
      // A small letter joins the capital before it: Ca is one symbol, CO is two. The amount stays
      // 1 unless a number follows.
      const std::size_t n = (ch2 >= 'a' && ch2 <= 'z') ? 2 : 1;
      entries.Symbols.push_back(vdl::Trimmed(group.substr(0, n), vdl::Trim::Trailing));
      amount_texts.emplace_back("1");
      group.erase(0, n);
    }
    group = vdl::Trimmed(group, vdl::Trim::Trailing);
  }
  for (const std::string& t : amount_texts) {
    float v = 0.0f;
    if (!Read_Real(t, v)) {
      message = " The amount " + t + " of the formula is not a number";
      return false;
    }
    entries.Amounts.push_back(v);
  }
  made = entries.Symbols.size() - first;
  return true;
}

}  // namespace

bool Read_Chemical_Formula(std::string_view formula, Formula_Entries& entries, std::string& message,
                           std::size_t capacity) {
  entries = {};
  message.clear();
  const std::vector<std::string> groups = Split_Arguments(formula, "()", 40);
  if (groups.size() > capacity) {
    message = " Formula is too long! Limited to " + std::to_string(capacity) + " elements";
    return false;
  }
  std::size_t last = 0;  // entries made by the latest symbol group
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::string& group = groups[g];
    if (group.empty()) continue;
    if (Number_Chars.find(group[0]) != std::string_view::npos) {
      float m = 0.0f;
      // The number must fill the group: an inner blank or any other character is refused, whatever
      // the list read accepts.
      if (!Read_Real(group, m) || vdl::Trimmed(group, vdl::Trim::Both).find(' ') != std::string::npos ||
          group.find_first_not_of(Number_Chars) != std::string::npos) {
        message = " The multiplier " + group + " of the formula is not a number";
        entries = {};
        return false;
      }
      const std::size_t t = entries.Amounts.size();
      // Only the last entries are multiplied. For Ca3(PO4)2 the amounts are 3, 1, 4 with last = 2,
      // so indices 1 and 2 double and give 3, 2, 8.
      for (std::size_t k = t - last; k < t; ++k) entries.Amounts[k] *= m;
    } else if (!Read_Symbol_Group(group, capacity, entries, last, message)) {
      entries = {};
      return false;
    }
  }
  // CH3CH2OH makes six entries but three distinct symbols; the job reader compares this count with
  // the species of the atom list.
  std::vector<std::string> seen;
  for (const std::string& s : entries.Symbols) {
    bool found = false;
    for (const std::string& t : seen) found = found || t == s;
    if (!found) seen.push_back(s);
  }
  entries.Distinct = static_cast<int32_t>(seen.size());
  return true;
}

}  // namespace nanopair::job
