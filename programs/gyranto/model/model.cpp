// Gyranto's groups, cell, listings and output file.
#include "gyranto/model/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "calculators/metrics/metrics.hpp"
#include "calculators/text/text.hpp"
#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_constraints.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/magnetic/magnetic_db_listing.hpp"
#include "vdl/magnetic/magnetic_group_db.hpp"
#include "vdl/magnetic/state.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/suite_folder.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/element_symbols.hpp"

namespace gyranto::model {

namespace {

namespace ct = calculators::text;
namespace mag = vdl::magnetic;
using vdl::magnetic::Vec3R;

// True only between a successful open and the next Close_Output_File; Write_Output does nothing
// while it is false.
bool Write_To_File = false;
// Cleared at the first tick, before the open is tried. Since the box is polled on every message, a
// failed open would otherwise be repeated, with its error box, each time.
bool First_Open = true;
// Stays set until Reset, so a failure early in the session still decides the exit code at its end.
bool File_Failed = false;

// Limits a text to the given width without padding a shorter one: "P 1" cut to 40 is still three
// characters.
std::string Cut(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, std::min(text.size(), width)));
}
std::string Trailing(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }
// An empty text counts as blank too. Only the space character is tested, so a tab makes a text not
// blank.
bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
std::string Without_Blanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string Format(std::string_view format, std::initializer_list<records::Item> items) {
  return records::Formatted_Text(format, items);
}

// The heading of a listing: CR LF, title, CR LF, rule, CR LF, CR LF.
void Heading(std::string_view title, std::string_view rule) {
  ct::Clear_Output();
  ct::Add_Break();
  ct::Add_Line(title);
  ct::Add_Line(rule);
  ct::Add_Break();
}

// Group numbers start at 1 while the vector starts at 0, so group 1 is Groups[0]. There is no
// range check: callers must pass 1 to Num_Magnetic_Groups.
const mag::Magnetic_Group_Entry& Entry(int g) {
  return mag::Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
}

// One group line of the family and crystal-system listings, and the
// transformation line of a type-4 group.
void Group_Line(int count, std::string_view label, int g, std::string_view type_label,
                std::size_t transformation_length) {
  const auto& e = Entry(g);
  const std::string bns = " BNS: " + vdl::Padded(e.BNS_Num_Text, 12) + " " +
                          vdl::Padded(e.BNS_Symbol_Text, 14);
  const std::string og = "  OG: " + vdl::Padded(e.OG_Num_Text, 12) + " " + vdl::Padded(e.OG_Symbol_Text, 14);
  // The format takes seven items: text and number twice, two texts and the type digit. The type
  // label is joined to the OG text to keep that count, so a new column needs a change in both
  // places.
  ct::Add_Line(Format("(2(a,i4),a,a,i1)",
                      {"  #", count, label, g, bns, og + std::string(type_label), e.Mag_Group_Type}));
  if (e.Mag_Group_Type == 4)
    ct::Add_Line("           OG-BNS transformation: " +
                 Trailing(mag::OG_BNS_Transformation_Text(e, true, transformation_length)));
}

}  // namespace

void Reset() {
  // Must come first: closing can add to Errors and set File_Failed, and the lines below then clear
  // both for the new session.
  Close_Output_File();
  File_Failed = false;
  First_Open = true;
  Current_Group = {};
  Current_Cell = {};
  Last_Orbit = {};
  Errors.clear();
  ct::Clear_Output();
}

bool Load_Database() {
  mag::Read_Magnetic_Database();
  // Two cases end the load: the reader reported an error, whose message is used, or it reported
  // none but the database is still not filled, which gets a message of its own.
  if (mag::Err_Magnetic_Database || !mag::Mag_DB_Filled) {
    Errors.push_back((mag::Err_Magnetic_Database
                          ? mag::Err_Magnetic_Database_Mess
                          : std::string(" => The magnetic data base has not been read")) +
                     "\n" + vdl::strings::Suite_Folder_Note());
    return false;
  }
  return true;
}

void See_File_Box(bool ticked) {
  if (ticked && First_Open) {
    First_Open = false;
    // The listing replaces no file the session reads (its script).
    const records::Calculation_Guard guard;
    records::Open_Options o;
    // An existing file of this name is overwritten, so the listings of an earlier run are lost at
    // the first tick.
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    o.position = records::Open_Position::Append;
    if (records::Open(Output_Unit, Output_File, o) != records::Ok) {
      Errors.push_back("The file " + std::string(Output_File) +
                       " cannot be written: " + records::Open_Failure_Reason());
      // Returning here leaves Write_To_File false: the session goes on with its listings in the
      // field only, and ends with exit code 1.
      File_Failed = true;
      return;
    }
    Write_To_File = true;
    for (std::string_view l :
         {"  ---------------------------------------------", "        Output of the program Gyranto", "",
          "  ---------------------------------------------"})
      records::Write_Record(Output_Unit, l);
    records::Write_Record(Output_Unit, "");
  } else if (!ticked) {
    // Reached on every message while the box is not ticked, so the close has to do nothing when no
    // file is open.
    Close_Output_File();
  }
}

bool Writing_To_File() { return Write_To_File; }

void Write_Output() {
  if (Write_To_File) records::Write_Record(Output_Unit, ct::Shown_Text());
}

void Close_Output_File() {
  if (records::Is_Connected(Output_Unit)) {
    (void)records::Close(Output_Unit);
    // The result of the close is dropped because failures are collected here instead, one message
    // for each file named. Asking after the close lets a failure during closing be counted as
    // well.
    for (const std::string& f : records::Write_Failures(true)) {
      Errors.push_back(records::Write_Failure_Text(f));
      File_Failed = true;
    }
  }
  Write_To_File = false;
}

bool Output_File_Failed() { return File_Failed; }

// Works on the first 40 characters of the group and the first 90 of the setting, whose blanks are
// removed: "a, b, c; 0,0,0" is passed on as "a,b,c;0,0,0".
bool Build_Group(std::string_view group_text, std::string_view setting) {
  const std::string text = Trailing(Cut(group_text, 40));
  if (Blank(text)) {
    Errors.push_back("The symbol or the number of a group must be given");
    return false;
  }
  const std::string packed = Without_Blanks(Cut(setting, 90));
  // The group is built in a local object and moved over only when accepted, so a refused symbol
  // leaves Current_Group as it was.
  mag::Magnetic_Space_Group_Type work;
  mag::Set_Magnetic_Space_Group_DB(text, packed, work, std::nullopt, false, true);
  const bool accepted = !mag::Err_Magnetic_Symmetry;
  if (accepted)
    Current_Group = std::move(work);
  else
    Errors.push_back(Trailing(mag::Err_Magnetic_Symmetry_Mess));
  // Runs after a refusal as well, and then lists the setting of the group that was kept.
  Show_Group_Setting();
  return accepted;
}

bool Cell_Metrics(std::string_view axes, std::string_view angles, std::string& setting) {
  if (Blank(Cut(axes, 40))) {
    Errors.push_back("The unit cell parameters must be given");
    return false;
  }
  // A blank angles field is no cell either: it is reported as bad angles.
  if (!calculators::metrics::Cell_From_Fields(axes, angles, setting, Current_Cell, Errors)) return false;
  calculators::metrics::List_Cell_Metrics(Current_Cell);
  return true;
}

// The database writer puts its text on a unit, not in the output text, so the listing goes through
// a scratch file that is written, rewound and read back line by line.
bool Full_Info(int number, bool og, std::string_view setting) {
  // This check is also what keeps the Entry call for the heading within the database.
  if (number < 1 || number > mag::Num_Magnetic_Groups) {
    Errors.push_back("Bad Magnetic Space Group Number");
    return false;
  }
  const std::string text = Cut(setting, 90);
  const std::optional<std::string_view> kind = og ? std::optional<std::string_view>("OG") : std::nullopt;
  records::Open_Options o;
  o.status = records::Open_Status::Scratch;
  o.action = records::Open_Action::Read_Write;
  if (records::Open(Scratch_Unit, "", o) != records::Ok) {
    Errors.push_back("A scratch file cannot be opened: " + records::Open_Failure_Reason());
    return false;
  }
  // Only the first 11 characters count, so text after the standard setting is ignored. The match
  // is exact: the same setting typed with blanks takes the other branch and is read as a
  // transformation.
  if (text.substr(0, 11) == Standard_Setting) {
    mag::write_magnetic_data(number, Scratch_Unit, std::nullopt, std::nullopt, std::nullopt, kind);
  } else {
    vdl::strings::Triplet_Matrix matrix{};
    std::array<float, 3> origin{};
    vdl::strings::Setting_Text_To_Transform(text, matrix, origin);
    if (vdl::strings::Err_Strings) {
      Errors.push_back(Trailing(vdl::strings::Err_Strings_Mess));
      // Each way out after the open has to close the unit, because the next call opens the same
      // one again.
      records::Close(Scratch_Unit);
      return false;
    }
    mag::write_magnetic_data(number, Scratch_Unit, matrix, Vec3R{origin[0], origin[1], origin[2]}, true,
                             kind);
  }
  // The old listing is cleared only here, after the last refusal, so an error leaves the previous
  // output in place.
  Heading(" Full information on Magnetic Space Group: " + vdl::Padded(Entry(number).BNS_Num_Text, 12),
          " " + std::string(49, '='));
  // The writer leaves the unit positioned after its last record; without the rewind the loop would
  // find nothing to read.
  records::Rewind(Scratch_Unit);
  for (std::string line; records::Read_Record(Scratch_Unit, line) == records::Ok;)
    ct::Add_Line(Cut(line, 180));
  records::Close(Scratch_Unit);
  return true;
}

// The text may be a family number or a symbol. A number is used as it is; a symbol is looked up
// for the first part of its group number, and every group sharing that part is listed.
void List_Family_Groups(std::string_view symbol, bool og) {
  const std::string text = Cut(symbol, 40);
  Heading((og ? " List of the OG Family of Magnetic Space Group: "
              : " List of the BNS Family of Magnetic Space Group: ") +
              Trailing(text),
          " " + std::string(56, '='));
  int key = 0;
  if (!vdl::strings::Read_One_Value(text, records::Target(key))) {
    key = 0;
    // The test on key ends the search at the first match. Symbols are compared whole, apart from
    // trailing blanks, so case and inner spacing must agree with the database.
    for (int g = 1; g <= mag::Num_Magnetic_Groups && key == 0; ++g) {
      const auto& e = Entry(g);
      if (Trailing(og ? e.OG_Symbol_Text : e.BNS_Symbol_Text) == Trailing(text))
        key = og ? e.OG_Num_Parts[0] : e.BNS_Num_Parts[0];
    }
    // With a symbol that is not found, the heading alone remains as the listing.
    if (key == 0) return;
  }
  int n = 0;
  for (int g = 1; g <= mag::Num_Magnetic_Groups; ++g) {
    const auto& e = Entry(g);
    // The counter runs over the lines listed, while g is the group's place in the database, so the
    // two numbers on a line usually differ.
    if ((og ? e.OG_Num_Parts[0] : e.BNS_Num_Parts[0]) == key)
      Group_Line(++n, " -> Group Number: ", g, "    Type:", 30);
  }
}

void List_Groups_Of_System(int system, int type_position) {
  // Returns before the heading, so a system out of range leaves the earlier listing untouched.
  if (system < 1 || system > 7) return;
  // Turns the position of the radio button into a type: 1 becomes 0, meaning all types, and 4
  // becomes type 3. A position beyond the ends is clamped, so 9 gives type 4.
  const int t = std::clamp(type_position, 1, 5) - 1;
  const std::string name = vdl::Padded(System_Names[system - 1], 12);
  Heading(
      t == 0 ? " List of Magnetic Space Group of all types for Crystal System: " + name
             : " List of Magnetic Space Group of type: " + std::to_string(t) + " for Crystal System: " + name,
      " " + std::string(71, '='));
  int n = 0;
  // Both bounds are group numbers counted from 1, and the last is included.
  for (int g = System_First[system - 1]; g <= System_Last[system - 1]; ++g)
    if (t == 0 || Entry(g).Mag_Group_Type == t) Group_Line(++n, " -> Number: ", g, "  Type:", 140);
}

void Show_Group_Setting() {
  const auto& g = Current_Group;
  ct::Clear_Output();
  ct::Add_Break();
  ct::Add_Line("Setting: " + Trailing(g.Transform_From_Standard));
  ct::Add_Break();
  // The first vector is skipped and the rest are numbered from 1: with Num_Centring at 2, one line
  // is listed, "# 1", taken from index 1. The anti-centring vectors below are listed from their
  // first. Both loops also stop at the size of the vector, in case the count is larger.
  for (int h = 2; h <= g.Num_Centring && h <= static_cast<int>(g.Centring_Vectors.size()); ++h)
    ct::Add_Line(Format("(a,i3,a)", {"   Lattice centring vector # ", h - 1,
                                     "   " + Trailing(vdl::strings::Vector_To_Fractions(
                                                 g.Centring_Vectors[static_cast<std::size_t>(h - 1)]))}));
  for (int h = 1; h <= g.Num_Anti_Centring && h <= static_cast<int>(g.Anti_Centring_Vectors.size()); ++h)
    ct::Add_Line(
        Format("(a,i3,a)", {"   Anti-centring vector # ", h,
                            "   " + Trailing(vdl::strings::Vector_To_Fractions(
                                        g.Anti_Centring_Vectors[static_cast<std::size_t>(h - 1)]))}));
}

void List_Group_Operators() {
  const auto& g = Current_Group;
  Heading(" Full List of Symmetry Operators and Symbols of Group: " + Trailing(g.BNS_Symbol),
          " " + std::string(66, '='));
  // The smallest of the three counts, so that the index below is valid in both the texts and the
  // operators.
  const int n = std::min(
      {g.Multip, static_cast<int>(g.Sym_Op_Texts.size()), static_cast<int>(g.Mag_Ops.size())});
  // A grey group holds every operator of its group twice, alone and with
  // the time reversal 1'. The group record keeps the first half (its
  // positions, with moments forbidden); the list shows the whole group.
  const bool grey = g.Magnetic_Type == 2;
  for (int d = 1; d <= (grey ? 2 * n : n); ++d) {
    // Wraps round for the second half of a grey group: with n = 4, d = 6 gives index 1, the
    // operator of d = 2, and its time inversion changes sign because d is above n. With n = 0 the
    // loop does not run at all.
    const auto i = static_cast<std::size_t>((d - 1) % std::max(n, 1));
    const std::string op = Trailing(g.Sym_Op_Texts[i]);
    std::string symbol = Cut(Trailing(vdl::symmetry::Get_Symmetry_Symbol_Str(op)), 80);
    const float sign = d > n ? -g.Mag_Ops[i].Time_Inversion : g.Mag_Ops[i].Time_Inversion;
    if (sign < 0.0f) {
      // The prime belongs to the first word of the symbol: "2 x,0,0" becomes "2' x,0,0", and a
      // symbol without a blank, such as "1", becomes "1'".
      if (const auto blank = symbol.find(' '); blank != std::string::npos)
        symbol = Cut(symbol.substr(0, blank) + "' " + symbol.substr(blank + 1), 80);
      else
        symbol += "'";
    }
    // The time inversion follows the operator in two columns, giving "x,y,z, 1" or "x,y,z,-1".
    const std::string text = Cut(Format("(a,i2)", {op + ",", static_cast<int32_t>(std::lround(sign))}), 80);
    // The tab stops put the operator at column 14 and the symbol at column 45 whatever the
    // operator's length, which leaves 31 columns for the operator.
    const std::string line = Format("(a,i4,a,t14,a,t45,a)",
                                    {"SymmOp", d, ":", Trailing(text), "Symbol: " + symbol});
    if (!Blank(ct::Output_Text)) ct::Add_Break();
    ct::Add_Text(Cut(line, 260));
  }
}

bool List_Magnetic_Orbit(std::string_view text) {
  float x = 0, y = 0, z = 0, mx = 0, my = 0, mz = 0;
  const std::string field = Cut(text, 90);
  // This call both fills the six numbers and gives the reason for a refusal; an empty reason means
  // they were read. A refusal returns before anything is listed and leaves Last_Orbit as it was.
  if (const std::string why = vdl::strings::Text_Values_Refusal(field, {x, y, z, mx, my, mz},
                                                                "x  y  z    mx  my mz");
      !why.empty()) {
    Errors.push_back("The coordinates in (x,y,z)-field are not correct!\n" + why);
    return false;
  }
  const Vec3R position{x, y, z};
  Vec3R moment{mx, my, mz};
  std::array<float, 3> codes{1.0f, 2.0f, 3.0f};
  int32_t counter = 1;
  // Has to precede the orbit: the moment is passed as a variable the call can change, and the
  // orbit is generated from what it leaves there.
  mag::Get_Magnetic_Moment_Constraints(position, moment, Current_Group, counter, codes);
  int32_t n = 0;
  std::vector<Vec3R> orbit, moments;
  mag::Get_Magnetic_Orbit(position, moment, Current_Group, n, orbit, moments);
  // Cuts both lists to one common length, so that position i and moment i exist as a pair in the
  // loop and in Last_Orbit.
  n = std::min({n, static_cast<int32_t>(orbit.size()), static_cast<int32_t>(moments.size())});
  orbit.resize(static_cast<std::size_t>(n));
  moments.resize(static_cast<std::size_t>(n));
  Heading("  Equivalent positions and moments of the atom provided in Orbit of an Atom",
          "  " + std::string(73, '='));
  for (int32_t i = 1; i <= n; ++i) {
    const auto& p = orbit[static_cast<std::size_t>(i - 1)];
    const auto& m = moments[static_cast<std::size_t>(i - 1)];
    ct::Add_Line(Format("(i3,2(a,3f10.6))", {i, ": ", p[0], p[1], p[2], "  M= ", m[0], m[1], m[2]}));
  }
  // The vectors are moved, not copied, so this must stay after the loop that lists them.
  Last_Orbit = {std::move(orbit), std::move(moments)};
  return true;
}

}  // namespace gyranto::model
