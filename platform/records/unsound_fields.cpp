// Fields that hold no number as written: a real that is not finite (NaN,
// Infinity) or a number too wide for its field (asterisks). Every write
// that makes one notes it; a record sent to a unit is looked up among the
// notes before it is written (units.cpp, Write_Record).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/format.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"

namespace records {

namespace {

struct Noted_Field {
  std::string field;  // the field as made, without trailing blanks
  std::string word;   // its characters without its blanks
  std::string value;  // the value as the list form writes it
  std::string edit;   // its edit ("F11.1")
  std::uint64_t number = 0;
  std::string record;      // the record a formatted write put it in, when placed
  std::size_t column = 0;  // its first column there, 0-based
};

// The notes are kept for the program, not for a thread: the records of a
// table may be formed on the threads of a loop and written by its caller.
// The oldest go when more than Most_Notes are held (a field noted and
// never written, a text shown in a window).
constexpr std::size_t Most_Notes = 64;

std::mutex& Notes_Lock() {
  static std::mutex lock;
  return lock;
}
std::deque<Noted_Field>& Notes() {
  static auto* notes = new std::deque<Noted_Field>;
  return *notes;
}
std::atomic<std::size_t> Note_Count{0};
std::uint64_t Last_Number = 0;  // under the notes' lock

thread_local bool Allowed = false;

bool Word_Character(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool All_Stars(std::string_view text) { return text.find_first_not_of('*') == std::string_view::npos; }

// Whether the noted field is a number too wide for its columns: asterisks
// for a value with digits.
bool Too_Wide(const Noted_Field& n) {
  return All_Stars(n.word) && n.value.find_first_of("0123456789") != std::string::npos;
}

// Where the record holds the text as a whole word (apart from letters and
// digits on its right, and on its left too where it begins with one; with
// blanks, between blanks or the record's ends, as a field stands), 0-based;
// npos when it holds none.
std::size_t Word_In(std::string_view record, std::string_view text, bool blanks = false) {
  const auto apart = [&](std::size_t i) { return blanks ? record[i] == ' ' : !Word_Character(record[i]); };
  for (std::size_t at = record.find(text); at != std::string_view::npos; at = record.find(text, at + 1)) {
    const std::size_t end = at + text.size();
    const bool left = at == 0 || (!blanks && !Word_Character(text.front())) || apart(at - 1);
    if (left && (end == record.size() || apart(end))) return at;
  }
  return std::string_view::npos;
}

// Where the record holds the asterisks of a noted field of width stars: a
// run of them as long as the field, or a row of such fields side by side
// (as many as held notes of that width, held), standing apart from other
// asterisks; npos when it holds none. run is the length found.
std::size_t Stars_In(std::string_view record, std::size_t stars, std::size_t held, std::size_t& run) {
  for (std::size_t at = record.find('*'); at != std::string_view::npos;) {
    const std::size_t end = std::min(record.find_first_not_of('*', at), record.size());
    const std::size_t length = end - at;
    if (length % stars == 0 && length / stars <= held) {
      run = length;
      return at;
    }
    at = record.find('*', end);
  }
  return std::string_view::npos;
}

}  // namespace

bool Allow_Unsound_Fields(bool allow) {
  const bool was = Allowed;
  Allowed = allow;
  return was;
}

bool Unsound_Fields_Allowed() { return Allowed; }

std::string Edit_Name(char letter, std::int32_t w, std::int32_t d, std::int32_t e) {
  std::string name(1, letter);
  if (letter == 'S' || letter == 'N') name = std::string("E") + letter;
  if (w >= 0) name += std::to_string(w);
  if (w >= 0 && d >= 0) name += "." + std::to_string(d);
  if (w >= 0 && d >= 0 && e >= 0) name += "E" + std::to_string(e);
  return name;
}

std::uint64_t Note_Unsound_Field(std::string_view field, std::string value, std::string edit) {
  if (Allowed) return 0;
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const std::size_t last = field.find_last_not_of(' ');
  Noted_Field f;
  f.field = std::string(field.substr(0, last + 1));
  f.word = std::string(field.substr(first, last - first + 1));
  f.value = std::move(value);
  f.edit = std::move(edit);
  const std::lock_guard<std::mutex> hold(Notes_Lock());
  f.number = ++Last_Number;
  auto& notes = Notes();
  notes.push_back(std::move(f));
  if (notes.size() > Most_Notes) notes.pop_front();
  Note_Count = notes.size();
  return Last_Number;
}

void Place_Unsound_Fields(std::span<const Unsound_Place> placed, std::string_view record) {
  const std::lock_guard<std::mutex> hold(Notes_Lock());
  for (const Unsound_Place& p : placed)
    for (Noted_Field& n : Notes())
      if (n.number == p.note) {
        n.record = std::string(record);
        n.column = p.column;
        break;
      }
}

void Forget_Unsound_Fields() {
  const std::lock_guard<std::mutex> hold(Notes_Lock());
  Notes().clear();
  Note_Count = 0;
}

bool Unsound_Fields_Noted() { return Note_Count.load(std::memory_order_relaxed) != 0; }

namespace {

// The placed fields of too-wide numbers the record holds as asterisks,
// each found where its own record stands in it, the notes made first
// taking the first places; their notes' indices, by where they stand.
struct Placed_Stars {
  std::size_t at = 0, width = 0, note = 0;
};
std::vector<Placed_Stars> Stars_Placed(std::string_view record, const std::deque<Noted_Field>& notes) {
  std::vector<Placed_Stars> found;
  const auto taken = [&found](std::size_t at) {
    return std::any_of(found.begin(), found.end(), [at](const Placed_Stars& s) { return s.at == at; });
  };
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const Noted_Field& n = notes[k];
    if (n.record.empty() || !Too_Wide(n)) continue;
    for (std::size_t in = record.find(n.record); in != std::string_view::npos;
         in = record.find(n.record, in + 1)) {
      const std::size_t at = in + n.column;
      if (record.compare(at, n.word.size(), n.word) != 0 || taken(at)) continue;
      found.push_back({at, n.word.size(), k});
      break;
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Placed_Stars& a, const Placed_Stars& b) { return a.at < b.at; });
  return found;
}

}  // namespace

bool Widen_Unsound_Fields(std::string& record) {
  if (!Unsound_Fields_Noted() || record.find('*') == std::string::npos) return false;
  const std::lock_guard<std::mutex> hold(Notes_Lock());
  auto& notes = Notes();
  const std::vector<Placed_Stars> placed = Stars_Placed(record, notes);
  std::vector<std::size_t> used;
  for (std::size_t j = placed.size(); j-- > 0;) {
    record.replace(placed[j].at, placed[j].width, " " + notes[placed[j].note].value);
    used.push_back(placed[j].note);
  }
  std::sort(used.begin(), used.end());
  for (std::size_t j = used.size(); j-- > 0;)
    notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(used[j]));
  bool widened = !used.empty();
  for (std::size_t k = notes.size(); k-- > 0;) {
    const Noted_Field& n = notes[k];
    if (!n.record.empty() || !Too_Wide(n)) continue;
    std::size_t run = 0;
    const std::size_t at = Stars_In(record, n.word.size(), 1, run);
    if (at == std::string::npos) continue;
    record.replace(at, run, " " + n.value);
    notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(k));
    widened = true;
  }
  Note_Count = notes.size();
  return widened;
}

std::string Take_Unsound_Field(std::string_view record) {
  if (!Unsound_Fields_Noted()) return {};
  // Most records hold neither an asterisk nor a letter of the words of
  // values that are not finite.
  if (record.find_first_of("*NI") == std::string_view::npos) return {};
  const std::lock_guard<std::mutex> hold(Notes_Lock());
  auto& notes = Notes();
  // The latest notes first: a record is most often written just after its
  // fields were made.
  for (std::size_t k = notes.size(); k-- > 0;) {
    const Noted_Field& n = notes[k];
    std::size_t at = std::string_view::npos, width = 0, taken = 1;
    if (All_Stars(n.word)) {
      const std::size_t held = static_cast<std::size_t>(
          std::count_if(notes.begin(), notes.end(), [&](const Noted_Field& o) { return o.word == n.word; }));
      at = Stars_In(record, n.word.size(), held, width);
      taken = width / n.word.size();
    } else {
      // The field with its blanks, or where a record holds it trimmed, its word.
      width = n.word.size();
      // The whole field stands in its columns, glued to its neighbours or not.
      at = record.find(n.field);
      if (at != std::string_view::npos)
        at += n.field.size() - n.word.size();
      else
        at = Word_In(record, n.word, true);
    }
    if (at == std::string_view::npos) continue;
    const std::string columns = "columns " + std::to_string(at + 1) + "-" + std::to_string(at + width);
    std::string why = Too_Wide(n)
                          ? "asterisks in " + columns + " for the value " + n.value +
                                ", too wide for its field " + n.edit
                          : "the value " + n.value + ", no number, in " + columns + " (" + n.edit + ")";
    // The note and, for a row of fields, the others of its width.
    const std::string word = n.word;
    notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(k));
    for (std::size_t j = notes.size(); taken > 1 && j-- > 0;)
      if (notes[j].word == word) notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(j)), --taken;
    Note_Count = notes.size();
    return why;
  }
  return {};
}

}  // namespace records
