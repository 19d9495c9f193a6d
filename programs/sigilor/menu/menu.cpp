// Sigilor's menu, queries, report step and listings.
#include "sigilor/menu/menu.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/magnetic/magnetic_db_listing.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace sigilor::menu {

namespace {

namespace msg = vdl::messages;
namespace mag = vdl::magnetic;

// Replies to queries are cut to this many characters before they are compared; "55.4.444" takes 8
// of them.
constexpr std::size_t Query_Length = 14;
constexpr std::size_t Setting_Length = 80;
constexpr std::size_t Short_Setting = 10;  // a reply this long or shorter sets nothing
constexpr int32_t Serial_Window = 180;     // the OG serial lies this close to its place in the database

void Line(std::string_view text) { msg::Write_Line(6, text); }

// A prompt after an empty line, and the reply cut to its length.
std::string Ask(std::string_view prompt, std::size_t length, bool blank_line_first = true) {
  if (blank_line_first) Line("");
  // Only trailing blanks are removed. A leading blank stays in the reply, so it counts in the
  // exact comparisons of Find_Group.
  return vdl::Trimmed(vdl::Fit(msg::Ask(prompt), length), vdl::Trim::Trailing);
}

void Clear_Screen() {
  // The codes move the cursor home and erase the screen. The terminal test keeps them out of
  // output sent to a file or a pipe.
  if (::isatty(STDOUT_FILENO) == 1) msg::Message_Sink_In_Use().prompt("\033[H\033[2J");
}

void Pause() { (void)msg::Ask(" Press <Enter> to continue . . . "); }

// A choice from first to last, written as a number ("+1" is 1), as its
// digits; "" for a blank answer or the end of the input. An answer that is
// none of the choices ("1,0", a word) is said and gives "?", or, with
// again, is asked again.
std::string Choice(std::string_view prompt, std::int32_t first, std::int32_t last, bool again) {
  // Up to a line of a terminal, so that the answer is judged whole.
  constexpr std::size_t Answer_Length = 80;
  for (;;) {
    const std::string answer = vdl::Trimmed(Ask(prompt, Answer_Length, false), vdl::Trim::Both);
    // The end of the input also arrives here as a blank, so the loop ends even when again is set.
    if (answer.empty()) return answer;
    std::int32_t n = 0;
    // The value is written back from n, so callers can compare the result with plain digits such
    // as "2".
    if (vdl::strings::Read_One_Value(answer, records::Target(n)) && n >= first && n <= last)
      return std::to_string(n);
    Line(" => The option '" + answer + "' is none of the choices: answer a number from " +
         std::to_string(first) + " to " + std::to_string(last));
    // "?" equals no option, so it takes Sigilor_Main to its error branch.
    if (!again) return "?";
  }
}

const mag::Magnetic_Group_Entry& Group(int32_t g) {
  // Groups are numbered from 1 and stored from 0: group 444 is element 443. There is no range
  // check, so g must be at least 1; the 0 that stands for "no group" must be handled before this
  // call.
  return mag::Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
}

std::string Trimmed(std::string_view s) { return vdl::Trimmed(s, vdl::Trim::Trailing); }

// One integer and nothing after it: "1,5" is no serial 1, "12 P" no
// serial 12.
bool Read_Integer(std::string_view text, int32_t& n) {
  return vdl::strings::Read_One_Value(text, records::Target(n));
}

// What an origin of more than three values holds, for the message of a
// setting that cannot be read: "0,1,5,0" (a decimal comma, most often)
// has a value too many. Empty for an origin of three values or fewer.
std::string Origin_Count_Note(std::string_view setting) {
  // For "c,a,b;0,1,5,0" the text before the semicolon holds an 'a', so the origin is "0,1,5,0". It
  // splits into four values and the note names the fourth, '0'. With the origin written first, the
  // text before the semicolon is taken instead.
  const std::size_t semi = setting.find(';');
  if (semi == std::string_view::npos) return {};
  const std::string before = vdl::strings::Lower_Copy(setting.substr(0, semi));
  // The part that holds the first basis letter is the matrix.
  const std::string origin(before.find('a') != std::string::npos ? setting.substr(semi + 1) : before);
  // One empty value to start with makes back() valid from the first character, and the count comes
  // out as the number of commas plus one.
  std::vector<std::string> values(1);
  for (const char c : origin)
    if (c == ',')
      values.emplace_back();
    else
      values.back() += c;
  if (values.size() <= 3) return {};
  return " (an origin of " + std::to_string(values.size()) + " values: value 4, '" +
         vdl::Trimmed(values[3], vdl::Trim::Both) +
         "', is one too many; numbers are written with a decimal point, not a comma)";
}

// The OG-BNS transformation of a type-4 group as a basis text.
std::string Transformation_Text(const mag::Magnetic_Group_Entry& e, std::size_t length) {
  return Trimmed(mag::OG_BNS_Transformation_Text(e, false, length));
}

void Heading() {
  for (std::string_view l :
       {" --------------------------------------------", " ----  MAGNETIC SPACE GROUPS INFORMATION ----",
        " --------------------------------------------",
        "  Program to get information about magnetic groups ",
        "  The program uses following database:  ", "  Magnetic Space Groups",
        "  Compiled in ISO-MAG of the ISOTROPY Software Suite (iso.byu.edu), Brigham Young",
        "  University, as parsed in python3-pymatgen's symm_data_magnetic.sqlite, used with",
        "  kind permission from Professor Branton Campbell, BYU (data of 2022)",
        "  These data are based on data from:", "  Daniel B. Litvin, Magnetic Group Tables",
        "  (International Union of Crystallography, 2013)",
        "  C. J. Bradley and A. P. Cracknell, The Mathematical Theory of Symmetry in Solids",
        "  (Clarendon Press, Oxford, 1972)", " ", "  Sigilor, Quandrel Suite, 2026", " "})
    Line(l);
}

void Menu() {
  for (std::string_view l : {" ", "     Main Menu ", " ======================", " ", " ", " [0] Exit", " ",
                             " [1] Get Full Information from the Litvin final number",
                             " [2] Get Full Information from the OG symbol",
                             " [3] Get Full Information from the OG full number label",
                             " [4] Get Full Information from the BNS symbol",
                             " [5] Get Full Information from the BNS full number label",
                             " [6] List of Shubnikov groups from the family of a Space Group (OG)",
                             " [7] List of Shubnikov groups from the family of a Space Group (BNS)",
                             " [8] List of OG-BNS transformations for Type 4 groups", " "})
    Line(l);
}

// What is said for one kind of query: the prompt, and the two texts that Find_Group puts around a
// refused reply. The views point at string literals, so they stay valid after Texts returns.
struct Query_Text {
  std::string_view prompt, message, closing;
};

Query_Text Texts(Query kind) {
  switch (kind) {
    case Query::OG_Serial:
      // The message parts are empty because Find_Group words its refusals of a serial itself.
      return {" => Enter the number of the Shubnikov group (Litvin last number): ", "", ""};
    case Query::OG_Symbol:
      return {" => Enter the symbol of the Shubnikov group (OG setting): ", " => The OG symbol: ",
              " is illegal! "};
    case Query::OG_Label:
      return {" => Enter the full label number of the group (OG setting, eg: 55.4.444): ",
              " => The Litvin (OG) number: ", " is not correct! "};
    case Query::BNS_Symbol:
      return {" => Enter the symbol of the Shubnikov group (BNS setting): ", " => The BNS symbol: ",
              " is illegal! "};
    case Query::BNS_Label:
      return {" => Enter the full label number of the group (BNS setting, eg: 45.237): ",
              " => The BNS number: ", " is not correct! "};
  }
  return {};
}

// Asks until a group is found; 0 for a blank or unreadable reply.
int32_t Run_Query(Query kind) {
  const Query_Text t = Texts(kind);
  for (;;) {
    const std::string reply = Ask(t.prompt, Query_Length);
    if (vdl::Trimmed(reply, vdl::Trim::Both).empty()) return 0;
    int32_t n = 0;
    // An unreadable serial must leave here: Find_Group gives 0 with an empty message for it, and
    // the loop would print an empty line and ask again. So "abc" ends a serial query, while as a
    // symbol it is refused and the prompt repeated.
    if (kind == Query::OG_Serial && !Read_Integer(reply, n)) return 0;
    std::string message;
    const int32_t g = Find_Group(kind, reply, message);
    if (g > 0) return g;
    Line(message);
  }
}

void Report(Query kind, int32_t g) {
  // Run_Query gives 0 for a blank reply too, so leaving a query without an answer also shows this
  // line.
  if (g == 0) {
    Line(" => Error in the previous command ...");
  } else {
    mag::write_magnetic_data(g);
    // Each description is written twice, once without a unit and once to the results file, which
    // Sigilor_Main must have opened.
    mag::write_magnetic_data(g, Results_Unit);
    Line(" . . . ");
    // A query by serial is not counted as OG here, so it is offered a new BNS setting.
    const bool og = kind == Query::OG_Symbol || kind == Query::OG_Label;
    // A setting that cannot be read is said and asked again; a blank
    // answer (or the end of the input) keeps the standard setting.
    for (;;) {
      const std::string setting = Ask(og ? " => Enter a new OG setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): "
                                         : " => Enter a new BNS setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): ",
                                      Setting_Length);
      // "c,a,b;0,0,0" has 11 characters and is read as a setting; "c,a,b" alone has 5 and leaves
      // the standard setting.
      if (setting.size() <= Short_Setting) break;
      vdl::strings::Triplet_Matrix matrix{};
      std::array<float, 3> origin{};
      vdl::strings::Setting_Text_To_Transform(setting, matrix, origin);
      // The reader reports failure through this shared flag and its message, so both are looked at
      // before matrix and origin are used.
      if (vdl::strings::Err_Strings) {
        Line(" => The setting cannot be read: " + std::string(vdl::Used(vdl::strings::Err_Strings_Mess)) +
             Origin_Count_Note(setting));
        continue;
      }
      // The determinant is computed in floating point, so it is rounded before the comparison. The
      // prompt's own example -b,c,a gives -1 and is refused.
      if (std::lround(vdl::math3d::Determinant_R3(matrix)) != 1) {
        Line(" => The transformation matrix should have a determinant equal to ONE!");
      } else {
        const std::string answer = Ask(" => Is this a direct transform (d) or the inverse (i)?: ",
                                       Setting_Length);
        // A blank answer means direct; the empty test must come first because answer[0] is read
        // after it. Any first character other than 'd' selects the inverse.
        const bool direct = answer.empty() || answer[0] == 'd';
        const vdl::symmetry::Vec3R o{origin[0], origin[1], origin[2]};
        const std::string_view name = og ? "OG" : "BNS";
        mag::write_magnetic_data(g, std::nullopt, matrix, o, direct, name);
        mag::write_magnetic_data(g, Results_Unit, matrix, o, direct, name);
      }
      // Reached after a refused determinant as well: unlike an unreadable setting, that one is not
      // asked again.
      break;
    }
  }
  Line(" ");
  // Sigilor_Main clears the screen on its next round, so without this stop the report would vanish
  // from a terminal.
  Pause();
}

// Serves both family listings: og chooses whether the first number of the OG or of the BNS label
// must equal the family. It repeats until a blank reply.
void List_Family(bool og) {
  for (;;) {
    const std::string reply = Ask(
        " => Enter the symbol (or the number) of the crystallographic space group (eg: P2_12_12_1,P6_3/mmc,...): ",
        Query_Length);
    if (vdl::Trimmed(reply, vdl::Trim::Both).empty()) return;
    int32_t family = 0;
    if (!Read_Integer(reply, family)) {
      // Whatever the failed read left in family is dropped, so an unknown symbol ends with family
      // 0.
      family = 0;
      // A symbol is looked up among the BNS symbols for both listings, and the first match gives
      // the family: a group labelled 45.237 would give 45.
      for (int32_t g = 1; g <= mag::Num_Magnetic_Groups; ++g)
        if (Trimmed(Group(g).BNS_Symbol_Text) == reply) {
          family = Group(g).BNS_Num_Parts[0];
          break;
        }
    }
    // Numbers the lines of the listing, and when still 0 after the loop shows that the reply
    // selected nothing.
    int32_t count = 0;
    for (int32_t g = 1; g <= mag::Num_Magnetic_Groups; ++g) {
      const mag::Magnetic_Group_Entry& e = Group(g);
      if ((og ? e.OG_Num_Parts[0] : e.BNS_Num_Parts[0]) != family) continue;
      ++count;
      // The repeated pair (A,I4) takes the first four values, the next two A the BNS and OG texts,
      // and I1 the one-digit type. The order of the values must follow the format.
      Line(records::Formatted_Text(
          "(2(A,I4),A,A,I1)",
          {"  #", count, " -> Group Number: ", g,
           " BNS: " + vdl::Padded(e.BNS_Num_Text, 12) + " " + vdl::Padded(e.BNS_Symbol_Text, 14),
           "  OG: " + vdl::Padded(e.OG_Num_Text, 12) + " " + vdl::Padded(e.OG_Symbol_Text, 14) +
               "     Magnetic Group type:",
           e.Mag_Group_Type}));
      if (e.Mag_Group_Type == 4) Line("           OG-BNS transformation: " + Transformation_Text(e, 30));
    }
    // A reply that selects no family ("1,5", a misspelt symbol) is said
    // and asked again.
    if (count == 0)
      Line(" => The reply '" + vdl::Trimmed(reply, vdl::Trim::Both) +
           "' is no space group of the database: give its number (1 to 230) or its symbol");
  }
}

}  // namespace

std::string OG_Label(int32_t g) {
  const auto& p = Group(g).OG_Num_Parts;
  // The fixed widths pad the numbers with blanks, " 55.  4. 444", and removing them gives
  // "55.4.444", the form a typed label is compared with.
  return vdl::strings::Remove_Blanks(records::Formatted_Text("(I3,A,I3,A,I4)", {p[0], ".", p[1], ".", p[2]}));
}

std::string BNS_Label(int32_t g) {
  const auto& p = Group(g).BNS_Num_Parts;
  return vdl::strings::Remove_Blanks(records::Formatted_Text("(I3,A,I3)", {p[0], ".", p[1]}));
}

int32_t Find_Group(Query kind, std::string_view reply, std::string& message) {
  // Clears what an earlier call left, so that 0 with an empty message can mean a serial that does
  // not read.
  message.clear();
  const std::string r = Trimmed(reply);
  const Query_Text t = Texts(kind);
  if (kind == Query::OG_Serial) {
    int32_t n = 0;
    if (!Read_Integer(reply, n)) return 0;
    if (n < 1 || n > mag::Num_Magnetic_Groups) {
      message = " => The number of the Shubnikov group should be between 1 and 1651!";
      return 0;
    }
    // The window is clamped to the database: serial 444 is looked for in groups 264 to 624, serial
    // 100 in groups 1 to 280.
    const int32_t lo = std::max(n - Serial_Window, 1),
                  hi = std::min(n + Serial_Window, mag::Num_Magnetic_Groups);
    for (int32_t g = lo; g <= hi; ++g)
      if (Group(g).OG_Num_Parts[2] == n) return g;
    // The database orders the groups by their BNS numbers: an OG serial may
    // lie further from its place than the window, so the rest is searched too.
    for (int32_t g = 1; g <= mag::Num_Magnetic_Groups; ++g)
      if (Group(g).OG_Num_Parts[2] == n) return g;
    // Reached only when no group at all carries the serial; lo and hi are still the bounds of the
    // first window.
    message = records::Formatted_Text(
        "(A,I4,A,2I5)", {" => The Shubnikov group number n_OG=", n, "    is outside the range: ", lo, hi});
    return 0;
  }
  // Symbols and labels are found by a scan in database order, so the lowest group number wins if
  // several match. Labels are rebuilt from their numbers for each group.
  for (int32_t g = 1; g <= mag::Num_Magnetic_Groups; ++g) {
    const mag::Magnetic_Group_Entry& e = Group(g);
    const bool found = kind == Query::OG_Symbol    ? Trimmed(e.OG_Symbol_Text) == r
                       : kind == Query::BNS_Symbol ? Trimmed(e.BNS_Symbol_Text) == r
                       : kind == Query::OG_Label   ? OG_Label(g) == r
                                                   : BNS_Label(g) == r;
    if (found) return g;
  }
  message = std::string(t.message) + r + std::string(t.closing);
  return 0;
}

void List_OG_Family() { List_Family(true); }
void List_BNS_Family() { List_Family(false); }

void List_Type4_Transformations() {
  for (int32_t g = 1; g <= mag::Num_Magnetic_Groups; ++g) {
    const mag::Magnetic_Group_Entry& e = Group(g);
    if (e.Mag_Group_Type != 4) continue;
    // Both columns are padded to 34 so that the transformations line up under one another.
    const std::string bns = vdl::Padded(
        "  BNS:" + vdl::Padded(e.BNS_Num_Text, 12) + " " + Trimmed(e.BNS_Symbol_Text), 34);
    const std::string og = vdl::Padded(
        " OG:" + vdl::Padded(e.OG_Num_Text, 12) + " " + Trimmed(e.OG_Symbol_Text), 34);
    Line(records::Formatted_Text("(I5,A)", {g, bns + og + "  " + Transformation_Text(e, 50)}));
  }
}

// Returns 1 when the database cannot be read or the results file cannot be created. The database
// has to be loaded first, since the queries and listings look straight into it.
int Sigilor_Main() {
  Line(" ... Reading database ....");
  mag::Read_Magnetic_Database();
  if (mag::Err_Magnetic_Database) {
    Line(" ... Error reading the database ....");
    Line(Trimmed(mag::Err_Magnetic_Database_Mess));
    (void)msg::Ask(" ... Press <cr> to finish");
    return 1;
  }
  Line(" ... done ....");
  records::Open_Options o;
  // Each run starts the results file afresh, replacing one left by an earlier run; the unit then
  // stays open for all reports of the session.
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(Results_Unit, Results_File, o) != records::Ok) {
    Line(" => The results file " + std::string(Results_File) +
         " cannot be created: " + records::Open_Failure_Reason());
    return 1;
  }
  // The notation is asked once, on the first round, while the heading and menu are shown again on
  // each one.
  bool first = true;
  for (;;) {
    Clear_Screen();
    Heading();
    if (first) {
      const std::string answer = Choice(
          " => Please entre the option: (1) use uvw-like operators (2) use mxmymz operators: ", 1, 2, true);
      // A blank answer is not "2", so it selects the uvw-like operators.
      mag::Mag_DB_MxMyMz = answer == "2";
      first = false;
    }
    Menu();
    const std::string reply = Choice(" OPTION: ", 0, 8, false);
    if (reply.empty() || reply == "0") break;
    if (reply.size() == 1 && reply[0] >= '1' && reply[0] <= '5') {
      // The enumerators start at 1 in menu order, so the digit is the query kind: '3' gives 3,
      // OG_Label. Reordering Query or the menu alone would break this.
      const auto kind = static_cast<Query>(reply[0] - '0');
      Report(kind, Run_Query(kind));
    } else if (reply == "6") {
      // No pause follows a family listing: it returns only on a blank reply, so the user has
      // already had time to read it.
      List_OG_Family();
    } else if (reply == "7") {
      List_BNS_Family();
    } else if (reply == "8") {
      List_Type4_Transformations();
      Line(" ");
      Pause();
    } else {
      // Only the "?" of a refused choice comes here, as 0 to 8 and the blank are handled above.
      Line(" => Error in the previous command ...");
      Line(" ");
      Pause();
    }
  }
  // A results file cut short (a full disk) is named, and the run fails.
  return msg::Report_Write_Failures(0);
}

}  // namespace sigilor::menu
