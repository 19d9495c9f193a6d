// Blocks of a run file: counting, locating and the seven block readers.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/numor.hpp"

namespace vdl::instrument {

namespace {

constexpr std::array<std::string_view, Block_Types> Markers = {
    "RRRRRRRRRR", "AAAAAAAAAA", "SSSSSSSSSS", "FFFFFFFFFF", "IIIIIIIIII", "JJJJJJJJJJ", "VVVVVVVVVV"};
constexpr std::string_view Letters = "RASFIJV";

constexpr std::string_view Mess_Past_End = " Impossible to read a line for this block!";
constexpr std::string_view Mess_Too_Few = " Fewer data lines than the values of this block need!";

bool Is_Marker(const std::string& line, int type) {
  return line.compare(0, 10, Markers[static_cast<std::size_t>(type)]) == 0;
}

// The type of a marker line, or -1.
int Marker_Type(const std::string& line) {
  for (int t = 0; t < Block_Types; ++t)
    if (Is_Marker(line, t)) return t;
  return -1;
}

// Line k (1-based) of the file, or an empty text outside it.
const std::string& Line(std::span<const std::string> lines, std::int64_t k) {
  static const std::string none;
  if (k < 1 || k > static_cast<std::int64_t>(lines.size())) return none;
  return lines[static_cast<std::size_t>(k - 1)];
}

std::int32_t& Position(int type, std::int32_t j, int k) {
  return Block_Positions[static_cast<std::size_t>(type) +
                         Block_Types *
                             (static_cast<std::size_t>(j) +
                              static_cast<std::size_t>(Block_Max_Count) * static_cast<std::size_t>(k))];
}

// The field of a line of fixed columns that did not read as written, for
// a message that names the line before it: ", columns <a>-<b>, '<text>'".
std::string Field_Of(const records::Field_Fault& fault) {
  return ", columns " + std::to_string(fault.column + 1) + "-" + std::to_string(fault.column + fault.width) +
         ", '" + vdl::Trimmed(fault.text, vdl::Trim::Both) + "', not a number as written";
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// What follows the fields of a line that holds them alone: its first word.
std::string Past_Fields(const records::Field_Fault& fault, int fields) {
  const std::string text = vdl::Trimmed(fault.text, vdl::Trim::Both);
  return ", columns " + std::to_string(fault.column + 1) + "-" + std::to_string(fault.column + fault.width) +
         ", '" + text.substr(0, text.find_first_of(" \t")) + "', past its " + std::to_string(fields) +
         " fields";
}

// " Line <b> repeats line <a> (a line given twice?):" for the first line of
// the block (start to end, 1-based) that repeats the one before it word for
// word, "" for none: a line given twice shifts the lines after it. It
// leads the message, which the error state keeps to its first characters.
std::string Repeat_Of(std::span<const std::string> lines, std::int32_t start, std::int32_t end) {
  const std::int64_t last = std::min<std::int64_t>(end, static_cast<std::int64_t>(lines.size()));
  for (std::int64_t k = std::int64_t{start} + 2; k <= last; ++k)
    if (!Blank(Line(lines, k)) && Line(lines, k) == Line(lines, k - 1))
      return " Line " + std::to_string(k) + " repeats line " + std::to_string(k - 1) +
             " (a line given twice?):";
  return {};
}

// The lines of a block after those its counts take (from line next on) are
// blank: a line more (one given twice) would be read as none and shift
// nothing, the counts before it read from the wrong lines.
bool Nothing_After(std::span<const std::string> lines, std::int32_t start, std::int32_t end,
                   std::int64_t next) {
  const std::int64_t last = std::min<std::int64_t>(end, static_cast<std::int64_t>(lines.size()));
  for (std::int64_t k = next; k <= last; ++k) {
    if (Blank(Line(lines, k))) continue;
    Set_Err_Instrm_Data(Repeat_Of(lines, start, end) + " line " + std::to_string(k) +
                        " is more than the counts of the block at line " + std::to_string(start) + " take");
    return false;
  }
  return true;
}

bool Check_Marker(std::span<const std::string> lines, std::int32_t start, int type) {
  if (!Is_Marker(Line(lines, start), type)) {
    Set_Err_Instrm_Data(std::string(" A bad Block ") + Letters[static_cast<std::size_t>(type)] +
                        "-Type has been found");
    return false;
  }
  return true;
}

// The first count fields of the count line (fields of 8 columns).
bool Read_Count_Line(std::span<const std::string> lines, std::int32_t start, std::int32_t end,
                     std::span<std::int32_t> fields) {
  // A block cut after its marker line has no counts to read.
  if (end <= start || std::int64_t{start} + 1 > static_cast<std::int64_t>(lines.size())) {
    Set_Err_Instrm_Data(" The block at line " + std::to_string(start) + " has no count line");
    return false;
  }
  // A blank count line would read as counts of zero and leave the block's
  // lines to the next one.
  if (Blank(Line(lines, std::int64_t{start} + 1))) {
    Set_Err_Instrm_Data(" The count line of the block at line " + std::to_string(start) + ", line " +
                        std::to_string(start + 1) + ", is blank");
    return false;
  }
  std::vector<records::Target> targets;
  for (auto& f : fields) targets.emplace_back(f);
  const std::string format = "(" + std::to_string(fields.size()) + "i8)";
  records::Field_Fault fault;
  const int status = records::Read_Formatted_As_Written(format, Line(lines, std::int64_t{start} + 1), targets,
                                                        fault, true);
  if (status > 0) {
    std::fill(fields.begin(), fields.end(), 0);
    Set_Err_Instrm_Data(" The count line of the block at line " + std::to_string(start) +
                        " cannot be read as numbers: line " + std::to_string(start + 1) + Field_Of(fault));
    return false;
  }
  return true;
}

// Copies the n_text text lines into Block_Text, n_text read from field
// (1-based) of the count line. With check, a text line past end fails with
// message, naming the count line and its field, and stops there.
bool Read_Text_Lines(std::span<const std::string> lines, std::int32_t start, std::int32_t end,
                     std::int32_t n_text, int field, bool check, std::string_view message) {
  if (n_text < 1) return true;
  const std::int64_t last = std::int64_t{start} + 1 + n_text;
  // Text beyond the file cannot be read whatever the check: refuse it before
  // allocating for it.
  const auto in_file = static_cast<std::int64_t>(lines.size());
  const std::int64_t limit = check ? std::min<std::int64_t>(end, in_file) : in_file;
  const std::int64_t room = std::max<std::int64_t>(0, std::min(last, limit) - (std::int64_t{start} + 1));
  Block_Text.assign(static_cast<std::size_t>(room), std::string());
  Block_Text_Count = static_cast<std::int32_t>(Block_Text.size());
  for (std::int64_t k = start + 2; k <= last; ++k) {
    if (k > limit) {
      Set_Err_Instrm_Data(std::string(message) + " line " + std::to_string(start + 1) + ", field " +
                          std::to_string(field) + " (columns " + std::to_string(8 * field - 7) + "-" +
                          std::to_string(8 * field) + "), '" + std::to_string(n_text) +
                          "', counts more text lines than the block at line " + std::to_string(start) +
                          " holds (" + std::to_string(std::max<std::int64_t>(0, limit - start - 1)) + ")");
      return false;
    }
    Block_Text[static_cast<std::size_t>(k - start - 2)] = Fit(Line(lines, k), Numor_Line_Length);
  }
  return true;
}

// The data lines of an F, I or J block, per_line values to a line, each read
// with the field edit. Stores n_values values into store.
template <class Value>
bool Read_Data_Lines(std::span<const std::string> lines, std::int32_t start, std::int32_t end,
                     std::int32_t n_text, std::int32_t n_values, int per_line, std::string_view edit,
                     std::vector<Value>& store) {
  if (n_values < 1) return true;
  const std::int64_t first = std::int64_t{start} + 2 + n_text;
  const std::int64_t needed = (std::int64_t{n_values} + per_line - 1) / per_line;
  const std::int64_t available = std::int64_t{end} - first + 1;
  if (available < needed) {
    Set_Err_Instrm_Data(Mess_Too_Few);
    return false;
  }
  store.assign(static_cast<std::size_t>(n_values), Value{});
  std::int64_t stored = 0;
  std::vector<records::Target> targets;
  for (std::int64_t k = first; stored < n_values; ++k) {
    const int n = static_cast<int>(std::min<std::int64_t>(per_line, n_values - stored));
    targets.clear();
    for (int i = 0; i < n; ++i) targets.emplace_back(store[static_cast<std::size_t>(stored + i)]);
    const std::string format = "(" + std::to_string(n) + std::string(edit) + ")";
    // A blank line would read as values of zero; a line holds its fields
    // alone (a fraction or digits past them would be dropped).
    if (Blank(Line(lines, k))) {
      Set_Err_Instrm_Data(Repeat_Of(lines, start, end) + " The data line " + std::to_string(k) +
                          " of the block is blank");
      return false;
    }
    records::Field_Fault fault;
    if (records::Read_Formatted_As_Written(format, Line(lines, k), targets, fault, true) > 0) {
      const std::string repeat = Repeat_Of(lines, start, end);
      Set_Err_Instrm_Data(
          repeat +
          (repeat.empty()
               ? " The data line " + std::to_string(k) + " of the block cannot be read as numbers: line "
               : std::string(" line ")) +
          std::to_string(k) + (fault.item == targets.size() ? Past_Fields(fault, n) : Field_Of(fault)));
      return false;
    }
    stored += n;
  }
  return Nothing_After(lines, start, end, first + needed);
}

void Clear_Text() {
  Block_Text.clear();
  Block_Text_Count = 0;
}

}  // namespace

std::int32_t Block_Start(Block_Type type, std::int32_t j) {
  if (Block_Positions.empty() || j < 0 || j >= Block_Max_Count) return 0;
  return Position(type, j, 0);
}

std::int32_t Block_End(Block_Type type, std::int32_t j) {
  if (Block_Positions.empty() || j < 0 || j >= Block_Max_Count) return 0;
  return Position(type, j, 1);
}

void Count_Numor_Blocks(std::span<const std::string> lines, std::int32_t nlines) {
  Block_Counts.fill(0);
  const std::int32_t n = std::min<std::int32_t>(nlines, static_cast<std::int32_t>(lines.size()));
  for (std::int32_t k = 0; k < n; ++k) {
    const int t = Marker_Type(lines[static_cast<std::size_t>(k)]);
    if (t >= 0) ++Block_Counts[static_cast<std::size_t>(t)];
  }
}

void Locate_Numor_Blocks(std::span<const std::string> lines, std::int32_t nlines) {
  Block_Positions.clear();
  Block_Max_Count = *std::max_element(Block_Counts.begin(), Block_Counts.end());
  if (Block_Max_Count <= 0) {
    Block_Max_Count = 0;
    return;
  }
  const std::int32_t n = std::min<std::int32_t>(nlines, static_cast<std::int32_t>(lines.size()));
  Block_Positions.assign(
      static_cast<std::size_t>(Block_Types) * static_cast<std::size_t>(Block_Max_Count) * 2, 0);
  // The type of every line, once.
  std::vector<signed char> types(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)));
  for (std::int32_t k = 0; k < n; ++k)
    types[static_cast<std::size_t>(k)] = static_cast<signed char>(
        Marker_Type(lines[static_cast<std::size_t>(k)]));
  for (int t = 0; t < Block_Types; ++t) {
    const std::int32_t count = Block_Counts[static_cast<std::size_t>(t)];
    if (count <= 0 || n <= 0) continue;
    std::int32_t j = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
      const int type = types[static_cast<std::size_t>(k - 1)];
      if (Position(t, j, 0) != 0) {
        if (type >= 0) {
          Position(t, j, 1) = k - 1;
          if (j == count - 1) break;
          ++j;
          if (type == t) Position(t, j, 0) = k;
        }
      } else if (type == t) {
        Position(t, j, 0) = k;
      }
    }
    for (std::int32_t b = 0; b < count; ++b) {
      if (Position(t, b, 0) != 0 && Position(t, b, 1) == 0) {
        Position(t, b, 1) = n;
        break;
      }
    }
  }
}

void Read_R_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end,
                  std::int32_t& numor, std::int32_t& r_value) {
  Init_Err_Instrm_Data();
  numor = 0;
  r_value = 0;
  Clear_Text();
  if (!Check_Marker(lines, start, Block_R)) return;
  std::array<std::int32_t, 3> f{};
  if (!Read_Count_Line(lines, start, end, f)) return;
  numor = f[0];
  r_value = f[2];
  if (!Read_Text_Lines(lines, start, end, f[1], 2, true, "  Impossible to read a line for this block!"))
    return;
  (void)Nothing_After(lines, start, end, std::int64_t{start} + 2 + std::max<std::int32_t>(f[1], 0));
}

void Read_A_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end,
                  std::int32_t& n_chars, std::string& text, std::size_t text_length) {
  Init_Err_Instrm_Data();
  n_chars = 0;
  text.clear();
  Clear_Text();
  if (!Check_Marker(lines, start, Block_A)) return;
  std::array<std::int32_t, 2> f{};
  if (!Read_Count_Line(lines, start, end, f)) return;
  n_chars = f[0];
  const std::int32_t n_text = f[1];
  if (!Read_Text_Lines(lines, start, end, n_text, 2, true, Mess_Past_End)) return;
  const std::int64_t n_lines = n_chars < 1 ? 0 : (std::int64_t{n_chars} + 79) / 80;
  const std::int64_t first = std::int64_t{start} + 2 + std::max<std::int32_t>(n_text, 0);
  if (!Nothing_After(lines, start, end, first + n_lines)) return;
  if (n_chars < 1) return;
  const std::int64_t last = std::min<std::int64_t>(first + n_lines - 1,
                                                   static_cast<std::int64_t>(lines.size()));
  std::string buffer;
  for (std::int64_t k = first; k <= last && Used(buffer).size() < text_length; ++k) {
    buffer = std::string(Used(buffer)) + Padded(Fit(Line(lines, k), Numor_Line_Length), Numor_Line_Length) +
             '\n';
    if (buffer.size() > text_length) buffer.resize(text_length);
  }
  text = std::string(Used(buffer));
}

void Read_S_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end, std::int32_t& s1,
                  std::int32_t& s2, std::int32_t& s3, std::int32_t& s4, std::int32_t& s6) {
  Init_Err_Instrm_Data();
  s1 = s2 = s3 = s4 = s6 = 0;
  Clear_Text();
  if (!Check_Marker(lines, start, Block_S)) return;
  std::array<std::int32_t, 6> f{};
  if (!Read_Count_Line(lines, start, end, f)) return;
  s1 = f[0];
  s2 = f[1];
  s3 = f[2];
  s4 = f[3];
  s6 = f[5];
  if (!Read_Text_Lines(lines, start, end, f[4], 5, true, Mess_Past_End)) return;
  (void)Nothing_After(lines, start, end, std::int64_t{start} + 2 + std::max<std::int32_t>(f[4], 0));
}

namespace {

template <class Value>
void Read_Values_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end, int type,
                       int per_line, std::string_view edit, std::vector<Value>& store, std::int32_t& count) {
  Init_Err_Instrm_Data();
  count = 0;
  store.clear();
  Clear_Text();
  if (!Check_Marker(lines, start, type)) return;
  std::array<std::int32_t, 2> f{};
  if (!Read_Count_Line(lines, start, end, f)) return;
  if (!Read_Text_Lines(lines, start, end, f[1], 2, true, Mess_Past_End)) return;
  if (f[0] < 1) {
    (void)Nothing_After(lines, start, end, std::int64_t{start} + 2 + std::max<std::int32_t>(f[1], 0));
    return;
  }
  if (!Read_Data_Lines(lines, start, end, std::max<std::int32_t>(f[1], 0), f[0], per_line, edit, store)) {
    store.clear();
    return;
  }
  count = f[0];
}

}  // namespace

void Read_F_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end) {
  Read_Values_Block(lines, start, end, Block_F, 5, "f16.8", Block_Reals, Block_Real_Count);
}

void Read_I_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end) {
  Read_Values_Block(lines, start, end, Block_I, 10, "i8", Block_Ints, Block_Int_Count);
}

void Read_J_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end) {
  Read_Values_Block(lines, start, end, Block_J, 8, "i10", Block_Ints, Block_Int_Count);
}

void Read_V_Block(std::span<const std::string> lines, std::int32_t start, std::int32_t end) {
  Init_Err_Instrm_Data();
  Clear_Text();
  if (!Check_Marker(lines, start, Block_V)) return;
  const std::int64_t n = std::min<std::int64_t>(std::int64_t{end}, static_cast<std::int64_t>(lines.size())) -
                         std::int64_t{start};
  if (n < 1) return;
  Block_Text.reserve(static_cast<std::size_t>(n));
  for (std::int64_t k = start + 1; k <= start + n; ++k)
    Block_Text.push_back(Fit(Line(lines, k), Numor_Line_Length));
  Block_Text_Count = static_cast<std::int32_t>(Block_Text.size());
}

}  // namespace vdl::instrument
