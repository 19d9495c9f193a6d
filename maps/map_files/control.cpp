// The control file's readers and writer.
#include "maps/map_files/control.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace maps::map_files {

namespace {

namespace str = vdl::strings;

constexpr std::string_view Default_Title = " !****  Fourier Maps Calculations Program ****!";

// Cuts or fills with blanks to four characters, so a short word must be compared with its blanks:
// "bin" gives "bin ".
std::string First4(std::string_view text) { return vdl::Padded(text, 4); }

// The directives of the control file, each known by its first four letters
// in any case.
constexpr std::string_view Directive_Words[] = {"TITLE",  "CELL", "F000", "SPGR", "ATOM", "FOURIER", "TRAN",
                                                "REFLEC", "GRID", "FORM", "FILE", "SCAN", "LIST",    "END"};

// Cuts the first word off text and returns it.
std::string Take_Word(std::string& text) {
  std::string word;
  str::Cut_First_Word(text, nullptr, &word);
  return word;
}

// One directive line: as typed (shifted left) and in lower case, with the
// texts after its first and second words.
struct Directive {
  std::string typed, low;
  std::string key, key2;
  std::string rest_typed, rest_low;    // after the first word
  std::string after_typed, after_low;  // after the second word
};

// The typed and the lower-case texts are cut word by word alike, so a position found in one holds
// in the other; Four relies on this. "File bin Map1" gives key "file", key2 "bin ", rest_typed
// "bin Map1" and after_typed "Map1".
Directive Split_Directive(std::string_view line) {
  Directive d;
  d.typed = vdl::Trimmed(line, vdl::Trim::Both);
  d.low = str::Lower_Copy(d.typed);
  d.key = First4(d.low);
  d.rest_typed = d.typed;
  d.rest_low = d.low;
  Take_Word(d.rest_typed);
  Take_Word(d.rest_low);
  d.key2 = First4(d.rest_low);
  d.after_typed = d.rest_typed;
  d.after_low = d.rest_low;
  Take_Word(d.after_typed);
  Take_Word(d.after_low);
  return d;
}

// A name with a folder part: outputs named in a control file stay in the
// working folder.
bool Has_Folder_Part(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
         name.find("..") != std::string_view::npos;
}

bool Has_Dot(std::string_view name) { return name.find('.') != std::string_view::npos; }

// The matching column field of a form word, by its first two characters.
int Form_Field(std::string_view word) {
  static constexpr std::array<std::string_view, 9> Keys = {"h ", "k ", "l ", "fo", "fc",
                                                           "si", "ph", "a ", "b "};
  // The index returned is also the index in Form_Columns. "phase" gives "ph" and 6, "h" is filled
  // to "h " and gives 0, while "hk" matches nothing and gives -1.
  const std::string two = vdl::Padded(word, 2);
  for (std::size_t k = 0; k < Keys.size(); ++k)
    if (two == Keys[k]) return static_cast<int>(k);
  return -1;
}

bool Open_Old(int unit, std::string_view name) {
  if (records::Is_Connected(unit)) records::Close(unit);
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  o.position = records::Open_Position::Rewind;
  return records::Open(unit, name, o) == records::Ok;
}

// The text of a directive whose values (values, as typed) end before the
// one at index count, that value named (names, or its number past them): a
// "!" glued to a value begins the comment there and takes the values after
// it.
std::string Short_Of(std::string_view text, std::string_view values, int32_t count,
                     std::initializer_list<std::string_view> names = {}) {
  const auto k = static_cast<std::size_t>(std::max(count, 0));
  const std::string_view name = k < names.size() ? names.begin()[k] : std::string_view();
  return std::string(text) + ": " + str::Missing_Value(values, k, name, "!");
}

// Where the first word of a line holds a byte that is no printable ASCII
// after its first letter (a keyword glued to a no-break space); npos when
// it holds none.
std::size_t Glued_At(std::string_view word) {
  // The bytes of a no-break space in UTF-8 are 0xC2 0xA0, both above 0x7F: glued after "Cell", the
  // first stands at index 4, which is returned.
  for (std::size_t k = 1; k < word.size(); ++k)
    if (const auto u = static_cast<unsigned char>(word[k]); u < 0x20 || u >= 0x7F) return k;
  return std::string_view::npos;
}

// How a reading goes on after a directive.
enum class Step { Next, Stop, Fault };

// The reading shared by both readers. A calculator fault writes its message
// on the listing; a viewer fault that stops the reading leaves message as
// it is.
struct Reader {
  // The control is filled in place while the lines are read, so after a fault it still holds what
  // the lines before it set.
  Fourier_Control& c;
  int unit;
  bool viewer;
  const Control_Units* units;  // calculator only
  std::string message;
  int32_t atoms = 0;
  int32_t line_number = 0;  // of the last line read
  // The directives that set one thing read so far, each with its line.
  std::vector<std::pair<std::string, int32_t>> given = {};
  bool named = false;  // the message names the file and the line itself

  Step Fail(std::string_view text) {
    message = std::string(text);
    return Step::Fault;
  }
  // A file name as the binary map keeps it, in File_Name_Length
  // characters: a longer one is refused, never cut into another name.
  bool Name_Fits(const std::string& name) {
    if (name.size() <= File_Name_Length) return true;
    Fail("The file name holds " + std::to_string(name.size()) + " characters, more than the " +
         std::to_string(File_Name_Length) + " a file name may hold");
    return false;
  }
  // A fault of the calculator that the viewer passes over.
  Step Strict(std::string_view text) { return viewer ? Step::Next : Fail(text); }
  // A fault that stops both. The viewer names the line too: a file read
  // only in part is never shown as loaded.
  Step Stop_Both(std::string_view text) {
    return viewer ? Fail("line " + std::to_string(line_number) + ": " + std::string(text)) : Fail(text);
  }
  // A value of a directive that is no number (a word, "?", nan, a number
  // beyond the reals) stops both, named.
  Step Not_A_Number(const Leading_Numbers& v) { return Stop_Both("'" + v.bad + "' is not a number"); }
  // A value of a whole-number field (a count, a division of the grid) with
  // a fraction or beyond 32 bits: "5.9" is no 5 peaks.
  Step Not_Whole(std::string_view key, std::string_view what, std::string_view text, int32_t k) {
    return Stop_Both(std::string(key) + ": " + std::string(what) + ", '" + str::Failed_Word(text, k) +
                     "', is not a whole number");
  }
  // A directive that sets one thing (key, as the message names it) stands
  // once: given twice, the second would replace the first without a word.
  Step Once(const std::string& key) {
    for (const auto& [k, line] : given)
      if (k == key) {
        // The calculator names the file and both lines, the viewer (whose
        // caller names the file) the lines.
        const std::string file = vdl::Trimmed(c.Input_File, vdl::Trim::Both);
        const std::string said = vdl::Trimmed(str::Twice_Message(file.empty() ? "the control file" : file,
                                                                 key, line, line_number),
                                              vdl::Trim::Leading)
                                     .substr(3);
        if (viewer) {
          const std::string where = ", line " + std::to_string(line_number) + ": ";
          return Stop_Both(said.substr(said.find(where) + where.size()));
        }
        // Read_Control_File then adds no file and line of its own to the message.
        named = true;
        return Fail(said);
      }
    given.emplace_back(key, line_number);
    return Step::Next;
  }

  // Six numbers are needed. Another count stops the calculator, while the viewer goes on with the
  // cell as it was. The viewer stores lengths and angles as read; the calculator lets
  // Set_Crystal_Cell fill the cell and reports the offending value if that fails.
  Step Cell(const Directive& d) {
    if (const Step s = Once("Cell"); s != Step::Next) return s;
    const Leading_Numbers v = Read_Numbers(d.rest_low);
    if (!v.bad.empty()) return Not_A_Number(v);
    if (v.n != 6)
      return Strict(v.n > 6 ? "Cell Parameters in Input File"
                            : Short_Of("Cell Parameters in Input File", d.rest_typed, v.n,
                                       {"a", "b", "c", "alpha", "beta", "gamma"}));
    const vdl::cell::Vec3R lengths{v.r[0], v.r[1], v.r[2]}, angles{v.r[3], v.r[4], v.r[5]};
    c.Has_Cell = 1;
    if (viewer) {
      c.Cell.Cell_Lengths = lengths;
      c.Cell.Cell_Angles = angles;
      return Step::Next;
    }
    // Err_Cell is shared state of the library; cleared here, it tells after the call of this cell
    // and not of an earlier one.
    vdl::cell::Init_Err_Cell();
    vdl::cell::Set_Crystal_Cell(lengths, angles, c.Cell);
    if (!vdl::cell::Err_Cell) return Step::Next;
    // The value no cell holds, named as written.
    const int bad = vdl::cell::Bad_Cell_Value(lengths, angles);
    // A negative index means that no single value can be named, so the library's message stands
    // alone.
    return Fail(vdl::cell::Err_Cell_Mess +
                (bad < 0 ? std::string()
                         : ": " + vdl::cell::Bad_Cell_Value_Text(bad, str::Failed_Word(d.rest_low, bad))));
  }

  Step F000(const Directive& d) {
    if (const Step s = Once("F000"); s != Step::Next) return s;
    const Leading_Numbers v = Read_Numbers(d.rest_low);
    if (!v.bad.empty()) return Not_A_Number(v);
    if (v.n > 2) return Strict("F000 Parameters in Input File");
    // "F000 120.0 0.5" sets F000 to 120 and the scale to 0.5. One value leaves the scale as it is,
    // and the word alone sets F000 to 0.
    c.F000 = v.n >= 1 ? v.r[0] : 0.0f;
    if (v.n == 2) c.Scale = v.r[1];
    return Step::Next;
  }

  Step Spgr(const Directive& d) {
    if (const Step s = Once("Spgr"); s != Step::Next) return s;
    // The whole symbol: a cut one names another group, or none. The
    // viewer keeps it as typed, as it keeps the labels.
    c.SpG_Symbol = viewer ? d.rest_typed : d.rest_low;
    c.Has_SpGr = 1;
    if (viewer) return Step::Next;
    vdl::symmetry::Init_Err_Symmetry();
    vdl::symmetry::Set_SpaceGroup(c.SpG_Symbol, c.SpG);
    if (!vdl::symmetry::Err_Symmetry) return Step::Next;
    const std::string why(vdl::Used(vdl::symmetry::Err_Symmetry_Mess));
    return Fail("The space group " + std::string(vdl::Used(d.rest_typed)) + " cannot be built" +
                (why.empty() ? std::string(": no such symbol") : ": " + why));
  }

  Step Atom(const Directive& d) {
    // The viewer keeps the labels as typed: the file it writes back is the
    // one it read.
    std::string rest = d.rest_typed;
    // The label as stored, cut to 4 characters, must not read as a number.
    const std::string word = Take_Word(rest);
    if (const std::string glued = Label_Glued(word); !glued.empty()) return Stop_Both(glued);
    // Cutting can turn a label into a number, so the test is made on the cut text: "1234A" would
    // be stored as "1234" and is refused.
    const std::string label = vdl::Fit(word, 4);
    if (label.empty() || Is_Number(label)) return Stop_Both("Name of the atom not found");
    // An atom given twice would count its density twice.
    {
      // The key is the label whole and as typed, so "Fe10A" and "Fe10B" count as two atoms though
      // both are stored as "Fe10".
      std::string typed = d.rest_typed;
      if (const Step s = Once("Atom " + Take_Word(typed)); s != Step::Next) return s;
    }
    const Leading_Numbers v = Read_Numbers(rest);
    if (!v.bad.empty()) return Not_A_Number(v);
    if (v.n < 3) return Stop_Both(Short_Of("Coordinates of the atom are wrong", rest, v.n, {"x", "y", "z"}));
    c.Has_Atoms = 1;
    // An atom past the limit is dropped and the reading goes on, with a note on the listing from
    // the calculator. Both readers make Max_Atoms places beforehand, so this test also keeps the
    // index below inside the list.
    if (atoms >= Max_Atoms) {
      if (!viewer)
        vdl::messages::Info_Message_Con("You have exceeded the maximum number of atoms, skipping...",
                                        units->Listing);
      return Step::Next;
    }
    vdl::atoms::Atom& a = c.Atoms.Atoms[static_cast<std::size_t>(atoms)];
    vdl::atoms::Init_Atom(a);
    a.Label = label;
    vdl::scattering_tables::Get_Chem_Symbol(a.Label, a.Chem_Symbol);
    a.Coords = {v.r[0], v.r[1], v.r[2]};
    a.Active = true;
    // Without a fourth value the occupancy is that of Init_Atom; in the calculator
    // Set_Site_Multiplicities later replaces one that is practically zero.
    if (v.n == 4) a.Occ = v.r[3];
    ++atoms;
    c.Atoms.N_Atoms = atoms;
    return Step::Next;
  }

  Step Four(const Directive& d) {
    if (const Step s = Once("Fourier"); s != Step::Next) return s;
    const std::string& k2 = d.key2;
    if (k2 == "fobs") {
      c.Fourier_Type = Fourier_Fobs;
      c.Has_Four = 1;
      if (viewer) return Step::Next;
      const std::string& low = d.rest_low;
      // Each option is searched as a piece of text in the rest of the line, so the order of the
      // words does not matter.
      c.Msf_Option = low.find("msf") != std::string::npos;
      c.SF_List_Option = low.find("sflist") != std::string::npos;
      const std::size_t mem = low.find("mem");
      c.MEM_Option = mem != std::string::npos;
      if (c.MEM_Option) {
        // The position found in the lower-case text cuts the typed one, which keeps the case of
        // the file name: in "fobs mem Dens.den" mem is at 5, the cut starts at 8 and the name is
        // "Dens.den".
        std::string after = d.rest_typed.substr(mem + 3);
        const std::string named_file = Take_Word(after);
        if (!Name_Fits(named_file)) return Step::Fault;
        c.MEM_File = vdl::strings::Beside_Job(c.Job_Folder, named_file);
        if (c.MEM_File.empty() || !records::File_Exists(c.MEM_File))
          return Fail("File with Maximum Entropy Density doesn't exist!");
      }
      return Step::Next;
    }
    // Zero stands for no match, as the types begin at 1. The stored type changes after a match
    // alone, so a viewer that passes over a wrong word keeps the type it had.
    int32_t type = 0;
    if (k2 == "fcal") type = Fourier_Fcalc;
    if (k2 == "diff") type = Fourier_Difference;
    if (k2 == "aabb" || k2 == "user") type = Fourier_AB;
    if (k2 == "patt") {
      const std::string k3 = First4(d.after_low);
      if (k3 == "fosq") type = Patterson_Fobs;
      if (k3 == "fcsq") type = Patterson_Fcalc;
      if (type == 0) return Strict("Patterson type wrong");
    }
    if (type == 0) return Strict("Fourier Synthesis Type Wrong");
    c.Fourier_Type = type;
    c.Has_Four = 1;
    return Step::Next;
  }

  // Reads one row from the next line of the unit, past Run, so it must count that line itself.
  // Blank and comment lines are not skipped here: they give no numbers and stop the reading, as
  // does the end of the file.
  Step Matrix_Row(int row) {
    std::string line;
    const int st = records::Read_Record(unit, line);
    ++line_number;
    if (st != records::Ok) return Stop_Both("Reading the Matrix...");
    const Leading_Numbers v = Read_Numbers(vdl::Trimmed(line, vdl::Trim::Leading));
    if (!v.bad.empty()) return Not_A_Number(v);
    if (v.n > 3) return Stop_Both("Invalid format for transformation U matrix");
    if (v.n < 3) return Stop_Both(Short_Of("Invalid format for transformation U matrix", line, v.n));
    for (std::size_t j = 0; j < 3; ++j) c.Transform_Matrix[static_cast<std::size_t>(row)][j] = v.r[j];
    return Step::Next;
  }

  Step Tran(const Directive& d) {
    if (const Step s = Once("Tran"); s != Step::Next) return s;
    c.Has_Tran = 1;
    if (d.key2 != "matr") return Step::Next;
    const Leading_Numbers v = Read_Numbers(d.after_low);
    if (!v.bad.empty()) return Not_A_Number(v);
    int first_row = 0;
    // Nine values are the whole matrix, row after row: k = 5 goes to row 1, column 2.
    if (v.n == 9) {
      for (std::size_t k = 0; k < 9; ++k) c.Transform_Matrix[k / 3][k % 3] = v.r[k];
      return Step::Next;
    }
    // Three values are the first row, and two lines follow; with no values, three lines follow.
    if (v.n == 3) {
      for (std::size_t j = 0; j < 3; ++j) c.Transform_Matrix[0][j] = v.r[j];
      first_row = 1;
    } else if (v.n != 0) {
      return Stop_Both(v.n > 9 ? "In U transformation matrix"
                               : Short_Of("In U transformation matrix", d.after_typed, v.n));
    }
    for (int row = first_row; row < 3; ++row)
      if (const Step s = Matrix_Row(row); s != Step::Next) return s;
    return Step::Next;
  }

  // Several Reflec lines may stand in one file as long as they set different limits. Srange marks
  // both Smin and Smax as given, so a Smin line after it is refused.
  Step Refl(const Directive& d) {
    const Leading_Numbers v = Read_Numbers(d.after_low);
    if (!v.bad.empty()) return Not_A_Number(v);
    const std::string& k2 = d.key2;
    // Srange gives both limits, Smin and Smax one each.
    for (const std::string_view limit : {"smin", "smax", "sigm"})
      if (k2 == limit || (k2 == "sran" && limit != "sigm"))
        if (const Step s = Once("Refl " + std::string(limit)); s != Step::Next) return s;
    if (k2 == "sran") {
      if (v.n != 2)
        return Stop_Both(v.n > 2 ? "You must write the values for (Smax-Smin) range"
                                 : Short_Of("You must write the values for (Smax-Smin) range", d.after_typed,
                                            v.n, {"smin", "smax"}));
      // The two limits may come in either order: "0.6 0.0" gives S_Min 0 and S_Max 0.6.
      c.S_Min = std::min(v.r[0], v.r[1]);
      c.S_Max = std::max(v.r[0], v.r[1]);
    } else if (k2 == "smax" || k2 == "smin" || k2 == "sigm") {
      if (v.n != 1) {
        const std::string text = k2 == "smax"   ? "Write the value for Smax"
                                 : k2 == "smin" ? "Write the value for Smin"
                                                : "Write the value for Sigma";
        return Stop_Both(v.n > 1 ? text : Short_Of(text, d.after_typed, v.n));
      }
      (k2 == "smax" ? c.S_Max : k2 == "smin" ? c.S_Min : c.Sigma_Cut) = v.r[0];
    } else if (!viewer) {
      return Fail("In reflections limits");
    }
    c.Has_Refl = 1;
    return Step::Next;
  }

  Step Grid(const Directive& d) {
    if (const Step s = Once("Grid"); s != Step::Next) return s;
    const Leading_Numbers v = Read_Numbers(d.rest_low);
    if (!v.bad.empty()) return Not_A_Number(v);
    if (v.n != 3)
      return Stop_Both(v.n > 3 ? "In Grid values"
                               : Short_Of("In Grid values", d.rest_typed, v.n, {"nx", "ny", "nz"}));
    // The divisions are tested as the reals that were read, so 40.5 is refused and not cut to 40.
    for (int32_t k = 0; k < 3; ++k)
      if (!str::Whole_Number(v.r[static_cast<std::size_t>(k)], v.i[static_cast<std::size_t>(k)]))
        return Not_Whole("Grid", "division " + std::to_string(k + 1), d.rest_low, k);
    c.Grid_Dims = {v.i[0], v.i[1], v.i[2]};
    c.Has_Grid = 1;
    return Step::Next;
  }

  Step Form(const Directive& d) {
    if (const Step s = Once("Form"); s != Step::Next) return s;
    std::array<std::string, 15> words;
    int32_t n = 0;
    str::Split_Words(d.rest_low, words, n, 5);
    if (n <= 0) return Stop_Both("You are using an incorrect format for reading data...");
    c.Form_Columns.fill(0);
    for (int32_t w = 0; w < n; ++w) {
      const int f = Form_Field(words[static_cast<std::size_t>(w)]);
      if (f < 0) {
        if (viewer) continue;
        return Fail("In the format instructions");
      }
      // Columns count from 1, and 0 means no column. A word the viewer passes over still takes its
      // place: in "h k l x fo" the field fo is column 5.
      c.Form_Columns[static_cast<std::size_t>(f)] = w + 1;
    }
    c.Has_Form = 1;
    return Step::Next;
  }

  Step File(const Directive& d) {
    std::string after = d.after_typed;
    const std::string name = Take_Word(after);
    if (!Name_Fits(name)) return Step::Fault;
    const std::string& k2 = d.key2;
    if (k2 == "bin " || k2 == "fou " || k2 == "atom")
      if (const Step s = Once("File " + vdl::Trimmed(k2, vdl::Trim::Trailing)); s != Step::Next) return s;
    if (k2 == "bin ") {
      // Asking for the binary map and naming it are separate: without a name Bin_File stays as it
      // is.
      c.Write_Binary = 1;
      if (name.empty()) return Step::Next;
      if (Has_Folder_Part(name)) {
        if (viewer) return Step::Next;
        return Fail("The binary map is written in the working folder, without a folder in its name: " + name);
      }
      // A name without a dot gets the ending: "map" becomes "map.bin", while "map.v2" stays.
      c.Bin_File = c.Job_Folder + (Has_Dot(name) ? name : name + ".bin");
      return Step::Next;
    }
    if (k2 == "fou " || k2 == "atom") {
      const bool refl = k2 == "fou ";
      // The calculator refuses an atoms file once Has_Atoms is set, as an earlier Atom line does.
      if (!refl && c.Has_Atoms != 0 && !viewer) return Fail("Atom command incompatible with atoms file");
      std::string& field = refl ? c.Refl_File : c.Atom_File;
      // Without a name the reflection file is the default one.
      if (!name.empty()) field = viewer ? name : vdl::strings::Beside_Job(c.Job_Folder, name);
      // The value 1 marks a reflection file and 2 an atoms file; 3 means both.
      c.File_Mode |= refl ? 1 : 2;
      if (viewer) return Step::Next;
      // units is null for the viewer, which has left above, so it must not be used earlier in this
      // method. On success the file stays open on its unit, placed at its start.
      const int u = refl ? units->Reflections : units->Atoms;
      if (field.empty() || !records::File_Exists(field) || !Open_Old(u, field))
        return Fail((refl ? "Opening the HKL - F's Data File: " : "Opening the ATM Data File: ") + field);
      return Step::Next;
    }
    return Strict("In File command...");
  }

  Step Scan(const Directive& d) {
    if (const Step s = Once("Scan"); s != Step::Next) return s;
    const Leading_Numbers v = Read_Numbers(d.rest_low);
    if (!v.bad.empty()) return Not_A_Number(v);
    if (v.n != 1)
      return Stop_Both(v.n > 1 ? "You need indicate the number of peaks to found..."
                               : Short_Of("You need indicate the number of peaks to found...", d.rest_typed,
                                          v.n, {"number of peaks"}));
    if (!str::Whole_Number(v.r[0], v.i[0])) return Not_Whole("Scan", "the number of peaks", d.rest_low, 0);
    c.N_Peaks = v.i[0];
    c.Scan_Peaks = 1;
    return Step::Next;
  }

  Step List(const Directive& d) {
    if (d.key2 == "atom" || d.key2 == "dist")
      if (const Step s = Once("List " + d.key2); s != Step::Next) return s;
    if (d.key2 == "atom") {
      // List_Mode is a sum of bits, 1 for the atoms and 2 for the distances, so both lines
      // together give 3.
      c.List_Mode |= 1;
      return Step::Next;
    }
    if (d.key2 != "dist") return Strict("In List command...");
    const Leading_Numbers v = Read_Numbers(d.after_low);
    if (!v.bad.empty()) return Not_A_Number(v);
    // No values are accepted too and leave the distances as they are; one alone is half a range
    // and stops both readers.
    if (v.n == 1) return Stop_Both(Short_Of("In List Dist values", d.after_typed, v.n, {"dmin", "dmax"}));
    if (viewer && v.n > 3) return Stop_Both("In List Dist values");
    c.List_Mode |= 2;
    c.List_Dist_Line = line_number;
    if (v.n >= 2) {
      c.Dist_Min = std::min(v.r[0], v.r[1]);
      c.Dist_Max = std::max(v.r[0], v.r[1]);
      if (v.n == 3) c.Angle_Dist_Max = v.r[2];
      // With two values the viewer takes the upper distance as the third, so "0.5 3.0" gives 0.5,
      // 3.0 and 3.0; the calculator leaves the third as it was.
      if (viewer && v.n == 2) c.Angle_Dist_Max = c.Dist_Max;
    }
    return Step::Next;
  }

  Step Title(const Directive& d) {
    if (const Step s = Once("Title"); s != Step::Next) return s;
    // The calculator keeps the title in lower case, the viewer as typed. An empty one becomes the
    // default, and a long one is cut to Title_Length characters.
    const std::string& rest = viewer ? d.rest_typed : d.rest_low;
    c.Title = rest.empty() ? std::string(Default_Title) : vdl::Fit(rest, Title_Length);
    c.Has_Title = 1;
    return Step::Next;
  }

  Step Line(const Directive& d) {
    const std::string& k = d.key;
    const std::span<const std::string_view> words = Control_Directives();
    // A directive glued to a character where a blank must stand (a
    // no-break space, which shows as one) would take its values for other
    // ones, or none: refused naming the character.
    const std::string word = d.typed.substr(0, d.typed.find_first_of(" \t"));
    if (const std::size_t at = Glued_At(word); at != std::string::npos)
      return Stop_Both("Unknown command name: " + str::Upper_Copy(word.substr(0, at)) + " followed by " +
                       str::Character_Name(word, at) + ", where a blank must stand");
    // The table and the tests below must be kept alike. A word in the table without a test of its
    // own would reach the last line and end the reading as End does, and a test without a table
    // entry would not be reached. Four letters decide, so "fourth" passes for Fourier.
    if (std::none_of(words.begin(), words.end(),
                     [&](std::string_view w) { return First4(str::Lower_Copy(w)) == k; }))
      return Strict("Unknown command name: " + k);
    if (k == "titl") return Title(d);
    if (k == "cell") return Cell(d);
    if (k == "f000") return F000(d);
    if (k == "spgr") return Spgr(d);
    if (k == "atom") return Atom(d);
    if (k == "four") return Four(d);
    if (k == "tran") return Tran(d);
    if (k == "refl") return Refl(d);
    if (k == "grid") return Grid(d);
    if (k == "form") return Form(d);
    if (k == "file") return File(d);
    if (k == "scan") return Scan(d);
    if (k == "list") return List(d);
    return Step::Stop;  // end
  }

  // Reads a line, splits it and hands it to Line until the answer is Stop or Fault. The end of the
  // file ends the reading as well as End does, so an End line may be missing.
  bool Run() {
    for (;;) {
      std::string line;
      // Counted before the read, so a failure of the read itself is reported at its own line.
      ++line_number;
      const int st = records::Read_Record(unit, line);
      if (st == records::End_Of_File) return true;
      if (st != records::Ok) {
        message = st == records::Err_Long_Record
                      ? "Reading instructions on Input File: the line is longer than " +
                            std::to_string(records::Max_Record_Length) +
                            " characters, the most a line may hold"
                      : std::string("Reading instructions on Input File");
        return false;
      }
      // The line whole, however long; tabs separate words as blanks do.
      line = vdl::Trimmed(str::Free_Format_Line(line), vdl::Trim::Leading);
      if (line.empty() || line[0] == '!') continue;
      const Step s = Line(Split_Directive(line));
      if (s == Step::Stop) return true;
      if (s == Step::Fault) return false;
    }
  }
};

// The site multiplicity of every atom, and the occupancy of the site for an
// atom given none.
void Set_Site_Multiplicities(Fourier_Control& c) {
  const vdl::symmetry::Space_Group& g = c.SpG;
  // Without a general multiplicity there is nothing to divide by, so the occupancies stay as read.
  if (g.General_Multiplicity <= 0) return;
  for (std::size_t k = 0; k < vdl::atoms::Atoms_In_Use(c.Atoms); ++k) {
    vdl::atoms::Atom& a = c.Atoms.Atoms[k];
    a.Multiplicity = vdl::symmetry::Get_Site_Multiplicity(a.Coords, g);
    // A site of multiplicity 4 in a group of general multiplicity 8 gets the occupancy 4 / 8 =
    // 0.5. An occupancy given in the file as 0 is treated as one not given.
    if (a.Occ <= 1.0e-7f)
      a.Occ = static_cast<float>(a.Multiplicity) / static_cast<float>(g.General_Multiplicity);
  }
}

// The reverse of Form: walks the positions from 1 to 9 and adds the name of the field that stands
// there. With h, k, l and fo in columns 1 to 4 the text holds four names in that order.
std::string Form_Text(const std::array<int32_t, 9>& cols) {
  std::string text;
  for (int32_t pos = 1; pos <= 9; ++pos)
    for (std::size_t f = 0; f < cols.size(); ++f)
      if (cols[f] == pos) text += (text.empty() ? "" : " ") + std::string(Form_Name(f));
  return text.empty() ? "h k l fo fc phase" : text;
}

}  // namespace

std::span<const std::string_view> Control_Directives() { return Directive_Words; }

Leading_Numbers Read_Numbers(std::string_view text) {
  Leading_Numbers v;
  // A "!" begins a comment, so "0.25 0.5 !x" gives two numbers.
  text = text.substr(0, text.find('!'));
  str::GETNUM(text, v.r, v.i, v.n);
  // v.n counts the numbers read before the failure, so it is also the index of the word that
  // failed: "0.1 0.2 x" gives n = 2 and bad = "x". With the array full bad stays empty, and the
  // callers judge by n.
  if (str::Err_Strings && static_cast<std::size_t>(v.n) < v.r.size()) v.bad = str::Failed_Word(text, v.n);
  return v;
}

std::string Label_Glued(std::string_view label) {
  const std::size_t at = str::Blank_Looking_At(label);
  if (at == std::string_view::npos) return {};
  return "The atom label '" + std::string(label.substr(0, at)) + "' is followed by " +
         str::Character_Name(label, at) + ", where a blank must stand";
}

bool Is_Number(std::string_view word) {
  const Leading_Numbers v = Read_Numbers(word);
  // Err_Strings still belongs to the Read_Numbers call above; another string call in between could
  // change it.
  return v.n == 1 && !str::Err_Strings;
}

// Puts the control back to its defaults but for the six file names. Job_Folder is not among them,
// so it has to be set after this call. The atom list gets its Max_Atoms places with none in use,
// as Atom stores by index.
void Init_Calculator_Control(Fourier_Control& c) {
  Fourier_Control fresh;
  fresh.Input_File = c.Input_File;
  fresh.Output_File = c.Output_File;
  fresh.Refl_File = c.Refl_File;
  fresh.Atom_File = c.Atom_File;
  fresh.Bin_File = c.Bin_File;
  fresh.Peaks_File = c.Peaks_File;
  c = std::move(fresh);
  vdl::atoms::Allocate_Atom_List(Max_Atoms, c.Atoms);
  c.Atoms.N_Atoms = 0;
}

// The calculator's reading. New atoms go after those that N_Atoms already counts. The site
// multiplicities are worked out after the whole file, because the space group may be given below
// the atoms; this is done after a fault too.
bool Read_Control_File(Fourier_Control& c, const Control_Units& units) {
  if (c.Atoms.Atoms.size() < static_cast<std::size_t>(Max_Atoms))
    vdl::atoms::Allocate_Atom_List(Max_Atoms, c.Atoms);
  Reader r{c, units.Control, false, &units, {}, std::max(c.Atoms.N_Atoms, 0)};
  c.Atoms.N_Atoms = r.atoms;
  const bool ok = r.Run();
  if (!ok) {
    const std::string file = vdl::Trimmed(c.Input_File, vdl::Trim::Both);
    const std::string where = r.named ? r.message
                                      : r.message + " (" + (file.empty() ? "" : file + ", ") + "line " +
                                            std::to_string(r.line_number) + ")";
    vdl::messages::Error_Message_Con(where, units.Listing);
    vdl::messages::Error_Message_Con(where);
  }
  Set_Site_Multiplicities(c);
  return ok;
}

// The viewer's reading. The names of the reflection, atom and binary files are not carried over,
// so names from a file loaded before do not linger. The distances start at 0 in place of their
// defaults, and stay so without a List dist line that gives values.
bool Load_Control_File(Fourier_Control& c, int unit, std::string& message) {
  Fourier_Control fresh;
  fresh.Input_File = c.Input_File;
  fresh.Output_File = c.Output_File;
  fresh.Peaks_File = c.Peaks_File;
  fresh.Dist_Min = fresh.Dist_Max = 0.0f;
  c = std::move(fresh);
  vdl::atoms::Allocate_Atom_List(Max_Atoms, c.Atoms);
  c.Atoms.N_Atoms = 0;
  Reader r{c, unit, true, nullptr, {}, 0};
  const bool ok = r.Run();
  message = r.message;
  // The list was given Max_Atoms places to store into and is cut here to the atoms read.
  c.Atoms.Atoms.resize(static_cast<std::size_t>(r.atoms));
  c.Atoms.N_Atoms = r.atoms;
  return ok;
}

// Gives the lines in a form that Reader takes back: it skips the "!----" headings and the empty
// lines and trims the leading blanks. The sections for atoms, lists and peaks are left out when
// there is nothing to put in them.
std::vector<std::string> Control_File_Lines(const Fourier_Control& c) {
  std::vector<std::string> out;
  auto fmt = [&out](std::string_view format, std::initializer_list<records::Item> items) {
    out.push_back(records::Formatted_Text(format, items));
  };
  out.emplace_back(" !---- Title ----!");
  out.push_back(vdl::Trimmed(" Title  " + c.Title, vdl::Trim::Trailing));
  out.emplace_back("");
  out.emplace_back(" !---- Cell Parameters ----!");
  const auto& l = c.Cell.Cell_Lengths;
  const auto& a = c.Cell.Cell_Angles;
  fmt("(a,3f8.4,3f8.2)", {" Cell ", l[0], l[1], l[2], a[0], a[1], a[2]});
  out.emplace_back("");
  out.emplace_back(" !---- Space Group ----!");
  out.push_back(vdl::Trimmed(" Spgr " + c.SpG_Symbol, vdl::Trim::Trailing));
  out.emplace_back("");
  const std::size_t n_atoms = vdl::atoms::Atoms_In_Use(c.Atoms);
  // Atom lines and a File atom line exclude each other here, as the calculator refuses the file
  // line after atoms. Where both are set, the file is written.
  if (c.Atom_File.empty() && n_atoms > 0) {
    out.emplace_back(" !---- Atoms list ----!");
    for (std::size_t k = 0; k < n_atoms; ++k) {
      const vdl::atoms::Atom& at = c.Atoms.Atoms[k];
      const std::string label = vdl::Padded(at.Label, 4);
      // An atom with occupancy 0 is written without one, and the calculator then works it out from
      // the site.
      if (at.Occ > 0.0f)
        fmt("(a5,2x,a4,3f8.4,f8.3)", {" Atom ", label, at.Coords[0], at.Coords[1], at.Coords[2], at.Occ});
      else
        fmt("(a5,2x,a4,3f8.4)", {" Atom ", label, at.Coords[0], at.Coords[1], at.Coords[2]});
    }
    out.emplace_back("");
  }
  if (!c.Atom_File.empty()) {
    out.emplace_back(" !---- Atoms file ----!");
    out.push_back(" File atom " + c.Atom_File);
    out.emplace_back("");
  }
  static constexpr std::array<std::string_view, 6> Kinds = {
      " Fourier fobs",           " Fourier fcalc",          " Fourier difference",
      " Fourier patterson fosq", " Fourier patterson fcsq", " Fourier aabb"};
  out.emplace_back(" !---- Fourier Calculations ----!");
  // The types count from 1 and the table from 0; the clamp turns a type out of range into the
  // nearest one, so 0 is written as fobs.
  out.emplace_back(Kinds[static_cast<std::size_t>(std::clamp(c.Fourier_Type, 1, 6) - 1)]);
  const auto& g = c.Grid_Dims;
  if (g[0] >= 1 && g[1] >= 1 && g[2] >= 1) fmt("(a,3i4)", {" Grid ", g[0], g[1], g[2]});
  fmt("(a,2f10.4)", {" F000 ", c.F000, c.Scale});
  // The range is written when either limit is away from 0, and with both values, as Srange takes
  // two.
  if (std::fabs(c.S_Min) > 1.0e-4f || std::fabs(c.S_Max) > 1.0e-4f)
    fmt("(a,2f10.4)", {" Reflec Srange ", c.S_Min, c.S_Max});
  if (std::fabs(c.Sigma_Cut) > 1.0e-4f) fmt("(a,f10.4)", {" Reflec Sigma ", c.Sigma_Cut});
  out.emplace_back("");
  out.emplace_back(" !---- Files Information ----!");
  out.push_back(" File fou " + c.Refl_File);
  // No name is written, so the calculator keeps the Bin_File it has.
  out.emplace_back(" File bin");
  // No columns: the file has no Form line, densyn reads the layout it
  // takes without one.
  if (std::any_of(c.Form_Columns.begin(), c.Form_Columns.end(), [](int32_t k) { return k != 0; }))
    out.push_back(" Form " + Form_Text(c.Form_Columns));
  out.emplace_back("");
  if (c.List_Mode != 0) {
    out.emplace_back(" !---- Additional List ----!");
    if ((c.List_Mode & 1) != 0) out.emplace_back(" List atom");
    if ((c.List_Mode & 2) != 0) fmt("(a,3f7.3)", {" List dist ", c.Dist_Min, c.Dist_Max, c.Angle_Dist_Max});
    out.emplace_back("");
  }
  if (c.N_Peaks != 0) {
    out.emplace_back(" !---- Search Peaks ----!");
    fmt("(a,i6)", {" Scan ", c.N_Peaks});
    out.emplace_back("");
  }
  out.emplace_back(" !---- End of Directives ----!");
  out.emplace_back(" End");
  return out;
}

bool Write_Control_File(const Fourier_Control& c, std::string_view file, int unit, std::string& message) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, file, o) != records::Ok) {
    message = "Cannot open the input file";
    return false;
  }
  bool ok = true;
  // After a failed record the rest are not tried, but the unit is still closed below, and a
  // failure of the closing counts too.
  for (const std::string& line : Control_File_Lines(c))
    ok = ok && records::Write_Record(unit, line) == records::Ok;
  ok = records::Close(unit) == records::Ok && ok;
  if (!ok) message = "Cannot write the input file: " + std::string(file);
  return ok;
}

}  // namespace maps::map_files
