/*
 * Loads the magnetic-group tables from the text file magnetic_data.txt into the global
 * Magnetic_Database, and allocates and frees that store. Read_Magnetic_Database finds the folder
 * through an environment variable and hands the path to Read_Magnetic_Database_File, which reads
 * the two point-operator tables and then the group blocks through one Group_Reader. The reader's
 * failed flag is sticky: after an error its methods return zeros or empty texts without reading
 * on, so a long run of reads needs a test only at loop heads and at the end. Mag_DB_Filled becomes
 * true only when all requested items have been read.
 */
#include "vdl/magnetic/magnetic_database.hpp"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"

namespace vdl::magnetic {

namespace {

constexpr std::string_view Database_File = "magnetic_data.txt";

// The file's read groups: each starts on a new line, takes its values from
// as many lines as it needs (blank or comma separated) and drops whatever
// follows its last value on its line. Texts are bare or quoted, a doubled
// quote standing for the quote itself.
struct Group_Reader {
  // The reader does not open or close the unit; Read_Magnetic_Database_File does both.
  int unit = -1;
  std::string path;
  int64_t line_number = 0;
  std::string line;
  std::size_t pos = 0;
  bool failed = false;
  std::string where;  // the field being read, for messages

  void Fail(std::string_view what) {
    if (failed) return;
    failed = true;
    Set_Err_Magnetic_Database(" => Error reading " + path + ", line " + std::to_string(line_number) + ": " +
                              std::string(what) + " (" + where + ")");
  }

  // Replacing line and resetting pos drops whatever was left of the old line. line_number grows
  // only after a successful read, so an error at the end of the file names the last line that was
  // read.
  bool Next_Line() {
    const int status = records::Read_Record(unit, line);
    if (status == records::End_Of_File) {
      Fail("the file ends early");
      return false;
    }
    if (status != records::Ok) {
      Fail(std::string("read error: ") + std::string(records::Status_Text(status)));
      return false;
    }
    ++line_number;
    pos = 0;
    return true;
  }

  // Starts a read group.
  void Begin(std::string field) {
    where = std::move(field);
    // A new line is taken even when the group turns out to hold no values, so a list with count 0
    // still uses up one line of the file.
    if (!failed) Next_Line();
  }

  // The next value's first character, crossing line ends.
  bool Skip_Separators() {
    while (!failed) {
      // Runs of separators count as one: "1,,2" holds two values, not three. The carriage return
      // is included so that files with CRLF line ends read the same.
      while (pos < line.size() &&
             (line[pos] == ' ' || line[pos] == ',' || line[pos] == '\t' || line[pos] == '\r'))
        ++pos;
      if (pos < line.size()) return true;
      if (!Next_Line()) return false;
    }
    return false;
  }

  // An empty result is ambiguous, because a quoted empty text is valid while a failure also
  // returns one; callers that care must look at failed.
  std::string Token() {
    if (!Skip_Separators()) return {};
    const char q = line[pos];
    std::string out;
    if (q == '\'' || q == '"') {
      ++pos;
      while (true) {
        // A quoted text has to close on its own line; unlike the gaps between values, it never
        // continues on the next one.
        if (pos >= line.size()) {
          Fail("unclosed quote");
          return {};
        }
        // In 'P2''' the first quote after P2 is followed by another, which adds one quote to the
        // text; the last one closes it, giving P2'.
        if (line[pos] == q) {
          if (pos + 1 < line.size() && line[pos + 1] == q) {
            out += q;
            pos += 2;
            continue;
          }
          ++pos;
          return out;
        }
        out += line[pos++];
      }
    }
    // A slash ends a bare value and cannot start one: "3/4" yields 3, and the next call then stops
    // at the slash and fails. Quotes inside a bare value are ordinary characters.
    while (pos < line.size() && line[pos] != ' ' && line[pos] != ',' && line[pos] != '\t' &&
           line[pos] != '\r' && line[pos] != '/')
      out += line[pos++];
    if (out.empty()) {
      Fail("unexpected \"/\"");
      ++pos;
    }
    return out;
  }

  // Returns 0 after a failure, so callers can store the result without a test of their own.
  int32_t Int() {
    const std::string t = Token();
    if (failed) return 0;
    const char* first = t.data();
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over by
    // hand.
    if (!t.empty() && t[0] == '+') ++first;
    int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), v);
    // The whole token must be used up: "1.5" stops at the point and is refused, as are a lone "+",
    // an empty text and a number too large for int32_t.
    if (ec != std::errc() || ptr != t.data() + t.size() || first == t.data() + t.size()) {
      Fail("\"" + vdl::Fit(t, 40) + "\" is not an integer");
      return 0;
    }
    return v;
  }

  std::string Text(std::size_t length) { return vdl::Fit(Token(), length); }

  // A count of the current field, refused above its bound.
  int32_t Count(int32_t bound) {
    const int32_t n = Int();
    if (failed) return 0;
    // Callers cast the result to std::size_t and size vectors with it, so a negative value must
    // not get through. The 0 returned on failure leaves those vectors empty.
    if (n < 0 || n > bound) {
      Fail("count " + std::to_string(n) + " is outside 0.." + std::to_string(bound));
      return 0;
    }
    return n;
  }

  // With by_columns the first three values fill the first column, so the values 1 to 9 give a
  // first row of 1 4 7; without it the first row is 1 2 3.
  Int_Mat3 Matrix(bool by_columns) {
    Int_Mat3 m{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) (by_columns ? m[b][a] : m[a][b]) = Int();
    return m;
  }
};

std::string Group_Field(int32_t g, std::string_view field) {
  return "group " + std::to_string(g) + ", " + std::string(field);
}

// False (with the message set) when the numbering is out of place.
bool Read_Point_Operators(Group_Reader& in, std::vector<Point_Operator_Entry>& table, std::string_view kind,
                          std::string_view message) {
  // The table size, fixed at allocation, decides how many entries are read. Each entry starts on a
  // new line.
  for (std::size_t n = 0; n < table.size(); ++n) {
    in.Begin(std::string(kind) + " point operator " + std::to_string(n + 1));
    const int32_t number = in.Int();
    table[n].Name = in.Text(Point_Op_Name_Length);
    table[n].Jones = in.Text(Point_Op_Jones_Length);
    table[n].Mat = in.Matrix(false);
    // Tested before the numbering, because after a read error number may be 0 and would bring up
    // the wrong message.
    if (in.failed) return false;
    if (number != static_cast<int32_t>(n + 1)) {
      Set_Err_Magnetic_Database(message);
      return false;
    }
  }
  return true;
}

// Binds either the BNS_ or the OG_ vectors of an entry, so that one routine can read both
// descriptions. It is filled by position, and neighbouring members of equal type can be swapped
// without a compile error.
struct Description_Fields {
  std::vector<int32_t>& Op_Rot;
  std::vector<Int_Vec3>& Op_Trans_Num;
  std::vector<int32_t>& Op_Trans_Den;
  std::vector<int32_t>& Op_Time_Inv;
  std::vector<Int_Vec3>& Latt_Num;
  std::vector<int32_t>& Latt_Den;
  std::vector<std::vector<Int_Vec3>>& Wyck_Trans_Num;
  std::vector<std::vector<int32_t>>& Wyck_Trans_Den;
  std::vector<std::vector<Int_Mat3>>& Wyck_XYZ_Mat;
  std::vector<std::vector<Int_Mat3>>& Wyck_Mom_Mat;
};

// Operators, lattice vectors and sites of one description.
void Read_Description(Group_Reader& in, int32_t g, Magnetic_Group_Entry& e, const Description_Fields& d,
                      int32_t& latt_count) {
  // The count stands on its own line; the operators then form a single read group that may run
  // over many lines.
  in.Begin(Group_Field(g, "Op_Count"));
  e.Op_Count = in.Count(Max_DB_Operators);
  const auto n_ops = static_cast<std::size_t>(e.Op_Count);
  d.Op_Rot.assign(n_ops, 0);
  d.Op_Trans_Num.assign(n_ops, {});
  d.Op_Trans_Den.assign(n_ops, 0);
  d.Op_Time_Inv.assign(n_ops, 0);
  in.Begin(Group_Field(g, "operators"));
  for (std::size_t o = 0; o < n_ops && !in.failed; ++o) {
    // The values "1 0 0 1 2 -1" are stored as Op_Rot 1, Op_Trans_Num (0, 0, 1), Op_Trans_Den 2 and
    // Op_Time_Inv -1.
    d.Op_Rot[o] = in.Int();
    for (int32_t& t : d.Op_Trans_Num[o]) t = in.Int();
    d.Op_Trans_Den[o] = in.Int();
    d.Op_Time_Inv[o] = in.Int();
  }
  in.Begin(Group_Field(g, "lattice-vector count"));
  latt_count = in.Count(Max_DB_Lattice_Vectors);
  const auto n_latt = static_cast<std::size_t>(latt_count);
  d.Latt_Num.assign(n_latt, {});
  d.Latt_Den.assign(n_latt, 0);
  in.Begin(Group_Field(g, "lattice vectors"));
  for (std::size_t v = 0; v < n_latt && !in.failed; ++v) {
    for (int32_t& t : d.Latt_Num[v]) t = in.Int();
    d.Latt_Den[v] = in.Int();
  }
  in.Begin(Group_Field(g, "Wyck_Count"));
  e.Wyck_Count = in.Count(Max_DB_Wyckoff_Sites);
  const auto n_sites = static_cast<std::size_t>(e.Wyck_Count);
  // All per-site vectors get the same length here, so index s is valid in each of them; the inner
  // vectors are sized below, once the site's position count is known.
  e.Wyck_Pos_Count.assign(n_sites, 0);
  e.Wyck_Mult.assign(n_sites, 0);
  e.Wyck_Letter.assign(n_sites, std::string());
  d.Wyck_Trans_Num.assign(n_sites, {});
  d.Wyck_Trans_Den.assign(n_sites, {});
  d.Wyck_XYZ_Mat.assign(n_sites, {});
  d.Wyck_Mom_Mat.assign(n_sites, {});
  for (std::size_t s = 0; s < n_sites && !in.failed; ++s) {
    in.Begin(Group_Field(g, "site " + std::to_string(s + 1)));
    e.Wyck_Pos_Count[s] = in.Count(Max_DB_Site_Positions);
    e.Wyck_Mult[s] = in.Int();
    e.Wyck_Letter[s] = in.Text(1);
    const auto n_pos = static_cast<std::size_t>(e.Wyck_Pos_Count[s]);
    d.Wyck_Trans_Num[s].assign(n_pos, {});
    d.Wyck_Trans_Den[s].assign(n_pos, 0);
    d.Wyck_XYZ_Mat[s].assign(n_pos, {});
    d.Wyck_Mom_Mat[s].assign(n_pos, {});
    // Each position begins a new read group, so its 22 values start on a fresh line, whereas
    // operators and lattice vectors follow one another without such a break.
    for (std::size_t p = 0; p < n_pos && !in.failed; ++p) {
      in.Begin(Group_Field(g, "site " + std::to_string(s + 1) + ", position " + std::to_string(p + 1)));
      for (int32_t& t : d.Wyck_Trans_Num[s][p]) t = in.Int();
      d.Wyck_Trans_Den[s][p] = in.Int();
      d.Wyck_XYZ_Mat[s][p] = in.Matrix(true);
      d.Wyck_Mom_Mat[s][p] = in.Matrix(true);
    }
  }
}

void Read_Group(Group_Reader& in, int32_t g, Magnetic_Group_Entry& e) {
  in.Begin(Group_Field(g, "numbers and symbols"));
  for (int32_t& v : e.BNS_Num_Parts) v = in.Int();
  e.BNS_Num_Text = in.Text(DB_Number_Text_Length);
  e.BNS_Symbol_Text = in.Text(DB_Symbol_Text_Length);
  for (int32_t& v : e.OG_Num_Parts) v = in.Int();
  e.OG_Num_Text = in.Text(DB_Number_Text_Length);
  e.OG_Symbol_Text = in.Text(DB_Symbol_Text_Length);
  in.Begin(Group_Field(g, "Mag_Group_Type"));
  e.Mag_Group_Type = in.Int();
  // Only type 4 blocks contain these lines. Skipping or reading them for the wrong type would put
  // every later field out of step with the file.
  if (e.Mag_Group_Type == 4) {
    in.Begin(Group_Field(g, "OG-BNS transformation"));
    e.OG_BNS_Mat = in.Matrix(true);
    for (int32_t& v : e.OG_BNS_Orig_Num) v = in.Int();
    e.OG_BNS_Orig_Den = in.Int();
  }
  Read_Description(
      in, g, e,
      {e.BNS_Op_Rot, e.BNS_Op_Trans_Num, e.BNS_Op_Trans_Den, e.BNS_Op_Time_Inv, e.BNS_Latt_Num,
       e.BNS_Latt_Den, e.BNS_Wyck_Trans_Num, e.BNS_Wyck_Trans_Den, e.BNS_Wyck_XYZ_Mat, e.BNS_Wyck_Mom_Mat},
      e.BNS_Latt_Count);
  // The OG description has the same layout and follows directly after the BNS one.
  if (e.Mag_Group_Type == 4)
    Read_Description(
        in, g, e,
        {e.OG_Op_Rot, e.OG_Op_Trans_Num, e.OG_Op_Trans_Den, e.OG_Op_Time_Inv, e.OG_Latt_Num, e.OG_Latt_Den,
         e.OG_Wyck_Trans_Num, e.OG_Wyck_Trans_Den, e.OG_Wyck_XYZ_Mat, e.OG_Wyck_Mom_Mat},
        e.OG_Latt_Count);
}

}  // namespace

// Does nothing when the store exists, so earlier contents and the filled flag survive a repeated
// call.
void Allocate_Magnetic_Database() {
  if (Mag_DB_Allocated) return;
  Magnetic_Database.NonHex_Rot.assign(Num_NonHex_Point_Ops, {});
  Magnetic_Database.Hex_Rot.assign(Num_Hex_Point_Ops, {});
  Magnetic_Database.Groups.assign(Num_Magnetic_Groups, {});
  Mag_DB_Allocated = true;
  Mag_DB_Filled = false;
}

void Deallocate_Magnetic_Database() {
  if (!Mag_DB_Allocated) return;
  // Assigning a fresh store drops all the tables at once; references into the old entries are
  // invalid afterwards.
  Magnetic_Database = Magnetic_Database_Store{};
  Mag_DB_Allocated = false;
  Mag_DB_Filled = false;
}

// "/opt/suite" and "/opt/suite/" both give "/opt/suite/Docs/magnetic_data.txt". The empty test
// comes first because back() must not be called on an empty string.
std::string Magnetic_Database_Path(std::string_view folder) {
  std::string path(vdl::Used(folder));
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  return path + "Docs/" + std::string(Database_File);
}

void Read_Magnetic_Database() {
  Err_Magnetic_Database = false;
  Err_Magnetic_Database_Mess.clear();
  const char* env = std::getenv("QUANDREL");
  // getenv returns a null pointer for an undefined variable; that case becomes an empty string, so
  // the test below treats undefined and blank alike.
  const std::string folder = env == nullptr ? std::string() : vdl::Fit(env, 512);
  if (folder.find_first_not_of(' ') == std::string::npos) {
    Set_Err_Magnetic_Database(
        " => The QUANDREL environment variable is not defined! \r\n"
        "    This is needed for localizing the data base: magnetic_data.txt\r\n"
        "    that should be within the %QUANDREL%/Docs directory");
    return;
  }
  Read_Magnetic_Database_File(Magnetic_Database_Path(folder));
}

void Read_Magnetic_Database_File(std::string_view path, int32_t num_groups) {
  Err_Magnetic_Database = false;
  Err_Magnetic_Database_Mess.clear();
  Group_Reader in;
  in.path = vdl::Fit(path, 512);
  in.unit = vdl::strings::Get_Free_Unit();
  records::Open_Options options;
  options.status = records::Open_Status::Old;
  options.action = records::Open_Action::Read;
  // A file that cannot be opened ends the call before the store is touched, so data read earlier
  // stays usable.
  if (in.unit < 0 || records::Open(in.unit, in.path, options) != records::Ok) {
    Set_Err_Magnetic_Database("     Error opening the data base: " + in.path);
    return;
  }
  if (!Mag_DB_Allocated) Allocate_Magnetic_Database();
  Mag_DB_Filled = false;
  // A number outside the range means all groups, so -1 reads everything, while 10 reads the first
  // ten blocks and still ends with Mag_DB_Filled set.
  if (num_groups < 0 || num_groups > Num_Magnetic_Groups) num_groups = Num_Magnetic_Groups;
  // The && keeps the hexagonal table from being read after an error in the first one; the order is
  // that of the file.
  bool ok = Read_Point_Operators(in, Magnetic_Database.NonHex_Rot, "non-hexagonal",
                                 "Error in numbering of nonhexagonal point operators") &&
            Read_Point_Operators(in, Magnetic_Database.Hex_Rot, "hexagonal",
                                 "Error in numbering of hexagonal point operators");
  for (int32_t g = 1; ok && g <= num_groups; ++g) {
    Read_Group(in, g, Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)]);
    ok = !in.failed;
  }
  // Reached on success and on failure alike, so the unit is released before the early return
  // below.
  records::Close(in.unit);
  if (!ok) return;
  Err_Magnetic_Database = false;
  Mag_DB_Filled = true;
}

}  // namespace vdl::magnetic
