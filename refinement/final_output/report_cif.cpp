// The shared pieces of the CIF reports.
#include "qd/final_output/report_cif.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/records/backups.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "qd/console/output.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"

namespace qd::final_output {

// The formatter may pad its text with blanks on either side, so the result is cut to the span
// between the first and last non-blank. A text of blanks alone gives an empty string.
std::string Cif_Value(float value, float sigma, std::size_t text_length) {
  std::string s = vdl::strings::Format_Value_Sigma(value, sigma, text_length);
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::string Cif_Block_Name(const std::string& phase_name, int32_t phase, std::set<std::string>& used) {
  // The cut to 30 characters and the trimming come before the replacement below; otherwise padding
  // blanks would turn into underscores at the ends of the name.
  std::string name = vdl::Fit(phase_name, 30);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const auto b = name.find_first_not_of(' ');
  name = b == std::string::npos ? std::string() : name.substr(b);
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    // The test is made on the unsigned byte, since a plain char may be negative above 127. Each
    // byte is replaced by itself, so a character stored as two bytes becomes two underscores.
    if (u <= 32 || u >= 127) c = '_';
  }
  if (name.empty()) name = "phase";
  // Block names are compared without regard to case.
  auto key = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // The bare "phase" takes its number even when nothing has used it yet. With "fe2o3" in used,
  // "Fe2O3" as phase 3 becomes "Fe2O3_3", and "Fe2O3_3_2" if that is taken too.
  if (used.count(key(name)) != 0 || name == "phase") {
    std::string base = name + "_" + std::to_string(phase);
    name = base;
    for (int k = 2; used.count(key(name)) != 0; ++k) name = base + "_" + std::to_string(k);
  }
  // The set holds the lower-case keys, not the names as returned; the lookups above rely on that.
  used.insert(key(name));
  return name;
}

namespace {

// The lines a report opens with that tell it from a file of another's.
constexpr int Banner_Lines = 4;

// Whether the file holds the banner among its first lines. It is read on
// a unit of its own and is no input of the run for it (the report that
// replaces it is written on purpose).
bool Holds_Banner(const std::string& file_name, std::initializer_list<std::string_view> banners) {
  // The search runs down from the highest unit to the first one not connected, so no file the
  // program has open is disturbed.
  int unit = records::Max_Unit;
  while (unit > 0 && records::Is_Connected(unit)) --unit;
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  // A file that cannot be opened counts as holding the banner, so the caller neither backs it up
  // nor prints a message.
  if (records::Open(unit, file_name, o) != records::Ok) return true;
  bool held = false;
  std::string line;
  for (int k = 0; k < Banner_Lines && !held && records::Read_Record(unit, line) == records::Ok; ++k)
    for (const std::string_view banner : banners)
      held = held || vdl::Trimmed(line, vdl::Trim::Trailing) == vdl::Trimmed(banner, vdl::Trim::Trailing);
  records::Close(unit);
  // Noted as the unit noted it: by the place its name leads to.
  std::error_code ec;
  // Left noted as an input, the file would make the guard refuse the report that is to replace it.
  records::Forget_Input(
      std::filesystem::weakly_canonical(std::filesystem::absolute(file_name, ec), ec).string());
  return held;
}

}  // namespace

void Keep_A_File_Of_Another(const std::string& file_name, std::initializer_list<std::string_view> banners) {
  // The input test must precede the banner test, which opens the file itself and then drops its
  // input note.
  if (!records::File_Exists(file_name) || !records::Input_Named(file_name).empty()) return;
  if (Holds_Banner(file_name, banners)) return;
  const std::string backup = records::Keep_Replaced_File(file_name);
  console::Print_Message_Con(" => " + file_name + " is no report of Quandrel: " +
                             (backup.empty()
                                  ? "no name is free for a backup of it, and the report does not replace it"
                                  : "it is kept as " + backup));
}

bool Write_Report_File(const std::string& file_name, const std::vector<std::string>& lines,
                       std::initializer_list<std::string_view> banners) {
  // This has to come before the write, which opens the file with status Replace.
  Keep_A_File_Of_Another(file_name, banners);
  return Write_Lines_File(file_name, lines);
}

bool Write_Lines_File(const std::string& file_name, const std::vector<std::string>& lines) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  // A handle the program still holds on the file is closed first.
  if (const int held = records::Unit_Of_File(file_name); held >= 0) records::Close(held);
  constexpr int unit = 62;
  if (records::Open(unit, file_name, o) != 0) {
    console::Print_Message_Con(" => Error opening the file: " + file_name);
    return false;
  }
  // The unit is closed in there whether or not the writing succeeds, so nothing is left to close
  // here.
  return Write_Lines_Unit(unit, file_name, lines);
}

std::string Cif_Text(std::string_view format, std::initializer_list<records::Item> items) {
  const std::span<const records::Item> all(items.begin(), items.size());
  // Only float and double items are tested; texts and other kinds pass as finite.
  const bool finite = std::all_of(all.begin(), all.end(), [](const records::Item& i) {
    const auto* f = std::get_if<float>(&i.value);
    const auto* d = std::get_if<double>(&i.value);
    return f ? std::isfinite(*f) : d ? std::isfinite(*d) : true;
  });
  // The unknown form needs an item name, starting with "_", as the first item: "_x" with a NaN
  // gives "_x ?". Without one, the non-finite value goes on to the formatting below.
  if (!finite && !all.empty())
    if (const auto* name = std::get_if<std::string>(&all[0].value); name && name->rfind('_', 0) == 0)
      return vdl::Trimmed(*name, vdl::Trim::Trailing) + " ?";
  std::vector<std::string> records;
  std::string refusal;
  // When no readable form is found, the plain formatted text is returned, with its trailing blanks
  // untouched. Otherwise only the first record is used.
  if (records::Readable_Records(format, all, "a value", records, refusal, true) != records::Ok ||
      records.empty())
    return records::Formatted_Text(format, all);
  return vdl::Trimmed(records.front(), vdl::Trim::Trailing);
}

bool Write_Lines_Unit(int unit, const std::string& file_name, const std::vector<std::string>& lines) {
  bool ok = true;
  // The write stands left of the &&, so the remaining lines are still attempted after one fails,
  // while ok stays false.
  for (const std::string& l : lines) ok = records::Write_Record(unit, l) == 0 && ok;
  // Close is tested first so that it runs even after a failed write; a failure to close also makes
  // the report count as not written.
  if (records::Close(unit) != 0 || !ok) {
    console::Print_Message_Con(" => Error writing the file: " + file_name);
    return false;
  }
  return true;
}

}  // namespace qd::final_output
