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
//
// An export (a picture, a PostScript file, a data file the user names)
// goes through the same rule by Export_File: the user asked before a file
// is replaced, a symbolic link written through to its target, a file the
// user may not write refused.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// What a file holds on the disk: whether it is there, and its bytes.
struct Disk_State {
  bool exists = false;
  std::string bytes;
};

struct Text_File {
  std::string file;                // its path from the root when read or last saved; blank: none
  std::string bytes;               // its bytes then
  std::vector<std::string> lines;  // its lines, each without its new line (the "\r" of a CR LF end kept)
  bool ends_line = true;           // its last line ends with a new line
  // A UTF-8 byte-order mark stood before its first line: the mark is the
  // file's, no part of that line (lines holds none), and a save writes it
  // again before the first line.
  bool marked = false;
  // A line of it ended with a carriage return alone (an old Mac's file):
  // its lines are parted at every line end (records::Line_End) and hold no
  // carriage return, and a save ends every line with one.
  bool cr_ends = false;
  bool read = false;  // it was read (or saved)
  // The program's writer's lines of the document as read or last saved.
  std::vector<std::string> base;
  // The file as it was when the user chose to write over an outside change
  // (or to save again a file that is gone); none: the save writes over the
  // file only while it is as read or last saved.
  std::optional<Disk_State> agreed;
};

// Reads the file: false when it cannot be read (text then holds no file).
// A file of wide characters (UTF-16, UTF-32) is none of lines: it is handed
// to the program's stop of failed reads with its encoding
// (records::Read_Refused), and not read.
// A save of it that was cut off (Write_Text_File of a file with other
// names, the program stopped before the end) is finished first: the text
// that save wrote is put in place, or, when the file was changed since, it
// is kept and named; either is said in a box.
bool Read_Text_File(std::string_view file, Text_File& text);
// The same for a file a program reads by its own means, before it reads
// it: true when the file was changed (a cut save put in place).
bool Finish_Cut_Save(std::string_view file);
// The line without its trailing blanks and carriage return.
std::string_view Bare_Line(std::string_view line);
// The lines without the carriage returns of their ends, as a reader takes
// them.
std::vector<std::string> Plain_Lines(const Text_File& text);
// Whether every line of the file ends with a carriage return and a new
// line (a file of mixed ends keeps each line's own end instead).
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
// in their places. An unedited document is saved as it was read. Each line
// keeps its own end: an edited line takes the end ("\r" or none) of the
// line of the file it replaces, a new one that of the line before it.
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
// the program reads it again and drops its edits), Cancel (both kept). A
// file that is gone is said to be gone: Yes saves it again (Write_Over),
// No leaves it gone (Cancel). The file as the user saw it is kept in
// text.agreed with Write_Over.
enum class On_Disk { Unchanged, Write_Over, Read_Again, Cancel };
On_Disk Ask_Before_Writing_Over(Text_File& text, std::string_view file, const Save_Words& words);

// Writes lines as the whole file, in the ends of the file read (a line
// without its own "\r" gets one when every line of the file read ended CR
// LF), through a temporary and a rename: a symbolic link is written
// through to its target, the file keeps its permissions and its other
// names (hard links), a file the user may not write is refused. Over the
// file read it writes only while the file is as read (or as text.agreed
// says), checked under a hold on the file that every save of the kit
// takes, so that two saves of one file never land one over the other
// unasked; a file another save holds just then is not written. text then
// holds the file as written. False with the reason (naming the file), the
// file left as it was; *changed, when given, tells a file found changed
// (to be asked about again) from the other failures.
bool Write_Text_File(Text_File& text, std::string_view file, std::vector<std::string> lines,
                     const Save_Words& words, std::string& error, bool* changed = nullptr);

// A save of lines as the whole file: the question of Ask_Before_Writing_Over
// first, then Write_Text_File; when the file changes between the question
// and the write, the question is asked again. Read_Again: the user asked
// for the file to be read again (nothing written); Failed: error says why,
// and the session does not pass for done (kit::Command_Not_Done).
enum class Saved { Written, Failed, Cancelled, Read_Again };
Saved Save_Lines(Text_File& text, std::string_view file, const std::vector<std::string>& lines,
                 const Save_Words& words, std::string& error);

// A save of the writer's lines of the document now (edited) to file, as
// Save_Lines: keeps the lines no edit touched (of a file read and given its
// base), and takes edited as the base once written.
Saved Save_Read_File(Text_File& text, std::string_view file, const std::vector<std::string>& edited,
                     const Save_Words& words, std::string& error, const Line_Rules& rules = {});

// A program's settings file (its settings, its last folder, its recent
// files): the program's own file in its own place, saved as Save_Read_File
// saves (the lines no edit touched kept, by rules, when text holds the
// file as read there and its base; the question after an outside change),
// through a temporary renamed over its name, so that a symbolic link in
// its place is replaced by the file, never written through, and a name of
// a file with other names (hard links) is parted from them: the file the
// link leads to, or the other names, keep what they hold, and the lines
// read through them are not written into the settings.
// Whether a settings file's name is a file of its own, or nothing: false
// for a symbolic link or a name of a file with other names, whose lines
// are another file's (a save replaces that name alone).
bool In_Own_Place(std::string_view file);
Saved Save_Settings_File(Text_File& text, std::string_view file, const std::vector<std::string>& edited,
                         const Save_Words& words, std::string& error, const Line_Rules& rules = {});
// The same, written whole when the program ends or moves on (text as read,
// or a blank Text_File), with a box for a file that cannot be written (a
// folder or a read-only file in its place, a folder that cannot be written
// into or reached: a loop of links on its way) or that the user kept as
// another program changed it: "" when written, else the box's text; the
// old file stays, and the session does not pass for done
// (kit::Command_Not_Done).
std::string Write_Settings_File(Text_File& text, std::string_view file, const std::vector<std::string>& lines,
                                std::string_view what);
// A settings file that remembers one folder (the last working folder),
// written by Write_Settings_File as os::Folder_Text keeps the name, which
// os::Remembered_Folder reads back as the same folder; a name that no line
// can hold (a line break in it) is said in a box and the file left as it
// was.
std::string Write_Folder_File(Text_File& text, std::string_view file, std::string_view folder,
                              std::string_view what);

// The file an export the user named is written to, by the rule of the
// saves: the target of a symbolic link (the link stays), after the user
// said Yes to replacing a file that is there (titled words.title), never a
// folder, a device or a file the user may not write (refused in a box that
// names it, and the session does not pass for done: kit::Command_Not_Done).
// Empty when nothing is to be written. A program whose chooser
// passes Asks_Overwrite has its question asked here, on every view; one
// that asks in words of its own passes ask false.
std::string Export_File(std::string_view chosen, const Save_Words& words, bool ask = true);
// Writes an export through write, which writes a whole file at the path it
// is given (through a temporary and a rename, as the graphics and records
// write): to the file Export_File gives, or, when that file has other names
// (hard links), to a file of the same name in a work folder of the run
// (so that a writer that takes its format from the ending finds it), whose
// bytes then go in place, so that its other names keep them. Declined: the user said No, or the file was
// refused (and the box said why); Failed: write failed, or the bytes could
// not be put in place (file names the file it was to write), and the
// session does not pass for done (kit::Command_Not_Done).
enum class Exported { Written, Declined, Failed };
// The write of such a whole file at a file chosen already (no question
// asked): at the file itself, or, when it has other names, apart and its
// bytes put in place, as Write_Export writes. Cut: the bytes could not all
// be put in place, the whole file kept in kept_at; reason says why when a
// step of this routine failed (write says its own failures).
enum class Names_Kept { Written, Failed, Cut };
Names_Kept Write_Keeping_Names(const std::string& file,
                               const std::function<bool(const std::string& path)>& write, std::string& reason,
                               std::string& kept_at);
Exported Write_Export(std::string_view chosen, const Save_Words& words,
                      const std::function<bool(const std::string& path)>& write, std::string& file,
                      bool ask = true);

}  // namespace kit
