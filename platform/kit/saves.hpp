#pragma once
// Writing back a file a window read, the one way every window does it: the
// file as read (its bytes and lines, line ends and all), the lines a save
// writes when the program's writer gives a text of the file as read and one
// of it now (the lines no edit touched come back as read, byte for byte:
// their ends, the comments and the order), the question when another
// program changed the file since it was read, and the write through a
// temporary and a rename.
//
// A program reads its file with Read_Text_File, parses Plain_Lines, and
// sets base to its writer's lines of what it read. A save hands the
// writer's lines of the document now to Save_Read_File, which asks, keeps,
// writes and then takes what it wrote as the file read.
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct Text_File {
  std::string file;                // its path from the root when read or last saved; blank: none
  std::string bytes;               // its bytes then
  std::vector<std::string> lines;  // its lines, each without its new line (the "\r" of a CR LF end kept)
  bool ends_line = true;           // its last line ends with a new line
  bool read = false;               // it was read (or saved)
  // The program's writer's lines of the document as read or last saved.
  std::vector<std::string> base;
};

// Reads the file: false when it cannot be read (text then holds no file).
bool Read_Text_File(std::string_view file, Text_File& text);
// The line without its trailing blanks and carriage return.
std::string_view Bare_Line(std::string_view line);
// The lines without the carriage returns of their ends, as a reader takes
// them.
std::vector<std::string> Plain_Lines(const Text_File& text);
// Whether the file's lines end with a carriage return and a new line.
bool Crlf_Ends(const Text_File& text);

// Whether a name is the file text was read from or last saved to: the same
// file, however named (a link or another spelling of its path counts).
bool Is_Read_File(const Text_File& text, std::string_view file);
// Whether that file is no longer as it was read or last saved (another
// program wrote it, or it is gone). False when no file was read.
bool Changed_On_Disk(const Text_File& text);

// How a program's lines are told apart when the lines no edit touched are
// kept.
struct Line_Rules {
  // A line of the file that its writer never writes (a comment, a keyword
  // of the user's): kept in its place whatever the edits around it. The
  // default: a line whose first character after blanks is "!".
  bool (*own_line)(std::string_view line) = nullptr;
  // Two lines of the writer that say the same though their texts differ
  // (a line naming where the writer wrote); null: equal texts.
  bool (*same_written)(const std::string& a, const std::string& b) = nullptr;
  // A tag after which a writer's line holds no field ("<-" notes).
  std::string_view tag;
  // For a file of keyword lines read in any order: the key of a line (its
  // keyword, and for a line of a list the name of its item; blank for a
  // line of none). The writer's lines then pair with the file's by text,
  // else by key in their order, wherever they stand; a line of the file
  // that none pairs with is the user's and stays; a line the writer
  // changed is written in the place of the one it replaces.
  std::string (*key)(std::string_view line) = nullptr;
};

// The lines a save writes when the writer's text of the document as read
// was base and is edited now: the lines of the file as read (original)
// wherever the edit left the writer's lines as they were, the edited
// writer's lines where it changed them, and the file's own lines (Line_Rules)
// in their places. An unedited document is saved as it was read.
std::vector<std::string> Keep_Unedited_Lines(const std::vector<std::string>& original,
                                             const std::vector<std::string>& base,
                                             const std::vector<std::string>& edited,
                                             const Line_Rules& rules = {});

// The words of a program's saves: what the file is ("control file",
// "input file") and the title of its boxes; why names who may have changed
// the file (" (by a refinement run?)", or blank).
struct Save_Words {
  std::string_view what = "file";
  std::string_view title = "Save";
  std::string_view why;
};

// The answer to a save over the file read when another program changed it
// since: Unchanged (no question: the file is as read, or another is
// written), Write_Over (No: the edits here go over it), Read_Again (Yes:
// the program reads it again and drops its edits), Cancel (both kept).
enum class On_Disk { Unchanged, Write_Over, Read_Again, Cancel };
On_Disk Ask_Before_Writing_Over(const Text_File& text, std::string_view file, const Save_Words& words);

// Writes lines as the whole file, in the ends of the file read (a CR LF
// file keeps them; a new line gets them too), through a temporary and a
// rename: a symbolic link is written through to its target, the file keeps
// its permissions and its other names (hard links), a file the user may
// not write is refused. text then holds the file as written. False with
// the reason (naming the file), the file left as it was.
bool Write_Text_File(Text_File& text, std::string_view file, std::vector<std::string> lines,
                     const Save_Words& words, std::string& error);

// A save of the writer's lines of the document now (edited) to file: asks
// first when file is the one read and it changed on disk, keeps the lines
// no edit touched (of a file read and given its base), writes, and takes
// edited as the base. Read_Again: the user asked for the file to be read
// again (nothing written); Failed: error says why.
enum class Saved { Written, Failed, Cancelled, Read_Again };
Saved Save_Read_File(Text_File& text, std::string_view file, const std::vector<std::string>& edited,
                     const Save_Words& words, std::string& error, const Line_Rules& rules = {});

// A program's settings file (its settings, its last folder, its recent
// files), written whole when the program ends or moves on: by
// Write_Text_File, in the line ends of the file as read when text holds it
// (a blank Text_File otherwise), a link written through to its target. A
// file that cannot be written (a folder or a read-only file in its place,
// a folder that cannot be written into) is said in a box titled by what
// the file is ("" when written, else the box's text); the old file stays.
std::string Write_Settings_File(Text_File& text, std::string_view file, const std::vector<std::string>& lines,
                                std::string_view what);

}  // namespace kit
