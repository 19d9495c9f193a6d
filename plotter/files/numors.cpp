// Numbered runs of the facility's powder diffractometers into profiles, the
// Runfetch instruction file and the run header view.
#include "plotter/files/numors.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

#include "platform/os/os.hpp"
#include "platform/records/backups.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/unsound_fields.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/files/instruments.hpp"
#include "plotter/files/internal.hpp"
#include "plotter/files/openers.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/instrument/state.hpp"
#include "vdl/instrument/summing.hpp"
#include "vdl/instrument/tree.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::files {

namespace {

namespace fs = std::filesystem;
namespace ins = vdl::instrument;

// Joins the heading and the reason of an error message, as in "ERROR Opening file: ..." followed
// by the fault text.
const std::string CR = "\r";

std::string Trail(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

// The cast to unsigned char matters: toupper has undefined behaviour for a negative char, which a
// byte above 127 can be.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool Has_Z(std::string_view path) { return path.rfind(".Z") != std::string_view::npos; }

const std::string No_Temp_Message = "No temporary directory was found in your system";

// The temporary directory the instrument module found (blank when none).
std::string Temp_Directory() {
  if (!ins::Temp_Dir_Exists) return "";
  // Trailing separators are dropped but a lone one is kept, so with "/" as separator "/tmp//"
  // becomes "/tmp" while the root stays "/".
  std::string dir = Trail(ins::Temp_Dir);
  while (dir.size() > 1 && dir.back() == engine::Config().path_separator) dir.pop_back();
  return dir;
}

// How the load loops go on after a run. Next goes to the following run, whether this one was
// loaded or skipped. Stop_Loop leaves the loop but still lets After_Load finish the list.
// End_Command returns at once, so After_Load is not run, though the profiles already loaded stay
// counted.
enum class Run_Outcome { Next, Stop_Loop, End_Command };

// The steps of one run: read into the next profile, checked and taken into
// the x-space, its failures and notices put in errors. registration is the
// name the profile and the recent list get (the expanded copy's for a
// compressed run).
Run_Outcome Load_Run(std::string path, std::string name, const std::string& instrument,
                     bool full_registration, Read_Errors& errors) {
  profiles::Plot_Profile_List& list = profiles::List();
  // Stays blank for a run that is not compressed, which makes the later Remove_Expanded harmless.
  Expanded_Run expanded;
  if (Has_Z(path)) {
    if (Temp_Directory().empty()) {
      errors.push_back({No_Temp_Message, path, 0, true});
      return Run_Outcome::Next;
    }
    std::string message;
    if (!Expand_Compressed(path, expanded, message)) {
      errors.push_back({message, path});
      return Run_Outcome::End_Command;
    }
    path = expanded.path;
    name = expanded.name;
  }
  ins::Powder_Numor run;
  ins::Init_Powder_Numor(run);
  // The error flag is shared state of the instrument module. It is cleared before each read, or
  // the failure of an earlier run would be taken for one of this run.
  ins::Init_Err_Instrm_Data();
  ins::Read_Powder_Numor_File(path, instrument, run);
  // The numor has been read into run by now, so the expanded copy goes before the error check and
  // both outcomes clean up. The local path is a separate string and still names the file in the
  // messages below.
  Remove_Expanded(expanded);
  if (ins::Err_Instrm_Data) {
    errors.push_back({Trail(ins::Err_Instrm_Data_Mess), path});
    return Run_Outcome::End_Command;
  }
  // Tested before the count is raised, so a full list keeps its profiles and the run just read is
  // dropped.
  if (list.nperfiles >= profiles::Max_Profiles) {
    errors.push_back({detail::Limit_Message, path, 0, true});
    return Run_Outcome::Stop_Loop;
  }
  ++list.nperfiles;
  profiles::Plot_Profile& p = detail::Slot(list.nperfiles);
  const bool active[] = {true};
  // The summing routine serves here as the converter from numor to pattern: a span of one run with
  // a single active flag, written straight into the new profile.
  ins::Sum_Numors_To_Pattern(std::span<const ins::Powder_Numor>(&run, 1), 1, active, p);
  // The flag was clear after the read, so if it is set here the summing raised it. The points are
  // checked only when the summing reported nothing; an empty fault means the profile is usable.
  std::string fault = ins::Err_Instrm_Data ? Trail(ins::Err_Instrm_Data_Mess) : detail::Points_Fault(p);
  const std::string trimmed = Trail(path);
  if (!fault.empty()) {
    errors.push_back(
        {(fault == "npts<1" ? "ERROR in file: " : "ERROR Opening file: ") + trimmed + CR + fault, path});
    // The count was already raised for this run, so the slot has to be given up before the next
    // run is tried.
    detail::Give_Up_Last();
    return Run_Outcome::Next;
  }
  // A range registers the full path, a selection only the file name cut to 60 characters.
  const std::string registration = full_registration ? trimmed : Trail(name.substr(0, 60));
  detail::Register(list.nperfiles, "", registration, "DATA",
                   Trail(run.instrument.substr(0, std::min<std::size_t>(run.instrument.size(), 30))));
  // A run that cannot be merged does not reach the recent list, but the runs after it are still
  // tried.
  if (!detail::Merge_Last(errors)) return Run_Outcome::Next;
  Add_Recent_File(registration);
  return Run_Outcome::Next;
}

void After_Load() {
  profiles::Plot_Profile_List& list = profiles::List();
  // Only the last profile is passed on here, and the mode depends on the count: 20 profiles still
  // give "RIETV", 21 give "DATA". An empty list has no slot to pass.
  if (list.nperfiles >= 1)
    vdl::patterns::Release_Pattern_Arrays(detail::Slot(list.nperfiles),
                                          list.nperfiles > 20 ? "DATA" : "RIETV");
  list.uniform_profiles = true;
}

// Writes text (one line) into a fresh temporary beside path, renamed over
// it.
bool Replace_File(const std::string& path, const std::string& text, std::string& message) {
  // Asked first because a rename needs write permission on the folder, not on the file, and could
  // replace a read-only file.
  if (records::Protected_File(path)) {
    message = path + " is read-only: it is kept";
    return false;
  }
  std::string reason;
  if (records::Replace_File(path, text + '\n', &reason)) return true;
  message = "cannot replace " + path + ": " + reason;
  return false;
}

// The keywords whose headers can be listed.
constexpr std::array<std::string_view, 5> Header_Powder = {"PWK", "PWL", "PWM", "PWN", "PWP"};
// Both tables are searched with the upper-cased keyword, so their entries must be in upper case.
constexpr std::array<std::string_view, 2> Header_Sxtal = {"SXK", "SXL"};

}  // namespace

// Picks from the powder list by positions counted from 1, hence the k - 1. A shorter list just
// skips the missing positions: with three instruments the order is second, third, first.
std::vector<std::string> Numor_Dialog_Instruments() {
  const std::vector<std::string> powder = Instrument_List(1, 1);
  std::vector<std::string> out;
  for (const std::size_t k : {2u, 5u, 3u, 4u, 1u, 6u})
    if (k <= powder.size()) out.push_back(powder[k - 1]);
  return out;
}

std::string Numor_File_Name(int run) { return records::Formatted_Text("(i6.6)", {run}); }

void Find_Run_Folders() { ins::Set_Data_And_Temp_Directories(); }

std::string Instrument_Of_Selection(const std::string& selection) {
  // In a selection of several files the text before the first NUL is the folder; a single full
  // name has no NUL and is used whole.
  const std::size_t nul = selection.find('\0');
  return Trail(Instrument_From_Path(nul == std::string::npos ? selection : selection.substr(0, nul)));
}

// Only widens the range it is given, so the caller starts with a high first and a low last, such
// as the 999999 and 0 of Numor_Range. Names 001234 and 001250.Z then give 1234 and 1250. Names
// that do not start with a number are passed over, and with no number at all both values stay as
// they were.
void Run_Range_Of_Folder(int& first, int& last) {
  std::vector<std::string> names;
  os::List_Files("", "*", names);
  if (names.size() > 90000) names.resize(90000);
  for (const std::string& n : names) {
    std::int32_t run = 0;
    if (!vdl::strings::Read_One_Value(n.substr(0, std::min<std::size_t>(n.size(), 6)), run)) continue;
    first = std::min(first, run);
    last = std::max(last, run);
  }
}

void Load_Numor_Range(const Numor_Range& range, Read_Errors& errors) {
  // The old list is emptied before anything is read, so a range with first above last, or a
  // failure on the first run, leaves no profiles.
  profiles::List().nperfiles = 0;
  // The counter is wider than int so that it can step past the largest int without overflowing.
  for (long long r = range.first; r <= range.last; ++r) {
    std::string name = Numor_File_Name(static_cast<int>(r));
    if (range.compressed) name += ".Z";
    const Run_Outcome o = Load_Run(detail::Join(range.data_dir, name), name, range.instrument, true, errors);
    if (o == Run_Outcome::End_Command) return;
    if (o == Run_Outcome::Stop_Loop) break;
  }
  After_Load();
}

void Load_Numor_Files(const std::string& selection, const std::string& instrument, Read_Errors& errors) {
  std::string dir;
  std::vector<std::string> names;
  detail::Split_Selection(selection, dir, names);
  profiles::List().nperfiles = 0;
  for (const std::string& n : names) {
    const Run_Outcome o = Load_Run(detail::Join(dir, n), n, instrument, false, errors);
    if (o == Run_Outcome::End_Command) return;
    if (o == Run_Outcome::Stop_Loop) break;
  }
  After_Load();
}

bool Write_Header_Listing(const std::string& selection, const std::string& instrument, std::string& listing,
                          Read_Errors& errors) {
  std::string dir;
  std::vector<std::string> names;
  detail::Split_Selection(selection, dir, names);
  // The listing: a fresh file of the temporary directory, never the data
  // folder.
  std::string folder = Temp_Directory();
  // The header view can fall back on a folder from platform/os, so plain runs can be listed even
  // when the instrument module found no temporary directory.
  if (folder.empty()) {
    std::string why;
    folder = os::Temporary_Folder(&why);
    if (folder.empty()) {
      listing.clear();
      errors.push_back({"The header listing could not be made: " + why, ""});
      return false;
    }
  }
  listing = detail::Join(folder, "headerinfo-XXXXXX");
  // mkstemp replaces the six X characters inside listing itself, so afterwards it holds the real
  // name. The descriptor is not needed: the file is opened again by name as a records unit.
  const int fd = ::mkstemp(listing.data());
  if (fd < 0) {
    listing.clear();
    errors.push_back({"The header listing could not be made in " + folder, folder});
    return false;
  }
  ::close(fd);
  // On failure listing keeps its name, because the file exists by now and the caller has to remove
  // it.
  return Write_Numor_Headers(dir, names, instrument, listing, errors);
}

bool Write_Numor_Headers(const std::string& dir, const std::vector<std::string>& names,
                         const std::string& instrument, const std::string& listing, Read_Errors& errors) {
  const std::int32_t unit = vdl::strings::Get_Free_Unit();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, listing, o) != records::Ok) {
    errors.push_back({"The header listing " + listing + " could not be written", listing});
    return false;
  }
  // A listing a person reads: a number too wide for its columns goes out wider.
  records::Mark_Report(unit);
  const std::string key = Upper(instrument);
  // A generic lambda, since the two tables have different lengths and so different types.
  const auto known = [&](auto& table) { return std::find(table.begin(), table.end(), key) != table.end(); };
  for (const std::string& n : names) {
    std::string path = detail::Join(dir, n.substr(0, std::min<std::size_t>(n.size(), 60)));
    Expanded_Run expanded;
    if (Has_Z(path)) {
      if (Temp_Directory().empty()) {
        errors.push_back({No_Temp_Message, path, 0, true});
        continue;
      }
      std::string message;
      if (!Expand_Compressed(path, expanded, message)) {
        // Every early return after the open has to close the unit; the break and continue paths
        // reach the close after the loop.
        records::Close(unit);
        errors.push_back({message, path});
        return false;
      }
      path = expanded.path;
    }
    ins::Init_Err_Instrm_Data();
    if (known(Header_Powder)) {
      ins::Powder_Numor run;
      ins::Init_Powder_Numor(run);
      ins::Read_Powder_Numor_File(path, instrument, run, true);
      if (!ins::Err_Instrm_Data) ins::List_Numor_Header_Powder(run, unit);
    } else if (known(Header_Sxtal)) {
      ins::SXTAL_Numor run;
      ins::Init_SXTAL_Numor(run);
      ins::Read_SXTAL_Numor_File(path, instrument, run, true);
      if (!ins::Err_Instrm_Data) ins::List_Numor_Header_SXTAL(run, unit);
    } else {
      // The keyword is the same for all runs, so going on would only repeat the notice. The
      // expanded copy must be removed here because the break skips the call below.
      Remove_Expanded(expanded);
      errors.push_back({"Impossible to read Numor of Instrument " + instrument, path, 0, true});
      break;
    }
    Remove_Expanded(expanded);
    if (ins::Err_Instrm_Data) {
      records::Close(unit);
      errors.push_back({Trail(ins::Err_Instrm_Data_Mess), path});
      return false;
    }
  }
  records::Close(unit);
  return true;
}

// Builds the line option by option. For PWK, folder /data, runs 100 to 110 and otherwise default
// options it holds -ins PWK, -dir "/data", -num with 100 and 110, -nor 10000.00 and -fmt 1.
// Numbers are formatted in fixed columns and then trimmed at both ends, so a delta_t of 0.5 is
// written as 0.500.
std::string Runfetch_Line(const Runfetch_Options& o) {
  auto left = [](std::string_view format, std::initializer_list<records::Item> items) {
    return vdl::Trimmed(records::Formatted_Text(format, items), vdl::Trim::Both);
  };
  std::string line = "-ins " + Trail(o.instrument);
  line += " -dir \"" + Trail(o.data_dir) + "\"";
  line += " -num " + left("(2i8)", {o.first, o.last});
  if (o.monitor > 99.0) line += " -nor " + left("(f12.2)", {o.monitor});
  line += o.xy_sigma ? " -fmt 1" : " -fmt 2";
  if (o.code_file) line += " -cod \"" + Trail(o.code_name) + "\"";
  if (o.label_temperature) line += " -lab T";
  if (o.add_kind == 2) line += " -add N " + left("(i4)", {o.block});
  if (o.add_kind == 4) line += " -add T " + left("(f8.3)", {o.delta_t});
  // This form takes no value, and the final Trail removes its last blank. Kind 1 adds no -add
  // option at all.
  if (o.add_kind == 3) line += " -add ";
  return Trail(line);
}

std::string Runfetch_File_Path(const std::string& save_dir, const std::string& file) {
  return vdl::Used(save_dir).empty() ? file : detail::Join(save_dir, file);
}

bool Write_Runfetch_File(const std::string& path, const std::string& line, std::string& message) {
  return Replace_File(path, line, message);
}

bool Expand_Compressed(const std::string& path, Expanded_Run& run, std::string& message) {
  // Forgets whatever run held without deleting it, so an earlier folder must go through
  // Remove_Expanded before run is used again.
  run = Expanded_Run{};
  const std::string temp = Temp_Directory();
  if (temp.empty()) {
    message = No_Temp_Message;
    return false;
  }
  const std::size_t sep = path.find_last_of(engine::Config().path_separator);
  const std::string name = Trail(sep == std::string::npos ? path : path.substr(sep + 1));
  std::string folder = detail::Join(temp, "spectrel-run-XXXXXX");
  if (!::mkdtemp(folder.data())) {
    message = "No folder could be made in the temporary directory " + temp;
    return false;
  }
  // Recorded as soon as the folder exists, so that Remove_Expanded can delete it on each failure
  // below.
  run.folder = folder;
  std::error_code ec;
  fs::copy_file(Trail(path), fs::path(folder) / name, ec);
  if (ec) {
    message = "ERROR Opening file: " + Trail(path) + CR + "the file cannot be copied to " + folder;
    Remove_Expanded(run);
    return false;
  }
  std::vector<std::string> argv = ins::Command_Words(engine::Preferences().environment.compression_program);
  if (argv.empty()) {
    message = "No compression program is set in the environment preferences to expand " + Trail(path);
    Remove_Expanded(run);
    return false;
  }
  // The run's name as a file, never an option of the program.
  argv = os::Start_On_Files(std::move(argv), {name});
  // The program expands the copy in its folder, then the current folder is
  // the one before.
  std::string here;
  // The current folder belongs to the whole process. It is noted before the change and put back
  // right after the program ends, ahead of the checks that may return.
  const bool known_here = os::Current_Folder(here);
  if (!os::Change_Folder(folder)) {
    message = "ERROR Opening file: " + Trail(path) + CR + "the folder " + folder + " cannot be entered";
    Remove_Expanded(run);
    return false;
  }
  const int status = os::Start(argv, true);
  if (known_here) os::Change_Folder(here);
  // "001234.Z" gives "001234", the name the expanded file is expected to have.
  run.name = name.substr(0, name.rfind(".Z"));
  run.path = detail::Join(folder, run.name);
  // A zero exit status alone is not enough: the expanded file must also exist under the expected
  // name.
  if (status != 0 || !fs::is_regular_file(run.path, ec)) {
    message = "ERROR Opening file: " + Trail(path) + CR + "it was not expanded by \"" +
              Trail(engine::Preferences().environment.compression_program) + "\" (exit status " +
              std::to_string(status) + ")";
    Remove_Expanded(run);
    return false;
  }
  return true;
}

// Deletes only a folder recorded by Expand_Compressed, so for a plain run it touches no file.
// Clearing the record makes a second call harmless, and a failed deletion is not reported.
void Remove_Expanded(Expanded_Run& run) {
  if (!run.folder.empty()) {
    std::error_code ec;
    fs::remove_all(run.folder, ec);
  }
  run = Expanded_Run{};
}

}  // namespace plotter::files
