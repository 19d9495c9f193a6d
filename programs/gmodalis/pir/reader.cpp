// The reader of the PIR database, the value coder and the symbol conversion.
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "gmodalis/pir/pir.hpp"
#include "platform/records/list_read.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/text.hpp"

namespace gmodalis::pir {

// The position in this list is the code kept in the matrix pool (position + 1), so reordering the
// values would change the meaning of the stored indices. Neighbouring values lie much further
// apart than the 1e-4 tolerance of Constant_Index, so at most one can match.
const std::array<double, 17> Pir_Const = {0.0,
                                          1.0,
                                          -1.0,
                                          0.5,
                                          -0.5,
                                          0.25,
                                          -0.25,
                                          0.8660253882408142,
                                          -0.8660253882408142,
                                          0.7071067690849304,
                                          -0.7071067690849304,
                                          0.4330126941204071,
                                          -0.4330126941204071,
                                          0.6830127239227295,
                                          -0.6830127239227295,
                                          0.1830127090215683,
                                          -0.1830127090215683};

// One database for the whole program, built on the first call. Its entry vector has full size from
// the start, so an entry that was not listed reads as a default Entry with nops 0.
Database& Data() {
  static Database db;
  return db;
}

// Not range-checked: e = 0 would index far outside the vector. A reload assigns the entries in
// place, so a reference kept across it shows the new contents.
const Entry& Entry_Of(int32_t e) { return Data().entries[static_cast<std::size_t>(e - 1)]; }

// The tolerance lets rounded text match: 0.86603 differs from the eighth value by about 5e-6 and
// gives 8, while 0.9 gives 0. A NaN fails each comparison and also gives 0.
uint8_t Constant_Index(double x) {
  for (std::size_t k = 0; k < Pir_Const.size(); ++k)
    if (std::fabs(x - Pir_Const[k]) < 1.0e-4) return static_cast<uint8_t>(k + 1);
  return 0;
}

double Constant_Value(uint8_t index) {
  if (index < 1 || index > Pir_Const.size()) return 0.0;
  return Pir_Const[index - 1u];
}

namespace {

// List-directed items taken line by line: every read starts on a new line
// and takes as many lines as its items need.
struct Item_Reader {
  // Both this view and the span below refer to the caller's data, which must outlive the reader.
  std::string_view file;
  std::span<const std::string> lines;
  std::size_t next = 0;  // the next line to open
  std::size_t line = 0;  // the line (1-based) of the last item taken
  std::vector<std::string> pending;
  std::vector<std::size_t> pending_line;
  std::size_t at = 0;

  // Drops whatever is left of the lines already opened, so surplus items at the end of a record
  // are ignored and the next item comes from a fresh line.
  void Start_Read() {
    pending.clear();
    pending_line.clear();
    at = 0;
  }
  // Splits one line into pending items. Commas count as plain separators like blanks, so "1,,2"
  // yields two items, not an empty one between them.
  bool Open_Line() {
    if (next >= lines.size()) return false;
    const std::string& l = lines[next++];
    std::size_t i = 0;
    while (i < l.size()) {
      const char c = l[i];
      if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      std::string tok;
      if (c == '"' || c == '\'') {
        ++i;
        while (i < l.size()) {
          if (l[i] == c) {
            // A doubled quote inside a quoted text stands for one quote character; a text without
            // a closing quote ends with the line.
            if (i + 1 < l.size() && l[i + 1] == c) {
              tok += c;
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          tok += l[i++];
        }
        // The mark lets Integer and Real refuse a quoted "12", and keeps an empty quoted text
        // distinguishable; Text removes it again.
        tok.insert(tok.begin(), '\x01');  // marks a quoted text
      } else {
        const std::size_t start = i;
        while (i < l.size() && l[i] != ' ' && l[i] != ',' && l[i] != '\t' && l[i] != '\r') ++i;
        tok.assign(l, start, i - start);
      }
      pending.push_back(std::move(tok));
      // next has already moved on, so this 0-based index of the following line equals the 1-based
      // number of the current one.
      pending_line.push_back(next);
    }
    return true;
  }
  // The next item's text; nullopt at the end of the file.
  std::optional<std::string> Next() {
    if (at == pending.size()) {
      pending.clear();
      pending_line.clear();
      at = 0;
      // Blank lines yield no items and are skipped here, so a record may continue after them.
      do {
        if (!Open_Line()) return std::nullopt;
      } while (pending.empty());
    }
    line = pending_line[at];
    return pending[at++];
  }
  // A read without items still takes one line.
  bool Empty_Read() {
    // Used where a count is zero: the record still occupies one line, which may be blank, and
    // skipping it keeps the following records aligned.
    Start_Read();
    if (next >= lines.size()) return false;
    line = ++next;
    return true;
  }
  std::optional<int32_t> Integer() {
    const auto t = Next();
    if (!t || t->empty() || (*t)[0] == '\x01') return std::nullopt;
    int32_t v = 0;
    // A plain decimal integer, nearly every item of the file, is read at
    // once; any other form goes through the list-directed read.
    const char* first = t->data();
    const char* const last = first + t->size();
    // from_chars takes no leading plus sign. It is skipped only before a digit, so that "+-5" is
    // not read as -5 here.
    if (*first == '+' && t->size() > 1 && first[1] >= '0' && first[1] <= '9') ++first;
    // The whole token must be consumed: "12x" or a number too large for int32_t falls through to
    // the slower read.
    if (const auto [end, ec] = std::from_chars(first, last, v); ec == std::errc{} && end == last) return v;
    if (records::Read_List(*t, {records::Target(v)}) != records::Ok) return std::nullopt;
    return v;
  }
  std::optional<double> Real() {
    const auto t = Next();
    if (!t || t->empty() || (*t)[0] == '\x01') return std::nullopt;
    double v = 0;
    std::size_t after = 0;
    const records::Target target(v);
    if (records::Read_List_As_Written(*t, std::span<const records::Target>(&target, 1), after) != records::Ok)
      return std::nullopt;
    return v;
  }
  std::optional<std::string> Text(std::size_t length) {
    auto t = Next();
    if (!t) return std::nullopt;
    if (!t->empty() && (*t)[0] == '\x01') t->erase(0, 1);
    // The cut comes before the trailing blanks are removed, so a padded "P-1       " comes back as
    // "P-1".
    if (t->size() > length) t->resize(length);
    while (!t->empty() && t->back() == ' ') t->pop_back();
    return t;
  }
  // Returns false so that callers can return its result directly. At the end of the file the line
  // named is that of the last item taken.
  bool Fail(std::string_view what) {
    Set_Err_Pir("Error in " + std::string(file) + ", line " + std::to_string(line) + ": " +
                std::string(what));
    return false;
  }
};

void Reset(Database& db) {
  for (Entry& en : db.entries) en = Entry{};
  db.k_pool.clear();
  db.op_pool.clear();
  db.mat_pool.clear();
}

// Appends count integers from a fresh line on, over as many lines as needed. Bytes appended before
// a failure stay in the pool; Read_Lines clears them.
bool Read_Bytes(Item_Reader& in, std::size_t count, std::vector<int8_t>& pool, std::size_t capacity,
                std::string_view what) {
  in.Start_Read();
  if (count == 0) {
    if (!in.Empty_Read()) return in.Fail(std::string(what) + ": end of file");
    return true;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = in.Integer();
    if (!v) return in.Fail(std::string(what) + ": an integer is missing or unreadable");
    if (*v < -128 || *v > 127)
      return in.Fail(std::string(what) + ": " + std::to_string(*v) + " is outside -128..127");
    if (pool.size() >= capacity)
      return in.Fail(std::string(what) + ": more data than the pool holds (" + std::to_string(capacity) +
                     " bytes)");
    pool.push_back(static_cast<int8_t>(*v));
  }
  return true;
}

bool Read_Entries(Database& db, Item_Reader& in) {
  for (;;) {
    // A header that cannot be read ends the list.
    in.Start_Read();
    const auto e = in.Integer();
    // Nothing is stored until the whole header is read and checked, so a header broken off here or
    // below leaves the entry untouched.
    if (!e) return true;
    const auto sg = in.Integer();
    if (!sg) return true;
    const auto symbol = in.Text(10);
    if (!symbol) return true;
    const auto label = in.Text(8);
    if (!label) return true;
    std::array<int32_t, 5> v{};
    for (int32_t& x : v) {
      const auto r = in.Integer();
      if (!r) return true;
      x = *r;
    }
    // Only these three are range-checked, since they set the sizes of what follows; type and
    // star_arms are stored as read.
    const int32_t dim = v[0], nk = v[3], nops = v[4];
    if (*e < 1 || *e > Max_Entries)
      return in.Fail("entry number " + std::to_string(*e) + " is outside 1..10294");
    if (dim < 0 || dim > Max_Dim) return in.Fail("dimension " + std::to_string(dim) + " is outside 0..48");
    if (nops < 0 || nops > Max_Ops)
      return in.Fail("number of operators " + std::to_string(nops) + " is outside 0..48");
    // The sign is tested before the cast to an unsigned size. With an empty pool, nk = 30000 asks
    // for 480000 bytes against 350000 and is refused.
    if (nk < 0 || static_cast<std::size_t>(nk) * 16 > K_Pool_Size - db.k_pool.size())
      return in.Fail("number of k-vectors " + std::to_string(nk) + " does not fit the k pool");
    Entry& en = db.entries[static_cast<std::size_t>(*e - 1)];
    en.sg_number = *sg;
    en.sg_symbol = *symbol;
    en.label = *label;
    en.dim = dim;
    en.type = v[1];
    en.star_arms = v[2];
    en.nk = nk;
    en.nops = nops;
    // The offset must be taken before Read_Bytes grows the pool.
    en.k_start = db.k_pool.size();
    if (!Read_Bytes(in, static_cast<std::size_t>(nk) * 16, db.k_pool, K_Pool_Size, "k-vectors")) return false;
    en.k_fixed = true;
    // Only the first k-vector decides. Bytes 7, 11 and 15 are denominators and do not count: "0 0
    // 0 1 1 0 0 1 ..." has byte 4 set and is not fixed, while a -128 in byte 15 changes nothing.
    // With nk = 0 there are no bytes to look at and k stays fixed.
    if (nk > 0)
      for (std::size_t b : {4u, 5u, 6u, 8u, 9u, 10u, 12u, 13u, 14u})
        if (db.k_pool[en.k_start + b] != 0) en.k_fixed = false;
    // A repeated entry number replaces the earlier slots; the pool bytes of the earlier entry
    // remain but are no longer referred to.
    en.ops.assign(static_cast<std::size_t>(nops), Operator_Slot{});
    const std::size_t dd = static_cast<std::size_t>(dim) * static_cast<std::size_t>(dim);
    for (Operator_Slot& op : en.ops) {
      op.op_start = db.op_pool.size();
      if (!Read_Bytes(in, 16, db.op_pool, Op_Pool_Size, "operator matrix")) return false;
      // The shift line exists in the file only for a k with parameters, so k_fixed must be settled
      // before the operators are read.
      if (!en.k_fixed) {
        in.Start_Read();
        for (int32_t& s : op.shift) {
          const auto r = in.Integer();
          if (!r) return in.Fail("operator shift: an integer is missing or unreadable");
          s = *r;
        }
      }
      op.mat_start = db.mat_pool.size();
      // Checked for the whole matrix at once, before any of its indices is appended.
      if (dd > Mat_Pool_Size - db.mat_pool.size())
        return in.Fail("irrep matrix: more data than the matrix pool holds");
      in.Start_Read();
      if (dd == 0 && !in.Empty_Read()) return in.Fail("irrep matrix: end of file");
      // The line layout is free: a 2 x 2 matrix may stand as "1 0" and "0 1" on two lines or as "1
      // 0 0 1" on one.
      for (std::size_t j = 0; j < dd; ++j) {
        const auto x = in.Real();
        if (!x) return in.Fail("irrep matrix: a number is missing or unreadable");
        const uint8_t k = Constant_Index(*x);
        if (k == 0) return in.Fail("Error in pir_data_constant: value of x not found.");
        db.mat_pool.push_back(k);
      }
    }
  }
}

}  // namespace

bool Read_Lines(std::string_view file, std::span<const std::string> lines) {
  Database& db = Data();
  Init_Err_Pir();
  db.file = std::string(file);
  Reset(db);
  Item_Reader in;
  in.file = file;
  in.lines = lines;
  // The first three lines are headings. A file with no more than these loads as an empty database
  // and counts as success.
  in.next = std::min<std::size_t>(3, lines.size());
  if (!Read_Entries(db, in)) {
    const std::string mess = Err_Pir_Mess;
    Reset(db);
    Set_Err_Pir(mess);
    return false;
  }
  return true;
}

bool Read_Data(std::string_view prefix) {
  // No separator is added: the prefix has to end with its own.
  const std::string file = vdl::Trimmed(prefix, vdl::Trim::Trailing) + "PIR_data.txt";
  // Read on the units, as every text file: an input of a run that reads
  // it, and a read the system fails is no end of the database.
  std::vector<std::string> lines;
  if (const std::string why = records::Read_Text_Lines_Reason(file, lines); !why.empty()) {
    // A file that cannot be read also discards the database loaded before.
    Reset(Data());
    Set_Err_Pir("Error opening the PIR database: " + file + ": " + why);
    return false;
  }
  return Read_Lines(file, lines);
}

std::string Convert_Symbol(std::string_view text) {
  // Words between the blanks outside double quotes, up to 16 of 6 characters.
  std::size_t used = text.size();
  while (used > 0 && text[used - 1] == ' ') --used;
  std::vector<std::string> words(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    // Every blank outside quotes starts a word, so two in a row give an empty word, which adds
    // nothing to the result. Once there are 16 words, further blanks stay inside the last one.
    if (c == ' ' && !quoted && i < used && words.size() < 16) {
      words.emplace_back();
      continue;
    }
    words.back() += c;
  }
  std::string joined;
  for (std::string& w : words) {
    if (w.size() > 6) w.resize(6);
    const std::string t = vdl::Trimmed(w, vdl::Trim::Trailing);
    if (t.size() >= 2) {
      for (std::size_t f = 0; f + 1 < w.size(); ++f) {
        const auto digit = [](char c) { return c >= '1' && c <= '6'; };
        // The first pair of adjacent digits 1..6 in a word is taken as a screw axis: "21/c"
        // becomes "2_1/c". Blanks therefore matter: "P 3 1 2" gives "P312", but "P312" gives
        // "P3_12".
        if (digit(w[f]) && digit(w[f + 1])) {
          w = w.substr(0, f + 1) + "_" + w.substr(f + 1);
          if (w.size() > 6) w.resize(6);
          // One underscore per word at most; "P 41 21 2" gets two because they fall in separate
          // words.
          break;
        }
      }
    }
    joined += vdl::Trimmed(w, vdl::Trim::Trailing);
  }
  if (joined.size() > 30) joined.resize(30);
  std::string out = vdl::strings::Remove_Blanks(joined);
  if (out.size() > 10) out.resize(10);
  return out;
}

}  // namespace gmodalis::pir
