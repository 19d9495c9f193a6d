#pragma once
// The files of a run: the inputs it read, which no output may replace, and
// the temporaries its outputs are written to, held by the process that
// writes them so that a later run can tell those of killed runs.
#include <string>
#include <string_view>

namespace records {

// Every file opened on a unit to be read is an input of the run; a reader
// of its own (a stream, a library that opens the file itself) notes its
// file here. An output that is one of them, the same file by device and
// inode (another spelling or a link to it counts), is refused: a unit
// opened to write it fails with Err_Open, the reason Input_Reason, a
// temporary is never renamed over it, and a writer of its own asks
// Input_Named first.
//
// The inputs are guarded while a program's run is on: a console program
// turns the guard on as it starts, the engine for each job it runs. Off
// (the default: a library's own caller, the files a windowed session opens
// and saves), nothing is noted or refused. Turning it on starts with no
// input noted.
void Guard_Inputs(bool on);
void Note_Input(std::string_view file);
// The name the input was read under when the file is one (empty otherwise).
std::string Input_Named(std::string_view file);
// Why an output that is an input is refused: "it is also the input <name>
// of this run".
std::string Input_Reason(std::string_view input);
// A file the run read and rewrites on purpose (a control file updated with
// the results) is an input no longer.
void Forget_Input(std::string_view file);

// Whether the file is a regular file (a link followed): a job file that is
// a pipe or a device would be waited on for ever, or read without end.
bool Regular_File(std::string_view file);

// A temporary of this process beside a file. It is named
// "." + file name + "." + six letters or digits, has the mode of the file
// it replaces (or that of a new file), and is held while fd stays open, so
// that the hold ends with the process however that ends.
struct Temporary {
  std::string file;  // the file it stands for
  std::string temp;  // its own name, beside it
  int fd = -1;
};
// Makes the temporary of a file, first removing beside it the temporaries
// earlier runs left when they were killed: false (errno set) when none can
// be made.
bool Make_Temporary(std::string_view file, Temporary& t);
// Renames the temporary over its file and ends the hold: false (errno set,
// or *reason when given) when the file is an input of the run or the
// rename fails, the temporary then removed. Drop_Temporary removes it.
bool Put_In_Place(Temporary& t, std::string* reason = nullptr);
void Drop_Temporary(Temporary& t);

// Renames temp over file as std::rename does (false, errno set, when it
// fails). An old file large enough that giving back its blocks and cached
// pages takes the file system a while (seconds for a few gigabytes) is
// freed by a process of its own, which the program does not wait for: it
// keeps a second, hidden name for the rename, which that process removes.
bool Rename_Over(const std::string& temp, const std::string& file);

// The bytes as the whole new content of the file, written through its
// temporary and put in place: false (the old file kept, *reason when given
// the system's reason in lower case) when any step fails. A file its owner
// protected is not replaced.
bool Replace_File(std::string_view file, std::string_view bytes, std::string* reason = nullptr);

// Whether the temporary at path is one whose process is gone (a regular
// file of this user that no process holds); Remove_If_Dead removes it then.
bool Remove_If_Dead(const std::string& path);
// Removes beside the file the dead temporaries of earlier runs (once per
// folder and run, the folder is read for them).
void Remove_Dead_Temporaries(std::string_view file);

}  // namespace records
