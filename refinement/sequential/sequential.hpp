#pragma once
// Sequential refinement: one starting control file refined against a
// numbered series of data files. The core shared by the two front ends
// (the console program's command text and questions, and the windowed
// program's command text and options dialog): the names of the numbered
// files (plain or zero-filled), the loop of runs with its log file on unit
// 34 and its report lines, the removal of the listings after each run and
// the copies of the result files asked for.
//
// Files are copied and removed by the program itself (std::filesystem),
// never through a shell. Every name the series builds from the job code,
// the data code or a pattern's data-file name must stay in the working
// directory: an absolute name or one with a ".." component is refused.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qd::sequential {

// The edit format of a text followed by an integer written with as many
// digits as n has: "(a,i1)" to "(a,i8)" for 1 to 99999999, "(a,i9)" for
// anything else, with the field width.
struct Int_Format {
  std::string Format;
  int32_t Width = 9;
};
Int_Format Get_Int_Format(int32_t n);
std::string Get_Int_Format_B(int32_t n);

// n as that format writes it: its digits, or for 0, negative numbers and
// 100000000 and more a nine-character field with blanks on the left.
std::string Plain_Number(int32_t n);
// n right-aligned in digits characters with its leading blanks made "0"; a
// number with more digits keeps them all.
std::string Zero_Filled(int32_t n, int32_t digits);

// The name stays in the working folder (records::Name_In_Working_Folder).
bool Stays_In_Working_Directory(std::string_view name);

// The options of one series.
enum Save_Option { Save_Prf = 0, Save_Hkl = 1, Save_Mic = 2, Save_Dis = 3, Save_Calc = 4 };
struct Options {
  std::string Job_Code;   // the control file without ".pcr"
  std::string Data_Code;  // the data-file name without number and extension
  std::string Data_Ext;   // with its dot, at most 6 characters
  int32_t First = 0, Last = 0;
  std::array<bool, 5> Save{};
  bool Multi_Pattern = false;
  int32_t Start_Count = 0;
  std::string Temperature_File;
  bool Temperature_Given = false;
};

// How far a command text was read: no blank after the job word, no blank
// after the data word or two numbers that cannot be read, or all of it.
enum class Text_Read { No_Job_Word, Bad_Rest, Read };

// The command text of either front end, consumed in place: job (its
// extension dropped: "s.pcr" is the job s), data[.ext]
// (split at the last dot after the last directory separator; ".dat" when
// there is none), first and last; then, when a blank follows the last
// number word, five option characters (y or Y sets an option), in the
// console grammar one more character (n or N clears close_prompt), the
// start count (0 when no integer can be read) and "-temp" with the rest of
// the text as the temperature file. The text keeps what followed the
// option characters (or is blanked when they are not read).
Text_Read Parse_Command_Text(std::string& text, Options& o, bool console, bool& close_prompt);

// The naming scheme chosen from the smaller number m: plain (Digits 0) when
// code + m + ext exists or the series is multi-pattern, else the first
// zero-filled width from 8 down to one more than m's digits whose file
// exists. Found is false when none does; Probe then holds the last name
// tried, Plain_Name the plain name of m.
struct Naming {
  bool Found = false;
  int32_t Digits = 0;
  std::string Probe;
  std::string Plain_Name;
};
Naming Choose_Naming(const std::string& code, const std::string& ext, int32_t m, bool multi);

// The data-file name of number n (without extension).
std::string Data_Name(const std::string& code, int32_t n, int32_t digits);

// The copies of the result files of a run of nphase phases and npatt
// patterns, in order; data[k - 1] is the data-file name of pattern k
// (only the first is used in a single-pattern series).
struct Copy {
  std::string From, To;
};
std::vector<Copy> Result_Copies(const std::array<bool, 5>& save, bool multi, const std::string& job,
                                std::span<const std::string> data, int32_t nphase, int32_t npatt);

// The general form of a Chi2 in twelve characters with three significant
// digits ("    1.23    ", "   0.235E+04").
std::string Chi2_Field(float chi2);

// The report line of a processed file: columns 1-5 blank, the processing
// text from column 6 and ": Chi2 = " from column 60 (72 for a
// multi-pattern series, with the file count in three columns after the
// text), then the Chi2 field.
std::string Report_Line(bool multi, std::string_view data_file, int32_t count, float chi2);

// The file operations of the series; empty on success, else the reason.
std::string Copy_File(const std::string& from, const std::string& to);
std::string Remove_File(const std::string& name);

// What differs between the front ends around the loop.
struct Front_End {
  std::vector<std::string> Log_Header;    // the lines before the analysis lines
  void (*Screen)(std::string_view line);  // a report or end line on the screen
  float (*Chi2)();                        // the Chi2 reported after a run
  bool (*Run)();                          // one run of the job on the current files
};

// The log unit of a series.
inline constexpr int Log_Unit = 34;

// Opens the log file job + ".log" on unit 34 (written from its start) and
// writes the header and the analysis lines. False with the reason in error
// when it cannot be opened.
bool Start_Log(const Options& o, const Front_End& fe, std::string& error);

// The loop over the numbers of the series with the naming chosen: for
// every number whose data file exists (every number in a multi-pattern
// series) the job runs with its messages in the log, Seq_File_Count grows
// by one, the report line goes to the screen, the listings are removed and
// the result files copied, and a line of 80 dashes ends the number in the
// log. A failed copy or removal is written to the log; a data-file name
// that would leave the working directory is refused there and not copied
// to. Leaves the message unit at 6. True when every run succeeded.
bool Run_Series(const Options& o, const Naming& naming, const Front_End& fe);

}  // namespace qd::sequential
