/*
 * Finds free record units, counts or copies the lines of text files, stamps the local time, splits
 * file names and works out where a job's files and the suite's data lie. Both file readers take a
 * unit from Get_Free_Unit, open it with the options of Read_Existing and close it when done, which
 * frees it for the next call. Read_Text_File reports trouble through the Strings error state,
 * while Count_File_Lines only returns the count it reached. Beside_Job consults the start folder
 * only after Set_Start_Folder has stored one. The suite folder travels in the QUANDREL environment
 * variable, set by one function and read again by another.
 */
#include "vdl/strings/files.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/suite_folder.hpp"

namespace vdl::strings {

namespace {

records::Open_Options Read_Existing() {
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  o.position = records::Open_Position::Rewind;
  return o;
}

// Only a to z change, whatever the locale; other bytes pass through as they are.
std::string Upper_Ascii(std::string_view text) {
  std::string u(text);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// The result is a view into text, so it must not outlive it. Only blanks are skipped, not tabs.
std::string_view Left_Adjusted(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace

// Nothing is reserved: until the unit is opened, a second call can return the same number.
std::int32_t Get_Free_Unit() {
  for (std::int32_t u = 1; u <= Last_Free_Unit; ++u)
    if (!records::Is_Connected(u)) return u;
  return -1;
}

std::int32_t Count_File_Lines(std::string_view file_name, std::optional<std::string_view> stop_text) {
  const std::int32_t unit = Get_Free_Unit();
  std::int32_t count = 0;
  if (unit < 0 || !records::File_Exists(file_name)) return count;
  if (records::Open(unit, file_name, Read_Existing()) != records::Ok) return count;

  // The stop text and each line's start, blank-padded to the stop text's
  // used length and compared in upper case.
  const std::size_t c = stop_text ? vdl::Used(*stop_text).size() : 0;
  // With stop text "End", c is 3 and stop is "END"; the line "  end of data" is reduced to "END"
  // and matches. A blank stop text gives c = 0, so two empty strings compare equal at the first
  // line.
  const std::string stop = stop_text ? Upper_Ascii(vdl::Padded(*stop_text, c)) : std::string();
  std::string record;
  while (records::Read_Record(unit, record) == records::Ok) {
    const std::string line(Left_Adjusted(record));
    if (stop_text && Upper_Ascii(vdl::Padded(line, c)) == stop) break;
    ++count;
  }
  records::Close(unit);
  return count;
}

void Read_Text_File(std::string_view file_name, std::int32_t count, std::span<std::string> lines) {
  Init_Err_Strings();
  const std::string name(vdl::Used(file_name));
  const std::int32_t unit = Get_Free_Unit();
  // Tested before the unit, so a missing file is reported as such even when no unit is free.
  if (!records::File_Exists(file_name)) {
    Set_Err_Strings("The file" + name + " does not exist ");
    return;
  }
  if (unit < 0) {
    Set_Err_Strings("No free logical unit to open the file " + name);
    return;
  }
  if (records::Open(unit, file_name, Read_Existing()) != records::Ok) {
    Set_Err_Strings("The file" + name + " cannot be opened ");
    return;
  }
  // The sign is tested before the cast, since a negative count would turn into a huge size. A
  // count of 10 with 4 elements gives n = 4.
  const std::size_t n = count > 0 ? std::min(static_cast<std::size_t>(count), lines.size()) : 0;
  std::string record;
  for (std::size_t i = 0; i < n; ++i) {
    // End of file leaves the loop without setting an error, so a file shorter than count is a
    // normal result.
    if (const int status = records::Read_Record(unit, record); status != records::Ok) {
      if (status == records::Err_Long_Record)
        Set_Err_Strings("The file " + name + ": " +
                        records::Long_Line_Reason(static_cast<std::int64_t>(i) + 1));
      else if (status != records::End_Of_File)
        Set_Err_Strings("The file " + name + ": line " + std::to_string(i + 1) +
                        " cannot be read: " + std::string(records::Status_Text(status)));
      break;
    }
    lines[i] = record;
  }
  records::Close(unit);
}

bool Directory_Exists(std::string_view path) {
  // The path is held to Directory_Path_Length, and the separator is added only while there is room
  // for it. The empty case must return before back() is called.
  std::string work = vdl::Fit(path, Directory_Path_Length);
  if (work.empty()) return false;
  // Either separator may close the name; the inquiry is made with one.
  if (work.back() != '\\' && work.back() != '/' && work.size() < Directory_Path_Length) work += '/';
  return records::Directory_Exists(work);
}

// Seconds and milliseconds come from one reading of the clock, so they belong to the same instant.
// 7 March 2024, 09:05:02.040 gives "20240307" and "090502.040".
Clock_Reading Current_Date_Time() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  const std::vector<std::string> date = records::Write_Formatted(
      "(i4.4,2i2.2)",
      {static_cast<std::int32_t>(local.tm_year + 1900), static_cast<std::int32_t>(local.tm_mon + 1),
       static_cast<std::int32_t>(local.tm_mday)});
  const std::vector<std::string> time = records::Write_Formatted(
      "(3i2.2,a1,i3.3)", {static_cast<std::int32_t>(local.tm_hour), static_cast<std::int32_t>(local.tm_min),
                          static_cast<std::int32_t>(local.tm_sec), ".", millis});
  return {date.empty() ? std::string() : date.front(), time.empty() ? std::string() : time.front()};
}

void Print_Date_Time(const Clock_Reading& now, std::optional<std::int32_t> unit, std::string* text,
                     std::size_t text_length) {
  // Padding to 8 and 10 characters keeps every substr below within its string, even for an empty
  // reading; substr throws when it starts past the end.
  const std::string d = vdl::Padded(now.date, 8);
  const std::string t = vdl::Padded(now.time, 10);
  const std::string stamp = "Date: " + d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) +
                            "  Time: " + t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 6);
  if (unit) {
    records::Write_Record(*unit, "");
    records::Write_Record(*unit, " => " + stamp);
  }
  // The full text is exactly 40 characters, 4 of prefix and 36 of stamp, so the cap loses nothing
  // and also replaces the npos default.
  if (text) *text = vdl::Fit("#   " + stamp, std::min<std::size_t>(text_length, 40));
}

void Print_Date_Time(std::optional<std::int32_t> unit, std::string* text, std::size_t text_length) {
  if (!unit && !text) return;
  Print_Date_Time(Current_Date_Time(), unit, text, text_length);
}

File_Name_Parts Split_File_Name(std::string_view name) {
  File_Name_Parts parts;
  const std::size_t slash = name.rfind('/');
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  parts.folder = std::string(name.substr(0, start));
  const std::string_view last = name.substr(start);
  const std::size_t dot = last.rfind('.');
  // A character other than a dot must come before the last dot. For ".profile" the test is 1 < 0,
  // and for ".." it is npos < 1, both false; "a.pcr" gives 0 < 1.
  const bool extension = dot != std::string_view::npos && last.find_first_not_of('.') < dot;
  parts.code = std::string(extension ? last.substr(0, dot) : last);
  if (extension) parts.extension = std::string(last.substr(dot));
  return parts;
}

std::string Without_Extension(std::string_view name) {
  const File_Name_Parts parts = Split_File_Name(name);
  return parts.folder + parts.code;
}

namespace {
// Shared by the whole process; either empty or ending in "/", so that a name can be appended
// directly.
std::string Start_Folder;
}  // namespace

void Set_Start_Folder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  Start_Folder = std::move(folder);
}

// A job_folder that is not empty must end in "/", because the name is joined to it as it stands:
// "runs/" and "a.dat" give "runs/a.dat".
std::string Beside_Job(std::string_view job_folder, std::string_view name) {
  if (name.empty() || name.front() == '/') return std::string(name);
  if (!job_folder.empty()) {
    std::string beside = std::string(job_folder) + std::string(name);
    if (records::File_Exists(beside)) return beside;
  }
  // A file found under the name as given wins over one in the start folder.
  if (!Start_Folder.empty() && !records::File_Exists(std::string(name)))
    if (std::string started = Start_Folder + std::string(name); records::File_Exists(started)) return started;
  return std::string(name);
}

std::string Installed_Suite_Folder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path().parent_path() / "share" / "quandrel" / "data";
  // For "/opt/q/bin/tool" the folder is "/opt/q/share/quandrel/data"; a program outside a "bin"
  // folder gets an empty result even if that folder exists.
  if (program.parent_path().filename() != "bin" || !std::filesystem::is_directory(folder, error)) return {};
  return folder.string() + "/";
}

void Use_Installed_Suite_Folder() {
  const char* set = std::getenv("QUANDREL");
  if (set != nullptr && !vdl::Used(set).empty()) return;
  const std::string folder = Installed_Suite_Folder();
  // The overwrite flag must be 1: with 0, a QUANDREL that is set but blank would stay blank.
  if (!folder.empty()) ::setenv("QUANDREL", folder.c_str(), 1);
}

// The first form also appears when Use_Installed_Suite_Folder set the variable, not just when the
// user did.
std::string Suite_Folder_Note() {
  const char* set = std::getenv("QUANDREL");
  if (set != nullptr && !vdl::Used(set).empty())
    return " => It was looked for in the suite folder that QUANDREL names: " + std::string(vdl::Used(set));
  return " => QUANDREL is not set: set it to the suite's data folder (data/ of the sources, or"
         " share/quandrel/data of an installed suite)";
}

}  // namespace vdl::strings
