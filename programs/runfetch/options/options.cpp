// The option language of runfetch and its instruction files.
#include "runfetch/options/options.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <limits>
#include <span>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/tree.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace runfetch::options {

namespace {

namespace msg = vdl::messages;
namespace str = vdl::strings;

// Returned bare, without a message, where an option lacks its numbers, and by Refuse after a
// message. The code alone therefore does not tell whether anything was written.
constexpr std::int32_t Failed = 1;
// The longest option word that Parse_Command_Line asks Cut_First_Word for.
constexpr std::size_t Option_Word_Length = 10;
constexpr std::size_t Number_Capacity = 100;

// The leading numbers of a value text.
struct Numbers {
  // The two arrays run in parallel: reals[k] and ints[k] are two readings of the same number, and
  // the first count places are filled. Options that take whole numbers use ints, the others reals.
  std::array<float, Number_Capacity> reals{};
  std::array<std::int32_t, Number_Capacity> ints{};
  std::int32_t count = 0;
};

// GETNUM also leaves its outcome in str::Err_Strings, which Take_Option looks at right after its
// call. Another reading put between the two would replace that outcome.
Numbers Read_Numbers(std::string_view text) {
  Numbers n;
  str::GETNUM(text, n.reals, n.ints, n.count);
  return n;
}

// Whether every number of a value is written as a whole number: digits
// with an optional sign, no point and no exponent (the integer reading of
// "5e2" or "503.7" stops at the letter or the point).
bool Whole_Numbers_As_Written(std::string_view value) {
  // Each turn passes over separators, one optional sign and a run of digits, which must end at a
  // separator or at the end of the text. "12 +5,-3" passes; "5e2" fails at the e, and a sign alone
  // fails because no digit follows. A blank or empty value holds no number and passes, so callers
  // test the count first.
  std::size_t k = 0;
  while (k < value.size()) {
    while (k < value.size() && (value[k] == ' ' || value[k] == ',' || value[k] == '\t')) ++k;
    if (k == value.size()) break;
    if (value[k] == '+' || value[k] == '-') ++k;
    const std::size_t digits = k;
    while (k < value.size() && std::isdigit(static_cast<unsigned char>(value[k])) != 0) ++k;
    if (k == digits || (k < value.size() && value[k] != ' ' && value[k] != ',' && value[k] != '\t'))
      return false;
  }
  return true;
}

// The first word of a value that is not written as a whole number.
std::string Not_Whole(std::string_view value) {
  // Cut_First_Word takes one word off rest per turn. "500 5e2 7" gives "5e2"; when nothing
  // offends, the loop ends on the empty word and returns it. Take_Runs puts the result in its
  // message.
  std::string rest(value), word;
  for (;;) {
    str::Cut_First_Word(rest, nullptr, &word);
    if (word.empty() || !Whole_Numbers_As_Written(word)) return word;
  }
}

std::string Left_Trimmed(std::string_view text) {
  // Blanks are the one separator looked for at the front, not tabs; Parse_Command_Line and
  // Read_Instruction_File pass their lines through Free_Format_Line first. A text of blanks gives
  // an empty string, which many options use as the sign that no value was given.
  const std::size_t k = text.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(vdl::Used(text.substr(k)));
}

// The value text without a double quote as its first character and, each on
// its own, as its last non-blank one; left-adjusted and trimmed.
std::string Unquoted(std::string_view text) {
  // A quote is overwritten by a blank and then trimmed, so blanks just inside the quotes go with
  // it: "\" my dir \"" gives my dir. The emptiness is tested again before the last character
  // because a value that was one quote is empty by then. An opening quote without its partner is
  // removed too.
  std::string v = Left_Trimmed(text);
  if (!v.empty() && v.front() == '"') v.front() = ' ';
  v = std::string(vdl::Used(v));
  if (!v.empty() && v.back() == '"') v.back() = ' ';
  return Left_Trimmed(v);
}

std::int32_t Refuse(std::string_view message) {
  // Writing the message and returning the code in one call lets a caller refuse in a single return
  // statement; a nonzero code ends the parsing.
  msg::Error_Message_Con(message);
  return Failed;
}

void Restore(Extraction_Options& o) {
  // Fields are copied back one by one because the others have to outlive a command: the exclusion
  // flags, the zero shift and the two-theta limits, for example, carry over from one parsed
  // command to the next. A new field that must start afresh with each command has to be added to
  // this list.
  Extraction_Options fresh;
  o.instrument = fresh.instrument;
  o.powder = fresh.powder;
  o.data_dir = fresh.data_dir;
  o.calibration_file = fresh.calibration_file;
  o.file_code = fresh.file_code;
  o.temperature_label = fresh.temperature_label;
  o.info_only = fresh.info_only;
  o.n_blocks = fresh.n_blocks;
  o.first_run = fresh.first_run;
  o.last_run = fresh.last_run;
  o.step = fresh.step;
  o.skip = fresh.skip;
  o.skip_modulus = fresh.skip_modulus;
  o.add = fresh.add;
  o.delta_t = fresh.delta_t;
  o.format_given = fresh.format_given;
  o.format = fresh.format;
  o.detector = fresh.detector;
  o.normalisation = fresh.normalisation;
  o.year = fresh.year;
  o.cycle = fresh.cycle;
  o.year_cycle_valid = fresh.year_cycle_valid;
  o.verbose = fresh.verbose;
}

bool Is_Powder_Name(const std::string& upper) {
  // The name must be in upper case already; the callers pass it through Upper_Copy. A name found
  // neither here nor in Is_Single_Crystal_Name is refused at the end of Parse_Command_Line, so a
  // new instrument goes into one of the two.
  return upper == "ALDER" || upper == "BIRCH" || upper == "CEDAR" || upper == "MAPLE" || upper == "LARCH";
}
bool Is_Single_Crystal_Name(const std::string& upper) {
  return upper == "ASPEN" || upper == "HOLLY" || upper == "BEECH";
}

void Set_Block(Extraction_Options& o, std::int32_t k, std::int32_t a, std::int32_t b) {
  // The ends may be given in either order: 5240 5230 is stored as 5230 to 5240. Selected and
  // Run_Range rely on the first run not exceeding the last.
  o.first_run[static_cast<std::size_t>(k)] = std::min(a, b);
  o.last_run[static_cast<std::size_t>(k)] = std::max(a, b);
}

// -num: one run, a range (with a skip modulus from the next piece), a range
// with its step, or two to five ranges.
std::int32_t Take_Runs(Extraction_Options& o, std::string_view value, const Numbers& n,
                       std::string_view next_piece, bool has_next) {
  // No message here: with "-num -5" the value is empty, and Explain_Lost_Negative can then say
  // where the number went.
  if (n.count == 0) return Failed;
  const auto& v = n.ints;
  // A Numor is a whole number as written: "5e2", "503.7" or "3.4e39" is
  // none, and is not cut to the digits before its point or exponent.
  if (!Whole_Numbers_As_Written(value))
    return Refuse("The Numors of -num must be whole numbers: " + Left_Trimmed(value) + " ('" +
                  Not_Whole(value) + "' is none)");
  // The count of numbers alone decides their meaning: 1 is a run, 2 a range, 3 a range with its
  // step, and an even count from 4 to 10 a list of ranges.
  switch (n.count) {
    case 1:
      o.n_blocks = 1;
      Set_Block(o, 0, v[0], v[0]);
      o.step = 1;
      break;
    case 2: {
      o.n_blocks = 1;
      Set_Block(o, 0, v[0], v[1]);
      o.step = 1;
      // Parse_Command_Line cuts the line at each minus sign that begins a word, so "-num 100 120
      // -5" arrives as the value "100 120" with "-5" as the next piece. That piece is read here,
      // and the loop over the pieces later passes over it as a number.
      if (has_next) {
        std::string rest = Left_Trimmed(next_piece), word;
        str::Cut_First_Word(rest, nullptr, &word);
        // When the next piece is an ordinary option such as "-cod ymn2", its first word holds no
        // number; the count is 0 and no skipping is set.
        const Numbers m = Read_Numbers(word);
        if (m.count == 1 && !Whole_Numbers_As_Written(word))
          return Refuse("The skip modulus of -num must be a whole number: " + word);
        if (m.count == 1) {
          // The modulus is the size of the number: one past 32 bits is none.
          if (m.ints[0] == std::numeric_limits<std::int32_t>::min())
            return Refuse("The skip modulus of -num " + std::to_string(m.ints[0]) +
                          " is out of range: " + std::string(vdl::Used(Left_Trimmed(next_piece))));
          // The sign only marked the number as a modulus: -5 is kept as 5.
          o.skip_modulus = std::abs(m.ints[0]);
          o.skip = true;
        }
      }
      break;
    }
    case 3:
      // A step of zero would never move from one run to the next.
      if (v[2] <= 0) return Refuse("The step between Numors must be a positive number!");
      o.n_blocks = 1;
      Set_Block(o, 0, v[0], v[1]);
      o.step = v[2];
      break;
    case 4:
    case 6:
    case 8:
    case 10:
      // The numbers are taken in pairs: 10 20 40 50 gives two blocks, 10 to 20 and 40 to 50.
      // Blocks need neither be in order nor be apart.
      o.n_blocks = n.count / 2;
      for (std::int32_t k = 0; k < o.n_blocks; ++k)
        Set_Block(o, k, v[static_cast<std::size_t>(2 * k)], v[static_cast<std::size_t>(2 * k + 1)]);
      o.step = 1;
      break;
    case 5:
    case 7:
    case 9: return Refuse("The number of blocks for Numors are wrong!");
    default: return 0;  // more than ten numbers change nothing
  }
  // Run numbers start at 1. The test comes after the switch so that one loop covers the single
  // run, the range and the list of blocks.
  for (std::int32_t k = 0; k < o.n_blocks; ++k)
    if (o.first_run[static_cast<std::size_t>(k)] < 1 || o.last_run[static_cast<std::size_t>(k)] < 1)
      return Refuse("Numors numbers are not valid!");
  return 0;
}

std::int32_t Take_Directory(Extraction_Options& o, std::string dir) {
  // The stored folder ends in one slash whether or not it was typed: "data" and "data/" both
  // become "data/".
  if (dir.empty() || dir.back() != '/') dir += '/';
  o.data_dir = dir;
  if (!str::Directory_Exists(dir)) return Refuse("  The Directory " + dir + "  doesn't exist!");
  // Reached once the folder is known to exist, so the instrument library is not pointed at a
  // folder that was refused.
  vdl::instrument::Set_Instrument_Dir(dir);
  return 0;
}

// Three list-directed rows of UB and a wavelength, on a connection of the
// reader's own: an instruction file being read is left where it is.
void Take_UB_File(Extraction_Options& o, std::string_view value) {
  // This option cannot stop a command, which is why nothing is returned: a file that fails leads
  // to a message, and the matrix or the wavelength of the Numor is used. Without a name,
  // "ubfrom.raf" is taken from the working folder.
  const std::string name = Left_Trimmed(value);
  o.ub_file = vdl::Fit(name.empty() ? "ubfrom.raf" : name, UB_File_Length);
  std::vector<std::string> file_lines;
  if (!Is_File(o.ub_file) || records::Read_Text_Lines(o.ub_file, file_lines) != records::Ok) {
    msg::Error_Message_Con("  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
    return;
  }
  // Both flags are lowered before the first row is read, so that a failure further down leaves
  // them false.
  o.ub_read = false;
  o.ub_wavelength_read = false;
  // The file's lines as a Windows editor may save them, each value wholly a
  // number: "1,5" is no 1 and 5, a word or nan no 0.
  std::size_t count = 0;
  std::string line;
  // Makes the following line of the file current in line, and is false once the lines are used up.
  // Its callers test it before reads, which works on whatever line is current.
  const auto next = [&] {
    if (count == file_lines.size()) return false;
    line = vdl::strings::Free_Format_Line(file_lines[count], count == 0);
    ++count;
    return true;
  };
  const auto reads = [&](std::initializer_list<records::Target> targets) {
    return vdl::strings::Read_Line_Values(line, targets).status == records::Ok &&
           vdl::strings::Decimal_Comma_Word(line) == 0;
  };
  // The rows go into a local matrix first: a file that breaks off in its third row leaves o.ub as
  // it was instead of half replaced.
  std::array<std::array<float, 3>, 3> ub{};
  for (auto& row : ub) {
    if (!next() || !reads({row[0], row[1], row[2]})) {
      msg::Error_Message_Con("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
      return;
    }
  }
  o.ub = ub;
  o.ub_read = true;
  float wave = 0.0f;
  // The wavelength is optional. With no fourth line, or a blank one, the matrix just stored stays
  // valid and ub_wavelength_read stays false.
  if (!next() || vdl::Trimmed(line, vdl::Trim::Both).empty()) return;
  // A fourth line that is no number costs the wavelength alone; the matrix has been accepted by
  // now.
  if (!reads({wave})) {
    msg::Error_Message_Con(
        "  Error reading the wavelength of the UB-matrix file!, Numor wavelength will be used ... ");
    return;
  }
  o.ub_wavelength = wave;
  o.ub_wavelength_read = true;
}

std::int32_t Take_Add(Extraction_Options& o, std::string_view value) {
  // Set before the value is looked at, because -add with nothing after it is complete: it adds the
  // runs without a limit on temperature or block size.
  o.add = true;
  std::string rest = Left_Trimmed(value);
  if (rest.empty()) return 0;
  std::string word;
  // The letter is cut off rest, so that the reading below sees the numbers after it: "T 5" leaves
  // "5". The first character of the word decides, in either case.
  str::Cut_First_Word(rest, nullptr, &word);
  const Numbers n = Read_Numbers(rest);
  const char kind = word.empty() ? ' ' : word[0];
  if (kind == 't' || kind == 'T') {
    if (n.count != 1) return Refuse("The correct format for 'add' is: -add T dT ");
    // The range has a floor: "-add T 0" works with 0.01.
    o.delta_t = std::max(n.reals[0], 0.01f);
  } else if (kind == 'n' || kind == 'N') {
    if (n.count != 1) return Refuse("The correct format for 'add' is: -add N n ");
    // A block holds at least one run, so 0 becomes 1.
    o.add_block = std::max(n.ints[0], 1);
  } else {
    return Refuse("The correct format for 'add' is: -add T dT  or -add N n");
  }
  return 0;
}

// The flags of -dex and -cex only ever gain members.
template <std::size_t N>
std::int32_t Take_Exclusions(std::array<bool, N>& flags, const Numbers& n, std::int32_t at_least,
                             std::string_view option, std::string_view what) {
  // The least count differs by caller, 2 for -dex and 1 for -cex; with fewer numbers the code is
  // returned without a message.
  if (n.count < at_least) return Failed;
  // The whole list is checked before the second loop sets a flag, so a refused list changes
  // nothing. The numbers count from 1 and the flags from 0: detector 128 sets flags[127].
  for (std::int32_t k = 0; k < n.count; ++k) {
    const std::int32_t d = n.ints[static_cast<std::size_t>(k)];
    if (d < 1 || d > static_cast<std::int32_t>(N))
      return Refuse("The " + std::string(what) + " numbers of " + std::string(option) +
                    " lie between 1 and " + std::to_string(N) + "!");
  }
  for (std::int32_t k = 0; k < n.count; ++k)
    flags[static_cast<std::size_t>(n.ints[static_cast<std::size_t>(k)] - 1)] = true;
  return 0;
}

// A file code names a file of the working folder: no folder in it.
bool Plain_Code(std::string_view code) {
  // The two dots are looked for anywhere in the name, so "a..b" is refused as well as "../a". Used
  // for the instrument name and for the file code.
  return code.find('/') == std::string_view::npos && code.find('\\') == std::string_view::npos &&
         code.find("..") == std::string_view::npos;
}

// The options whose values are numbers.
constexpr std::string_view Number_Options[] = {"-num", "-zer", "-fmt",  "-yc",   "-dex", "-cex",
                                               "-nor", "-tor", "-xmin", "-xmax", "-per", "-det"};

// The number options whose numbers are whole (run numbers, codes, years).
constexpr std::string_view Whole_Options[] = {"-num", "-fmt", "-yc", "-det"};

// The refusal of a number of a number option that is not of its kind, 0
// when every number is.
std::int32_t Refuse_Numbers_Past_Their_Kind(const std::string& word, const std::string& value,
                                            const Numbers& n) {
  // Each number of a number option as written: a real below the smallest
  // float ("1e-400", no zero) or beyond the largest is refused, and so is a
  // fraction or a number past 32 bits where the option takes whole numbers.
  // A field is named by its place among the option's numbers.
  if (n.count == 0 ||
      std::find(std::begin(Number_Options), std::end(Number_Options), word) == std::end(Number_Options))
    return 0;
  {
    // The value is read a second time by the stricter Read_Line_Values. Its reals serve this check
    // alone and are then dropped; the numbers that the option takes remain those of n.
    const std::string text(vdl::Used(value));
    std::vector<float> reals(static_cast<std::size_t>(n.count));
    std::vector<records::Target> targets(reals.begin(), reals.end());
    const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, targets);
    // The field counts from 1, as the user sees it: in "-dex 5 1e-400" the second field is named.
    if (r.status != records::Ok && r.field > 0)
      return Refuse("The option " + word + ": field " + std::to_string(r.field) + ", '" + r.value +
                    "', is not a number within the reals");
    // (-num refuses a Numor not written as digits with its own message.)
    if (std::find(std::begin(Whole_Options), std::end(Whole_Options), word) != std::end(Whole_Options) &&
        (word != "-num" || Whole_Numbers_As_Written(value)))
      for (std::int32_t k = 0; k < n.count; ++k)
        if (!str::Whole_Number(n.reals[static_cast<std::size_t>(k)], n.ints[static_cast<std::size_t>(k)]))
          return Refuse("The option " + word + " takes whole numbers: field " + std::to_string(k + 1) +
                        ", '" + str::Failed_Word(value, k) + "', is none");
  }
  // The caller tests this result for nonzero and goes on to the option itself.
  return 0;
}

// Takes one option. The word comes in lower case, value is the rest of its piece, and piece is the
// whole, used for the last message. The numbers are read and checked first, for the options that
// take them; the branches below may then rely on n. Returns 0 when the option was taken, otherwise
// the code with which Parse_Command_Line stops.
std::int32_t Take_Option(Extraction_Options& o, const std::string& word, std::string value,
                         std::string_view next_piece, bool has_next, std::string_view piece) {
  // The quotes that keep a word of the command line whole ("5E-02") are
  // no part of the numbers of a number option.
  if (std::find(std::begin(Number_Options), std::end(Number_Options), word) != std::end(Number_Options))
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
  // Read for each option, also for those whose value is a name; the outcome in Err_Strings is
  // heeded just for the number options.
  const Numbers n = Read_Numbers(value);
  // A value of a number option that is no number (a word, "?", nan, a
  // decimal comma) is refused: the numbers before it would be taken alone.
  if (str::Err_Strings &&
      std::find(std::begin(Number_Options), std::end(Number_Options), word) != std::end(Number_Options)) {
    if (word == "-num")
      return Refuse("The Numors of -num must be whole numbers: " + Left_Trimmed(value) + " ('" +
                    str::Failed_Word(value, n.count) + "' is none)");
    // A number written as one that lies beyond the reals or below them
    // ("1e-400", "1e39") is named by its place among the option's numbers.
    const std::string bad = str::Failed_Word(value, n.count);
    // Only characters that a number can have, with at least one digit among them, mean a number
    // out of range, as in "1e39". "nan" contains other letters and "e" has no digit; both go on to
    // the message below.
    if (!bad.empty() && bad.find_first_not_of("0123456789+-.eEdD") == std::string::npos &&
        bad.find_first_of("0123456789") != std::string::npos)
      return Refuse("The option " + word + ": field " + std::to_string(n.count + 1) + ", '" + bad +
                    "', is not a number within the reals");
    msg::Error_Message_Con("The option " + word + (word == "-zer" ? " takes one number" : " takes numbers") +
                           ", not: " + Left_Trimmed(value) + " (numbers are written with a decimal point)");
    // Parse_Command_Line hands this code to its own caller unchanged, as it does with Failed.
    return Value_Refused;
  }
  if (const std::int32_t refused = Refuse_Numbers_Past_Their_Kind(word, value, n)) return refused;
  // Quotes kept inside an argument belong to the value (a folder's name).
  const auto unquoted = [&] {
    // The outer quotes go first and the kept inner ones are turned back after that. In the other
    // order, a folder name that ends in a quote of its own would lose it.
    std::string v = Unquoted(value);
    std::replace(v.begin(), v.end(), Inner_Quote, '"');
    return v;
  };
  const auto one_real = [&](float& target, std::string_view message) {
    // With an empty message the text is made here, but just for a value that is there: "-zer 1 2"
    // is explained. A blank value returns the bare code, so that Explain_Lost_Negative can speak
    // for "-zer -2.5". With a message given, as for -per, that message is written in both cases.
    if (n.count != 1 && message.empty() && !Left_Trimmed(value).empty()) {
      msg::Error_Message_Con("The option " + word + " takes one number, not: " + Left_Trimmed(value) +
                             " (numbers are written with a decimal point)");
      return Value_Refused;
    }
    if (n.count != 1) return message.empty() ? Failed : Refuse(message);
    target = n.reals[0];
    return 0;
  };
  if (word == "-ins") {
    const std::string name = Left_Trimmed(value);
    if (name.empty()) return Failed;
    // The length is fitted before the tests, so that they judge the name as it is stored.
    o.instrument = vdl::Fit(name, Instrument_Length);
    // The name also names files of the working folder.
    if (!Plain_Code(o.instrument)) return Refuse("The instrument name names a folder: " + o.instrument);
    const std::string upper = str::Upper_Copy(o.instrument);
    // A name in neither list leaves powder alone here; the refusal comes when the whole command
    // has been read.
    if (Is_Powder_Name(upper)) o.powder = true;
    if (Is_Single_Crystal_Name(upper)) o.powder = false;
    return 0;
  }
  if (word == "-num") return Take_Runs(o, value, n, next_piece, has_next);
  if (word == "-dir") return Take_Directory(o, unquoted());
  if (word == "-mat") {
    Take_UB_File(o, value);
    return 0;
  }
  if (word == "-ver") {
    o.verbose = true;
    return 0;
  }
  if (word == "-add") return Take_Add(o, value);
  if (word == "-cal") {
    // The path is stored before the test so that the message can show it without its quotes.
    o.calibration_file = unquoted();
    if (!Is_File(o.calibration_file))
      return Refuse("  The calibration file is not found in " + o.calibration_file);
    return 0;
  }
  if (word == "-zer") return one_real(o.zero_shift, "");
  if (word == "-ang") {
    o.cal_angles = true;
    return 0;
  }
  if (word == "-prm") {
    o.permutation = true;
    return 0;
  }
  if (word == "-fmt") {
    o.format_given = true;
    // The range test relies on the format codes being consecutive, from Format_Free to
    // Format_Counts_Monitor.
    if (n.count != 1 || n.ints[0] < Format_Free || n.ints[0] > Format_Counts_Monitor)
      return Refuse("Code not valid for Output Format! (0, 1 or 2)");
    o.format = n.ints[0];
    return 0;
  }
  if (word == "-yc") {
    if (n.count != 2) return Failed;
    o.year = n.ints[0];
    o.cycle = n.ints[1];
    // An impossible year or cycle does not stop the command; it is stored and marked instead. 1973
    // 6 is valid, while 1972 1 and 2001 7 are not. A count other than two does stop it.
    o.year_cycle_valid = o.year >= 1973 && o.cycle >= 1 && o.cycle <= 6;
    return 0;
  }
  if (word == "-dex") return Take_Exclusions(o.excluded_detectors, n, 2, "-dex", "detector");
  if (word == "-cex") return Take_Exclusions(o.excluded_cells, n, 1, "-cex", "cell");
  if (word == "-cod") {
    // The test for emptiness follows the removal of the quotes, so that a pair of quotes with
    // nothing between them is refused too.
    o.file_code = vdl::Fit(unquoted(), Code_Length);
    if (o.file_code.empty()) return Refuse("The Codefile is empty!");
    if (!Plain_Code(o.file_code))
      return Refuse("The Codefile names a file of the working directory: " + o.file_code);
    return 0;
  }
  if (word == "-nor" || word == "-tor") {
    if (n.count != 1) return Refuse("A value for Monitor normalization should be given!");
    // Both options store the plain value, and the sign in signed_normalisation tells them apart:
    // -nor 60 gives 60 and -tor 60 gives -60. When a command holds both, the later one stands.
    o.normalisation = n.reals[0];
    o.signed_normalisation = word == "-nor" ? n.reals[0] : -n.reals[0];
    return 0;
  }
  if (word == "-xmin" || word == "-xmax") {
    const bool low = word == "-xmin";
    if (n.count != 1)
      return Refuse(low ? "A value for minimum two-theta should be given!"
                        : "A value for maximum two-theta should be given!");
    (low ? o.x_min : o.x_max) = n.reals[0];
    (low ? o.x_min_given : o.x_max_given) = true;
    // The limit taken is echoed to the user with three decimals, so 10 appears as 10.000.
    msg::Write_Line(6, records::Formatted_Text("(a,f8.3,a)", {low ? " => Minimum Twotheta output: "
                                                                  : " => Maximum Twotheta output: ",
                                                              n.reals[0], " degrees"}));
    return 0;
  }
  if (word == "-per")
    return one_real(
        o.percentage,
        "The instruction -per needs a value for percentage of contributing vertical cells for cedar!");
  if (word == "-lab") {
    const std::string v = Left_Trimmed(value);
    // The first letter alone is looked at, in either case.
    if (v.empty() || (v[0] != 't' && v[0] != 'T')) return Refuse("At the moment the only option is -label T");
    o.temperature_label = true;
    return 0;
  }
  if (word == "-det") {
    if (n.count != 1) return Refuse("Need the number of detector!");
    // The number is stored as given; no comparison with the size of a detector is made at this
    // point.
    o.detector = n.ints[0];
    return 0;
  }
  if (word == "-inf") {
    o.info_only = true;
    return 0;
  }
  // Reached by words without a branch above. That includes -fil, which Option_Words lists but
  // which is no option inside a command.
  return Refuse(" Command line: " + std::string(vdl::Used(piece)));
}

// An option given a negative number has none: the number's minus sign
// starts a piece of its own, passed over as a number. Said where it
// happens, after the option's own message.
void Explain_Lost_Negative(const std::string& word, std::string_view value, std::string_view next_piece,
                           bool has_next) {
  // Three things must hold: another piece follows, the option has no value, and that piece begins
  // with a number. "-zer -2.5" is cut into "-zer" and "-2.5" and meets them. Called after
  // Take_Option has failed, so a command that was understood gets no such message.
  if (!has_next || !Left_Trimmed(value).empty() || Read_Numbers(next_piece).count == 0) return;
  if (std::find(std::begin(Number_Options), std::end(Number_Options), word) == std::end(Number_Options))
    return;
  msg::Error_Message_Con("No negative value can be given: the minus sign of " + Left_Trimmed(next_piece) +
                         " starts a new option, and " + word + " is left without its value");
}

std::int64_t Visited_Runs(const Extraction_Options& o) {
  std::int32_t first = 0, last = 0;
  // Run_Range reads the global Options, so o must be that same object, as it is in
  // Parse_Command_Line.
  Run_Range(first, last);
  // The span is divided by the step in 64 bits, since a range near the 32-bit limit plus a step
  // would overflow. Runs 12341 to 12360 by 5 give (19 + 5) / 5 = 4. The gaps between blocks count
  // as well: 1 to 10 with 1001 to 1010 makes 1010 visits.
  return (std::int64_t{last} - first + o.step) / std::max(o.step, 1);
}

}  // namespace

bool Is_File(std::string_view path) {
  // With the error code, a path that cannot be examined gives false instead of an exception. A
  // folder is no file here, while a link to a regular file is one.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

void Run_Range(std::int32_t& first, std::int32_t& last) {
  const Extraction_Options& o = Options;
  // The smallest range that encloses the blocks, or 0 and 0 when there are none. Blocks 40 to 50
  // and 10 to 20 give 10 to 50; the runs between them are left for Selected to sort out.
  first = last = 0;
  for (std::int32_t k = 0; k < o.n_blocks; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // The first block sets the start values; taking the minimum with the initial 0 would give 0
    // each time.
    first = k == 0 ? o.first_run[i] : std::min(first, o.first_run[i]);
    last = k == 0 ? o.last_run[i] : std::max(last, o.last_run[i]);
  }
}

bool Selected(std::int32_t r) {
  // Both ends of a block belong to it. The step and the skip modulus play no part in this answer.
  for (std::int32_t k = 0; k < Options.n_blocks; ++k)
    if (Options.first_run[static_cast<std::size_t>(k)] <= r &&
        r <= Options.last_run[static_cast<std::size_t>(k)])
      return true;
  return false;
}

std::span<const std::string_view> Option_Words() {
  // The table is static, so the span returned stays valid after the call. main checks the
  // arguments against these words. A new option needs its word here and its branch in Take_Option,
  // and also a place in Number_Options when its value is numeric.
  static constexpr std::string_view Words[] = {
      "-add", "-ang", "-cal", "-cex", "-cod", "-det", "-dex", "-dir", "-fil",  "-fmt",  "-inf", "-ins",
      "-lab", "-mat", "-nor", "-num", "-per", "-prm", "-tor", "-ver", "-xmax", "-xmin", "-yc",  "-zer"};
  return Words;
}

// Turns one command into the global Options: the line is cut into pieces at the minus signs, each
// piece is handed to Take_Option, and then what must be present is checked. Returns 0 on success.
// On a refusal, Options keeps what was taken up to that point, so it must not be used after a
// nonzero code.
std::int32_t Parse_Command_Line(std::string_view text) {
  Extraction_Options& o = Options;
  Restore(o);
  // A tab separates the options and values as a blank does.
  const std::string line = vdl::strings::Free_Format_Line(text);
  if (line.size() > Command_Length)
    return Refuse("The command line holds " + std::to_string(line.size()) + " characters, more than the " +
                  std::to_string(Command_Length) + " it may hold");
  std::array<std::int32_t, Max_Pieces + 1> at{};
  std::int32_t count = 0;
  // The positions count from 1 and include the minus signs inside words; the block below sorts
  // those out.
  str::Get_Separator_Positions(line, "-", at, count);
  // An option begins at a "-" that begins a word: the sign of an exponent
  // ("5E-02") is part of its number.
  {
    // The positions are compacted in place, which works because kept never runs ahead of k. In
    // "-zer 5E-02" the signs stand at 1 and 8; the character before the second is E, so just the
    // first remains.
    std::int32_t kept = 0;
    for (std::int32_t k = 0; k < std::min(count, Max_Pieces); ++k) {
      const auto p = static_cast<std::size_t>(at[static_cast<std::size_t>(k)]);
      // p - 1 is the sign itself and p - 2 the character before it. The test for p == 1 must come
      // first, because line[p - 2] would lie before the start of the line.
      if (p == 1 || line[p - 2] == ' ')
        at[static_cast<std::size_t>(kept++)] = at[static_cast<std::size_t>(k)];
    }
    // With more signs than at can hold, the count stays as it was, so that the refusal below still
    // sees it.
    if (count <= Max_Pieces) count = kept;
  }
  if (count == 0) return Refuse("Not valid arguments on the command line");
  if (count > Max_Pieces)
    return Refuse("More than " + std::to_string(Max_Pieces) + " options on the command line!");
  std::vector<std::string> pieces;
  // A piece runs from its minus sign to the next one kept, or to the end of the line: "-num 100
  // 120 -5 -cod ymn2" gives "-num 100 120 ", "-5 " and "-cod ymn2".
  for (std::int32_t k = 0; k < count; ++k) {
    const auto from = static_cast<std::size_t>(at[static_cast<std::size_t>(k)] - 1);
    const std::size_t to = k + 1 < count ? static_cast<std::size_t>(at[static_cast<std::size_t>(k + 1)] - 1)
                                         : line.size();
    pieces.push_back(line.substr(from, to - from));
  }
  // An option stands once in a command: a second one (a line of a job file
  // given twice) would replace the first one's values without a word.
  std::vector<std::string> seen;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    std::string work = Left_Trimmed(pieces[k]);
    // Such a piece has already been offered to the option before it as next_piece, where -num may
    // take it as a modulus.
    if (Read_Numbers(work).count > 0) continue;  // a negative number: no option
    std::string word;
    // The word is removed from work, which from here on is the value of the option.
    str::Cut_First_Word(work, nullptr, &word, nullptr, Option_Word_Length);
    const bool has_next = k + 1 < pieces.size();
    // Lower case makes -NUM and -num the same option, for the test of repeats as for the branches
    // of Take_Option.
    const std::string option = str::Lower_Copy(word);
    if (std::find(seen.begin(), seen.end(), option) != seen.end())
      return Refuse("The option " + option + " stands twice in the command; it may stand once");
    seen.push_back(option);
    const std::string next = has_next ? pieces[k + 1] : std::string();
    // The first option that fails ends the parsing; later pieces are not looked at.
    if (const std::int32_t taken = Take_Option(o, option, work, next, has_next, pieces[k]); taken != 0) {
      Explain_Lost_Negative(option, work, next, has_next);
      return taken;
    }
  }
  // What must be present is checked after the loop, since the options may come in any order.
  if (o.instrument.empty()) return Refuse("Instrument name was not provided!");
  if (const std::string upper = str::Upper_Copy(o.instrument);
      !Is_Powder_Name(upper) && !Is_Single_Crystal_Name(upper))
    return Refuse("Unknown instrument name: " + o.instrument +
                  " (alder, birch, cedar, maple, larch, aspen, holly or beech)");
  if (o.n_blocks == 0) return Refuse("No numors were written!");
  if (o.data_dir.empty()) return Refuse("Directory Data for Numors for Windows System have to be written!");
  // Needs the blocks and the step in their final form, so it has to follow the options and the
  // test for n_blocks.
  if (Visited_Runs(o) > Max_Visited_Runs)
    return Refuse("Too many Numors: one command line visits at most " + std::to_string(Max_Visited_Runs) +
                  " runs!");
  // The default is filled in last, so that it does not matter whether -cod stands before or after
  // -ins.
  if (o.file_code.empty()) o.file_code = vdl::Fit(o.instrument, Code_Length);
  return 0;
}

void Write_Usage() {
  // Plain text, printed line by line. Nothing ties it to Option_Words or to the limits tested
  // above, so a change to an option has to be repeated here by hand.
  static constexpr std::string_view Lines[] = {
      "  ",
      "  RUNFETCH PROGRAM",
      "  ================",
      "  The program RUNFETCH can be used for retrieving information on the KLX DataBase or for",
      "  creating corrected files from powder diffraction instruments (alder, birch, cedar,...)",
      "  ",
      "  The invocation of the program without arguments produces this information.",
      "  The minimal information for running the program is to provide as arguments the name of",
      "  the instrument and the numors.",
      "  ",
      "  List of possible arguments",
      "  If '-fil myfile' is provided as argument, the arguments containing the instructions",
      "  are written in myfile. In such a case the list of arguments can be extended over",
      "  several lines if each line ends with an ampersand '&', which is considered as a",
      "  continuation character. The arguments then finish with the first line without &.",
      "  ",
      "  Mandatory arguments",
      "  ",
      "  -ins   instrument_name     : Instrument name (birch, alder,...)",
      "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
      "                               If step < 0 the multiples of |nstep| are skipped",
      "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
      "  ",
      "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
      "  ",
      "  --                         : the end of the options: each word after it is the value",
      "                               of the option before it, a name beginning with - too",
      "                               (runfetch -fil -- -runs.inp)",
      "  ",
      "  (Optionals):",
      "  -add                       : Adds all Numors",
      "  -add   [N n ]              : Adds blocks of n Numors between num1 and num2",
      "  -add   [T dT]              : Adds Numors with temperatures within a range of +/- dT ",
      "  -cal   filename            : File name of calibration data for the instrument (including path)",
      "  -zer   zero_shift          : Zero-shift to be applied before writing the data",
      "  -xmin  value               : Minimum 2theta angle for output",
      "  -xmax  value               : Maximum 2theta angle for output",
      "  -ang                       : Angular positions of calibration file are used for a banana detector",
      "  -prm                       : Permutation of alphas according to angular positions is used for a banana "
      "detector",
      "  -cod   Codefiles           : Prepends the content of 'codefiles' to the name of the files ",
      "                             : If not given, the instrument name is used for naming the files",
      "  -det   n                   : Create a file with the scan measured by detector n",
      "  -fil   file_instructions   : File containing the directives for run runfetch program",
      "  -fmt   0|1|2               : 0 Convert the Numors to INSTR=0 ",
      "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
      "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for birch/larch)",
      "  -inf                       : The program reads only the headers and produces a file called ",
      "                             : 'info_data_inst.inf', listing relevant info on the given numors",
      "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
      "  -nor   value               : Normalization value for Monitor normalization",
      "  -tor   value               : Normalization value for Time normalization",
      "  -dex   n_1  n_2 ...nexcl   : Identification numbers of detectors to be excluded ",
      "  -cex   n_1  n_2 ...nexcel  : Identification numbers of cells to be excluded (banana detector)",
      "  -per   value               : Percentage of vertical cells to add for integration (cedar)",
      "                             : (if not given, Value=100, then all the 128 cells contribute)",
      "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
      "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs KLX DataBase)",
      "  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of using",
      "                             : that of the NUMOR. If file_name is not given, 'ubfrom.raf' is assumed",
      "  ",
      "  ",
      "  Examples of use of this program:",
      "  ",
      "  runfetch -ins birch -dir ./ -num 12341 12360 -cod ymn2 -add -fmt 0",
      "  ",
      "  runfetch -ins cedar -dir \"/mnt/klxdata/cedar/data/\" -num 5230 5240 -cod lamno3 -add -fmt 1",
      "  ",
      "  runfetch  -fil run_larch",
      "  ",
      "  The content of the file 'run_larch' in the last example is formed by the four lines below:",
      "  -ins larch -dir \"/mnt/klxdata/larch/data/\" -num 5230 5240 -add &",
      "  -fmt 1 -cod \"lamno3\" -tor 60.0 -zer 2.53 &",
      "  -cal \"/mnt/klxdata/larch/calib/larch_calib.cal\" &",
      "  -cex 1 2 3 4 5 6 7 8 6393 6394 6395 6396 6397 6398 6399 6400",
      "  ",
  };
  for (std::string_view l : Lines) msg::Write_Line(6, l);
}

bool Check_Instruction_File(std::string_view path, std::string& message) {
  const std::string name = Left_Trimmed(path);
  // An empty message is the sign of success at the end, so text left from an earlier call has to
  // go first.
  message.clear();
  if (name.empty()) {
    message = " Need the name of the file for Instructions!!";
  } else if (!Is_File(name)) {
    // The tests build on each other: the name must be there, then the file, and then it is read
    // once to prove that it can be. The lines of this trial are dropped; Read_Instruction_File
    // reads them again.
    message = " File with instructions to run the program not found: " + name;
  } else if (std::vector<std::string> lines; records::Read_Text_Lines(name, lines) != records::Ok) {
    message = " Problems when try to open the file with instructions to run the program: " + name;
  }
  return message.empty();
}

bool Read_Instruction_File(std::string_view path, Instruction_Lines& lines) {
  // Joins the lines that end in an ampersand and collects the finished commands. False means that
  // the file could not be read, that a line or command was too long (refusal then says which), or
  // that the end came without a command. A closing blank or comment line gives true even when no
  // command stands before it.
  lines = {};
  std::vector<std::string> raws;
  if (records::Read_Text_Lines(Left_Trimmed(path), raws) != records::Ok) return false;
  std::string collected;
  std::int32_t number = 0, start = 0;
  for (const std::string& raw : raws) {
    const bool first = number == 0;
    ++number;
    // With nothing collected, this line begins a new command; start keeps its number for the
    // messages and for places.
    if (collected.empty()) start = number;
    const std::string line = Left_Trimmed(vdl::strings::Free_Format_Line(raw, first));
    // A line is read whole, or refused: its last options are never cut off.
    if (line.size() > Command_Length) {
      lines.refusal = std::string(Left_Trimmed(path)) + ", line " + std::to_string(number) + " holds " +
                      std::to_string(line.size()) + " characters, more than the " +
                      std::to_string(Command_Length) + " a command line may hold";
      return false;
    }
    // A comment mark does more than skip its line: the reading ends here, and the commands before
    // it stand.
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) return true;
    // What follows the ampersand on the same line is ignored. "-ins larch &" and then "-fmt 1"
    // become the one command "-ins larch -fmt 1".
    const std::size_t amp = line.find('&');
    if (amp != std::string::npos) {
      collected = Left_Trimmed(collected + " " + std::string(vdl::Used(line.substr(0, amp))));
      continue;
    }
    // Counts the lines that close a command, not the continued ones. A blank line that ends the
    // reading is counted too, so the number can exceed that of the commands by one.
    ++lines.processed;
    const std::string command = Left_Trimmed(collected + " " + line);
    collected.clear();
    // Empty means a blank line with nothing collected before it. After a continued line, a blank
    // one instead completes the command.
    if (command.empty()) return true;
    // Lines that each keep within the limit can exceed it once joined, hence this second test.
    if (command.size() > Command_Length) {
      lines.refusal = std::string(Left_Trimmed(path)) + ", lines " + std::to_string(start) + "-" +
                      std::to_string(number) + " hold a command line of " + std::to_string(command.size()) +
                      " characters, more than the " + std::to_string(Command_Length) + " it may hold";
      return false;
    }
    lines.commands.push_back(command);
    lines.places.push_back(std::string(Left_Trimmed(path)) +
                           (start == number
                                ? ", line " + std::to_string(number)
                                : ", lines " + std::to_string(start) + "-" + std::to_string(number)));
  }
  return !lines.commands.empty();
}

}  // namespace runfetch::options
