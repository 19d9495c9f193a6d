// The reflections and atoms of a run: the checks of the control file, the
// atom file, the reflection file, the limits of sin(theta)/lambda and the
// grid of the synthesis.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "maps/calculator/calculator.hpp"
#include "maps/calculator/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/threads/pool.hpp"

namespace maps::calculator {

using namespace detail;

namespace {

// The records of an atom file the refinement program writes that hold no
// atom of their own: its header keywords, the propagation vectors
// ("Vk_1 ...") and the moments ("MK_P ...").
bool Is_Header_Record(std::string_view word) {
  const std::string w = vdl::strings::Upper_Copy(word);
  return w == "TITLE" || w == "CELL" || w == "SPGR" || w == "JBTV" || w == "VECK" || w == "MK_P" ||
         w.rfind("VK_", 0) == 0;
}

// The label a generated atom of the refinement program's atom file was
// made from: "O1_3" (the third copy of O1) gives "O1"; empty when the
// label is no such name.
std::string Generated_From(std::string_view label) {
  const std::size_t bar = label.rfind('_');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == label.size()) return {};
  for (std::size_t k = bar + 1; k < label.size(); ++k)
    if (label[k] < '0' || label[k] > '9') return {};
  return std::string(label.substr(0, bar));
}

// Images of two positions are judged one within this, per fractional
// coordinate: the atom files write five decimals.
constexpr float Image_Tolerance = 2.0e-4f;

// True when x is an image of y under an operator of the group, modulo the
// lattice.
bool Image_Of(const vdl::symmetry::Vec3R& x, const vdl::symmetry::Vec3R& y,
              const vdl::symmetry::Space_Group& g) {
  for (const vdl::symmetry::Sym_Op& op : g.Operators) {
    const vdl::symmetry::Vec3R z = vdl::symmetry::Apply_Op(op, y);
    bool same = true;
    for (std::size_t i = 0; i < 3 && same; ++i) {
      const float d = z[i] - x[i];
      same = std::fabs(d - std::round(d)) < Image_Tolerance;
    }
    if (same) return true;
  }
  return false;
}

// The group of the control file expands the atoms it is given: an atom of
// the file that is an image of an atom before it made from the same atom
// (the refinement program writes every atom of the cell) is one of that
// atom's copies, not an atom of its own, and is left out.
bool Copy_Of_Earlier(const vdl::atoms::Atom_List& atoms, const std::vector<std::string>& made_from,
                     const std::string& from, const vdl::symmetry::Vec3R& x,
                     const vdl::symmetry::Space_Group& g) {
  for (std::size_t k = 0; k < made_from.size(); ++k)
    if (made_from[k] == from && Image_Of(x, atoms.Atoms[k].Coords, g)) return true;
  return false;
}

// Reads the atom file on its unit into the control's atoms (those of atom
// lines are replaced); false after a fault, with its message written.
// Besides lines of a label and its coordinates (x, y, z and an optional
// occupancy), it takes the atom files of the refinement program as they
// are written: their header records are passed over, an "ATOM label x y z
// B occ species" line gives its atom, and a magnetic atom's record (label,
// species, its magnetic matrix and vector numbers, then x, y, z, B, occ and
// the moment) gives its atom and is followed by three lines of codes,
// moments and displacements, which are passed over. A generated atom
// ("O1_3 x y z") is of the chemical type of the atom it was made from and
// goes by its name when it is the first kept copy of it, and the copies
// of an atom that the control file's group makes again are left out, so
// that the group expands the atoms once.
bool Read_Atom_File() {
  map_files::Fourier_Control& c = Run.Control;
  int32_t n = 0;
  bool ok = true;
  int32_t continuation = 0;
  // The refinement program's layouts are taken only in a file that opens
  // with its header records: in a file of plain lines a word after the
  // label stays a fault, never a species that shifts the coordinates.
  bool refinement_file = false;
  // Per atom kept, the name of the atom it was made from.
  std::vector<std::string> made_from;
  // The labels read and their lines: an atom stands once in the file.
  std::vector<std::pair<std::string, int32_t>> labels;
  // A blank line is no atom: it ends the file when no atom follows it.
  int32_t blank_line = 0;
  const std::string file = vdl::Trimmed(c.Atom_File, vdl::Trim::Both);
  int32_t line_no = 0;
  const auto Fail = [&](std::string_view why) {
    Fail_Step(std::string(why) + " (" + file + ", line " + std::to_string(line_no) + ")");
    ok = false;
  };
  for (line_no = 1;; ++line_no) {
    std::string line;
    const int st = records::Read_Record(Atom_Unit, line);
    if (st == records::End_Of_File) break;
    if (st != records::Ok) {
      // A line too long is said as such (the whole line is read otherwise).
      Fail(st == records::Err_Long_Record
               ? "Reading the Atom File...: the line is longer than " +
                     std::to_string(records::Max_Record_Length) + " characters, the most a line may hold"
               : std::string("Reading the Atom File..."));
      break;
    }
    if (continuation > 0) {
      --continuation;
      continue;
    }
    std::string rest = vdl::Trimmed(vdl::strings::Free_Format_Line(line), vdl::Trim::Leading);
    if (rest.empty()) {
      if (blank_line == 0) blank_line = line_no;
      continue;
    }
    if (blank_line > 0) {
      const int32_t at = line_no;
      line_no = blank_line;
      Fail("Name of the atom not found: a blank line stands before the atom of line " + std::to_string(at));
      break;
    }
    std::string label;
    vdl::strings::Cut_First_Word(rest, nullptr, &label);
    if (Is_Header_Record(label) && (refinement_file || n == 0)) {
      refinement_file = true;
      continue;
    }
    const bool keyword_atom = refinement_file && vdl::strings::Upper_Copy(label) == "ATOM";
    if (keyword_atom) vdl::strings::Cut_First_Word(rest, nullptr, &label);
    if (const std::string glued = map_files::Label_Glued(label); !glued.empty()) {
      Fail(glued);
      break;
    }
    if (label.empty() || map_files::Is_Number(label)) {
      Fail("Name of the atom not found");
      break;
    }
    map_files::Leading_Numbers v = map_files::Read_Numbers(rest);
    // x, y, z start the numbers, except in a magnetic atom's record.
    int32_t first = 0;
    std::string values = rest;
    if (refinement_file && !keyword_atom && v.n == 0 && !v.bad.empty()) {
      std::string after = rest, species;
      vdl::strings::Cut_First_Word(after, nullptr, &species);
      const map_files::Leading_Numbers m = map_files::Read_Numbers(after);
      if (m.n >= 5) {
        v = m;
        first = 2;
        continuation = 3;
        values = after;
      }
    }
    // The species that ends an ATOM line follows its numbers.
    if (!v.bad.empty() && !(keyword_atom && v.n >= 3) && first == 0) {
      Fail("'" + v.bad + "' is not a number");
      break;
    }
    if (v.n - first < 3) {
      // The first coordinate missing is named: a "!" glued to a value
      // begins the comment there and takes the values after it.
      const auto k = static_cast<std::size_t>(v.n - first);
      Fail("In coordinates of the atom " + label + ": " +
           vdl::strings::Missing_Value(values, static_cast<std::size_t>(v.n), std::array{"x", "y", "z"}[k],
                                       "!"));
      break;
    }
    // A label given twice is an atom given twice: its density would count
    // twice in the listing of distances and the exports.
    const std::string key = vdl::strings::Upper_Copy(label);
    if (const auto twice = std::find_if(labels.begin(), labels.end(),
                                        [&](const auto& l) { return l.first == key; });
        twice != labels.end()) {
      Fail_Step(vdl::Trimmed(vdl::strings::Twice_Message(file, "The atom " + label, twice->second, line_no),
                             vdl::Trim::Leading)
                    .substr(3));
      ok = false;
      break;
    }
    labels.emplace_back(key, line_no);
    std::string from = label;
    if (refinement_file && !keyword_atom && first == 0)
      if (std::string own = Generated_From(label); !own.empty()) from = std::move(own);
    const auto at = static_cast<std::size_t>(first);
    const vdl::symmetry::Vec3R x{v.r[at], v.r[at + 1], v.r[at + 2]};
    const bool first_copy = std::find(made_from.begin(), made_from.end(), from) == made_from.end();
    if (refinement_file && !first_copy && Copy_Of_Earlier(c.Atoms, made_from, from, x, c.SpG)) continue;
    if (n >= map_files::Max_Atoms) {
      Info_Step("You have exceeded the maximum number of atoms");
      continue;
    }
    vdl::atoms::Atom& a = c.Atoms.Atoms[static_cast<std::size_t>(n)];
    vdl::atoms::Init_Atom(a);
    a.Label = vdl::Fit(first_copy ? from : label, 10);
    vdl::scattering_tables::Get_Chem_Symbol(vdl::Fit(from, 10), a.Chem_Symbol);
    a.Coords = x;
    made_from.push_back(from);
    a.Active = true;
    if (first == 0 && v.n == 4) a.Occ = v.r[3];
    c.Atoms.N_Atoms = ++n;
  }
  c.Atoms.N_Atoms = n;
  records::Close(Atom_Unit);
  return ok;
}

float Column_Value(const map_files::Leading_Numbers& v, int32_t col) {
  return col >= 1 && col <= static_cast<int32_t>(v.r.size()) ? v.r[static_cast<std::size_t>(col - 1)] : 0.0f;
}

int32_t Column_Index(const map_files::Leading_Numbers& v, int32_t col) {
  return col >= 1 && col <= static_cast<int32_t>(v.i.size()) ? v.i[static_cast<std::size_t>(col - 1)] : 0;
}

// The most numbers a record of the reflection file holds.
constexpr std::size_t Max_Record_Values = 15;

// A record of the reflection file: its numbers, how they read and, worked
// out beside them, whether it names a phase and the reflection it gives
// when it holds enough numbers.
struct Record_Numbers {
  map_files::Leading_Numbers v;  // the values, and of the index columns their whole numbers
  vdl::strings::Values_Read read;
  int32_t fraction_field = 0;  // the column of an index written with a fraction, 0 when none
  Fourier_Reflection reflection;
};

// What the scan of the records in order needs of each, one byte a record.
enum Record_Mark : std::uint8_t {
  Comment_Mark = 1,     // a comment line
  Phase_Mark = 2,       // the line names a phase
  Short_Mark = 4,       // numbers all, fewer than a reflection holds
  Reflection_Mark = 8,  // a reflection of indices a map holds, not 0 0 0
  Unread_Mark = 16,     // a word that is no number, a decimal comma, an index with a fraction
};

// Records per chunk when their numbers are read on the threads.
constexpr int32_t Records_Per_Chunk = 1024;

// The records of the reflection file, each cut to the line's length, as
// views of the file's text; each chunk of records is read (and its room
// taken) on the threads.
struct Reflection_Records {
  records::Records_Text text;
  std::vector<std::string_view> lines;
  std::vector<std::vector<Record_Numbers>> numbers;
  std::vector<std::uint8_t> marks;  // the Record_Marks of each record
  bool failed = false;              // a read failed after the last record
  bool too_long = false;            // the record after the last one is longer than a record may be
  std::size_t Count() const { return lines.size(); }
  std::string_view Line(std::size_t k) const { return lines[k]; }
  static bool Comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }
  const Record_Numbers& Numbers(std::size_t k) const {
    const auto size = static_cast<std::size_t>(Records_Per_Chunk);
    return numbers[k / size][k % size];
  }
};

// The reflection of a record's numbers as the columns of the control say.
Fourier_Reflection Record_Reflection(const map_files::Leading_Numbers& v) {
  const map_files::Fourier_Control& c = Run.Control;
  const auto& col = c.Form_Columns;
  using map_files::Col_A, map_files::Col_B, map_files::Col_Fcalc, map_files::Col_Fobs, map_files::Col_H,
      map_files::Col_K, map_files::Col_L, map_files::Col_Phase, map_files::Col_Sigma;
  Fourier_Reflection r;
  r.H = {Column_Index(v, col[Col_H]), Column_Index(v, col[Col_K]), Column_Index(v, col[Col_L])};
  r.Fo = Column_Value(v, col[Col_Fobs]);
  r.Fc = Column_Value(v, col[Col_Fcalc]);
  r.SFo = Column_Value(v, col[Col_Sigma]);
  r.A = Column_Value(v, col[Col_A]);
  r.B = Column_Value(v, col[Col_B]);
  float phase = Column_Value(v, col[Col_Phase]);
  if (col[Col_Fcalc] == 0) r.Fc = std::sqrt(r.A * r.A + r.B * r.B);
  if (col[Col_Phase] == 0 && (r.A != 0.0f || r.B != 0.0f)) phase = vdl::numerics::Atan2d_sp(r.B, r.A);
  if (c.Msf_Option) {
    phase = r.Fo < 0.0f ? 180.0f : 0.0f;
    r.Fo = r.Fc = std::fabs(r.Fo);
  }
  r.W = 1.0f;
  r.Phase = std::fmod(phase + 3600.0f, 360.0f);
  if (r.Phase < 0.0f) r.Phase += 360.0f;
  return r;
}

// The numbers a reflection holds at least: a line of fewer is short (a
// heading, or closing text); a column the layout names beyond a line's
// numbers reads as 0.
constexpr std::size_t Record_Values = 5;

// The start (0-based) of each word of a line, words being separated by
// the separators; up to most of them, plus one when more follow.
std::vector<std::size_t> Word_Starts(std::string_view line, std::size_t most,
                                     std::string_view separators = " \t,") {
  std::vector<std::size_t> starts;
  for (std::size_t at = line.find_first_not_of(separators);
       at != std::string_view::npos && starts.size() <= most;
       at = line.find_first_not_of(separators, std::min(line.find_first_of(separators, at), line.size())))
    starts.push_back(at);
  return starts;
}

// Reads the numbers of a record: each word of it (between blanks, tabs or
// commas) one value, read list-directed, and the indices whole numbers. A
// word that is no number, a comma between two digits (a decimal comma,
// "0,416", which would shift every later column), a "/" or more words than
// a record holds mark it unread (Unread_Mark), read naming the value at
// fault; an index with a fraction ("1.5" is no index 1) too, its column in
// fraction_field.
std::uint8_t Read_Record_Numbers(std::string_view line, Record_Numbers& out) {
  const std::size_t words = Word_Starts(line, Max_Record_Values).size();
  const std::size_t n = std::min(words, Max_Record_Values);
  std::vector<records::Target> targets;
  targets.reserve(n);
  for (std::size_t k = 0; k < n; ++k) targets.emplace_back(out.v.r[k]);
  out.read = vdl::strings::Read_Line_Values(line, targets);
  if (out.read.status != records::Ok || out.read.extra > 0 || words > n ||
      line.find('/') != std::string_view::npos || vdl::strings::Decimal_Comma(line) > 0)
    return Unread_Mark;
  out.v.n = static_cast<int32_t>(n);
  if (n < Record_Values) return Short_Mark;
  const auto& col = Run.Control.Form_Columns;
  for (const std::size_t c : {map_files::Col_H, map_files::Col_K, map_files::Col_L}) {
    if (col[c] < 1 || static_cast<std::size_t>(col[c]) > n) continue;
    const auto at = static_cast<std::size_t>(col[c] - 1);
    const float x = out.v.r[at];
    if (x != std::trunc(x) || std::fabs(x) > 2.0e9f) {
      out.fraction_field = col[c];
      return Unread_Mark;
    }
    out.v.i[at] = static_cast<int32_t>(x);
  }
  return 0;
}

// The records of the reflection file on its unit, in order, up to its end
// or a failed read, their numbers read on the threads.
Reflection_Records Read_Reflection_Records() {
  Reflection_Records r;
  r.failed = records::Read_Rest(Refl_Unit, r.text) != records::Ok;
  r.lines.reserve(static_cast<std::size_t>(std::count(r.text.text.begin(), r.text.text.end(), '\n')) + 1);
  for (std::string_view line;;) {
    const int st = records::Next_Record(r.text, line);
    if (st == records::End_Of_File) break;
    if (st != records::Ok) {
      r.failed = true;
      r.too_long = st == records::Err_Long_Record;
      break;
    }
    r.lines.push_back(line);
  }
  const auto n = static_cast<int32_t>(std::min<std::size_t>(r.Count(), INT32_MAX));
  r.numbers.resize(static_cast<std::size_t>(vdl::threads::Chunk_Count(n, Records_Per_Chunk)));
  r.marks.assign(r.Count(), 0);
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Records_Per_Chunk), [&](int32_t c) {
    const auto range = vdl::threads::Chunk_Of(c, n, Records_Per_Chunk);
    std::vector<Record_Numbers>& chunk = r.numbers[static_cast<std::size_t>(c)];
    chunk.resize(static_cast<std::size_t>(range.last - range.first));
    for (auto k = static_cast<std::size_t>(range.first); k < static_cast<std::size_t>(range.last); ++k) {
      const std::string_view line = r.Line(k);
      Record_Numbers& read = chunk[k - static_cast<std::size_t>(range.first)];
      std::uint8_t& mark = r.marks[k];
      if (Reflection_Records::Comment(line)) {
        mark = Comment_Mark;
        continue;
      }
      mark = Read_Record_Numbers(line, read);
      if (line.find("Phase") != std::string_view::npos) mark |= Phase_Mark;
      if ((mark & (Short_Mark | Unread_Mark)) != 0) continue;
      read.reflection = Record_Reflection(read.v);
      const auto& h = read.reflection.H;
      const bool zero = h[0] == 0 && h[1] == 0 && h[2] == 0;
      if (!zero && std::all_of(h.begin(), h.end(),
                               [](int32_t i) { return i >= -Max_Map_Index && i <= Max_Map_Index; }))
        mark |= Reflection_Mark;
    }
  });
  return r;
}

// Whether record k is a reflection or a line that ends the list (0 0 0).
bool Full_Record(const Reflection_Records& lines, std::size_t k) {
  return (lines.marks[k] & (Comment_Mark | Short_Mark | Unread_Mark)) == 0;
}

// Whether a reflection follows record k before the list ends (a line of
// the next phase, indices 0 0 0 or the end of the file).
bool Reflection_After(const Reflection_Records& lines, std::size_t k) {
  for (std::size_t j = k + 1; j < lines.Count(); ++j) {
    const std::uint8_t mark = lines.marks[j];
    if ((mark & Comment_Mark) != 0 || ((mark & (Short_Mark | Unread_Mark)) != 0 && (mark & Phase_Mark) == 0))
      continue;
    if ((mark & Phase_Mark) != 0 || !Full_Record(lines, j)) return false;
    const auto& h = lines.Numbers(j).reflection.H;
    return h[0] != 0 || h[1] != 0 || h[2] != 0;
  }
  return false;
}

// A line of text before the reflections (a heading): blank, numbers fewer
// than a reflection holds, or words that are not a reflection whose value
// is written wrongly (a reflection's count of words, all numbers but one:
// "abc 0 1 0.42 0.61 180").
bool Heading(const Reflection_Records& lines, std::size_t k) {
  if ((lines.marks[k] & Short_Mark) != 0) return true;
  const std::string_view line = lines.Line(k);
  const std::vector<std::size_t> words = Word_Starts(line, Max_Record_Values, " \t");
  if (words.empty()) return true;
  float first = 0.0f;
  const std::string_view word = line.substr(words[0], line.find_first_of(" \t,", words[0]) - words[0]);
  if (lines.Numbers(k).fraction_field > 0 || vdl::strings::Read_One_Value(word, records::Target(first)))
    return false;
  vdl::strings::Values_Read meant;
  return words.size() < Record_Values || !vdl::strings::Meant_As_Numbers(line, words.size(), meant);
}

// The refusal of record k, which did not read (a value that is no number,
// a decimal comma, an index with a fraction), as the lists of records name
// a record written wrongly; empty when the line is text after the list.
std::string Record_Refusal(const Reflection_Records& lines, std::size_t k) {
  const std::string file = vdl::Trimmed(Run.Control.Refl_File, vdl::Trim::Both);
  const std::string_view line = lines.Line(k);
  const Record_Numbers& read = lines.Numbers(k);
  const auto number = static_cast<int32_t>(k + 1);
  if (read.fraction_field > 0) {
    const std::size_t at = Word_Starts(line,
                                       Max_Record_Values)[static_cast<std::size_t>(read.fraction_field - 1)];
    const std::string value = vdl::strings::Word_At(line, at + 1);
    return vdl::strings::Joined_Lines(
        vdl::strings::Field_Message(file, number, line, at + 1,
                                    "field " + std::to_string(read.fraction_field) + " of the reflection, '" +
                                        value + "', is an index and not a whole number of 32 bits"));
  }
  if (const std::size_t comma = vdl::strings::Decimal_Comma(line); comma > 0)
    return vdl::strings::Joined_Lines(vdl::strings::Field_Message(
        file, number, line, comma,
        "the reflection holds a decimal comma (numbers are written with a decimal point)"));
  if (read.read.status == records::Ok && read.read.extra > 0)
    return vdl::strings::Joined_Lines(vdl::strings::Values_Message(
        file, number, line, 0, read.read, "the reflection",
        std::min(Word_Starts(line, Max_Record_Values).size(), Max_Record_Values)));
  // The list runs up to the line that ends it: the next phase or 0 0 0.
  std::size_t end = k + 1;
  while (end < lines.Count() && (lines.marks[end] & Phase_Mark) == 0 &&
         !(Full_Record(lines, end) && (lines.marks[end] & Reflection_Mark) == 0))
    ++end;
  std::vector<std::string> text(end);
  for (std::size_t j = k; j < end; ++j) text[j] = std::string(lines.Line(j));
  const auto reads = [](const std::string& l) {
    Record_Numbers r;
    return Read_Record_Numbers(l, r) == 0;
  };
  return vdl::strings::List_Line_Refusal(file, text, k, &read.read, "the reflection", reads);
}

// How the scan of the records goes on after a line that is no reflection.
enum class Scan { Next, End, Fault };

// A line that does not read as a reflection (short, unread or blank) at k:
// a heading before the reflections or text after them, at most three in
// all, or a reflection written wrongly, refused naming its file and line.
Scan Not_A_Reflection(const Reflection_Records& lines, std::size_t k, bool after_reflection,
                      int32_t& text_lines) {
  const std::string_view line = lines.Line(k);
  const bool unread = (lines.marks[k] & Unread_Mark) != 0 ||
                      line.find_first_not_of(" \t") == std::string_view::npos;
  const auto text_line = [&] {
    if (++text_lines <= 3) return Scan::Next;
    Fail_Step("In the Reflections File... (" + vdl::Trimmed(Run.Control.Refl_File, vdl::Trim::Both) +
              ", line " + std::to_string(k + 1) + ": a fourth line of text beside the reflections)");
    return Scan::Fault;
  };
  if (!after_reflection && Heading(lines, k)) return text_line();
  if (unread) {
    const std::string why = Record_Refusal(lines, k);
    if (why.empty()) return text_line();
    Fail_Lines(why);
    return Scan::Fault;
  }
  // A short line of numbers with a reflection after it is a reflection
  // written wrongly (passed over, the map would lose it).
  if (!Reflection_After(lines, k)) return text_line();
  Fail_Step("Reflection at line " + std::to_string(k + 1) + " of " +
            vdl::Trimmed(Run.Control.Refl_File, vdl::Trim::Both) + ": " +
            std::to_string(lines.Numbers(k).v.n) +
            " numbers where a reflection holds h, k, l and its values (at least " +
            std::to_string(Record_Values) + ")");
  return Scan::Fault;
}

// Whether each reflection kept stands once: given twice, its coefficient
// would count twice in the map. False, the fault said naming both lines,
// when one does not.
bool Each_Reflection_Once(const Reflection_Records& lines, const std::vector<std::size_t>& kept) {
  std::unordered_map<std::int64_t, std::size_t> first;
  first.reserve(kept.size());
  const std::int64_t span = 2 * Max_Map_Index + 1;
  for (const std::size_t k : kept) {
    const auto& h = lines.Numbers(k).reflection.H;
    const std::int64_t key = ((h[0] + Max_Map_Index) * span + h[1] + Max_Map_Index) * span + h[2] +
                             Max_Map_Index;
    const auto [at, fresh] = first.emplace(key, k);
    if (fresh) continue;
    Fail_Step(
        vdl::Trimmed(vdl::strings::Twice_Message(vdl::Trimmed(Run.Control.Refl_File, vdl::Trim::Both),
                                                 "The reflection " + std::to_string(h[0]) + " " +
                                                     std::to_string(h[1]) + " " + std::to_string(h[2]),
                                                 static_cast<int>(at->second + 1), static_cast<int>(k + 1)),
                     vdl::Trim::Leading)
            .substr(3));
    return false;
  }
  return true;
}

// Why record k, a line of numbers, is no reflection of the layout: a
// column the layout reads lies past its numbers (the field would read 0,
// every phase of a map 0 where the layout counts one column more than the
// file holds). Empty when it holds them all, or when it is the line of
// indices 0 0 0 that ends the list.
std::string Narrow_Record(const Reflection_Records& lines, std::size_t k) {
  const map_files::Fourier_Control& c = Run.Control;
  const Record_Numbers& read = lines.Numbers(k);
  const std::string fault = map_files::Reflection_Width_Fault(
      vdl::Trimmed(c.Refl_File, vdl::Trim::Both), static_cast<int32_t>(k + 1), read.v.n, c.Form_Columns);
  if (fault.empty()) return fault;
  const auto& h = read.reflection.H;
  const bool indices = std::all_of(c.Form_Columns.begin(), c.Form_Columns.begin() + map_files::Col_L + 1,
                                   [&](int32_t col) { return col <= read.v.n; });
  return indices && h[0] == 0 && h[1] == 0 && h[2] == 0 ? std::string() : fault;
}

// Reads the reflection file on its unit; false after a fault.
bool Read_Reflection_File() {
  const map_files::Fourier_Control& c = Run.Control;
  const Reflection_Records lines = Read_Reflection_Records();
  int32_t counted = 0, text_lines = 0;
  bool ok = true;
  // The records whose reflections are kept, in order.
  std::vector<std::size_t> kept;
  for (std::size_t k = 0;; ++k) {
    if (k == lines.Count()) {
      if (lines.failed) {
        Fail_Step(lines.too_long ? "In the Reflections File: " +
                                       records::Long_Line_Reason(static_cast<std::int64_t>(k) + 1)
                                 : std::string("In the Reflections File"));
        ok = false;
      }
      break;
    }
    const std::uint8_t mark = lines.marks[k];
    if ((mark & Comment_Mark) != 0) continue;
    ++counted;
    // A file of several phases gives its first: the next phase's line ends
    // the list (from the sixth line on, or once a reflection was read).
    if ((counted >= 6 || !kept.empty()) && (mark & Phase_Mark) != 0) break;
    if (!Full_Record(lines, k)) {
      const Scan s = Not_A_Reflection(lines, k, !kept.empty(), text_lines);
      if (s == Scan::Next) continue;
      ok = s != Scan::Fault;
      break;
    }
    if (const std::string narrow = Narrow_Record(lines, k); !narrow.empty()) {
      Fail_Step(narrow);
      ok = false;
      break;
    }
    if ((mark & Reflection_Mark) == 0) {
      const Fourier_Reflection& r = lines.Numbers(k).reflection;
      if (r.H[0] == 0 && r.H[1] == 0 && r.H[2] == 0) break;
      Fail_Step("Reflection " + std::to_string(r.H[0]) + " " + std::to_string(r.H[1]) + " " +
                std::to_string(r.H[2]) + " at line " + std::to_string(k + 1) + " of " +
                vdl::Trimmed(c.Refl_File, vdl::Trim::Both) + ": a map holds indices from -" +
                std::to_string(Max_Map_Index) + " to " + std::to_string(Max_Map_Index));
      ok = false;
      break;
    }
    if (static_cast<int32_t>(kept.size()) >= Max_Reflections) {
      Info_Step(
          records::Formatted_Text("(a,i6,a)", {"You have more than ", Max_Reflections, " reflections"}));
      break;
    }
    kept.push_back(k);
  }
  if (ok) ok = Each_Reflection_Once(lines, kept);
  // The reflections kept, each with its s and multiplicity, on the threads.
  auto& refl = Run.Reflections;
  refl.resize(kept.size());
  const auto n = static_cast<int32_t>(refl.size());
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Records_Per_Chunk), [&](int32_t chunk) {
    const auto range = vdl::threads::Chunk_Of(chunk, n, Records_Per_Chunk);
    for (auto k = static_cast<std::size_t>(range.first); k < static_cast<std::size_t>(range.last); ++k) {
      refl[k] = lines.Numbers(kept[k]).reflection;
      refl[k].S = vdl::reflections::Get_Hkl_S(refl[k].H, c.Cell);
      refl[k].Mult = vdl::reflections::Get_Hkl_Multiplicity(refl[k].H, c.SpG, false);
    }
  });
  records::Close(Refl_Unit);
  return ok;
}

// The machine's memory in bytes (the largest value when it cannot be told).
int64_t Memory_Bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(pages) * static_cast<int64_t>(size);
}

// The index ranges, the limits of sin(theta)/lambda and the grid.
void Set_Ranges_And_Grid() {
  map_files::Fourier_Control& c = Run.Control;
  const auto& refl = Run.Reflections;
  Run.Hkl_Min.fill(std::numeric_limits<int32_t>::max());
  Run.Hkl_Max.fill(std::numeric_limits<int32_t>::min());
  float s_lo = std::numeric_limits<float>::max(), s_hi = -std::numeric_limits<float>::max();
  for (const Fourier_Reflection& r : refl) {
    for (std::size_t i = 0; i < 3; ++i) {
      Run.Hkl_Min[i] = std::min(Run.Hkl_Min[i], r.H[i]);
      Run.Hkl_Max[i] = std::max(Run.Hkl_Max[i], r.H[i]);
    }
    s_lo = std::min(s_lo, r.S);
    s_hi = std::max(s_hi, r.S);
  }
  if (c.Has_Refl == 0) {
    c.S_Min = s_lo;
    c.S_Max = s_hi;
  } else {
    c.S_Min = std::max(c.S_Min, s_lo);
    c.S_Max = c.S_Max == 0.0f ? s_hi : std::min(c.S_Max, s_hi);
  }
  std::array<int64_t, 3> hmax{};
  std::array<int64_t, 3> automatic{};
  for (std::size_t i = 0; i < 3; ++i) {
    hmax[i] = refl.empty() ? 0 : std::max<int64_t>(std::llabs(Run.Hkl_Min[i]), Run.Hkl_Max[i]);
    automatic[i] = Automatic_Division(c.Cell.Cell_Lengths[i], hmax[i]);
  }
  std::array<int64_t, 3> dims = automatic;
  if (c.Has_Grid != 0) {
    bool coarse = false;
    for (std::size_t i = 0; i < 3 && !coarse; ++i) coarse = 2 * hmax[i] >= c.Grid_Dims[i];
    if (coarse) {
      Info_Step("Modifying your Grid dimensions: Grid > 2 H max");
    } else {
      for (std::size_t i = 0; i < 3; ++i) {
        int64_t n = 8;
        while (n < c.Grid_Dims[i] && n <= Max_Grid_Dimension) n *= 2;
        dims[i] = n > Max_Grid_Dimension ? c.Grid_Dims[i] : n;
      }
    }
  }
  // Each division a power of two that the transform takes, and the whole
  // grid small enough to be had.
  bool fits = true;
  int64_t points = 1;
  for (const int64_t n : dims) {
    fits = fits && n >= 8 && n <= Max_Grid_Dimension && (n & (n - 1)) == 0;
    if (fits) points *= n;
  }
  if (!fits || points > map_files::Max_Grid_Points) {
    Fail_Step(records::Formatted_Text(
        "(a,3(1x,i0),a,i0,a,i0,a)",
        {"The grid", static_cast<int32_t>(std::min<int64_t>(dims[0], INT32_MAX)),
         static_cast<int32_t>(std::min<int64_t>(dims[1], INT32_MAX)),
         static_cast<int32_t>(std::min<int64_t>(dims[2], INT32_MAX)),
         " cannot be used: each division a power of two from 8 to ", Max_Grid_Dimension, ", at most ",
         static_cast<int32_t>(map_files::Max_Grid_Points), " points"}));
    return;
  }
  if (points * Bytes_Per_Grid_Point > Memory_Bytes()) {
    Fail_Step(records::Formatted_Text(
        "(a,3(1x,i0),a)", {"The grid", static_cast<int32_t>(dims[0]), static_cast<int32_t>(dims[1]),
                           static_cast<int32_t>(dims[2]), " needs more memory than the machine has"}));
    return;
  }
  for (std::size_t i = 0; i < 3; ++i) c.Grid_Dims[i] = static_cast<int32_t>(dims[i]);
  // A large map is made as asked, its size said before it is written.
  const int64_t bytes = Bytes_Per_Map_File_Point + (c.Write_Binary == 1 ? Bytes_Per_Binary_Map_Point : 0);
  const int64_t megabytes = points * bytes / (1024 * 1024);
  if (megabytes >= Large_Map_Megabytes)
    Say_Step(records::Formatted_Text(
        "(a,3(1x,i0),a,i0,a,i0,a)",
        {"The grid", static_cast<int32_t>(dims[0]), static_cast<int32_t>(dims[1]),
         static_cast<int32_t>(dims[2]), " holds ", static_cast<int32_t>(points),
         " points: the map files take about ", static_cast<int32_t>(megabytes), " MB"}));
}

// The distances listed between atoms and peaks end at the cell's longest
// diagonal: every pair has an image within it, and longer distances only
// repeat them through more cells (a run of "List dist 0.6 999" never ends).
void Bound_Listed_Distances() {
  map_files::Fourier_Control& c = Run.Control;
  if ((c.List_Mode & 2) == 0) return;
  double longest = 0.0;
  for (const double sb : {-1.0, 1.0})
    for (const double sc : {-1.0, 1.0}) {
      double sum = 0.0;
      for (std::size_t k = 0; k < 3; ++k) {
        const double x = static_cast<double>(c.Cell.Cr_Orth_cel[k][0]) + sb * c.Cell.Cr_Orth_cel[k][1] +
                         sc * c.Cell.Cr_Orth_cel[k][2];
        sum += x * x;
      }
      longest = std::max(longest, std::sqrt(sum));
    }
  const auto bound = static_cast<float>(std::ceil(longest * 100.0) / 100.0);
  if (!(c.Dist_Max > bound) && !(c.Angle_Dist_Max > bound)) return;
  c.Dist_Max = std::min(c.Dist_Max, bound);
  c.Angle_Dist_Max = std::min(c.Angle_Dist_Max, bound);
  c.Dist_Min = std::min(c.Dist_Min, c.Dist_Max);
  Say_Step("Distances are listed up to " +
           vdl::Trimmed(records::Formatted_Text("(f12.2)", {bound}), vdl::Trim::Both) +
           " angstroms, the cell's longest diagonal (" + vdl::Trimmed(c.Input_File, vdl::Trim::Both) +
           ", line " + std::to_string(c.List_Dist_Line) + ": List dist)");
}

}  // namespace

int64_t Automatic_Division(float length, int64_t hmax) {
  const double e4 = std::floor(4.0 * static_cast<double>(length) + 0.5);
  int64_t e = e4 > 4.0e18 ? INT64_MAX / 4 : e4 < 0.0 ? 0 : static_cast<int64_t>(e4);
  if (e <= 2 * hmax) e = 2 * hmax + 1;
  if (e > Max_Grid_Dimension) return e;
  int64_t n = 8;
  while (n < e) n *= 2;
  return n;
}

void Read_Map_Input() {
  Run.Read_Error = false;
  map_files::Fourier_Control& c = Run.Control;
  if (c.Has_Cell == 0) return Fail_Step("You must provide cell parameters");
  if (c.Has_SpGr == 0) return Fail_Step("You must provide the symbol of the Space Group");
  Bound_Listed_Distances();
  if ((c.File_Mode & 2) != 0 && !Read_Atom_File()) return;
  for (std::size_t k = 0; k < vdl::atoms::Atoms_In_Use(c.Atoms); ++k) {
    vdl::atoms::Atom& a = c.Atoms.Atoms[k];
    a.Multiplicity = vdl::symmetry::Get_Site_Multiplicity(a.Coords, c.SpG);
    a.Occ = vdl::symmetry::Get_Site_Occupancy(a.Coords, c.SpG);
  }
  if (c.Has_Four == 0) return Fail_Step("You need give the type of Fourier synthesis");
  if (c.MEM_Option) return;
  if ((c.File_Mode & 1) == 0) return Fail_Step("You must provide a Reflections File");
  Run.Reflections.clear();
  if (c.Has_Form == 0) c.Form_Columns = map_files::Unformed_Columns;
  using map_files::Col_H, map_files::Col_K, map_files::Col_L;
  if (c.Form_Columns[Col_H] == 0 || c.Form_Columns[Col_K] == 0 || c.Form_Columns[Col_L] == 0) {
    records::Close(Refl_Unit);
    return Fail_Step("No defined HKL-index");
  }
  const bool read = Read_Reflection_File();
  // A file of no reflection gives no map: refused, not an empty map.
  if (read && Run.Reflections.empty())
    return Fail_Step("The reflection file " + vdl::Trimmed(c.Refl_File, vdl::Trim::Both) +
                     " holds no reflection: there is no map to make");
  Set_Ranges_And_Grid();
  if (!read) Run.Read_Error = true;
}

}  // namespace maps::calculator
