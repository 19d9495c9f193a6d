#pragma once
// The job that gmodalis edits: one record per process, the modalis input
// file (.smb) written from it and read into it, and the job path and code
// of files taken from a file name. Free of the kit: the windows show it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gmodalis::job {

inline constexpr int32_t Max_Atoms = 10;
// The widths modalis reads a TITLE and an SPGR (or GEN) line to.
inline constexpr std::size_t Title_Width = 132;
inline constexpr std::size_t Group_Width = 120;

struct Atom {
  std::string name;  // at most 4 characters
  float x = 0, y = 0, z = 0;
  std::string species;  // the word after the name in its ATOM line; blank: the name
};

struct Smb_Job {
  std::string title;        // at most 132 characters, as modalis reads it
  std::string space_group;  // a symbol or generators separated by ";"
  std::array<float, 3> k{};
  std::string zone_label;  // at most 2 characters
  int32_t polar = 0;       // 1: polar vectors, 0: axial vectors
  int32_t in_cell = 0;
  int32_t sublattices = 0;
  int32_t full_pir = 0;
  int32_t extended = 0;
  int32_t short_output = 0;
  int32_t atom_count = 0;
  std::array<Atom, Max_Atoms> atoms{};
  std::string job_path;  // the input file without its extension
  std::string code;      // the job files are code.smb, code.bsr, code.qd
  std::string working_directory;
  std::string suite_folder;  // $QUANDREL
  bool error = false;
  char separator = '/';
  std::string system_word;  // "WIND", "LINU" or "MACO"
  // The file as it was loaded and the record read from it (one entry, none
  // for a new job): the writer keeps the lines of every part of the job the
  // user has not changed, and every line it does not understand.
  std::vector<std::string> source_lines;
  std::vector<Smb_Job> as_read;
};

// The record of the process.
extern Smb_Job Job;

// Clears the job (the loaded file forgotten); full PIR, extended, short
// output and sublattices keep their values.
void Reset_Job(Smb_Job& job);

// The lines of the input file. For a job loaded from a file, the lines of
// each part the user left as it was read (the title, the short-output line,
// the group, the irreps block, the KVEC and BASIR lines, the atoms) and
// every line of no part come back as they were; a changed part is written
// anew in its place. The irreps block (full PIR, or else the
// extended little group) comes from the database in prefix, loaded once
// while pir_loaded is false; a block that fails gives the warning line and
// its reason in *block_message.
//
// With keep, a changed part whose lines stand together in the file (the
// comment lines among them counted in) is not written anew but merged:
// keep takes the part's lines as read, the writer's lines of the part as
// read and the writer's lines of it now, and gives the lines to write (the
// window gives the kit's merge, which keeps every line no edit touched).
using Keep_Lines = std::vector<std::string> (*)(const std::vector<std::string>& as_read,
                                                const std::vector<std::string>& written_then,
                                                const std::vector<std::string>& written_now);
std::vector<std::string> Input_Lines(const Smb_Job& job, std::string_view prefix, bool& pir_loaded,
                                     std::string* block_message = nullptr, Keep_Lines keep = nullptr);

// Reads the lines of an input file (their CR LF ends taken as line ends)
// into job as modalis reads them (atom
// count, full PIR, extended and short output to 0 first), and keeps the
// lines and the record read for the writer. An atom beyond the 10 of the
// table is refused: false with a message naming the file and line, the
// atoms before it kept.
bool Read_Input_Lines(const std::vector<std::string>& lines, std::string_view file, Smb_Job& job,
                      std::string& message);

// A message of modalis about the job gmodalis wrote for it (written, its
// lines) with each line it names ("line 14", "lines 12-14") turned into the
// line of the file as the user read or last saved it (read), whose lines
// the written job keeps in their order; a line gmodalis wrote itself (the
// irreps block) is named as a line of the job written for modalis.
std::string Message_As_Read(std::string_view message, const std::vector<std::string>& written,
                            const std::vector<std::string>& read);

// The keywords of an input file the job reads and writes (each the whole
// first word of its line, in any case); the other lines of a file are
// kept as they were read.
std::span<const std::string_view> Job_Keywords();

// The job path (the name up to its last ".", the whole name without one)
// and the code (the job path after its last separator).
void Take_File_Name(std::string_view name, char separator, std::string& job_path, std::string& code);

// A code that names a file of the working folder: not blank, no
// separator, no "..".
bool Code_In_Working_Folder(std::string_view code, char separator);

}  // namespace gmodalis::job
